// code_strings.h: code strings, the form in which words are matched: zero-
// terminated arrays of 32-bit codes in pool blocks, a byte's code being its
// value and an escape pair's its code byte + 255.
#pragma once

#include <cstdint>

using CharCode = std::uint32_t;

// Writes the codes of the text at `out` (room for DisplayLengthOwn's code
// count + 1 codes), break points left out; returns the terminator written.
CharCode* ToCodeString(CharCode* out, const char* text);
// A new code string of the text; none for none.
CharCode* NewCodeString(const char* text);
// A new code string of the first n codes (the whole string for n -1 or -2,
// and for an n beyond its end); none for none.
CharCode* DupCodeString(const CharCode* codes, int n);
// The first occurrence of a non-zero code; none when there is none.
const CharCode* FindCode(const CharCode* codes, CharCode code);
// 0 when the first n codes are equal or both strings end equal within them;
// else the difference of the first differing codes. Null is empty.
int CompareCodeStrings(const CharCode* a, const CharCode* b, int n);
// The number of codes; 0 for none.
int CodeStringLength(const CharCode* codes);
// A new byte text of the low byte of each code; none for none.
char* NarrowCodeString(const CharCode* codes);
// In place, by ComparisonOptions: unless accents matter, codes 128 to 255
// become their base letters and the ligature mark 508 "E" or "e" after the
// case of the folded code before it; then, unless case matters, lower case.
void FoldCodeString(CharCode* codes);
// Appends a code to a growing list of `count` codes (null when empty), which
// grows by 16 places whenever the count is a multiple of 16 and stays
// zero-terminated. When no memory is to be had, the list stays as it was.
void AppendCodeToList(CharCode*& list, int& count, CharCode code);
// True when both strings have the same number of codes and their first two
// codes agree, the pattern's `wildcard` matching any code; further codes are
// not compared. Node labels pass their unset id as the wildcard.
bool MatchCodePair(const CharCode* pattern, const CharCode* codes, CharCode wildcard = 255);
