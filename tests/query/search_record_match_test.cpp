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

#include <tuple>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

struct PassOutcome {
    using Cell = std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
                            std::int32_t, SentencePosition>;
    using Report = std::tuple<UINT, std::int32_t, int, SentencePosition, int>;
    using Result = std::tuple<std::map<SentencePosition, std::uint32_t>, std::uint32_t, std::uint32_t,
                              std::uint32_t, int, int, std::int32_t>;
    std::vector<std::vector<Cell>> cells; // after every step: each cell's counters
    std::vector<int> work;                // per step
    std::vector<SentencePosition> units;  // per step
    std::vector<Report> reports;
    std::vector<Result> results;
    std::vector<std::pair<SentencePosition, std::string>> ring; // oldest first
    std::uint32_t found = 0, rejected = 0, hits = 0;
    // Only for the comparison of reads:
    std::uint32_t treesLoaded = 0, recordMatched = 0;

    bool operator==(const PassOutcome& o) const
    {
        return cells == o.cells && work == o.work && units == o.units && reports == o.reports &&
               results == o.results && ring == o.ring && found == o.found && rejected == o.rejected &&
               hits == o.hits;
    }
};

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
            SearchOptionWord = options;
            records.push_back(Record(text.c_str()));
        }
        SearchOptionWord = fragments.front().second & 63;
        ComparisonOptions = static_cast<std::uint8_t>((fragments.front().second >> 6) & 3);
        auto index_of = [&records](const QueryResult* record) {
            for (std::size_t i = 0; i < records.size(); ++i)
                if (records[i] == record)
                    return static_cast<int>(i);
            return -1;
        };
        PassOutcome out;
        SearchManager manager;
        InitSearchManager(&manager);
        manager.noRecordMatch = !onRecord;
        std::size_t joined = 0;
        const std::size_t first = joinEvery > 0 ? 1 : records.size();
        while (joined < first)
            AddQueryToManager(&manager, records[joined++]);
        for (int step = 0; step < 100000; ++step) {
            if (joinEvery > 0 && step % joinEvery == 0 && joined < records.size())
                AddQueryToManager(&manager, records[joined++]);
            if (!manager.cursor.chunk || manager.mergedCount == 0) {
                if (joined == records.size())
                    break;
                AddQueryToManager(&manager, records[joined++]);
                continue;
            }
            int work = 0;
            const int over = StepSearchManager(&manager, work);
            out.work.push_back(work);
            out.units.push_back(manager.currentUnit);
            std::vector<PassOutcome::Cell> cells;
            for (int i = 0; i < DLLIST::TotalCount(manager.cells); ++i) {
                const SearchCell* c = SEARCHFRAME::At(manager.cells, i);
                cells.emplace_back(index_of(c->record), c->done, c->rejected, c->left, c->leftCount,
                                   c->percent, c->state, c->nextUnit);
            }
            out.cells.push_back(std::move(cells));
            if (over && joined == records.size())
                break;
        }
        out.found = manager.found;
        out.rejected = manager.rejected;
        out.hits = manager.hits;
        out.treesLoaded = manager.treesLoaded;
        out.recordMatched = manager.recordMatched;
        FreeSearchManager(&manager);
        for (const SearchReport& r : reports)
            out.reports.emplace_back(r.message, r.state, index_of(r.record), r.unit, r.count);
        for (const QueryResult* record : records)
            out.results.emplace_back(SetEntries(record->set), record->treeCount, record->hitCount,
                                     record->candidatesLeft, record->flags, record->progress,
                                     record->prototype ? record->prototype->matchCount : -1);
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
    const std::vector<std::pair<std::string, int>> fragments = searched_fragments();
    ASSERT_GE(fragments.size(), 50u);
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
    EXPECT_GT(fragmentsAnswered, 25);
    EXPECT_GT(answered, 10000u);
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
