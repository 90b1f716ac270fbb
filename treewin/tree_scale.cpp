// tree_scale.cpp: the scale of a tree drawing (pitches, zoom, the default
// scale, the autoscale fit), its scroll state and scroll bars, the tree
// window's panes and bringing the view to the selection.
#include "core/pool.h"
#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_toolbar.h"
#include "treewin/tree_window_hooks.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace {

// Pitches by axis from pitch x and y, and back.
void pitches_from_xy(TreeDrawing* d)
{
    // Depth runs along y in a vertical layout and along x otherwise. xy_from_pitches must stay the
    // exact inverse, because an unfitted recompute starts from pitchX and pitchY and would undo a
    // scale stored only by axis.
    const bool vertical = TreeLayoutVertical();
    d->depthPitch = vertical ? d->pitchY : d->pitchX;
    d->columnPitch = vertical ? d->pitchX : d->pitchY;
}

void xy_from_pitches(TreeDrawing* d)
{
    const bool vertical = TreeLayoutVertical();
    d->pitchX = vertical ? d->columnPitch : d->depthPitch;
    d->pitchY = vertical ? d->depthPitch : d->columnPitch;
}

// The leftmost descendant, following first children down to a folded node.
EditableNode* leftmost_visible(EditableNode* node)
{
    // A folded node stands for its whole subtree, so its own column is used and its hidden
    // children are not entered.
    while (node->firstChild && !node->Folded())
        node = node->FirstChild();
    return node;
}

// Walks the siblings from selectionFirst to selectionLast inclusive and takes the largest
// subtreeDepth. An empty selection gives 0, and a null selectionLast lets the walk run to the last
// sibling.
int largest_selected_depth(const TreeDrawing* d)
{
    int deepest = 0;
    for (EditableNode* node = d->selectionFirst; node; node = node->NextSibling()) {
        deepest = std::max(deepest, node->subtreeDepth);
        if (node == d->selectionLast)
            break;
    }
    return deepest;
}

void call_scale_hooks(TreeDrawing* d)
{
    const TreeWindowHooks& hooks = InstalledTreeWindowHooks();
    if (hooks.updateScaleItems)
        hooks.updateScaleItems(d);
    if (hooks.updateTreeMenus)
        hooks.updateTreeMenus(d);
}

std::int64_t clamp_position(std::int64_t p, std::int64_t maximum)
{
    return std::clamp<std::int64_t>(p, 0, maximum);
}

} // namespace

// Counts the whole steps that fit the pane on each axis: 450 pixels at pitch 100 give 4. A pitch
// of zero or less gives 0 instead of a division by zero.
void ComputeVisibleCounts(TreeDrawing* d)
{
    // The 0.0001 keeps an exact fit from losing a level to rounding.
    d->visibleDepths = d->depthPitch > 0 ? static_cast<int>(d->depthAxisSize / d->depthPitch + 0.0001) : 0;
    d->visibleColumns =
        d->columnPitch > 0 ? static_cast<int>(d->columnAxisSize / d->columnPitch + 0.0001) : 0;
}

// Call this after ComputeVisibleCounts, since it adds to those counts. The extra step allows for
// one partly shown at the edge: with 10 columns and 4 whole ones visible the count becomes 5, and
// firstColumn may be at most 5. When everything fits, the count is cut to the total and the view
// starts at 0.
void ClampFirstPosition(TreeDrawing* d)
{
    ++d->visibleColumns;
    if (d->columnCount < d->visibleColumns) {
        d->visibleColumns = d->columnCount;
        d->firstColumn = 0;
    } else {
        d->firstColumn = std::min(d->firstColumn, d->columnCount - d->visibleColumns);
    }
    ++d->visibleDepths;
    if (d->depthCount < d->visibleDepths) {
        d->visibleDepths = d->depthCount;
        d->firstDepth = 0;
    } else {
        d->firstDepth = std::min(d->firstDepth, d->depthCount - d->visibleDepths);
    }
}

