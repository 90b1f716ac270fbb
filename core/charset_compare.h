// charset_compare.h: comparison of texts in the program's character set,
// with or without case and accents, and the folding it rests on.
#pragma once

#include <cstdint>

// What matters when texts are compared and patterns matched: value 1 set,
// case matters; value 2 set, accents matter (both clear: neither does). The
// matcher sets it from a query's search options before it compares.
extern std::uint8_t ComparisonOptions;
inline constexpr std::uint8_t CaseMatters = 1;
inline constexpr std::uint8_t AccentsMatter = 2;

// The accent-free form of a code: codes 128 to 255 their base letter (156
// "o"), the ligature mark 508 "E" or "e" as bit 5 of `folded_before` (the
// folded code before it, 0 at the start) is clear or set; others unchanged.
std::uint32_t FoldAccent(std::uint32_t code, std::uint32_t folded_before);

// Compares two byte texts code by code (an escape pair is one code): where
// two codes differ they are folded (accents unless they matter, then case
// unless it matters) and compared again; still different, the smaller code
// gives -1. When one text ends first, it is the smaller. Null is empty.
int CompareOwn(const char* a, const char* b);
