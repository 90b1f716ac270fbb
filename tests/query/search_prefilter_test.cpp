// The search driver with the prefilter against the driver without it, over
// the sample corpus: for fragments of every shape, searched alone and
// sharing one pass that queries join on the way, the same hits and counts,
// the same reports in the same order, the same cell counters after every
// step; only trees that no waiting query matches go unread.
#include "query/fragment_shapes.h"
#include "query/search_manager_test_support.h"
#include "query/tree_prefilter_support.h"

#include <tuple>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

// Everything of a pass that must not depend on the prefilter.
struct PassOutcome {
    using Cell = std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
                            std::int32_t, SentencePosition>;
    using Report = std::tuple<UINT, std::int32_t, int, SentencePosition, int>;
    using Result = std::tuple<std::map<SentencePosition, std::uint32_t>, std::uint32_t, std::uint32_t,
                              std::uint32_t, int, int>;
    std::vector<std::vector<Cell>> cells; // after every step: each cell's counters
    std::vector<int> work;                // per step
    std::vector<SentencePosition> units;  // per step
    std::vector<Report> reports;
    std::vector<Result> results;
    std::uint32_t found = 0, rejected = 0, hits = 0;
    // Only for the comparison of reads:
    std::uint32_t treesLoaded = 0, prefiltered = 0;

    bool operator==(const PassOutcome& o) const
    {
        return cells == o.cells && work == o.work && units == o.units && reports == o.reports &&
               results == o.results && found == o.found && rejected == o.rejected && hits == o.hits;
    }
};

class SearchWithPrefilter : public SearchOnSampleCorpus {
protected:
    // Searches the fragments in one pass, one query joining every `joinEvery`
    // steps (all at the start when 0).
    PassOutcome Pass(const std::vector<Shape>& shapes, bool prefilter, int joinEvery)
    {
        reports.clear();
        std::vector<QueryResult*> records;
        for (const Shape& shape : shapes) {
            SearchOptionWord = shape.options;
            records.push_back(Record(shape.fragment));
        }
        SearchOptionWord = shapes.front().options & 63;
        ComparisonOptions = static_cast<std::uint8_t>((shapes.front().options >> 6) & 3);
        auto index_of = [&records](const QueryResult* record) {
            for (std::size_t i = 0; i < records.size(); ++i)
                if (records[i] == record)
                    return static_cast<int>(i);
            return -1;
        };
        PassOutcome out;
        SearchManager manager;
        InitSearchManager(&manager);
        manager.noPrefilter = !prefilter;
        manager.noRecordMatch = true; // the prefilter alone is compared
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
        out.prefiltered = manager.prefiltered;
        FreeSearchManager(&manager);
        for (const SearchReport& r : reports)
            out.reports.emplace_back(r.message, r.state, index_of(r.record), r.unit, r.count);
        for (const QueryResult* record : records)
            out.results.emplace_back(SetEntries(record->set), record->treeCount, record->hitCount,
                                     record->candidatesLeft, record->flags, record->progress);
        return out;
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
    const std::vector<Shape> shapes = searched_shapes();
    ASSERT_GE(shapes.size(), 100u);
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
    EXPECT_GT(shapesPrefiltered, 10);
    EXPECT_GT(prefiltered, 100u);
}

TEST_F(SearchWithPrefilter, ShapesSharingOnePassWithQueriesJoiningGiveWhatThePassWithoutItGives)
{
    std::vector<Shape> shapes;
    for (const Shape& shape : searched_shapes())
        if (shape.options == 1)
            shapes.push_back(shape);
    ASSERT_GE(shapes.size(), 60u);
    for (int joinEvery : {0, 3, 17}) {
        SCOPED_TRACE(joinEvery);
        const PassOutcome without = Pass(shapes, false, joinEvery);
        const PassOutcome with = Pass(shapes, true, joinEvery);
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
