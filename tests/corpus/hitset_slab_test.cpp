// Copies of hit sets, whose chunks after the first lie in blocks of chunks:
// the copy holds the source's entries, its chunks lie in order, and every way
// a chunk leaves its chain (freed one by one, a set freed half way, a chain
// split or joined, chunks relinked into another set by the algebra, a chunk
// recycled into another set, the out-of-memory release) leaves the other
// chunks intact. The sanitizer build checks that each block goes exactly
// once, after its last chunk, and that no freed chunk is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/pool.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_verify.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// A set of `chunks` chunks of up to 64 entries (the last one partly filled
// when `ragged`), positions 1, 3, 5, ...
Model chunks_model(std::uint32_t chunks, bool ragged)
{
    Model model;
    const std::uint32_t n = chunks * 64 - (ragged && chunks > 0 ? 17 : 0);
    for (std::uint32_t i = 0; i < n; ++i)
        model[2 * i + 1] = 1 + i % 5;
    return model;
}

// The entries of a chain piece by piece, the model's from `from` on.
Model model_from(const Model& model, std::uint32_t from)
{
    return Model(model.lower_bound(from), model.end());
}

void expect_set(HitSetChunk* set, const Model& model)
{
    ExpectWellFormed(set);
    EXPECT_EQ(ToModel(set), model);
    std::uint32_t total = 0;
    const std::uint32_t count = CountHitSet(set, total);
    const char* fault = HitSetFault(set, count, total);
    EXPECT_EQ(fault, nullptr) << fault;
}

const std::uint32_t kChunkCounts[] = {1, 2, 3, 31, 32, 33, 64, 65, 100};

} // namespace

TEST(HitSetSlabs, CopyHoldsTheEntriesWithItsChunksInOrder)
{
    for (std::uint32_t chunks : kChunkCounts) {
        for (bool ragged : {false, true}) {
            SCOPED_TRACE(testing::Message() << chunks << " chunks" << (ragged ? ", last partly filled" : ""));
            const Model model = chunks_model(chunks, ragged);
            HitSetChunk* source = MakeSet(model);
            AddOffsetArrays(source);
            MarkHitSetEntry(source->next ? source->next : source, 1);
            HitSetChunk* copy = CopyHitSet(nullptr, source);
            expect_set(copy, model);
            ASSERT_EQ(ChunkCount(copy), ChunkCount(source));
            // Optional arrays and marks come along with every chunk.
            const HitSetChunk* marked = copy->next ? copy->next : copy;
            ASSERT_NE(marked->marks, nullptr);
            for (const HitSetChunk* chunk = copy; chunk; chunk = chunk->next)
                EXPECT_NE(chunk->offsets, nullptr);
            // The chunks after the first lie one after another, the same
            // distance apart, within each block of chunks.
            const std::vector<HitSetChunk*> list = ChainChunks(copy);
            std::size_t inOrder = 0;
            for (std::size_t i = 2; i < list.size(); ++i) {
                const auto step =
                    reinterpret_cast<const char*>(list[i]) - reinterpret_cast<const char*>(list[i - 1]);
                const auto first =
                    reinterpret_cast<const char*>(list[2]) - reinterpret_cast<const char*>(list[1]);
                inOrder += step == first;
            }
            if (list.size() > 3) {
                EXPECT_GE(inOrder, (list.size() - 2) * 9 / 10);
            }
            DeleteHitSet(copy);
            DeleteHitSet(source);
        }
    }
}

