// checks.h: our assertion macro for internal invariants.
//
// In the Debug and sanitizer builds VORLAN_ASSERT(condition, what) stops the
// program with the condition, what was being checked, the file and the line
// when the condition fails; in other builds it costs nothing and the condition
// is not evaluated. It guards what the code itself must keep true (a set's
// order, a list's links), never outside input, which gets an error message.
#pragma once

#if !defined(NDEBUG) || defined(VORLAN_SANITIZE)
inline constexpr bool VorlanChecking = true;
#define VORLAN_ASSERT(condition, what)                                                                       \
    ((condition) ? static_cast<void>(0) : ::AssertionFailed(#condition, what, __FILE__, __LINE__))
#else
inline constexpr bool VorlanChecking = false;
// The operands stay unevaluated; sizeof only keeps them from being unused.
#define VORLAN_ASSERT(condition, what) static_cast<void>(sizeof(!(condition)) + sizeof(what))
#endif

// Writes the failed check to standard error and aborts.
[[noreturn]] void AssertionFailed(const char* condition, const char* what, const char* file, int line);