// Derives both pitches from the range fitFirst to fitLast, so that it fills the pane. Columns 3 to
// 7 in 400 pixels are 5 columns, giving a pitch of about 80. Without a range the old pitches stay.
void FitRangeToPane(TreeDrawing* d)
{
    if (!d->fitFirst || !d->fitLast)
        return;
    d->fitFirstColumn = leftmost_visible(d->fitFirst)->column;
    d->fitLastColumn = LastVisibleLeaf(d->fitLast)->column;
    // At least one column and one level are assumed, which keeps the divisions below from dividing
    // by zero.
    d->visibleColumns = std::max(1, d->fitLastColumn - d->fitFirstColumn + 1);
    d->firstColumn = d->fitFirstColumn;
    d->visibleDepths = std::max(1, MaxDepthOfRange(d));
    d->columnPitch = static_cast<float>(static_cast<float>(d->columnAxisSize) / d->visibleColumns + 0.0001);
    d->depthPitch = static_cast<float>(static_cast<float>(d->depthAxisSize) / d->visibleDepths + 0.0001);
    // Outside autoscale the pitches become whole pixels, matching split_position, which divides by
    // the whole pitch. The small addition above keeps an exact quotient from being truncated to
    // one less.
    if (!d->autoscale) {
        d->columnPitch = std::max(1.0f, static_cast<float>(static_cast<int>(d->columnPitch)));
        d->depthPitch = std::max(1.0f, static_cast<float>(static_cast<int>(d->depthPitch)));
    }
    // The fitted scale is copied back to pitchX and pitchY, so a later unfitted recompute keeps
    // it.
    xy_from_pitches(d);
}

namespace {
// A scroll position along one axis as the first visible step and the pixels
// into it.
void split_position(std::int64_t p, float pitch, std::int32_t& first, std::int32_t& offset)
{
    // At pitch 20, position 245 becomes step 12 and offset 5. The floor of 1 prevents a division
    // by zero for pitches below one pixel.
    const int whole = std::max(1, static_cast<int>(pitch));
    first = static_cast<std::int32_t>(p / whole);
    offset = static_cast<std::int32_t>(p % whole);
}
} // namespace

void SetColumnScroll(TreeDrawing* d, std::int64_t p)
{
    d->columnScrollPos = p;
    // Under autoscale the first column chosen by the fit must stand, so only the position is
    // recorded.
    if (d->autoscale)
        return;
    // The brush origin moves against the scroll modulo 8, the size of a GDI hatch pattern, so
    // hatching stays attached to the drawing: position 5 gives origin 3.
    split_position(p, d->columnPitch, d->firstColumn, d->columnOffset);
    (TreeLayoutVertical() ? d->brushOriginX : d->brushOriginY) = static_cast<int>(-p & 7);
}

void SetDepthScroll(TreeDrawing* d, std::int64_t p)
{
    d->depthScrollPos = p;
    if (d->autoscale)
        return;
    // In a reversed layout depth grows the other way on screen, so the brush origin follows the
    // position instead of its negative.
    split_position(p, d->depthPitch, d->firstDepth, d->depthOffset);
    (TreeLayoutVertical() ? d->brushOriginY : d->brushOriginX) =
        static_cast<int>(TreeLayoutReversed() ? (p & 7) : (-p & 7));
}

// Expects the pitches and counts to be current. Without explicit positions it rebuilds them from
// first step and offset, then clamps them to what the pane leaves over. With 30 levels at pitch 20
// in 400 pixels the maximum is 200, so level 12 with offset 5 (245) is pulled back to 200, which
// is level 10 with offset 0.
void UpdateScrollExtents(TreeDrawing* d, bool explicitPositions, std::int64_t depthPosition,
                         std::int64_t columnPosition)
{
    d->depthExtent = static_cast<std::int64_t>(d->depthCount * static_cast<double>(d->depthPitch));
    d->columnExtent = static_cast<std::int64_t>(d->columnCount * static_cast<double>(d->columnPitch));
    d->depthScrollMax = std::max<std::int64_t>(0, d->depthExtent - d->depthAxisSize);
    d->columnScrollMax = std::max<std::int64_t>(0, d->columnExtent - d->columnAxisSize);
    if (!explicitPositions) {
        depthPosition =
            static_cast<std::int64_t>(d->firstDepth * static_cast<double>(d->depthPitch)) + d->depthOffset;
        columnPosition =
            static_cast<std::int64_t>(d->firstColumn * static_cast<double>(d->columnPitch)) + d->columnOffset;
    }
    SetDepthScroll(d, clamp_position(depthPosition, d->depthScrollMax));
    SetColumnScroll(d, clamp_position(columnPosition, d->columnScrollMax));
}

