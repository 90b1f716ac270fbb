// hitset_verify.h: the check of a hit set's invariants (see hitset.h), run
// after every algebra operation in the Debug and sanitizer builds.
#pragma once

#include <cstdint>

#include "corpus/hitset.h"

// Plain sets ascend strictly; pair sets hold two entries of one position per
// hit, the pairs ascending (equal first positions are ordered by counts).
enum class HitSetShape { Plain, Pairs };

// What is wrong with the set, or nullptr when it keeps every invariant: the
// links run both ways; no chunk holds more entries than slots; positions
// ascend (as signed values, so none reaches 2^31); each chunk's total is the
// sum of its counts; the optional arrays are in every chunk or in none. Empty
// chunks inside the chain are allowed.
const char* HitSetFault(const HitSetChunk* set, HitSetShape shape = HitSetShape::Plain);
// The same, and the caller's entry count and total agree with the set's.
const char* HitSetFault(const HitSetChunk* set, std::uint32_t count, std::uint32_t total,
                        HitSetShape shape = HitSetShape::Plain);

// In the checking builds, stops the program when the set has a fault; the
// set is handed back either way.
HitSetChunk* CheckedHitSet(HitSetChunk* set, std::uint32_t count, std::uint32_t total,
                           HitSetShape shape = HitSetShape::Plain);
// The same without a caller's count and total.
HitSetChunk* CheckedHitSet(HitSetChunk* set, HitSetShape shape = HitSetShape::Plain);
