// logic_panel_layout.cpp: the logic panel's rows in pixels: row heights and
// fragment pictures by zoom level, the rows in view, scrolling both ways,
// the current row and zooming.
#include "querywin/logic_panel.h"

#include "core/abstree.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/scrollbar.h"
#include "query/cquery.h"
#include "query/cquery_diagram.h"
#include "query/cquery_services.h"
#include "query/query_registry.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A horizontal scroll line, and a key's horizontal step.
constexpr int kHorizontalLine = DiagramIndent;

int standard_row_height()
{
    // PanelRowAt and FindVisibleRows divide by this height, so an icon height of 0 is replaced by
    // the icon width.
    const int height = CurrentDiagramResources().iconHeight;
    return height > 0 ? height : DiagramIconWidth;
}

// Every row's box moved dx pixels across.
void shift_rows(LogicPanel* panel, int dx)
{
    if (dx == 0)
        return;
    // The boxes hold client coordinates with the horizontal scroll already in them. Rows out of
    // view are moved too, because SelectRow reads their left and right; top and bottom are set
    // anew by FindVisibleRows.
    for (int r = 0; r < panel->panelRowCount; ++r) {
        panel->rows[r]->rect.left += dx;
        panel->rows[r]->rect.right += dx;
    }
}

// The rightmost pixel a fragment leaf's row draws beyond its box in the tree
// form: the result file's name and the option icons.
int tree_form_extra(const CQUERY* node)
{
    if (node->type != QueryFragment)
        return 0;
    int extra = 0;
    if (node->record && node->record->fileName && node->record->fileNameLength > 0)
        extra += DiagramIconWidth + node->record->fileNameWidth;
    if (ShowInQueryEditor)
        extra += DiagramIconWidth + DiagramOptionIcons * DiagramIconWidth;
    return extra;
}

// The last row of the node's subtree: its closing row, else its last
// descendant's row.
int last_row_of_subtree(const LogicPanel* panel, const CQUERY* node)
{
    if (!node->firstChild)
        return node->row;
    // The closing rows form a chain through firstChild, and each one's nextSibling is the group it
    // closes.
    for (CQUERY* b = panel->closingRows; b; b = static_cast<CQUERY*>(b->firstChild))
        if (b->nextSibling == node)
            return b->row;
    // A group without a closing row ends at its deepest last child, found by going down and then
    // along to the end at each level.
    const ABSTREE* last = node;
    while (last->firstChild) {
        last = last->firstChild;
        while (last->nextSibling)
            last = last->nextSibling;
    }
    return static_cast<const CQUERY*>(last)->row;
}

} // namespace

int PanelRowHeight(const LogicPanel* panel, int row)
{
    // At level 0 all rows are equally high. A row out of range also gets the standard height, so
    // the rows array is not read outside its bounds.
    if (panel->zoomLevel == 0 || row < 0 || row >= panel->panelRowCount)
        return standard_row_height();
    return panel->rows[row]->height;
}

// The result counts from the top of the content; callers subtract panelScrollY to get a client
// position. For a row past the end while zoomed it is the height of all rows together.
int PanelRowTop(const LogicPanel* panel, int row)
{
    if (panel->zoomLevel == 0)
        return row * standard_row_height();
    int top = 0;
    for (int r = 0; r < row && r < panel->panelRowCount; ++r)
        top += panel->rows[r]->height;
    return top;
}

int PanelRowAt(const LogicPanel* panel, int y)
{
    const int content = y + panel->panelScrollY;
    // Tested before the division, which rounds towards zero and would turn a point just above the
    // first row into row 0.
    if (content < 0)
        return -1;
    if (panel->zoomLevel == 0) {
        const int row = content / standard_row_height();
        return row < panel->panelRowCount ? row : -1;
    }
    int top = 0;
    for (int r = 0; r < panel->panelRowCount; ++r) {
        top += panel->rows[r]->height;
        // A row's lower edge belongs to the next row: with heights 20 and 30, content position 19
        // is row 0 and 20 is row 1.
        if (content < top)
            return r;
    }
    return -1;
}

