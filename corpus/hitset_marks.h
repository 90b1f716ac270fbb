// hitset_marks.h: the mark bits of one hit-set chunk, bit i (byte i / 8, low
// bit first) for entry i, with forward and backward walks over the set bits.
#pragma once

#include <cstdint>

// Laid out like the program's general bit set (flag word, byte count, bytes),
// so that the two can be exchanged; only the operations the chunks need are here.
struct HitMarkSet {
    std::uint32_t flags;     // unused by the marks, always 0
    std::uint32_t byteCount; // (bit count + 7) / 8
    std::uint8_t* bytes;     // pool block of byteCount bytes
};

// A zeroed mark set of bitCount bits (nullptr when memory runs out).
HitMarkSet* CreateHitMarks(std::uint32_t bitCount);
// A copy of the marks (nullptr for nullptr).
HitMarkSet* CopyHitMarks(const HitMarkSet* marks);
// Frees the bytes and the set; nullptr does nothing.
void DeleteHitMarks(HitMarkSet* marks);
// Sets bit `bit`; a bit outside the bytes is ignored.
void SetHitMark(HitMarkSet* marks, std::uint32_t bit);
bool HitMarkIsSet(const HitMarkSet* marks, std::uint32_t bit);
// Moves the cursor (byte, bit) forward to the first set bit at or after it;
// false when the bytes end first.
bool NextHitMarkBit(const HitMarkSet* marks, std::uint32_t& byte, std::uint32_t& bit);
// Moves the cursor backward to the first set bit at or before it (each earlier
// byte from its bit 7 down); false when the bytes run out.
bool PrevHitMarkBit(const HitMarkSet* marks, std::int32_t& byte, std::int32_t& bit);
