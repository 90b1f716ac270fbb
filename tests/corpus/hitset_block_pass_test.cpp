// A walk that consumes a copy and jumps forward in it passes the places of a
// block of chunks by their addresses (PassHitSetBlock) while the block vouches
// that they follow one another in the chain and hold nothing beyond the
// block. The pass lands where a walk along the links would, and frees what it
// passes; every change that breaks the promise (a link written, a chunk taken
// out, an index, optional arrays or a mark given) stops it; entry-less places
// are passed with the others. The skewed intersection and difference,
// which jump, give the model's answer on copies changed every such way. The
// sanitizer build checks that no passed chunk is used again or leaked.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// `chunks` full chunks, positions 1, 3, 5, ...; counts 2 except in chunk
// `ones` (counts 1), so that a minimum of 2 empties that chunk alone.
Model odd_positions(std::uint32_t chunks, std::uint32_t ones = ~0u)
{
    Model model;
    for (std::uint32_t i = 0; i < chunks * 64; ++i)
        model[2 * i + 1] = i / 64 == ones ? 1 : 2;
    return model;
}

// The first position of chunk k of the model's full chunks.
std::uint32_t first_of(std::uint32_t k) { return 2 * 64 * k + 1; }

// A copy of the model's set without its first chunk (a block of its own), so
// that the chain begins at the first place of a block.
HitSetChunk* copy_from_block(const Model& model, Model& held)
{
    HitSetChunk* source = MakeSet(model);
    HitSetChunk* copy = CopyHitSet(nullptr, source);
    DeleteHitSet(source);
    UnlinkHitSetChunk(copy, copy);
    held = Model(model.lower_bound(first_of(1)), model.end());
    return copy;
}

} // namespace

