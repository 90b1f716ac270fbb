// map_pane.cpp: the map window's panes laid out beside the splitter, the
// rows the outline pane shows, selecting and scrolling to rows, and the
// painting of the heading, the outline rows and the table's cells.
#include "cmap/cell_text.h"
#include "cmap/map_window.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/var_v.h"
#include "core/pool.h"
#include "corpus/corpus_loading.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/resources.h"
#include "platform/scrollbar.h"
#include "shell/display_text.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/screen_fonts.h"
#include "shell/view_resources.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <cstring>

namespace {

// The top row's label stands right of its icon, which stands 2 pixels from the edge.
constexpr int kRootLabelX = 2 + MapIconWidth + 2;
// The divider at the table's left edge takes 4 pixels, the table starts 5 right of it.
constexpr int kTableGap = 5;
constexpr int kColumnScrollStep = 18; // pixels a scroll-bar line moves the table

// The shared brushes and pens may not exist yet, so each helper falls back to a stock object.
// Callers select or fill with the result and must not delete it.
HBRUSH window_brush() { return WhiteBrush ? WhiteBrush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }
HPEN white_pen() { return WhitePen ? WhitePen : static_cast<HPEN>(GetStockObject(WHITE_PEN)); }
HPEN grey_pen() { return DarkGreyPen ? DarkGreyPen : static_cast<HPEN>(GetStockObject(BLACK_PEN)); }

// Empty and inverted rectangles draw nothing, so callers can pass edges computed from a narrow
// view without testing them first.
void fill(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    if (right <= left || bottom <= top)
        return;
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
}

// LineTo leaves out the end point, so the line covers top to bottom - 1 and agrees with the
// exclusive edges of fill. The old pen is put back because the device context outlives the call.
void vline(HDC dc, HPEN pen, int x, int top, int bottom)
{
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x, top, nullptr);
    LineTo(dc, x, bottom);
    SelectObject(dc, old);
}

void hline(HDC dc, HPEN pen, int y, int left, int right)
{
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
    SelectObject(dc, old);
}

// The dotted separator (64 by 1 pixels, repeated) from x to right at y.
void dotted_line(HDC dc, int x, int right, int y)
{
    const SharedBitmap& strip = SharedBitmaps[MapRowStripBitmap];
    if (!strip.dc) {
        hline(dc, grey_pen(), y, x, right);
        return;
    }
    // The last piece is cut to fit: from 10 to 150 the pieces are 64 pixels at 10, 64 at 74 and 12
    // at 138.
    for (; x < right; x += 64)
        BitBlt(dc, x, y, std::min(64, right - x), 1, strip.dc, 0, 0, SRCCOPY);
}

} // namespace

int MapWindow::RowHeight() const { return MapRowHeight(); }

// May be null; PaintTable then draws with the font already in the device context.
HFONT MapWindow::RowFont() const { return DisplayFonts[0]; }

// Gives null outside 0 to rowCount - 1. A row on screen comes from the array; another is searched
// for in the tree.
VAR_V* MapWindow::RowNode(int n)
{
    if (n < 0 || n >= rowCount)
        return nullptr;
    const int slot = n - firstRow;
    // With firstRow 10, row 13 is looked for in slot 3. The slot counts only if its node still
    // carries that number, since expanding or reading lines can renumber nodes after the array was
    // filled.
    if (rows && slot >= 0 && slot < capacity && rows[slot] && rows[slot]->rowNumber == n)
        return rows[slot];
    return FindRowNode(root, n, false, measure);
}

// ---- layout ----

void MapWindow::LayoutPanes()
{
    const int s = splitter;
    // With not even one pixel left for the right pane, the pane is hidden and the view takes the
    // whole client area. The splitter rectangle is then empty, which PaintSplitter takes as
    // nothing to draw.
    if (clientWidth - s - MapSplitterWidth < 1) {
        if (pane)
            ShowWindow(pane, SW_HIDE);
        if (view)
            MoveWindow(view, 0, 0, clientWidth, clientHeight, TRUE);
        splitterRect = RECT{clientWidth, 0, clientWidth, clientHeight};
    } else {
        if (view)
            MoveWindow(view, 0, 0, s, clientHeight, TRUE);
        if (pane) {
            MoveWindow(pane, s + MapSplitterWidth, 0, clientWidth - s - MapSplitterWidth, clientHeight, TRUE);
            ShowWindow(pane, SW_SHOW);
        }
        splitterRect = RECT{s, 0, s + MapSplitterWidth, clientHeight};
    }
    UpdateVerticalScrollBar();
    UpdateHorizontalScrollBar();
}

