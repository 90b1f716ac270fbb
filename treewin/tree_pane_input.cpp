// tree_pane_input.cpp: what the pointer and the keys do in a tree pane: hit
// tests against the layout grid, the selection and bringing it into view,
// Focus on Branch and Centre Selection, the drags (select and mark bands,
// pan, zoom by dragging, the word strip's separator), hover tips and the keys
// with the arrows turned by the orientation.
#include "treewin/fragment_pane_input.h"
#include "treewin/link_fields.h"
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_pane.h"

#include "core/pool.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/input.h"
#include "shell/draw_resources.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/node_descriptions.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_text_pane.h"
#include "treewin/tree_toolbar.h"
#include "treewin/tree_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The program's one pane drag: where it began and what it saved.
struct PaneDrag {
    // Window that owns the drag. mouse_move continues a drag only when this equals the pane that
    // got the message, so a DragMode set by other code, with this still null, does not run the
    // band, pan or zoom branches.
    HWND pane = nullptr;
    POINT press{};
    POINT last{};
    RECT band{}; // the rubber band or the separator bar drawn
    bool drawn = false;
    // Scroll positions and pitches at the press. Pan and zoom compute from these and the total
    // distance moved, not from the previous step, so rounding does not build up during a long
    // drag.
    std::int64_t columnPosition = 0, depthPosition = 0;
    float columnPitch = 1, depthPitch = 1;
    // Zooming needs these to keep the spot that was pressed at the same pixel while the pitch
    // changes.
    int columnOffset = 0, depthOffset = 0; // of the press point along each axis
};
PaneDrag drag;

// The hover: the node under the pointer, its negated box zone, ticks.
struct Hover {
    TreeWindow* tree = nullptr;
    EditableNode* node = nullptr;
    // Stored negated: -1 to -3 for a box zone and 0 for no box. show_tip negates it again before
    // asking for the text.
    int zone = 0;
    // Counts ticks of the 300 ms hover timer. It starts again from 0 when the pointer enters
    // another node or another zone of the same box.
    int ticks = 0;
    bool tipShown = false;
};
Hover hover;

// Coordinates along the column and depth axes (depth away from the root)
// relative to the tree area, from pane pixels.
int column_coord(const TreeDrawing* d, int x, int y)
{
    // Columns run left to right or top to bottom in each orientation, so unlike the depth axis
    // this one has no mirrored case.
    return TreeLayoutVertical() ? x - d->treeArea.left : y - d->treeArea.top;
}
int depth_coord(const TreeDrawing* d, int x, int y)
{
    // Depth is measured from the edge where the root lies, so mirrored orientations subtract from
    // the far edge. With OrientRight, treeArea.right 500 and x 480 the result is 20.
    switch (TreeOrientation) {
        case OrientRight: return d->treeArea.right - x;
        case OrientTop: return y - d->treeArea.top;
        case OrientBottom: return d->treeArea.bottom - y;
        default: return x - d->treeArea.left;
    }
}

bool box_inside(const RECT& box, const RECT& band)
{
    // The whole box must lie in the band, though touching edges count. A box that the band merely
    // crosses is not taken.
    return box.left >= band.left && box.right <= band.right && box.top >= band.top &&
           box.bottom <= band.bottom;
}

