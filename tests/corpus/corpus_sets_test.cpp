// Tests of the corpus-level sets: projection onto unit starts and back,
// compaction, random samples and the set of all sentences.
#include "core/random.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/sentence_position.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

namespace {

// Builds hit sets from literal lists of positions and counts, runs one set operation on them, and
// compares what EntriesOf reads back with a list worked out by hand. A set is a chain of chunks,
// so several tests use enough entries to cross chunk borders and then look at the chunks
// themselves. Sample tests repeat the draws from the same seed. The last tests need the position
// packing settings and a variables folder, which their fixture sets up and puts back.
HitSetChunk* set_of(const Postings& entries)
{
    HitSetChunk* set = NewHitSet();
    for (auto& [p, c] : entries)
        AppendToHitSet(set, p, c);
    return set;
}

// Both ends are included, so range(1, 200) gives 200 entries, each with the same count.
Postings range(SentencePosition first, SentencePosition last, std::uint32_t count = 1)
{
    Postings out;
    for (SentencePosition p = first; p <= last; ++p)
        out.emplace_back(p, count);
    return out;
}

// A hit's count is added to the last start at or before it, and a hit below the first start is
// dropped. With starts 1, 150 and 299, hits 100 to 149 put 50 on the first, 150 to 298 put 149 on
// the second, and 299 and 300 put 2 on the third.
TEST(CorpusSets, HitsGatherOnTheStartsOfTheirUnits)
{
    struct Case {
        const char* name;
        Postings hits, starts, expected;
    } cases[] = {
        {"two units", {{5, 1}, {6, 2}, {12, 1}}, {{1, 1}, {10, 1}}, {{1, 3}, {10, 1}}},
        {"a hit on a start", {{10, 2}, {11, 1}}, {{1, 1}, {10, 1}}, {{10, 3}}},
        {"below every start", {{2, 5}, {30, 1}}, {{10, 1}, {20, 1}}, {{20, 1}}},
        {"long chains of starts",
         {{3, 1}, {500, 2}, {501, 1}, {9000, 4}},
         range(1, 10000, 1),
         {{3, 1}, {500, 2}, {501, 1}, {9000, 4}}},
        {"starts far apart", range(100, 300), {{1, 1}, {150, 1}, {299, 1}}, {{1, 50}, {150, 149}, {299, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitSetChunk* hits = set_of(c.hits);
        HitSetChunk* starts = set_of(c.starts);
        MapHitsToUnitStarts(hits, starts);
        EXPECT_EQ(CompactHitSet(hits), c.expected.size());
        EXPECT_EQ(EntriesOf(hits), c.expected);
        std::uint32_t total = 0;
        const std::uint32_t n = CountHitSet(hits, total);
        EXPECT_EQ(n, c.expected.size());
        DeleteHitSet(hits);
        DeleteHitSet(starts);
    }
}

// A hit stands for its unit only when it is itself a start. The unit ends just before the next
// start: hit 10 with starts 10 and 20 gives members 10, 11 and 12 but not 20. The hit's own count
// does not carry over, so a hit of 3 on start 20 still gives members counted once.
TEST(CorpusSets, UnitStartsExpandToTheirMembers)
{
    struct Case {
        const char* name;
        Postings hits, starts, members, expected;
    } cases[] = {
        {"one unit",
         {{10, 1}},
         {{1, 1}, {10, 1}, {20, 1}},
         {{10, 1}, {11, 1}, {12, 1}, {20, 1}},
         {{10, 1}, {11, 1}, {12, 1}}},
        {"not a start", {{11, 1}}, {{1, 1}, {10, 1}, {20, 1}}, {{10, 1}, {11, 1}, {12, 1}, {20, 1}}, {}},
        {"the last unit runs to the end",
         {{20, 3}},
         {{1, 1}, {20, 1}},
         {{20, 1}, {21, 1}, {25, 1}},
         {{20, 1}, {21, 1}, {25, 1}}},
        {"a start without members takes the next member",
         {{5, 1}},
         {{5, 1}, {9, 1}},
         {{12, 1}, {13, 1}},
         {{12, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitSetChunk* starts = set_of(c.starts);
        HitSetChunk* members = set_of(c.members);
        // No case expects 99, so a call that left the count unset would fail, even where the
        // result is empty.
        std::uint32_t count = 99;
        HitSetChunk* out = ExpandHitsToUnitRanges(set_of(c.hits), count, starts, members);
        EXPECT_EQ(EntriesOf(out), c.expected);
        EXPECT_EQ(count, c.expected.size());
        DeleteHitSet(out);
        DeleteHitSet(starts);
        DeleteHitSet(members);
    }
}

TEST(CorpusSets, CompactionDropsZerosAndEmptiedChunks)
{
    // Of positions 1 to 64, 43 survive; 65 to 128 all go; of 129 to 200, 48 survive. The 91 that
    // are left need two chunks.
    Postings entries = range(1, 200);
    for (auto& [p, c] : entries)
        if (p > 64 && p <= 128)
            c = 0; // the whole second chunk
        else if (p % 3 == 0)
            c = 0;
    HitSetChunk* set = set_of(range(1, 200));
    // The index k runs on across chunk borders, matching each stored entry to its place in the
    // flat list.
    std::size_t k = 0;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i, ++k)
            chunk->counts[i] = entries[k].second;
    Postings expected;
    for (auto& e : entries)
        if (e.second)
            expected.push_back(e);
    EXPECT_EQ(CompactHitSet(set), expected.size());
    EXPECT_EQ(EntriesOf(set), expected);
    int chunks = 0;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next, ++chunks) {
        // The zeros were written straight into the counts, which left each chunk's total
        // untouched, so compaction has to sum it again.
        EXPECT_EQ(chunk->total, SumHitCounts(chunk, chunk->used));
        if (chunk->next) {
            EXPECT_EQ(chunk->used, HitSetChunkCapacity);
        }
    }
    EXPECT_EQ(chunks, static_cast<int>((expected.size() + 63) / 64));
    DeleteHitSet(set);

    // When nothing is left, the first chunk stays as an empty set, so the caller's pointer can
    // still be used and deleted.
    HitSetChunk* zeros = set_of({{1, 0}, {2, 0}});
    EXPECT_EQ(CompactHitSet(zeros), 0u);
    EXPECT_EQ(zeros->used, 0u);
    EXPECT_EQ(zeros->next, nullptr);
    DeleteHitSet(zeros);
}

TEST(CorpusSets, RepackingFillsChunksAndRemovingZerosKeepsThem)
{
    // The 300 entries fill four chunks of 64 and put 44 in a fifth. Zeroing the odd indexes leaves
    // 32 in each full chunk and 22 in the last, 150 in all, still spread over five chunks.
    HitSetChunk* set = set_of(range(1, 300));
    // Thin every chunk out in place, as a pass over hits does.
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            if (i % 2)
                chunk->counts[i] = 0;
    RemoveZeroHitEntries(set);
    Postings left = EntriesOf(set);
    EXPECT_EQ(left.size(), 150u);
    int chunks = 0;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        ++chunks;
    EXPECT_EQ(chunks, 5);
    RepackHitSet(set);
    EXPECT_EQ(EntriesOf(set), left);
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        if (chunk->next) {
            // Repacking may leave one slot free in a chunk that has a successor, whereas
            // compaction has to fill it.
            EXPECT_GE(chunk->used, HitSetChunkCapacity - 1);
        }
    DeleteHitSet(set);
}

TEST(CorpusSets, SamplesKeepAPositionWhenItsDrawFallsBelowThePercentage)
{
    HitSetChunk* all = set_of(range(1, 2000));
    for (int percentage : {1, 50, 99}) {
        SCOPED_TRACE(percentage);
        SeedRandom(12345);
        std::uint32_t count = 0;
        HitSetChunk* sample = SampleHitSetPercent(all, percentage, count);
        // The same draws by hand: again below 32700, kept when r / 327 is below.
        SeedRandom(12345);
        Postings expected;
        for (SentencePosition p = 1; p <= 2000; ++p) {
            int r;
            // Dropping draws from 32700 up leaves 327 values for each result from 0 to 99. At 50
            // percent a draw of 16349 gives 49 and is kept, while 16350 gives 50 and is not.
            do
                r = NextRandom();
            while (r >= 32700);
            if (r / 327 < percentage)
                expected.emplace_back(p, 1);
        }
        EXPECT_EQ(EntriesOf(sample), expected);
        EXPECT_EQ(count, expected.size());
        EXPECT_NEAR(static_cast<double>(count) / 2000, percentage / 100.0, 0.05);
        DeleteHitSet(sample);
    }
    DeleteHitSet(all);
}

class CorpusUniverseTest : public IndexFolderTest {
protected:
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        // These settings are global, so they are saved before being changed. The order here must
        // match the one in TearDown.
        saved_ = {SentenceShift, SentenceMask, TextMask, TotalTexts};
        // With ten bits for the sentence, position 1025 is sentence 1 of text 1.
        SentenceShift = 10;
        SentenceMask = 1023;
        TextMask = 0x3FFFFF;
        TotalTexts = 2;
    }
    void TearDown() override
    {
        std::tie(SentenceShift, SentenceMask, TextMask, TotalTexts) = saved_;
        IndexFolderTest::TearDown();
    }
    std::tuple<int, std::uint32_t, std::uint32_t, int> saved_;
};

TEST_F(CorpusUniverseTest, RandomSamplesComeFromTheSetOfAllSentences)
{
    std::uint32_t count = 0;
    EXPECT_EQ(DrawRandomSample(count, 50, 1), nullptr) << "no corpus.SSI yet";
    WriteBytes(std::string(VariablesFolder) + "/corpus.SSI", "5[5]*3*1022a1a\n");
    HitSetChunk* all = ReadCorpusUniverseSet(count);
    const Postings universe{{1, 1}, {2, 1}, {3, 1}, {1025, 1}, {1026, 1}};
    EXPECT_EQ(EntriesOf(all), universe);
    DeleteHitSet(all);
    // Zero percent gives no set at all rather than an empty one.
    EXPECT_EQ(DrawRandomSample(count, 0, 1), nullptr);
    EXPECT_EQ(count, 0u);
    HitSetChunk* full = DrawRandomSample(count, 100, 1);
    EXPECT_EQ(EntriesOf(full), universe);
    DeleteHitSet(full);
    HitSetChunk* a = DrawRandomSample(count, 50, 77);
    HitSetChunk* b = DrawRandomSample(count, 50, 77);
    EXPECT_EQ(EntriesOf(a), EntriesOf(b));
    DeleteHitSet(a);
    DeleteHitSet(b);
}

// Counts go only to positions the target already holds. Position 7 is not among them, so its entry
// comes back in a separate set, and the missed count is 1 for the entry, not 5 for its hits.
TEST_F(CorpusUniverseTest, DenseAccumulationHandsBackWhatTheTargetLacks)
{
    HitSetChunk* target = set_of({{1, 0}, {2, 0}, {3, 0}, {1025, 0}, {1026, 0}});
    HitTextIndex* index = BuildHitSetTextIndex(target);
    std::uint32_t missedCount = 0;
    HitSetChunk* missed =
        AccumulateByTextIndex(target, set_of({{2, 2}, {3, 1}, {7, 5}, {1026, 4}}), index, missedCount);
    EXPECT_EQ(EntriesOf(target), (Postings{{1, 0}, {2, 2}, {3, 1}, {1025, 0}, {1026, 4}}));
    EXPECT_EQ(target->total, 7u);
    EXPECT_EQ(EntriesOf(missed), (Postings{{7, 5}}));
    EXPECT_EQ(missedCount, 1u);
    DeleteHitSet(missed);
    FreeHitTextIndex(index);
    DeleteHitSet(target);
}

} // namespace
