// feature_set.h: FeatureSet, the program's bit set: sets of grammar ids (a
// term's number plus one), of character codes (bit c for code c) and of
// pseudo-feature combinations (code c at bit c + 1).
//
// Invariant: `bytes` is a pool block of `byteCount` bytes (none when 0); bit b
// is bit (b & 7) of byte (b >> 3), least significant first. No operation reads
// or writes a bit outside the bytes: a bit beyond them is absent, and setting
// it does nothing. Operations on two sets read a byte one of them lacks as 0.
// Costs are linear in the byte count.
//
// The operations over grammar terms (sets from term lists, node features) belong
// to the grammar store, which knows the terms: corpus/feature_set_terms.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Flag word bits.
inline constexpr std::uint32_t FeatureSetComplemented = 1; // stands for every member whose bit is clear
inline constexpr std::uint32_t FeatureSetCombinations = 4; // holds combination codes, only the allowed ones

struct FeatureSet {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    std::uint32_t flags = 0;
    std::uint32_t byteCount = 0;
    std::uint8_t* bytes = nullptr;

    // --- Construction and freeing (each construction sets the flag word to 0
    // unless said otherwise; any bytes the set held before are freed). False
    // when memory ran out: the set is then empty (no bytes).

    // (bitCount + 7) >> 3 bytes, every bit set when `all`, else every bit clear.
    bool Create(bool all, std::uint32_t bitCount);
    // The other's flag word, byte count and bytes (an empty set for none).
    bool Copy(const FeatureSet* other);
    // Frees the bytes and the set; none does nothing.
    static void Delete(FeatureSet* set);
    // A new set made by Create, or none when memory ran out.
    static FeatureSet* New(bool all, std::uint32_t bitCount);
    // A grammar-sized set with bit c + 1 for each allowed combination code.
    bool CreateAllowedCombinations();

    // --- Single bits (outside the bytes: absent, and setting does nothing).
    bool HasBit(std::uint32_t bit) const;
    void SetBit(std::uint32_t bit);
    void ClearBit(std::uint32_t bit);
    // Bits are addressable while below this (byteCount * 8).
    std::uint32_t BitCapacity() const { return byteCount * 8u; }

    // --- Membership and set algebra.

    // Byte by byte: this AND other, or this AND NOT other when `subtract`.
    // Complement flags are not consulted.
    void IntersectWith(const FeatureSet* other, bool subtract);
    // 1 when the two share a member, each byte read inverted when its set is complemented.
    int Intersects(const FeatureSet* other) const;
    // 1 when every member is a member of the other (bytes read as for
    // Intersects); 1 for an empty set.
    int IsSubsetOf(const FeatureSet* other) const;
    // 1 when the complement bits agree and every byte equals the other's; 0 for none.
    int Equals(const FeatureSet* other) const;
    // The number of set bits.
    int CountBits() const;
    // The one set bit, or -2 when no bit is set, -1 when more than one is.
    int SingleMember() const;
    // Are bits 1 to n all set.
    bool HasFirstItems(int n) const;
    // Moves the cursor forward to the first set bit at or after it (a zero
    // byte is passed over whole when the cursor is at its bit 0); 0 when the
    // bytes end first.
    int NextSetBit(int& byte, int& bit) const;
    // Moves the cursor backwards to the first set bit at or before it, each
    // earlier byte searched from its bit 7 down; 0 when the bytes run out. A
    // cursor past the bytes starts at the last bit.
    int PrevSetBit(int& byte, int& bit) const;
    // The position in the zero-terminated id list of the first member, or -1.
    int FindFirstMemberOf(const std::uint32_t* ids) const;

    // --- Character sets (bit c for code c; core/feature_set_letters.cpp).

    // Clears the capitals (65 to 90), every code of every letter class, and 508.
    void ClearFoldedLetters();
    // Adds the character's letter-match set; with `onlyIfLinked`, only when
    // that set holds two codes or more and one of them is a member already.
    void AddLetterCodes(std::uint32_t character, bool onlyIfLinked);
    // For every code 32 to 255 whose letter-match set holds two codes or more
    // of which one is a member, adds them all.
    void CloseOverLetterFolding();

    // --- Combination sets (core/pseudo_features.cpp). K is the grammar's
    // number of pseudo-features; code c stands at bit c + 1.

    // Clears bit c + 1 of every code c from 0 to 2^K whose bit v is set
    // (value non-zero) or clear (value zero).
    void ClearCombinationsWithClassValue(int v, int value);
    // Is bit c + 1 set for some c from 0 to 2^K with bit v set (value
    // non-zero) or clear (value zero).
    int HasCombinationWithClassValue(int v, int value) const;
    // 1 when the set allows only one value of pseudo-feature v; `off` tells
    // whether a combination with v off was seen.
    int IsClassFixed(int v, int& off) const;
    // Fills PseudoFeatureFixed and PseudoFeatureOff for every pseudo-feature.
    void SummariseCombinationClasses() const;
    // Refills the set from the summary (see pseudo_features.h).
    void RebuildFromClassSummary();
    // 1 when a pseudo-feature selected by the low 8 bits of the mask is fixed.
    int AreClassesFixed(std::uint32_t mask) const;
    // Makes the set differ from the other in one pseudo-feature of the mask.
    int FixClassesFrom(const FeatureSet* other, std::uint32_t mask);
    // Appends to the buffer's text the fixed pseudo-features of the mask
    // (byte 172 before one fixed off, "," between, "..." when the text passes
    // limit - 3 or an entry would not fit `size`). Returns the buffer.
    char* DescribeFixedClasses(char* buffer, std::size_t size, std::size_t limit, std::uint32_t mask) const;
};