RECT ordered(POINT a, POINT b)
{
    // The right and bottom edges of a RECT are exclusive, hence the + 1, which also gives a press
    // without movement a 1 by 1 rectangle. Points (10, 20) and (4, 30) give 4, 20, 11, 31.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

// The rubber band, drawn with exclusive-or: drawing it twice leaves nothing.
void xor_band(HWND pane, const RECT& r, int mode)
{
    HDC dc = GetDC(pane);
    const int oldRop = SetROP2(dc, R2_XORPEN);
    // The erasing call must pass the same mode and rectangle as the drawing call. The two dash
    // patterns differ, so a mismatch would leave dots behind.
    HPEN pen = CreatePen(mode == DragSelectBand ? PS_DOT : PS_DASHDOTDOT, 1, RGB(192, 192, 192));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    const int oldBk = SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SetBkMode(dc, oldBk);
    SelectObject(dc, oldBrush);
    // The old pen goes back first because GDI does not delete a pen that is still selected into a
    // device context.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, oldRop);
    ReleaseDC(pane, dc);
}

// The separator's insertion bar: a three-pixel white line, exclusive-or.
void xor_bar(HWND pane, const RECT& r)
{
    HDC dc = GetDC(pane);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
    ReleaseDC(pane, dc);
}

RECT separator_bar(const TreeDrawing* d, POINT p)
{
    // The bar crosses the whole client area and is centred on the pointer. With p.y 200 it covers
    // rows 199, 200 and 201, since the end value 202 is exclusive.
    if (TreeLayoutVertical())
        return RECT{d->clientArea.left, p.y - 1, d->clientArea.right, p.y + 2};
    return RECT{p.x - 1, d->clientArea.top, p.x + 2, d->clientArea.bottom};
}

void send_command(TreeWindow* tree, int id)
{
    // SendMessage returns after the command has been handled, so the selection and layout may
    // already have changed when the caller goes on.
    SendMessage(tree->window, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

bool in_selection(const TreeDrawing* d, const EditableNode* node)
{
    // The selection is a run of siblings held by its two ends, so membership is found by walking
    // from the first to the last. With nothing selected the loop does not start and the answer is
    // false.
    for (const EditableNode* n = d->selectionFirst; n; n = n->NextSibling()) {
        if (n == node)
            return true;
        if (n == d->selectionLast)
            break;
    }
    return false;
}

bool scrollable(const TreeDrawing* d) { return d->columnScrollMax > 0 || d->depthScrollMax > 0; }

// Nodes of the grid cells of a range, depth by depth, columns in order.
template <typename Visit>
void for_each_in_range(TreeDrawing* d, const GridRange& r, Visit visit)
{
    for (int depth = r.firstDepth; depth <= r.lastDepth; ++depth)
        for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
            // The grid is stored column by column, with depthCount cells to a column. With
            // depthCount 5, column 3 and depth 2 the cell is 17. The bounds test guards the array,
            // and empty cells are skipped.
            const int cell = d->depthCount * column + depth;
            if (cell < 0 || cell >= d->gridCapacity)
                continue;
            if (EditableNode* node = d->grid[cell])
                visit(node);
        }
}

void invalidate_word_range(TreeDrawing* d, HWND pane)
{
    // Uses the word ends as they stand now. ChangeTreeSelection therefore calls this once before
    // UpdateWordHighlight replaces them, to repaint the old words, and once after it for the new
    // ones.
    if (!pane || !d->selectedWordFirst || !d->selectedWordLast)
        return;
    RECT r = d->wordStrip;
    if (TreeLayoutVertical()) {
        // Half a column on either side of the word's place, plus one pixel to cover the fraction
        // lost in the cast. The result is then clipped to the word strip.
        const int half = static_cast<int>(d->columnPitch * 0.5 + 1);
        r.left = std::max(r.left, static_cast<LONG>(d->selectedWordFirst->placeX - half));
        r.right = std::min(r.right, static_cast<LONG>(d->selectedWordLast->placeX + half));
    } else {
        r.top = std::max(r.top, static_cast<LONG>(d->selectedWordFirst->placeY - d->wordFontHeight));
        r.bottom = std::min(r.bottom, static_cast<LONG>(d->selectedWordLast->placeY + d->wordFontHeight / 4));
    }
    InvalidateRect(pane, &r, FALSE);
}

// The visibility code of a range: 1 its first node cut at the column start,
// 2 its last at the column end, 4 the level cut at the root side, 8 beyond.
int visibility(const TreeDrawing* d, const EditableNode* first, const EditableNode* last)
{
    // Works with grid cells, not boxes: half a pitch on either side of the centre. Siblings share
    // a level, so the depth test looks at the first node alone. A level thicker than the pane can
    // be cut at both sides and gives 4 + 8 = 12.
    const int hc = static_cast<int>(d->columnPitch * 0.5), hd = static_cast<int>(d->depthPitch * 0.5);
    int code = 0;
    if (column_coord(d, first->centreX, first->centreY) - hc < 0)
        code |= 1;
    if (column_coord(d, last->centreX, last->centreY) + hc > d->columnAxisSize)
        code |= 2;
    const int depth = depth_coord(d, first->centreX, first->centreY);
    if (depth - hd < 0)
        code |= 4;
    if (depth + hd > d->depthAxisSize)
        code |= 8;
    return code;
}

void show_tip(TreeWindow* tree)
{
    if (!hover.node)
        return;
    char text[320];
    BoxTipText(hover.node, -hover.zone, text, sizeof text);
    // With no text tipShown stays false, so the next timer tick tries again.
    if (!text[0])
        return;
    ShowTreeTip(tree->treePane, text, hover.node->box);
    hover.tipShown = true;
}

} // namespace

// ---- hit tests ----

GridPoint PointToGrid(const TreeDrawing* d, int x, int y, int margin, bool justify)
{
    GridPoint g{};
    // A pitch below 1 is raised to 1, which keeps the divisions below from dividing by zero.
    const float dp = std::max(d->depthPitch, 1.0f), cp = std::max(d->columnPitch, 1.0f);
    // Reads the shared TreeLayout origin, which must already belong to this drawing.
    // tree_area_grid_point recomputes it first, while RectToGridRange uses it as it stands.
    int u = x - TreeLayout.originX, v = y - TreeLayout.originY;
    if (TreeLayoutVertical())
        std::swap(u, v);
    // The half makes a cell reach half a pitch to either side of its centre line. With u 25, pitch
    // 40 and margin 0, f is 1.125, so the point is one level beyond firstDepth.
    double f = (u + margin) / static_cast<double>(dp) + 0.5;
    // Mirrors the depth axis when the tree grows towards smaller coordinates. With u -40 and pitch
    // 40, f is -0.5 and becomes 1.5, again one level beyond firstDepth.
    if (TreeLayoutReversed())
        f = 1 - f;
    g.depth = static_cast<int>(std::trunc(d->firstDepth + f));
    int column = static_cast<int>(std::trunc((v - margin) / static_cast<double>(cp) + 0.5 + d->firstColumn));
    // A centred node can stand between two columns, so the search starts one column earlier and
    // lastColumn takes in the next. A computed column 4 gives the pair 3 and 4.
    if (justify && column != 0 && TreeJustification == JustifyCentred)
        --column;
    // Columns are clamped into the grid but the depth is not, so callers have to check the depth
    // before they index with it.
    g.column = std::clamp(column, 0, std::max(0, d->columnCount - 1));
    g.lastColumn = std::min(g.column + 1, std::max(0, d->columnCount - 1));
    return g;
}

namespace {

// The grid place of a point of the tree area, with the origin computed
// afresh; false outside the tree area or the grid's levels.
bool tree_area_grid_point(TreeDrawing* d, int x, int y, GridPoint* g)
{
    const POINT p{x, y};
    if (!d->root || !PtInRect(&d->treeArea, p))
        return false;
    // The layout settings are shared by the drawings, so this drawing's must be in force before
    // the origin is computed and PointToGrid reads it.
    SetTreeDrawingGlobals(d);
    ComputeTreeOrigin(d);
    *g = PointToGrid(d, x, y, 0, true);
    return g->depth >= 0 && g->depth < d->depthCount;
}

} // namespace

EditableNode* NodeAtPoint(TreeDrawing* d, int x, int y)
{
    const POINT p{x, y};
    GridPoint g;
    if (!tree_area_grid_point(d, x, y, &g) || g.column < 0 || g.column >= d->columnCount)
        return nullptr;
    // The grid merely narrows the search to at most two cells. The node's own box decides, so a
    // point in the gap between boxes finds nothing.
    for (int c = g.column; c <= g.lastColumn; ++c) {
        const int cell = d->depthCount * c + g.depth;
        if (cell >= 0 && cell < d->gridCapacity)
            if (EditableNode* node = d->grid[cell]; node && PtInRect(&node->box, p))
                return node;
    }
    return nullptr;
}

EditableNode* LeafAtStripPoint(TreeDrawing* d, int margin, int x, int y)
{
    if (!d->root || d->columnCount <= 0)
        return nullptr;
    // The strip shows words along the column axis, so the depth coordinate of the point is
    // ignored.
    const int along = TreeLayoutVertical() ? x - d->treeArea.left : y - d->treeArea.top;
    // The two halves in the formula cancel out, so a column here starts at a whole multiple of the
    // pitch. With along 130, margin 10, pitch 40 and firstColumn 2 the column is 3 + 2 = 5. Points
    // beyond the ends are clamped to the first or last column.
    const int column = std::clamp(
        static_cast<int>(std::trunc((along - margin) / static_cast<double>(std::max(d->columnPitch, 1.0f)) +
                                    0.5 + d->firstColumn - 0.5)),
        0, d->columnCount - 1);
    // Searches from the deepest level towards the root, so the first occupied cell is the lowest
    // node of the column. An empty column gives null.
    for (int depth = d->depthCount - 1; depth >= 0; --depth) {
        const int cell = d->depthCount * column + depth;
        if (cell >= 0 && cell < d->gridCapacity && d->grid[cell])
            return d->grid[cell];
    }
    return nullptr;
}

EditableNode* FoldMarkAtPoint(TreeDrawing* d, int x, int y)
{
    GridPoint g;
    if (!tree_area_grid_point(d, x, y, &g))
        return nullptr;
    // Half sizes of the hit area, a along the depth axis and b along the columns. Both are kept at
    // 3 pixels or more so that the mark can still be hit in a tree drawn very small.
    const int a = std::max(3, static_cast<int>(d->depthPitch * TreeBoxFractions.gap / 2));
    const int b = std::max(3, static_cast<int>(d->columnPitch * 0.2));
    for (int c = g.column; c <= g.lastColumn; ++c) {
        const int cell = d->depthCount * c + g.depth;
        EditableNode* node = cell >= 0 && cell < d->gridCapacity ? d->grid[cell] : nullptr;
        if (!node || !node->Folded())
            continue;
        // The mark lies opposite the node's own anchor, so its place is the anchor mirrored
        // through the box centre. A centreY of 100 with the anchor at 90 puts the mark at 110.
        const int mx = 2 * node->centreX - node->ownAnchor.x, my = 2 * node->centreY - node->ownAnchor.y;
        const int ax = TreeLayoutVertical() ? b : a, ay = TreeLayoutVertical() ? a : b;
        if (std::abs(x - mx) < ax && std::abs(y - my) < ay)
            return node;
    }
    return nullptr;
}

bool RectToGridRange(const TreeDrawing* d, RECT rect, GridRange* range)
{
    const GridPoint a = PointToGrid(d, rect.left, rect.top, 0, true);
    const GridPoint b = PointToGrid(d, rect.right, rect.bottom, 0, true);
    // In a mirrored orientation the top left corner can have the greater depth, so the corners are
    // put in order for each axis.
    const int c0 = std::min(a.column, b.column), c1 = std::max(a.column, b.column);
    const int d0 = std::min(a.depth, b.depth), d1 = std::max(a.depth, b.depth);
    if (c1 < 0 || d1 < 0 || c0 >= d->columnCount || d0 >= d->depthCount)
        return false;
    range->firstColumn = std::max(c0, 0);
    // One more column is taken because PointToGrid may have stepped back by one for a centred
    // tree. The range can therefore be too wide, and callers still compare the node boxes with
    // their rectangle.
    range->lastColumn = std::min(c1 + 1, d->columnCount - 1);
    range->firstDepth = std::max(d0, 0);
    range->lastDepth = std::min(d1, d->depthCount - 1);
    return true;
}

// ---- selection ----

void UpdateWordHighlight(TreeWindow* tree, EditableNode* first, EditableNode* last)
{
    TreeDrawing* d = tree;
    // A null end stands for the current selection's end, which lets a caller refresh the highlight
    // without knowing the selection.
    if (!first)
        first = d->selectionFirst;
    if (!last)
        last = d->selectionLast;
    auto leftmost = [](EditableNode* n) {
        while (n && n->FirstChild())
            n = n->FirstChild();
        return n;
    };
    auto rightmost = [](EditableNode* n) {
        while (n && n->FirstChild()) {
            EditableNode* c = n->FirstChild();
            while (c->NextSibling())
                c = c->NextSibling();
            n = c;
        }
        return n;
    };
    // The highlighted words run from the leftmost leaf under the first node to the rightmost leaf
    // under the last. A missing node, or a leaf without a word, leaves that end null, and
    // invalidate_word_range then does nothing.
    EditableNode* a = leftmost(first);
    EditableNode* b = rightmost(last);
    d->selectedWordFirst = a ? a->Word() : nullptr;
    d->selectedWordLast = b ? b->Word() : nullptr;
    if (tree->textPane)
        SetTextPaneHighlight(tree);
}

void ChangeTreeSelection(TreeWindow* tree, EditableNode* first, EditableNode* last)
{
    TreeDrawing* d = tree;
    // A null end leaves the selection as it was, so this method cannot be used to clear it.
    if (!first || !last)
        return;
    // Other code walks the selection by NextSibling from first to last, so both ends must be
    // siblings. Ends with different parents are replaced by the pair the call yields, and if
    // either of these is null nothing changes.
    if (first->parent != last->parent) {
        TreeNode* other = last;
        TreeNode* a = first->FindCommonAncestorChildren(other);
        if (!a || !other)
            return;
        first = static_cast<EditableNode*>(a);
        last = static_cast<EditableNode*>(other);
    }
    HWND pane = tree->treePane;
    SetTreeDrawingGlobals(d);
    // The same selection again needs no repaint or scrolling. Only the word highlight is brought
    // up to date.
    if (first == d->selectionFirst && last == d->selectionLast) {
        UpdateWordHighlight(tree, first, last);
        return;
    }
    // Unfolding rebuilds the layout, so it has to come before the visibility test, which reads
    // node centres and pitches. The parent is passed because the selected node itself may stay
    // folded.
    const bool unfolded = UnfoldPathTo(tree, first->Parent());
    tree->logicNormalStale = 1;
    invalidate_word_range(d, pane);
    // This call runs while the selection fields still name the old run. The later calls with true
    // run after the fields name the new one, so the order must not be changed.
    RepaintTreeRange(d, false, pane != nullptr && !unfolded);
    // Taken before the selection fields change but for the new nodes. The code chooses between no
    // scrolling, a new fit under autoscale, and the shortest scroll that brings the run into view.
    const int code = visibility(d, first, last);
    d->fitFirstColumn = first->column;
    d->fitLastColumn = last->column;
    d->selectionFirst = first;
    d->selectionLast = last;
    // The preview marks belong to the previous ends, so they are removed before the new run is
    // marked.
    if (tree->previewMove) {
        ClearMovePreview(tree);
        MarkMovePreview(tree, first, last, PaintPathMark, false);
    }
    UpdateWordHighlight(tree, first, last);
    if (code == 0) {
        RepaintTreeRange(d, true, pane != nullptr);
    } else if (d->autoscale) {
        RepaintTreeRange(d, true, false);
        FitScrollToSelection(d, pane, false);
    } else {
        if (unfolded && pane)
            UpdateWindow(pane);
        RepaintTreeRange(d, true, false);
        std::int64_t depth = d->depthScrollPos, column = d->columnScrollPos;
        const double dp = d->depthPitch, cp = d->columnPitch;
        // levelStart is the scroll position that puts the level's near edge at the pane's start,
        // levelEnd the one that puts its far edge at the pane's end. Depth 6, pitch 50 and a pane
        // of 200 give 300 and 150.
        const double levelStart = first->depth * dp, levelEnd = (first->depth + 1) * dp - d->depthAxisSize;
        // A level thicker than the pane is centred. Depth 2, pitch 300 and a pane of 200 give 600
        // and 700, so the position is 650.
        if ((code & 12) == 12)
            depth = static_cast<std::int64_t>((levelStart + levelEnd) / 2);
        else if (code & 4)
            depth = static_cast<std::int64_t>(levelStart);
        else if (code & 8)
            depth = static_cast<std::int64_t>(levelEnd);
        const double start = (first->column + first->halfColumn) * cp;
        const double end = (last->column + last->halfColumn + 1) * cp - d->columnAxisSize;
        // A run wider than the pane cannot be shown whole, so it is centred even if just one end
        // is cut. Columns 2 to 9 at pitch 50 in a pane of 300, with halfColumn 0, give start 100,
        // end 200 and position 150.
        const bool fits = (last->column - first->column + 1) * cp <= d->columnAxisSize;
        if ((code & 3) == 3 || (!fits && (code & 3)))
            column = static_cast<std::int64_t>((start + end) / 2);
        else if (code & 1)
            column = static_cast<std::int64_t>(start);
        else if (code & 2)
            column = static_cast<std::int64_t>(end);
        // The positions computed above can fall outside the scroll range near the edges of the
        // tree, so both are clamped first.
        ScrollTreeTo(tree, std::clamp<std::int64_t>(column, 0, d->columnScrollMax),
                     std::clamp<std::int64_t>(depth, 0, d->depthScrollMax));
        if (pane)
            InvalidateRect(pane, &d->treeArea, FALSE);
    }
    invalidate_word_range(d, pane);
    UpdateTreeMenus(tree);
    SelectNodeInCombo(first);
}

void SelectTreeNodeWithModifiers(TreeWindow* tree, EditableNode* node)
{
    if (!node)
        return;
    EditableNode* first = node;
    EditableNode* last = node;
    EditableNode* selected = tree->selectionFirst;
    // Relies on ShiftKeyState as last read by the caller. Shift extends the selection among
    // siblings only; a node under another parent is selected alone.
    if (ShiftKeyState && selected && node->parent == selected->parent && node != selected) {
        // Forward from the first selected node, or back to the last one.
        bool after = false;
        // Sibling order is known only through the links, so a forward scan tells on which side the
        // node lies. With B to C selected among A B C D, Shift on D gives B to D and Shift on A
        // gives A to C.
        for (EditableNode* n = selected->NextSibling(); n; n = n->NextSibling())
            if (n == node)
                after = true;
        if (after)
            first = selected;
        else
            last = tree->selectionLast;
    }
    ChangeTreeSelection(tree, first, last);
}

EditableNode* FindFirstBandedNode(EditableNode* node)
{
    if (!node)
        return nullptr;
    // A node is tested before its children, so a marked parent is returned ahead of marked nodes
    // below it.
    if (node->displayFlags & NodeBandMarked)
        return node;
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (EditableNode* found = FindFirstBandedNode(child))
            return found;
    return nullptr;
}

bool UnfoldPathTo(TreeWindow* tree, EditableNode* node)
{
    bool any = false;
    // Climbs towards the root and stops at the first node without a hidden child. The given node's
    // own children are shown too, which is why a click on a fold mark passes the folded node
    // itself.
    for (; node; node = node->Parent()) {
        bool hidden = false;
        for (EditableNode* child = node->FirstChild(); child && !hidden; child = child->NextSibling())
            hidden = child->Hidden();
        if (!hidden)
            break;
        // Its children shown, each folded while all of its own stay hidden.
        SetHiddenRecursive(node, false, false);
        SetFoldFlag(node, false);
        any = true;
    }
    // Words and layout are rebuilt once, after the whole path is open. When nothing was hidden
    // this costly part is skipped and the result is false.
    if (any) {
        // Every word shown again, then hidden under the folds that stay.
        for (DisplayWord* word = tree->words; word; word = word->Next())
            word->state = WordShown;
        // Must follow the loop that shows the words, since folds elsewhere in the tree still have
        // to hide theirs.
        ApplyFoldStates(tree->root);
        RebuildLayoutKeepingScale(tree, tree->treePane);
    }
    return any;
}

bool TreeFullyVisible(const TreeWindow* tree)
{
    // With autoscale the answer comes from comparing the visible range with the whole grid;
    // otherwise it comes from having no scroll range on either axis.
    if (tree->autoscale)
        return tree->visibleColumns >= tree->columnCount && tree->visibleDepths >= tree->depthCount;
    return !scrollable(tree);
}

bool CanFocusSelection(TreeWindow* tree)
{
    const TreeDrawing* d = tree;
    if (!d->selectionFirst || !d->selectionLast)
        return false;
    if (d->autoscale && d->selectionFirst->depth != d->firstDepth)
        return true;
    const int first = d->selectionFirst->column;
    // The selection's last column is that of its last visible leaf, not of the node itself. A
    // selection over columns 4 to 9 counts as focused only when firstColumn is 4 and
    // visibleColumns is 6.
    const int last = LastVisibleLeaf(d->selectionLast)->column;
    if (d->firstColumn != first || d->visibleColumns != last - first + 1)
        return true;
    // Even when the column range already matches, a cell cut off at an edge still leaves something
    // to focus.
    return visibility(d, d->selectionFirst, d->selectionLast) != 0;
}

void FocusOnBranch(TreeWindow* tree)
{
    if (CanFocusSelection(tree)) {
        FitScrollToSelection(tree, tree->treePane, true);
        UpdateTreeMenus(tree);
    }
}

bool CentreSelectionNeeded(TreeWindow* tree, std::int64_t* column, std::int64_t* depth)
{
    const TreeDrawing* d = tree;
    if (d->autoscale || !scrollable(d) || !d->selectionFirst)
        return false;
    const EditableNode* first = d->selectionFirst;
    const EditableNode* last = d->selectionLast;
    // (2 * depth + 1) * pitch is twice the level's centre, so halving after subtracting the pane
    // size gives the centring position. Depth 3, pitch 50 and a pane of 200 give 350 - 200 = 150,
    // halved to 75.
    std::int64_t dp =
        static_cast<std::int64_t>(((2 * first->depth + 1) * d->depthPitch - d->depthAxisSize)) >> 1;
    // The same calculation with the two end columns added together. Columns 2 and 5 at pitch 40 in
    // a pane of 200, with halfColumn 0, give 8 * 40 - 200 = 120, halved to 60.
    std::int64_t cp =
        static_cast<std::int64_t>(
            ((first->column + first->halfColumn + last->column + last->halfColumn + 1) * d->columnPitch -
             d->columnAxisSize)) >>
        1;
    // Clamped before the comparison below, so a selection near the tree's edge that cannot come
    // closer to the centre is not reported as needing a scroll.
    dp = std::clamp<std::int64_t>(dp, 0, d->depthScrollMax);
    cp = std::clamp<std::int64_t>(cp, 0, d->columnScrollMax);
    // Either output may be null. They are also filled when the result is false, except after the
    // early return above, which leaves them untouched.
    if (column)
        *column = cp;
    if (depth)
        *depth = dp;
    return dp != d->depthScrollPos || cp != d->columnScrollPos;
}

void CentreSelection(TreeWindow* tree)
{
    std::int64_t column = 0, depth = 0;
    if (CentreSelectionNeeded(tree, &column, &depth))
        ScrollTreeTo(tree, column, depth);
}

// ---- tips ----

int BoxZoneAt(const EditableNode* node, int x, int y)
{
    const CurrentDrawingState& s = CurrentDrawing;
    // A box with one part is a single zone, and an unset part counts as function. Two parts split
    // the box at its centre, and otherwise the lower half is features while the upper half splits
    // into function and category.
    if (s.rowCount <= 1)
        return s.rowParts[0] ? s.rowParts[0] : 1;
    if (s.rowCount == 2)
        return x < node->centreX ? s.rowParts[0] : s.rowParts[1];
    if (y >= node->centreY)
        return 3;
    return x < node->centreX ? 1 : 2;
}

void BoxTipText(const EditableNode* node, int zone, char* buffer, std::size_t size)
{
    // The buffer is emptied before the arguments are checked, so a null node or a zone outside 1
    // to 3 leaves an empty string.
    buffer[0] = '\0';
    if (!node || size < 16 || zone < 1 || zone > 3)
        return;
    static const char* const kNames[] = {"function", "category", "features"};
    std::snprintf(buffer, size, "%s: ", kNames[zone - 1]);
    const std::size_t prefix = std::strlen(buffer);
    // The length offered to the description routines is capped at 300 even when the buffer is
    // larger.
    const std::size_t room = std::min<std::size_t>(size, 300);
    auto* mutable_node = const_cast<EditableNode*>(node);
    if (zone == 3)
        DescribeNodeFeaturesInWords(mutable_node->label, nullptr, room, buffer, 0, 1);
    else
        DescribeNodeTermsInWords(nullptr, room, buffer, zone - 1, false, mutable_node->label);
    // The words in the program's own font; the first letter a capital.
    for (std::size_t i = prefix; buffer[i]; ++i)
        if (static_cast<unsigned char>(buffer[i]) > ' ')
            buffer[i] = static_cast<char>(static_cast<unsigned char>(buffer[i]) | 0x80);
    buffer[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(buffer[0])));
}

