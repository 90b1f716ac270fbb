// query_window_layout.cpp: where the parts of a query window stand: the
// logic area below, the location bar above it with the variable combo boxes,
// the rows view filling the rest; the columns of the rows at the window's
// scale and the shared pictures of their labels; the top row kept so that
// the last row never leaves the bottom of the view.
#include "querywin/query_window_layout.h"

#include "corpus/corpus_description.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/scrollbar.h"
#include "query/cquery.h"
#include "query/highlight.h"
#include "query/query_registry.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/result_rows.h"
#include "shell/button_bar.h"
#include "shell/display_text.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/font_table.h"
#include "shell/view_resources.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstring>

// Almost all of the layout works on CurrentQueryWindow and returns early when there is none.
// SetScale turns a scale into row metrics, places the columns and takes a share of that scale's
// label picture. LayoutQueryWindow divides the client area from the bottom up, then refills the
// rows before it updates scroll ranges, scroll bars and combo boxes, since each step uses what the
// earlier ones stored. RefillVisibleRows and SetTopRow together keep topRow and topRowOffset, the
// number of pixels of the top row hidden above the view.
const std::int32_t ScaleRowHeights[8] = {13, 15, 16, 18, 20, 21, 23, 27};
const std::int32_t ScaleBaseWidths[8] = {66, 90, 95, 102, 113, 125, 134, 149};
const std::int32_t ScaleUnitWidths[8] = {13, 15, 17, 19, 21, 23, 25, 29};

