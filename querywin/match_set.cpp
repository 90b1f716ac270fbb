// match_set.cpp: a query window's match set while the searches run. Each hit
// of a leaf is counted against the window's whole query (an or of
// and-groups); the unit enters, changes in or leaves the match set; the row
// cache is turned so that the rows on screen keep their sentences, the rows
// in view are filled, and the current row, the totals and the scroll range
// follow. Also the searches' state: running, stopped, continued, finished.
#include "querywin/match_set.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/tree_cache.h"
#include "platform/controls.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "query/search_manager.h"
#include "querywin/line_layout.h"
#include "querywin/query_menus.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/result_rows.h"
#include "querywin/rows_paint.h"
#include "shell/window_kinds.h"

#include <algorithm>
#include <cstring>

// Keeps a window's hit set, its counts and a ring of cached rows in step with one another.
// OnQuerySearchState sorts the search messages to their handlers, while each hit goes through
// OnQuerySearchHit to AddUnitToMatchSet, which alters the set first, then the counts, then the
// cache, the scroll position and the current row. EvaluateMatchSet builds the set from the query
// in one go instead. The hit and row functions find their window through CurrentQueryWindow, so a
// QueryWindowScope has to be alive around calls to them. An empty set is held as a null matchSet,
// and a row r is cached in slot r & slotMask.
QueryWindowState* CurrentQueryWindow = nullptr;

// Scopes nest: each one remembers the window that was current before it and its destructor puts
// that one back, also on an early return. A scope must therefore end in the reverse order of its
// making, as a local variable does.
QueryWindowScope::QueryWindowScope(QueryWindowState* state) : saved_(CurrentQueryWindow)
{
    CurrentQueryWindow = state;
}

QueryWindowScope::~QueryWindowScope() { CurrentQueryWindow = saved_; }

namespace {

// The cast is unchecked, so it may be used only on nodes of a query tree, which are CQUERY
// objects.
CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

// The row count follows from the display mode: three units with 2, 1 and 4 matches give 7 rows
// when each match has its own row, otherwise 3.
std::uint32_t rows_of(const QueryWindowState* state)
{
    return RowPerMatch(state->concordance) ? state->matchCount : state->unitCount;
}

// The test of hwnd comes first because a state without a window would otherwise equal a null
// ActiveQueryWindow and pass as active.
bool is_active(const QueryWindowState* state) { return state->hwnd && state->hwnd == ActiveQueryWindow; }

bool running_leaf_uses(const QueryWindowState* state, const QueryResult* record)
{
    if (!state->runningLeaves)
        return false;
    return std::any_of(state->runningLeaves->begin(), state->runningLeaves->end(),
                       [&](const CQUERY* leaf) { return leaf->UsesRecord(record); });
}

// The match set is gone: nothing to show.
void drop_match_set(QueryWindowState* state)
{
    // topChunk and currentChunk point into the set, so they are cleared along with it. The current
    // row is not touched here; the caller sets it afterwards.
    DeleteHitSet(state->matchSet);
    state->matchSet = state->topChunk = state->currentChunk = nullptr;
    state->unitCount = state->matchCount = state->rowCount = 0;
    state->topRow = state->topRowOffset = 0;
    state->topIndex = state->topMatchIndex = 0;
    ClearRowCache(state);
}

// The rows view and its window painted again.
void repaint_rows(QueryWindowState* state)
{
    // No erase is asked for, so the view isn't wiped with its background before the rows are
    // painted over it.
    if (state->rowsView)
        InvalidateRect(state->rowsView, nullptr, FALSE);
}

// The rows view from a row down: a row added after the others leaves the
// rows above it as they were painted.
void repaint_rows_from(QueryWindowState* state, std::int32_t row)
{
    if (!state->rowsView)
        return;
    // The row's distance from the top row, less the part of the top row scrolled out of sight.
    // With 60 pixels of rows above it and a topRowOffset of 5, painting starts at 55; a row that
    // begins above the view starts at 0.
    const std::int32_t y = RowOffset(state->topRow, row) - state->topRowOffset;
    const RECT below{0, std::max(y, 0), state->viewWidth, state->viewHeight};
    InvalidateRect(state->rowsView, &below, FALSE);
}

// The row shown for a unit lies within the view.
bool row_in_view(const QueryWindowState* state, std::int32_t row)
{
    // The upper bound is inclusive: with topRow 10 and rowsInView 20, rows 10 to 30 count. Step 9
    // of AddUnitToMatchSet uses the same measure when it puts the last row at topRow + rowsInView.
    return row >= state->topRow && row <= state->topRow + state->rowsInView;
}

// Tells the tree window linked in slot 0 to show the current row's tree. The
// message is sent, not posted, so the tree lives while the window takes it.
void show_row_in_linked_tree_window(QueryWindowState* state)
{
    // The linked window may have been closed since it was linked, hence the IsWindow test.
    HWND tree = state->linkedTreeWindows[0];
    if (!tree || !IsWindow(tree))
        return;
    // Context lines before the row take the first indexes of lineTrees, so the row's own tree is
    // at index contextBefore. Without a current slot the message carries null.
    TreeNode* row = state->lineTrees && state->currentSlot >= 0
                        ? state->lineTrees[state->contextBefore][state->currentSlot]
                        : nullptr;
    SendMessage(tree, LinkMessage, 104, reinterpret_cast<LPARAM>(row));
}

} // namespace