void HideHoverTip(TreeWindow* tree, bool destroy)
{
    // A null tree matches whichever tree has the hover. The timer is stopped before the record is
    // cleared, because the record is what leads to the right pane.
    if (hover.tree == tree || !tree) {
        if (hover.tree && hover.tree->treePane)
            KillTimer(hover.tree->treePane, HoverTimerId);
        hover = Hover{};
    }
    // Runs even when the hover belongs to another tree, so a call for one tree also takes down the
    // tip shown for another.
    HideTreeTip(destroy);
}

void StopPaneTimers(TreeWindow* tree)
{
    if (tree->treePane) {
        KillTimer(tree->treePane, HoverTimerId);
        KillTimer(tree->treePane, HandleRepeatTimerId);
    }
    // This timer runs on the tree window and its id is kept in the tree, so it is stopped through
    // that field and not by a fixed id on the pane.
    KillTimerSafe(tree->window, &tree->autoscrollTimer);
}

void ResetPaneModifierState()
{
    CtrlKeyState = 0;
    ShiftKeyState = 0;
}

void TreePaneTimer(TreeWindow* tree, HWND pane, UINT_PTR timer)
{
    if (timer == LinkBlinkTimerId) {
        LinkBlinkTick(tree);
        return;
    }
    if (timer == HandleRepeatTimerId) {
        PressedHandleTick(tree, pane);
        return;
    }
    if (timer != HoverTimerId)
        return;
    // The position is polled because the pane gets no ordinary mouse moves once the pointer has
    // left it for another window.
    POINT p{};
    GetCursorPos(&p);
    // WindowFromPoint expects screen coordinates, so it must come before ScreenToClient changes
    // the point.
    const bool onPane = WindowFromPoint(p) == pane;
    ScreenToClient(pane, &p);
    if (hover.tree == tree && hover.node && onPane && PtInRect(&hover.node->box, p)) {
        // The tip appears on the fourth tick, about 1.2 seconds after the pointer came to rest in
        // the zone. The timer goes on running afterwards, which is how the pointer's leaving the
        // box is noticed.
        if (++hover.ticks >= 4 && !hover.tipShown)
            show_tip(tree);
        return;
    }
    HideHoverTip(tree, true);
}

