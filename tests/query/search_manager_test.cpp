// The search driver on the built sample corpus: the pass goes round from
// where a query joins, shares each unit's tree between the queries waiting
// for it, reports states and hits in order, survives a handler that takes a
// query out mid-walk, skips a tree it cannot read, and stops and continues
// to the same answer as an uninterrupted run.
#include "query/search_manager_test_support.h"

#include "corpus/tree_cache.h"
#include "query/search_cursor.h"

#include <algorithm>
#include <set>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

// Checks where a late query enters the pass. In the first case unit 4 has just been stepped for a,
// yet b waits for it too, so the pass steps it again, goes on to 10 and wraps round to 2. Unit 6
// is shared and appears once.
TEST_F(SearchOnSampleCorpus, JoiningQueryGoesFromItsUnitToTheEndThenFromTheStart)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> joiner; // candidates of the query joining after four steps
        std::vector<std::size_t> order;  // the units the pass then steps, in order
    };
    // The first query waits for units 1 to 10; it has stepped 1 to 4 when the second joins.
    const Case cases[] = {
        {"around the current unit", {2, 4, 6}, {4, 5, 6, 7, 8, 9, 10, 2}},
        {"all before the current unit", {1, 2}, {5, 6, 7, 8, 9, 10, 1, 2}},
        {"all after the current unit", {7, 12}, {5, 6, 7, 8, 9, 10, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SentencePosition> first;
        // Unit takes an index into the corpus positions, counted from 0, so the first sentence of
        // the corpus stays out of this test.
        for (std::size_t i = 1; i <= 10; ++i)
            first.push_back(Unit(i));
        std::vector<SentencePosition> joiner;
        for (std::size_t i : c.joiner)
            joiner.push_back(Unit(i));
        QueryResult* a = Record("NP\n", &first);
        QueryResult* b = Record("VP\n", &joiner);
        SearchManager manager;
        InitSearchManager(&manager);
        AddQueryToManager(&manager, a);
        std::vector<SentencePosition> stepped = RunPass(manager, [&](int step) {
            // The callback runs before the step of that number, counted from 0, so at 4 exactly
            // four units are done.
            if (step == 4)
                AddQueryToManager(&manager, b);
        });
        std::vector<SentencePosition> expected = {Unit(1), Unit(2), Unit(3), Unit(4)};
        for (std::size_t i : c.order)
            expected.push_back(Unit(i));
        EXPECT_EQ(stepped, expected);
        // Reads follow the units stepped, evaluations follow the candidates. In the first case
        // that is 4 + 8 = 12 reads for 10 + 3 = 13 evaluations, as unit 6 serves both queries.
        EXPECT_EQ(manager.treesLoaded + manager.recordMatched, expected.size())
            << "each unit read or answered on its record once";
        EXPECT_EQ(manager.found + manager.rejected, first.size() + joiner.size())
            << "every candidate evaluated once";
        // A query's cell leaves the list once the query has no candidates left, so none remain
        // after the pass.
        EXPECT_EQ(DLLIST::TotalCount(manager.cells), 0);
        EXPECT_EQ(a->candidatesLeft, 0u);
        EXPECT_EQ(b->candidatesLeft, 0u);
        FreeSearchManager(&manager);
    }
}

TEST_F(SearchOnSampleCorpus, UnitSharedByTwoQueriesIsLoadedOnceWithMergedCountTwo)
{
    const std::vector<SentencePosition> a_units = {Unit(3), Unit(5), Unit(8)};
    const std::vector<SentencePosition> b_units = {Unit(5), Unit(9)};
    QueryResult* a = Record("NP\n", &a_units);
    QueryResult* b = Record("CL\n", &b_units);
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, a);
    AddQueryToManager(&manager, b);
    // The merged count is the size of the union {3, 5, 8, 9}, while the total adds up both lists,
    // 3 + 2, and so counts unit 5 twice.
    EXPECT_EQ(manager.mergedCount, 4u);
    EXPECT_EQ(manager.mergedTotal, 5u);
    std::map<SentencePosition, std::uint32_t> waiting;
    // The cursor is read before the step, while it still stands on the unit about to be evaluated;
    // the step moves it on.
    RunPass(manager, [&](int) { waiting[CursorUnit(manager.cursor)] = CursorCount(manager.cursor); });
    EXPECT_EQ(waiting, (std::map<SentencePosition, std::uint32_t>{
                           {Unit(3), 1}, {Unit(5), 2}, {Unit(8), 1}, {Unit(9), 1}}));
    EXPECT_EQ(manager.treesLoaded + manager.recordMatched, 4u);
    EXPECT_EQ(manager.found + manager.rejected, 5u);
    FreeSearchManager(&manager);
}

