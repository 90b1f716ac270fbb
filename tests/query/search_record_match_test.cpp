// The search driver with the match on the compact record against the driver
// without it, over the sample corpus: for fragments of every shape (those it
// answers and those it declines), searched alone and sharing one pass that
// queries join on the way, the same hits and counts, the same reports in the
// same order, the same cell counters after every step, the same leaf match
// counts and the same trees in the tree cache's ring; only units answered on
// their record without a hit go unread.
#include "query/compact_match_support.h"
#include "query/fragment_shapes.h"
#include "query/search_manager_test_support.h"

#include "corpus/tree_cache.h"
#include "support/oracle_sample.h"

#include <tuple>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

class SearchOnTheRecord : public SearchOnSampleCorpus {
protected:
    void TearDown() override
    {
        FreeTreeCache();
        SearchOnSampleCorpus::TearDown();
    }

    // Searches the fragments in one pass, one query joining every `joinEvery`
    // steps (all at the start when 0), with a fresh tree cache.
    PassOutcome Pass(const std::vector<std::pair<std::string, int>>& fragments, bool onRecord, int joinEvery)
    {
        FreeTreeCache();
        CreateTreeCache();
        reports.clear();
        std::vector<QueryResult*> records;
        for (const auto& [text, options] : fragments) {
            SetNewQueryOptionWord(options);
            records.push_back(Record(text.c_str()));
        }
        SetNewQueryOptionWord(fragments.front().second & 63);
        ComparisonOptions = static_cast<std::uint8_t>((fragments.front().second >> 6) & 3);
        SearchManager manager;
        InitSearchManager(&manager);
        manager.noRecordMatch = !onRecord;
        PassOutcome out = RunSharedPass(manager, records, reports, joinEvery);
        SettlePendingTrees();
        for (int k = 0; k < TreeRing->count; ++k) {
            const int slot = (TreeRing->head + k) & TreeRing->mask;
            out.ring.emplace_back(TreeRing->keys[slot], WriteTreeString(TreeRing->trees[slot]));
        }
        return out;
    }
};

std::vector<std::pair<std::string, int>> searched_fragments()
{
    std::vector<std::pair<std::string, int>> fragments;
    for (const auto& [text, options] : kCompactMatchFragments)
        fragments.emplace_back(text, options);
    for (const Shape& shape : TreeStageShapes(3))
        if (*shape.fragment)
            fragments.emplace_back(shape.fragment, shape.options);
    for (const char* text : {"VP\n NP [P]\n", "NP\n ART :{the}\n", "CL\n VP\n  V :{'s}\n", "CL\n NP\n"})
        fragments.emplace_back(text, 1);
    return fragments;
}

TEST_F(SearchOnTheRecord, EveryFragmentSearchedAloneGivesWhatThePassWithoutItGives)
{
    const std::vector<std::pair<std::string, int>> all = searched_fragments();
    ASSERT_GE(all.size(), 50u);
    const std::vector<std::pair<std::string, int>> fragments = OracleSample(all);
    std::uint32_t answered = 0;
    int fragmentsAnswered = 0;
    for (const auto& fragment : fragments) {
        SCOPED_TRACE(::testing::Message()
                     << "fragment \"" << fragment.first << "\" options " << fragment.second);
        const PassOutcome without = Pass({fragment}, false, 0);
        const PassOutcome with = Pass({fragment}, true, 0);
        EXPECT_TRUE(with.results == without.results);
        EXPECT_TRUE(with.reports == without.reports);
        EXPECT_TRUE(with.ring == without.ring);
        EXPECT_TRUE(with == without);
        EXPECT_EQ(without.recordMatched, 0u);
        EXPECT_EQ(with.treesLoaded + with.recordMatched, without.treesLoaded)
            << "each unit read or answered once";
        answered += with.recordMatched;
        fragmentsAnswered += with.recordMatched > 0;
        for (const char* group : kCompactMatchTreeGroups)
            if (fragment.first == group && fragment.second == 1) {
                EXPECT_GT(with.recordMatched, 0u) << "sibling groups are answered on the record";
            }
    }
    EXPECT_GT(static_cast<std::size_t>(fragmentsAnswered), OracleSampleFloor(25));
    EXPECT_GT(answered, OracleSampleFloor(10000));
}

TEST_F(SearchOnTheRecord, FragmentsSharingOnePassWithQueriesJoiningGiveWhatThePassWithoutItGives)
{
    std::vector<std::pair<std::string, int>> answeredOnly, mixed;
    for (const auto& fragment : searched_fragments()) {
        if (fragment.second != 1)
            continue;
        QueryPtr leaf = MatchableFragmentLeaf(fragment.first.c_str());
        CompactMatcher* matcher = leaf ? NewCompactMatcher(leaf.get()) : nullptr;
        if (matcher)
            answeredOnly.push_back(fragment);
        mixed.push_back(fragment);
        DeleteCompactMatcher(matcher);
    }
    ASSERT_GE(answeredOnly.size(), 20u);
    answeredOnly = OracleSample(answeredOnly);
    mixed = OracleSample(mixed);
    for (const auto* fragments : {&answeredOnly, &mixed})
        for (int joinEvery : {0, 3, 17}) {
            SCOPED_TRACE(::testing::Message()
                         << fragments->size() << " fragments, joining every " << joinEvery);
            const PassOutcome without = Pass(*fragments, false, joinEvery);
            const PassOutcome with = Pass(*fragments, true, joinEvery);
            EXPECT_TRUE(with.results == without.results);
            EXPECT_TRUE(with.reports == without.reports);
            EXPECT_TRUE(with.cells == without.cells);
            EXPECT_TRUE(with.ring == without.ring);
            EXPECT_TRUE(with == without);
            if (fragments == &answeredOnly) {
                EXPECT_GT(with.recordMatched, 0u);
            }
        }
}

#endif

} // namespace