void MapWindow::LayoutTablePane()
{
    // Everything here follows from the view's size, the heading height and tableLeft, so it has to
    // run again whenever one of them or the row count changes. The areas and the row range come
    // first because FillVisibleRows relies on them.
    const int W = viewWidth, H = viewHeight, h = headingHeight, L = tableLeft;
    rowsArea = RECT{0, h, W, H};
    heading = RECT{0, 0, W, h};
    outlineArea = RECT{0, h, L, H};
    tableArea = RECT{L + kTableGap, 0, W, H};
    // The window owns both regions. SelectClipRgn works on a copy, so the old ones can be deleted
    // even after painting has used them.
    if (cellClip)
        DeleteObject(cellClip);
    if (outlineClip)
        DeleteObject(outlineClip);
    // The maximum keeps the region empty, not inverted, when the view is narrower than the table's
    // left edge.
    cellClip = CreateRectRgn(tableArea.left, 0, std::max<int>(tableArea.left, W), H);
    outlineClip = CreateRectRgn(0, 0, std::max(0, L - 1), H);

    // Only whole rows count: a view 420 high with a heading of 20 and rows of 18 gives 400 / 18 =
    // 22. That needs 24 slots, and a new array gets 46, so small changes of size don't allocate
    // again.
    visibleRows = std::max(0, (H - h) / RowHeight());
    // The array holds the visible rows and the partly shown row after them, and one spare.
    if (visibleRows + 2 > capacity) {
        const int wanted = 2 * visibleRows + 2;
        auto* grown = static_cast<VAR_V**>(PoolAlloc(sizeof(VAR_V*) * static_cast<std::size_t>(wanted)));
        // If the allocation fails the old array stays in use, and capacity keeps the other methods
        // inside it. The old entries are not copied because FillVisibleRows stores the rows anew.
        if (grown) {
            std::fill(grown, grown + wanted, nullptr);
            if (rows)
                PoolFree(rows);
            rows = grown;
            capacity = wanted;
        }
    }
    firstRow = std::max(firstRow, 0);
    // lastRow is exclusive and takes in the partly shown row at the bottom.
    lastRow = firstRow + visibleRows + 1;
    // Near the end the first row moves back so that the view stays full: with 30 rows, 22 visible
    // and firstRow 10, lastRow would be 33, so it becomes 30 and firstRow 8.
    if (lastRow > rowCount - 1) {
        lastRow = rowCount;
        firstRow = std::max(rowCount - visibleRows, 0);
        if (view)
            InvalidateRect(view, &rowsArea, FALSE);
    }
    FillVisibleRows(true);
}

