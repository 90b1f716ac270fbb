// grammar_messages.h: the string-table messages of the grammar readers, and
// the one way they show a message that names two things.
#pragma once

inline constexpr unsigned StringIdTooLong = 287;       // Suspected ID "%s" too long.
inline constexpr unsigned StringAliasTooLong = 288;    // Suspected ID alias "%s" too long.
inline constexpr unsigned StringLabelUnknown = 289;    // Suspected ID label "%s" not recognised.
inline constexpr unsigned StringCategoryUnknown = 290; // Suspected category "%s" not recognised.
inline constexpr unsigned StringFeatureUnknownIn =
    291; // Suspected feature reference "%s" not recognised in category
inline constexpr unsigned StringInsufficientFeatures = 292; // Insufficient features for category "%s".
inline constexpr unsigned StringClassCategoryUnknown =
    293; // Suspected category "%s" not recognised while reading classes.
inline constexpr unsigned StringClassNameUnknown = 294;    // Suspected class name "%s" not recognised.
inline constexpr unsigned StringMappingInsufficient = 295; // Mapping insufficient.
inline constexpr unsigned StringReferenceUnknownIn = 503;  // Reference "%s" not recognised in

// Shows string `id` with `argument` for its "%s", followed by `suffix` (the
// term the message is about), as one message.
void ShowStringErrorWithSuffix(unsigned id, const char* argument, const char* suffix);
