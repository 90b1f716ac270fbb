// location_bar.cpp: the query window's own painting around its rows view:
// the location bar at the bottom (where the current row is, and the totals
// of units and matches), the logic area's caption row and splitter, and the
// focus of the rows view, which shows the scroll ranges and the caret.
#include "querywin/rows_paint.h"

#include "core/format.h"
#include "corpus/corpus_description.h"
#include "corpus/text_codes.h"
#include "platform/caret.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "querywin/match_set.h"
#include "querywin/query_menus.h"
#include "querywin/query_window.h"
#include "shell/button_bar.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/view_resources.h"
#include "shell/window_kinds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The total that the rows stand for is drawn in kCountingColour and the other in kOtherColour;
// PaintLocationBar swaps them by RowPerMatch.
constexpr COLORREF kCountingColour = RGB(0, 0, 0);
constexpr COLORREF kOtherColour = RGB(128, 129, 128);
// Client x positions of the texts and the right ends of their redrawn parts. The parts do not
// overlap, so redrawing one leaves its neighbours alone. location_caret.cpp has its own kCodeX and
// kRowX, which must stay equal to these or the caret stands beside the characters.
constexpr int kCodeX = 5;
constexpr int kRowX = 113;
constexpr int kFieldEnd = 172;
constexpr int kSentenceEnd = 94;
constexpr int kUnitTotalX = 194;
constexpr int kUnitTotalEnd = 251;
constexpr int kMatchTotalX = 272;
constexpr int kMatchTotalEnd = 330;
constexpr int kCaptionRowHeight = 22;
constexpr int kCaretHeight = 14;
// 30 milliseconds, so at most about 33 drawings of the totals a second while a search runs.
constexpr std::int64_t kTotalsFrameNs = 30'000'000;

void paint_bar_now(QueryWindowState* state, const RECT& part);

// A changed part of the bar is drawn at once rather than invalidated: hits
// change the totals many times a second while a search runs, and a paint of
// the query window would draw its frame again each time.
void invalidate_bar(QueryWindowState* state, int left, int right)
{
    if (!state->hwnd)
        return;
    RECT r{left, state->locationBar.top, right, state->locationBar.bottom};
    // A hidden or minimised window, or a bar without height, has nothing to draw on now; the part
    // is only marked for a later paint.
    if (!IsWindowVisible(state->hwnd) || IsIconic(state->hwnd) ||
        state->locationBar.bottom <= state->locationBar.top) {
        InvalidateRect(state->hwnd, &r, FALSE);
        return;
    }
    paint_bar_now(state, r);
}

void format_thousands(char* buffer, std::size_t size, unsigned long n) { FormatThousands(n, buffer, size); }

void draw_bar_text(HDC dc, int x, int y, const char* text)
{
    TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

// Copies the picture unscaled from its top left corner, cut to the smaller of the two heights. A
// picture that has no DC draws nothing.
void blit_shared(HDC dc, int index, int x, int y, int height)
{
    const SharedBitmap& picture = SharedBitmaps[index];
    if (picture.dc)
        BitBlt(dc, x, y, picture.width, std::min(height, picture.height), picture.dc, 0, 0, SRCCOPY);
}

} // namespace

void UpdateLocationTotals(bool now)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // Both shown totals already match the counts, so repeated calls without new hits cost no
    // drawing.
    if (state->shownUnitTotal == static_cast<std::int64_t>(state->unitCount) &&
        state->shownMatchTotal == static_cast<std::int64_t>(state->matchCount))
        return;
    // A search adds hits in microseconds: drawing the totals at every hit
    // would take most of its time. They are drawn a frame at a time, and
    // once more when the search ends or stops; the first find shows at once.
    const std::int64_t clock = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
    // After a drawing at 0 ms, calls at 10 and 20 ms return here and one at 31 ms draws the hits
    // gathered since. A skipped call leaves the shown totals behind, so the last hits appear only
    // through a later call: one with `now`, one after the 30 ms, or one made when no search runs.
    if (!now && state->runningLeaves && state->shownUnitTotal > 0 &&
        clock - state->totalsDrawnAt < kTotalsFrameNs)
        return;
    state->totalsDrawnAt = clock;
    if (state->shownUnitTotal != static_cast<std::int64_t>(state->unitCount)) {
        // The number and its text are stored before invalidate_bar, which may paint from them
        // straight away.
        state->shownUnitTotal = state->unitCount;
        format_thousands(state->unitTotalText, sizeof state->unitTotalText, state->unitCount);
        invalidate_bar(state, kUnitTotalX, kUnitTotalEnd);
    }
    if (state->shownMatchTotal != static_cast<std::int64_t>(state->matchCount)) {
        state->shownMatchTotal = state->matchCount;
        format_thousands(state->matchTotalText, sizeof state->matchTotalText, state->matchCount);
        invalidate_bar(state, kMatchTotalX, kMatchTotalEnd);
    }
}

