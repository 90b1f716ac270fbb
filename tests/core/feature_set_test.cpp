// FeatureSet: sizes, single bits kept inside the bytes, the set algebra with
// complemented sets, and the cursors over set bits.
#include "core/feature_set.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// A set of `bits` bits holding the members, complemented when asked.
FeatureSet* make_set(std::uint32_t bits, std::initializer_list<std::uint32_t> members,
                     bool complemented = false)
{
    // The members are the stored bits; the flag set afterwards only changes how they are read.
    // With 16 bits, {3} complemented stands for every bit except 3. The caller owns the result.
    FeatureSet* set = FeatureSet::New(false, bits);
    for (std::uint32_t member : members)
        set->SetBit(member);
    if (complemented)
        set->flags |= FeatureSetComplemented;
    return set;
}

std::vector<int> members_of(const FeatureSet* set)
{
    std::vector<int> members;
    // HasBit reports stored bits whatever the complement flag says, so for a complemented set this
    // lists the bits it leaves out.
    for (std::uint32_t bit = 0; bit < set->BitCapacity(); ++bit)
        if (set->HasBit(bit))
            members.push_back(static_cast<int>(bit));
    return members;
}

struct SetDeleter {
    void operator()(FeatureSet* set) const { FeatureSet::Delete(set); }
};
using SetPtr = std::unique_ptr<FeatureSet, SetDeleter>;

} // namespace

TEST(FeatureSetCreate, ByteCountIsTheBitsRoundedUpToWholeBytes)
{
    struct Case {
        std::uint32_t bits;
        std::uint32_t bytes;
    };
    // The sizes sit on both sides of each byte border: 8 bits fit in one byte, 9 need two, 16
    // still fit in two and 17 need three.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{16, 2}, Case{17, 3}, Case{512, 64}}) {
        SCOPED_TRACE(c.bits);
        for (bool all : {false, true}) {
            SetPtr set(FeatureSet::New(all, c.bits));
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(set->byteCount, c.bytes);
            EXPECT_EQ(set->flags, 0u);
            // Filling works on whole bytes, so asking for 9 bits with all set gives 16 members,
            // not 9.
            EXPECT_EQ(set->CountBits(), all ? static_cast<int>(c.bytes * 8) : 0);
        }
    }
}

TEST(FeatureSetCreate, RecreatingFreesTheOldBytesAndClearsTheFlagWord)
{
    // The set starts with 5 bytes, two members and the complement flag, so anything that survives
    // the second creation shows in the checks below.
    SetPtr set(make_set(40, {3, 39}, true));
    ASSERT_TRUE(set->Create(false, 9));
    EXPECT_EQ(set->byteCount, 2u);
    EXPECT_EQ(set->flags, 0u);
    EXPECT_EQ(set->CountBits(), 0);
}

TEST(FeatureSetCopy, TakesFlagWordByteCountAndBytes)
{
    SetPtr source(make_set(20, {0, 7, 19}, true));
    // A second flag shows that the whole flag word is copied and not just the complement.
    source->flags |= FeatureSetCombinations;
    SetPtr copy(new FeatureSet);
    ASSERT_TRUE(copy->Copy(source.get()));
    EXPECT_EQ(copy->flags, source->flags);
    EXPECT_EQ(copy->byteCount, 3u);
    EXPECT_EQ(members_of(copy.get()), (std::vector<int>{0, 7, 19}));
    // Each set must own its bytes, since both are deleted at the end of the test and a shared
    // block would be freed twice.
    EXPECT_NE(copy->bytes, source->bytes);

    // Copying from null succeeds and leaves a set without bytes; the three bytes held before do
    // not remain.
    ASSERT_TRUE(copy->Copy(nullptr));
    EXPECT_EQ(copy->byteCount, 0u);
    FeatureSet::Delete(nullptr); // does nothing
}

TEST(FeatureSetBits, BitsOutsideTheBytesAreAbsentAndCannotBeSet)
{
    SetPtr set(FeatureSet::New(false, 9)); // 2 bytes: bits 0 to 15 addressable
    // Bit 15 is the last one in the two bytes and the only one that can stick. The largest 32-bit
    // value is included because index arithmetic that wraps round could land inside the set.
    for (std::uint32_t bit : {15u, 16u, 17u, 100u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bit);
        set->SetBit(bit);
        set->ClearBit(bit);
        set->SetBit(bit);
    }
    EXPECT_EQ(members_of(set.get()), (std::vector<int>{15}));
    EXPECT_FALSE(set->HasBit(16));
    EXPECT_FALSE(set->HasBit(0xFFFFFFFFu));
    // A newly made set has no bytes at all, so even bit 0 lies outside it.
    SetPtr empty(new FeatureSet);
    empty->SetBit(0);
    EXPECT_FALSE(empty->HasBit(0));
}