// With keepCurrent the selection follows the node, whatever number it has now. Without it, or with
// no current node, the selection follows the number and the node is looked up.
void MapWindow::FillVisibleRows(bool keepCurrent)
{
    if (!rows || capacity <= 0)
        return;
    if (keepCurrent && current)
        currentRow = current->rowNumber;
    MapRowView rowView;
    rowView.rows = rows;
    rowView.capacity = capacity;
    rowView.firstRow = firstRow;
    rowView.visibleRows = visibleRows;
    rowView.derivedCells = true;
    rowView.current = current;
    SetCurrentColumnList(columns);
    const int stored = PrepareVisibleRows(root, rowView, measure);
    // The root's number plus the rows below it gives the total: a root at 0 with 29 rows below
    // makes 30. The index kind keeps the count it had.
    if (root && kind != CorpusMapKindIndex) {
        // Lines read or dropped around the view change the numbering.
        rowCount = root->rowNumber + root->rowsBelow + 1;
        if (current)
            currentRow = current->rowNumber;
    }
    // Taken again because the count may just have changed.
    lastRow = std::min(firstRow + visibleRows + 1, rowCount);
    // The inner maximum keeps the upper bound of clamp from falling below the lower one when there
    // are no rows.
    if (!keepCurrent || !current) {
        currentRow = std::clamp(currentRow, 0, std::max(rowCount - 1, 0));
        current = RowNode(currentRow);
    }
    UpdateVerticalScrollBar();
    const int rh = RowHeight();
    // Only the top and bottom of the box are set here. The high word of labelExtent is the label's
    // height, and a zero height falls back to the row height less one: with a heading of 20 and
    // rows of 18, slot 2 runs from 57 to 74.
    for (int i = 0; i < stored; ++i) {
        if (VAR_V* row = rows[i]) {
            const int height = static_cast<int>(row->labelExtent >> 16);
            row->rowBox.top = headingHeight + 1 + i * rh;
            row->rowBox.bottom = row->rowBox.top + (height > 0 ? height : rh - 1);
        }
    }
    // Comes last because the frame is built from the row boxes just placed.
    UpdateSelectionFrame();
}

bool MapWindow::RecountRows()
{
    // Only the count is compared. A caller that needs the layout done in any case first sets
    // rowCount to a value no tree can have, as SelectNode does with -1.
    const int before = rowCount;
    rowCount = root ? root->NumberRows(0, kRootLabelX) : 0;
    if (rowCount == before)
        return false;
    LayoutTablePane();
    if (view)
        InvalidateRect(view, nullptr, FALSE);
    return true;
}

void MapWindow::UpdateVerticalScrollBar()
{
    // The largest first row still fills the view: 30 rows with 22 visible give 8.
    largestFirst = std::max(rowCount - visibleRows, 0);
    if (!view)
        return;
    // Windows hides a standard scroll bar whose range is empty, so the bars show only while the
    // view has the focus. The range is set without redrawing because SetScrollPos redraws the bar.
    SetScrollRange(view, SB_VERT, 0, viewFocus ? largestFirst : 0, FALSE);
    SetScrollPos(view, SB_VERT, firstRow, TRUE);
}

void MapWindow::UpdateHorizontalScrollBar()
{
    // Far enough that the last column shows whole, with its divider.
    largestOffset = viewWidth < tableLeft ? 0 : std::max(tableRight + kTableGap - viewWidth, 0);
    // A view that has widened may no longer allow the old offset. With tableRight 700 and a view
    // 500 wide the limit is 700 + 5 - 500 = 205.
    offset = std::clamp(offset, 0, largestOffset);
    if (view) {
        SetScrollRange(view, SB_HORZ, 0, viewFocus ? largestOffset : 0, FALSE);
        SetScrollPos(view, SB_HORZ, offset, TRUE);
    }
    UpdateSelectionFrame();
}

void MapWindow::UpdateSelectionFrame()
{
    // A frame exists only if the current node really stands in its slot of the array. Otherwise it
    // is left empty, and RepaintSelectionFrame skips it.
    if (!current || currentRow < firstRow || currentRow >= lastRow || currentRow - firstRow >= capacity ||
        rows[currentRow - firstRow] != current) {
        selectionFrame = RECT{0, 0, 0, 0};
        return;
    }
    RECT r = current->rowBox;
    InflateRect(&r, 1, 1);
    // With a column selected the frame narrows to that cell, using the same edges as PaintCells.
    // For tableLeft 200, no scrolling, and a column 60 pixels in and 50 wide, it runs from 265 to
    // 312.
    if (selectedColumn >= 0 && selectedColumn < columnCount) {
        int width = 0;
        const int left = ColumnOffsetAndWidth(columns, selectedColumn, width);
        r.left = tableLeft + 2 - offset + left + 3;
        r.right = tableLeft + 2 - offset + left + width;
    }
    selectionFrame = r;
}

void MapWindow::RepaintSelectionFrame()
{
    if (view && selectionFrame.right > selectionFrame.left)
        InvalidateRect(view, &selectionFrame, FALSE);
}

// ---- selecting and scrolling ----