void LayoutLogicPanel(LogicPanel* panel)
{
    // Each level enlarges by 1 / 0.9: the scale is 1 at level 0 and about 1.23 at level 2.
    ThumbnailScale = static_cast<float>(std::pow(1.0 / 0.9, panel->zoomLevel));
    ThumbnailStyle = panel->pictureStyle;
    panel->contentHeight = 0;
    panel->contentWidth = DiagramIconWidth;
    if (!panel->query)
        return;
    // Fragment leaves are pictures from level 1 on.
    TreeArgumentSlot = panel->zoomLevel > 0 ? 1 : 0;
    ABSTREE::ForEach(panel->query, CQUERY::LayoutNodeBox);
    // The slot is a global that is set only for the walk over the nodes, so it goes back to 0
    // straight after.
    TreeArgumentSlot = 0;
    const int standard = standard_row_height();
    for (int r = 0; r < panel->panelRowCount; ++r)
        panel->contentHeight += panel->zoomLevel == 0 ? standard : panel->rows[r]->height;
    // An information context is enough for measuring text without drawing, but like any created
    // context it must be deleted.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int right = CQUERY::MeasureDiagramWidth(panel->query, ic);
    if (ic)
        DeleteDC(ic);
    if (panel->mode == 1)
        for (int r = 0; r < panel->panelRowCount; ++r)
            right = std::max(right,
                             static_cast<int>(panel->rows[r]->rect.right) + tree_form_extra(panel->rows[r]));
    // Measured at the present scroll position: the content starts further left.
    panel->contentWidth = DiagramIconWidth + right + panel->panelScrollX;
}

// Finds the rows in view from the scroll position and gives only these their top and bottom. It
// must run again after panelScrollY or a row height changes.
void FindVisibleRows(LogicPanel* panel)
{
    const int standard = standard_row_height();
    int row = 0, top = 0;
    if (panel->zoomLevel == 0) {
        // With rows of 16 and a scroll of 40 the first row is 2, its top 32 and the offset 8, so
        // drawing starts at y = -8.
        row = panel->panelScrollY / standard;
        top = row * standard;
    } else {
        while (row < panel->panelRowCount && top + panel->rows[row]->height <= panel->panelScrollY)
            top += panel->rows[row++]->height;
    }
    panel->firstVisibleRow = row;
    panel->firstRowOffset = panel->panelScrollY - top;
    int y = -panel->firstRowOffset;
    HDC ic = nullptr;
    for (; row < panel->panelRowCount && y < panel->clientHeight; ++row) {
        CQUERY* node = panel->rows[row];
        // Labels are measured only when their row first comes into view, and one context, made on
        // first need, serves the whole pass.
        if (node->labelExtent == 0 && node->label && !node->thumbnail) {
            if (!ic)
                ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
            node->MeasureLabelCached(ic);
        }
        const int height = panel->zoomLevel == 0 ? standard : node->height;
        // The box leaves a pixel free above and below: a row of height 16 at y = -8 gets top -7
        // and bottom 7.
        node->rect.top = y + 1;
        node->rect.bottom = y + height - 1;
        y += height;
    }
    if (ic)
        DeleteDC(ic);
    // One past the last row in view, so loops run from firstVisibleRow up to but not including it.
    panel->lastVisibleRow = row;
    // Counted in standard rows even when zoomed, and at least 1 in a very low window.
    panel->panelRowsInView = std::max(1, panel->clientHeight / standard);
}