namespace {

// The location bar's height, the logic area's caption row and the band above it.
constexpr int kLocationBarHeight = 20;
constexpr int kCaptionRowHeight = 22;
constexpr int kLogicBand = 5;
// The smallest room the rows keep beside the logic area.
constexpr int kRowsReserve = 107;
constexpr int kComboMinWidth = 50;
constexpr int kComboMaxWidth = 150;
constexpr int kComboItemHeight = 14;

// The shared pictures of the row labels, one per scale.
struct ScalePicture {
    HDC dc;
    HBITMAP bitmap;
    // The bitmap the DC held when it was created; it must be selected back before the DC and the
    // picture's bitmap are deleted.
    HGDIOBJ previous;
    // How many windows share the picture; the last one to release it frees the GDI objects.
    int references;
};
ScalePicture scale_pictures[ScaleCount];

// A scroll bar set and drawn only when its range or position changes: hits
// set both many times a second while a search runs.
// Where the bar's thumb is drawn now; empty when the bar is not shown.
RECT scroll_thumb(HWND window, int bar)
{
    const platform::ScrollBarState* values = platform::FindScrollBarState(window, bar);
    const RECT place = platform::WindowScrollBarRect(window, bar);
    if (!values || IsRectEmpty(&place))
        return RECT{};
    return platform::LayoutScrollBar(place, bar == SB_VERT, *values).thumb;
}

// While a search adds rows the range grows with every hit, but the thumb
// moves by a pixel only every few hundred rows: the bar is drawn again only
// when its thumb moves or the bar appears or goes.
void set_scroll_bar(HWND window, int bar, int maximum, int position)
{
    int low = 0, high = 0;
    GetScrollRange(window, bar, &low, &high);
    if (low == 0 && high == maximum && GetScrollPos(window, bar) == position)
        return;
    const bool shown = high > low;
    // The bar appears or goes here, so there is no thumb to compare: the range is stored without
    // drawing and the position call does the drawing.
    if (shown != (maximum > 0)) {
        SetScrollRange(window, bar, 0, maximum, FALSE);
        SetScrollPos(window, bar, position, TRUE);
        return;
    }
    // The old thumb has to be measured before the new values are stored, because scroll_thumb
    // works from the values currently held for the window. Both setters pass FALSE so that the
    // comparison alone decides about drawing.
    const RECT before = scroll_thumb(window, bar);
    SetScrollRange(window, bar, 0, maximum, FALSE);
    SetScrollPos(window, bar, position, FALSE);
    const RECT after = scroll_thumb(window, bar);
    if (!EqualRect(&before, &after))
        platform::PaintWindowScrollBar(window, bar);
}

int bitmap_width(int index)
{
    // Without a loaded bitmap the fixed widths 331 and 13 keep the combo box layout working.
    return SharedBitmaps[index].bitmap ? SharedBitmaps[index].width : (index == CaptionBarBitmap ? 331 : 13);
}

// The picture of one band of labels: label, subtext, speaker, speaker with a
// recording and matches boxes, side by side.
void draw_label_band(const QueryWindowState* state, HDC dc, int band)
{
    // The bands are stacked in one bitmap: at row height 16, band 2 covers y 32 to 48.
    const int top = band * state->rowHeight;
    const int bottom = top + state->rowHeight;
    // An eighth of the row height, but at least one pixel: 13 gives 1, 16 gives 2 and 27 gives 3.
    const int bevel = std::max(state->rowHeight / 8, 1);
    const bool raised = band == 0;
    HBRUSH fill = band == 2 ? SelectionBrush : LightGreyBrush;
    HGDIOBJ oldBrush = SelectObject(dc, fill ? fill : GetStockObject(LTGRAY_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    int x = 0;
    auto box = [&](int width) {
        DrawBevelFrame(dc, x, top, x + width, bottom, raised, bevel);
        x += width;
    };
    box(state->baseWidth);
    box(state->unitWidth);
    box(state->unitWidth);
    // box() moves x on, so the left edge of the recording box is kept for the ellipse drawn after
    // it.
    const int ellipseLeft = x;
    box(state->unitWidth);
    const int inset = std::max(state->rowHeight / 8, 1) + bevel;
    // With a null brush the ellipse is only an outline and the box behind it stays visible; the
    // fill brush is selected again for the last box.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, ellipseLeft + inset, top + inset, ellipseLeft + state->unitWidth - inset, bottom - inset);
    SelectObject(dc, fill ? fill : GetStockObject(LTGRAY_BRUSH));
    box(state->unitAndHalf);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void move_window(HWND window, int x, int y, int width, int height)
{
    if (window)
        MoveWindow(window, x, y, std::max(width, 0), std::max(height, 0), TRUE);
}

std::int32_t row_lines(const QueryWindowState* state, std::int32_t row)
{
    // Outside wrapped display each row is one line high. In wrapped display the count comes from a
    // slot chosen by masking the row number, so distant rows can share a slot; SetTopRow therefore
    // fills the rows near its target before it relies on their heights. A count of zero is taken
    // as one line.
    if (state->concordance != ConcordanceWrap || !state->slotLines)
        return 1;
    return std::max(state->slotLines[row & state->slotMask], 1);
}

std::int32_t rows_to_fill(const QueryWindowState* state)
{
    // Three more than the whole rows that fit, to cover partly visible rows: a view of 400 with
    // rows of 16 gives 28. A row height of zero is taken as 1 to avoid dividing by zero.
    return state->viewHeight / std::max(state->rowHeight, 1) + 3;
}

} // namespace

HDC ScalePictureDc(std::int32_t scale)
{
    return scale >= 0 && scale < ScaleCount ? scale_pictures[scale].dc : nullptr;
}

void ReleaseScalePicture(QueryWindowState* state)
{
    // A row height of zero means no scale has been set yet, so the window holds no share to give
    // back.
    if (!state || state->scale < 0 || state->scale >= ScaleCount || !state->rowHeight)
        return;
    ScalePicture& picture = scale_pictures[state->scale];
    if (picture.references <= 0)
        return;
    if (--picture.references > 0)
        return;
    if (picture.dc) {
        // GDI does not delete a bitmap that is still selected into a DC, so the former one goes
        // back first.
        SelectObject(picture.dc, picture.previous);
        DeleteDC(picture.dc);
    }
    if (picture.bitmap)
        DeleteObject(picture.bitmap);
    picture = ScalePicture{};
}

void MakeScalePicture()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    ScalePicture& picture = scale_pictures[state->scale];
    // The share is counted before the test, so a window joining a finished picture returns here
    // without drawing anything.
    if (picture.references++ > 0 && picture.dc)
        return;
    picture.references = 1;
    HDC windowDc = GetDC(state->hwnd);
    picture.dc = CreateCompatibleDC(windowDc);
    // Room for every box of a band: the label, three unit boxes and the matches box.
    const int width = state->baseWidth + 3 * state->unitWidth + state->unitAndHalf;
    // The bitmap is made from the window's DC because a new memory DC holds a monochrome bitmap
    // and would yield a monochrome one. At scale 2 it measures 95 + 3 * 17 + 25 = 171 by 48
    // pixels.
    picture.bitmap = CreateCompatibleBitmap(windowDc, width, 3 * state->rowHeight);
    ReleaseDC(state->hwnd, windowDc);
    if (!picture.dc || !picture.bitmap) {
        if (picture.dc)
            DeleteDC(picture.dc);
        if (picture.bitmap)
            DeleteObject(picture.bitmap);
        // The window keeps its share; its labels are then drawn without pictures.
        picture = ScalePicture{nullptr, nullptr, nullptr, 1};
        return;
    }
    picture.previous = SelectObject(picture.dc, picture.bitmap);
    for (int band = 0; band < 3; ++band)
        draw_label_band(state, picture.dc, band);
}

void SetScale(std::int32_t scale)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // The old share must be released while state->scale still names it; after the next line the
    // count of another picture would be lowered.
    ReleaseScalePicture(state);
    state->scale = std::clamp(scale, 0, ScaleCount - 1);
    state->rowHeight = ScaleRowHeights[state->scale];
    // The baseline stands at five sixths of the row height: 18 gives 15.
    state->baseline = state->rowHeight * 5 / 6;
    state->baseWidth = ScaleBaseWidths[state->scale];
    state->unitWidth = ScaleUnitWidths[state->scale];
    // The unit widths in the table are odd, so the half is rounded up and the one and a half units
    // below are rounded down: 17 gives 9 and 25.
    state->halfUnit = (state->unitWidth + 1) >> 1;
    state->unitAndHalf = state->unitWidth * 3 / 2;
    state->twoUnits = state->unitWidth * 2;
    LayoutRowColumns();
    MakeScalePicture();
    // The label's sentence number stands right-aligned before the label's end.
    const int digits = std::max(SentenceNumberDigits, 1);
    // An information context is enough, as text is only measured here and nothing is drawn.
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int zero = 0;
    if (dc) {
        HFONT font = CreateFontIndirect(&FontTable[StyleFontEntry(state->scale, false, false)].description);
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SIZE size{};
        GetTextExtentPoint32(dc, "0", 1, &size);
        zero = size.cx;
        if (font) {
            // The font is deselected before it is deleted, since a selected font must not be
            // destroyed.
            SelectObject(dc, old);
            DeleteObject(font);
        }
        DeleteDC(dc);
    }
    // Five pixels stay free at the label's right end. With a base width of 95, four digits and a
    // zero 7 pixels wide, the number starts at 95 - 28 - 5 = 62.
    state->numberX = state->baseWidth - zero * digits - 5;
    // This position assumes 8 pixels a digit at every scale: four digits give 62.
    state->sentenceX = 94 - 8 * digits;
}

void LayoutRowColumns()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // Columns are placed from left to right, and a hidden one adds no width, so its x equals that
    // of the next column. At scale 2 with subtext, speaker and matches shown, they start at 95,
    // 112 and 129, and the parse unit column at 154.
    int x = state->baseWidth;
    state->subtextX = x;
    if (state->showSubtext)
        x += state->unitWidth;
    state->speakerX = x;
    if (state->showSpeaker)
        x += state->unitWidth;
    state->matchesX = x;
    if (state->showMatches)
        x += state->unitAndHalf;
    state->parseUnitX = x;
    state->textX = state->showParseUnit ? x + state->parseUnitWidth + 4 : x;
    // The state owns both clip regions, and they depend on the column positions just set, so the
    // old ones are deleted and new ones made.
    if (state->textClip)
        DeleteObject(state->textClip);
    if (state->parseUnitClip)
        DeleteObject(state->parseUnitClip);
    // The right edge is never less than textX, so a view narrower than the columns gives an empty
    // region instead of a reversed one.
    state->textClip =
        CreateRectRgn(state->textX, 0, std::max(state->viewWidth, state->textX), state->viewHeight);
    state->parseUnitClip =
        CreateRectRgn(state->parseUnitX, 0, state->parseUnitX + state->parseUnitWidth + 4, state->viewHeight);
    // Line breaks depend on this width, which is why wrapped rows are broken again right after it
    // changes. It is kept at 1 or more.
    state->wrapWidth = std::max(state->clientWidth - state->textX - VScrollWidth, 1);
    if (state->concordance == ConcordanceWrap)
        RewrapAllRows();
    UpdateHorizontalScrollRange(state);
    UpdateRowsScrollBars();
}

