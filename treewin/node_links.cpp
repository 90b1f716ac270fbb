// node_links.cpp: the lines of a tree (parent lines in four styles, quarter
// ellipses) and, for fragment nodes, the placement and drawing of the links
// of their NodeSpecs and the pictures of their handles.
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "query/node_spec.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_resources.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Turns a node's anchors and link settings into lines, arrow marks and handle pictures on a device
// context. PlaceNodeHandles must run before the handles are drawn: it stores a position and a
// glyph per link kind in the node's view record, and DrawNodeLinks and DrawHandles skip the kinds
// whose glyph is 0. A node without a view record gets at most its parent line. Places are mostly
// worked out as column and depth and turned into x and y at the end, so one formula serves both
// layout directions. Pitches, line style and direction come from globals, which must describe the
// drawing at hand.
int trunc_int(double v) { return static_cast<int>(v); }

// Coordinates by axis: along the columns and along the depth.
bool vertical() { return TreeLayoutVertical(); }
// Columns run along x in a vertical layout and along y otherwise; dep and make switch with it, so
// make(col(p), dep(p)) gives p back in both.
int col(POINT p) { return vertical() ? p.x : p.y; }
int dep(POINT p) { return vertical() ? p.y : p.x; }
POINT make(int column, int depth) { return vertical() ? POINT{column, depth} : POINT{depth, column}; }
double column_pitch() { return vertical() ? CurrentDrawing.pitchX : CurrentDrawing.pitchY; }
double depth_pitch() { return vertical() ? CurrentDrawing.pitchY : CurrentDrawing.pitchX; }

// Places along a link, by line style: A for the parent handle, B for the
// first- and last-child handles beside a two-way next-child link.
double along(double p, double o, double q, double straight, double curved, double curly)
{
    // Here p and o are the column places of the parent's and the node's own anchor, and q is the
    // column pitch. With p = 0, o = 100 and q = 80, place_a gives 75 for straight, 96.8 for
    // curved, 97.3 for curly, and 100 for angled lines, whose last leg stays in the node's own
    // column.
    switch (TreeArcs) {
        case LinesStraight: return straight;
        case LinesCurved: return p - (p - o) * curved;
        case LinesCurly: {
            // DrawParentLine draws a plain line when the columns agree; without this test the
            // handle would be pushed sideways off it.
            if (p == o)
                return o;
            const double c = p < o ? o - q / 4 : o + q / 4;
            return c - (c - o) * curly;
        }
        default: return o;
    }
}
// The factors are half-widths of ArcLine's quarter ellipses: the root of 1 - 1/16 a quarter of the
// way from o to p, and the root of 1 - 1/4 halfway from o to m. They fit the drawn line when m
// lies midway in depth, so a change to the handle's depth in PlaceNodeHandles needs new factors.
double place_a(double p, double o, double q) { return along(p, o, q, (3 * o + p) / 4, 0.968246, 0.866025); }
double place_b(double p, double o, double q)
{
    // Same reckoning three eighths of the way from o to p, which is three quarters of the way to
    // m: the roots of 1 - 9/64 and 1 - 9/16.
    return along(p, o, q, (5 * o + 3 * p) / 8, 0.927025, 0.661438);
}

// Three bits, so 0 to 7: a linkByte of 12 gives 3. A node without a spec counts as 0 and so never
// reaches the 2 that brings extra handles.
int next_child_value(const TreeNode* node) { return node->spec ? (node->spec->linkByte >> 2) & 7 : 0; }
int next_word_value(const TreeNode* node) { return node->spec ? node->spec->wordByte & 7 : 0; }