void MapWindow::InvalidateCurrentRow()
{
    if (!view || !current)
        return;
    // The band covers the full width and one pixel above and below, because the frame is a pixel
    // larger than the row box. It relies on the stored box, so call this before the current row
    // changes and again after.
    RECT band = current->rowBox;
    band.left = 0;
    band.right = viewWidth;
    InflateRect(&band, 0, 1);
    InvalidateRect(view, &band, FALSE);
    RepaintSelectionFrame();
}

VAR_V* MapWindow::SelectRow(int n, VAR_V* node, bool force)
{
    // A caller that already has the node passes it, which saves the lookup and makes the scrolling
    // take the node's open branch into account.
    n = std::clamp(n, 0, std::max(rowCount - 1, 0));
    // Selecting the same row again does nothing unless forced.
    if (n == currentRow && !force && current)
        return current;
    // The old row and its frame are painted again unselected.
    InvalidateCurrentRow();
    const int v = visibleRows;
    if (n < firstRow) {
        ScrollTo(offset, n);
    } else if (node) {
        // Tries to show the whole open branch. With 22 rows visible from 0, node 18 with 8 rows
        // below needs 9, so the view starts at 18 + 9 - 22 = 5 and ends with row 26. A branch too
        // tall for that puts the node at the top.
        const int shown = node->collapsed ? 1 : node->rowsBelow + 1;
        if (n + shown > firstRow + v) {
            if (shown > v - 2)
                ScrollTo(offset, n);
            else
                ScrollTo(offset, n + shown - v);
        }
    } else if (n > lastRow - 2) {
        // lastRow - 2 is the last row shown whole. A row beyond it becomes the bottom one: row 25
        // with 22 visible starts the view at 4.
        ScrollTo(offset, n - v + 1);
    }
    // Set only after scrolling, because ScrollTo refills the rows and sets currentRow from the
    // node that was current until now.
    current = node ? node : RowNode(n);
    currentRow = n;
    UpdateSelectionFrame();
    InvalidateCurrentRow();
    frameHighlight = viewFocus;
    AfterRowChange();
    return current;
}

void MapWindow::SelectNode(VAR_V* node, bool locate)
{
    if (!node)
        return;
    bool expanded = false;
    // A row inside a collapsed branch has no place on screen, so every collapsed ancestor is
    // opened first.
    for (VAR_V* up = node->Parent(); up; up = up->Parent())
        if (up->collapsed) {
            up->collapsed = 0;
            expanded = true;
        }
    if (expanded) {
        rowCount = -1; // counted again below
        RecountRows();
        if (view)
            InvalidateRect(view, nullptr, FALSE);
    }
    // Read after the recount, since opening ancestors renumbers the rows.
    const int n = node->rowNumber;
    const bool shown = n >= firstRow && n < firstRow + visibleRows;
    if (locate && !shown) {
        // Moving down brings the row in at the bottom, moving up at the top, so the view travels
        // in the direction of the search.
        GoToRow(n, node, n > currentRow ? 2 : 1);
        return;
    }
    // An expansion forces the selection, as the node may now have the very number that was current
    // before.
    if (n != currentRow || expanded)
        SelectRow(n, node, expanded);
}

void MapWindow::GoToRow(int n, VAR_V* node, int placement)
{
    currentRow = std::clamp(n, 0, std::max(rowCount - 1, 0));
    // The rows are laid out around the new current row.
    InvalidateCurrentRow();
    current = node ? node : RowNode(currentRow);
    // Filling can read or drop lines and so renumber the current row, which moves the place wanted
    // for it. The loop repeats until the first row settles, and ten passes bound it. The first
    // pass fills the rows even if firstRow already fits.
    for (int pass = 0; pass < 10; ++pass) {
        // Placement 0 centres the row, 1 puts it at the top and any other value at the bottom: row
        // 50 with 22 visible starts the view at 39, 50 or 29.
        int first = placement == 0 ? currentRow - visibleRows / 2
                                   : (placement == 1 ? currentRow : currentRow - visibleRows + 1);
        first = std::clamp(first, 0, std::max(rowCount - visibleRows, 0));
        if (first == firstRow && pass > 0)
            break;
        firstRow = first;
        FillVisibleRows(true);
    }
    current = node ? node : RowNode(currentRow);
    lastRow = std::min(firstRow + visibleRows + 1, rowCount);
    FillVisibleRows(true);
    if (view) {
        SetScrollPos(view, SB_VERT, firstRow, TRUE);
        InvalidateRect(view, nullptr, FALSE);
    }
    AfterRowChange();
}