void SizeRowsView(std::int32_t width, std::int32_t height)
{
    QueryWindowState* state = CurrentQueryWindow;
    // A height of zero or less keeps the previous view size and clip regions.
    if (!state || height <= 0)
        return;
    state->viewWidth = width;
    state->viewHeight = height;
    if (state->textClip)
        DeleteObject(state->textClip);
    if (state->parseUnitClip)
        DeleteObject(state->parseUnitClip);
    state->textClip = CreateRectRgn(state->textX, 0, std::max(width, state->textX), height);
    state->parseUnitClip =
        CreateRectRgn(state->parseUnitX, 0, state->parseUnitX + state->parseUnitWidth + 4, height);
}

void LayoutQueryWindow()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    const int width = state->clientWidth;
    const int height = state->clientHeight;
    // 1. The logic area's height.
    state->logicHeight = std::min(state->logicHeightWanted, height - kRowsReserve);
    // With a client height of 300 and 250 wanted, the area gets 193. At a height of 110 only 3
    // would be left, and anything under 10, negative results included, drops the area altogether.
    if (state->logicHeight < 10)
        state->logicHeight = 0;
    const int logicTop = height - state->logicHeight;
    // 2. The logic panels.
    state->bothPanels = 0;
    state->splitter = RECT{};
    state->revealWindowSpot = RECT{};
    if (!state->logicHeight) {
        for (HWND panel : state->logicPanels)
            if (panel)
                ShowWindow(panel, SW_HIDE);
        state->logicArea = RECT{};
        state->logicBand = RECT{};
        PlaceQueryToolbar(0);
    } else {
        // splitFraction is the right panel's share of the width. At width 800 and 0.25, right is
        // 200, so the left panel gets 598, the right one 198 and the splitter spans 598 to 601.
        // Within 10 pixels of either end, one panel takes the full width and the other is hidden.
        const int right = static_cast<int>(static_cast<float>(width) * state->splitFraction);
        const int panelTop = logicTop + kCaptionRowHeight;
        const int panelHeight = state->logicHeight - kCaptionRowHeight;
        int leftWidth = 0;
        int rightWidth = 0;
        if (right < width - 10 && right < 10) {
            leftWidth = width;
        } else if (right < width - 10) {
            leftWidth = width - right - 2;
            rightWidth = right - 2;
            state->bothPanels = 1;
            state->splitter = RECT{leftWidth, logicTop - 1, leftWidth + 3, height};
        } else {
            rightWidth = width;
        }
        if (state->logicPanels[0]) {
            move_window(state->logicPanels[0], 0, panelTop, leftWidth, panelHeight);
            ShowWindow(state->logicPanels[0], leftWidth > 0 ? SW_SHOW : SW_HIDE);
        }
        if (state->logicPanels[1]) {
            move_window(state->logicPanels[1], width - rightWidth, panelTop, rightWidth, panelHeight);
            ShowWindow(state->logicPanels[1], rightWidth > 0 ? SW_SHOW : SW_HIDE);
        }
        state->logicArea = RECT{0, logicTop, width, height};
        state->logicBand = RECT{0, logicTop - kLogicBand, width, logicTop - 1};
        PlaceQueryToolbar(leftWidth);
    }
    // 3. The location bar and the rows view above it.
    const int rowsEnd = state->logicHeight ? logicTop - kLogicBand : height;
    // With a client height of 600 and a logic area of 150, the rows end at 445 and the bar starts
    // at 425, which is also the height of the rows view. The limit at zero covers windows too low
    // for the bar.
    const int barTop = std::max(rowsEnd - kLocationBarHeight, 0);
    state->locationBar = RECT{0, barTop, width, rowsEnd};
    move_window(state->rowsView, 0, 0, width, barTop);
    state->wrapWidth = std::max(width - state->textX - VScrollWidth, 1);
    RewrapAllRows();
    // 4. The first layout shows the unit asked for and focuses the rows.
    if (state->firstLayoutPending) {
        state->firstLayoutPending = 0;
        if (UnitToShowFirst != static_cast<SentencePosition>(-1) && state->matchSet) {
            const std::int32_t row = RowOfUnit(UnitToShowFirst, 0);
            SetCurrentRow(row);
            // The row asked for is put near the middle: row 100 with 28 rows to fill gives a top
            // row of 86. RefillVisibleRows below corrects this near the end of the list.
            state->topRow = std::max(row - rows_to_fill(state) / 2, 0);
            LocateFirstVisibleEntry();
        }
        // The request is global, so it is cleared once used and cannot steer the first layout of
        // another window.
        UnitToShowFirst = static_cast<SentencePosition>(-1);
        // The message is posted, not sent, so it is handled only after this layout has finished.
        if (state->rowsView)
            PostMessage(state->hwnd, WM_SETFOCUS, 0, 0);
    }
    // 5. Rows, scroll ranges and combo boxes.
    CountRowsInView();
    RefillVisibleRows();
    UpdateHorizontalScrollRange(state);
    UpdateVerticalScrollRange(state);
    // Only with the horizontal range up to date is it known that there is nothing to scroll; the
    // anchor is then centred before the bars take their position from scrollX.
    if (state->hscrollMax == 0)
        CentreAnchorColumn();
    UpdateRowsScrollBars();
    PlaceVariableCombos();
    for (int i = 0; state->variableCombos && i < state->variableComboCount; ++i)
        if (state->variableCombos[i] && SendMessage(state->variableCombos[i], CB_GETDROPPEDSTATE, 0, 0))
            RedropComboList(state->variableCombos[i]);
}

