// search_cells.cpp: one query's part of the search: its candidates and
// cursor, its evaluation on a unit, its progress reports and its end.
#include "query/search_manager.h"

#include "core/errors.h"
#include "corpus/corpus_sets.h"
#include "platform/window.h"
#include "query/arrangements.h"
#include "query/compact_match.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_cursor.h"
#include "query/tree_prefilter.h"

#include <algorithm>

namespace {

constexpr unsigned OutOfMemoryInSearch = 502;
constexpr int CellsPerBlock = 16;

void report_state(SearchCell* cell, std::int32_t state)
{
    // SendMessage returns after the window has handled the report, so the window sees the cell
    // with this state.
    cell->state = state;
    if (SearchFrameWindow)
        SendMessage(SearchFrameWindow, SearchStateMessage, 0, reinterpret_cast<LPARAM>(cell));
}

// Per cent done; 100 only when every candidate is.
std::int32_t percent_done(const SearchCell* cell)
{
    // The first test also keeps a total of 0 out of the division. The product is taken in 64 bits
    // because 100 times a done above 42,949,672 overflows 32; rounding down gives 99 for 999 of
    // 1000.
    if (cell->total == 0 || cell->done >= cell->total)
        return 100;
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(cell->done) * 100 / cell->total);
}

} // namespace

SEARCHFRAME::SEARCHFRAME() : DLLIST(sizeof(SearchCell), CellsPerBlock) { ownsElements = 1; }

DLLIST* SEARCHFRAME::NewBlock() const
{
    auto* block = new SEARCHFRAME();
    if (block && block->capacity == 0) {
        DestroyAndFree(block);
        return nullptr;
    }
    return block;
}

void SEARCHFRAME::FreeItem(void* element)
{
    auto* cell = static_cast<SearchCell*>(element);
    ReleaseCellPrefilter(cell);
    // A cell with a record is ended through FinishQuerySearch, which hands the unsearched
    // candidates back and clears ResultSearching; without a record there is nobody to take them.
    if (!cell->record) {
        DeleteHitSet(cell->candidates);
        cell->candidates = nullptr;
        return;
    }
    std::uint32_t left = 0;
    FinishQuerySearch(cell, left);
}

SearchCell* SEARCHFRAME::At(DLLIST* head, int index)
{
    DLLIST* block = DLLIST::BlockOfIndex(head, index);
    return block ? reinterpret_cast<SearchCell*>(block->Element(index)) : nullptr;
}

SearchCell* FindSearchCell(SEARCHFRAME* cells, const QueryResult* record, int& index)
{
    index = 0;
    for (DLLIST* block = cells; block; block = block->next)
        for (int i = 0; i < block->count; ++i, ++index) {
            auto* cell = reinterpret_cast<SearchCell*>(block->Element(i));
            if (record && cell->record == record)
                return cell;
        }
    index = -1;
    return nullptr;
}

void RegisterSearchCell(SearchCell* cell, QueryResult* record, SentencePosition currentUnit)
{
    *cell = SearchCell{};
    cell->record = record;
    cell->leaf = record->prototype;
    cell->total = record->candidateTotal;
    cell->left = cell->leftCount = record->candidatesLeft;
    cell->candidates = record->candidates;
    // Ownership moves to the cell, so the record lets go of the set; FinishQuerySearch returns
    // what is left.
    record->candidates = nullptr;
    CQUERY::PrepareLeavesForMatching(cell->leaf);
    cell->prefilter = NewTreePrefilter(cell->leaf);
    cell->matcher = NewCompactMatcher(cell->leaf);
    cell->options = cell->leaf ? cell->leaf->options : 0;
    // A count that disagrees with the set would end the query early or never.
    std::uint32_t total = 0;
    const std::uint32_t entries = cell->candidates ? CountHitSet(cell->candidates, total) : 0;
    cell->left = entries;
    cell->leftCount = total;
    // The larger number keeps the subtraction below from wrapping. A total of 100 with 40 entries
    // left gives 60 done; 120 entries raise the total to 120 with 0 done.
    cell->total = std::max(cell->total, entries);
    cell->done = cell->total - cell->left;
    SeekWrappingCursor(cell->candidates, currentUnit, cell->cursor);
    cell->nextUnit = CursorUnit(cell->cursor);
    cell->percent = percent_done(cell);
    record->progress = static_cast<std::uint8_t>(cell->percent);
    // Each report overwrites the state, so the start goes last and the cell is left as started.
    report_state(cell, SearchCellProgress);
    report_state(cell, SearchCellStarted);
}