// Returns whether the number of rows changed, not whether the view moved. Both targets are clamped
// here, so callers may pass values out of range.
bool MapWindow::ScrollTo(int x, int first)
{
    bool countChanged = false;
    const int oldFirst = firstRow, oldOffset = offset;
    first = std::clamp(first, 0, largestFirst);
    if (first != firstRow) {
        if (first < firstRow) {
            // Going up, the rows above are prepared first, at most one view of them: from 40 to 35
            // that is 5 rows ending before row 40. The result replaces the wanted first row, and
            // the tree is numbered again before the count is compared.
            const int m = std::min(visibleRows, firstRow - first);
            first = ScrollRowsIntoView(root, first + m, m, measure);
            const int before = rowCount;
            rowCount = root ? root->NumberRows(0, kRootLabelX) : 0;
            countChanged = rowCount != before;
        }
        firstRow = std::max(first, 0);
        lastRow = std::min(firstRow + visibleRows + 1, rowCount);
        FillVisibleRows(true);
        if (view)
            SetScrollPos(view, SB_VERT, firstRow, TRUE);
    }
    x = std::clamp(x, 0, largestOffset);
    if (x != offset) {
        offset = x;
        if (view)
            SetScrollPos(view, SB_HORZ, offset, TRUE);
        UpdateSelectionFrame();
    }
    // Nothing on screen moved, so no painting is needed, though the count may still differ.
    if (firstRow == oldFirst && offset == oldOffset)
        return countChanged;
    if (!view)
        return countChanged;
    const int moved = std::abs(oldFirst - firstRow);
    // While old and new views overlap or just touch, the pixels are shifted and only the uncovered
    // strips are painted. Moving from row 10 to 12 with rows of 18 gives dy = -36.
    if (moved <= visibleRows) {
        const int dx = oldOffset - offset, dy = (oldFirst - firstRow) * RowHeight();
        // The outline never moves sideways and the heading never moves up or down. A sideways move
        // therefore shifts heading, cells and outline separately, each by its own amounts.
        if (dx != 0) {
            if (headingHeight > 0) {
                const RECT headingPart{tableArea.left, 0, viewWidth, headingHeight};
                ScrollWindow(view, dx, 0, &headingPart, &headingPart);
            }
            const RECT cells{tableArea.left, headingHeight, viewWidth, viewHeight};
            ScrollWindow(view, dx, dy, &cells, &cells);
            if (dy != 0) {
                const RECT outline{0, headingHeight, tableLeft, viewHeight};
                ScrollWindow(view, 0, dy, &outline, &outline);
            }
        } else {
            ScrollWindow(view, 0, dy, &rowsArea, &rowsArea);
        }
    } else {
        InvalidateRect(view, nullptr, FALSE);
    }
    // Paints the uncovered strips at once, so that fast scrolling doesn't leave them blank.
    UpdateWindow(view);
    return countChanged;
}

void MapWindow::ToggleHeading()
{
    // A height of zero is the hidden state, and the painting code tests for it.
    headingHeight = headingHeight ? 0 : MapHeadingHeight;
    if (view)
        InvalidateRect(view, nullptr, FALSE);
    LayoutTablePane();
    UpdateMenus();
}

void MapWindow::ToggleTable()
{
    // A splitter left of tableLeft means the table is hidden. Opening makes room for all columns
    // and the vertical scroll bar: tableRight 700 with a bar of 17 gives 718. Closing drops the
    // selected column, so the frame goes back to the outline row.
    if (splitter < tableLeft) {
        splitter = tableRight + GetSystemMetrics(SM_CXVSCROLL) + 1;
    } else {
        splitter = tableLeft - 1;
        selectedColumn = -1;
    }
    LayoutPanes();
    InvalidateRect(window, nullptr, TRUE);
    UpdateMenus();
}

