// The running search job: its idle steps, the refresh of the figures every
// 100 work points, figures that neither divide by zero nor overflow, and a
// stop asked for by a handler while the job's own step runs.
#include "query/query_registry_services.h"
#include "query/search_job.h"
#include "query/search_manager_test_support.h"

namespace {

// Counts the calls of each view handler. refreshedAtStep stays -1 until a first refresh, so no
// refresh at all can be told from one that came before any step.
struct ViewLog {
    int opened = 0, totals = 0, steps = 0, refreshes = 0, closed = 0;
    int refreshedAtStep = -1;
    SearchFigures last{};
};
// The view's handlers capture nothing, so they reach the running test's log through this pointer;
// it must be set before a job calls them.
ViewLog* view_log = nullptr;

SearchJobView logging_view()
{
    SearchJobView view{};
    view.opened = [](SearchJob*) { view_log->opened++; };
    view.totalChanged = [](SearchJob*) { view_log->totals++; };
    view.stepped = [](SearchJob*) { view_log->steps++; };
    view.refreshed = [](SearchJob*, const SearchFigures& figures) {
        // The old value is compared, so the step count is kept for the first refresh alone, while
        // last is overwritten by each one.
        if (view_log->refreshes++ == 0)
            view_log->refreshedAtStep = view_log->steps;
        view_log->last = figures;
    };
    view.closed = [](SearchJob*) { view_log->closed++; };
    return view;
}

TEST(SearchFigures, StayDefinedAtTheEdges)
{
    struct Case {
        const char* name;
        std::uint32_t total, done, found, rejected;
        std::uint64_t elapsedMs;
        SearchFigures expected; // elapsed, estimate, timeLeft, percent, found%, rejected%, rate
    };
    // A percentage is -1 when its divisor is 0, and the rate is -1 when no whole second has
    // passed. With nothing evaluated the estimate is 0, so after 3 s the time left is 0 - 3 = -3.
    // In the long case 4320000000 ms is 4320000 s; one unit of 1000000 done gives an estimate of
    // 4320000 * 1000000 = 4320000000000 s, and taking off the elapsed time leaves 4319995680000.
    const Case cases[] = {
        {"nothing to do yet", 0, 0, 0, 0, 0, {0, 0, 0, -1, -1, -1, -1, 0}},
        {"nothing evaluated", 50, 0, 0, 0, 3000, {3, 0, -3, 0, -1, -1, 0, 0}},
        {"under a second", 10, 5, 4, 1, 999, {0, 0, 0, 50, 80, 20, -1, 0}},
        {"a long search past 32 bits",
         1000000,
         1,
         1,
         0,
         4320000000ull,
         {4320000, 4320000000000ull, 4319995680000ll, 0, 100, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchJob job{};
        job.candidateTotal = c.total;
        job.unitsDone = c.done;
        job.found = c.found;
        job.rejected = c.rejected;
        // A start other than 0 shows that the figures come from the difference of the two times.
        job.startTime = 1000;
        const SearchFigures f = ComputeSearchFigures(&job, 1000 + c.elapsedMs);
        EXPECT_EQ(f.elapsed, c.expected.elapsed);
        EXPECT_EQ(f.estimate, c.expected.estimate);
        EXPECT_EQ(f.timeLeft, c.expected.timeLeft);
        EXPECT_EQ(f.percent, c.expected.percent);
        EXPECT_EQ(f.foundPercent, c.expected.foundPercent);
        EXPECT_EQ(f.rejectedPercent, c.expected.rejectedPercent);
        EXPECT_EQ(f.rate, c.expected.rate);
    }
}

#ifdef VORLAN_SAMPLE_CORPUS

class SearchJobOnSampleCorpus : public SearchOnSampleCorpus {
protected:
    void SetUp() override
    {
        SearchOnSampleCorpus::SetUp();
        view_log = &log;
        const SearchJobView view = logging_view();
        saved_ = SetSearchJobView(&view);
    }
    void TearDown() override
    {
        // A test that stops early may leave its job running. It is deleted while the logging view
        // and the records still exist, since closing it calls the view.
        if (SearchJobPointer)
            DeleteSearchJob(SearchJobPointer);
        SetSearchJobView(&saved_);
        view_log = nullptr;
        SearchOnSampleCorpus::TearDown();
    }
    ViewLog log;
    SearchJobView saved_{};
};

TEST_F(SearchJobOnSampleCorpus, FirstRefreshComesAfterTheSeventeenthStepOfOneQuery)
{
    std::vector<SentencePosition> units(corpus_->positions.begin(), corpus_->positions.begin() + 40);
    QueryResult* record = Record("NP\n", &units);
    StartSearch(new SearchJob, record);
    ASSERT_NE(SearchJobPointer, nullptr);
    EXPECT_EQ(SearchJobPointer->candidateTotal, 40u);
    EXPECT_EQ(log.opened, 1);
    // Each step: 5 points and one evaluation.
    int steps = 0;
    // Counts the calls that answered 0: one for each of the 40 units, after which a further call
    // ends the loop.
    while (SearchStep() == 0 && steps < 1000)
        ++steps;
    // At 6 points a step, 16 steps give 96 and 17 give 102, the first total past 100; 34 steps
    // give 204, and the 40 steps end at 240, short of a third refresh.
    EXPECT_EQ(log.refreshedAtStep, 17);
    EXPECT_EQ(log.refreshes, 2) << "after the 17th and the 34th step";
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(SearchJobPointer->unitsDone, 40u);
    EXPECT_EQ(log.last.percent, 85) << "34 of 40";
    // The last step leaves the finished job in place, so closing it is the caller's part.
    DeleteSearchJob(SearchJobPointer);
    EXPECT_EQ(SearchJobPointer, nullptr);
    EXPECT_EQ(log.closed, 1);
    EXPECT_EQ(record->candidatesLeft, 0u);
}

TEST_F(SearchJobOnSampleCorpus, StopFromAHandlerDuringTheStepEndsTheJobAfterItsUnit)
{
    QueryResult* a = Record("NP\n ART :{the}\n");
    QueryResult* b = Record("NP\n");
    StartSearch(new SearchJob, a);
    AddQueryToSearch(b);
    EXPECT_EQ(log.totals, 1);
    onReport = [&](const SearchReport& r) {
        // Both queries can hit the same unit, so the handler may ask again within one step; closed
        // must still be called once.
        if (r.message == SearchHitMessage && SearchJobPointer)
            DeleteSearchJob(SearchJobPointer);
    };
    int steps = 0;
    while (SearchStep() == 0 && steps < 100000)
        ++steps;
    EXPECT_EQ(SearchJobPointer, nullptr);
    EXPECT_EQ(log.closed, 1);
    for (QueryResult* record : {a, b}) {
        EXPECT_EQ(record->flags & ResultSearching, 0);
        EXPECT_GT(record->candidatesLeft, 0u) << "kept for a Continue";
        EXPECT_LT(record->progress, 100);
    }
}

TEST_F(SearchJobOnSampleCorpus, RegisteredLeavesAreSearchedThroughTheRegistryAndLeaveWithTheirLastLeaf)
{
    InstallQueryRegistry();
    InstallSearchDriver();
    QueryResult* saved_registry = ResultRegistry;
    // Starting from an empty registry lets the end of the test check that the last leaf took its
    // record away.
    ResultRegistry = nullptr;
    auto leaf = [](const char* text) {
        return CQUERY::ConstructLeaf(QueryFragment, nullptr, ReadTreeText(text, TreeModeFragment).release(),
                                     FragmentTree);
    };
    CQUERY* kept = leaf("CL\n SU,NP\n VP\n");
    CQUERY* dropped = leaf("NP\n ADJ [NP]\n N\n");
    CQUERY::RegisterLeaves(kept, RegisterWantResult | RegisterEvaluateNow);
    ASSERT_NE(SearchJobPointer, nullptr) << "the fragment needs its trees: a search starts";
    CQUERY::RegisterLeaves(dropped, RegisterWantResult | RegisterEvaluateNow);
    QueryResult* record = kept->record;
    ASSERT_NE(record, nullptr);
    const std::uint32_t joined_total = SearchJobPointer->candidateTotal;
    EXPECT_GT(joined_total, record->candidateTotal) << "the second query joined the pass";
    int steps = 0;
    while (SearchStep() == 0 && steps < 100000) {
        if (++steps == 50)
            CQUERY::Delete(dropped); // unregisters its leaf: its record leaves the search and goes
    }
    // A shorter run would never have deleted the dropped leaf, and the test would prove nothing.
    EXPECT_GE(steps, 50);
    DeleteSearchJob(SearchJobPointer); // as the message loop does once the step answers 1
    EXPECT_EQ(SearchJobPointer, nullptr);
    EXPECT_EQ(record->flags & ResultSearching, 0);
    EXPECT_EQ(record->progress, 100);
    EXPECT_EQ(SetEntries(record->set), BruteForceAnswer(record));
    // The record goes with this leaf, so the checks on it have to come before.
    CQUERY::Delete(kept);
    EXPECT_EQ(ResultRegistry, nullptr);
    ResultRegistry = saved_registry;
    SetQuerySearchDriver({});
}

#endif

} // namespace