void UpdatePanelScrollBars(LogicPanel* panel)
{
    panel->vScrollMax = std::max(0, panel->contentHeight - panel->clientHeight);
    panel->hScrollMax = std::max(0, panel->contentWidth - panel->clientWidth);
    panel->vScrollMaxShifted = panel->vScrollMax;
    panel->vScrollPosShifted = panel->panelScrollY;
    // The ranges show only while the panel has the focus.
    const bool shown = panel->hasFocus != 0;
    // A range from 0 to 0 hides a standard scroll bar, which is how the bars vanish without the
    // focus.
    SetScrollRange(panel->hwnd, SB_VERT, 0, shown ? panel->vScrollMax : 0, FALSE);
    SetScrollRange(panel->hwnd, SB_HORZ, 0, shown ? panel->hScrollMax : 0, FALSE);
    if (shown) {
        SetScrollPos(panel->hwnd, SB_VERT, panel->panelScrollY, TRUE);
        SetScrollPos(panel->hwnd, SB_HORZ, panel->panelScrollX, TRUE);
    }
}

void ScrollPanelTo(LogicPanel* panel, int x, int y)
{
    // The limits are worked out afresh, because the layout or the client size may have changed
    // since they were last set.
    panel->vScrollMax = std::max(0, panel->contentHeight - panel->clientHeight);
    panel->hScrollMax = std::max(0, panel->contentWidth - panel->clientWidth);
    y = std::clamp(y, 0, panel->vScrollMax);
    x = std::clamp(x, 0, panel->hScrollMax);
    // Old minus new, the direction in which the pixels move: scrolling from 40 to 60 gives -20,
    // and the content goes up.
    const int dy = panel->panelScrollY - y;
    const int dx = panel->panelScrollX - x;
    if (dx == 0 && dy == 0)
        return;
    // After a jump of more than the client area no pixel can be reused, so everything is
    // repainted. Otherwise the picture is shifted and only the uncovered strip becomes invalid.
    if (std::abs(dy) > panel->clientHeight || std::abs(dx) > panel->clientWidth)
        InvalidateRect(panel->hwnd, nullptr, TRUE);
    else
        ScrollWindow(panel->hwnd, dx, dy, nullptr, nullptr);
    // The boxes move by the same dx as the pixels. The new position is stored before
    // FindVisibleRows, which reads it.
    shift_rows(panel, dx);
    panel->panelScrollX = x;
    panel->panelScrollY = y;
    panel->vScrollPosShifted = y;
    FindVisibleRows(panel);
    if (panel->hasFocus) {
        SetScrollPos(panel->hwnd, SB_VERT, y, TRUE);
        SetScrollPos(panel->hwnd, SB_HORZ, x, TRUE);
    }
}

void HandlePanelScroll(LogicPanel* panel, bool vertical, int code, int position)
{
    if (vertical) {
        const int y = ComputeScrollPosition(code, position, panel->panelScrollY, panel->clientHeight,
                                            standard_row_height(), panel->vScrollMax, 0, true);
        // A negative result means there is nowhere to scroll to, so the panel stays as it is.
        if (y >= 0)
            ScrollPanelTo(panel, panel->panelScrollX, y);
    } else {
        const int x = ComputeScrollPosition(code, position, panel->panelScrollX, panel->clientWidth,
                                            kHorizontalLine, panel->hScrollMax, 0, true);
        if (x >= 0)
            ScrollPanelTo(panel, x, panel->panelScrollY);
    }
}

void RepaintPanelRow(LogicPanel* panel, int row)
{
    // Rows out of range are ignored, so a caller may pass a row index without checking it first.
    if (row < 0 || row >= panel->panelRowCount || !panel->hwnd)
        return;
    const int top = PanelRowTop(panel, row) - panel->panelScrollY;
    const int bottom = top + PanelRowHeight(panel, row);
    if (bottom <= 0 || top >= panel->clientHeight)
        return;
    panel->band = RECT{0, top, panel->clientWidth, bottom};
    InvalidateRect(panel->hwnd, &panel->band, FALSE);
}