TEST(HitSetBlockPass, LandsOnTheLastChunkAtOrBelowThePosition)
{
    // 70 chunks: the copy's first, then blocks of 32, 32 and 5; the chain
    // below begins at chunk 1 (place 0 of the first block).
    const Model model = odd_positions(70);
    struct Case {
        std::uint32_t position;
        std::uint32_t landing; // the chunk of the model the pass lands on
    };
    const Case cases[] = {
        {first_of(1), 1},       // the chain's own first entry: nothing passed
        {first_of(1) + 40, 1},  // inside the first chunk
        {first_of(2), 2},       // the next chunk's first entry
        {first_of(9) - 1, 8},   // the last entry before a group of eight places
        {first_of(9), 9},       // the first entry after it
        {first_of(17) + 1, 17}, // between two entries, past two groups
        {first_of(32), 32},     // the block's last place
        {first_of(33), 32},     // the next block's first entry: the block's last place
        {first_of(60) + 3, 32}, // far past the block
        {0x7FFFFFF0u, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        Model held;
        HitSetChunk* set = copy_from_block(model, held);
        bool settled;
        HitSetChunk* landed = PassHitSetBlock(set, c.position, settled);
        ASSERT_NE(landed, nullptr);
        // Within the block the place after the landing one is seen past the
        // position; at the block's last place the walk goes on by the links.
        EXPECT_EQ(settled, c.landing < 32);
        EXPECT_EQ(landed->prev, nullptr);
        EXPECT_EQ(landed->positions[0], first_of(c.landing));
        // The chain from the landing chunk holds the rest of the set.
        ExpectWellFormed(landed);
        EXPECT_EQ(ToModel(landed), Model(held.lower_bound(first_of(c.landing)), held.end()));
        DeleteHitSet(landed);
    }
}

TEST(HitSetBlockPass, PassesFollowOneAnotherThroughTheBlocks)
{
    const Model model = odd_positions(70);
    Model held;
    HitSetChunk* set = copy_from_block(model, held);
    // Each pass starts where the last one landed, as a consuming walk does;
    // at a block's end the walk steps on by the links.
    bool settled;
    for (std::uint32_t k : {3u, 4u, 11u, 31u, 32u}) {
        set = PassHitSetBlock(set, first_of(k) + 5, settled);
        EXPECT_EQ(set->positions[0], first_of(k));
    }
    HitSetChunk* next = set->next;
    DeleteHitSetChunk(set);
    next->prev = nullptr;
    set = PassHitSetBlock(next, first_of(50), settled);
    EXPECT_TRUE(settled);
    EXPECT_EQ(set->positions[0], first_of(50));
    EXPECT_EQ(ToModel(set), Model(model.lower_bound(first_of(50)), model.end()));
    DeleteHitSet(set);
}

namespace {

// A change to a copy (chunks in chain order, the first a block of its own)
// and what it does to the entries.
struct Change {
    const char* what;
    std::function<void(HitSetChunk*& set, std::vector<HitSetChunk*>& chunks)> apply;
    std::function<void(Model& model)> entries; // none: the entries stay
    bool keepsOrder;                           // the block still vouches for its places
    std::uint32_t ones = ~0u;                  // the chunk whose counts are 1
};

const Change kChanges[] = {
    {"nothing", [](HitSetChunk*&, std::vector<HitSetChunk*>&) {}, nullptr, true},
    {"a mark on a later chunk", [](HitSetChunk*&, std::vector<HitSetChunk*>& c) { MarkHitSetEntry(c[6], 3); },
     nullptr, false},
    {"record offsets on a later chunk",
     [](HitSetChunk*&, std::vector<HitSetChunk*>& c) { AddOffsetArray(c[6]); }, nullptr, false},
    {"a lookup that lists the chain in an index",
     [](HitSetChunk*& set, std::vector<HitSetChunk*>&) {
         HitSetChunk* chunk;
         std::uint32_t index;
         HitSetContains(set, first_of(60), chunk, index);
     },
     nullptr, false},
    {"a later chunk unlinked",
     [](HitSetChunk*& set, std::vector<HitSetChunk*>& c) { UnlinkHitSetChunk(c[6], set); },
     [](Model& m) { m.erase(m.lower_bound(first_of(6)), m.lower_bound(first_of(7))); }, false},
    {"an entry removed from a later chunk",
     [](HitSetChunk*& set, std::vector<HitSetChunk*>& c) { RemoveHitSetEntry(c[6], set, 5); },
     [](Model& m) { m.erase(first_of(6) + 10); }, true},
    {"an entry inserted into a full later chunk, which splits",
     [](HitSetChunk*&, std::vector<HitSetChunk*>& c) {
         std::uint32_t index = 5;
         InsertHitSetEntry(c[6], index, first_of(6) + 9, 7);
     },
     [](Model& m) { m[first_of(6) + 9] = 7; }, false},
    {"the set cut after a later chunk",
     [](HitSetChunk*& set, std::vector<HitSetChunk*>& c) {
         HitSetChunk* chunk = c[7];
         std::uint32_t index = 0;
         set = SplitHitSetChunk(set, chunk, index);
         DeleteHitSet(chunk);
     },
     [](Model& m) { m.erase(m.lower_bound(first_of(7)), m.end()); }, false},
    {"the set's front freed up to a later chunk",
     [](HitSetChunk*& set, std::vector<HitSetChunk*>& c) {
         DeleteHitSet(set, c[6]);
         set = c[6];
     },
     [](Model& m) { m.erase(m.begin(), m.lower_bound(first_of(6))); }, false},
    {"a later chunk emptied in place",
     [](HitSetChunk*& set, std::vector<HitSetChunk*>&) {
         std::uint32_t count = 0, total = 0;
         count = CountHitSet(set, total);
         PruneCandidateListMinCount(set, count, total, 2);
     },
     [](Model& m) { m.erase(m.lower_bound(first_of(6)), m.lower_bound(first_of(7))); }, true, 6},
};

} // namespace

TEST(HitSetBlockPass, ChangesThatBreakTheOrderStopThePass)
{
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        Model model = odd_positions(70, change.ones);
        HitSetChunk* source = MakeSet(model);
        HitSetChunk* set = CopyHitSet(nullptr, source);
        DeleteHitSet(source);
        std::vector<HitSetChunk*> chunks = ChainChunks(set);
        change.apply(set, chunks);
        if (change.entries)
            change.entries(model);
        if (set == chunks[0]) {
            // Begin the chain at the first block's first place, as a walk does.
            UnlinkHitSetChunk(set, set);
            model.erase(model.begin(), model.lower_bound(first_of(1)));
        }
        ExpectWellFormed(set, true);
        ASSERT_EQ(ToModel(set), model);
        // A pass far into the block: through its places (an entry-less one
        // among them too) while it vouches for them, else none.
        bool settled;
        HitSetChunk* landed = PassHitSetBlock(set, first_of(20) + 1, settled);
        if (change.keepsOrder) {
            EXPECT_NE(landed, set);
            EXPECT_EQ(landed->positions[0], first_of(20));
            model.erase(model.begin(), model.lower_bound(first_of(20)));
        } else {
            EXPECT_EQ(landed, set);
            EXPECT_FALSE(settled);
        }
        EXPECT_EQ(ToModel(landed), model);
        DeleteHitSet(landed);
    }
}

TEST(HitSetBlockPass, SkewedAlgebraOnChangedCopiesAgreesWithTheModel)
{
    // The small operand: one entry in about 40 of the large one's, half of
    // them shared, some at chunk edges, the rest between its entries.
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        Model large = odd_positions(70, change.ones);
        Model small;
        for (std::uint32_t k = 0; k < 70 * 64; k += 37)
            small[2 * k + 1 + (k % 2)] = 3;
        for (std::uint32_t k : {1u, 6u, 7u, 31u, 32u, 33u, 64u})
            small[first_of(k)] = 1;
        HitSetChunk* source = MakeSet(large);
        HitSetChunk* smallSet = MakeSet(small);
        for (int operation = 0; operation < 4; ++operation) {
            SCOPED_TRACE(operation);
            Model expected = large;
            HitSetChunk* set = CopyHitSet(nullptr, source);
            std::vector<HitSetChunk*> chunks = ChainChunks(set);
            change.apply(set, chunks);
            if (change.entries)
                change.entries(expected);
            ASSERT_EQ(ToModel(set), expected);
            // The small set against the large one.
            ExpectSmallAgainstLarge(operation, CopyHitSet(nullptr, smallSet), small, set, expected);
        }
        DeleteHitSet(source);
        DeleteHitSet(smallSet);
    }
}
