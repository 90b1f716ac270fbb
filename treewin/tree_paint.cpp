// tree_paint.cpp: the tree pane's paint message and the tree area: the
// background between the boxes (so boxes are never erased and drawn again),
// the lines in their passes, the lines from leaves to the word strip, and the
// boxes of the cells the paint area covers; the repaint of a selected range.
#include "treewin/tree_paint.h"

#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/win_rect.h"
#include "platform/window.h"
#include "query/node_spec.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_resources.h"

#include <algorithm>

namespace {

// The pens made for one paint of the tree area.
struct AreaPens {
    HPEN dottedBlack = nullptr; // word lines
    HPEN yellow = nullptr;      // ditto chains
    HPEN dottedWhite = nullptr; // word lines of fragment leaves
};
// Filled at the start of PaintTreeArea and emptied at its end, so draw_word_line may run only in
// between. The white pen is made only when the drawing's mode is set.
AreaPens pens;

// The cells a paint covers: columns and depths, the last of each exclusive.
struct CellRange {
    int firstColumn, lastColumn, firstDepth, lastDepth;
};

// ---- sides of rectangles named by axis ----
bool vertical_layout() { return TreeLayoutVertical(); }
// Columns run along x in a vertical layout and along y otherwise, so the near side is left or top.
// The non-const forms return references, which lets clear_between_boxes move an edge without
// knowing the orientation.
LONG& near_col(RECT& r) { return vertical_layout() ? r.left : r.top; }
LONG& far_col(RECT& r) { return vertical_layout() ? r.right : r.bottom; }
LONG near_col(const RECT& r) { return vertical_layout() ? r.left : r.top; }
LONG far_col(const RECT& r) { return vertical_layout() ? r.right : r.bottom; }
// The side facing the root: with OrientRight the root lies at the right, so this is r.right and
// leaf_side is r.left. The default branch serves the layout with its root at the left.
LONG& root_side(RECT& r)
{
    switch (TreeOrientation) {
        case OrientRight: return r.right;
        case OrientTop: return r.top;
        case OrientBottom: return r.bottom;
        default: return r.left;
    }
}
LONG& leaf_side(RECT& r)
{
    switch (TreeOrientation) {
        case OrientRight: return r.left;
        case OrientTop: return r.bottom;
        case OrientBottom: return r.top;
        default: return r.right;
    }
}
// The cast only reuses the switch above; the result is returned by value, so the constant
// rectangle is never written.
LONG root_side(const RECT& r) { return root_side(const_cast<RECT&>(r)); }
LONG leaf_side(const RECT& r) { return leaf_side(const_cast<RECT&>(r)); }
// a lies nearer the root side than b.
bool before(LONG a, LONG b) { return TreeLayoutReversed() ? a > b : a < b; }

// Takes the rectangle by value, so putting crossed edges in order leaves the caller's running band
// or gap as it was. A rectangle without area draws nothing.
void fill_background(HDC dc, RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    if (r.right > r.left && r.bottom > r.top)
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

EditableNode* cell(const TreeDrawing* d, int column, int depth)
{
    // Callers may ask for cells outside the grid and get none, as for an empty cell. The column
    // limit here is leafCount.
    if (!d->grid || column < 0 || depth < 0 || column >= d->leafCount || depth >= d->depthCount)
        return nullptr;
    // The grid is stored column after column, each depthCount entries long: with depthCount 5,
    // column 2 at depth 3 is entry 13.
    return d->grid[static_cast<std::size_t>(d->depthCount) * column + depth];
}

// The paint area in layout coordinates (depth along x, columns along y,
// from the tree area's corner on the root side), widened and moved by the
// scroll offsets; then the cells it covers.
CellRange cell_range(const TreeDrawing* d)
{
    const RECT& t = d->treeArea;
    RECT a = d->paintArea;
    RECT l{};
    switch (TreeOrientation) {
        case OrientRight:
            // Measured leftwards from the root side: with t.right 800 and a paint area from 500 to
            // 700, the depth runs from 100 to 300. Taking a.right first keeps l.left the smaller
            // value.
            l = RECT{t.right - a.right, a.top - t.top, t.right - a.left, a.bottom - t.top};
            break;
        case OrientTop: l = RECT{a.top - t.top, a.left - t.left, a.bottom - t.top, a.right - t.left}; break;
        case OrientBottom:
            l = RECT{t.bottom - a.bottom, a.left - t.left, t.bottom - a.top, a.right - t.left};
            break;
        default: l = RECT{a.left - t.left, a.top - t.top, a.right - t.left, a.bottom - t.top}; break;
    }
    const int halfDepth = static_cast<int>(d->depthPitch * 0.5),
              halfColumn = static_cast<int>(d->columnPitch * 0.5);
    // Half a cell more on each side brings in cells whose centres lie just outside the paint area
    // but whose boxes may reach into it.
    InflateRect(&l, halfDepth, halfColumn);
    OffsetRect(&l, d->depthOffset, d->columnOffset);
    // A pitch below one pixel counts as one, which keeps the divisions below away from zero.
    const float cp = std::max(d->columnPitch, 1.0f), dp = std::max(d->depthPitch, 1.0f);
    CellRange r{};
    // With firstColumn 4, a pitch of 50 and l.top 130, two whole columns are passed and the range
    // starts at 6; a centred justification then takes one column more on the near side.
    r.firstColumn = d->firstColumn + (l.top > 0 ? static_cast<int>(l.top / cp) : 0);
    if (TreeJustification == JustifyCentred && r.firstColumn != 0)
        --r.firstColumn;
    // The added 1 makes the end exclusive: firstColumn 4, pitch 50 and l.bottom 230 give 9.6, cut
    // to 9, so column 8 is the last one painted.
    r.lastColumn = std::min(d->columnCount, static_cast<int>(l.bottom / cp + d->firstColumn + 1));
    r.firstDepth = d->firstDepth + (l.left > 0 ? static_cast<int>(l.left / dp) : 0);
    // Counts on from the first covered depth, not from the first visible one, so the range can
    // reach past the paint area; depthCount caps it. An area wholly before the first depth gives
    // an empty range.
    r.lastDepth = l.right > 0 ? std::min(d->depthCount, r.firstDepth + 1 + static_cast<int>(l.right / dp))
                              : r.firstDepth;
    r.firstColumn = std::max(0, r.firstColumn);
    return r;
}

// Clears the background between the boxes of the range, level by level.
void clear_between_boxes(const TreeDrawing* d, HDC dc, const CellRange& range)
{
    const RECT& paint = d->paintArea;
    // The band is the background between two levels and the gap that between two boxes of one
    // level. The band starts as the whole paint area, and its root side moves towards the leaves
    // as levels are passed.
    RECT band = paint, gap = paint;
    for (int depth = range.firstDepth; depth < range.lastDepth; ++depth) {
        near_col(gap) = near_col(paint);
        bool any = false;
        for (int column = range.firstColumn; column < range.lastColumn; ++column) {
            const EditableNode* node = cell(d, column, depth);
            if (!node)
                continue;
            const RECT& box = node->box;
            far_col(gap) = near_col(box);
            // The first box found on a level sets the depth extent of all its gaps, which relies
            // on every box having the same size. It also ends the band: with the root at the left,
            // paint from 0 to 300 and levels at 20 to 80 and 120 to 180, the bands are 0 to 20, 80
            // to 120 and 180 to 300.
            if (!any) {
                root_side(gap) = root_side(box);
                leaf_side(gap) = leaf_side(box);
                if (before(root_side(band), root_side(box))) {
                    leaf_side(band) = root_side(box);
                    fill_background(dc, band);
                }
                // A level without boxes in the range never gets here, so its background stays in
                // the band and is filled with the next level's.
                root_side(band) = leaf_side(box);
                any = true;
            }
            fill_background(dc, gap);
            near_col(gap) = far_col(box);
            if (far_col(box) > far_col(paint))
                break;
        }
        // The stretch after the last box of the level, unless that box already reaches the edge of
        // the paint area.
        if (any && near_col(gap) < far_col(paint)) {
            far_col(gap) = far_col(paint);
            fill_background(dc, gap);
        }
    }
    // What remains beyond the last level with boxes; without any box in the range this is the
    // whole paint area.
    if (before(root_side(band), leaf_side(paint))) {
        leaf_side(band) = leaf_side(paint);
        fill_background(dc, band);
    }
}

// The line from the middle of the box side away from the parent to the
// separator: yellow under a chained node, dotted over it.
void draw_word_line(const TreeDrawing* d, EditableNode* node, HDC dc)
{
    // A node without text still gets its line when it is folded.
    const bool hasText = node->word && node->word->text && node->word->text[0];
    if (!hasText && !node->Folded())
        return;
    // Mirrors the parent line's anchor through the centre of the box: centre x 100 and anchor x 70
    // give 130, the middle of the opposite side.
    const POINT f{2 * node->centreX - node->ownAnchor.x, 2 * node->centreY - node->ownAnchor.y};
    const RECT& a = d->paintArea;
    // The line runs from this point away from the root, so when the point already lies past the
    // paint area on that side, no part of the line is inside.
    switch (TreeOrientation) {
        case OrientBottom:
            if (f.y < a.top)
                return;
            break;
        case OrientTop:
            if (f.y > a.bottom)
                return;
            break;
        case OrientRight:
            if (f.x < a.left)
                return;
            break;
        default:
            if (f.x > a.right)
                return;
            break;
    }
    const POINT s = TreeLayoutVertical() ? POINT{f.x, d->separator} : POINT{d->separator, f.y};
    // The broad yellow line goes first, so that the dotted one drawn next stays visible on top of
    // it.
    if (node->link || (node->displayFlags & NodeFoldedLinked)) {
        HGDIOBJ old = SelectObject(dc, pens.yellow);
        MoveToEx(dc, s.x, s.y, nullptr);
        LineTo(dc, f.x, f.y);
        SelectObject(dc, old);
    }
    // Bits 2 and 3 of the structure byte hold a value from 0 to 3; 1 keeps the black pen and the
    // others take the white one. A node without a spec is drawn in black.
    const bool white = node->spec && ((node->spec->structureByte >> 2) & 3) != 1;
    HGDIOBJ old = SelectObject(dc, white ? pens.dottedWhite : pens.dottedBlack);
    const POINT from = d->autoscale ? s : f, to = d->autoscale ? f : s;
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, old);
}

// The lines of the visible part of the tree, in one pass.
enum class LinePass { Structure, Parent };

// Draws a node before its children and gives up a branch at a hidden node or at the end of the
// depth range. A node past the last column is still drawn when its parent is inside, because the
// line joins the two. Without a mode, the pass and the value play no part.
void draw_lines(const TreeDrawing* d, EditableNode* node, HDC dc, const CellRange& r, LinePass pass,
                int value)
{
    if (node->Hidden() || node->depth >= r.lastDepth)
        return;
    const EditableNode* parent = node->Parent();
    const bool draw = !parent || node->column < r.lastColumn || parent->column < r.lastColumn;
    if (draw) {
        if (!d->mode) {
            // A node above the first visible depth gets no parent line, but its word line may
            // still cross the area.
            if (node->depth >= d->firstDepth)
                DrawParentLine(node, dc);
            draw_word_line(d, node, dc);
        } else if (pass == LinePass::Structure) {
            DrawNodeLinks(node, dc, LinkMaskStructure);
            // The parent passes draw only nodes whose link bits equal the value, so each node with
            // a spec gets its parent link in exactly one pass.
            draw_word_line(d, node, dc);
        } else if (node->spec && (node->spec->linkByte & LinkParentMask) == value) {
            DrawNodeLinks(node, dc, LinkMaskParent);
        }
    }
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        const EditableNode* next = child->NextSibling();
        // A child is skipped when its next sibling also starts before the range, since its branch
        // ends before that sibling. With firstColumn 5, a node at 2 and children at 1, 3 and 7,
        // only the first is skipped; the last child has no sibling to bound it and is always
        // visited.
        if (next && node->column < r.firstColumn && next->column < r.firstColumn)
            continue;
        draw_lines(d, child, dc, r, pass, value);
    }
}

} // namespace

