// Hit-set algebra: the count rules of union and intersection, subtraction
// weights, operand exchange, runs moved as chunks, and the comparing passes.
#include <gtest/gtest.h>

#include <set>

#include "corpus/hitset_algebra.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// What one operation leaves behind: the resulting entries, plus the count and total that the
// operation itself reported. The reported numbers are kept apart from the entries so that a test
// can check each against the other.
struct Result {
    Entries entries;
    std::uint32_t count = 0;
    std::uint32_t total = 0;
};

// Goes into the union with count holding a's size and comes out with the size of the result, while
// total starts at 0 and is filled by the call. Only the returned set is freed here, because the
// union takes over both operands. The entries are copied out before the set is deleted.
Result union_of(const Entries& a, const Entries& b, int mode)
{
    Result r;
    r.count = static_cast<std::uint32_t>(a.size());
    HitSetChunk* set = UnionHitSets(MakeSet(a), r.count, r.total, MakeSet(b),
                                    static_cast<std::uint32_t>(b.size()), TotalOf(b), mode);
    r.entries = ToEntries(set);
    ExpectWellFormed(set);
    DeleteHitSet(set);
    return r;
}

// Unlike the union, this call is not given a's size: count and total start at 0 and are purely
// results. The rule and the mode are both passed on, so a case can give either.
Result intersect_of(const Entries& a, const Entries& b, HitCountRule rule, int mode)
{
    Result r;
    HitSetChunk* set = IntersectHitSetsByMode(MakeSet(a), r.count, r.total, MakeSet(b),
                                              static_cast<std::uint32_t>(b.size()), rule, mode);
    r.entries = ToEntries(set);
    ExpectWellFormed(set);
    DeleteHitSet(set);
    return r;
}

// Here count must hold a's size on entry, as for the union, and b's size follows as a plain
// argument. No total of b is needed.
Result subtract_of(const Entries& a, const Entries& b, std::int32_t weight)
{
    Result r;
    r.count = static_cast<std::uint32_t>(a.size());
    HitSetChunk* set = SubtractHitSets(MakeSet(a), MakeSet(b), r.count, r.total,
                                       static_cast<std::uint32_t>(b.size()), weight);
    r.entries = ToEntries(set);
    ExpectWellFormed(set);
    DeleteHitSet(set);
    return r;
}

} // namespace