// ---- painting ----

void MapWindow::PaintSplitter(HDC dc)
{
    const int s = splitter;
    if (splitterRect.right <= splitterRect.left)
        return;
    vline(dc, grey_pen(), s, 0, clientHeight);
    vline(dc, white_pen(), s + 3, 0, clientHeight);
    fill(dc, s + 1, 0, s + 3, clientHeight, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void MapWindow::PaintTable(HDC dc, const RECT& p)
{
    // WM_ERASEBKGND leaves the background alone, so the steps below have to cover the whole area
    // to be painted themselves. BeginPaint clips to that area, and the tests against p only save
    // work.
    const int W = viewWidth, H = viewHeight, h = headingHeight, L = tableLeft, rh = RowHeight();
    HBRUSH ground = window_brush();
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = RowFont() ? SelectObject(dc, RowFont()) : nullptr;
    const int stored = std::max(0, std::min(lastRow - firstRow, capacity));

    // 1. Below the last row.
    const int below = h + 1 + stored * rh;
    // Two fills, leaving out the strip from L to L + 4, which belongs to the divider drawn in step
    // 3.
    fill(dc, 0, below, std::min(L, W), H, ground);
    fill(dc, L + kTableGap, below, W, H, ground);

    // 2. The heading: the description over the outline.
    if (h > 0 && p.top < h) {
        fill(dc, 0, 0, W, h, ground);
        hline(dc, white_pen(), h - 3, 0, W);
        hline(dc, grey_pen(), h - 1, 0, W);
        if (description) {
            const int saved = SaveDC(dc);
            // Cuts a long description short of the divider.
            IntersectClipRect(dc, 0, 0, L - 2, h);
            SetTextColor(dc, RGB(0, 0, 0));
            DrawDisplayText(dc, 2, 1 + DisplayFontOffset, description,
                            static_cast<int>(std::strlen(description)));
            RestoreDC(dc, saved);
        }
    }

    // 3. The divider at the table's left edge, the column titles and dividers.
    const bool tableShows = L < W && visibleColumns > 0;
    // Each cell starts 3 pixels after the previous edge, so unscrolled the first one starts at L +
    // 5, where tableArea begins.
    const int base = L + 2 - offset; // the first column's previous edge
    // The rules run only over the rows being painted.
    const int top = std::max<int>(p.top, 0), bottom = std::min<int>(p.bottom, H);
    if (L < W && p.right > L) {
        fill(dc, L + 1, top, L + 4, bottom, ground);
        vline(dc, white_pen(), L, top, bottom);
        vline(dc, grey_pen(), L + 4, top, bottom);
        const int saved = SaveDC(dc);
        // Keeps columns scrolled to the left from painting over the outline.
        SelectClipRgn(dc, cellClip);
        int right = base;
        for (int i = 0; i < columnCount; ++i) {
            QueryRecord* column = ColumnAt(columns, i);
            if (!column || (column->flags & ColumnHidden))
                continue;
            const int left = right + 3;
            // A width includes the 3 divider pixels before the cell: from base 202, widths 60 and
            // 50 give cells 205 to 262 and 265 to 312. The edge advances before the column can be
            // skipped, or later columns would shift.
            right += static_cast<int>(column->width);
            if (right + 3 <= p.left || left > p.right) {
                if (left > p.right)
                    break;
                continue;
            }
            if (h > 0 && top < h) {
                const bool selected = i == selectedColumn;
                fill(dc, left, 0, right, h - 3, selected ? SelectionBrush : ground);
                fill(dc, left, h - 3, right, h, ground);
                hline(dc, white_pen(), h - 3, left, right);
                hline(dc, grey_pen(), h - 1, left, right);
                if (column->title) {
                    SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
                    const int n = static_cast<int>(std::strlen(column->title));
                    const int width = static_cast<int>(MeasureRowLabel(dc, column->title, n) & 0xFFFF);
                    const int inner = IntersectClipRect(dc, left, 0, right, h - 3);
                    (void)inner;
                    // Centres the title: 37 pixels between 205 and 262 start at 215. A title wider
                    // than its column is cut at both ends by the clip.
                    DrawDisplayText(dc, left + (right - left - width) / 2, 1 + DisplayFontOffset,
                                    column->title, n);
                    SelectClipRgn(dc, cellClip);
                }
            }
            fill(dc, right + 1, top, right + 2, bottom, ground);
            vline(dc, white_pen(), right, top, bottom);
            vline(dc, grey_pen(), right + 2, top, bottom);
        }
        // Right of the last column.
        if (right + 3 < W)
            fill(dc, right + 3, top, W, bottom, ground);
        RestoreDC(dc, saved);
    }

    // 4. The rows.
    for (int i = 0; i < stored; ++i) {
        VAR_V* row = rows[i];
        if (!row)
            continue;
        const int top = h + 1 + i * rh;
        // A row's band begins one pixel above its box, hence the top - 1.
        if (top + rh <= p.top || top - 1 >= p.bottom)
            continue;
        const bool isCurrent = row == current;
        if (p.left < L) {
            const int saved = SaveDC(dc);
            SelectClipRgn(dc, outlineClip);
            fill(dc, 0, top - 1, L, top + rh - 1, ground);
            row->PaintRow(dc, isCurrent, false);
            // The frame is drawn after the row, or the row would cover it, and under the clip of
            // the part it lies in: here for a whole row, below for a single cell.
            if (isCurrent && selectedColumn < 0) {
                if (viewFocus && frameHighlight)
                    DrawFocusFrame(dc, &selectionFrame);
            }
            RestoreDC(dc, saved);
        }
        if (tableShows && p.right > L + kTableGap) {
            const int saved = SaveDC(dc);
            SelectClipRgn(dc, cellClip);
            PaintCells(dc, row);
            if (isCurrent && selectedColumn >= 0 && viewFocus && frameHighlight)
                DrawFocusFrame(dc, &selectionFrame);
            RestoreDC(dc, saved);
        }
    }
    if (oldFont)
        SelectObject(dc, oldFont);
}

void MapWindow::PaintCells(HDC dc, VAR_V* row)
{
    if (!columns || !row->cells || tableLeft >= viewWidth)
        return;
    const int rh = RowHeight();
    const int top = row->rowBox.top;
    int bottom = top - 1 + rh;
    const int base = tableLeft + 2 - offset;
    const int tableEnd = base + VisibleWidth(columns);
    const bool closed = row->firstChild == nullptr || row->collapsed;
    // The dotted line is left out only between a closed row and its next sibling. Where it is
    // drawn, bottom shrinks by one so that the cell fills don't wipe it out.
    if (!(row->nextSibling && closed)) {
        dotted_line(dc, tableLeft + kTableGap, tableEnd, bottom - 1);
        --bottom;
    }
    const bool ownFont = PrivateFontPresent;
    // For these rows the characters above 31 get their high bit set, which selects the upper half
    // of the private font: code 48 becomes 176.
    const bool alternate = ownFont && (row->nodeKind & 7) >= 2;
    const CellTextUse use = ownFont ? CellTextUse::Screen : CellTextUse::ScreenWithoutFont;
    const SharedBitmap& tick = SharedBitmaps[MapStripBitmap];
    char text[64];
    int right = base;
    for (int i = 0; i < columnCount; ++i) {
        QueryRecord* column = ColumnAt(columns, i);
        if (!column || (column->flags & ColumnHidden))
            continue;
        const int left = right + 3;
        right += static_cast<int>(column->width);
        // A column scrolled off to the left is not formatted, but its width has already been
        // added.
        if (right > tableLeft) {
            fill(dc, left, top - 1, right, bottom, window_brush());
            FormatCellText(GetCell(row->cells, i), *column, use, text, sizeof text);
            if (text[0]) {
                if (alternate)
                    for (char* c = text; *c; ++c)
                        if (static_cast<unsigned char>(*c) > 31)
                            *c = static_cast<char>(static_cast<unsigned char>(*c) | 0x80);
                SetTextColor(dc, (column->flags & ColumnPending) ? RGB(128, 128, 128) : RGB(0, 0, 0));
                const int n = static_cast<int>(std::strlen(text));
                const int width = static_cast<int>(MeasureRowLabel(dc, text, n) & 0xFFFF);
                const int saved = SaveDC(dc);
                IntersectClipRect(dc, left, top - 1, right, bottom);
                // Right-aligned, 2 pixels from the edge: a text 30 wide ending at 262 starts at
                // 230. One that is too long loses its beginning.
                DrawDisplayText(dc, right - 2 - width, top, text, n);
                RestoreDC(dc, saved);
            }
        }
        // Fills the three divider pixels on the last line of the row's band.
        if (tick.dc)
            BitBlt(dc, right, top - 2 + rh, 3, 1, tick.dc, 0, 0, SRCCOPY);
    }
}

// ---- the pane's messages ----

LRESULT MapWindow::OnViewMessage(HWND pane_, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_SIZE:
            viewWidth = LOWORD(lparam);
            viewHeight = HIWORD(lparam);
            LayoutTablePane();
            UpdateHorizontalScrollBar();
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(pane_, &ps);
            PaintTable(dc, ps.rcPaint);
            EndPaint(pane_, &ps);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            viewFocus = message == WM_SETFOCUS;
            frameHighlight = viewFocus;
            // Posted because showing or hiding a scroll bar resizes the view, which should wait
            // until the focus change has been handled.
            PostMessage(pane_, UpdateScrollBarsMessage, 0, 0);
            RepaintSelectionFrame();
            return 0;
        case UpdateScrollBarsMessage:
            UpdateVerticalScrollBar();
            UpdateHorizontalScrollBar();
            return 0;
        case WM_VSCROLL: {
            int first = firstRow;
            switch (LOWORD(wparam)) {
                case SB_LINEUP: --first; break;
                case SB_LINEDOWN: ++first; break;
                // A page keeps one row of the old view in sight, but always moves by at least one.
                case SB_PAGEUP: first -= std::max(visibleRows - 1, 1); break;
                case SB_PAGEDOWN: first += std::max(visibleRows - 1, 1); break;
                case SB_TOP: first = 0; break;
                case SB_BOTTOM: first = largestFirst; break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: first = static_cast<short>(HIWORD(wparam)); break;
                default: return 0;
            }
            // The cases above may step outside the range; ScrollTo clamps the result.
            ScrollTo(offset, first);
            return 0;
        }
        case WM_HSCROLL: {
            int x = offset;
            switch (LOWORD(wparam)) {
                case SB_LINEUP: x -= kColumnScrollStep; break;
                case SB_LINEDOWN: x += kColumnScrollStep; break;
                // The minimum of 8 keeps the step positive even when the view ends left of the
                // table.
                case SB_PAGEUP: x -= std::max(viewWidth - tableLeft, 8); break;
                case SB_PAGEDOWN: x += std::max(viewWidth - tableLeft, 8); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: x = static_cast<short>(HIWORD(wparam)); break;
                default: return 0;
            }
            ScrollTo(x, firstRow);
            return 0;
        }
        case WM_KEYDOWN: OnKeyDown(static_cast<int>(wparam)); return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: return WheelToScroll(pane_, message, wparam);
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK: return OnTableMouse(message, wparam, lparam);
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                // During a drag its own cursor takes precedence over the resize arrows.
                if (dragMode && RestoreDragCursor())
                    return 1;
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(pane_, &at);
                // The same base as in PaintTable, so the arrows appear exactly over the dividers
                // drawn there. A negative result from BorderAtX means no border is near.
                const int base = tableLeft + 2 - offset;
                const bool edge = at.x > tableLeft && at.x <= tableLeft + 4;
                if (edge || (at.x > tableLeft + 4 && at.y < viewHeight &&
                             BorderAtX(columns, at.x, base, tableLeft + 5, viewWidth) >= 0)) {
                    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                    return 1;
                }
            }
            return DefWindowProc(pane_, message, wparam, lparam);
        case WM_TIMER:
            // The press on an icon that starts a query drag; the drag itself
            // comes with the query drags of the logic panels.
            if (wparam == MapDragTimer)
                KillTimer(pane_, MapDragTimer);
            return 0;
        default: return DefWindowProc(pane_, message, wparam, lparam);
    }
}