// Builds the whole set anew and replaces the old one. The chunk pointers of the top and current
// row are null afterwards, and the row cache and topRow are left as they were, so a caller that
// shows rows has to locate and fill them again.
void EvaluateMatchSet(QueryWindowState* state)
{
    DeleteHitSet(state->matchSet);
    state->matchSet = state->topChunk = state->currentChunk = nullptr;
    state->unitCount = state->matchCount = 0;
    CQUERY* root = state->evaluableQuery;
    if (root) {
        std::uint32_t count = 0, total = 0;
        HitSetChunk* value = root->EvaluateUnnegated(count, total);
        // A negated root is evaluated without its negation and then taken from the universe of
        // units. If nothing matched, the universe itself is the answer, with one match counted for
        // each unit: 500 units give unitCount and matchCount 500. If there is no universe, the
        // value is dropped and the set stays empty.
        if (root->flags & PropNegated) {
            std::uint32_t all = 0, allTotal = 0;
            HitSetChunk* universe = ReadCorpusUniverseSet(all);
            if (universe)
                CountHitSet(universe, allTotal);
            if (!value) {
                state->matchSet = universe;
                state->unitCount = state->matchCount = all;
            } else if (universe) {
                // The two totals are passed in with the universe's counts and read back as those
                // of the difference.
                state->matchSet = SubtractHitSets(universe, value, all, allTotal, count, 0);
                state->unitCount = all;
                state->matchCount = allTotal;
            } else {
                DeleteHitSet(value);
            }
        } else {
            state->matchSet = value;
            state->unitCount = count;
            state->matchCount = total;
        }
    }
    // A set without units is turned into null, because the other functions take a non-null
    // matchSet to mean that there is at least one unit.
    if (state->matchSet && state->unitCount == 0) {
        DeleteHitSet(state->matchSet);
        state->matchSet = nullptr;
        state->matchCount = 0;
    }
    if (state->matchSet && state->unitCount < 1000)
        AddOffsetArrays(state->matchSet);
    state->rowCount = rows_of(state);
    // UpdateLocationTotals takes no state, so the window is made current for it.
    QueryWindowScope scope(state);
    UpdateLocationTotals();
}

