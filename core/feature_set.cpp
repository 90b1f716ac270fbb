// feature_set.cpp: construction, single bits, membership and set algebra of FeatureSet.
#include "core/feature_set.h"

#include "core/pool.h"
#include "core/pseudo_features.h"

#include <bit>
#include <cstring>

namespace {

// The byte of a set at an index, 0 past its bytes, inverted when the set is
// complemented and `honour_complement` asks for it.
std::uint8_t byte_of(const FeatureSet* set, std::uint32_t i, bool honour_complement)
{
    // Reading 0 past the end lets sets of different lengths be compared; for a complemented set
    // that 0 becomes 0xFF, so bits beyond its storage count as members.
    std::uint8_t value = i < set->byteCount ? set->bytes[i] : 0;
    if (honour_complement && (set->flags & FeatureSetComplemented))
        value = static_cast<std::uint8_t>(~value);
    return value;
}

std::uint32_t larger_count(const FeatureSet* a, const FeatureSet* b)
{
    return a->byteCount > b->byteCount ? a->byteCount : b->byteCount;
}

} // namespace

void* FeatureSet::operator new(std::size_t size) noexcept { return PoolAlloc(size); }
void FeatureSet::operator delete(void* block) noexcept { FreeBlock(block); }

bool FeatureSet::Create(bool all, std::uint32_t bitCount)
{
    // The old storage goes first, so a failed allocation leaves an empty set, not the former
    // contents.
    FreeBlock(bytes);
    flags = 0;
    byteCount = 0;
    bytes = nullptr;
    // Rounds up to whole bytes, so 9 bits take (9 + 7) >> 3 = 2 bytes. The sum is 64-bit because a
    // bitCount near the 32-bit limit would otherwise wrap to a tiny count.
    std::uint32_t count = static_cast<std::uint32_t>((static_cast<std::uint64_t>(bitCount) + 7) >> 3);
    if (count == 0)
        return true;
    bytes = static_cast<std::uint8_t*>(PoolAlloc(count));
    if (!bytes)
        return false;
    byteCount = count;
    // Padding bits are filled too: 9 bits with `all` give 16 set bits, and CountBits answers 16.
    std::memset(bytes, all ? 0xFF : 0, count);
    return true;
}

bool FeatureSet::Copy(const FeatureSet* other)
{
    // Create would free the very bytes about to be copied.
    if (other == this)
        return true;
    if (!other)
        return Create(false, 0);
    if (!Create(false, other->byteCount * 8u))
        return false;
    if (byteCount)
        std::memcpy(bytes, other->bytes, byteCount);
    // Must follow Create, which clears the flags.
    flags = other->flags;
    return true;
}

void FeatureSet::Delete(FeatureSet* set)
{
    if (!set)
        return;
    FreeBlock(set->bytes);
    delete set;
}

FeatureSet* FeatureSet::New(bool all, std::uint32_t bitCount)
{
    auto* set = new FeatureSet;
    // The class's operator new is noexcept, so a failed allocation yields nullptr here instead of
    // throwing.
    if (set && !set->Create(all, bitCount)) {
        Delete(set);
        return nullptr;
    }
    return set;
}

bool FeatureSet::CreateAllowedCombinations()
{
    if (!Create(false, GrammarSetBits()))
        return false;
    for (std::uint32_t code : AllowedCombinationCodes)
        SetBit(code + 1);
    return true;
}

bool FeatureSet::HasBit(std::uint32_t bit) const
{
    // Tests the stored bit only; the complement flag is not consulted. Bit 10 is bit 2 of byte 1.
    return (bit >> 3) < byteCount && (bytes[bit >> 3] >> (bit & 7)) & 1u;
}

void FeatureSet::SetBit(std::uint32_t bit)
{
    // A bit past the storage is ignored; the set never grows.
    if ((bit >> 3) < byteCount)
        bytes[bit >> 3] |= static_cast<std::uint8_t>(1u << (bit & 7));
}

void FeatureSet::ClearBit(std::uint32_t bit)
{
    if ((bit >> 3) < byteCount)
        bytes[bit >> 3] &= static_cast<std::uint8_t>(~(1u << (bit & 7)));
}