// BeginPaint and EndPaint run even when there is no tree to draw: they validate the update region,
// without which Windows would keep sending the paint message.
LRESULT PaintTreePane(TreeDrawing* d, HWND window)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    PaintTreePaneContents(d, dc, ps.rcPaint, ps.fErase != 0);
    EndPaint(window, &ps);
    return 0;
}

void PaintTreePaneContents(TreeDrawing* d, HDC dc, const RECT& update, bool erase)
{
    if (!d->root || d->textMode)
        return;
    SetTreeDrawingGlobals(d);
    // Passes the erase request on to the painters through the drawing; it is cleared at the end so
    // that it holds for this paint only.
    d->eraseFlag = erase;
    if (d->eraseFlag)
        FillRect(dc, &d->separatorBand, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    const RECT& t = d->treeArea;
    TreeBevelFrame(dc, t.left - 1, t.top - 1, t.right + 1, t.bottom + 1, false, 1);
    SelectObject(dc, oldBrush);
    // The paint area is shared: it holds the tree's part of the update while the tree is painted
    // and is then overwritten with the strip's part. An empty overlap skips the painter.
    if (IntersectRect(&d->paintArea, &update, &d->treeArea))
        PaintTreeArea(d, dc);
    if (IntersectRect(&d->paintArea, &update, &d->wordStrip))
        PaintWordStrip(d, dc);
    d->eraseFlag = false;
}

// Paints from back to front: background, lines, then boxes, which cover any line running beneath
// them. The device context gets back its pen, brush and background settings; the clip region is
// removed at the end, not restored.
void PaintTreeArea(TreeDrawing* d, HDC dc)
{
    if (!d->root)
        return;
    const CellRange range = cell_range(d);
    SelectClipRgn(dc, d->treeClip);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    pens.dottedBlack = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    pens.yellow = CreatePen(PS_SOLID, 3, RGB(255, 255, 0));
    if (d->mode)
        pens.dottedWhite = CreatePen(PS_DOT, 1, RGB(255, 255, 255));

    if (d->eraseFlag)
        clear_between_boxes(d, dc, range);

    if (d->mode) {
        draw_lines(d, d->root, dc, range, LinePass::Structure, 0);
        // The parent links from the loosest to the immediate, so that the
        // thin black immediate-parent lines lie on top.
        for (int value = LinkParentMask; value >= 0; --value)
            draw_lines(d, d->root, dc, range, LinePass::Parent, value);
    } else {
        draw_lines(d, d->root, dc, range, LinePass::Structure, 0);
    }

    // The grid finds the boxes directly, so the tree is not walked again; empty cells are passed
    // over.
    for (int depth = range.firstDepth; depth < range.lastDepth; ++depth)
        for (int column = range.firstColumn; column < range.lastColumn; ++column)
            if (EditableNode* node = cell(d, column, depth))
                PaintNodeBox(node, dc);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetBkColor(dc, oldBk);
    SetBkMode(dc, oldMode);
    // The old pen was selected back first, because a pen must not be deleted while a device
    // context holds it. Clearing the handles keeps the next paint from meeting dead ones.
    for (HPEN* pen : {&pens.dottedBlack, &pens.yellow, &pens.dottedWhite})
        if (*pen) {
            DeleteObject(*pen);
            *pen = nullptr;
        }
    SelectClipRgn(dc, nullptr);
}

// Walks the siblings from first through stop, or to the last sibling when stop is none. Only nodes
// whose state changes are painted or invalidated. With neither a context nor a window, just the
// states change.
void SetRangePaintState(EditableNode* first, HDC dc, HWND window, bool selected, EditableNode* stop)
{
    const EditableNode* end = stop ? stop->NextSibling() : nullptr;
    for (EditableNode* node = first; node && node != end; node = node->NextSibling()) {
        bool changed = false;
        if (selected && node->paintState != PaintSelected) {
            node->paintState = PaintSelected;
            changed = true;
        } else if (!selected && node->paintState == PaintSelected) {
            // Unselecting touches only selected nodes; one in another paint state keeps it.
            node->paintState = PaintNormal;
            changed = true;
        }
        if (!changed)
            continue;
        if (dc)
            PaintNodeBox(node, dc);
        else if (window)
            InvalidateRect(window, &node->box, TRUE);
    }
}

void RepaintTreeRange(TreeDrawing* d, bool selected, bool immediate)
{
    SetTreeDrawingGlobals(d);
    // Without a window nothing can be drawn at once, so only the states change; with one, the
    // boxes wait for the next paint message.
    if (!immediate || !d->window) {
        SetRangePaintState(d->selectionFirst, nullptr, d->window, selected, d->selectionLast);
        return;
    }
    HDC dc = GetDC(d->window);
    SelectClipRgn(dc, d->treeClip);
    // No paint message has set the area here, and it may still hold the strip's part from the last
    // one, so the whole tree area is taken.
    d->paintArea = d->treeArea;
    SetRangePaintState(d->selectionFirst, dc, d->window, selected, d->selectionLast);
    SelectClipRgn(dc, nullptr);
    ReleaseDC(d->window, dc);
}