// Gives the unit this count in the current window's set: a new unit is inserted, a known one is
// changed, and count 0 removes it. Returns 1 if the set changed and 0 if there was nothing to do.
// The steps build on one another: the row shift needs the new rowCount, and filling rows needs the
// top entry located after the shift.
int AddUnitToMatchSet(SentencePosition unit, std::uint32_t count)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return 0;
    // 1. What was there before.
    const SentencePosition oldUnit = state->currentUnit;
    // Kept to work out in step 6 by how many rows the set grew or shrank.
    const std::uint32_t oldRows = state->rowCount;
    bool currentChanged = false;
    bool shifted = false;
    bool appended = false; // the unit came after every unit of the set, as in a search

    if (!state->matchSet) {
        // 2. The first unit.
        if (count == 0)
            return 0;
        state->matchSet = NewHitSet();
        if (!state->matchSet)
            return 0;
        AppendToHitSet(state->matchSet, unit, count);
        state->unitCount = 1;
        // Zero for now, since step 5 adds the count for a first unit as for the others.
        state->matchCount = 0;
        state->topChunk = state->matchSet;
        state->topIndex = state->topMatchIndex = 0;
        state->topRow = state->topRowOffset = 0;
        SetCurrentRow(0);
        RebuildVariableCombos(state);
        currentChanged = true;
    } else {
        HitSetChunk* chunk = nullptr;
        std::uint32_t index = 0;
        // The place alone: the number of entries before it is a walk of the set.
        const bool present = HitSetContains(state->matchSet, unit, chunk, index);
        if (present) {
            // 3. The unit is in the set.
            const std::uint32_t old = chunk->counts[index];
            // A unit reported again with the same count ends here, with no repaint and no
            // scrolling.
            if (old == count)
                return 0;
            if (count == 0) {
                RemoveHitSetEntry(chunk, state->matchSet, index);
                state->unitCount -= 1;
            } else {
                chunk->counts[index] = count;
                // The chunk's total stays the sum of its counts: total 12 with an entry going from
                // 2 to 5 becomes 15.
                chunk->total = chunk->total - old + count;
            }
            // The old count goes out here and the new one comes in at step 5. From 20 matches, an
            // entry going from 2 to 5 gives 18 and then 23; a removed entry adds 0.
            state->matchCount -= old;
        } else {
            // 4. A new unit.
            if (count == 0)
                return 0;
            if (!chunk)
                chunk = state->matchSet;
            // Has to be worked out before the insertion, which changes the chunk's fill. It holds
            // only for a place past the last entry of the last chunk.
            appended = !chunk->next && index >= chunk->used;
            InsertHitSetEntry(chunk, index, unit, count);
            state->unitCount += 1;
        }
    }

    // 5. The counts.
    state->matchCount += count;
    state->rowCount = rows_of(state);
    // The last unit has been removed. The steps below need a set to locate rows in, so the view is
    // emptied and brought up to date here.
    if (state->unitCount == 0) {
        drop_match_set(state);
        SetCurrentRow(0);
        UpdateLocationTotals();
        PaintLocationField();
        repaint_rows(state);
        UpdateVerticalScrollRange(state);
        UpdateRowsScrollBars();
        return 1;
    }
    UpdateLocationTotals();

    // 6. A change above the rows kept on screen turns the cache with them.
    const std::int32_t reference = std::max(state->currentRow, state->topRow) & state->slotMask;
    // The lower of the current row and the top row is the fixed point, so a current row in view
    // keeps its place on the screen. With topRow 10, currentRow 14 and a unit inserted at row 12,
    // the change is 1: topRow becomes 11 and the current row, found again in step 10, becomes 15.
    const SentencePosition held = state->slotPosition[reference];
    const std::int32_t change =
        static_cast<std::int32_t>(state->rowCount) - static_cast<std::int32_t>(oldRows);
    // An empty slot (-1) gives nothing to compare with. The change is 0 when a unit only gets
    // another count and the window shows one row per unit; the rows then keep their numbers.
    if (held != static_cast<SentencePosition>(-1) && !HitPositionBelow(held, unit) && change != 0) {
        ShiftRowCache(change);
        state->topRow = std::max(state->topRow, 0);
        shifted = true;
    }
    // The set changed under the top row's place: find it again.
    LocateFirstVisibleEntry();

    // 7. The rows in view.
    const std::int32_t wanted = state->viewHeight / std::max(state->rowHeight, 1) + 3;
    const bool read =
        FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, wanted, state->topRow, true);
    // Follows the fill, and row_in_view and step 9 below rely on its result.
    CountRowsInView();
    // A unit appended at the end (the usual hit of a search) has the last rows.
    const std::int32_t unitRow =
        appended ? static_cast<std::int32_t>(state->rowCount - (RowPerMatch(state->concordance) ? count : 1))
                 : RowOfUnit(unit, 0);
    // Only an appended unit that takes a single row and moved nothing can leave the rows above it
    // unpainted. In the other cases the whole view is painted, provided rows were read or the
    // unit's row is in view.
    if (appended && !shifted && !RowPerMatch(state->concordance) && row_in_view(state, unitRow))
        repaint_rows_from(state, unitRow);
    else if (read || row_in_view(state, unitRow))
        repaint_rows(state);

    // 8. The horizontal layout follows the rows.
    UpdateHorizontalScrollRange(state);

    // 9. The last row stays at the bottom of the view.
    const std::int32_t last = static_cast<std::int32_t>(state->rowCount) - 1;
    // After a turn the set may end before the view does. The top row is moved back so that the
    // last row is at the bottom, and if it did move, the entry is located and the rows are filled
    // again.
    if (shifted && last < state->topRow + state->rowsInView) {
        const std::int32_t before = state->topRow;
        SetTopRow(last - state->rowsInView, last, true);
        if (state->topRow != before) {
            LocateFirstVisibleEntry();
            FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, wanted, state->topRow,
                           false);
            repaint_rows(state);
        }
    }

    // 10. The current row follows its unit.
    const bool slotHoldsCurrent =
        state->currentSlot >= 0 &&
        state->slotPosition[state->currentSlot & state->slotMask] == state->currentUnit;
    // The lookup is skipped only if the current slot still holds the current unit and that unit
    // lies before the changed one, since its row number cannot have changed then. A turn of the
    // cache moves the slots but not currentSlot, which is why the slot's content is compared.
    if (!(slotHoldsCurrent && HitPositionBelow(state->currentUnit, unit))) {
        const std::int32_t row = RowOfUnit(state->currentUnit, state->currentMatchIndex);
        if (row != state->currentRow || state->currentUnit != oldUnit || !slotHoldsCurrent)
            currentChanged = true;
        SetCurrentRow(row);
    }

    // 11. The scroll range, the location field and the linked tree window.
    UpdateVerticalScrollRange(state);
    UpdateRowsScrollBars();
    if (currentChanged) {
        PaintLocationField();
        // Counts and row numbers may change without the tree changing, so the linked window is
        // told only when the current row is on another unit.
        if (state->currentUnit != oldUnit)
            show_row_in_linked_tree_window(state);
    }
    return 1;
}