void PlaceQueryToolbar(std::int32_t leftWidth)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->toolbar)
        return;
    ButtonBar* bar = state->toolbar;
    const int top = state->clientHeight - state->logicHeight + (kCaptionRowHeight - bar->buttonHeight) / 2;
    if (!state->logicHeight || leftWidth <= 0) {
        // Without a left panel the toolbar is parked wholly beyond the left edge instead of being
        // hidden.
        ButtonBar::SetPosition(bar, -bar->totalWidth - 32, top, 0);
        return;
    }
    // Room for the split box at the right end of the caption with one panel.
    ButtonBar::SetPositionFromRight(bar, leftWidth - (state->bothPanels ? 3 : 15), top);
}

void PlaceVariableCombos()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->variableCombos || state->variableComboCount <= 0)
        return;
    const int n = state->variableComboCount;
    const int left = bitmap_width(CaptionBarBitmap) + 2;
    const int room = state->clientWidth - bitmap_width(CaptionEndBitmap) - 5 - bitmap_width(CaptionBarBitmap);
    // With a client width of 900 and the fallback bitmap widths, room is 551, so four combos get
    // 137 pixels each. Twelve would get 45, which is raised to 50.
    int each = std::clamp(room / n, kComboMinWidth, kComboMaxWidth);
    // The clamp would give 50 even with no room at all, so this case is set to zero, which hides
    // the combos.
    if (room / n < 1)
        each = 0;
    const int end = state->clientWidth - bitmap_width(CaptionEndBitmap) - 3;
    int x = left;
    for (int i = 0; i < n; ++i) {
        HWND combo = state->variableCombos[i];
        if (!combo)
            continue;
        int width = each;
        // Widths raised to the minimum can run past the end, so a combo is cut off there. Of
        // twelve combos at 50 from x 333 to the end at 884, eleven fit and the last is left with 1
        // pixel and hidden.
        if (i == n - 1 || x + width > end)
            width = std::min(width, end - x);
        const int items = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
        if (each == 0 || width < 18) {
            ShowWindow(combo, SW_HIDE);
        } else {
            // The height given to a drop-down combo box includes its list, hence 14 pixels per
            // item plus 29: three items give 71.
            MoveWindow(combo, x, state->locationBar.top, width, kComboItemHeight * items + 29, TRUE);
            ShowWindow(combo, SW_SHOW);
        }
        x += width;
    }
}