// ---- mouse ----

namespace {

void begin_pan_or_zoom(TreeWindow* tree, HWND pane, int mode, POINT p)
{
    TreeDrawing* d = tree;
    // Autoscale is switched off before the scroll positions and pitches are saved, so the drag
    // starts from the values that hold without it.
    if (d->autoscale)
        SetAutoscale(tree, false);
    drag = PaneDrag{};
    drag.pane = pane;
    drag.press = drag.last = p;
    drag.columnPosition = d->columnScrollPos;
    drag.depthPosition = d->depthScrollPos;
    // zoom_to divides by the saved pitches, so they are kept at 1 or more.
    drag.columnPitch = std::max(d->columnPitch, 1.0f);
    drag.depthPitch = std::max(d->depthPitch, 1.0f);
    drag.columnOffset = column_coord(d, p.x, p.y);
    drag.depthOffset = depth_coord(d, p.x, p.y);
    BeginDragCaptureZone(pane, mode, p.x, p.y);
}

void begin_band(HWND pane, int mode, POINT p)
{
    drag = PaneDrag{};
    drag.pane = pane;
    drag.press = drag.last = p;
    // The band is drawn at once as a single point, so that drawn and band agree from the start and
    // the first move has something to erase.
    drag.band = ordered(p, p);
    xor_band(pane, drag.band, mode);
    drag.drawn = true;
    BeginDragCaptureZone(pane, mode, p.x, p.y);
}

void end_drag(HWND)
{
    if (CursorBeforeDrag)
        SetCursor(CursorBeforeDrag);
    DragCursor = nullptr;
    // Cleared before ReleaseCapture, which notifies the window losing the capture while the call
    // is still running. Code reached that way already sees that no drag is active.
    DragMode = 0;
    ReleaseCapture();
}

void pan_to(TreeWindow* tree, POINT p, bool depthToo)
{
    TreeDrawing* d = tree;
    // The distance from the press is added to the position saved there. A start at 100 and a
    // pointer 30 pixels further along the column axis give 130, and moving back to the press point
    // restores 100.
    const int dc = column_coord(d, p.x, p.y) - column_coord(d, drag.press.x, drag.press.y);
    const int dd = depth_coord(d, p.x, p.y) - depth_coord(d, drag.press.x, drag.press.y);
    const std::int64_t column = std::clamp<std::int64_t>(drag.columnPosition + dc, 0, d->columnScrollMax);
    std::int64_t depth = d->depthScrollPos;
    if (depthToo)
        depth = std::clamp<std::int64_t>(drag.depthPosition + dd, 0, d->depthScrollMax);
    ScrollTreeTo(tree, column, depth);
}

void zoom_to(TreeWindow* tree, POINT p, bool depthToo)
{
    TreeDrawing* d = tree;
    const int dc = column_coord(d, p.x, p.y) - column_coord(d, drag.press.x, drag.press.y);
    const int dd = depth_coord(d, p.x, p.y) - depth_coord(d, drag.press.x, drag.press.y);
    // One pixel of movement changes the pitch by one pixel, with 1 as the lower limit.
    const float column = std::max(1.0f, drag.columnPitch + static_cast<float>(dc));
    // Scales the pressed point's place in the tree, then takes off its offset in the pane, so that
    // place stays under the press point. Position 200, offset 60 and a pitch going from 40 to 50
    // give 260 * 50 / 40 - 60 = 265.
    const auto columnPosition = static_cast<std::int64_t>(
        (drag.columnPosition + drag.columnOffset) * column / drag.columnPitch - drag.columnOffset);
    float depth = drag.depthPitch;
    std::int64_t depthPosition = drag.depthPosition;
    if (depthToo) {
        depth = std::max(1.0f, drag.depthPitch + static_cast<float>(dd));
        depthPosition = static_cast<std::int64_t>(
            (drag.depthPosition + drag.depthOffset) * depth / drag.depthPitch - drag.depthOffset);
    }
    SetTreeScale(d, column, depth, &columnPosition, &depthPosition);
    // Paints at once so that the picture keeps up with the pointer instead of waiting for the
    // message queue to empty.
    if (tree->treePane)
        UpdateWindow(tree->treePane);
}

// The first longest run of siblings whose boxes lie inside the band.
void select_band(TreeWindow* tree, const RECT& band)
{
    TreeDrawing* d = tree;
    GridRange range{};
    if (!RectToGridRange(d, band, &range))
        return;
    std::vector<EditableNode*> inside;
    // The grid range is only a rough choice, so hidden nodes and boxes that stick out of the band
    // are dropped here.
    for_each_in_range(d, range, [&](EditableNode* node) {
        if (!node->Hidden() && box_inside(node->box, band))
            inside.push_back(node);
    });
    EditableNode *bestFirst = nullptr, *bestLast = nullptr;
    int best = 0;
    auto is_inside = [&](EditableNode* n) {
        return std::find(inside.begin(), inside.end(), n) != inside.end();
    };
    for (EditableNode* node : inside) {
        // Only the start of a run counts.
        EditableNode* before =
            static_cast<EditableNode*>(node->parent ? node->parent->ChildBefore(node) : nullptr);
        // A node whose previous sibling is also inside belongs to a run already counted from its
        // start.
        if (before && is_inside(before))
            continue;
        int length = 1;
        EditableNode* last = node;
        while (last->NextSibling() && is_inside(last->NextSibling())) {
            last = last->NextSibling();
            ++length;
        }
        // The strict comparison keeps the earlier of two equally long runs. Nodes come level by
        // level, so two siblings at depth 1 win over two at depth 3.
        if (length > best) {
            best = length;
            bestFirst = node;
            bestLast = last;
        }
    }
    if (bestFirst) {
        // The value outlasts this call, until ReadShiftCtrlState or ResetPaneModifierState sets it
        // again.
        ShiftKeyState = 0x8000;
        ChangeTreeSelection(tree, bestFirst, bestLast);
    }
}

void mark_band(TreeWindow* tree, const RECT& band, bool toggle, bool keep)
{
    TreeDrawing* d = tree;
    HWND pane = tree->treePane;
    // The old marks are removed over the whole grid, not just inside the band, and before the
    // range test. A band drawn outside the grid therefore still clears them.
    if (!keep) {
        for (int i = 0; i < d->gridCapacity; ++i)
            if (EditableNode* node = d->grid[i]; node && (node->displayFlags & NodeBandMarked)) {
                node->displayFlags &= ~NodeBandMarked;
                InvalidateRect(pane, &node->box, FALSE);
            }
    }
    GridRange range{};
    if (!RectToGridRange(d, band, &range))
        return;
    for_each_in_range(d, range, [&](EditableNode* node) {
        if (node->Hidden() || !box_inside(node->box, band))
            return;
        if (toggle)
            node->displayFlags ^= NodeBandMarked;
        else
            node->displayFlags |= NodeBandMarked;
        InvalidateRect(pane, &node->box, FALSE);
    });
}

void left_down(TreeWindow* tree, HWND pane, POINT p)
{
    TreeDrawing* d = tree;
    SetFocus(pane);
    BringWindowToTop(tree->window);
    // A second button pressed during a drag must not start another one, since there is a single
    // drag record.
    if (DragMode != 0)
        return;
    // Read before the selection and the background rules below, both of which use the stored Shift
    // and Ctrl state.
    ReadShiftCtrlState();
    if (PressHandle(tree, pane, 1, p.x, p.y))
        return;
    if (PtInRect(&d->treeArea, p)) {
        if (EditableNode* node = NodeAtPoint(d, p.x, p.y)) {
            SelectTreeNodeWithModifiers(tree, node);
            // In a locked tree, and at the root, the press goes on to the background rules after
            // selecting, so a pan or a band can start on top of a node.
            if (!tree->locked && node->parent)
                return; // the editor's link drags are the edit issue's
        } else if (EditableNode* folded = FoldMarkAtPoint(d, p.x, p.y)) {
            // A fold mark inside the selection leaves the selection alone, so unfolding one node
            // does not reduce a run to that node.
            if (!in_selection(d, folded))
                SelectTreeNodeWithModifiers(tree, folded);
            UnfoldPathTo(tree, folded);
        }
        // The background rules.
        if (ShiftKeyState) {
            // The tests run in order of priority: Shift forces a band even where panning is
            // possible, Ctrl zooms, and a plain drag pans only when part of the tree is out of
            // view.
            begin_band(pane, DragSelectBand, p);
        } else if (CtrlKeyState) {
            begin_pan_or_zoom(tree, pane, DragZoomTree, p);
        } else if (TreeFullyVisible(tree)) {
            begin_band(pane, DragSelectBand, p);
        } else {
            begin_pan_or_zoom(tree, pane, DragPanTree, p);
        }
        return;
    }
    if (PtInRect(&d->separatorBand, p)) {
        drag = PaneDrag{};
        drag.pane = pane;
        drag.press = p;
        drag.band = separator_bar(d, p);
        xor_bar(pane, drag.band);
        drag.drawn = true;
        HCURSOR cursor = TreeLayoutVertical() ? HorizontalSplitCursor : VerticalSplitCursor;
        BeginDragCapture(pane, DragSeparator, cursor, cursor);
        DragStart = p;
        return;
    }
    if (PtInRect(&d->wordStrip, p)) {
        // Autoscale counts as scrollable although its scroll range may be zero, because
        // begin_pan_or_zoom turns it off first. Zooming with Ctrl needs no scroll range.
        const bool columnScroll = d->columnScrollMax > 0 || d->autoscale;
        if (!CtrlKeyState && !columnScroll)
            return;
        begin_pan_or_zoom(tree, pane, CtrlKeyState ? DragZoomStrip : DragPanStrip, p);
    }
}

void left_up(TreeWindow* tree, HWND pane, POINT p)
{
    TreeDrawing* d = tree;
    switch (DragMode) {
        case DragSelectBand:
            // The band is erased before the selection changes. A repaint or scroll in between
            // would alter the pixels below it, and the second exclusive-or would then draw instead
            // of erase.
            if (drag.drawn)
                xor_band(pane, drag.band, DragSelectBand);
            select_band(tree, drag.band);
            break;
        case DragSeparator: {
            if (drag.drawn)
                xor_bar(pane, drag.band);
            const int width = d->clientArea.right - d->clientArea.left;
            const int height = d->clientArea.bottom - d->clientArea.top;
            const int oldHeight = d->stripHeight, oldWidth = d->stripWidth;
            // The strip lies on the side away from the root, so its size is measured from that
            // edge, less 2 pixels. With OrientTop, a client height of 600 and a release at 500 it
            // becomes 98; the lower limits are 40 and 64.
            switch (TreeOrientation) {
                case OrientBottom: d->stripHeight = std::max(40, static_cast<int>(p.y) - 2); break;
                case OrientTop: d->stripHeight = std::max(40, height - static_cast<int>(p.y) - 2); break;
                case OrientRight: d->stripWidth = std::max(64, static_cast<int>(p.x) - 2); break;
                default: d->stripWidth = std::max(64, width - static_cast<int>(p.x) - 2); break;
            }
            // A release that leaves the size unchanged skips the new layout and the full repaint.
            if (oldHeight != d->stripHeight || oldWidth != d->stripWidth) {
                ResizeTreePane(d);
                InvalidateRect(pane, nullptr, TRUE);
            }
            break;
        }
        default: break;
    }
    // Panning and zooming have taken effect with the moves themselves, so their release only needs
    // this general ending.
    if (DragMode != 0)
        end_drag(pane);
    drag = PaneDrag{};
}

void mouse_move(TreeWindow* tree, HWND pane, WPARAM keys, POINT p)
{
    TreeDrawing* d = tree;
    if (DragMode != 0 && drag.pane == pane) {
        switch (DragMode) {
            case DragSelectBand:
            case DragMarkBand:
                // The old outline is erased with the old rectangle before band is overwritten;
                // afterwards its position would be lost.
                if (drag.drawn)
                    xor_band(pane, drag.band, DragMode);
                drag.band = ordered(drag.press, p);
                xor_band(pane, drag.band, DragMode);
                drag.drawn = true;
                break;
            case DragPanTree: pan_to(tree, p, true); break;
            case DragPanStrip: pan_to(tree, p, false); break;
            case DragZoomTree: zoom_to(tree, p, true); break;
            case DragZoomStrip: zoom_to(tree, p, false); break;
            case DragSeparator:
                if (drag.drawn)
                    xor_bar(pane, drag.band);
                drag.band = separator_bar(d, p);
                xor_bar(pane, drag.band);
                drag.drawn = true;
                break;
            default: break;
        }
        return;
    }
    // A button held without a drag of this pane must not start a hover tip.
    if (keys & (MK_LBUTTON | MK_RBUTTON))
        return;
    // Hovering: box tips when the display options ask for them.
    if (!(DisplayOptions & 32)) {
        return;
    }
    EditableNode* node = NodeAtPoint(d, p.x, p.y);
    const int zone = node ? -BoxZoneAt(node, p.x, p.y) : 0;
    // Off the boxes nothing is cancelled here; the hover timer finds that the pointer has left and
    // hides the tip.
    if (!node)
        return;
    // Moving within the same zone leaves the ticks running. Without this test each small movement
    // would start the delay again.
    if (hover.tree == tree && hover.node == node && hover.zone == zone)
        return;
    // This clears the whole hover record and stops its timer, so it must come before the new
    // values are stored.
    HideHoverTip(tree, false);
    hover.tree = tree;
    hover.node = node;
    hover.zone = zone;
    hover.ticks = 0;
    SetTimer(pane, HoverTimerId, 300, nullptr);
}

void right_down(TreeWindow* tree, HWND pane, POINT p)
{
    TreeDrawing* d = tree;
    if (DragMode != 0)
        return;
    ActivateMdiChild(tree->window);
    SetFocus(pane);
    ReadShiftCtrlState();
    if (PressHandle(tree, pane, 0, p.x, p.y))
        return;
    if (EditableNode* node = NodeAtPoint(d, p.x, p.y)) {
        if (tree->locked) {
            // A press on a node inside the selection keeps a run of several nodes for the command
            // that follows.
            if (!in_selection(d, node))
                SelectTreeNodeWithModifiers(tree, node);
            send_command(tree, 644);
        }
        return;
    }
    if (tree->IsFragment())
        return; // the fragment editor's node menu belongs to its issue
    if (PtInRect(&d->treeArea, p))
        begin_band(pane, DragMarkBand, p);
}

void right_up(TreeWindow* tree, HWND pane)
{
    if (DragMode != DragMarkBand)
        return;
    if (drag.drawn)
        xor_band(pane, drag.band, DragMarkBand);
    // Ctrl toggles the marks in the band and Shift adds to them; with either, earlier marks are
    // kept. Without them the band replaces the earlier marks.
    mark_band(tree, drag.band, CtrlKeyState != 0, ShiftKeyState != 0 || CtrlKeyState != 0);
    end_drag(pane);
    drag = PaneDrag{};
}

} // namespace