void line(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

// A shape's points moved to a place.
struct Shape {
    // Room for the largest mark, the ten-point two-way arrow; shape_at does not check its count
    // against this.
    POINT points[10];
    int count = 0;
};
Shape shape_at(const POINT* points, int count, POINT at)
{
    Shape s;
    s.count = count;
    for (int i = 0; i < count; ++i)
        s.points[i] = POINT{points[i].x + at.x, points[i].y + at.y};
    return s;
}

// Draws a shape: in a window clipped to its own outline within the clip in
// force, so that a thick pen only shows inside it.
void draw_shape(HDC dc, const Shape& s, const TreeDrawing* drawing)
{
    if (s.count < 3)
        return;
    if (drawing && !drawing->bitmap) {
        HRGN outline = CreatePolygonRgn(s.points, s.count, ALTERNATE);
        // GetClipRgn copies into a region that must already exist, hence the empty one. Any result
        // but 1 means there is no clip to narrow or to put back.
        HRGN saved = CreateRectRgn(0, 0, 0, 0);
        const bool hadClip = GetClipRgn(dc, saved) == 1;
        if (hadClip)
            CombineRgn(outline, outline, saved, RGN_AND);
        SelectClipRgn(dc, outline);
        Polygon(dc, s.points, s.count);
        SelectClipRgn(dc, hadClip ? saved : nullptr);
        // SelectClipRgn keeps a copy, so both regions still belong to this function and would leak
        // if not deleted.
        DeleteObject(saved);
        DeleteObject(outline);
        return;
    }
    Polygon(dc, s.points, s.count);
}

// Which link pens (by glyph - 1) are white.
constexpr bool kWhiteLinkPen[12] = {false, true,  false, false, true,  false,
                                    true,  false, true,  true,  false, false};

// The image cell of each link kind in the handle pictures.
constexpr int kImageCell[LinkKindCount] = {0, 0, 4, 1, 1, 1, 1, 2, 3, 3};

} // namespace

// ---------------------------------------------------------------------------
// Lines.

void ArcLine(HDC dc, POINT a, POINT b)
{
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    // A box under two pixels wide or high has no room for a curve.
    if (dx < 2 || dy < 2) {
        line(dc, a, b);
        return;
    }
    // The ellipse centred at (a.x, b.y) through a (its top or bottom) and b
    // (its left or right end); one pixel more on the side of b.x and of the
    // larger y, where the box's edges are exclusive.
    int left = std::min(2 * a.x - b.x, b.x), right = std::max(2 * a.x - b.x, b.x);
    int top = std::min(a.y, 2 * b.y - a.y), bottom = std::max(a.y, 2 * b.y - a.y);
    if (b.x >= a.x)
        ++right;
    else
        --left;
    ++bottom;
    // Arc runs counter-clockwise on the screen: from a to b when b lies a
    // quarter turn on that way from a, else from b to a.
    const bool aAbove = a.y<b.y, bRight = b.x> a.x;
    // For a = (0, 0) and b = (10, 5) the box is -10, 0, 11, 11; a is above and b to the right, so
    // the arc runs from b, the right end, up to a, the top.
    const bool aFirst = aAbove ? !bRight : bRight;
    if (aFirst)
        Arc(dc, left, top, right, bottom, a.x, a.y, b.x, b.y);
    else
        Arc(dc, left, top, right, bottom, b.x, b.y, a.x, a.y);
}

