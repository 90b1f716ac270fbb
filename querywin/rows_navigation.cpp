// rows_navigation.cpp: the current row and the scrolling of a query window's
// rows view. Rows that come into view are filled from the row cache; the
// pixels already on screen are moved rather than painted again whenever the
// view moves by less than a screenful.
#include "querywin/rows_navigation.h"

#include "platform/gdi_window.h"
#include "platform/win_messages.h"
#include "querywin/location_caret.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/query_window_menus.h"
#include "querywin/result_rows.h"
#include "querywin/rows_paint.h"
#include "querywin/unit_selection.h"
#include "shell/button_bar.h"
#include "shell/tip_popups.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Gives -1 when there are no rows, so callers that clamp to it first rule out a zero rowCount.
std::int32_t last_row(const QueryWindowState* state)
{
    return static_cast<std::int32_t>(state->rowCount) - 1;
}

// Answers in screen lines, not pixels. Only the wrapped concordance has rows taller than one line,
// and a stored count of 0 still counts as 1. Counts are kept per slot and rows share slots through
// the mask, so the answer holds only while the slot belongs to this row.
std::int32_t lines_of(const QueryWindowState* state, std::int32_t row)
{
    if (state->concordance != ConcordanceWrap || !state->slotLines || row < 0)
        return 1;
    return std::max(state->slotLines[row & state->slotMask], 1);
}

// Reads topRow and rowsInView, so both must be set before the call. It asks for three rows more
// than fit, which covers rows cut off at the edges.
void fill_rows_in_view(QueryWindowState* state, bool scrollBars)
{
    if (!state->matchSet)
        return;
    LocateFirstVisibleEntry();
    FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, state->rowsInView + 3,
                   state->topRow, scrollBars);
}

// A tip of the toolbar that waits to show over the rows goes: the rows under
// it moved.
void cancel_pending_tip() { HidePopupTip(ToolbarButtonBar, false); }

// The tree is taken from the current slot, so this must follow SetCurrentRow. The handle may
// outlive its window, hence the IsWindow test.
void tell_linked_tree_window(QueryWindowState* state)
{
    HWND tree = state->linkedTreeWindows[0];
    if (tree && IsWindow(tree))
        SendMessage(tree, LinkMessage, 104,
                    reinterpret_cast<LPARAM>(SlotMatchTree(state, state->currentSlot)));
}

// The pixels of the row text (the clip region's rectangle) and of the labels.
RECT text_rect(const QueryWindowState* state)
{
    return RECT{state->textX, 0, state->viewWidth, state->viewHeight};
}

} // namespace

// Returns true only when the current row changed. A row out of range goes to the nearest end: with
// 120 rows, 500 becomes 119.
bool GoToRow(std::int32_t row)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || state->rowCount == 0)
        return false;
    row = std::clamp(row, 0, last_row(state));
    if (row == state->currentRow) {
        EnsureCurrentRowVisible();
        PaintLocationField();
        return false;
    }
    // This works on whichever row is current, so it is called once before the change for the old
    // label and again after the scroll for the new one.
    InvalidateCurrentRowLabel(false);
    SetCurrentRow(row);
    EnsureCurrentRowVisible();
    InvalidateCurrentRowLabel(true);
    PaintLocationField();
    RefreshLocationCaret();
    tell_linked_tree_window(state);
    UpdateSpeakerMenu(state);
    UpdateSelectUnitCheck();
    return true;
}

void EnsureCurrentRowVisible()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || state->rowCount == 0)
        return;
    // No update before the scroll: the window's pending update region moves
    // with its pixels, so one paint afterwards serves both.
    const std::int32_t current = state->currentRow;
    // A top row that is partly hidden above the edge also counts as out of view.
    if (current < state->topRow || (current == state->topRow && state->topRowOffset > 0)) {
        ScrollToRow(current, current + state->rowsInView, false);
        return;
    }
    // Below the view, or only partly in it at the bottom.
    const std::int32_t bottom =
        RowOffset(state->topRow, current) - state->topRowOffset + lines_of(state, current) * state->rowHeight;
    // With 16-pixel rows, top row 10 hidden by 4 pixels and current row 29, the bottom is 19 * 16
    // - 4 + 16 = 316; a view 310 pixels high must then scroll.
    if (bottom > state->viewHeight)
        ScrollToRow(current - state->rowsInView, current, true);
}