TEST_F(SearchOnSampleCorpus, HitTreeStaysInTheCacheRingAndOthersAreFreed)
{
    CreateTreeCache();
    QueryResult* record = Record("NP\n ART :{the}\n");
    const std::map<SentencePosition, std::uint32_t> answer = BruteForceAnswer(record);
    ASSERT_FALSE(answer.empty());
    // Every unit, so that some have no hit.
    std::vector<SentencePosition> all(corpus_->positions.begin(), corpus_->positions.begin() + 30);
    // The index stage offers candidates chosen for this fragment, which might leave no unit
    // without a hit. The record owns its set, so the old one is deleted before the new one takes
    // its place.
    DeleteHitSet(record->candidates);
    record->candidates = MakeUnitSet(all);
    // Both counters have to agree with the new set before the query joins, because the manager
    // works from them.
    record->candidatesLeft = record->candidateTotal = static_cast<std::uint32_t>(all.size());
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, record);
    RunPass(manager);
    int with_hit = 0, without = 0;
    for (SentencePosition unit : all) {
        // Find gives a negative index for a unit that is not in the ring, so presence there must
        // match the brute-force answer unit by unit.
        const bool hit = answer.count(unit) > 0;
        // 30 units: every hit tree fits the ring of 32.
        EXPECT_EQ(TreeRing->Find(unit) >= 0, hit) << "unit " << unit;
        (hit ? with_hit : without)++;
    }
    // Both kinds of unit must have occurred, or one half of the comparison above would have been
    // empty.
    EXPECT_GT(with_hit, 0);
    EXPECT_GT(without, 0);
    FreeSearchManager(&manager);
    FreeTreeCache();
}

TEST_F(SearchOnSampleCorpus, ReportsComeInOrderWithOneHitMessagePerHitUnit)
{
    QueryResult* record = Record("CL\n SU,NP\n");
    const std::map<SentencePosition, std::uint32_t> answer = BruteForceAnswer(record);
    ASSERT_GT(answer.size(), 3u);
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, record);
    // Joining alone already sends two state reports, progress and then started, before the first
    // step. The loop below therefore begins at report 2.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0].message, SearchStateMessage);
    EXPECT_EQ(reports[0].state, SearchCellProgress);
    EXPECT_EQ(reports[1].message, SearchStateMessage);
    EXPECT_EQ(reports[1].state, SearchCellStarted);
    RunPass(manager);
    std::map<SentencePosition, std::uint32_t> announced;
    int progress = 0, finished = 0;
    for (std::size_t i = 2; i < reports.size(); ++i) {
        const SearchReport& r = reports[i];
        if (r.message == SearchHitMessage) {
            EXPECT_EQ(r.record, record);
            EXPECT_EQ(announced.count(r.unit), 0u) << "unit " << r.unit << " announced twice";
            announced[r.unit] = r.count;
        } else {
            // The frame logs just hit and state messages, so what is not a hit is a state here,
            // and started must not come a second time.
            EXPECT_NE(r.state, SearchCellStarted);
            progress += r.state == SearchCellProgress;
            finished += r.state == SearchCellFinished;
        }
    }
    // Equal maps mean that no hit unit was left out, none was invented, and each was announced
    // with the count the matcher gives.
    EXPECT_EQ(announced, answer);
    EXPECT_GT(progress, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reports.back().state, SearchCellFinished);
    EXPECT_EQ(SetEntries(record->set), answer);
    // The mask tests two things at once: the searching flag is gone and the answered flag is set.
    EXPECT_EQ(record->flags & (ResultSearching | ResultAnswered), ResultAnswered);
    EXPECT_EQ(record->progress, 100);
    FreeSearchManager(&manager);
}

// The order of joining matters: a, b and c get their cells in this order, so during a's report the
// walk still has b and c ahead of it.
TEST_F(SearchOnSampleCorpus, HandlerThatTakesAQueryOutMidWalkLeavesThePassSound)
{
    QueryResult* a = Record("NP\n ART :{the}\n");
    QueryResult* b = Record("NP\n ART :{the}\n N\n");
    QueryResult* c = Record("NP\n");
    const std::map<SentencePosition, std::uint32_t> a_answer = BruteForceAnswer(a);
    const std::map<SentencePosition, std::uint32_t> c_answer = BruteForceAnswer(c);
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, a);
    AddQueryToManager(&manager, b);
    AddQueryToManager(&manager, c);
    int removed = 0;
    // At a's first hit, b (the cell after a, waiting for the same unit) and
    // a itself leave the search.
    onReport = [&](const SearchReport& r) {
        if (r.message == SearchHitMessage && r.record == a && removed == 0) {
            // Each removal answers 1, so the sum is 2, and being no longer 0 it also keeps later
            // hits from entering this branch. The cell after the current one goes first, then the
            // one being reported on.
            removed = RemoveQueryFromManager(&manager, b) + RemoveQueryFromManager(&manager, a);
            EXPECT_EQ(RemoveQueryFromManager(&manager, b), 0) << "b is out of the search already";
        }
    };
    RunPass(manager);
    EXPECT_EQ(removed, 2);
    for (QueryResult* gone : {a, b}) {
        EXPECT_EQ(gone->flags & ResultSearching, 0);
        EXPECT_GT(gone->candidatesLeft, 0u);
    }
    // The hit is stored before it is reported, so a keeps this one entry although it leaves during
    // the report.
    EXPECT_EQ(SetEntries(a->set).size(), 1u);
    // c was waiting in the same walk, so a step that lost its place after the removals would show
    // as a missing unit here.
    EXPECT_EQ(SetEntries(c->set), c_answer) << "the query left in the search is answered whole";
    EXPECT_EQ(DLLIST::TotalCount(manager.cells), 0);
    FreeSearchManager(&manager);
}

