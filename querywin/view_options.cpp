// view_options.cpp: switching the concordance mode of a query window. A
// switch within the modes of one row per unit (off, word wrap) or within
// those of one row per match (left, centre, right) only lays the cached rows
// out again; a switch between them counts the rows anew and keeps the
// current unit current.
#include "querywin/view_options.h"

#include "corpus/hitset.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/result_rows.h"
#include "querywin/rows_paint.h"
#include "shell/window_kinds.h"

#include <algorithm>

void RebuildRows(bool reevaluate)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    const SentencePosition topUnit = state->topChunk && state->topIndex < state->topChunk->used
                                         ? state->topChunk->positions[state->topIndex]
                                         : 0;
    const std::uint32_t topMatch = state->topMatchIndex;
    if (reevaluate)
        EvaluateMatchSet(state);
    else
        state->rowCount = RowPerMatch(state->concordance) ? state->matchCount : state->unitCount;
    state->contentLeft = state->contentRight = state->focusSpan = 0;
    state->currentRow = 0;
    if (state->matchSet) {
        const std::int32_t current = RowOfUnit(state->currentUnit, state->currentMatchIndex);
        const std::int32_t top = RowOfUnit(topUnit, topMatch);
        if (current >= top + state->rowsInView) {
            SetTopRow(current - state->rowsInView, current, true);
        } else if (current >= top) {
            state->topRow = top;
            state->topRowOffset = 0;
        } else {
            SetTopRow(current, current + state->rowsInView, false);
        }
        state->currentRow = current;
    } else {
        state->topRow = state->topRowOffset = 0;
    }
    RefillVisibleRows();
    LocateFirstVisibleEntry();
    UpdateVerticalScrollRange(state);
    UpdateVerticalScrollBar();
    if (state->matchSet)
        FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, state->rowsInView + 3,
                       state->topRow, true);
    RelayoutAllRows(true, !reevaluate);
    SetCurrentRow(state->currentRow);
    PaintLocationField();
    if (!state->matchSet)
        state->scrollX = RowPerMatch(state->concordance) ? -(state->wrapWidth / 2) : 0;
    else if (HWND tree = state->linkedTreeWindows[0]; tree && IsWindow(tree))
        SendMessage(tree, LinkMessage, 104,
                    reinterpret_cast<LPARAM>(SlotMatchTree(state, state->currentSlot)));
    if (state->rowsView)
        InvalidateRect(state->rowsView, nullptr, FALSE);
    InvalidateRect(state->hwnd, nullptr, FALSE);
}

void SetConcordance(std::int32_t mode)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || mode < ConcordanceOff || mode > ConcordanceWrap || mode == state->concordance)
        return;
    // Without focus groups there is no match to centre on.
    if (RowPerMatch(mode) && !state->focusGroupCount)
        return;
    const bool wasPerMatch = RowPerMatch(state->concordance);
    state->concordance = mode;
    if (wasPerMatch == RowPerMatch(mode)) {
        RelayoutAllRows(false, true);
        RefillVisibleRows();
    } else {
        RebuildRows(false);
        if (HWND tree = state->linkedTreeWindows[0]; tree && IsWindow(tree))
            PostMessage(tree, LinkMessage, 108, 0);
    }
    CountRowsInView();
    UpdateVerticalScrollRange(state);
    UpdateVerticalScrollBar();
    UpdateLocationTotals();
    // The totals change colour with the mode.
    state->shownUnitTotal = state->shownMatchTotal = -1;
    UpdateLocationTotals();
    InvalidateRect(state->hwnd, nullptr, FALSE);
}
