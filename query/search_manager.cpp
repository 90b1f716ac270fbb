// search_manager.cpp: the pass over the corpus: units taken from the merged
// candidates one per step, each unit's tree loaded once for every query that
// waits for it, and queries joining and leaving the pass.
#include "query/search_manager.h"

#include "core/errors.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset_algebra.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_node.h"
#include "query/compact_match.h"
#include "query/query_registry.h"
#include "query/search_cursor.h"
#include "query/tree_prefilter.h"

#include <cstdio>

HWND SearchFrameWindow = nullptr;

namespace {

constexpr int SumCounts = 2; // the union's count rule: queries waiting add up

void free_set(HitSetChunk*& set, std::uint32_t& count, std::uint32_t& total)
{
    DeleteHitSet(set);
    set = nullptr;
    count = total = 0;
}

// Adds a copy of the candidates (the entries not yet searched) to the set.
void add_copy(HitSetChunk*& set, std::uint32_t& count, std::uint32_t& total, const HitSetChunk* candidates)
{
    HitSetChunk* copy = candidates ? CopyHitSet(nullptr, candidates) : nullptr;
    if (!copy)
        return;
    std::uint32_t copyTotal = 0;
    const std::uint32_t copyCount = CompactHitSet(copy);
    CountHitSet(copy, copyTotal);
    if (copyCount == 0) {
        DeleteHitSet(copy);
    } else if (!set) {
        set = copy;
        count = copyCount;
        total = copyTotal;
    } else {
        set = UnionHitSets(set, count, total, copy, copyCount, copyTotal, SumCounts);
    }
}

// Takes the cells out whose queries have left, brings in what joined or
// left while the cells were walked, and puts the cursor on `from` or the
// first unit after it.
void settle_changes(SearchManager* m, SentencePosition from)
{
    for (int i = DLLIST::TotalCount(m->cells) - 1; i >= 0; --i) {
        SearchCell* cell = SEARCHFRAME::At(m->cells, i);
        cell->joining = 0;
        if (cell->record)
            continue;
        SearchCell taken{};
        DLLIST::RemoveAt(m->cells, i, &taken);
        DeleteHitSet(taken.candidates);
        ReleaseCellPrefilter(&taken);
    }
    if (DLLIST::TotalCount(m->cells) == 0) {
        free_set(m->merged, m->mergedCount, m->mergedTotal);
        free_set(m->joined, m->joinedCount, m->joinedTotal);
        free_set(m->leaving, m->leavingCount, m->leavingTotal);
        m->cursor = HitCursor{};
        return;
    }
    if (!m->joined && !m->leaving)
        return;
    if (m->merged) {
        m->mergedCount = CompactHitSet(m->merged);
        CountHitSet(m->merged, m->mergedTotal);
    }
    if (m->joined) {
        if (m->merged && m->mergedCount > 0)
            m->merged = UnionHitSets(m->merged, m->mergedCount, m->mergedTotal, m->joined, m->joinedCount,
                                     m->joinedTotal, SumCounts);
        else {
            DeleteHitSet(m->merged);
            m->merged = m->joined;
            m->mergedCount = m->joinedCount;
            m->mergedTotal = m->joinedTotal;
        }
        m->joined = nullptr;
        m->joinedCount = m->joinedTotal = 0;
    }
    if (m->leaving) {
        if (m->merged && m->mergedCount > 0)
            m->merged =
                SubtractHitSets(m->merged, m->leaving, m->mergedCount, m->mergedTotal, m->leavingCount, 1);
        else
            DeleteHitSet(m->leaving);
        m->leaving = nullptr;
        m->leavingCount = m->leavingTotal = 0;
    }
    SeekWrappingCursor(m->merged, from, m->cursor);
}

// The unit a change made now takes effect from: the current one between
// steps, the next one while the current unit is being evaluated.
SentencePosition effective_unit(const SearchManager* m)
{
    return m->walking ? m->currentUnit + 1 : m->currentUnit;
}

// Ends a query's search at once; its cell leaves the list (and its
// candidates the merged set) as soon as no walk is under way.
void retire_cell(SearchManager* m, SearchCell* cell)
{
    add_copy(m->leaving, m->leavingCount, m->leavingTotal, cell->left ? cell->candidates : nullptr);
    std::uint32_t left = 0;
    FinishQuerySearch(cell, left);
    cell->record = nullptr;
    cell->leaf = nullptr;
    ReleaseCellPrefilter(cell);
    if (!m->walking)
        settle_changes(m, m->currentUnit);
}

void report_unreadable(SearchManager* m, SentencePosition unit)
{
    if (m->unreadable++ > 0)
        return; // one message a pass: a missing file would otherwise raise one per sentence
    char where[48];
    std::snprintf(where, sizeof where, "%u of text %u", SentenceOfPosition(unit), TextOfPosition(unit));
    ShowErrorf("The tree of sentence %s could not be read; the search goes on without it.", where);
}

} // namespace