void DrawComboProgress(HDC dc, const RECT* rect, int percent, COLORREF colour, HBRUSH background)
{
    RECT r = *rect;
    HBRUSH fill = CreateSolidBrush(colour);
    if (percent <= 0) {
        FillRect(dc, &r, background);
    } else if (percent >= 100) {
        FillRect(dc, &r, fill);
    } else {
        // A rectangle from 333 to 473 at 30 percent is split at 375, where the black line is
        // drawn.
        const int split = r.left + (r.right - r.left) * percent / 100;
        RECT done{r.left, r.top, split, r.bottom};
        RECT rest{split, r.top, r.right, r.bottom};
        FillRect(dc, &done, fill);
        FillRect(dc, &rest, background);
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, split, r.top, nullptr);
        LineTo(dc, split, r.bottom);
        SelectObject(dc, old);
    }
    // Only the brush created here is deleted; the background brush remains the caller's.
    DeleteObject(fill);
}

void DrawVariableComboItem(const DRAWITEMSTRUCT* item)
{
    // Neither 0 nor -1 is a usable item pointer, so such an item is left undrawn.
    if (!item || item->itemData == 0 || item->itemData == static_cast<ULONG_PTR>(-1))
        return;
    auto* leaf = reinterpret_cast<CQUERY*>(item->itemData);
    const QueryResult* record = leaf->record;
    // An item without a record, or with a slot outside the colour table, is drawn in mid grey.
    const int slot = record ? record->colourSlot : NoColourSlot;
    COLORREF colour =
        slot >= 0 && slot < ResultColourCount ? QueryColours[slot] & 0xFFFFFF : RGB(128, 128, 128);
    // An item that is not counting has its colour mixed with white to set it apart.
    if (!leaf->counting)
        colour = MixColours(colour, RGB(255, 255, 255)) & 0xFFFFFF;
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        HBRUSH background = leaf->counting && SelectionBrush ? SelectionBrush : LightGreyBrush;
        DrawComboProgress(dc, &r, record ? record->progress : 0, colour,
                          background ? background : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
        if (leaf->label)
            DrawDisplayText(dc, r.left + 3, r.top + 1, leaf->label,
                            static_cast<int>(std::strlen(leaf->label)));
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        if (item->itemState & ODS_SELECTED) {
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
        }
    }
    // The frame comes after the fill, which would otherwise paint over it. When the focus leaves,
    // the same frame is drawn in light grey.
    if (item->itemAction & ODA_FOCUS) {
        HBRUSH frame = (item->itemState & ODS_FOCUS) && SelectionBrush ? SelectionBrush : LightGreyBrush;
        if (frame)
            FrameRect(dc, &r, frame);
    }
}

