// search_manager_test_support.h: the search driver's fixture: the built
// sample corpus with its indexes, a headless frame window that logs the
// driver's reports (and may act on them), and records made from fragments
// with their candidates from the index stage or from a list of units.
#pragma once

#include "query/built_corpus.h"

#include "core/charset_compare.h"
#include "corpus/hitset.h"
#include "corpus/user_options.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_manager.h"
#include "support/fragment_oracle.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct RecordDeleter {
    void operator()(QueryResult* record) const
    {
        DestroyQueryResult(record);
        delete record;
    }
};
using RecordPtr = std::unique_ptr<QueryResult, RecordDeleter>;

// One report the frame received.
struct SearchReport {
    UINT message;
    std::int32_t state;    // +53: the cell's state
    QueryResult* record;   // the record reported on
    SentencePosition unit; // +54: lastUnit
    std::uint8_t count;    // +54: lastCount
};

inline HitSetChunk* MakeUnitSet(const std::vector<SentencePosition>& units)
{
    if (units.empty())
        return nullptr;
    HitSetChunk* set = NewHitSet();
    for (SentencePosition unit : units)
        AppendToHitSet(set, unit, 1);
    return set;
}

inline std::map<SentencePosition, std::uint32_t> SetEntries(const HitSetChunk* set)
{
    std::map<SentencePosition, std::uint32_t> entries;
    for (; set; set = set->next)
        for (std::uint32_t i = 0; i < set->used; ++i)
            entries[set->positions[i]] = set->counts[i];
    return entries;
}

// Searches the fragment over the units in one pass of the manager (its
// switches as the caller set them after InitSearchManager, which this
// calls: the prefilter and the match on the record as asked); the record
// is kept in `records`. The units hit.
inline std::vector<SentencePosition> SearchUnitsInOnePass(const char* fragment,
                                                          const std::vector<SentencePosition>& units,
                                                          std::vector<RecordPtr>& records,
                                                          SearchManager& manager, bool prefilter,
                                                          bool recordMatch)
{
    auto* record = new QueryResult{};
    records.emplace_back(record);
    record->colourSlot = -1;
    record->prototype = CQUERY::ConstructLeaf(
        QueryFragment, nullptr, ReadTreeText(fragment, TreeModeFragment).release(), FragmentTree);
    record->candidates = MakeUnitSet(units);
    record->candidatesLeft = record->candidateTotal = static_cast<std::uint32_t>(units.size());
    record->flags = ResultSearching;
    InitSearchManager(&manager);
    manager.noPrefilter = !prefilter;
    manager.noRecordMatch = !recordMatch;
    AddQueryToManager(&manager, record);
    for (int step = 0; step < 1000; ++step) {
        int work = 0;
        if (StepSearchManager(&manager, work))
            break;
    }
    FreeSearchManager(&manager);
    std::vector<SentencePosition> hit;
    for (const auto& [unit, count] : SetEntries(record->set))
        hit.push_back(unit);
    return hit;
}

// Everything of a pass that must not depend on how the driver reaches its
// answers (the prefilter, the match on the record), and its reads apart.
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
    std::vector<std::pair<SentencePosition, std::string>> ring; // oldest first, when the caller reads it
    std::uint32_t found = 0, rejected = 0, hits = 0;
    // Only for the comparison of reads:
    std::uint32_t treesLoaded = 0, prefiltered = 0, recordMatched = 0;

    bool operator==(const PassOutcome& o) const
    {
        return cells == o.cells && work == o.work && units == o.units && reports == o.reports &&
               results == o.results && ring == o.ring && found == o.found && rejected == o.rejected &&
               hits == o.hits;
    }
};

// Searches the records in one pass of the manager (made and switched by the
// caller), one query joining every `joinEvery` steps (all at the start when
// 0); `reports` are those the frame received meanwhile. Frees the manager.
inline PassOutcome RunSharedPass(SearchManager& manager, const std::vector<QueryResult*>& records,
                                 const std::vector<SearchReport>& reports, int joinEvery)
{
    auto index_of = [&records](const QueryResult* record) {
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i] == record)
                return static_cast<int>(i);
        return -1;
    };
    PassOutcome out;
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
            cells.emplace_back(index_of(c->record), c->done, c->rejected, c->left, c->leftCount, c->percent,
                               c->state, c->nextUnit);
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
    out.recordMatched = manager.recordMatched;
    FreeSearchManager(&manager);
    for (const SearchReport& r : reports)
        out.reports.emplace_back(r.message, r.state, index_of(r.record), r.unit, r.count);
    for (const QueryResult* record : records)
        out.results.emplace_back(SetEntries(record->set), record->treeCount, record->hitCount,
                                 record->candidatesLeft, record->flags, record->progress,
                                 record->prototype ? record->prototype->matchCount : -1);
    return out;
}