// Brings the rows from top to bottom into view, with alignBottom choosing the edge that is lined
// up exactly. The current row stays the same.
void ScrollToRow(std::int32_t top, std::int32_t bottom, bool alignBottom)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || state->rowCount == 0)
        return;
    // Past the end the last row stands at the bottom of the view.
    if (bottom > last_row(state)) {
        bottom = last_row(state);
        top = std::min(top, bottom);
        alignBottom = true;
    }
    // Tested after the end of the list, so it has the last word: with 5 rows, a request for -3 to
    // 10 becomes 0 to 4, aligned at the top.
    if (top < 0) {
        top = 0;
        alignBottom = false;
    }
    const std::int32_t oldOffset = state->topRowOffset;
    const std::int32_t oldTop = state->topRow;
    const std::int32_t height = state->viewHeight;
    std::int32_t movement = SetTopRow(top, bottom, alignBottom);
    fill_rows_in_view(state, true);
    // The second movement is added to the first because the pixels on screen still show the
    // position before both.
    if (state->viewHeight != height) {
        // A scroll bar came or went with the fill: the view has another height.
        movement += SetTopRow(top, bottom, alignBottom);
        fill_rows_in_view(state, false);
    }
    CountRowsInView();
    if (state->rowsView && (state->topRow != oldTop || state->topRowOffset != oldOffset)) {
        const std::int32_t screenLines = state->viewHeight / std::max(state->rowHeight, 1) + 2;
        if (std::abs(movement) > screenLines) {
            InvalidateRect(state->rowsView, nullptr, FALSE);
        } else {
            // Movement counts lines, and the two offsets add the hidden part of the top row. A
            // movement of -3 with 16-pixel lines and an offset going from 0 to 6 shifts the pixels
            // by -48 - 6 = -54, upwards.
            ScrollWindowEx(state->rowsView, 0, movement * state->rowHeight - state->topRowOffset + oldOffset,
                           nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        }
    }
    SetCurrentRow(state->currentRow);
    UpdateVerticalScrollRange(state);
    UpdateVerticalScrollBar();
    cancel_pending_tip();
}

// Takes pixels, positive to move the content right or down. Each direction is cut to what is left
// to scroll, and only the distance really moved is applied to the screen.
void ScrollRowsBy(std::int32_t dx, std::int32_t dy)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet)
        return;
    if (state->vscrollMax == 0)
        dy = 0;
    if (state->hscrollMax == 0)
        dx = 0;
    std::int32_t movedY = 0;
    if (dy < 0) {
        // The content goes up: later rows come in, the last row stays at the bottom.
        std::int32_t want = -dy;
        // Pixels of content below the view; negative when the rows end above its bottom edge,
        // which then allows no movement.
        const std::int32_t below = RowOffset(state->topRow, static_cast<std::int32_t>(state->rowCount)) -
                                   state->topRowOffset - state->viewHeight;
        want = std::min(want, std::max(below, 0));
        state->topRowOffset += want;
        // Carries whole rows out of the offset, so that it stays smaller than the height of the
        // top row.
        while (state->topRow < last_row(state) &&
               state->topRowOffset >= lines_of(state, state->topRow) * state->rowHeight) {
            state->topRowOffset -= lines_of(state, state->topRow) * state->rowHeight;
            ++state->topRow;
        }
        movedY = -want;
    } else if (dy > 0) {
        // The content goes down: earlier rows come in until row 0's top.
        std::int32_t offset = state->topRowOffset - dy;
        std::int32_t row = state->topRow;
        while (offset < 0 && row > 0) {
            --row;
            // The row above may not be in the cache yet, and its line count is needed for the next
            // step.
            FillAroundTop(row);
            offset += lines_of(state, row) * state->rowHeight;
        }
        // Measured from the old top row, so it must come before topRow is replaced. From row 1
        // with offset 4 and 16-pixel rows, dy 30 stops at row 0: before is 20, offset becomes 0
        // and movedY is 20, not 30.
        const std::int32_t before = RowOffset(row, state->topRow) + state->topRowOffset;
        offset = std::max(offset, 0);
        movedY = before - offset;
        state->topRow = row;
        state->topRowOffset = offset;
    }
    std::int32_t movedX = 0;
    if (dx != 0) {
        const std::int32_t old = state->scrollX;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow.
        state->scrollX = std::clamp(state->scrollX - dx, -state->contentLeft,
                                    std::max(state->hscrollExtent - state->contentLeft, -state->contentLeft));
        movedX = old - state->scrollX;
    }
    if (movedX == 0 && movedY == 0)
        return;
    CountRowsInView();
    fill_rows_in_view(state, false);
    SetCurrentRow(state->currentRow);
    if (state->rowsView) {
        if (movedX == 0) {
            ScrollWindowEx(state->rowsView, 0, movedY, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        } else {
            const RECT text = text_rect(state);
            // Sideways movement is clipped to the text, as the labels stay in place horizontally;
            // they follow separately for the vertical part.
            ScrollWindowEx(state->rowsView, movedX, movedY, &text, &text, nullptr, nullptr, SW_INVALIDATE);
            if (movedY != 0) {
                const RECT labels{0, 0, state->textX, state->viewHeight};
                ScrollWindowEx(state->rowsView, 0, movedY, &labels, &labels, nullptr, nullptr, SW_INVALIDATE);
            }
        }
        UpdateWindow(state->rowsView);
    }
    if (movedY != 0) {
        UpdateVerticalScrollRange(state);
        UpdateVerticalScrollBar();
    } else {
        UpdateRowsScrollBars();
    }
    cancel_pending_tip();
}