TEST(FeatureSetAlgebra, IntersectWithIgnoresComplementAndReadsMissingBytesAsClear)
{
    SetPtr set(make_set(24, {1, 9, 17}));
    SetPtr other(make_set(16, {1, 2, 9}, true));
    // The stored bits of the other set count, not its complement, so 1 and 9 stay. Bit 17 goes
    // because the other set has only two bytes and the missing third reads as clear.
    set->IntersectWith(other.get(), false);
    EXPECT_EQ(members_of(set.get()), (std::vector<int>{1, 9}));

    SetPtr minuend(make_set(24, {1, 9, 17}));
    // With true the other set's stored bits are taken away instead: 1 and 9 go, and 17 stays
    // because the missing byte has nothing to remove.
    minuend->IntersectWith(other.get(), true);
    EXPECT_EQ(members_of(minuend.get()), (std::vector<int>{17}));
}

TEST(FeatureSetAlgebra, IntersectsReadsComplementedBytesInverted)
{
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> a;
        bool a_complemented;
        std::initializer_list<std::uint32_t> b;
        bool b_complemented;
        int expected;
    };
    // In 16 bits, {0..14} complemented stands for {15} and {0..13} complemented for {14, 15}, so
    // those two share bit 15. {15} complemented stands for {0..14}, which shares nothing with
    // {15}.
    const Case cases[] = {
        {"plain sets sharing a bit", {3, 12}, false, {12}, false, 1},
        {"plain sets apart", {3}, false, {12}, false, 0},
        {"complement of a's members against a", {3}, true, {3}, false, 0},
        {"complement against a bit it lacks", {3}, true, {4}, false, 1},
        // Two complemented sets share whatever both leave clear.
        {"both complemented, clear bits shared",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         true,
         1},
        {"both complemented, clear bits in different places",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         true,
         {15},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPtr a(make_set(16, c.a, c.a_complemented));
        SetPtr b(make_set(16, c.b, c.b_complemented));
        EXPECT_EQ(a->Intersects(b.get()), c.expected);
        // Sharing a bit does not depend on the order of the sets, so each row is asked both ways.
        EXPECT_EQ(b->Intersects(a.get()), c.expected);
    }
}

TEST(FeatureSetAlgebra, IsSubsetOfAnswersTheSameForComplementedAndPlainSets)
{
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> a;
        bool a_complemented;
        std::initializer_list<std::uint32_t> b;
        bool b_complemented;
        int expected;
    };
    // {4} complemented stands for every bit except 4, so {3} lies inside it and {4} does not. The
    // empty set is inside even another empty set.
    const Case cases[] = {
        {"plain subset", {3}, false, {3, 4}, false, 1},
        {"plain set with a member outside", {3, 5}, false, {3, 4}, false, 0},
        // The complement of {0..14} is {15}: a member outside {3, 4}.
        {"complemented set with a member outside",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         true,
         {3, 4},
         false,
         0},
        {"complemented set inside", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, true, {15}, false, 1},
        {"plain set inside a complement", {3}, false, {4}, true, 1},
        {"plain set meeting a complement's clear bit", {4}, false, {4}, true, 0},
        {"empty set", {}, false, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPtr a(make_set(16, c.a, c.a_complemented));
        SetPtr b(make_set(16, c.b, c.b_complemented));
        EXPECT_EQ(a->IsSubsetOf(b.get()), c.expected);
    }
    // Bytes that one set lacks read as clear. Bit 20 has no place in the 8-bit set, so the longer
    // set is not inside the shorter one, while {3} fits in both.
    SetPtr shorter(make_set(8, {3}));
    SetPtr longer(make_set(24, {3, 20}));
    EXPECT_EQ(shorter->IsSubsetOf(longer.get()), 1);
    EXPECT_EQ(longer->IsSubsetOf(shorter.get()), 0);
}

TEST(FeatureSetAlgebra, EqualsNeedsAgreeingComplementAndEqualBytes)
{
    SetPtr a(make_set(16, {2, 9}));
    SetPtr b(make_set(16, {2, 9}));
    SetPtr c(make_set(16, {2, 10}));
    // Same stored bytes as the first set but the opposite meaning, so the two must not be equal.
    SetPtr d(make_set(16, {2, 9}, true));
    SetPtr wider(make_set(40, {2, 9}));
    // Bit 39 lies in the fifth byte, which the 16-bit set does not have. A comparison that stopped
    // at the shorter length would miss it, so it is tried from both sides.
    SetPtr wider_other(make_set(40, {2, 9, 39}));
    EXPECT_EQ(a->Equals(b.get()), 1);
    EXPECT_EQ(a->Equals(c.get()), 0);
    EXPECT_EQ(a->Equals(d.get()), 0);
    EXPECT_EQ(a->Equals(nullptr), 0);
    // Sets of different sizes are compared bit for bit, never past either's bytes.
    EXPECT_EQ(a->Equals(wider.get()), 1);
    EXPECT_EQ(a->Equals(wider_other.get()), 0);
    EXPECT_EQ(wider_other->Equals(a.get()), 0);
}