// Scroll bar values are ints, so a larger maximum is shifted down until it fits in 14 bits. A
// maximum of 2^31 gets shift 18 and range 8193. The caller keeps the shift, because positions must
// be scaled by the same amount.
int ScrollRangeOf(std::int64_t maximum, int* shift)
{
    *shift = 0;
    if (maximum <= INT_MAX)
        return static_cast<int>(std::max<std::int64_t>(0, maximum));
    *shift = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(maximum >> 14)));
    return static_cast<int>((maximum >> *shift) + 1);
}

void UpdateTreeScrollBars(TreeDrawing* d, bool setRanges)
{
    // A fitted drawing has nothing to scroll, and zero maxima give zero ranges below.
    if (d->autoscale)
        d->columnScrollMax = d->depthScrollMax = 0;
    d->columnScrollRange = ScrollRangeOf(d->columnScrollMax, &d->columnScrollShift);
    d->depthScrollRange = ScrollRangeOf(d->depthScrollMax, &d->depthScrollShift);
    HWND window = d->window;
    if (!window)
        return;
    const bool vertical = TreeLayoutVertical();
    const int columnBar = vertical ? SB_HORZ : SB_VERT;
    const int depthBar = vertical ? SB_VERT : SB_HORZ;
    // A bar whose minimum and maximum are both 0 is hidden by Windows, which is how the bars
    // disappear when showScrollBars is off.
    if (setRanges) {
        SetScrollRange(window, columnBar, 0, d->showScrollBars ? d->columnScrollRange : 0, TRUE);
        SetScrollRange(window, depthBar, 0, d->showScrollBars ? d->depthScrollRange : 0, TRUE);
    }
    if (!d->showScrollBars)
        return;
    if (d->columnScrollRange != 0)
        SetScrollPos(window, columnBar, static_cast<int>(d->columnScrollPos >> d->columnScrollShift), TRUE);
    if (d->depthScrollRange != 0) {
        int position = static_cast<int>(d->depthScrollPos >> d->depthScrollShift);
        // The thumb runs backwards in a reversed layout: at range 200, a scaled position of 50 is
        // shown at 150.
        if (TreeLayoutReversed())
            position = d->depthScrollRange - position;
        SetScrollPos(window, depthBar, position, TRUE);
    }
}

// Brings the derived view state up to date in a fixed order: pitches, visible counts, scroll
// extents, bars, then layout. Each step reads what the one before stored. Nothing happens without
// a root or while the column axis has a negative size.
void RecomputeTreeView(TreeDrawing* d, bool fit, bool clamp)
{
    if (!d->root || d->columnAxisSize < 0)
        return;
    if (!d->autoscale && !fit) {
        pitches_from_xy(d);
        ComputeVisibleCounts(d);
        if (clamp)
            ClampFirstPosition(d);
        call_scale_hooks(d);
    } else {
        FitRangeToPane(d);
    }
    UpdateScrollExtents(d, false, 0, 0);
    UpdateTreeScrollBars(d, true);
    RefreshTreeLayout(d);
}

// The grid is rebuilt first because the counts and columns used for the extents come from it.
// Under autoscale the fit is then redone from the range's nodes; otherwise the pitches are kept
// and only the visible counts change.
void RebuildLayoutKeepingScale(TreeDrawing* d, HWND window)
{
    SetTreeDrawingGlobals(d);
    BuildLayoutGrid(d);
    if (d->autoscale)
        d->visibleColumns = std::max(1, d->fitLastColumn - d->fitFirstColumn + 1);
    if (d->root && d->columnAxisSize >= 0) {
        if (!d->autoscale) {
            pitches_from_xy(d);
            ComputeVisibleCounts(d);
        } else {
            FitRangeToPane(d);
        }
        UpdateScrollExtents(d, false, 0, 0);
        UpdateTreeScrollBars(d, true);
        RefreshTreeLayout(d);
        // The words move with the nodes: the strip is painted again too.
        if (window) {
            InvalidateRect(window, &d->treeArea, TRUE);
            InvalidateRect(window, &d->wordStrip, TRUE);
        }
        SelectNodeInCombo(d->selectionFirst);
    }
}

