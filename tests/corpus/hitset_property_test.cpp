// Hit sets against a plain std::map model: random sets of several shapes and
// size ratios, written and read back, united, intersected and subtracted.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "corpus/hitset_algebra.h"
#include "corpus/hitset_encoding.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// A random set of about n entries: stretches of consecutive positions, lone
// positions with gaps, counts mostly 1 and sometimes large.
Model random_model(std::mt19937& random, std::uint32_t n, std::uint32_t span)
{
    // The map must hold exactly n distinct positions before the loop ends; a position drawn again
    // only overwrites its count. Callers therefore keep span at least as large as n, or the loop
    // might never finish. Position 0 is never produced, since every start is at least 1.
    Model model;
    while (model.size() < n) {
        std::uint32_t start = 1 + random() % span;
        // One start in four opens a run of 1 to 200 consecutive positions, which may reach past
        // span. The size check in the inner loop cuts the last run short so that n is not
        // exceeded.
        std::uint32_t run = (random() % 4 == 0) ? 1 + random() % 200 : 1;
        for (std::uint32_t i = 0; i < run && model.size() < n; ++i) {
            std::uint32_t roll = random() % 100;
            // Rolls 0 to 69 give a count of 1, rolls 70 to 94 a count from 2 to 21, and rolls 95
            // to 99 anything from 0 to 99999, so an entry with a count of zero can occur.
            std::uint32_t count = roll < 70 ? 1 : roll < 95 ? 2 + random() % 20 : random() % 100000;
            model[start + i] = count;
        }
    }
    return model;
}

// Chunk layouts differ from set to set: full chunks, or a random fill.
HitSetChunk* build(std::mt19937& random, const Model& model)
{
    // The random fill starts at 1 because MakeSet opens a new chunk when `used` equals perChunk:
    // with 0 a chunk holding entries would never match and would be filled past its end.
    std::uint32_t perChunk = (random() % 2) ? 64 : 1 + random() % 64;
    return MakeSet(model, perChunk);
}

// The sizes of the two operands and the range both draw their positions from. The closer a size
// comes to span, the more positions the operands share by chance.
struct Ratio {
    const char* name;
    std::uint32_t small, large, span;
};

// 2000 of 3000 positions overlap heavily, while 1500 of 1000000 hardly meet at all; that is why
// the tests below, except the union one, also copy positions from one model into the other.
const Ratio kRatios[] = {
    {"1:1 dense", 2000, 2000, 3000},
    {"1:1 sparse", 1500, 1500, 1000000},
    {"1:10", 300, 3000, 6000},
    {"1:1000", 20, 20000, 30000},
};

} // namespace

TEST(HitSetModel, WrittenSetsReadBackEqual)
{
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Sizes run from 1 to 3000, so the set is never nullptr here. Odd rounds pack the entries
        // into 5000 positions, even rounds spread them over a million, which varies the gaps
        // between neighbours.
        Model model = random_model(random, 1 + random() % 3000, round % 2 ? 5000 : 1000000);
        HitSetChunk* set = build(random, model);
        std::string text;
        AppendHitSetText(text, set, static_cast<std::uint32_t>(model.size()), TotalOf(model));
        const char* cursor = text.data();
        std::uint32_t count, total;
        HitSetChunk* back = ReadHitSetFromMemory(nullptr, cursor, text.data() + text.size(), count, total);
        // The reader advances the cursor, and it must stop exactly at the end of the text:
        // stopping earlier would mean that part of what was written was not read back.
        EXPECT_EQ(cursor, text.data() + text.size());
        EXPECT_TRUE(HitSetsEqual(back, set));
        EXPECT_EQ(count, model.size());
        EXPECT_EQ(total, TotalOf(model));
        ExpectWellFormed(back);
        DeleteHitSet(back);
        DeleteHitSet(set);
    }
}

TEST(HitSetModel, UnionAgreesForEveryModeAndRatio)
{
    std::mt19937 random(11);
    for (const Ratio& ratio : kRatios) {
        for (int round = 0; round < 6; ++round) {
            Model small = random_model(random, ratio.small, ratio.span);
            Model large = random_model(random, ratio.large, ratio.span);
            // The mode indexes HitCountRuleTable, in the model as well, so the four values cover
            // the rules at indexes 0 to 3.
            for (int mode = 0; mode < 4; ++mode) {
                // Both orders are run because a rule may treat its two counts differently, and
                // because either the first or the second operand can be the much longer one.
                for (bool smallFirst : {true, false}) {
                    SCOPED_TRACE(testing::Message() << ratio.name << " round " << round << " mode " << mode
                                                    << (smallFirst ? " small first" : ""));
                    const Model& a = smallFirst ? small : large;
                    const Model& b = smallFirst ? large : small;
                    // `count` goes in as the size of a and comes out as the size of the result, so
                    // it is set afresh for every call.
                    std::uint32_t count = static_cast<std::uint32_t>(a.size()), total = 0;
                    // Both operands are built anew for each call, since the union takes their
                    // chunks over; only the result is freed afterwards.
                    HitSetChunk* set = UnionHitSets(build(random, a), count, total, build(random, b),
                                                    static_cast<std::uint32_t>(b.size()), TotalOf(b), mode);
                    ExpectResultAndFree(set, count, total, ModelUnion(a, b, mode));
                }
            }
        }
    }
}

