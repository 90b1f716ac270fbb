// map_mouse.cpp: the mouse in a map's outline and table pane: choosing rows
// and columns, dragging a column's right border (its width; with Shift the
// next column gives up what it gains, so the pair keeps its width), dragging
// the edge between the outline and the table, grabbing the pane to scroll it,
// and the focus cycle of Tab.
#include "cmap/map_window.h"
#include "cmap/var_v.h"
#include "corpus/user_options.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "shell/draw_resources.h"
#include "shell/frame_window.h"
#include "shell/tip_popups.h"
#include "shell/toolbar_windows.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <vector>

namespace {

// Limits for each column on its own. In a drag with Shift they hold for the neighbour as well.
constexpr int kMinWidth = 20, kMaxWidth = 250;     // a column's width
constexpr int kMinOutline = 40, kMaxOutline = 400; // the table's left edge
// In milliseconds, as SetTimer takes it: how long the button must stay down on a row before the
// drag timer fires.
constexpr UINT kDragStartDelay = 200;
constexpr int kTitleTipsOption = 32; // the display option of tips over tags and titles
constexpr UINT kTitleTipDelay = 300;

} // namespace

// Like DrawDragLine this draws in XOR mode, so a line is removed by drawing it again with the same
// x and the same dotted value. Column borders use the dotted pen, the table's edge the solid one.
void MapWindow::DrawPaneLine(int x, bool dotted)
{
    HDC dc = GetDC(view);
    if (!dc)
        return;
    const int mode = SetROP2(dc, R2_XORPEN);
    HPEN own = dotted ? CreatePen(PS_DOT, 1, RGB(192, 192, 192)) : nullptr;
    HGDIOBJ old = SelectObject(dc, own ? own : (WhitePen3 ? WhitePen3 : GetStockObject(WHITE_PEN)));
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, viewHeight);
    SelectObject(dc, old);
    // A pen can be deleted only once it is no longer selected. Only the pen made here is deleted,
    // as the others are shared.
    if (own)
        DeleteObject(own);
    SetROP2(dc, mode);
    ReleaseDC(view, dc);
}

// Notes the column's left edge and width and starts the drag. The records stay unchanged until
// EndColumnResize, and the moves in between change only dragWidth and the line.
void MapWindow::BeginColumnResize(int x, int column)
{
    (void)x;
    // The x at which the first column starts in the pane, moved left by the horizontal scroll
    // offset.
    const int base = tableLeft + 2 - offset;
    QueryRecord* record = ColumnAt(columns, column);
    if (!record)
        return;
    dragColumn = column;
    dragColumnLeft = base + ColumnOffset(columns, column);
    dragWidth = static_cast<int>(record->width);
    pairColumn = nullptr;
    int next = column;
    // Without a visible column to the right there is no partner, and the column is resized alone
    // even with Shift held.
    if (dragShift && NextVisibleColumn(columns, next)) {
        pairColumn = ColumnAt(columns, next);
        pairTotal = dragWidth + static_cast<int>(pairColumn->width);
    }
    dragMode = 15;
    dragLine = dragColumnLeft + dragWidth;
    BeginDragCapture(view, 15, LoadCursor(nullptr, IDC_SIZEWE), nullptr);
    DrawPaneLine(dragLine, true);
}

void MapWindow::TrackColumnResize(int x)
{
    int width = std::clamp(x - dragColumnLeft, kMinWidth, kMaxWidth);
    // The neighbour's width is limited too, and this width follows from it. With a total of 120
    // and 110 asked for, the neighbour would get 10, is held at 20, and this column becomes 100.
    if (pairColumn)
        width = pairTotal - std::clamp(pairTotal - width, kMinWidth, kMaxWidth);
    // Leaves when the line would not move, which saves a needless erase and redraw.
    if (dragColumnLeft + width == dragLine)
        return;
    DrawPaneLine(dragLine, true);
    dragWidth = width;
    dragLine = dragColumnLeft + width;
    DrawPaneLine(dragLine, true);
}