// One eighth of the screen may be fractional: 1366 pixels give 170.75, which SetTreeScale cuts to
// 170 outside autoscale. The screen context must be released after the two queries.
float DefaultScale(TreeDrawing*, float* depthPitch)
{
    HDC screen = GetDC(nullptr);
    const float width = static_cast<float>(GetDeviceCaps(screen, HORZRES)) / 8;
    const float height = static_cast<float>(GetDeviceCaps(screen, VERTRES)) / 8;
    ReleaseDC(nullptr, screen);
    const bool vertical = TreeLayoutVertical();
    if (depthPitch)
        *depthPitch = vertical ? width : height;
    return vertical ? height : width;
}

void SetTreeScale(TreeDrawing* d, float c, float depth, const std::int64_t* columnPosition,
                  const std::int64_t* depthPosition)
{
    c = std::max(c, 1.0f);
    depth = std::max(depth, 1.0f);
    // An unchanged scale returns before any repaint or hook call, and also ignores positions
    // passed in.
    if (c == d->columnPitch && depth == d->depthPitch)
        return;
    std::int64_t newColumn = 0, newDepth = 0;
    if (columnPosition && depthPosition) {
        newColumn = *columnPosition;
        newDepth = *depthPosition;
    } else {
        // The view keeps its centre.
        const int h = d->columnAxisSize >> 1, v = d->depthAxisSize >> 1;
        const float oldColumn = std::max(d->columnPitch, 1.0f), oldDepth = std::max(d->depthPitch, 1.0f);
        // The point at the pane's centre is scaled by new over old pitch, then half the pane is
        // taken off again. At position 100 in a 200 pixel pane, going from pitch 20 to 40 moves
        // the centre from 200 to 400 and the position to 300.
        newColumn = static_cast<std::int64_t>(
            static_cast<float>((d->columnScrollPos + h) * static_cast<std::int64_t>(c)) / oldColumn - h);
        newDepth = static_cast<std::int64_t>(
            static_cast<float>((d->depthScrollPos + v) * static_cast<std::int64_t>(depth)) / oldDepth - v);
    }
    if (!d->autoscale) {
        c = std::max(1.0f, static_cast<float>(static_cast<int>(c)));
        depth = std::max(1.0f, static_cast<float>(static_cast<int>(depth)));
    }
    d->columnPitch = c;
    d->depthPitch = depth;
    xy_from_pitches(d);
    ComputeVisibleCounts(d);
    // Explicit positions are needed here, since the first steps and offsets still belong to the
    // old pitch. Results outside the drawing are clamped.
    UpdateScrollExtents(d, true, newDepth, newColumn);
    UpdateTreeScrollBars(d, true);
    RefreshTreeLayout(d);
    if (d->window)
        InvalidateRect(d->window, nullptr, TRUE);
    call_scale_hooks(d);
}

void ZoomLarger(TreeDrawing* d)
{
    if (d->autoscale)
        return;
    auto larger = [](float pitch) {
        const float grown = static_cast<float>(static_cast<int>(static_cast<double>(pitch) / 0.9));
        // Truncation can swallow the growth of small pitches: 5 / 0.9 gives 5 again, so it becomes
        // 6. Pitch 20 goes to 22.
        return grown == pitch ? grown + 1 : grown;
    };
    SetTreeScale(d, larger(d->columnPitch), larger(d->depthPitch), nullptr, nullptr);
}

void ZoomSmaller(TreeDrawing* d)
{
    if (d->autoscale)
        return;
    // Pitch 25 goes to 22. Pitch 1 falls to 0, which SetTreeScale raises to 1 and then treats as
    // unchanged.
    auto smaller = [](float pitch) { return static_cast<float>(static_cast<int>(pitch * 0.9)); };
    SetTreeScale(d, smaller(d->columnPitch), smaller(d->depthPitch), nullptr, nullptr);
}

void ZoomDefault(TreeDrawing* d)
{
    if (d->autoscale)
        return;
    float depth = 0;
    const float column = DefaultScale(d, &depth);
    SetTreeScale(d, column, depth, nullptr, nullptr);
}