void FeatureSet::IntersectWith(const FeatureSet* other, bool subtract)
{
    if (!other)
        return;
    for (std::uint32_t i = 0; i < byteCount; ++i) {
        // Bytes the other set lacks read as 0, so a plain intersection clears them here and a
        // subtraction leaves them alone. Both complement flags are disregarded.
        std::uint8_t theirs = byte_of(other, i, false);
        bytes[i] &= subtract ? static_cast<std::uint8_t>(~theirs) : theirs;
    }
}

int FeatureSet::Intersects(const FeatureSet* other) const
{
    if (!other)
        return 0;
    std::uint32_t count = larger_count(this, other);
    for (std::uint32_t i = 0; i < count; ++i)
        if (byte_of(this, i, true) & byte_of(other, i, true))
            return 1;
    return 0;
}

int FeatureSet::IsSubsetOf(const FeatureSet* other) const
{
    std::uint32_t count = other ? larger_count(this, other) : byteCount;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A nullptr set counts as empty, so only a set without members is a subset of it.
        std::uint8_t theirs = other ? byte_of(other, i, true) : 0;
        if (byte_of(this, i, true) & static_cast<std::uint8_t>(~theirs))
            return 0;
    }
    return 1;
}

int FeatureSet::Equals(const FeatureSet* other) const
{
    if (!other)
        return 0;
    // Sets that differ in this flag are unequal whatever their bytes; after that, raw bytes
    // suffice, and trailing zero bytes make no difference.
    if ((flags & FeatureSetComplemented) != (other->flags & FeatureSetComplemented))
        return 0;
    std::uint32_t count = larger_count(this, other);
    for (std::uint32_t i = 0; i < count; ++i)
        if (byte_of(this, i, false) != byte_of(other, i, false))
            return 0;
    return 1;
}

int FeatureSet::CountBits() const
{
    int count = 0;
    for (std::uint32_t i = 0; i < byteCount; ++i)
        count += std::popcount(static_cast<unsigned>(bytes[i]));
    return count;
}

// Answers -2 for no stored bit and -1 for several. A lone 0x04 in byte 1 gives 1 * 8 + 2 = 10.
int FeatureSet::SingleMember() const
{
    int found = -2;
    for (std::uint32_t i = 0; i < byteCount; ++i) {
        unsigned value = bytes[i];
        if (!value)
            continue;
        if (found != -2 || std::popcount(value) > 1)
            return -1;
        found = static_cast<int>(i * 8 + std::countr_zero(value));
    }
    return found;
}

bool FeatureSet::HasFirstItems(int n) const
{
    // Counting starts at bit 1, so bit 0 is not examined, and n below 1 answers true.
    for (int bit = 1; bit <= n; ++bit)
        if (!HasBit(static_cast<std::uint32_t>(bit)))
            return false;
    return true;
}

// The search includes the cursor position itself, so a caller must add 1 to `bit` before asking
// for the following member.
int FeatureSet::NextSetBit(int& byte, int& bit) const
{
    if (byte < 0 || bit < 0) {
        byte = 0;
        bit = 0;
    }
    // Carries an overrun into the byte index: byte 0, bit 8 becomes byte 1, bit 0.
    byte += bit >> 3;
    bit &= 7;
    for (; byte < static_cast<int>(byteCount); ++byte, bit = 0) {
        unsigned value = static_cast<unsigned>(bytes[byte]) >> bit;
        if (value == 0)
            continue; // the rest of this byte is clear
        bit += std::countr_zero(value);
        return 1;
    }
    return 0;
}

// Also includes the cursor position. Stepping back with bit = -1 works: the inner loop is skipped
// and the search resumes at bit 7 of the byte before.
int FeatureSet::PrevSetBit(int& byte, int& bit) const
{
    if (byte >= static_cast<int>(byteCount) || bit > 7) {
        if (byte >= static_cast<int>(byteCount)) {
            // With no bytes this gives -1, so the loop below never runs and the answer is 0.
            byte = static_cast<int>(byteCount) - 1;
        }
        bit = 7;
    }
    for (; byte >= 0; --byte, bit = 7) {
        for (; bit >= 0; --bit)
            if ((bytes[byte] >> bit) & 1u)
                return 1;
    }
    return 0;
}

int FeatureSet::FindFirstMemberOf(const std::uint32_t* ids) const
{
    if (!ids)
        return -1;
    // The id list ends at a 0, so bit 0 cannot be looked for. The answer is the position in the
    // list, not the id.
    for (int i = 0; ids[i]; ++i)
        if (HasBit(ids[i]))
            return i;
    return -1;
}