TEST(FeatureSetMembers, CountBitsAndSingleMember)
{
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> members;
        int count;
        int single;
    };
    // The single member is its bit number, -1 when there are several and -2 when there is none, so
    // bit 0 stays distinct from empty. The two-member rows cover a second bit in another byte and
    // in the same byte.
    const Case cases[] = {
        {"only bit 12", {12}, 1, 12},
        {"bits 3 and 12", {3, 12}, 2, -1},
        {"two bits in one byte", {3, 4}, 2, -1},
        {"empty", {}, 0, -2},
        {"bit 0", {0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPtr set(make_set(24, c.members));
        EXPECT_EQ(set->CountBits(), c.count);
        EXPECT_EQ(set->SingleMember(), c.single);
    }
    SetPtr no_bytes(new FeatureSet);
    EXPECT_EQ(no_bytes->CountBits(), 0);
    EXPECT_EQ(no_bytes->SingleMember(), -2);
}

TEST(FeatureSetMembers, HasFirstItemsAndFindFirstMemberOf)
{
    // The first items are counted from bit 1: bits 1 to 4 are present, so 4 holds, and 5 fails on
    // the missing bit 5. Bit 0 is clear and does not matter, and a count of 0 asks for nothing.
    SetPtr set(make_set(16, {1, 2, 3, 4, 9}));
    EXPECT_TRUE(set->HasFirstItems(4));
    EXPECT_TRUE(set->HasFirstItems(0));
    EXPECT_FALSE(set->HasFirstItems(5));
    EXPECT_FALSE(set->HasFirstItems(100)); // bits past the set are absent

    // No length is passed, so the 0 ends the list. The id 300 lies past the 16 bits and counts as
    // absent.
    const std::uint32_t ids[] = {7, 300, 9, 2, 0};
    EXPECT_EQ(set->FindFirstMemberOf(ids), 2);
    const std::uint32_t none[] = {7, 300, 0};
    EXPECT_EQ(set->FindFirstMemberOf(none), -1);
    EXPECT_EQ(set->FindFirstMemberOf(nullptr), -1);
}

TEST(FeatureSetCursor, PrevSetBitFromByteTwoBitZeroFindsTheHighestBitBelow)
{
    // Bit 14 is byte 1, bit 6, and bit 3 is in byte 0, so the walk has to cross a byte border
    // twice.
    SetPtr set(make_set(24, {3, 8 + 6}));
    int byte = 2;
    int bit = 0;
    ASSERT_EQ(set->PrevSetBit(byte, bit), 1);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(bit, 6);
    // The search looks at the starting position too, so without this step the same bit would be
    // found again.
    --bit;
    ASSERT_EQ(set->PrevSetBit(byte, bit), 1);
    EXPECT_EQ(byte * 8 + bit, 3);
    --bit;
    EXPECT_EQ(set->PrevSetBit(byte, bit), 0);
}

TEST(FeatureSetCursor, WalksVisitEveryMemberOnceInBothDirections)
{
    // The members sit on byte edges, with empty bytes between 15, 33 and 63, and 63 is the last
    // bit of the set.
    const std::vector<int> members = {0, 7, 8, 15, 33, 63};
    SetPtr set(FeatureSet::New(false, 64));
    for (int m : members)
        set->SetBit(static_cast<std::uint32_t>(m));

    std::vector<int> forward;
    int byte = 0;
    int bit = 0;
    while (set->NextSetBit(byte, bit)) {
        forward.push_back(byte * 8 + bit);
        // The caller moves past the bit just found and carries into the next byte. After 63 the
        // cursor stands at byte 8, bit 0, past the end, and the search answers 0.
        if (++bit == 8) {
            bit = 0;
            ++byte;
        }
    }
    EXPECT_EQ(forward, members);

    std::vector<int> backward;
    byte = 100; // past the bytes: starts at the last bit
    bit = 0;
    while (set->PrevSetBit(byte, bit)) {
        // Members arrive from the highest down; inserting at the front puts them in the same order
        // as the list.
        backward.insert(backward.begin(), byte * 8 + bit);
        // After bit 0 of the first byte the cursor becomes byte -1, bit 7. The loop ends only
        // because the search answers 0 for a position before the set.
        if (--bit < 0) {
            bit = 7;
            --byte;
        }
    }
    EXPECT_EQ(backward, members);

    SetPtr empty(new FeatureSet);
    byte = 0;
    bit = 0;
    EXPECT_EQ(empty->NextSetBit(byte, bit), 0);
    byte = 0;
    EXPECT_EQ(empty->PrevSetBit(byte, bit), 0);
}