void InitSearchManager(SearchManager* m)
{
    *m = SearchManager{};
    m->cells = new SEARCHFRAME();
}

SearchCell* AddQueryToManager(SearchManager* m, QueryResult* record)
{
    if (!m || !record || !m->cells)
        return nullptr;
    if (DLLIST::TotalCount(m->cells) == 0 && !m->walking)
        m->currentUnit = 0;
    // Each query waits once for each of its units.
    for (HitSetChunk* chunk = record->candidates; chunk; chunk = chunk->next) {
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            chunk->counts[i] = 1;
        chunk->total = chunk->used;
    }
    const SentencePosition from = effective_unit(m);
    SearchCell blank{};
    if (!DLLIST::Append(m->cells, &blank))
        return nullptr;
    SearchCell* cell = SEARCHFRAME::At(m->cells, DLLIST::TotalCount(m->cells) - 1);
    add_copy(m->joined, m->joinedCount, m->joinedTotal, record->candidates);
    // Changes that handlers of the cell's reports make wait until it is
    // filled, so that the cell stays where it is meanwhile.
    ++m->walking;
    RegisterSearchCell(cell, record, from);
    cell->joining = 1;
    if (cell->left == 0 && cell->record)
        retire_cell(m, cell);
    --m->walking;
    if (!m->walking)
        settle_changes(m, from);
    int index = 0;
    return FindSearchCell(m->cells, record, index);
}

int RemoveQueryFromManager(SearchManager* m, QueryResult* record)
{
    int index = 0;
    SearchCell* cell = m ? FindSearchCell(m->cells, record, index) : nullptr;
    if (!cell)
        return 0;
    retire_cell(m, cell);
    return 1;
}

void RepositionSearchCursor(SearchManager* m) { SeekWrappingCursor(m->merged, m->currentUnit, m->cursor); }

namespace {

// Cells joined by a handler are appended and never move; cells that leave
// are only marked, so the walk stays on its elements.
template <typename F>
bool any_waiting_cell(SearchManager* m, SentencePosition unit, F f)
{
    for (DLLIST* block = m->cells; block; block = block->next)
        for (int i = 0; i < block->count; ++i) {
            auto* cell = reinterpret_cast<SearchCell*>(block->Element(i));
            if (cell->record && !cell->joining && cell->nextUnit == unit && f(cell))
                return true;
        }
    return false;
}

// How the waiting queries answer for a unit.
enum class Answers {
    OnTree,   // each matched on the tree (with none, each only moves on)
    Rejected, // each answers 0: the prefilters rejected the record
    OnRecord, // each answers the count its matcher gave on the record
};

int evaluate_unit(SearchManager* m, TreeNode* tree, WordRecord* words, SentencePosition unit, Answers how,
                  int& evaluations)
{
    int matched = 0;
    ++m->walking;
    any_waiting_cell(m, unit, [&](SearchCell* cell) {
        if (tree || how != Answers::OnTree) {
            int hits = 0;
            if (how == Answers::Rejected)
                AnswerNoMatchOnUnit(cell);
            else if (how == Answers::OnRecord)
                hits = AnswerMatchOnUnit(cell, cell->recordCount);
            else
                hits = EvaluateQueryOnUnit(cell, tree, words);
            ++evaluations;
            if (hits > 0) {
                ++m->found;
                m->hits += static_cast<std::uint32_t>(hits);
                matched = 1;
            } else {
                ++m->rejected;
            }
            if (!cell->record)
                return false; // a handler took the query out of the search
        }
        if (!AdvanceSearchCell(cell) || cell->overflowed)
            retire_cell(m, cell);
        return false;
    });
    --m->walking;
    return matched;
}

// The unit's compact record, read at most once a step: none when the
// unit's tree would not be built from one.
struct UnitRecord {
    bool read = false;
    CompactTreeFile* file = nullptr;
};

CompactTreeFile* unit_record(SearchManager* m, SentencePosition unit, UnitRecord& record)
{
    if (!record.read) {
        record.read = true;
        long offset = -1;
        CompactTreeFile* file = nullptr;
        if (FindCompactTreeRecord(unit, m->files, file, offset) &&
            ReadCompactRecordNodes(file, offset, m->recordNodes))
            record.file = file;
    }
    return record.file;
}

// True when at least one query waits for the unit, each waiting query is
// one `usable` takes, and `judge` holds for every one of them on the unit's
// compact record.
template <typename Usable, typename Judge>
bool every_waiting_cell_on_record(SearchManager* m, SentencePosition unit, UnitRecord& record, Usable usable,
                                  Judge judge)
{
    bool waiting = false;
    if (any_waiting_cell(m, unit,
                         [&](const SearchCell* cell) {
                             waiting = true;
                             return !cell->leaf || !usable(cell);
                         }) ||
        !waiting)
        return false;
    CompactTreeFile* file = unit_record(m, unit, record);
    return file && !any_waiting_cell(m, unit, [&](SearchCell* cell) { return !judge(cell, file); });
}

// True when the unit's tree would be built from a compact record that the
// prefilter of every query waiting for it rejects.
bool prefilters_reject(SearchManager* m, SentencePosition unit, UnitRecord& record)
{
    return !m->noPrefilter &&
           every_waiting_cell_on_record(
               m, unit, record,
               [](const SearchCell* cell) { return TreePrefilterWorthAsking(cell->prefilter); },
               [m](const SearchCell* cell, CompactTreeFile* file) {
                   return TreePrefilterRejects(cell->prefilter, cell->leaf, file, m->recordNodes);
               });
}

// True when the unit's tree would be built from a compact record on which
// the matcher of every query waiting for it answers; each cell then holds
// its count.
bool records_answer(SearchManager* m, SentencePosition unit, UnitRecord& record)
{
    return !m->noRecordMatch &&
           every_waiting_cell_on_record(
               m, unit, record, [](const SearchCell* cell) { return cell->matcher != nullptr; },
               [m](SearchCell* cell, CompactTreeFile* file) {
                   return CompactMatchAnswers(cell->matcher, cell->leaf, file, m->recordNodes,
                                              cell->recordCount);
               });
}

} // namespace

