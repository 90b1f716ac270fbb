// The windows of the hit-set algebra (hitset_dense_steps.h) against a
// std::map model: operands holding most positions of a stretch, at densities
// around the point where the walks choose the windows, near the top of the
// position range, with partly filled chunks (windows cut at a chunk's end and
// at the result chunk's free slots), and under every count rule, a rule given
// as a plain function among them (its windows take another form).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "corpus/hitset_algebra.h"
#include "corpus/hitset_dense_steps.h"
#include "corpus/hitset_verify.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// A rule none of the walks knows by name, so it is called through its pointer.
std::uint32_t weigh_counts(std::uint32_t first, std::uint32_t second) { return 3 * first + second; }

struct DenseCase {
    const char* name;
    std::uint32_t start;     // first position of the stretch
    std::uint32_t width;     // positions in the stretch
    std::uint32_t percentA;  // chance a position is in a
    std::uint32_t percentB;  // chance a position is in b
    std::uint32_t perChunkA; // entries to a chunk of a (64: full chunks)
    std::uint32_t perChunkB;
};

const DenseCase kCases[] = {
    {"both full", 1, 2000, 100, 100, 64, 64},
    {"nine in ten", 1, 5000, 90, 90, 64, 64},
    {"nine in ten, partly filled chunks", 1, 5000, 90, 90, 37, 50},
    {"half", 100, 4000, 50, 50, 64, 64},
    {"about a quarter", 7, 6000, 26, 24, 64, 64},
    {"dense against sparse", 1, 5000, 95, 5, 64, 64},
    {"one chunk's worth against many", 1, 3000, 99, 60, 64, 3},
    {"single entries per chunk", 1, 600, 90, 90, 1, 2},
    {"at the top of the position range", 2147483647u - 3000, 3000, 90, 85, 64, 61},
};

Model random_model(std::mt19937& random, const DenseCase& c, std::uint32_t percent)
{
    Model model;
    for (std::uint32_t i = 0; i < c.width; ++i)
        if (random() % 100 < percent)
            model[c.start + i] = random() % 16 == 0 ? 2 + random() % 40 : 1 + random() % 2;
    return model;
}

} // namespace

TEST(HitSetDenseWindows, UnionIntersectionAndDifferenceAgreeWithTheModel)
{
    std::mt19937 random(211);
    const HitCountRule rules[] = {CombineFirst,    CombineSecond, CombineAdd,
                                  CombineMultiply, CombineMin,    weigh_counts};
    for (const DenseCase& c : kCases) {
        for (int round = 0; round < 3; ++round) {
            const Model a = random_model(random, c, c.percentA);
            const Model b = random_model(random, c, c.percentB);
            const auto na = static_cast<std::uint32_t>(a.size());
            const auto nb = static_cast<std::uint32_t>(b.size());
            for (std::size_t r = 0; r < std::size(rules); ++r) {
                const HitCountRule rule = rules[r];
                SCOPED_TRACE(testing::Message() << c.name << " round " << round << " rule " << r);
                std::uint32_t count = 0, total = 0;
                HitSetChunk* merged =
                    MergeHitSets(MakeSet(a, c.perChunkA), MakeSet(b, c.perChunkB), count, total, rule, false);
                Model expected = a;
                for (const auto& [position, n] : b) {
                    auto it = a.find(position);
                    expected[position] = it == a.end() ? n : rule(it->second, n);
                }
                ExpectResultAndFree(merged, count, total, expected);

                count = 0;
                total = 0;
                HitSetChunk* shared =
                    IntersectHitSets(MakeSet(a, c.perChunkA), MakeSet(b, c.perChunkB), count, total, rule);
                ExpectResultAndFree(shared, count, total, ModelIntersection(b, a, rule));
            }
            for (std::int32_t weight : {0, 1, 2, -1}) {
                SCOPED_TRACE(testing::Message() << c.name << " round " << round << " weight " << weight);
                std::uint32_t count = na, total = 0;
                HitSetChunk* left = SubtractHitSets(MakeSet(a, c.perChunkA), MakeSet(b, c.perChunkB), count,
                                                    total, nb, weight);
                ExpectResultAndFree(left, count, total, ModelDifference(a, b, weight));
            }
        }
    }
}

// The windows straight on raw spans: a result chunk with only a few free
// slots cuts the window at its last slot, and the spans stop where the
// window's entries end, so that the plain steps can go on from there.
TEST(HitSetDenseWindows, WindowCutAtTheResultsFreeSlots)
{
    using namespace hitset_steps;
    if (!dense_windows_available())
        GTEST_SKIP() << "this processor has no vector unit for the windows";
    std::vector<SentencePosition> xp, yp;
    std::vector<std::uint32_t> xc, yc;
    for (std::uint32_t p = 10; p < 200; ++p) {
        if (p % 7 != 0) {
            xp.push_back(p);
            xc.push_back(p);
        }
        if (p % 5 != 0) {
            yp.push_back(p);
            yc.push_back(1000 + p);
        }
    }
    for (std::uint32_t slots : {8u, 9u, 20u, 63u}) {
        SCOPED_TRACE(testing::Message() << slots << " free slots");
        DenseSide x{Span{xp.data(), xc.data(), 0, static_cast<std::uint32_t>(xp.size())}, Span{}, false};
        DenseSide y{Span{yp.data(), yc.data(), 0, static_cast<std::uint32_t>(yp.size())}, Span{}, false};
        std::vector<SentencePosition> op(64, 0);
        std::vector<std::uint32_t> oc(64, 0);
        const std::uint32_t start = 64 - slots;
        Out o{op.data(), oc.data(), start, 64, 0};
        union_windows(x, y, o, DenseRule::Add);
        union_steps(x.span, y.span, o, AddCounts{});
        ASSERT_EQ(o.index, 64u);
        // The 'slots' smallest positions of x ∪ y (every position from 10
        // on that is not a multiple of 35), with their summed counts.
        std::uint32_t p = 10, added = 0;
        for (std::uint32_t k = start; k < 64; ++k, ++p) {
            if (p % 35 == 0)
                ++p;
            EXPECT_EQ(op[k], p);
            const std::uint32_t expected = (p % 7 != 0 ? p : 0) + (p % 5 != 0 ? 1000 + p : 0);
            EXPECT_EQ(oc[k], expected) << "position " << p;
            added += expected;
        }
        EXPECT_EQ(o.added, added);
        // Each span stops at its first entry past the last one taken.
        const Span& sx = x.span;
        const Span& sy = y.span;
        EXPECT_TRUE(sx.index == sx.used || xp[sx.index] >= p);
        EXPECT_TRUE(sx.index == 0 || xp[sx.index - 1] < p);
        EXPECT_TRUE(sy.index == sy.used || yp[sy.index] >= p);
        EXPECT_TRUE(sy.index == 0 || yp[sy.index - 1] < p);
    }
}
