// code_set.h: the FeatureSets of compiled patterns as sets of character codes
// (bit c for code c, 512 bits), and the few tests the pattern code makes on
// them beyond FeatureSet's own.
#pragma once

#include "core/code_strings.h"
#include "core/feature_set.h"

inline constexpr int CodeSetBits = 512;

// A new set of `bits` bits (512 for codes), all set or all clear; null when
// memory ran out.
FeatureSet* NewCodeSet(bool all, int bits = CodeSetBits);
// A copy (flags and bytes); null for null or when memory ran out.
FeatureSet* CopyCodeSet(const FeatureSet* set);
// Frees the set; null does nothing.
void FreeCodeSet(FeatureSet* set);

// Whether the code is a member: its bit, read inverted in a complemented set
// (codes past the bytes have no bit and are members of complemented sets only).
bool CodeSetHas(const FeatureSet* set, CharCode code);
// Sets or clears the code's bit (nothing past the bytes).
void CodeSetPut(FeatureSet* set, CharCode code, bool on);
bool CodeSetIsComplemented(const FeatureSet* set);
// FeatureSet::Equals, false when either is null.
bool CodeSetsEqual(const FeatureSet* a, const FeatureSet* b);
// True when no byte is non-zero (the flags are not read).
bool CodeSetBytesEmpty(const FeatureSet* set);
