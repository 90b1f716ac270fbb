// pattern_chars.h: the characters with a meaning in wildcard pattern texts
// ("*", "?", "{", and "^" as escape or before the key letter of a predefined
// set) and the small text functions that find, escape and unescape them.
//
// In byte text an escape pair (byte 27 and a code byte) is one character and
// never a wildcard, just as codes from 256 up are never wildcards in code strings.
#pragma once

#include "core/code_strings.h"

inline constexpr CharCode PatternStar = '*';
inline constexpr CharCode PatternQuestion = '?';
inline constexpr CharCode PatternOpenSet = '{';
inline constexpr CharCode PatternCloseSet = '}';
inline constexpr CharCode PatternEscape = '^';
inline constexpr CharCode PatternNegate = '~';
inline constexpr CharCode PatternRange = '-';
inline constexpr CharCode PatternSeparator = ',';

// A new pool text in which "*", "?", "{", "~" and "^" get a "^" before them,
// except inside an entity reference (from an "&" to the next ";"), which is
// copied as it is; null for null. Turns a name into a pattern that matches it literally.
char* EscapeWildcardText(const char* text);

// True for a text of "*" and "?" only, with at least one "*" and at most one "?".
bool IsStarOnlyPattern(const char* text);

// The first "*", "?" or "{", or the first "^" before the key letter of a
// predefined set; a "^" before anything else makes that character ordinary
// and the scan passes over it. Null when there is none.
const char* FindWildcardChar(const char* text);
// The same scan over codes; only codes below 256 are wildcards or key letters.
const CharCode* FindWildcardCode(const CharCode* codes);

// In place: from the first "^" on, each "^" is removed and the code after it
// kept and passed over ("^^" leaves one "^", a final "^" vanishes). Returns the string.
CharCode* RemovePatternEscapes(CharCode* codes);
