// The search driver with the prefilter against the driver without it, over
// the sample corpus: for fragments of every shape, searched alone and
// sharing one pass that queries join on the way, the same hits and counts,
// the same reports in the same order, the same cell counters after every
// step; only trees that no waiting query matches go unread.
#include "query/fragment_shapes.h"
#include "query/search_manager_test_support.h"
#include "query/tree_prefilter_support.h"
#include "support/oracle_sample.h"

#include <tuple>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

class SearchWithPrefilter : public SearchOnSampleCorpus {
protected:
    // Searches the fragments in one pass, one query joining every `joinEvery`
    // steps (all at the start when 0).
    PassOutcome Pass(const std::vector<Shape>& shapes, bool prefilter, int joinEvery)
    {
        reports.clear();
        std::vector<QueryResult*> records;
        for (const Shape& shape : shapes) {
            SetNewQueryOptionWord(shape.options);
            records.push_back(Record(shape.fragment));
        }
        SetNewQueryOptionWord(shapes.front().options & 63);
        ComparisonOptions = static_cast<std::uint8_t>((shapes.front().options >> 6) & 3);
        SearchManager manager;
        InitSearchManager(&manager);
        manager.noPrefilter = !prefilter;
        manager.noRecordMatch = true; // the prefilter alone is compared
        return RunSharedPass(manager, records, reports, joinEvery);
    }
};

std::vector<Shape> searched_shapes()
{
    std::vector<Shape> shapes;
    for (const Shape& shape : PrefilterShapes())
        if (*shape.fragment)
            shapes.push_back(shape);
    return shapes;
}

TEST_F(SearchWithPrefilter, EveryShapeSearchedAloneGivesWhatThePassWithoutItGives)
{
    const std::vector<Shape> all = searched_shapes();
    ASSERT_GE(all.size(), 100u);
    const std::vector<Shape> shapes = OracleSample(all);
    std::uint32_t prefiltered = 0;
    int shapesPrefiltered = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(::testing::Message()
                     << "fragment \"" << shape.fragment << "\" options " << shape.options);
        const PassOutcome without = Pass({shape}, false, 0);
        const PassOutcome with = Pass({shape}, true, 0);
        EXPECT_TRUE(with == without);
        EXPECT_EQ(without.prefiltered, 0u);
        EXPECT_EQ(with.treesLoaded + with.prefiltered, without.treesLoaded)
            << "each unit read or judged once";
        prefiltered += with.prefiltered;
        shapesPrefiltered += with.prefiltered > 0;
    }
    EXPECT_GT(static_cast<std::size_t>(shapesPrefiltered), OracleSampleFloor(10));
    EXPECT_GT(prefiltered, OracleSampleFloor(100));
}

TEST_F(SearchWithPrefilter, ShapesSharingOnePassWithQueriesJoiningGiveWhatThePassWithoutItGives)
{
    std::vector<Shape> shapes;
    for (const Shape& shape : searched_shapes())
        if (shape.options == 1)
            shapes.push_back(shape);
    ASSERT_GE(shapes.size(), 60u);
    // Sampled, a seventh of the queries still share the pass and join it.
    const std::vector<Shape> sharing = OracleSample(shapes);
    for (int joinEvery : {0, 3, 17}) {
        SCOPED_TRACE(joinEvery);
        const PassOutcome without = Pass(sharing, false, joinEvery);
        const PassOutcome with = Pass(sharing, true, joinEvery);
        EXPECT_TRUE(with.results == without.results);
        EXPECT_TRUE(with.reports == without.reports);
        EXPECT_TRUE(with.cells == without.cells);
        EXPECT_TRUE(with == without);
        EXPECT_EQ(with.treesLoaded + with.prefiltered, without.treesLoaded);
    }
    // A few selective queries sharing a pass: units none of them matches go unread.
    std::vector<Shape> rare;
    for (const char* fragment : {"CL\n VP\n  V :{'s}\n", "AUX :{did}\n", "CONJUNC :{and}\n", "N [D+]\n"})
        rare.push_back({fragment, 1});
    const PassOutcome without = Pass(rare, false, 2);
    const PassOutcome with = Pass(rare, true, 2);
    EXPECT_TRUE(with == without);
    EXPECT_GT(with.prefiltered, 0u);
}

TEST_F(SearchWithPrefilter, AHandlerTakingTheQueryOutMidPassLeavesTheSameRecordAsWithoutIt)
{
    // The handler of the fourth progress report takes the query out: the
    // same whether the unit was read or judged from its record.
    std::vector<std::tuple<std::map<SentencePosition, std::uint32_t>, std::uint32_t, int, std::size_t>>
        outcomes;
    std::uint32_t prefiltered = 0;
    for (bool prefilter : {false, true}) {
        SCOPED_TRACE(prefilter);
        QueryResult* record = Record("N [D+]\n");
        int progress = 0;
        SearchManager manager;
        InitSearchManager(&manager);
        manager.noPrefilter = !prefilter;
        manager.noRecordMatch = true; // the prefilter alone is compared
        reports.clear();
        onReport = [&](const SearchReport& r) {
            if (r.message == SearchStateMessage && r.state == SearchCellProgress && ++progress == 4)
                RemoveQueryFromManager(&manager, record);
        };
        AddQueryToManager(&manager, record);
        RunPass(manager);
        onReport = nullptr;
        prefiltered += manager.prefiltered;
        FreeSearchManager(&manager);
        EXPECT_GE(progress, 4);
        EXPECT_EQ(DLLIST::TotalCount(manager.cells), 0);
        outcomes.emplace_back(SetEntries(record->candidates), record->candidatesLeft, record->flags,
                              reports.size());
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
    EXPECT_GT(std::get<1>(outcomes[0]), 0u) << "the query left with units unsearched";
    EXPECT_GT(prefiltered, 0u);
}

#endif

} // namespace