TEST(HitSetModel, IntersectionAgreesForEveryRuleAndRatio)
{
    std::mt19937 random(13);
    // With nullptr the rule comes from the table by mode; with CombineMin the given rule must win
    // whatever the mode is, which the expected value below mirrors.
    const HitCountRule rules[] = {nullptr, CombineMin};
    for (const Ratio& ratio : kRatios) {
        for (int round = 0; round < 6; ++round) {
            Model small = random_model(random, ratio.small, ratio.span);
            // Shared positions added to this model get the small one's count plus one, so the two
            // sides differ there and a result that took the wrong side's count shows up.
            Model large = random_model(random, ratio.large, ratio.span);
            // Make sure the sets share positions.
            for (const auto& entry : small)
                if (random() % 2)
                    large[entry.first] = entry.second + 1;
            for (HitCountRule given : rules) {
                for (int mode = 0; mode < 4; ++mode) {
                    for (bool smallFirst : {true, false}) {
                        SCOPED_TRACE(testing::Message()
                                     << ratio.name << " round " << round << " mode " << mode
                                     << (given ? " min" : "") << (smallFirst ? " small first" : ""));
                        const Model& a = smallFirst ? small : large;
                        const Model& b = smallFirst ? large : small;
                        // The count of a on entry only chooses the walk:
                        // given (plain steps for like sizes) or not.
                        std::uint32_t count = round % 2 ? 0 : static_cast<std::uint32_t>(a.size());
                        std::uint32_t total = 0;
                        HitSetChunk* set =
                            IntersectHitSetsByMode(build(random, a), count, total, build(random, b),
                                                   static_cast<std::uint32_t>(b.size()), given, mode);
                        ExpectResultAndFree(set, count, total,
                                            ModelIntersection(a, b, given ? given : HitCountRuleTable[mode]));
                    }
                }
            }
        }
    }
}

TEST(HitSetModel, SubtractionAgreesForSeveralWeightsAndRatios)
{
    std::mt19937 random(17);
    for (const Ratio& ratio : kRatios) {
        for (int round = 0; round < 6; ++round) {
            Model small = random_model(random, ratio.small, ratio.span);
            Model large = random_model(random, ratio.large, ratio.span);
            // Counts of 1 to 3 at the shared positions stay close to the mostly small counts of
            // the other side, so that some differences remain positive and others drop to zero or
            // below.
            for (const auto& entry : small)
                if (random() % 2)
                    large[entry.first] = 1 + random() % 3;
            // Weight 0 removes every shared position whatever its count. Otherwise weight times
            // b's count is taken off and the entry stays only if something positive is left: 7
            // against 3 leaves 4 at weight 1 and 1 at weight 2, but at weight 5 gives -8 and the
            // entry goes.
            for (std::int32_t weight : {0, 1, 2, 5}) {
                for (bool smallFirst : {true, false}) {
                    SCOPED_TRACE(testing::Message() << ratio.name << " round " << round << " weight "
                                                    << weight << (smallFirst ? " small first" : ""));
                    const Model& a = smallFirst ? small : large;
                    const Model& b = smallFirst ? large : small;
                    std::uint32_t count = static_cast<std::uint32_t>(a.size()), total = 0;
                    HitSetChunk* set = SubtractHitSets(build(random, a), build(random, b), count, total,
                                                       static_cast<std::uint32_t>(b.size()), weight);
                    ExpectResultAndFree(set, count, total, ModelDifference(a, b, weight));
                }
            }
        }
    }
}