LRESULT TreePaneMouse(TreeWindow* tree, HWND pane, UINT message, WPARAM keys, POINT point)
{
    // Orientation and layout are shared by the drawings, so this tree's settings are put in force
    // before a handler turns pixels into columns and depths.
    SetTreeDrawingGlobals(tree);
    switch (message) {
        case WM_MOUSEMOVE: mouse_move(tree, pane, keys, point); return 0;
        case WM_LBUTTONDOWN: left_down(tree, pane, point); return 0;
        case WM_LBUTTONUP: left_up(tree, pane, point); return 0;
        case WM_LBUTTONDBLCLK:
            // Off the boxes NodeAtPoint gives null, which would equal an empty selection, hence
            // the second test.
            if (NodeAtPoint(tree, point.x, point.y) == tree->selectionFirst && tree->selectionFirst)
                FocusOnBranch(tree);
            return 0;
        case WM_RBUTTONDOWN: right_down(tree, pane, point); return 0;
        case WM_RBUTTONUP: right_up(tree, pane); return 0;
        default: return 1;
    }
}

// ---- keys ----

WPARAM TurnArrowKey(WPARAM key, int orientation)
{
    // The result uses the meanings of a tree with its root at the top: Left and Right go to
    // siblings, Up to the parent and Down to a child. With OrientRight the root is at the right,
    // so the Left key becomes VK_DOWN.
    switch (orientation) {
        case OrientLeft:
        case OrientRight: {
            // Depth runs along x: Up and Down step among siblings, Left and
            // Right between levels (towards the root is Left for Left, Right for Right).
            const bool right = orientation == OrientRight;
            switch (key) {
                case VK_UP: return VK_LEFT;
                case VK_DOWN: return VK_RIGHT;
                case VK_LEFT: return right ? VK_DOWN : VK_UP;
                case VK_RIGHT: return right ? VK_UP : VK_DOWN;
                default: return key;
            }
        }
        case OrientBottom:
            if (key == VK_UP)
                return VK_DOWN;
            if (key == VK_DOWN)
                return VK_UP;
            return key;
        default: return key;
    }
}

