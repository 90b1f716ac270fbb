// hitset_marks.cpp: mark bits of hit-set chunks (one bit per entry, low bit first).
#include "corpus/hitset_marks.h"

#include <cstring>

#include "core/pool.h"

// Keeps one bit per entry in a zeroed pool block, and walks the set bits through a (byte, bit)
// cursor that the caller owns. The byte count rounds up, so 9 bits take (9 + 7) / 8 = 2 bytes. If
// the byte block cannot be had, the set still comes back with byteCount 0, and the range checks in
// the other functions then find no bit in it.
HitMarkSet* CreateHitMarks(std::uint32_t bitCount)
{
    auto* marks = static_cast<HitMarkSet*>(PoolAlloc(sizeof(HitMarkSet)));
    if (!marks)
        return nullptr;
    marks->flags = 0;
    marks->byteCount = (bitCount + 7) / 8;
    marks->bytes = static_cast<std::uint8_t*>(PoolAlloc(marks->byteCount));
    if (!marks->bytes)
        marks->byteCount = 0;
    else
        std::memset(marks->bytes, 0, marks->byteCount);
    return marks;
}

HitMarkSet* CopyHitMarks(const HitMarkSet* marks)
{
    if (!marks)
        return nullptr;
    // Eight bits per byte round back to the same byteCount: 2 bytes give (16 + 7) / 8 = 2.
    HitMarkSet* copy = CreateHitMarks(marks->byteCount * 8);
    // A copy left without its bytes has byteCount 0, so the sizes differ and nothing is written
    // through its null pointer.
    if (copy && copy->byteCount == marks->byteCount && marks->byteCount)
        std::memcpy(copy->bytes, marks->bytes, marks->byteCount);
    if (copy)
        copy->flags = marks->flags;
    return copy;
}

void DeleteHitMarks(HitMarkSet* marks)
{
    if (!marks)
        return;
    FreeBlock(marks->bytes);
    FreeBlock(marks);
}

void SetHitMark(HitMarkSet* marks, std::uint32_t bit)
{
    if (marks && bit / 8 < marks->byteCount)
        marks->bytes[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

bool HitMarkIsSet(const HitMarkSet* marks, std::uint32_t bit)
{
    return marks && bit / 8 < marks->byteCount && (marks->bytes[bit / 8] >> (bit % 8)) & 1u;
}

bool NextHitMarkBit(const HitMarkSet* marks, std::uint32_t& byte, std::uint32_t& bit)
{
    if (!marks)
        return false;
    for (; byte < marks->byteCount; ++byte, bit = 0) {
        // A bit of 8 shifts the whole byte out, so a caller may step past a hit at bit 7 by adding
        // one.
        unsigned value = marks->bytes[byte] >> bit;
        if (value == 0)
            continue; // the rest of this byte is clear
        while (!(value & 1u)) {
            value >>= 1;
            ++bit;
        }
        return true;
    }
    return false;
}

bool PrevHitMarkBit(const HitMarkSet* marks, std::int32_t& byte, std::int32_t& bit)
{
    if (!marks)
        return false;
    if (byte >= static_cast<std::int32_t>(marks->byteCount)) {
        byte = static_cast<std::int32_t>(marks->byteCount) - 1;
        bit = 7;
    }
    // A bit of -1 skips the inner loop and carries on at bit 7 of the byte before.
    for (; byte >= 0; --byte, bit = 7) {
        for (; bit >= 0; --bit)
            if ((marks->bytes[byte] >> bit) & 1u)
                return true;
    }
    return false;
}