// Chunks of a copy freed one by one in a random order, each time from a
// chain the others stay linked in.
TEST(HitSetSlabs, ChunksFreedOneByOneLeaveTheOthersIntact)
{
    std::mt19937 random(5);
    for (std::uint32_t chunks : kChunkCounts) {
        SCOPED_TRACE(testing::Message() << chunks << " chunks");
        const Model model = chunks_model(chunks, true);
        HitSetChunk* source = MakeSet(model);
        HitSetChunk* copy = CopyHitSet(nullptr, source);
        std::vector<HitSetChunk*> order = ChainChunks(copy);
        std::shuffle(order.begin(), order.end(), random);
        Model left = model;
        for (std::size_t i = 0; i < order.size(); ++i) {
            HitSetChunk* chunk = order[i];
            for (std::uint32_t e = 0; e < chunk->used; ++e)
                left.erase(chunk->positions[e]);
            UnlinkHitSetChunk(chunk, copy);
            if (i % 7 == 0 || i + 1 == order.size())
                expect_set(copy, left);
        }
        EXPECT_EQ(copy, nullptr);
        DeleteHitSet(source);
    }
}

// A copy freed half way (DeleteHitSet keeping a later chunk), split in two,
// or joined to another set, then the pieces freed in either order.
TEST(HitSetSlabs, CopiesFreedHalfWaySplitAndJoined)
{
    const Model model = chunks_model(70, true);
    HitSetChunk* source = MakeSet(model);
    for (std::uint32_t cut : {1u, 2u, 31u, 32u, 33u, 50u, 69u}) {
        SCOPED_TRACE(testing::Message() << "cut at chunk " << cut);
        // Freed half way: the chunks before the cut go, the rest stay.
        HitSetChunk* copy = CopyHitSet(nullptr, source);
        HitSetChunk* kept = ChainChunks(copy)[cut];
        DeleteHitSet(copy, kept);
        expect_set(kept, model_from(model, kept->positions[0]));
        DeleteHitSet(kept);

        for (bool backFirst : {false, true}) {
            // Split before a chunk: the front and the back become sets of
            // their own.
            HitSetChunk* whole = CopyHitSet(nullptr, source);
            HitSetChunk* at = ChainChunks(whole)[cut];
            std::uint32_t index = 0;
            const SentencePosition split = at->positions[0];
            HitSetChunk* front = SplitHitSetChunk(whole, at, index);
            HitSetChunk* back = at;
            ASSERT_NE(front, nullptr);
            ASSERT_NE(back, nullptr);
            Model before(model.begin(), model.lower_bound(split));
            expect_set(front, before);
            expect_set(back, model_from(model, split));
            if (backFirst)
                DeleteHitSet(back);
            // Joined: the back (or a fresh copy) goes after another set.
            HitSetChunk* other = MakeSet(Model{{0, 4}});
            HitSetChunk* moved = backFirst ? CopyHitSet(nullptr, source) : back;
            Model joined = backFirst ? model : model_from(model, split);
            joined[0] = 4;
            JoinHitSetChunks(other, moved);
            expect_set(other, joined);
            DeleteHitSet(front);
            DeleteHitSet(other);
        }
    }
    DeleteHitSet(source);
}

// A chunk taken out of a copy and recycled serves in another set, which
// outlives the copy; the copy's other chunks still go with it.
TEST(HitSetSlabs, RecycledChunkServesAnotherSet)
{
    const Model model = chunks_model(40, false);
    HitSetChunk* source = MakeSet(model);
    for (std::uint32_t taken : {1u, 2u, 20u, 39u}) {
        SCOPED_TRACE(testing::Message() << "chunk " << taken << " recycled");
        HitSetChunk* copy = CopyHitSet(nullptr, source);
        HitSetChunk* chunk = ChainChunks(copy)[taken];
        Model left = model;
        for (std::uint32_t e = 0; e < chunk->used; ++e)
            left.erase(chunk->positions[e]);
        // Taken out of the chain by hand, as the algebra's walks do.
        chunk->prev->next = chunk->next;
        if (chunk->next)
            chunk->next->prev = chunk->prev;
        chunk->next = chunk->prev = nullptr;
        ASSERT_TRUE(RecycleHitSetChunk(chunk));
        EXPECT_EQ(chunk->used, 0u);
        EXPECT_EQ(chunk->capacity, HitSetChunkCapacity);
        HitSetChunk* other = MakeSet(Model{{1, 1}});
        ASSERT_EQ(AppendHitSetChunk(other, chunk), chunk);
        Model otherModel{{1, 1}};
        for (std::uint32_t i = 0; i < 64; ++i) {
            AppendToHitSet(other, 1000 + i, 2);
            otherModel[1000 + i] = 2;
        }
        expect_set(copy, left);
        DeleteHitSet(copy);
        expect_set(other, otherModel);
        DeleteHitSet(other);
    }
    DeleteHitSet(source);
}