int TreePaneKey(TreeWindow* tree, HWND pane, WPARAM key, LPARAM)
{
    // The fragment code sees the key first; a nonzero result ends the handling before the
    // modifiers are even read.
    if (FragmentPaneKey(tree, pane, static_cast<UINT>(key)))
        return 0;
    TreeDrawing* d = tree;
    ReadShiftCtrlState();
    const bool ctrl = CtrlKeyState != 0, shift = ShiftKeyState != 0;
    SetTreeDrawingGlobals(d);
    EditableNode* first = d->selectionFirst;
    EditableNode* last = d->selectionLast;
    switch (key) {
        case VK_NEXT:
        case VK_PRIOR:
            // The combination of both modifiers is tested first, otherwise the test for Ctrl alone
            // would catch it.
            if (ctrl && shift) {
                send_command(tree, key == VK_NEXT ? 646 : 645); // Next / Previous row
            } else if (ctrl) {
                send_command(tree, key == VK_NEXT ? 747 : 748);
            } else {
                send_command(tree, key == VK_PRIOR ? (shift ? 625 : 607) : (shift ? 640 : 608));
            }
            return 0;
        case 'K':
            if (!ctrl || tree->IsFragment())
                return 1;
            send_command(tree, shift ? 736 : 737);
            return 0;
        case VK_SPACE: send_command(tree, shift ? 610 : ctrl ? 609 : 603); return 0;
        case VK_END: send_command(tree, shift ? 618 : 605); return 0;
        case VK_HOME:
            if (shift)
                return 1;
            send_command(tree, 606);
            return 0;
        case VK_INSERT:
            // Ctrl+Ins and Ctrl+Shift+Ins are the fragment editor's Insert and
            // Paste Child After, as its menu shows (the tree keys table).
            if (tree->locked)
                send_command(tree, 644);
            else if (!ctrl)
                send_command(tree, shift ? 604 : 601);
            return 0;
        case VK_DELETE:
            // The key counts as handled even when nothing can be deleted, so it does not reach the
            // default procedure.
            if (!tree->locked && !shift && CanDeleteNodes(tree))
                send_command(tree, 602);
            return 0;
        case 'V':
            if (!shift || ctrl || tree->locked || !TreeClipboardNode())
                return 1;
            send_command(tree, 624);
            return 0;
        case 'C':
            if (!ctrl)
                return 1;
            send_command(tree, 621);
            return 0;
        case 'F':
            if (!ctrl)
                return 1;
            if (!shift)
                send_command(tree, 741); // Show Function
            return 0;
        case 'X':
            if (!ctrl || tree->locked)
                return 1;
            send_command(tree, 620);
            return 0;
        default: break;
    }
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        return 1;
    // Without a selection the arrows are still taken as handled but do nothing.
    if (!first || !last)
        return 0;
    switch (TurnArrowKey(key, TreeOrientation)) {
        case VK_LEFT: {
            if (ctrl && shift && tree->IsFragment()) {
                send_command(tree, 788); // Shift Child Back
                return 0;
            }
            EditableNode* before =
                static_cast<EditableNode*>(first->parent ? first->parent->ChildBefore(first) : nullptr);
            // Shift extends the run at its front. Otherwise a run shrinks to its first node, and
            // only a single node moves on. With B to C selected among A B C D, Shift gives A to C
            // and the plain key gives B.
            if (shift) {
                if (before)
                    ChangeTreeSelection(tree, before, last);
            } else if (first != last) {
                ChangeTreeSelection(tree, first, first);
            } else if (before) {
                ChangeTreeSelection(tree, before, before);
            }
            return 0;
        }
        case VK_RIGHT: {
            if (ctrl && shift && tree->IsFragment()) {
                send_command(tree, 789); // Shift Child Forward
                return 0;
            }
            EditableNode* after = last->NextSibling();
            // The mirror image at the other end: with B to C selected among A B C D, Shift gives B
            // to D and the plain key gives C.
            if (shift) {
                if (after)
                    ChangeTreeSelection(tree, first, after);
            } else if (first != last) {
                ChangeTreeSelection(tree, last, last);
            } else if (after) {
                ChangeTreeSelection(tree, after, after);
            }
            return 0;
        }
        case VK_UP:
            // Goes by the first node, which is enough because the selected nodes share a parent.
            // At the root there is none and the selection stays.
            if (EditableNode* parent = first->Parent())
                ChangeTreeSelection(tree, parent, parent);
            return 0;
        case VK_DOWN:
            if (!first->FirstChild())
                return 0;
            // With Shift the whole run of children is selected. Children hidden by a fold are
            // shown on the way, since ChangeTreeSelection opens the path to the parent it is
            // given.
            if (shift) {
                EditableNode* end = first->FirstChild();
                while (end->NextSibling())
                    end = end->NextSibling();
                ChangeTreeSelection(tree, first->FirstChild(), end);
            } else if (EditableNode* child = FindChildNearestColumn(first)) {
                ChangeTreeSelection(tree, child, child);
            }
            return 0;
        default: return 1;
    }
}
