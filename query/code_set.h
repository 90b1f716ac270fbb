// code_set.h: the sets of character codes of compiled patterns (one bit per
// code 0 to 511, bit number = code), as the pattern code uses them. Every
// operation on such a set goes through here.
#pragma once

#include "core/code_strings.h"

#include <cstdint>

inline constexpr int CodeSetBits = 512;
inline constexpr int CodeSetBytes = CodeSetBits / 8;
// Flag of a complemented set: it stands for every code whose bit is clear.
inline constexpr std::uint32_t CodeSetComplemented = 1;

struct CodeSet {
    std::uint32_t flags;
    std::uint32_t byteCount;
    std::uint8_t* bytes;
};

// A new set of `bits` bits (512 for codes), all set or all clear; null when
// memory ran out.
CodeSet* NewCodeSet(bool all, int bits = CodeSetBits);
// A copy (flags and bytes); null for null.
CodeSet* CopyCodeSet(const CodeSet* set);
void FreeCodeSet(CodeSet* set);

// Whether the code is a member: its bit, read inverted in a complemented set
// (codes from 512 up have no bit and are members of complemented sets only).
bool CodeSetHas(const CodeSet* set, CharCode code);
// Sets or clears the code's bit (nothing for codes from 512 up).
void CodeSetPut(CodeSet* set, CharCode code, bool on);
bool CodeSetIsComplemented(const CodeSet* set);
// Same flags and bytes; false when either is null.
bool CodeSetsEqual(const CodeSet* a, const CodeSet* b);
// Whether they share a member (each read inverted when complemented).
bool CodeSetsIntersect(const CodeSet* a, const CodeSet* b);
// True when no byte is non-zero (the flags are not read).
bool CodeSetBytesEmpty(const CodeSet* set);
// The one set bit, -2 when none is set, -1 when more than one is.
int CodeSetSingleMember(const CodeSet* set);

// Clears the capitals, every code of every letter class and the ligature mark 508.
void CodeSetClearFoldedLetters(CodeSet* set);
// Adds the letter-match set of the code (see GetLetterMatchSet).
void CodeSetAddLetterCodes(CodeSet* set, CharCode code);
// For every code 32 to 255 whose letter-match set has two or more codes and
// shares one with the set, adds all of them.
void CodeSetCloseOverLetterFolding(CodeSet* set);