void PaintLocationField()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    if (!state->matchSet) {
        // With -1 in all three, the next match set writes its texts again even if it starts at the
        // same place.
        state->shownText = state->shownSentence = -1;
        state->shownRow = -1;
        invalidate_bar(state, kCodeX, kFieldEnd);
        return;
    }
    if (state->currentText != state->shownText) {
        state->shownText = state->currentText;
        if (!FormatTextCode(state->textCodeText, sizeof state->textCodeText, state->currentText, false))
            state->textCodeText[0] = '\0';
        invalidate_bar(state, kCodeX, state->sentenceX);
    }
    if (state->currentSentence != state->shownSentence) {
        state->shownSentence = state->currentSentence;
        // SentenceNumberFormat is used as a printf format for a single int, so it must hold
        // exactly one such conversion.
        std::snprintf(state->sentenceText, sizeof state->sentenceText,
                      SentenceNumberFormat[0] ? SentenceNumberFormat : "%d", state->currentSentence);
        invalidate_bar(state, state->sentenceX, kSentenceEnd);
    }
    if (state->currentRow != state->shownRow) {
        state->shownRow = state->currentRow;
        format_thousands(state->rowText, sizeof state->rowText,
                         static_cast<unsigned long>(state->currentRow) + 1);
        // The row is counted from 0 but shown from 1. rowText may contain separators, so the
        // digits are counted on a plain copy: row 1233 is shown as 1234 and gives rowDigits 4.
        char plain[16];
        state->rowDigits =
            std::snprintf(plain, sizeof plain, "%lu", static_cast<unsigned long>(state->currentRow) + 1);
        invalidate_bar(state, kRowX, kFieldEnd);
    }
}

void PaintLocationBar(HDC dc)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    const RECT& bar = state->locationBar;
    // With a logic area open the pictures start 4 pixels lower and the text 2 pixels lower: for a
    // bar top of 500 both are at 504, otherwise the pictures are at 500 and the text at 502.
    const int lower = state->logicHeight ? 4 : 0;
    const int height = bar.bottom - bar.top - lower;
    blit_shared(dc, CaptionBarBitmap, 0, bar.top + lower, height);
    const int endWidth = SharedBitmaps[CaptionEndBitmap].width;
    // The end picture sits at the right edge of the window, but in a narrow window it stops at the
    // end of the bar picture instead of covering it.
    const int endX = std::max(SharedBitmaps[CaptionBarBitmap].width, state->clientWidth - endWidth);
    blit_shared(dc, CaptionEndBitmap, endX, bar.top + lower, height);
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (state->font)
        SelectObject(dc, state->font);
    const int y = bar.top + 2 + lower / 2;
    SetTextColor(dc, kCountingColour);
    if (!state->matchSet || state->unitCount == 0) {
        draw_bar_text(dc, kCodeX, y, "empty");
    } else {
        draw_bar_text(dc, kCodeX, y, state->textCodeText);
        draw_bar_text(dc, state->sentenceX, y, state->sentenceText);
        draw_bar_text(dc, kRowX, y, state->rowText);
    }
    // With a row for each match the match total is the one that counts rows, otherwise the unit
    // total is.
    const bool perMatch = RowPerMatch(state->concordance);
    SetTextColor(dc, perMatch ? kOtherColour : kCountingColour);
    draw_bar_text(dc, kUnitTotalX, y, state->unitTotalText);
    SetTextColor(dc, perMatch ? kCountingColour : kOtherColour);
    draw_bar_text(dc, kMatchTotalX, y, state->matchTotalText);
    RestoreDC(dc, saved);
}