// The out-of-memory release gives every block back, the first record kept
// or not.
TEST(HitSetSlabs, ReleaseGivesBackEveryBlock)
{
    const Model model = chunks_model(45, true);
    HitSetChunk* source = MakeSet(model);
    for (bool keepFirst : {false, true}) {
        HitSetChunk* copy = CopyHitSet(nullptr, source);
        UnlinkHitSetChunk(ChainChunks(copy)[5], copy); // a block already short of a chunk
        ReleaseHitSet(copy, keepFirst);
        if (keepFirst) {
            EXPECT_EQ(copy->positions, nullptr);
            ReleaseBlock(copy);
        }
    }
    DeleteHitSet(source);
}

// The algebra consumes copies: chunks are freed, recycled into the result,
// jumped over or relinked whole into it, across blocks of chunks.
TEST(HitSetSlabs, AlgebraOnCopiesAgreesWithTheModel)
{
    std::mt19937 random(17);
    struct Sizes {
        std::uint32_t a, b, percentA, percentB;
    };
    const Sizes sizes[] = {{5000, 5000, 90, 90},
                           {5000, 5000, 50, 50},
                           {20, 6000, 50, 50},
                           {6000, 20, 50, 50},
                           {3000, 9000, 90, 30}};
    auto make = [&](std::uint32_t n, std::uint32_t percent) {
        Model model;
        for (std::uint32_t p = 1; model.size() < n; ++p)
            if (random() % 100 < percent)
                model[p] = 1 + random() % 3;
        return model;
    };
    for (const Sizes& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.a << " / " << s.b);
        Model a = make(s.a, s.percentA), b = make(s.b, s.percentB);
        if (s.a < 100) {
            // A small set spread over the large one's span.
            Model spread;
            std::uint32_t step = static_cast<std::uint32_t>(b.size() / a.size());
            std::uint32_t i = 0;
            for (const auto& entry : b)
                if (i++ % step == 0 && spread.size() < s.a)
                    spread[entry.first + (i % 2)] = entry.second;
            a = spread;
        }
        HitSetChunk* sa = MakeSet(a);
        HitSetChunk* sb = MakeSet(b);
        const auto na = static_cast<std::uint32_t>(a.size()), nb = static_cast<std::uint32_t>(b.size());
        for (int mode = 0; mode < 4; ++mode) {
            std::uint32_t count = na, total = 0;
            HitSetChunk* u = UnionHitSets(CopyHitSet(nullptr, sa), count, total, CopyHitSet(nullptr, sb), nb,
                                          TotalOf(b), mode);
            expect_set(u, ModelUnion(a, b, mode));
            DeleteHitSet(u);
            count = na;
            HitSetChunk* x = IntersectHitSetsByMode(CopyHitSet(nullptr, sa), count, total,
                                                    CopyHitSet(nullptr, sb), nb, nullptr, mode);
            expect_set(x, ModelIntersection(a, b, HitCountRuleTable[mode]));
            DeleteHitSet(x);
        }
        for (std::int32_t weight : {0, 1}) {
            std::uint32_t count = na, total = 0;
            HitSetChunk* d =
                SubtractHitSets(CopyHitSet(nullptr, sa), CopyHitSet(nullptr, sb), count, total, nb, weight);
            expect_set(d, ModelDifference(a, b, weight));
            DeleteHitSet(d);
        }
        DeleteHitSet(sa);
        DeleteHitSet(sb);
    }
}
