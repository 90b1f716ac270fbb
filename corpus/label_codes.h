// label_codes.h: the compact code of a node label, one byte per field, which
// the corpus index uses as keys and which can rebuild a node:
//
//   [function] category flag-word set-slot... 0
//
// A value v is coded as v + 34, except NoValueId "!" (33), SpecialId1 34,
// SpecialId2 31, and 101, whose v + 34 (135) ends index keys, as 254. Ids
// above 219 do not fit: such a label gets no code at all rather than a wrong
// one, and a grammar that has them is reported when it is loaded.
#pragma once

#include <cstdint>

// The largest id a label code holds.
inline constexpr std::uint32_t LargestCodedId = 219;

// The code byte of a label value, or 0 when the value does not fit.
unsigned char LabelCodeByte(std::uint32_t value);
// The value of a code byte (the three special bytes give the special ids).
std::uint32_t LabelCodeValue(unsigned char byte);
// The place after the word marker of an index key: after the first byte 32
// or 33 at or after the third byte, when that byte is 33; nullptr otherwise.
const char* FindCodeMarker(const char* code);
// True when every term id of the loaded grammar fits a label code; otherwise
// the user is told once (the labels that do not fit get empty codes).
bool CheckLabelCodeRange();