void RefillVisibleRows()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet)
        return;
    // This sets the chunk and indexes for topRow that the fill below starts from.
    LocateFirstVisibleEntry();
    FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, rows_to_fill(state), state->topRow,
                   false);
    CountRowsInView();
    const std::int32_t last = static_cast<std::int32_t>(state->rowCount) - 1;
    // The list ends inside the view, so its last row is aligned with the bottom: with 100 rows,
    // top row 90 and 20 in view, 99 is less than 110. The aligned case of SetTopRow works from the
    // bottom row alone and does not use its first argument.
    if (last < state->topRow + state->rowsInView) {
        const std::int32_t before = state->topRow;
        const std::int32_t offset = state->topRowOffset;
        SetTopRow(last - state->rowsInView, last, true);
        // A second fill is needed only if the alignment moved the top, since the first one started
        // at the old row.
        if (state->topRow != before || state->topRowOffset != offset) {
            LocateFirstVisibleEntry();
            FillResultRows(state->topChunk, state->topIndex, state->topMatchIndex, rows_to_fill(state),
                           state->topRow, false);
        }
    }
}

void CentreAnchorColumn()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    if ((state->concordance & 3) == 0) {
        state->scrollX = 0;
        return;
    }
    // With a wrap width of 600 and a focus span of 40 the anchor stands at 320. The inner max
    // keeps the clamp's bounds in order when the width is as small as 1.
    const std::int32_t a =
        std::clamp((state->focusSpan + state->wrapWidth) >> 1, 2, std::max(state->wrapWidth - 2, 2));
    // contentLeft is at least the anchor's offset, so scrollX plus contentLeft, used as the scroll
    // bar position, does not become negative here.
    state->contentLeft = std::max(state->contentLeft, a);
    state->scrollX = -a;
    state->contentRight = std::max(state->contentRight, state->wrapWidth - a);
}

