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

namespace {

// One operand of the kernels as two chunks' arrays, each exactly as long as
// its entries (so that a read past them shows under the address sanitizer).
struct TwoChunks {
    std::vector<SentencePosition> firstPositions, nextPositions;
    std::vector<std::uint32_t> firstCounts, nextCounts;
};

TwoChunks two_chunks(std::mt19937& random, std::uint32_t start, std::uint32_t percent, std::uint32_t first,
                     std::uint32_t next)
{
    TwoChunks t;
    for (std::uint32_t p = start; t.firstPositions.size() + t.nextPositions.size() < first + next; ++p) {
        if (random() % 100 >= percent)
            continue;
        const bool inFirst = t.firstPositions.size() < first;
        (inFirst ? t.firstPositions : t.nextPositions).push_back(p);
        (inFirst ? t.firstCounts : t.nextCounts).push_back(1 + random() % 9);
    }
    return t;
}

hitset_steps::DenseSide side_over(const TwoChunks& t)
{
    using hitset_steps::Span;
    Span next{nullptr, nullptr, 0, 0};
    if (!t.nextPositions.empty())
        next = Span{t.nextPositions.data(), t.nextCounts.data(), 0,
                    static_cast<std::uint32_t>(t.nextPositions.size())};
    return hitset_steps::DenseSide{Span{t.firstPositions.data(), t.firstCounts.data(), 0,
                                        static_cast<std::uint32_t>(t.firstPositions.size())},
                                   next, false};
}

Model model_of(const TwoChunks& t)
{
    Model m;
    for (std::size_t i = 0; i < t.firstPositions.size(); ++i)
        m[t.firstPositions[i]] = t.firstCounts[i];
    for (std::size_t i = 0; i < t.nextPositions.size(); ++i)
        m[t.nextPositions[i]] = t.nextCounts[i];
    return m;
}

enum class KernelOp { Union, Intersect, Subtract };

struct SpillCase {
    const char* name;
    std::uint32_t xFirst, xNext, yFirst, yNext; // entries in each chunk
    std::uint32_t percentX, percentY;
};

const SpillCase kSpillCases[] = {
    {"full chunks", 64, 64, 64, 64, 90, 90},
    {"a next chunk of three entries", 64, 3, 64, 64, 92, 88},
    {"a next chunk of one entry on both sides", 61, 1, 64, 1, 95, 95},
    {"short chunks ending mid-window", 9, 7, 13, 5, 90, 85},
    {"no next chunk", 40, 0, 64, 0, 90, 90},
    {"one side far denser", 64, 64, 30, 20, 99, 40},
};

} // namespace

// The windows straight on two operands of two chunks each, arrays cut to
// their entries: windows that end at a chunk's last entry or an array's end,
// read across into a next chunk of few entries, and go on into a spill chunk
// when the result chunk (with 1 to 12 free slots, or all 64) fills. What the
// windows write is the start of the model's result, with its hits, for every
// rule, and they stop only where a side or the free slots run out.
TEST(HitSetDenseWindows, KernelsOverTwoChunksAndASpillChunkAgreeWithTheModel)
{
    using namespace hitset_steps;
    if (!dense_windows_available())
        GTEST_SKIP() << "this processor has no vector unit for the windows";
    std::mt19937 random(977);
    const std::pair<DenseRule, HitCountRule> rules[] = {{DenseRule::First, CombineFirst},
                                                        {DenseRule::Second, CombineSecond},
                                                        {DenseRule::Add, CombineAdd},
                                                        {DenseRule::Multiply, CombineMultiply},
                                                        {DenseRule::Lower, CombineMin}};
    for (const SpillCase& c : kSpillCases) {
        const TwoChunks xs = two_chunks(random, 100, c.percentX, c.xFirst, c.xNext);
        const TwoChunks ys = two_chunks(random, 100 + random() % 5, c.percentY, c.yFirst, c.yNext);
        const Model a = model_of(xs), b = model_of(ys);
        for (KernelOp op : {KernelOp::Union, KernelOp::Intersect, KernelOp::Subtract}) {
            for (std::size_t r = 0; r < std::size(rules); ++r) {
                const std::int32_t weight = static_cast<std::int32_t>(r % 3); // 0, 1, 2 for the difference
                Model expected;
                if (op == KernelOp::Union) {
                    expected = a;
                    for (const auto& [position, n] : b) {
                        auto it = a.find(position);
                        expected[position] = it == a.end() ? n : rules[r].second(it->second, n);
                    }
                } else if (op == KernelOp::Intersect) {
                    expected = ModelIntersection(b, a, rules[r].second);
                } else {
                    expected = ModelDifference(a, b, weight);
                }
                for (std::uint32_t slots : {1u, 3u, 8u, 9u, 12u, 64u}) {
                    for (bool withSpill : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << c.name << " op " << static_cast<int>(op) << " rule " << r << " slots "
                                     << slots << " spill " << withSpill);
                        DenseSide x = side_over(xs), y = side_over(ys);
                        std::vector<SentencePosition> op0(64), op1(64);
                        std::vector<std::uint32_t> oc0(64), oc1(64);
                        Out o{op0.data(), oc0.data(), 64 - slots, 64, 0};
                        Out spill = withSpill ? Out{op1.data(), oc1.data(), 0, 64, 0} : no_spill();
                        if (op == KernelOp::Union)
                            union_windows(x, y, o, spill, rules[r].first);
                        else if (op == KernelOp::Intersect)
                            intersect_windows(x, y, o, spill, rules[r].first);
                        else
                            subtract_windows(x, y, o, spill, weight);
                        // The written entries, in order: o's, then the spill chunk's.
                        std::vector<std::pair<SentencePosition, std::uint32_t>> written;
                        for (std::uint32_t k = 64 - slots; k < o.index; ++k)
                            written.emplace_back(op0[k], oc0[k]);
                        if (spill.index > 0) {
                            EXPECT_EQ(o.index, 64u) << "the spill chunk is used only once o is full";
                            for (std::uint32_t k = 0; k < spill.index; ++k)
                                written.emplace_back(op1[k], oc1[k]);
                        }
                        std::uint32_t hits = 0;
                        auto it = expected.begin();
                        for (const auto& [position, n] : written) {
                            ASSERT_NE(it, expected.end());
                            EXPECT_EQ(position, it->first);
                            EXPECT_EQ(n, it->second) << "position " << position;
                            hits += n;
                            ++it;
                        }
                        EXPECT_EQ(o.added + spill.added, hits);
                        // The windows stop only when a side or the free slots run out.
                        const bool xDone = x.span.index == x.span.used;
                        const bool yDone = y.span.index == y.span.used;
                        const std::uint32_t left =
                            spill.index > 0 ? 64 - spill.index : 64 - o.index + (withSpill ? 64 : 0);
                        EXPECT_TRUE(xDone || yDone || left < kWindowMinimumSlots) << left << " slots left";
                        // Each side stops before its first entry not yet passed.
                        if (!written.empty() && !xDone) {
                            EXPECT_GT(x.span.positions[x.span.index], written.back().first);
                        }
                        if (!written.empty() && !yDone) {
                            EXPECT_GT(y.span.positions[y.span.index], written.back().first);
                        }
                    }
                }
            }
        }
    }
}