// Gives the row of a unit in the current window, or a nearby row if the unit is not in the set, as
// after its removal. The result is within 0 and rowCount - 1, and is 0 when there are no rows.
// matchIndex picks the match within the unit and matters only when each match has its own row.
std::int32_t RowOfUnit(SentencePosition unit, std::uint32_t matchIndex)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || state->rowCount == 0)
        return 0;
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
    const std::uint32_t place = FindInHitSet(state->matchSet, unit, chunk, index);
    const bool present = chunk && index < chunk->used && chunk->positions[index] == unit;
    std::int64_t row = 0;
    if (!RowPerMatch(state->concordance)) {
        row = place;
        if (!present && place > 0) {
            // The row before the insertion point, unless it lies in an earlier text.
            std::uint32_t before = place - 1;
            // FindChunkOfEntry turns the number in the whole set into an index within the chunk it
            // returns, so the row below is worked out from place and not from this variable.
            HitSetChunk* at = FindChunkOfEntry(state->matchSet, before);
            const bool earlierText =
                at && before < at->used && TextOfPosition(at->positions[before]) < TextOfPosition(unit);
            // With insertion point 5, a neighbour in the same text gives row 4. If the neighbour
            // belongs to an earlier text, row 5 is taken, the first unit after the gap.
            row = earlierText ? place : place - 1;
        }
    } else {
        std::uint32_t count = 0;
        const std::uint32_t occurrence = FindHitOccurrenceIndex(state->matchSet, unit, count);
        if (present) {
            // The match index is held to the unit's last match: occurrence 7, count 3 and index 5
            // give row 9. The test for count 0 keeps the unsigned subtraction from wrapping round.
            row = static_cast<std::int64_t>(occurrence) + std::min(matchIndex, count > 0 ? count - 1 : 0);
        } else {
            row = occurrence;
            if (place > 0) {
                std::uint32_t before = place - 1;
                HitSetChunk* at = FindChunkOfEntry(state->matchSet, before);
                if (at && before < at->used && TextOfPosition(at->positions[before]) < TextOfPosition(unit))
                    row = static_cast<std::int64_t>(occurrence) + 1;
            }
        }
    }
    // An insertion point after the last unit can equal rowCount, so 5 in a set of 5 rows becomes
    // 4.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(row, 0, static_cast<std::int64_t>(state->rowCount) - 1));
}