void MapWindow::EndColumnResize()
{
    // The line has to go before the table is repainted, or drawing it again later would leave a
    // mark.
    DrawPaneLine(dragLine, true);
    QueryRecord* record = ColumnAt(columns, dragColumn);
    bool changed = false;
    if (record && static_cast<int>(record->width) != dragWidth) {
        record->width = static_cast<std::uint32_t>(dragWidth);
        // The neighbour gets the rest of the total fixed at the press, so the pair's sum is kept
        // exactly.
        if (pairColumn)
            pairColumn->width = static_cast<std::uint32_t>(pairTotal - dragWidth);
        changed = true;
    }
    // Both the window's own mode and the shared DragMode are cleared before ReleaseCapture, which
    // sends WM_CAPTURECHANGED. That message then finds no drag under way.
    dragMode = 0;
    DragMode = 0;
    pairColumn = nullptr;
    dragColumn = -1;
    if (CursorBeforeDrag)
        SetCursor(CursorBeforeDrag);
    ReleaseCapture();
    if (!changed)
        return;
    if (view) {
        const RECT table{tableLeft, 0, viewWidth, viewHeight};
        InvalidateRect(view, &table, FALSE);
    }
    // The pane and its scroll bar are laid out here only when FitSplitterToTable returns false.
    if (!FitSplitterToTable()) {
        LayoutTablePane();
        UpdateHorizontalScrollBar();
    }
}

void MapWindow::EndBoundaryDrag()
{
    DrawPaneLine(dragLine, false);
    dragMode = 0;
    DragMode = 0;
    // The inverse of the 2 pixels by which the first column stands right of tableLeft.
    const int left = dragLine - 2;
    if (left != tableLeft) {
        // The width test also guards the division below against a table of width 0.
        if (dragShift && tableRight > tableLeft) {
            // The table keeps its right end: every column is scaled to the room left.
            const int room = splitter + largestOffset - GetSystemMetrics(SM_CXVSCROLL) - left;
            // The factor is the new room over the old width, so it must be worked out before
            // tableLeft changes. A room of 300 for a table 200 wide scales by 1.5.
            RescaleColumnWidths(columns, room, static_cast<double>(room) / (tableRight - tableLeft));
        }
        tableLeft = left;
        // Taken from the widths as they now are, since rescaled columns need not fill the room
        // exactly.
        tableRight = tableLeft + VisibleWidth(columns);
        FitSplitterToTable();
        LayoutTablePane();
        UpdateHorizontalScrollBar();
        if (view)
            InvalidateRect(view, nullptr, FALSE);
        UpdateMenus();
    }
    if (CursorBeforeDrag)
        SetCursor(CursorBeforeDrag);
    ReleaseCapture();
}

void MapWindow::OnDragOver(int x)
{
    int column = -1;
    const int base = tableLeft + 2 - offset;
    ColumnAtX(columns, x, column, base, tableLeft + 5, viewWidth);
    // At -2 the selected column stays as it is. Other results, -1 among them, go on to
    // SelectColumn.
    if (column == -2)
        return;
    // Repaints at once, so that the mark follows the mouse during the drag.
    if (SelectColumn(column, false) && view)
        UpdateWindow(view);
}