// Draws with whatever pen the caller has selected; a root has no parent line.
void DrawParentLine(const EditableNode* node, HDC dc)
{
    if (!node->parent)
        return;
    const POINT p = node->parentAnchor, o = node->ownAnchor, m = node->mid;
    if (p.x == o.x || p.y == o.y || TreeArcs == LinesStraight) {
        line(dc, p, o);
        return;
    }
    const bool v = vertical();
    switch (TreeArcs) {
        case LinesAngled: {
            const POINT points[4] = {p, v ? POINT{p.x, m.y} : POINT{m.x, p.y},
                                     v ? POINT{o.x, m.y} : POINT{m.x, o.y}, o};
            Polyline(dc, points, 4);
            break;
        }
        case LinesCurved:
            // ArcLine takes the top or bottom of the ellipse first and the side end second.
            // Swapping the ends makes the line leave the parent along the columns and reach the
            // node along the depth in both layouts.
            if (v)
                ArcLine(dc, p, o);
            else
                ArcLine(dc, o, p);
            break;
        default: // curly
            if (v) {
                const int s = p.x < o.x ? 1 : -1;
                // A quarter pitch, signed to point from parent to node, is the width of each of
                // the two bends.
                const int d = s * trunc_int(CurrentDrawing.pitchX * 0.25);
                ArcLine(dc, POINT{o.x - d, m.y}, o);
                // LineTo leaves out its end point, so the line aims one pixel further. With p.x =
                // 0, o.x = 100 and a pitch of 80, d is 20 and the line runs from 80 towards 19,
                // its last pixel being 20, where the parent's bend starts.
                line(dc, POINT{o.x - d, m.y}, POINT{p.x + d - s, m.y});
                ArcLine(dc, POINT{p.x + d, m.y}, p);
            } else {
                const int s = p.y < o.y ? 1 : -1;
                const int d = s * trunc_int(CurrentDrawing.pitchY * 0.25);
                ArcLine(dc, o, POINT{m.x, o.y - d});
                line(dc, POINT{m.x, o.y - d}, POINT{m.x, p.y + d - s});
                ArcLine(dc, p, POINT{m.x, p.y + d});
            }
            break;
    }
}

// ---------------------------------------------------------------------------
// Handles.

void PlaceNodeHandles(EditableNode* node)
{
    NodeViewRecord* view = node->view;
    if (!view)
        return;
    // Clearing first keeps a handle that no longer applies from being drawn at its old place.
    for (int& glyph : view->handleGlyph)
        glyph = 0;
    const POINT p = node->parentAnchor, o = node->ownAnchor, m = node->mid;
    const POINT c{node->centreX, node->centreY};
    const int e = TreeLayout.sideOffset, s = TreeLayout.stripMiddle;
    const double q = column_pitch();
    const bool hasParent = node->parent != nullptr;
    const int rootValue = node->spec ? node->spec->structureByte & 3 : 0;
    // False only for a parentless node whose root value is 1; it gets no outer first-child or
    // last-child handle.
    const bool r = hasParent || rootValue != 1;
    auto place = [&](int kind, POINT at) {
        view->handlePosition[kind] = at;
        view->handleGlyph[kind] = LinkHandleGlyph(node, kind);
    };

    // The box's near column side and its depth centre.
    const RECT& box = node->box;
    place(LinkKindInherit, vertical() ? POINT{box.left + 1, c.y} : POINT{c.x, box.top + 1});
    if (node->nextSibling) {
        // With dep(m) = 40 and dep(o) = 60, the next-child handle sits at depth 55, the parent
        // handle at 50 and a last-child handle beside a two-way link at 45, so the three stay
        // apart.
        place(LinkKindNextChild, make(trunc_int(col(o) + q / 2), (dep(m) + 3 * dep(o)) >> 2));
        if (next_child_value(node) >= 2)
            place(LinkKindLastChild,
                  make(trunc_int(place_b(col(p), col(o), q) + e), (dep(o) + 3 * dep(m)) >> 2));
    } else if (r) {
        place(LinkKindLastChild, make(col(o) + e, dep(m)));
    }
    // The link between two siblings is stored on the earlier one, so the first-child handle here
    // depends on the previous sibling's value, not on this node's.
    const TreeNode* previous = node->parent ? node->parent->ChildBefore(node) : nullptr;
    if (!previous && r)
        place(LinkKindFirstChild, make(col(o) - e, dep(m)));
    else if (previous && next_child_value(previous) >= 2)
        place(LinkKindFirstChild,
              make(trunc_int(place_b(col(p), col(o), q) - e), (dep(o) + 3 * dep(m)) >> 2));
    if (hasParent)
        place(LinkKindParent, make(trunc_int(place_a(col(p), col(o), q)), (dep(o) + dep(m)) >> 1));
    else
        place(LinkKindRoot, make(col(o), dep(m)));
    // Word handles are for leaves only; a node with children skips this block even if it has a
    // word.
    if (const DisplayWord* word = node->firstChild ? nullptr : node->Word()) {
        int d = trunc_int((TreeBoxFractions.factor + 1) * depth_pitch() * 0.25);
        if (TreeLayoutReversed())
            d = -d;
        // The column is the own anchor's mirrored through the box centre, matching the start of
        // the leaf line in DrawNodeLinks.
        place(LinkKindLeaf, make(2 * col(c) - col(o), dep(c) + d));
        if (word->next)
            place(LinkKindNextWord, make(trunc_int(q / 2 + col(c)), s));
        if (!word->next || next_word_value(node) >= 2)
            place(LinkKindLastWord, make(col(c) + e, s));
        // A previous word without a leaf has no link value to ask for, so no first-word handle is
        // placed then.
        const TreeNode* before = word->previous ? word->previous->leaf : nullptr;
        if (!word->previous || (before && next_word_value(before) >= 2))
            place(LinkKindFirstWord, make(col(c) - e, s));
    }
}