// Empties each slot but keeps the arrays and topRow. Line layouts are deleted, while trees are
// handed to the tree cache. A new array with an entry per slot has to be reset here and turned in
// ShiftRowCache.
void ClearRowCache(QueryWindowState* state)
{
    if (!state->slotPosition)
        return;
    for (int slot = 0; slot < RowSlotCount; ++slot) {
        if (state->slotLayout && state->slotLayout[slot]) {
            DeleteLineLayout(state->slotLayout[slot]);
            state->slotLayout[slot] = nullptr;
        }
        for (int line = 0; state->lineTrees && line < state->contextLinesAllocated; ++line) {
            TreeNode** trees = state->lineTrees[line];
            if (trees && trees[slot]) {
                // ContextLineUnit finds the unit by way of the slot, so the trees are handed over
                // before the slot's position is wiped below.
                InsertIntoTreeCache(trees[slot], ContextLineUnit(state, slot, line));
                trees[slot] = nullptr;
            }
        }
        // -1 marks the slot as empty; AddUnitToMatchSet tests for it before it compares positions.
        state->slotPosition[slot] = static_cast<SentencePosition>(-1);
        state->slotMatchIndex[slot] = 0;
        state->slotMatchCount[slot] = 0;
        state->slotAnchor[slot] = 0;
        state->slotSubtext[slot] = state->slotSpeaker[slot] = state->slotFlags[slot] = 0;
        state->slotLines[slot] = 1;
        state->slotFirstFocus[slot] = state->slotLastFocus[slot] = nullptr;
        if (state->slotSelection)
            state->slotSelection[slot] = 0;
    }
}

// Turns an array of count elements by n places in either direction, in place. It moves raw bytes,
// so the elements must be plain values or pointers. A null array is passed over, which lets
// callers hand in arrays that were not allocated.
void RotateArray(void* array, std::int32_t n, std::size_t size, std::int32_t count)
{
    if (!array || count <= 0 || size == 0)
        return;
    // Brings n into 0 to count - 1, since the remainder of a negative number is negative in C++:
    // with count 8, n = -1 becomes 7.
    n %= count;
    if (n < 0)
        n += count;
    if (n == 0)
        return;
    // Element i goes to i + n: the last n come in at the front.
    auto* bytes = static_cast<unsigned char*>(array);
    // With four elements a b c d and n = 1, the turn starts at index 3 and gives d a b c.
    std::rotate(bytes, bytes + (static_cast<std::size_t>(count - n) * size),
                bytes + static_cast<std::size_t>(count) * size);
}

// Renumbers the cached rows by n: what was cached for row r is then found in the slot of row r +
// n, without being read again. Each array with an entry per slot must turn by the same n, or a row
// would show parts of another one. topRow moves too, but currentRow and currentSlot do not; the
// caller has to find those again.
void ShiftRowCache(std::int32_t n)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || n == 0)
        return;
    if (n >= RowSlotCount || n <= -RowSlotCount) {
        // Beyond what a turn of the ring can keep: the cache is emptied and
        // the next fill reads the rows again.
        ClearRowCache(state);
    } else {
        const std::int32_t count = RowSlotCount;
        RotateArray(state->slotPosition, n, sizeof *state->slotPosition, count);
        RotateArray(state->slotMatchIndex, n, sizeof *state->slotMatchIndex, count);
        for (int line = 0; line < state->contextLinesAllocated; ++line)
            RotateArray(state->lineTrees[line], n, sizeof(TreeNode*), count);
        RotateArray(state->slotLayout, n, sizeof *state->slotLayout, count);
        RotateArray(state->slotMatchCount, n, sizeof *state->slotMatchCount, count);
        RotateArray(state->slotAnchor, n, sizeof *state->slotAnchor, count);
        RotateArray(state->slotSubtext, n, 1, count);
        RotateArray(state->slotSpeaker, n, 1, count);
        RotateArray(state->slotFlags, n, 1, count);
        RotateArray(state->slotSelection, n, sizeof(std::uint32_t), count);
        RotateArray(state->slotLines, n, sizeof *state->slotLines, count);
        RotateArray(state->slotFirstFocus, n, sizeof(WordRecord*), count);
        RotateArray(state->slotLastFocus, n, sizeof(WordRecord*), count);
    }
    state->topRow += n;
    if (state->topRow < 0)
        state->topRow = 0;
    // The top row has a new number, so its chunk and indexes are looked up anew.
    LocateFirstVisibleEntry();
}