// The driver's fixture over any built corpus; a suite opens its corpus once
// (OpenCorpus) in its SetUpTestSuite.
class SearchOnBuiltCorpus : public HeadlessTest {
protected:
    // Opens the corpus in `folder` with the trees of every `step`-th sentence.
    static void OpenCorpus(const std::string& folder, int step)
    {
        corpus_ = std::make_unique<BuiltCorpus>();
        opened_ = corpus_->Open(folder, step, why_);
    }
    static void TearDownTestSuite() { corpus_.reset(); }

    void SetUp() override
    {
        HeadlessTest::SetUp();
        setUp_ = true;
        ASSERT_TRUE(opened_) << why_;
        ASSERT_GT(corpus_->positions.size(), 40u);
        savedOptions_ = NewQueryOptionWord();
        savedComparison_ = ComparisonOptions;
        SetNewQueryOptionWord(1);
        errors_ = std::make_unique<ErrorServiceDouble>();
        RegisterRecorderClasses();
        SearchFrameWindow =
            CreateRecorder("Frame", 0, 0, 0, 100, 100, nullptr, 0,
                           [this](HWND, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
                               OnReport(message, lparam);
                               return std::nullopt;
                           });
    }
    void TearDown() override
    {
        // A derived fixture may skip (no corpus) before this fixture's SetUp.
        if (!setUp_)
            return;
        SearchFrameWindow = nullptr;
        records_.clear();
        errors_.reset();
        SetNewQueryOptionWord(savedOptions_);
        ComparisonOptions = savedComparison_;
        HeadlessTest::TearDown();
    }

    void OnReport(UINT message, LPARAM lparam)
    {
        if (message == SearchStateMessage) {
            const auto* cell = reinterpret_cast<const SearchCell*>(lparam);
            reports.push_back({message, cell->state, cell->record, 0, 0});
        } else if (message == SearchHitMessage) {
            auto* record = reinterpret_cast<QueryResult*>(lparam);
            reports.push_back({message, -1, record, record->lastUnit, record->lastCount});
        } else {
            return;
        }
        if (onReport)
            onReport(reports.back());
    }

    // A record of the fragment whose candidates are the units given, or with
    // none given the index stage's candidates.
    QueryResult* Record(const char* fragment, const std::vector<SentencePosition>* units = nullptr)
    {
        TreePtr tree = ReadTreeText(fragment, TreeModeFragment);
        auto* record = new QueryResult{};
        records_.emplace_back(record);
        record->colourSlot = -1;
        record->progress = 100;
        record->prototype = CQUERY::ConstructLeaf(QueryFragment, nullptr, tree.release(), FragmentTree);
        std::uint32_t count = 0, total = 0;
        if (units) {
            record->candidates = MakeUnitSet(*units);
            count = static_cast<std::uint32_t>(units->size());
        } else {
            record->candidates =
                CollectFragmentCandidates(record->prototype->searchCopy, count, total,
                                          static_cast<int>(record->prototype->options), nullptr, 1);
        }
        record->candidatesLeft = record->candidateTotal = count;
        record->progress = 0;
        record->flags = ResultSearching;
        return record;
    }

    // What the brute-force matcher finds in every tree of the corpus, with
    // counts as the record keeps them.
    static std::map<SentencePosition, std::uint32_t> BruteForceAnswer(const QueryResult* record)
    {
        std::map<SentencePosition, std::uint32_t> answer;
        const CQUERY* leaf = record->prototype;
        for (std::size_t i = 0; i < corpus_->trees.size(); ++i) {
            const OracleResult r = MatchFragmentByBruteForce(leaf->searchCopy, corpus_->trees[i].get(),
                                                             static_cast<int>(leaf->options));
            if (r.count > 0 && !r.tooMany)
                answer[corpus_->positions[i]] = static_cast<std::uint32_t>(std::min(r.count, 255));
        }
        return answer;
    }

    // Steps the manager to the end of its pass; the units stepped, in order.
    static std::vector<SentencePosition> RunPass(SearchManager& manager,
                                                 std::function<void(int)> beforeStep = {})
    {
        std::vector<SentencePosition> stepped;
        for (int step = 0; manager.cursor.chunk && manager.mergedCount > 0 && step < 100000; ++step) {
            if (beforeStep)
                beforeStep(step);
            int work = 0;
            const bool over = StepSearchManager(&manager, work) != 0;
            stepped.push_back(manager.currentUnit);
            if (over)
                break;
        }
        return stepped;
    }

    static SentencePosition Unit(std::size_t i) { return corpus_->positions[i]; }

    static inline std::unique_ptr<BuiltCorpus> corpus_;
    static inline bool opened_ = false;
    static inline std::string why_;

    std::vector<SearchReport> reports;
    std::function<void(const SearchReport&)> onReport;
    std::unique_ptr<ErrorServiceDouble> errors_;

private:
    std::vector<RecordPtr> records_;
    int savedOptions_ = 0;
    std::uint8_t savedComparison_ = 0;
    bool setUp_ = false;
};

#ifdef VORLAN_SAMPLE_CORPUS
class SearchOnSampleCorpus : public SearchOnBuiltCorpus {
protected:
    static void SetUpTestSuite() { OpenCorpus(VORLAN_SAMPLE_CORPUS, 1); }
};
#endif