LRESULT MapWindow::OnTableMouse(UINT message, WPARAM wparam, LPARAM lparam)
{
    const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
    const int h = headingHeight, L = tableLeft, base = tableLeft + 2 - offset;
    // With a heading of 20, rows of 16 and firstRow 10, y = 53 gives (53 - 20 - 1) / 16 = 2, so
    // row 12. At y == h the division truncates -1 to 0 and gives the first row. In the heading the
    // result is -1.
    const int r = y >= h ? (y - h - 1) / RowHeight() + firstRow : -1;
    const bool onRow = r >= 0 && r < rowCount;
    switch (message) {
        case WM_MOUSEMOVE:
            if (!(wparam & MK_LBUTTON)) {
                // A column's title in a tip over its heading cell, when tips are on.
                if ((DisplayOptions & kTitleTipsOption) && y < h && x > L && !dragMode) {
                    int column = -1;
                    // Inside this condition r is the column's record and hides the row number of
                    // the same name.
                    if (const QueryRecord* r = ColumnAtX(columns, x, column, base, L + 5, viewWidth);
                        r && r->title) {
                        int width = 0;
                        const int left = base + ColumnOffsetAndWidth(columns, column, width) + 3;
                        const RECT cell{left, 0, left + width - 3, h};
                        ShowPopupTip(view, false, r->title, &cell, true, kTitleTipDelay);
                    }
                }
                return 0;
            }
            // Mode 5, begun in the table, scrolls both ways. Mode 6, begun in the outline, keeps
            // the offset and scrolls only rows.
            if (dragMode == 5 || dragMode == 6) {
                const int before = rowCount;
                const int nextOffset = dragMode == 5 ? press.x - x + pressOffset : offset;
                // Both positions are computed from the press and not from the last move, so
                // rounding does not add up. Pulling the mouse up by two row heights moves the
                // first row on by two.
                ScrollTo(nextOffset, (press.y - y) / RowHeight() + pressFirst);
                // Scrolling can change the number of rows. Shifting the starting row by the
                // difference keeps later moves in step with the new numbering.
                pressFirst += rowCount - before;
            } else if (dragMode == 15) {
                TrackColumnResize(x);
            } else if (dragMode == 16) {
                const int line = std::clamp(x, kMinOutline, kMaxOutline);
                if (line != dragLine) {
                    DrawPaneLine(dragLine, false);
                    dragLine = line;
                    DrawPaneLine(dragLine, false);
                }
            }
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(view);
            ReadShiftCtrlState();
            // Shift is read once at the press and holds for the whole drag, whatever the key does
            // afterwards.
            dragShift = ShiftKeyState != 0;
            BringWindowToTop(window);
            ActivateMdiChild(window);
            UpdateWindow(window);
            // Three zones: up to L the outline, the next four pixels the edge that drags the
            // table's left side, and beyond them the columns.
            if (x > L) {
                if (x > L + 4) {
                    // Borders are tested before columns, so a press on a border starts a resize
                    // without changing the selection.
                    const int border = BorderAtX(columns, x, base, L + 5, viewWidth);
                    if (border >= 0) {
                        BeginColumnResize(x, border);
                        return 0;
                    }
                } else {
                    dragMode = 16;
                    dragLine = std::clamp(x, kMinOutline, kMaxOutline);
                    BeginDragCapture(view, 16, LoadCursor(nullptr, IDC_SIZEWE), nullptr);
                    DrawPaneLine(dragLine, false);
                    return 0;
                }
                int column = -1;
                ColumnAtX(columns, x, column, base, L + 5, viewWidth);
                if (column != -2) {
                    if (onRow)
                        SelectRow(r, nullptr, false);
                    SelectColumn(column, false);
                }
                // Grabbing starts only when there is something to scroll, and only below the
                // heading.
                if ((largestFirst > 0 || largestOffset > 0) && y > h) {
                    dragMode = 5;
                    BeginDragCaptureZone(view, 5, x, y);
                }
            } else {
                if (y < h) {
                    SelectColumn(-1, false);
                    return 0;
                }
                if (!onRow)
                    return 0;
                VAR_V* node = RowNode(r);
                SelectRow(r, node, false);
                SelectColumn(-1, false);
                if (node && node->HitZone(x) == 1) {
                    pressScreen = POINT{x, y};
                    ClientToScreen(view, &pressScreen);
                    // The drag of a row waits for the timer. Releasing the button stops it, so a
                    // short click only selects.
                    SetTimer(view, MapDragTimer, kDragStartDelay, nullptr);
                }
                if (largestFirst > 0 && y > h) {
                    dragMode = 6;
                    BeginDragCaptureZone(view, 6, x, y);
                }
            }
            // The fixed point for modes 5 and 6. The two border drags return earlier and keep
            // their own starting values.
            press = POINT{x, y};
            pressFirst = firstRow;
            pressOffset = offset;
            return 0;
        }
        case WM_LBUTTONUP:
            // Stopped first and in every mode, so no row drag can begin after the button is up.
            KillTimer(view, MapDragTimer);
            if (dragMode == 5 || dragMode == 6) {
                dragMode = 0;
                DragMode = 0;
                if (CursorBeforeDrag)
                    SetCursor(CursorBeforeDrag);
                ReleaseCapture();
            } else if (dragMode == 15) {
                EndColumnResize();
            } else if (dragMode == 16) {
                EndBoundaryDrag();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            SetFocus(view);
            if (onRow) {
                VAR_V* node = RowNode(r);
                SelectRow(r, node, false);
                const int zone = node ? node->HitZone(x) : 0;
                if (zone == 1) {
                    ToggleNodeExpansion(node);
                    // Reads rowNumber again after the toggle, which has recounted the rows.
                    SelectRow(node->rowNumber, node, true);
                } else if (zone == 2) {
                    BrowseCorpus();
                }
            } else if (y < h) {
                if (x < L) {
                    if (kind != CorpusMapKindIndex)
                        ShowOptions();
                    else if (ToolbarControls[VariableComboControl])
                        SetFocus(ToolbarControls[VariableComboControl]);
                } else {
                    EditColumn(true);
                }
            }
            return 0;
        case WM_RBUTTONDOWN:
            // During a drag the right button changes neither focus nor the active window.
            if (!dragMode) {
                SetFocus(view);
                ActivateMdiChild(window);
            }
            return 0;
        default: return 0;
    }
}