// The new cell is added while the manager is walking its cells for a unit. Units that went by
// before b joined must still be reached when the pass comes round.
TEST_F(SearchOnSampleCorpus, QueryJoiningFromAHandlerMidWalkIsSearchedWhole)
{
    QueryResult* a = Record("NP\n ART :{the}\n");
    QueryResult* b = Record("CL\n SU,NP\n");
    const std::map<SentencePosition, std::uint32_t> b_answer = BruteForceAnswer(b);
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, a);
    bool joined = false;
    onReport = [&](const SearchReport& r) {
        if (r.message == SearchHitMessage && !joined) {
            // Set before the call because joining sends reports of its own, which enter this
            // handler again.
            joined = true;
            AddQueryToManager(&manager, b);
        }
    };
    RunPass(manager);
    EXPECT_TRUE(joined);
    EXPECT_EQ(SetEntries(b->set), b_answer);
    EXPECT_EQ(b->candidatesLeft, 0u);
    FreeSearchManager(&manager);
}

TEST_F(SearchOnSampleCorpus, TreeThatCannotBeReadIsReportedAndSkipped)
{
    const std::vector<SentencePosition> units = {Unit(1), Unit(2), Unit(20)};
    QueryResult* record = Record("NP\n", &units);
    // The tree files are gone.
    char missing[] = "no-such-folder";
    // The folder is shared by the whole program, so the old pointer is put back before the checks.
    // The local array has to live until then.
    char* saved = CorpusFileFolder;
    CorpusFileFolder = missing;
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, record);
    const std::vector<SentencePosition> stepped = RunPass(manager);
    FreeSearchManager(&manager);
    CorpusFileFolder = saved;
    EXPECT_EQ(stepped, units) << "the pass goes on past the unreadable trees";
    // The counters are still readable after the manager has been freed. The three units count as
    // unreadable and none as loaded.
    EXPECT_EQ(manager.unreadable, 3u);
    EXPECT_EQ(manager.treesLoaded, 0u);
    EXPECT_FALSE(errors_->boxes().empty()) << "the unreadable tree is reported";
    EXPECT_EQ(record->candidatesLeft, 0u) << "a Continue does not stop on it again";
    // The record ends as deferred and no longer searching, although its candidates are used up.
    EXPECT_EQ(record->flags & (ResultSearching | ResultDeferred), ResultDeferred);
}

TEST_F(SearchOnSampleCorpus, StopThenContinueGivesTheSameAnswerAsOneRun)
{
    const char* fragment = "CL\n NP\n VP\n";
    QueryResult* whole = Record(fragment);
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, whole);
    RunPass(manager);
    FreeSearchManager(&manager);
    // With too few hits the comparison of the two answers would say little.
    ASSERT_GT(whole->treeCount, 5u);

    // Stopped after k units, continued for k more, stopped, then continued to the end.
    for (int k : {1, 7, 40}) {
        SCOPED_TRACE(k);
        QueryResult* parts = Record(fragment);
        // The first two rounds take k units each, so more than 2k are needed for both to stop
        // before the pass ends; for k = 40 that means at least 81.
        ASSERT_GT(parts->candidatesLeft, 2u * k);
        for (int round = 0; round < 3; ++round) {
            // Each round gets a fresh manager, so what carries the search over a stop is the
            // record alone: its remaining candidates and the hits stored so far.
            InitSearchManager(&manager);
            // A continued search takes what is left as its new total, and the searching flag is
            // set again because the stop before it cleared it.
            parts->candidateTotal = parts->candidatesLeft;
            parts->flags |= ResultSearching;
            AddQueryToManager(&manager, parts);
            // Rounds 0 and 1 end after k steps. Round 2 has no limit and leaves the loop when the
            // manager says the pass is over.
            for (int step = 0; round == 2 || step < k; ++step) {
                int work = 0;
                if (StepSearchManager(&manager, work))
                    break;
            }
            FreeSearchManager(&manager); // the stop: every query keeps what it has
            EXPECT_EQ(parts->flags & ResultSearching, 0);
            if (round < 2) {
                EXPECT_GT(parts->candidatesLeft, 0u);
                EXPECT_LT(parts->progress, 100);
            }
        }
        EXPECT_EQ(parts->candidatesLeft, 0u);
        // A unit lost or searched wrongly at either stop would make the pieced-together set differ
        // from that of the single run.
        EXPECT_EQ(SetEntries(parts->set), SetEntries(whole->set));
    }
}

#endif

} // namespace