void ResizeTreePane(TreeDrawing* d)
{
    if (d->window)
        GetClientRect(d->window, &d->clientArea);
    // The size stored by ArrangeTreeWindowPanes replaces the client width here, or the height for
    // OrientTop, and must do so before ComputePaneRects divides the area.
    if (TreeOrientation == OrientLeft && d->bitmapWidth > 0)
        d->clientArea.right = d->clientArea.left + d->bitmapWidth;
    if (TreeOrientation == OrientTop && d->bitmapHeight > 0)
        d->clientArea.bottom = d->clientArea.top + d->bitmapHeight;
    ComputePaneRects(d);
    if (!d->root || d->columnAxisSize < 0)
        return;
    if (!d->autoscale) {
        pitches_from_xy(d);
        ComputeVisibleCounts(d);
        call_scale_hooks(d);
    } else {
        FitRangeToPane(d);
    }
    UpdateScrollExtents(d, false, 0, 0);
    UpdateTreeScrollBars(d, true);
    RefreshTreeLayout(d);
}

void ArrangeTreeWindowPanes(TreeDrawing* d, const TreeWindowPanes& panes)
{
    if (!panes.window)
        return;
    RECT client{};
    GetClientRect(panes.window, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // The text editor takes the whole window in this case, and the return leaves bitmapWidth and
    // bitmapHeight at their earlier values.
    if (d->textMode && panes.textPaneMode != 0) {
        if (panes.textEditor) {
            MoveWindow(panes.textEditor, 0, 0, width, height, TRUE);
            ShowWindow(panes.textEditor, SW_SHOW);
        }
        if (panes.treePane)
            ShowWindow(panes.treePane, SW_HIDE);
        return;
    }
    constexpr int kTextPaneHeight = 66;
    int treeHeight = height;
    switch (panes.textPaneMode) {
        case 0:
            if (panes.textPane)
                ShowWindow(panes.textPane, SW_HIDE);
            break;
        case 2:
            treeHeight = 0;
            if (panes.textPane) {
                MoveWindow(panes.textPane, 0, 0, width, height, TRUE);
                ShowWindow(panes.textPane, SW_SHOW);
            }
            break;
        default:
            // The text pane takes the bottom 66 pixels: a height of 500 leaves 434 for the tree.
            // In a window only 40 high the tree gets 0 and the text pane all 40.
            treeHeight = std::max(0, height - kTextPaneHeight);
            if (panes.textPane) {
                MoveWindow(panes.textPane, 0, treeHeight, width, height - treeHeight, TRUE);
                ShowWindow(panes.textPane, SW_SHOW);
            }
            break;
    }
    // These are stored before the tree pane is moved, because MoveWindow can deliver a size
    // message at once and ResizeTreePane reads them.
    d->bitmapWidth = width;
    d->bitmapHeight = treeHeight;
    if (panes.treePane) {
        MoveWindow(panes.treePane, 0, 0, width, treeHeight, TRUE);
        ShowWindow(panes.treePane, treeHeight > 0 ? SW_SHOW : SW_HIDE);
    }
}

void FitScrollToSelection(TreeDrawing* d, HWND window, bool keep)
{
    if (!d->root || !d->selectionFirst || !d->selectionLast)
        return;
    d->fitFirst = d->selectionFirst;
    d->fitLast = d->selectionLast;
    // The offsets are cleared so the view starts exactly on the first selected column and level.
    d->depthOffset = d->columnOffset = 0;
    d->fitFirstColumn = leftmost_visible(d->selectionFirst)->column;
    d->fitLastColumn = LastVisibleLeaf(d->selectionLast)->column;
    d->firstDepth = d->selectionFirst->depth;
    d->visibleColumns = std::max(1, d->fitLastColumn - d->fitFirstColumn + 1);
    d->visibleDepths = largest_selected_depth(d);
    d->firstColumn = d->fitFirstColumn;
    // True for keep refits the pitches to the selection; false keeps them and only moves the view,
    // unless autoscale refits anyway. First positions are not clamped here, as UpdateScrollExtents
    // limits the resulting scroll positions.
    RecomputeTreeView(d, keep, false);
    if (window)
        InvalidateRect(window, nullptr, TRUE);
    const TreeWindowHooks& hooks = InstalledTreeWindowHooks();
    if (hooks.updateTreeMenus)
        hooks.updateTreeMenus(d);
    SelectNodeInCombo(d->selectionFirst);
    if (hooks.updateWordHighlight)
        hooks.updateWordHighlight(d);
    if (hooks.giveEditNodeDialog)
        hooks.giveEditNodeDialog(d, d->selectionFirst);
}