void DrawNodeLinks(EditableNode* node, HDC dc, int mask)
{
    const TreeDrawing* drawing = CurrentDrawing.drawing;
    const NodeViewRecord* view = node->view;
    if (!view) {
        if (mask & LinkMaskParent)
            DrawParentLine(node, dc);
        return;
    }
    const bool picture = drawing && drawing->bitmap;
    const POINT p = node->parentAnchor, o = node->ownAnchor, m = node->mid;
    const MarkShapes* marks = drawing ? &drawing->marks : nullptr;
    for (int kind = 0; kind < LinkKindCount; ++kind) {
        const int glyph = view->handleGlyph[kind];
        if (!(mask & (1 << kind)) || glyph == 0)
            continue;
        HPEN pen = TreeLinkPen(glyph);
        if (!pen)
            continue;
        const POINT h = view->handlePosition[kind];
        const bool arrow = kind == LinkKindNextChild || kind >= LinkKindNextWord;
        HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
        // In a bitmap drawing the arrows are filled with stock black or white, chosen by glyph;
        // elsewhere the link's own pen is used and the brush stays as it was.
        if (picture && arrow) {
            const bool white = kWhiteLinkPen[glyph - 1];
            oldPen = SelectObject(dc, GetStockObject(white ? WHITE_PEN : BLACK_PEN));
            oldBrush = SelectObject(dc, GetStockObject(white ? WHITE_BRUSH : BLACK_BRUSH));
        } else {
            oldPen = SelectObject(dc, pen);
        }
        switch (kind) {
            case LinkKindParent: DrawParentLine(node, dc); break;
            case LinkKindNextChild:
            case LinkKindNextWord: {
                if (!marks)
                    break;
                // Glyphs up to 7 give the one-way arrow, 8 and 9 the two-way one, and 10 a pair of
                // triangles for next-child links only. Other values draw no mark.
                const int value = glyph - 6;
                if (value <= 1) {
                    draw_shape(dc, shape_at(marks->oneWay, 7, h), drawing);
                } else if (value <= 3) {
                    draw_shape(dc, shape_at(marks->twoWay, 10, h), drawing);
                } else if (value == 4 && kind == LinkKindNextChild) {
                    draw_shape(dc, shape_at(marks->hexagon, 3, h), drawing);
                    draw_shape(dc, shape_at(marks->hexagon + 3, 3, h), drawing);
                }
                break;
            }
            case LinkKindRoot: line(dc, o, h); break;
            case LinkKindLeaf: line(dc, POINT{2 * node->centreX - o.x, 2 * node->centreY - o.y}, h); break;
            case LinkKindFirstChild:
            case LinkKindLastChild:
                switch (TreeArcs) {
                    case LinesStraight: line(dc, p, h); break;
                    case LinesAngled: line(dc, vertical() ? POINT{o.x, m.y} : POINT{m.x, o.y}, h); break;
                    case LinesCurved:
                        if (vertical())
                            ArcLine(dc, p, h);
                        else
                            ArcLine(dc, h, p);
                        break;
                    default: {
                        // Starts where the curly parent line bends: with the parent at column 0,
                        // the node at 100 and a pitch of 80, that is column 80. A parent in the
                        // same column has no bend, so the line starts at the node's column.
                        double c = column_pitch() / 4;
                        if (col(p) > col(o))
                            c = -c;
                        else if (col(p) == col(o))
                            c = 0;
                        line(dc, make(trunc_int(col(o) - c), dep(m)), h);
                        break;
                    }
                }
                break;
            case LinkKindFirstWord:
            case LinkKindLastWord: {
                if (!marks)
                    break;
                const int centre = vertical() ? node->centreX : node->centreY;
                const POINT at = make(trunc_int(1.5 * centre - col(h) / 2.0), dep(h));
                // The hexagon is stored as two triangles of three points each; the first word
                // takes the second one.
                draw_shape(dc, shape_at(marks->hexagon + (kind == LinkKindFirstWord ? 3 : 0), 3, at),
                           drawing);
                break;
            }
            default: break;
        }
        if (oldBrush)
            SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    }
    // Handles come after all the links so that no line crosses them, and are left out of bitmaps.
    if (!picture)
        DrawHandles(node, dc, mask);
}