int EvaluateUnitForQueries(SearchManager* m, TreeNode* tree, WordRecord* words, SentencePosition unit,
                           int& evaluations)
{
    return evaluate_unit(m, tree, words, unit, Answers::OnTree, evaluations);
}

void EvaluateRejectedUnit(SearchManager* m, SentencePosition unit, int& evaluations)
{
    evaluate_unit(m, nullptr, nullptr, unit, Answers::Rejected, evaluations);
}

int StepSearchManager(SearchManager* m, int& work)
{
    work = 0;
    if (!m || !m->cursor.chunk || m->mergedCount == 0)
        return 1;
    m->currentUnit = CursorUnit(m->cursor);
    int evaluations = 0;
    UnitRecord record;
    if (prefilters_reject(m, m->currentUnit, record)) {
        ++m->prefiltered;
        EvaluateRejectedUnit(m, m->currentUnit, evaluations);
    } else if (records_answer(m, m->currentUnit, record)) {
        ++m->recordMatched;
        // A tree with a hit goes into the ring as a tree matched on would;
        // it is read when the cache first shows it.
        if (evaluate_unit(m, nullptr, nullptr, m->currentUnit, Answers::OnRecord, evaluations) && TreeCache)
            InsertIntoTreeCacheLater(m->currentUnit);
    } else {
        WordRecord* words = nullptr;
        TreeNode* tree = LoadTreeAtPosition(words, m->currentUnit, nullptr, 0, m->files);
        if (tree)
            ++m->treesLoaded;
        else
            report_unreadable(m, m->currentUnit);
        const int matched = EvaluateUnitForQueries(m, tree, words, m->currentUnit, evaluations);
        if (tree) {
            if (matched && TreeCache) {
                AddTreeToCache(tree, m->currentUnit);
                InsertIntoTreeCache(tree, m->currentUnit);
            } else {
                TreeNode::DeleteTree(tree);
            }
        }
    }
    work = evaluations;
    DropHitAtCursor(m->merged, m->mergedCount, m->mergedTotal, m->cursor);
    settle_changes(m, m->currentUnit + 1);
    if (m->stopAfterUnit || m->mergedCount == 0 || !m->cursor.chunk)
        return 1;
    return 0;
}

void FreeSearchManager(SearchManager* m)
{
    if (!m)
        return;
    CloseCorpusFiles(m->files);
    // Deleting the cells finishes each query still searched; the list is
    // taken off the manager first, so a handler of those reports finds no
    // search to change.
    SEARCHFRAME* cells = m->cells;
    m->cells = nullptr;
    if (cells)
        DLLIST::DeleteList(cells);
    free_set(m->merged, m->mergedCount, m->mergedTotal);
    free_set(m->joined, m->joinedCount, m->joinedTotal);
    free_set(m->leaving, m->leavingCount, m->leavingTotal);
    m->cursor = HitCursor{};
    m->recordNodes.clear();
}

void DeleteSearchManager(SearchManager* m)
{
    FreeSearchManager(m);
    delete m;
}