namespace {
void paint_bar_now(QueryWindowState* state, const RECT& part)
{
    HDC dc = GetDC(state->hwnd);
    if (!dc) {
        InvalidateRect(state->hwnd, &part, FALSE);
        return;
    }
    // PaintLocationBar draws the whole bar, and this clip keeps the drawing to the changed part.
    // The pictures are painted again under the text, which wipes out the old digits, as the text
    // itself has a transparent background.
    IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
    // PaintLocationBar takes its window from CurrentQueryWindow and not from a parameter, so
    // `state` has to be made current first.
    QueryWindowScope scope(state);
    PaintLocationBar(dc);
    ReleaseDC(state->hwnd, dc);
}
} // namespace

void PaintQueryWindowFrame(HDC dc)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    HBRUSH grey = LightGreyBrush ? LightGreyBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    // The grey goes under the bar first, because the pictures leave a strip uncovered between them
    // in a wide window and above them when the logic area is open.
    FillRect(dc, &state->locationBar, grey);
    PaintLocationBar(dc);
    if (!state->logicHeight)
        return;
    // The band above the logic area and its caption row.
    const int top = state->logicArea.top;
    RECT band{0, state->locationBar.bottom, state->clientWidth, top};
    FillRect(dc, &band, grey);
    RECT caption{0, top, state->clientWidth, top + kCaptionRowHeight};
    FillRect(dc, &caption, grey);
    // Draw3DEdge receives only the DC; its rectangle is handed over in ScratchRect, which is set
    // anew right before each call.
    ScratchRect = caption;
    Draw3DEdge(dc);
    if (state->bothPanels) {
        FillRect(dc, &state->splitter, grey);
        ScratchRect = state->splitter;
        Draw3DEdge(dc);
    }
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (state->font)
        SelectObject(dc, state->font);
    SetTextColor(dc, RGB(0, 0, 0));
    int rightCaptionX = state->bothPanels ? state->splitter.right + 4 : 4;
    if (!state->bothPanels) {
        // One panel: the split box that reveals the other.
        const SharedBitmap& split = SharedBitmaps[SplitBoxBitmap];
        // The picture holds two boxes side by side: the left half is drawn at the right edge of
        // the window, the right half at the left edge. If it is 20 wide and the window 800, the
        // box at the right starts at x 788.
        const int half = split.width / 2;
        const bool atRight = state->splitFraction <= 0.5f;
        const int x = atRight ? state->clientWidth - half - 2 : 2;
        if (split.dc)
            BitBlt(dc, x, top + 2, half, split.height, split.dc, atRight ? 0 : half, 0, SRCCOPY);
        state->revealWindowSpot = RECT{x, top + 2, x + half, top + 2 + split.height};
        // Moves the caption clear of the split box, from x 4 to x 18.
        if (!atRight)
            rightCaptionX += 14;
    }
    // At a fraction of 0 only this caption is drawn and at 1 only the other one; in between both
    // are.
    if (state->splitFraction < 1.0f) {
        int limit = state->bothPanels ? state->splitter.left : state->clientWidth;
        if (state->toolbar && state->toolbar->left > 0)
            limit = std::min(limit, state->toolbar->left - 2);
        // A nested save, so that the clip that cuts this caption 2 pixels before the toolbar does
        // not also cut the other caption.
        const int clipSaved = SaveDC(dc);
        IntersectClipRect(dc, 0, top, limit, top + kCaptionRowHeight);
        // The length is given by hand, here and for the other caption, and must change with the
        // wording.
        TextOut(dc, 4, top + 4, "Query in logic", 14);
        RestoreDC(dc, clipSaved);
    }
    if (state->splitFraction > 0.0f)
        TextOut(dc, rightCaptionX, top + 4, "Query as a regular structure", 28);
    RestoreDC(dc, saved);
    PaintQueryWindowToolbar(state, dc);
}

void SetRowsViewFocus(bool focused)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    state->rowsViewFocused = focused ? 1 : 0;
    InvalidateCurrentRowLabel(false);
    if (focused) {
        // A new caret is hidden until ShowCaret, so without a location position it exists but
        // stays unseen. It belongs to the query window, not to the rows view, because the bar is
        // drawn there.
        CreateCaret(state->hwnd, nullptr, 1, kCaretHeight);
        if (state->caretPosition >= 0)
            ShowCaret(state->hwnd);
    } else {
        DestroyCaret();
    }
    // Posted, not sent, so the scroll bars are updated after the focus change has been dealt with.
    PostMessage(state->hwnd, UpdateScrollBarsMessage, 0, 0);
}