void FillAroundTop(std::int32_t row)
{
    QueryWindowState* state = CurrentQueryWindow;
    // Only wrapped rows differ in height, so other displays need no fill before they are measured.
    if (!state || state->concordance != ConcordanceWrap || !state->matchSet)
        return;
    std::int32_t count = rows_to_fill(state);
    // Rows before the start are taken off the count: row -4 with 28 to fill becomes 24 rows from
    // row 0.
    if (row < 0) {
        count += row;
        row = 0;
    }
    if (count <= 0)
        return;
    std::uint32_t index = 0, match = 0;
    HitSetChunk* chunk = LocateRow(&index, &match, row);
    FillResultRows(chunk, index, match, count, row, false);
}

// Walks up from *row as long as whole rows fit, leaves the topmost fitting row in *row and returns
// the unused pixels. In a view of 100 with rows of 16, starting at row 50, six rows fit: *row
// becomes 45, the height 96 and the result 4. If not even the first row fits, *row ends one past
// it, which SetTopRow tests for.
std::int32_t BackUpRows(std::int32_t* row, std::int32_t* height)
{
    QueryWindowState* state = CurrentQueryWindow;
    std::int32_t left = state ? state->viewHeight : 0;
    if (!state)
        return 0;
    std::int32_t r = *row;
    while (r >= 0) {
        const std::int32_t h = row_lines(state, r) * state->rowHeight;
        if (h > left)
            break;
        left -= h;
        --r;
    }
    *row = r + 1;
    if (height)
        *height = state->viewHeight - left;
    return left;
}

std::int32_t SetTopRow(std::int32_t top, std::int32_t bottom, bool alignBottom)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return 0;
    const std::int32_t oldTop = state->topRow;
    if (!alignBottom) {
        FillAroundTop(top);
        if (!(state->topRowOffset > 0 && top == oldTop + 1))
            state->topRow = top;
        state->topRowOffset = 0;
    } else {
        // The heights above the bottom row must be known before backing up. With 25 rows to a view
        // and bottom row 100, this fills 74 to 101.
        FillAroundTop(bottom - state->viewHeight / std::max(state->rowHeight, 1) - 1);
        std::int32_t fitted = bottom;
        const std::int32_t left = BackUpRows(&fitted, nullptr);
        if (fitted > bottom) {
            // The bottom row alone is taller than the view.
            state->topRow = bottom;
            state->topRowOffset = 0;
        } else if (left > 0 && fitted > 0) {
            // The leftover pixels show the lower part of one more row. With 4 left over above row
            // 45 and rows of 16, the top row is 44 with 12 pixels hidden.
            state->topRow = fitted - 1;
            state->topRowOffset = row_lines(state, fitted - 1) * state->rowHeight - left;
        } else {
            state->topRow = fitted;
            state->topRowOffset = 0;
        }
    }
    // An empty list arrives here with a bottom row of -1, which becomes the top row above and is
    // put back to 0.
    if (state->topRow < 0) {
        state->topRow = 0;
        state->topRowOffset = 0;
    }
    CountRowsInView();
    // The result counts lines, not pixels, and ignores topRowOffset. It is positive when the top
    // moves to an earlier row: from 10 to 7 with single-line rows gives 3.
    std::int32_t movement = 0;
    for (std::int32_t r = std::min(oldTop, state->topRow); r < std::max(oldTop, state->topRow); ++r)
        movement += row_lines(state, r);
    return state->topRow < oldTop ? movement : -movement;
}

void UpdateRowsScrollBars()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->rowsView)
        return;
    UpdateVerticalScrollBar();
    const bool focused = state->rowsViewFocused != 0;
    // A maximum of zero takes the bar away, so the horizontal bar shows only while the rows have
    // the focus. Adding contentLeft makes the left end of the content position 0.
    set_scroll_bar(state->rowsView, SB_HORZ, focused ? state->hscrollMax : 0,
                   (state->scrollX + state->contentLeft) >> state->hscrollShift);
}

void UpdateVerticalScrollBar()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->rowsView)
        return;
    // Wrapped display keeps its vertical bar even without the focus. The position is shifted down,
    // so vscrollMax has to be in the same units: row 70000 with a shift of 2 is position 17500.
    const bool shown = state->rowsViewFocused || state->concordance == ConcordanceWrap;
    set_scroll_bar(state->rowsView, SB_VERT, shown ? state->vscrollMax : 0,
                   state->topRow >> state->vscrollShift);
}