namespace {

// What the search keeps of a match that answered m: the overflow, the
// rejection or the hits with their report.
int take_match(SearchCell* cell, int m)
{
    // Both callers clear the flag first, so it cannot come from another query. overflowed then
    // stays up until the query ends.
    if (TooManyArrangements)
        cell->overflowed = 1;
    if (m <= 0) {
        cell->rejected++;
        return 0;
    }
    // A count past 255 stays 255: 0 would read as a removal.
    const auto count = static_cast<std::uint8_t>(std::min(m, 255));
    QueryResult* record = cell->record;
    // nextUnit is still the unit just tested, so AdvanceSearchCell has to come after this. The
    // clipped count is stored: 300 matches on a new sentence add 255 to hitCount, though 300 is
    // returned.
    AddTreeHitsToResult(record, cell->nextUnit, count);
    if (SearchFrameWindow) {
        record->lastUnit = cell->nextUnit;
        record->lastCount = count;
        SendMessage(SearchFrameWindow, SearchHitMessage, 0, reinterpret_cast<LPARAM>(record));
    }
    return m;
}

} // namespace

int EvaluateQueryOnUnit(SearchCell* cell, TreeNode* tree, WordRecord* words)
{
    CQUERY* leaf = cell->leaf;
    if (!leaf)
        return 0;
    // The store's overflow is the flag of one match: it belongs to this query alone.
    TooManyArrangements = false;
    const int m = leaf->MatchTree(tree, words);
    // The arrangements are not needed once the match is counted; freeing them per unit keeps them
    // from piling up over the search.
    FreeArrangementBlocks(leaf->arrangements);
    leaf->arrangements = nullptr;
    return take_match(cell, m);
}

int AnswerMatchOnUnit(SearchCell* cell, int count)
{
    CQUERY* leaf = cell->leaf;
    if (!leaf)
        return 0;
    // What the match leaves: its count on the leaf, no arrangements, no overflow.
    TooManyArrangements = false;
    leaf->FreeMatchArrangements();
    leaf->matchCount = count;
    return take_match(cell, count);
}

void AnswerNoMatchOnUnit(SearchCell* cell) { AnswerMatchOnUnit(cell, 0); }

void ReleaseCellPrefilter(SearchCell* cell)
{
    // The pointers are cleared so that a second release cannot free the same objects again.
    DeleteTreePrefilter(cell->prefilter);
    cell->prefilter = nullptr;
    DeleteCompactMatcher(cell->matcher);
    cell->matcher = nullptr;
}

int AdvanceSearchCell(SearchCell* cell)
{
    cell->done++;
    const std::int32_t p = percent_done(cell);
    // A report goes out when the whole per cent rises: 1000 candidates give one in ten units, not
    // one for each.
    if (p > cell->percent) {
        cell->percent = p;
        if (cell->record)
            cell->record->progress = static_cast<std::uint8_t>(p);
        report_state(cell, SearchCellProgress);
    }
    // Takes the tested unit out of the candidates and moves the cursor, so a search stopped later
    // hands back just what is untested.
    const int over = DropHitAtCursor(cell->candidates, cell->left, cell->leftCount, cell->cursor);
    if (over || cell->left == 0 || cell->done >= cell->total) {
        cell->left = 0;
        return 0;
    }
    cell->nextUnit = CursorUnit(cell->cursor);
    return 1;
}

HitSetChunk* FinishQuerySearch(SearchCell* cell, std::uint32_t& left)
{
    QueryResult* record = cell->record;
    HitSetChunk* remaining = cell->candidates;
    cell->candidates = nullptr;
    left = remaining ? CompactHitSet(remaining) : 0;
    if (remaining && left == 0) {
        DeleteHitSet(remaining);
        remaining = nullptr;
    }
    if (record) {
        record->candidatesLeft = left;
        DeleteHitSet(record->candidates);
        record->candidates = remaining;
        if (cell->leaf)
            cell->leaf->status |= StatusUnsaved;
        record->flags &= static_cast<std::uint8_t>(~ResultSearching);
        // treeCount includes hits the index gave. With none, the record becomes deferred, so
        // EvaluateQueryResult leaves it alone until that flag is cleared.
        record->flags |= record->treeCount > 0 ? ResultAnswered : ResultDeferred;
    } else {
        DeleteHitSet(remaining);
        remaining = nullptr;
    }
    // Reported once here, however many units overflowed.
    if (cell->overflowed)
        ShowStringError(OutOfMemoryInSearch);
    report_state(cell, SearchCellFinished);
    // With a record this is the set it now owns, so the caller must not free it.
    return remaining;
}
