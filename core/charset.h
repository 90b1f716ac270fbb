// charset.h: the program's character set: Windows-1252 bytes, escape pairs
// (byte 27 and a code byte c, standing for the code c + 255), the code bytes
// of the named entities, base letters, case and letter tests, display lengths.
//
// An escape pair is never split: every walk over byte text here steps over a
// pair as one character, and a lone 27 at the very end is the code 27.
#pragma once

#include "core/services.h"

#include <cstddef>
#include <cstdint>

inline constexpr unsigned char EscapeByte = 27;
// 27 8 opens a marked web reference; a plain byte 8 closes it.
inline constexpr unsigned char UrlMarkByte = 8;
// 27 253: the second letter of the ligature byte before it (code 508).
inline constexpr unsigned char LigatureMarkByte = 253;
// 27 254: a line break inside a word, after its dash (code 509).
inline constexpr unsigned char BreakPointByte = 254;
// 27 255: the drawing layer shows the character after the pair in colour.
inline constexpr unsigned char ColourMarkByte = 255;

inline constexpr std::uint32_t EscapeCodeOffset = 255;
inline constexpr std::uint32_t LigatureMarkCode = LigatureMarkByte + EscapeCodeOffset; // 508
inline constexpr std::uint32_t BreakPointCode = BreakPointByte + EscapeCodeOffset;     // 509

// True for the four bytes of ligatures: oe 156, OE 140, ae 230, AE 198.
constexpr bool IsLigatureByte(unsigned c) { return c == 156 || c == 140 || c == 230 || c == 198; }

// The code at p and, through `length`, the bytes it takes (1 or 2; 0 at the
// terminator, whose code is 0).
inline std::uint32_t CodeAt(const unsigned char* p, int* length)
{
    if (*p == EscapeByte && p[1] != 0) {
        *length = 2;
        return p[1] + EscapeCodeOffset;
    }
    *length = *p ? 1 : 0;
    return *p;
}

// ---------------------------------------------------------------------------
// Entity code bytes. The non-byte entities of the entity list are numbered
// k = 0, 1, 2, ... and written as 27 and a code byte. Entity k takes the code
// byte k + 2, except where that byte already means something: the terminator,
// the web-reference mark 8, the blanks and line ends that the readers split
// tokens at (9 to 13, 32), the escape byte itself, the comment sign "#" of the
// data-file reader, and the marks 253, 254 and 255. The entities whose k + 2
// is such a byte (k = 6, 7, 8, 9, 10, 11, 25, 30, 33) take, in order of k,
// the code bytes 244 to 252, which no other entity uses; so at most
// EntityCodeCapacity entities (k = 0 to 241) have a code, each its own.

inline constexpr int EntityCodeCapacity = 242;

// True for a byte that never serves as the code byte of an entity.
bool IsReservedCodeByte(unsigned byte);
// The code byte of entity k, or 0 when k has none (negative or beyond the capacity).
unsigned EntityCodeByte(int k);
// The entity number of a code byte, or -1 when no entity is written with it.
int EntityNumberOfCodeByte(unsigned byte);
// The same for a code (the code byte + 255); -1 for any code below 256 or above 510.
int EntityNumberOfCode(std::uint32_t code);
// The code of entity k (its code byte + 255), or 0 when it has none.
std::uint32_t EntityCode(int k);

// The extended letter ranges ExtendedUpperFirst, ExtendedUpperLast and
// ExtendedLowerFirst (declared in core/services.h, set by the grammar store's
// entity numbering): the case and letter tests below go from a code to its
// entity number and back, so the ranges follow the entities whatever their code
// bytes.

// ---------------------------------------------------------------------------
// Letters and case.

// For each code from 128 to 255: 0, or the letter (1 for A to 26 for Z) that
// the code carries without its accent.
extern const unsigned char AccentTable[128];

// The letter a code stands for without its accent: for 128 to 255 the
// AccentTable letter, upper case when bit 5 of the code is clear and lower
// case when set, and "o" for 156; the code itself below 128, above 255, and
// where the table has 0.
std::uint32_t BaseLetterOf(std::uint32_t code);

// Lower and upper case of a code: ASCII as the standard library's "C" locale
// does; the Windows-1252 letters with two cases; the extended ranges place by
// place. Every other code is unchanged.
int ToLowerOwn(int code);
int ToUpperOwn(int code);
// Whether a code is a letter: the ASCII letters, 138, 140, 142, 154, 156,
// 158, 159 and 192 to 255 (215 and 247 included), and from 256 on the codes
// of the two extended ranges.
bool IsLetterOwn(int code);

// ---------------------------------------------------------------------------
// Byte text.

// Deletes every occurrence of the byte in place, passing over escape pairs;
// returns the text (none for none).
char* DeleteCharOwn(char* text, char byte);
// The number of displayed characters: a byte counts 1, an escape pair 1, a
// ligature byte that its ligature mark follows 0 (the mark counts for it).
// `code_count` (when given) receives the number of bytes and pairs.
int DisplayLengthOwn(const char* text, int* code_count);