// Replaces the list of leaves still being searched, which the state owns. It is null, not empty,
// when there are none, and callers test it that way. QuerySearching is one flag shared by the
// windows, so only the active window sets it.
void RecollectRunningSearches(QueryWindowState* state)
{
    delete state->runningLeaves;
    state->runningLeaves = nullptr;
    std::vector<CQUERY*> leaves;
    CQUERY::CollectPendingLeaves(state->evaluableQuery, leaves);
    if (!leaves.empty())
        state->runningLeaves = new std::vector<CQUERY*>(std::move(leaves));
    if (is_active(state))
        QuerySearching = state->runningLeaves != nullptr;
}

// Stores the first pending leaf in preorder, or null if there is none. ResetSearchControls reads
// the stored leaf to choose its text, so this has to run before it.
CQUERY* FindIncompleteLeaf(QueryWindowState* state)
{
    state->firstIncompleteLeaf = nullptr;
    for (ABSTREE* node = state->evaluableQuery; node; node = ABSTREE::NextPreorder(node))
        if (Q(node)->IsSearchPending()) {
            state->firstIncompleteLeaf = Q(node);
            break;
        }
    return state->firstIncompleteLeaf;
}

void OnQuerySearchStarted(const SearchCell* cell)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !cell || !CQUERY::FindLeafByRecord(state->evaluableQuery, cell->record))
        return;
    RecollectRunningSearches(state);
    if (is_active(state))
        SetSearchCommandMenuText(SearchStopString, false);
    // A marker stands in for a leaf until FindIncompleteLeaf overwrites it. It is set before the
    // title and the menus are brought up to date.
    state->firstIncompleteLeaf = SearchStartedMarker;
    SetQueryWindowTitle(state);
    UpdateQueryWindowMenus(state);
}

// Fragment groups and combos are walked in step, so the i-th group belongs to the i-th combo. The
// index also advances past a missing combo, which keeps the pairs right.
void OnQuerySearchProgress(const QueryResult* record)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !record || !state->variableCombos)
        return;
    int i = 0;
    for (CQUERY* group = CQUERY::FirstFragmentGroup(state->evaluableQuery);
         group && i < state->variableComboCount; group = CQUERY::NextFragmentGroup(group), ++i) {
        HWND combo = state->variableCombos[i];
        if (!combo)
            continue;
        // A group without children is its own leaf. Its siblings are not part of it, so the walk
        // stops at once if it doesn't use the record.
        for (ABSTREE* leaf = group->firstChild ? group->firstChild : group; leaf; leaf = leaf->nextSibling) {
            if (!Q(leaf)->UsesRecord(record)) {
                if (leaf == group)
                    break;
                continue;
            }
            if (Q(leaf)->counting)
                InvalidateRect(combo, nullptr, FALSE);
            // The list is filled again only while it is open, when its contents can be seen.
            if (SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0))
                state->comboCounts[i] = CQUERY::FillFragmentCombo(group, combo);
            break;
        }
    }
}

void OnQuerySearchFinished(QueryWindowState* state)
{
    FindIncompleteLeaf(state);
    RecollectRunningSearches(state);
    // Other leaves may still be searching. The final totals, the controls and the repacking wait
    // for the last of them; the title and the menus are updated each time.
    if (!state->runningLeaves) {
        QueryWindowScope scope(state);
        UpdateLocationTotals(true);
        ResetSearchControls(1);
        RepaintLogicPanels(state);
        if (state->matchSet) {
            RepackHitSet(state->matchSet);
            // Repacking can move entries between chunks, so the places of the current row and the
            // top row are looked up again.
            SetCurrentRow(state->currentRow);
            LocateFirstVisibleEntry();
        }
    }
    SetQueryWindowTitle(state);
    SearchOwnerWindow = state->hwnd;
    UpdateQueryWindowMenus(state);
}