// Thumb tracking falls to the default case, so dragging the thumb scrolls only on release.
void OnRowsVScroll(int code, int position)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet)
        return;
    const std::int32_t top = state->topRow;
    const std::int32_t page = std::max(state->rowsInView, 1);
    std::int32_t wanted = top;
    switch (code) {
        case SB_LINEUP: wanted = top - 1; break;
        case SB_LINEDOWN: wanted = top + 1; break;
        case SB_PAGEUP: wanted = top - page; break;
        case SB_PAGEDOWN: wanted = top + page; break;
        case SB_THUMBPOSITION:
            // The bar works in units of 2^vscrollShift rows: with a shift of 2, position 300 is
            // row 1200.
            wanted = position << state->vscrollShift;
            if (wanted == top)
                return;
            break;
        case SB_TOP: wanted = 0; break;
        case SB_BOTTOM: wanted = state->vscrollUnshifted; break;
        default: return;
    }
    wanted = std::clamp(wanted, 0, std::max(state->vscrollUnshifted, 0));
    const bool down = wanted > top;
    ScrollToRow(wanted, wanted + state->rowsInView, down);
}

void OnRowsHScroll(int code, int position)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet)
        return;
    // The distance from the content's left edge, 0 when fully left. With contentLeft 200 and
    // scrollX -50 it is 150; a next of 170 passes -20 on, and scrollX becomes -30.
    const int current = state->contentLeft + state->scrollX;
    const int next = ComputeScrollPosition(code, position, current, state->wrapWidth - 20, 4,
                                           state->hscrollExtent, state->hscrollShift, false);
    if (next < 0)
        return;
    ScrollRowsBy(current - next, 0);
}

// A y below the last row gives a number past the end, so callers must check it against rowCount.
std::int32_t RowAtY(std::int32_t y)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return 0;
    const std::int32_t height = std::max(state->rowHeight, 1);
    if (state->concordance != ConcordanceWrap)
        return (y + state->topRowOffset) / height + state->topRow;
    std::int32_t row = state->topRow;
    // Starts above the view by the hidden part of the top row. With 16-pixel lines, offset 4 and a
    // two-line top row, that row ends at 28, so y 30 falls in the next one.
    std::int32_t bottom = -state->topRowOffset;
    const auto rows = static_cast<std::int32_t>(state->rowCount);
    while (row < rows) {
        bottom += lines_of(state, row) * height;
        if (bottom > y)
            break;
        ++row;
    }
    return row;
}