// Makes the row current, clamped to the first and last, and scrolls it into view. Choosing the
// current row again still brings it into view but sends the owner no message.
void SelectRow(LogicPanel* panel, int row, bool keepGroupInView)
{
    if (panel->panelRowCount <= 0)
        return;
    row = std::clamp(row, 0, panel->panelRowCount - 1);
    CQUERY* node = panel->rows[row];
    // The node is compared too, because after a change of the rows the same index can hold another
    // node.
    const bool same = row == panel->panelCurrentRow && node == panel->currentNode;
    if (!same) {
        if (panel->currentNode) {
            panel->currentNode->flags &= ~PropCurrent;
            // Uses the old row index, so it has to come before panelCurrentRow is overwritten.
            RepaintPanelRow(panel, panel->panelCurrentRow);
        }
        node->flags |= PropCurrent;
        panel->currentNode = node;
        panel->panelCurrentRow = row;
    }
    // Across: the node's icon in view, and as much of its box as fits.
    int x = panel->panelScrollX;
    const int left = node->rect.left - DiagramIconWidth - 2;
    // The box is in client coordinates, so a negative left is the distance to scroll back. In a
    // panel 300 wide, a left of 180 and a right edge of 350 scroll by 50; a right edge of 600
    // scrolls by only 180, which keeps the icon in view.
    if (left < 0)
        x += left;
    else if (node->rect.right > panel->clientWidth)
        x += std::min(left, static_cast<int>(node->rect.right) - panel->clientWidth);
    // Down: the row, or with keepGroupInView its whole subtree when it fits.
    const int top = PanelRowTop(panel, row);
    int bottom = top + PanelRowHeight(panel, row);
    if (keepGroupInView) {
        const int last = last_row_of_subtree(
            panel, node->IsClosingBracket() ? static_cast<const CQUERY*>(node->nextSibling) : node);
        if (last > row) {
            const int groupBottom = PanelRowTop(panel, last) + PanelRowHeight(panel, last);
            // A subtree higher than the panel is left out of account, and only the row itself is
            // brought into view.
            if (groupBottom - top <= panel->clientHeight)
                bottom = groupBottom;
        }
    }
    int y = panel->panelScrollY;
    // Scrolls no further than needed. A row higher than the panel shows its top: with a client
    // height of 100, top 250 and bottom 400, y becomes 250 rather than 300.
    if (top < y)
        y = top;
    else if (bottom > y + panel->clientHeight)
        y = std::min(top, bottom - panel->clientHeight);
    ScrollPanelTo(panel, x, y);
    if (same)
        return;
    // Repainted after the scrolling, because RepaintPanelRow places the band by the present
    // panelScrollY.
    RepaintPanelRow(panel, row);
    // The owner hears of it last, when node, row and scroll position already agree.
    if (panel->owner)
        SendMessage(panel->owner, PanelSelectionMessage, static_cast<WPARAM>(panel->mode),
                    reinterpret_cast<LPARAM>(node));
}

void ZoomLogicPanel(LogicPanel* panel, int operation)
{
    int level = panel->zoomLevel;
    switch (operation) {
        case PanelZoomReset: level = 0; break;
        case PanelZoomOut: level -= 1; break;
        case PanelZoomIn: level += 1; break;
        case PanelZoomMost: level = PanelZoomLevels - 1; break;
        default: return;
    }
    SetPanelZoomLevel(panel, level);
}

void SetPanelZoomLevel(LogicPanel* panel, int level)
{
    level = std::clamp(level, 0, PanelZoomLevels - 1);
    // Compared after the clamp, so zooming beyond either end neither lays out again nor tells the
    // owner.
    if (level == panel->zoomLevel)
        return;
    panel->zoomLevel = level;
    // SendMessage returns only after the panel has handled the message, so SelectRow below comes
    // after that work. The row is usually the same one, and SelectRow then only scrolls.
    SendMessage(panel->hwnd, NotifyOwnerMessage, PanelNewPictures, 0);
    // The rows changed height: the current one stays in view.
    SelectRow(panel, panel->panelCurrentRow, false);
    if (panel->owner)
        SendMessage(panel->owner, PanelZoomMessage, static_cast<WPARAM>(level),
                    reinterpret_cast<LPARAM>(panel->hwnd));
}