void DrawHandles(const EditableNode* node, HDC dc, int mask)
{
    const NodeViewRecord* view = node->view;
    HDC image = TreeHandleImageDc(), maskDc = TreeHandleMaskDc();
    if (!view || !image || !maskDc)
        return;
    // When a monochrome mask is copied to a colour surface, its 0 bits take the text colour and
    // its 1 bits the background colour. White and black make SRCAND keep the pixels under 0 bits
    // and blacken the rest, ready for SRCPAINT to add the picture.
    const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    const COLORREF oldBack = SetBkColor(dc, RGB(0, 0, 0));
    for (int kind = 0; kind < LinkKindCount; ++kind) {
        if (!(mask & (1 << kind)) || view->handleGlyph[kind] == 0)
            continue;
        const POINT h = view->handlePosition[kind];
        // Thirteen pixels from h - 6 to h + 6 centre the picture on the handle's position.
        BitBlt(dc, h.x - 6, h.y - 6, 13, 13, maskDc, 0, 0, SRCAND);
        BitBlt(dc, h.x - 6, h.y - 6, 13, 13, image, kImageCell[kind] * 13, 0, SRCPAINT);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void DrawHandleGlyph(HDC dc, int x, int y, int glyph, bool on)
{
    HDC image = TreeHandleImageDc(), maskDc = TreeHandleMaskDc();
    if (!image || !maskDc || glyph < 0)
        return;
    // The pictures hold nine cells and the masks five; a glyph past them
    // takes the last one.
    constexpr int kImageCells = 9, kMaskCells = 5;
    const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    const COLORREF oldBack = SetBkColor(dc, RGB(0, 0, 0));
    if (glyph < 7) {
        int maskCell = 0;
        // Glyph 5 takes mask cell 3 when on and 1 when off, glyph 6 takes 4 or 2; lower glyphs
        // share cell 0.
        if (glyph >= 5)
            maskCell = on ? glyph - 2 : glyph - 4;
        maskCell = std::min(maskCell, kMaskCells - 1);
        BitBlt(dc, x, y, 13, 13, maskDc, maskCell * 13, 0, SRCAND);
    }
    const int cell = std::min(glyph, kImageCells - 1);
    // The upper row of pictures is for on, the lower for off. Glyphs from 7 up had no mask
    // applied, so they are copied whole over the background.
    BitBlt(dc, x, y, 13, 13, image, cell * 13, on ? 0 : 13, glyph < 7 ? SRCPAINT : SRCCOPY);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}