TEST(HitSetUnion, CountRulesOfSharedPositions)
{
    const Entries a{{1, 2}, {5, 1}};
    const Entries b{{5, 7}, {9, 1}};
    // Position 5 is the only shared one, with 1 in a and 7 in b, so shared is the count each mode
    // gives it. The total adds the unshared 2 and 1: for mode 2 that is 2 + 8 + 1 = 11.
    struct Case {
        int mode;
        std::uint32_t shared, total;
    } cases[] = {{0, 1, 4}, {1, 7, 10}, {2, 8, 11}, {3, 7, 10}, {4, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Result r = union_of(a, b, c.mode);
        EXPECT_EQ(r.entries, (Entries{{1, 2}, {5, c.shared}, {9, 1}}));
        EXPECT_EQ(r.count, 3u);
        EXPECT_EQ(r.total, c.total);
    }
}

TEST(HitSetUnion, ExchangedOperandsKeepTheModesMeaning)
{
    // b has more than four times a's entries, so b is walked first.
    Entries b;
    for (std::uint32_t p = 1; p <= 10; ++p)
        b.emplace_back(p, 5);
    // Mode 0 keeps the first operand's count and mode 1 the second's, whichever set is walked
    // first. Were the mode not turned round with the operands, position 4 would get 5 here and 1
    // in the next call.
    Result first = union_of(Entries{{4, 1}}, b, 0);
    Result second = union_of(Entries{{4, 1}}, b, 1);
    EXPECT_EQ(first.entries[3], (std::pair<std::uint32_t, std::uint32_t>{4, 1}));
    EXPECT_EQ(second.entries[3], (std::pair<std::uint32_t, std::uint32_t>{4, 5}));
    EXPECT_EQ(first.count, 10u);
    // Nine positions keep b's 5 and position 4 keeps a's 1: 9 * 5 + 1 = 46.
    EXPECT_EQ(first.total, 46u);
}

TEST(HitSetUnion, EmptyOperands)
{
    // With one side empty the sum mode has nothing to combine, so the other side's entries come
    // back unchanged and total is still filled in.
    Result r = union_of(Entries{{3, 2}}, Entries{}, 2);
    EXPECT_EQ(r.entries, (Entries{{3, 2}}));
    EXPECT_EQ(r.total, 2u);
    r = union_of(Entries{}, Entries{{4, 1}, {6, 3}}, 2);
    EXPECT_EQ(r.entries, (Entries{{4, 1}, {6, 3}}));
    EXPECT_EQ(r.count, 2u);
    EXPECT_EQ(r.total, 4u);

    // An operand of count 0 that still has a chunk is freed.
    std::uint32_t count = 1, total = 0;
    HitSetChunk* set = UnionHitSets(MakeSet(Entries{{1, 1}}), count, total, NewHitSet(), 0, 0, 0);
    EXPECT_EQ(ToEntries(set), (Entries{{1, 1}}));
    DeleteHitSet(set);
}

TEST(HitSetUnion, LongRunsMoveAsChunks)
{
    HitSetChunk* big = NewHitSet();
    DestroyHitSetChunk(big); // the initialiser gives the record its own arrays
    // A chunk holds 64 entries, so positions 1 to 1000 fill 15 chunks and 40 entries of a
    // sixteenth.
    InitConsecutiveHitSet(big, 1, 1000);
    std::set<HitSetChunk*> original;
    for (HitSetChunk* chunk = big; chunk; chunk = chunk->next)
        original.insert(chunk);
    ASSERT_EQ(original.size(), 16u);
    HitSetChunk* chunkOf500;
    std::uint32_t index;
    // Looked up before the union, while big is still a whole set; the pointer is compared
    // afterwards to see which part of the cut chunk stayed in the original record.
    FindInHitSet(big, 500, chunkOf500, index);

    std::uint32_t count = 1000, total = 0;
    HitSetChunk* result = UnionHitSets(big, count, total, MakeSet(Entries{{500, 1}}), 1, 1, 2);
    EXPECT_EQ(count, 1000u);
    // 999 entries of count 1, plus 1 + 1 at position 500 under the sum mode.
    EXPECT_EQ(total, 1001u);
    ExpectWellFormed(result);
    Entries entries = ToEntries(result);
    // Asserted rather than expected, because the loop below indexes entries up to 999.
    ASSERT_EQ(entries.size(), 1000u);
    for (std::uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(entries[i], (std::pair<std::uint32_t, std::uint32_t>{i + 1, i == 499 ? 2u : 1u}));
    // Every chunk of the big set went into the result: the runs below and
    // above 500 were relinked, and only the part of 500's chunk before it
    // (copied when the set was cut there) is a new chunk.
    std::size_t reused = 0;
    for (HitSetChunk* chunk = result; chunk; chunk = chunk->next)
        reused += original.count(chunk);
    EXPECT_EQ(reused, 16u);
    EXPECT_EQ(ChunkCount(result), 17u);
    // 500's chunk began with 449 to 512. After the cut the original record keeps the upper part,
    // from 501 on, and the entries below moved to the new chunk.
    EXPECT_EQ(chunkOf500->positions[0], 501u);
    DeleteHitSet(result);
}

TEST(HitSetIntersection, CountRulesAndEmptyOperands)
{
    // Modes 0 and 1 have the opposite sense to the union's: here 0 takes the second operand's
    // count. The last case passes mode 0 together with a rule and gets min(1, 7) = 1 instead of 7,
    // so a given rule takes precedence over the mode.
    struct Case {
        const char* name;
        HitCountRule rule;
        int mode;
        std::uint32_t count;
    } cases[] = {{"mode 0 keeps b's", nullptr, 0, 7},
                 {"mode 1 keeps a's", nullptr, 1, 1},
                 {"sum", nullptr, 2, 8},
                 {"product", nullptr, 3, 7},
                 {"given minimum", CombineMin, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = intersect_of(Entries{{5, 1}}, Entries{{5, 7}}, c.rule, c.mode);
        EXPECT_EQ(r.entries, (Entries{{5, c.count}}));
        EXPECT_EQ(r.count, 1u);
        EXPECT_EQ(r.total, c.count);
    }
    Result none = intersect_of(Entries{{5, 1}}, Entries{}, nullptr, 0);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.total, 0u);
    // Both operands have entries but share none, a different route to the empty result than an
    // empty operand.
    none = intersect_of(Entries{{5, 1}}, Entries{{6, 1}}, nullptr, 0);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.count, 0u);
}

TEST(HitSetSubtraction, WeightsOfSharedPositions)
{
    const Entries a{{1, 1}, {2, 3}, {3, 1}};
    const Entries b{{2, 1}};
    // Weight 0 drops a shared position whatever its count. Other weights take weight times b's 1
    // from a's 3: weight 1 leaves 2, weight 3 leaves 0 and so removes the entry, and weight -1
    // adds, giving 4.
    struct Case {
        std::int32_t weight;
        Entries entries;
        std::uint32_t total;
    } cases[] = {{0, {{1, 1}, {3, 1}}, 2},
                 {1, {{1, 1}, {2, 2}, {3, 1}}, 4},
                 {3, {{1, 1}, {3, 1}}, 2},
                 {-1, {{1, 1}, {2, 4}, {3, 1}}, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        Result r = subtract_of(a, b, c.weight);
        EXPECT_EQ(r.entries, c.entries);
        EXPECT_EQ(r.count, c.entries.size());
        EXPECT_EQ(r.total, c.total);
    }
    // Even with weight 0, an empty b removes nothing; the total 1 + 3 + 1 = 5 is still worked out.
    Result same = subtract_of(a, Entries{}, 0);
    EXPECT_EQ(same.entries, a);
    EXPECT_EQ(same.count, 3u);
    EXPECT_EQ(same.total, 5u);
    Result none = subtract_of(Entries{}, b, 0);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.count, 0u);
}

TEST(HitSetComparison, CountSharedHitsTakesEitherSidesCounts)
{
    HitSetChunk* a = MakeSet(Entries{{1, 2}, {2, 3}});
    HitSetChunk* b = MakeSet(Entries{{2, 5}, {3, 1}});
    std::uint32_t countA = 2;
    // Only position 2 is shared. The flag chooses whose counts are summed, a's 3 or b's 5, and
    // countA is overwritten with the number of shared positions, which is why it is set again
    // before the next call.
    EXPECT_EQ(CountSharedHits(a, countA, b, 2, true), 3u);
    EXPECT_EQ(countA, 1u);
    countA = 2;
    EXPECT_EQ(CountSharedHits(a, countA, b, 2, false), 5u);
    EXPECT_EQ(countA, 1u);
    // Neither operand changed.
    EXPECT_EQ(ToEntries(a), (Entries{{1, 2}, {2, 3}}));
    EXPECT_EQ(ToEntries(b), (Entries{{2, 5}, {3, 1}}));
    countA = 2;
    EXPECT_EQ(CountSharedHits(a, countA, nullptr, 0, true), 0u);
    // With an empty second operand the sum is 0 but countA keeps its old value, so a caller cannot
    // read it as the number of shared positions in that case.
    EXPECT_EQ(countA, 2u);

    // With the larger operand second, the roles still follow a and b.
    Entries many;
    for (std::uint32_t p = 1; p <= 200; ++p)
        many.emplace_back(p, 10);
    HitSetChunk* big = MakeSet(many);
    countA = 2;
    // Positions 1 and 2 are both shared: a's counts give 2 + 3 = 5, and big's give 10 + 10 = 20
    // below.
    EXPECT_EQ(CountSharedHits(a, countA, big, 200, true), 5u);
    EXPECT_EQ(countA, 2u);
    countA = 2;
    EXPECT_EQ(CountSharedHits(a, countA, big, 200, false), 20u);
    for (HitSetChunk* s : {a, b, big})
        DeleteHitSet(s);
}

TEST(HitSetComparison, MatchMarksExactlyTheSharedEntries)
{
    Entries firstEntries;
    for (std::uint32_t p = 1; p <= 300; ++p)
        firstEntries.emplace_back(p * 2, 1);
    HitSetChunk* first = MakeSet(firstEntries);
    HitSetChunk* second = MakeSet(Entries{{4, 9}, {5, 1}, {130, 2}, {300, 1}, {600, 4}, {700, 1}});
    MarkHitSetEntry(first, 0); // stale mark, cleared by the walk
    for (std::uint8_t flags : {std::uint8_t(MatchMark), std::uint8_t(MatchMark | MatchSkip)}) {
        SCOPED_TRACE(int(flags));
        std::uint32_t found = 0;
        // The result sums the first set's counts, all 1, so it equals the number found. The second
        // round starts with the marks of the first and must end with the same ones.
        EXPECT_EQ(MatchHitSetAgainst(first, second, found, flags), 4u);
        EXPECT_EQ(found, 4u);
        std::vector<std::uint32_t> marked;
        std::int32_t cursor = 0;
        // The cursor is the index of the hit within the returned chunk. It has to be stepped on
        // before the next call, or the same hit would be found again.
        for (HitSetChunk* chunk = NextMarkedHit(first, cursor); chunk;
             ++cursor, chunk = NextMarkedHit(chunk, cursor))
            marked.push_back(chunk->positions[cursor]);
        EXPECT_EQ(marked, (std::vector<std::uint32_t>{4, 130, 300, 600}));
    }
    std::uint32_t found = 0;
    // With the second set's counts the shared positions 4, 130, 300 and 600 give 9 + 2 + 1 + 4 =
    // 16.
    EXPECT_EQ(MatchHitSetAgainst(first, second, found, MatchSecondCounts | MatchSkip), 16u);
    DeleteHitSet(first);
    DeleteHitSet(second);
}

TEST(HitSetComparison, ExtractSharedHitsCountsEachHitOnce)
{
    HitSetChunk* b = MakeSet(Entries{{2, 5}, {3, 1}, {8, 2}});
    std::uint32_t count = 0;
    HitSetChunk* first = ExtractSharedHits(MakeSet(Entries{{1, 4}, {2, 3}, {8, 1}}), count, b);
    EXPECT_EQ(ToEntries(first), (Entries{{2, 3}, {8, 1}}));
    EXPECT_EQ(count, 2u);
    // Extraction sets the counts of the hits it used to 0 in b but leaves the entries in place.
    // That is what keeps position 2 out of the next extraction, while 3, still at 1, is found.
    EXPECT_EQ(ToEntries(b), (Entries{{2, 0}, {3, 1}, {8, 0}}));
    HitSetChunk* again = ExtractSharedHits(MakeSet(Entries{{2, 1}, {3, 6}}), count, b);
    EXPECT_EQ(ToEntries(again), (Entries{{3, 6}}));
    EXPECT_EQ(count, 1u);
    for (HitSetChunk* s : {b, first, again})
        DeleteHitSet(s);
}

TEST(HitSetComparison, MergePairSetsOrdersAndDeduplicates)
{
    HitSetChunk* b = MakeSet(Entries{{1, 1}, {1, 2}, {3, 2}, {3, 1}, {5, 1}, {5, 1}});
    std::uint32_t count = 0;
    // Two neighbouring entries of one position form a pair, compared by both counts. Pair 1 (1, 2)
    // is in both sets and appears once; at position 3 the pairs (1, 9) and (2, 1) differ, so both
    // stay, ordered by their first count. Five pairs make 10 entries.
    HitSetChunk* merged =
        MergeHitPairSets(MakeSet(Entries{{1, 1}, {1, 2}, {3, 1}, {3, 9}, {4, 1}, {4, 1}}), b, count);
    EXPECT_EQ(ToEntries(merged),
              (Entries{{1, 1}, {1, 2}, {3, 1}, {3, 9}, {3, 2}, {3, 1}, {4, 1}, {4, 1}, {5, 1}, {5, 1}}));
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(ChunkCount(b), 1u); // b is left to the caller
    DeleteHitSet(merged);
    DeleteHitSet(b);
}

TEST(HitSetCounts, SubtractFilterAndPrune)
{
    HitSetChunk* target = MakeSet(Entries{{1, 5}, {2, 5}, {70, 5}, {90, 5}}, 2);
    HitSetChunk* source = MakeSet(Entries{{2, 1}, {50, 3}, {90, 2}});
    std::uint32_t total = 20;
    // Each matching count drops by 2 times the source's: 5 - 2 * 1 = 3 at position 2 and 5 - 2 * 2
    // = 1 at 90, so total falls by 6 to 14. The source is used up and its pointer cleared.
    SubtractHitCounts(target, source, total, 2);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(ToEntries(target), (Entries{{1, 5}, {2, 3}, {70, 5}, {90, 1}})); // 50 absent: ignored
    EXPECT_EQ(total, 14u);
    ExpectWellFormed(target);

    std::uint32_t count = 0;
    total = 0;
    // The filter builds a new set and lowers the counts by the minimum: 5 - 3 = 2 for positions 1
    // and 70. Position 2, at exactly 3, would be left with 0 and is dropped.
    HitSetChunk* filtered = FilterHitSetMinCount(target, count, total, 3);
    EXPECT_EQ(ToEntries(filtered), (Entries{{1, 2}, {70, 2}}));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(ChunkCount(target), 2u); // kept

    count = 4;
    total = 14;
    // Pruning works in place and leaves counts as they are. An entry equal to the minimum stays,
    // as position 90 with count 1 does here, unlike in the filter above.
    EXPECT_EQ(PruneCandidateListMinCount(target, count, total, 1), target);
    EXPECT_EQ(count, 4u);
    PruneCandidateListMinCount(target, count, total, 4);
    EXPECT_EQ(ToEntries(target), (Entries{{1, 5}, {70, 5}}));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(total, 10u);
    ExpectWellFormed(target, true);
    PruneCandidateListMinCount(target, count, total, 6);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ChunkCount(target), 2u); // emptied chunks stay for the caller to repack
    DeleteHitSet(filtered);
    DeleteHitSet(target);
}