void OnQuerySearchHit(QueryResult* record)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !record)
        return;
    // A record still being searched is ignored unless one of this window's running leaves uses it.
    if ((record->flags & ResultSearching) && !running_leaf_uses(state, record))
        return;
    // The hit counts against the copy the window evaluates (which differs from
    // the edited query while the views are not connected).
    if (CQUERY::FindLeafByRecord(state->evaluableQuery, record)) {
        // The count is taken over the whole query, so a hit in one leaf can still give 0, and
        // AddUnitToMatchSet then leaves the unit out or removes it.
        const std::uint32_t count = CQUERY::CountHitsInTree(state->evaluableQuery, record);
        AddUnitToMatchSet(record->lastUnit, count);
    }
    if (record->prototype && record->prototype->IsSelectionList())
        RelayoutAllRows(true, false);
}

void OnSelectionUnitsChanged(QueryResult* record)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !record || !CQUERY::FindLeafByRecord(state->query, record))
        return;
    for (HitSetChunk* chunk = record->set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            // CountHitsInTree gets the record but no unit, so the unit is put into the record
            // first, as if the search had just found it.
            record->lastUnit = chunk->positions[i];
            record->lastCount = static_cast<std::uint8_t>(chunk->counts[i] & 0xFF);
            AddUnitToMatchSet(record->lastUnit, CQUERY::CountHitsInTree(state->evaluableQuery, record));
        }
    RelayoutAllRows(true, false);
}

void OnQuerySearchState(QueryWindowState* state, WPARAM code, LPARAM lparam)
{
    QueryWindowScope scope(state);
    const auto* cell = reinterpret_cast<const SearchCell*>(lparam);
    int which = static_cast<int>(code);
    // A progress message carries its real state in the cell. Other codes are the state themselves
    // and may come without a cell.
    if (code == SearchProgressCode) {
        if (!cell)
            return;
        which = cell->state;
    }
    switch (which) {
        case SearchCellStarted: OnQuerySearchStarted(cell); break;
        case SearchCellProgress:
            if (cell)
                OnQuerySearchProgress(cell->record);
            break;
        case SearchCellFinished:
            // With no leaves listed as running, the end of a search matters only if its record
            // belongs to this query.
            if (state->runningLeaves ||
                (cell && CQUERY::FindLeafByRecord(state->evaluableQuery, cell->record)))
                OnQuerySearchFinished(state);
            break;
        case static_cast<int>(ContinueSearchCode): ContinueQuerySearches(state); break;
        default: break;
    }
}

// The search command is shared by the windows, so only the active one may change it. Its text
// depends on firstIncompleteLeaf, which must be up to date.
void ResetSearchControls(int enable)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !is_active(state))
        return;
    const int id = state->firstIncompleteLeaf ? SearchContinueString : SearchDuplicateString;
    SetSearchCommandMenuText(id, false);
    ResetCommandBarSearch(id, enable == 1);
}

// Starts a job for each record not yet searched. The running leaves are collected after that, so
// that the list takes in the new searches.
void ContinueQuerySearches(QueryWindowState* state)
{
    std::vector<QueryResult*> records;
    CQUERY::CollectUnsearchedRecords(state->evaluableQuery, records);
    for (QueryResult* record : records)
        StartFragmentSearchJob(record);
    if (SearchOwnerWindow == state->hwnd)
        PressCommandBarSearch();
    RecollectRunningSearches(state);
    FindIncompleteLeaf(state);
    SetQueryWindowTitle(state);
    SetFocus(state->hwnd);
}

void StopQuerySearches(QueryWindowState* state)
{
    if (SearchJobPointer && QuerySearching) {
        // Makes this the active window first; ResetSearchControls below would otherwise return
        // without doing anything.
        ActiveQueryWindow = state->hwnd;
        VisitQueryTree(state->evaluableQuery, CQUERY::StopLeafSearch);
        FindIncompleteLeaf(state);
        QueryWindowScope scope(state);
        UpdateLocationTotals(true);
        ResetSearchControls(1);
        SetQueryWindowTitle(state);
    }
    QuerySearching = false;
}

void RepaintVariableCombos(QueryWindowState* state)
{
    for (int i = 0; state->variableCombos && i < state->variableComboCount; ++i)
        if (state->variableCombos[i])
            InvalidateRect(state->variableCombos[i], nullptr, TRUE);
}

void RepaintLogicPanels(QueryWindowState* state)
{
    for (HWND panel : state->logicPanels)
        if (panel)
            InvalidateRect(panel, nullptr, TRUE);
}