TEST(HitSetModel, SharedCountsAgree)
{
    std::mt19937 random(19);
    for (const Ratio& ratio : kRatios) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << ratio.name << " round " << round);
            Model a = random_model(random, ratio.small, ratio.span);
            Model b = random_model(random, ratio.large, ratio.span);
            for (const auto& entry : a)
                if (random() % 2)
                    b[entry.first] = 3;
            // The expected values come from the models alone: the number of shared positions, and
            // the sum of the counts at them taken once from a and once from b.
            std::uint32_t shared = 0, fromA = 0, fromB = 0;
            for (const auto& [position, count] : a) {
                auto it = b.find(position);
                if (it != b.end()) {
                    ++shared;
                    fromA += count;
                    fromB += it->second;
                }
            }
            // One pair of sets serves all four calls below, because counting, unlike the algebra,
            // leaves its operands to the caller.
            HitSetChunk* x = build(random, a);
            HitSetChunk* y = build(random, b);
            for (bool aCounts : {true, false}) {
                // Goes in as the size of the first set and comes back as the number of shared
                // positions, so it has to be set again before the swapped call.
                std::uint32_t countA = static_cast<std::uint32_t>(a.size());
                EXPECT_EQ(CountSharedHits(x, countA, y, static_cast<std::uint32_t>(b.size()), aCounts),
                          aCounts ? fromA : fromB);
                EXPECT_EQ(countA, shared);
                countA = static_cast<std::uint32_t>(b.size());
                // With the operands swapped the flag is negated too, so that it still picks the
                // same set's counts. A shared position with 1 in a and 3 in b adds 1 to both sums
                // when aCounts is true and 3 when it is false.
                EXPECT_EQ(CountSharedHits(y, countA, x, static_cast<std::uint32_t>(a.size()), !aCounts),
                          aCounts ? fromA : fromB);
                EXPECT_EQ(countA, shared);
            }
            // Reading both sets back shows that the counting calls changed no entry.
            EXPECT_EQ(ToModel(x), a);
            EXPECT_EQ(ToModel(y), b);
            DeleteHitSet(x);
            DeleteHitSet(y);
        }
    }
}

// The passes build their results in chunks their operands have left: operand
// chunks carrying marks and a lookup index, in chains long enough for the
// walks' prefetching to run far ahead and for the jumps of unequal sizes,
// still give the model's results.
TEST(HitSetModel, OperandsWithMarksAndIndexAgree)
{
    std::mt19937 random(23);
    // A set with a mark in some chunks and the index a lookup leaves on a
    // long chain.
    const auto decorated = [&](const Model& model) {
        // The model must not be empty, as the lookup below dereferences rbegin(); the smallest
        // ratio size, 20, ensures that. Chunks 0, 3, 6 and so on get a mark on their last entry.
        HitSetChunk* set = build(random, model);
        std::uint32_t i = 0;
        for (HitSetChunk* chunk = set; chunk; chunk = chunk->next, ++i)
            if (i % 3 == 0 && chunk->used > 0)
                MarkHitSetEntry(chunk, chunk->used - 1);
        HitSetChunk* chunk;
        std::uint32_t index;
        // Looking up the largest position aims at the far end of the chain. The answer and both
        // outputs are ignored; only what the lookup leaves on the set matters.
        HitSetContains(set, model.rbegin()->first, chunk, index);
        return set;
    };
    for (const Ratio& ratio : kRatios) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << ratio.name << " round " << round);
            Model small = random_model(random, ratio.small, ratio.span);
            Model large = random_model(random, ratio.large, ratio.span);
            for (const auto& entry : small)
                if (random() % 2)
                    large[entry.first] = 1 + random() % 3;
            for (bool smallFirst : {true, false}) {
                const Model& a = smallFirst ? small : large;
                const Model& b = smallFirst ? large : small;
                const auto na = static_cast<std::uint32_t>(a.size());
                const auto nb = static_cast<std::uint32_t>(b.size());
                // `count` is reset to na before each of the three operations, but `total` is not,
                // so the later results must not depend on what it held on entry.
                std::uint32_t count = na, total = 0;
                HitSetChunk* set = UnionHitSets(decorated(a), count, total, decorated(b), nb, TotalOf(b), 2);
                ExpectResultAndFree(set, count, total, ModelUnion(a, b, 2));
                count = na;
                // No rule is given, so mode 2 selects it from the table, while the expected value
                // names CombineAdd directly and thereby pins that table entry.
                set = IntersectHitSetsByMode(decorated(a), count, total, decorated(b), nb, nullptr, 2);
                ExpectResultAndFree(set, count, total, ModelIntersection(a, b, CombineAdd));
                count = na;
                // Here both sets come before the counters, unlike in the two calls above. Weight 1
                // is plain subtraction: a shared entry survives only if a's count is the larger.
                set = SubtractHitSets(decorated(a), decorated(b), count, total, nb, 1);
                ExpectResultAndFree(set, count, total, ModelDifference(a, b, 1));
            }
        }
    }
}