void MapWindow::CycleFocus(bool backwards)
{
    // The stops: the outline, each visible column (while the table shows),
    // the toolbar's search field(s).
    std::vector<int> stops{-1};
    // With the splitter left of the table the columns are out of sight and Tab passes them by.
    if (splitter >= tableLeft)
        for (int i = 0; i < columnCount; ++i)
            if (const QueryRecord* c = ColumnAt(columns, i); c && !(c->flags & ColumnHidden))
                stops.push_back(i);
    // Stops from 0 up are column numbers and -1 is the outline, so the fields count down from -2:
    // the second field is -3, and fieldBase - stop turns it back into index 1.
    const int fieldBase = -2;
    std::vector<HWND> fields;
    if (ToolbarWindowsAvailable()) {
        if (HWND first = ToolbarControls[FindElementControl])
            fields.push_back(first);
        if (kind == LexiconMapKind)
            if (HWND second = ToolbarControls[FindNodeControl])
                fields.push_back(second);
    }
    for (std::size_t k = 0; k < fields.size(); ++k)
        stops.push_back(fieldBase - static_cast<int>(k));
    HWND focus = GetFocus();
    int at = selectedColumn;
    // A field that has the focus outweighs the selected column as the place to go on from.
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (focus == fields[k])
            at = fieldBase - static_cast<int>(k);
    auto where = std::find(stops.begin(), stops.end(), at);
    const int n = static_cast<int>(stops.size());
    // A position that is not among the stops, such as a column that is out of sight, counts as the
    // outline.
    int index = where == stops.end() ? 0 : static_cast<int>(where - stops.begin());
    // Going back adds n - 1 so that the index never turns negative: with 4 stops, 0 goes to 3.
    index = (index + (backwards ? n - 1 : 1)) % n;
    const int stop = stops[static_cast<std::size_t>(index)];
    if (stop >= -1) {
        if (view)
            SetFocus(view);
        SelectColumn(stop, false);
    } else {
        // No column stays selected while a search field has the focus.
        SelectColumn(-1, false);
        SetFocus(fields[static_cast<std::size_t>(fieldBase - stop)]);
    }
}
