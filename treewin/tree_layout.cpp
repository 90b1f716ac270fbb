// tree_layout.cpp: the grid of a tree drawing, the boxes and anchors of its
// nodes in pane pixels, the places of its words, its mark shapes and its
// pane rectangles.
#include "treewin/tree_layout.h"

#include "core/pool.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/win_rect.h"
#include "query/highlight_record.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Holds the values of one drawing at a time: the origin from ComputeTreeOrigin, the box sizes and
// depth sign from LayoutTreeBoxes, the strip values from PlaceLinkHandles. Work on another drawing
// must fill it again first.
TreeLayoutState TreeLayout;

namespace {

// The drawing whose grid PlaceNodeInGrid fills.
TreeDrawing* grid_drawing = nullptr;

// Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
int trunc_int(double value) { return static_cast<int>(value); }

// A parent is placed before its children because PlaceNodeBox reads the parent's centre and box
// for the connecting line. A hidden child ends the walk for its whole branch.
void place_subtree(EditableNode* node)
{
    PlaceNodeBox(node);
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (!child->Hidden())
            place_subtree(child);
}

// Moves finished pixel positions without measuring anything again. Every position the layout
// stores per node has to be moved here, or it stays behind when the tree shifts.
void shift_subtree(EditableNode* node, int dx, int dy, int wordDx, int wordDy)
{
    OffsetRect(&node->box, dx, dy);
    node->centreX += dx;
    node->centreY += dy;
    for (POINT* p : {&node->parentAnchor, &node->mid, &node->ownAnchor}) {
        p->x += dx;
        p->y += dy;
    }
    if (NodeViewRecord* view = node->view) {
        for (RECT& r : view->rowRect)
            OffsetRect(&r, dx, dy);
        for (int kind = 0; kind < LinkKindCount; ++kind) {
            // The test depends on the order of the link kinds: those from LinkKindNextWord on have
            // handles in the word strip and move with the words.
            const bool inStrip = kind >= LinkKindNextWord;
            view->handlePosition[kind].x += inStrip ? wordDx : dx;
            view->handlePosition[kind].y += inStrip ? wordDy : dy;
        }
    }
    if (DisplayWord* word = node->Word()) {
        word->placeX += wordDx;
        word->placeY += wordDy;
    }
    // Hidden children move as well, unlike in place_subtree.
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        shift_subtree(child, dx, dy, wordDx, wordDy);
}

// Gives null when the node and all its ancestors are hidden, or when the node is null.
EditableNode* visible_ancestor(EditableNode* node)
{
    while (node && node->Hidden())
        node = node->Parent();
    return node;
}

void find_matched(EditableNode* node, int* smallest, int* largest, EditableNode** first, EditableNode** last)
{
    if (node->Hidden())
        return;
    if (node->highlight && node->highlight->mask == 3) {
        // Doubling turns half columns into whole numbers: column 3 with a half gives 7.
        const int doubled = static_cast<int>((static_cast<float>(node->column) + node->halfColumn) * 2);
        if (!*first) {
            *first = *last = node;
            *smallest = *largest = doubled;
        } else {
            *smallest = std::min(*smallest, doubled);
            *largest = std::max(*largest, doubled);
            // Only a greater whole column replaces the last node, so among equals the one met
            // earlier stays. The first node is the first met from the root down, not the one with
            // the smallest column.
            if (node->column > (*last)->column)
                *last = node;
        }
    }
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        find_matched(child, smallest, largest, first, last);
}

} // namespace

// ---------------------------------------------------------------------------
// Stage 1.

void BuildLayoutGrid(TreeDrawing* drawing)
{
    if (!drawing || !drawing->root)
        return;
    // leafCount must already be up to date, since only the depth is counted here. Together they
    // give the grid size and the limits PlaceNodeInGrid checks.
    drawing->depthCount = ComputeSubtreeDepth(drawing->root);
    // Multiplied in 64 bits so that the comparison sees the true product.
    const std::int64_t cells = static_cast<std::int64_t>(drawing->depthCount) * drawing->leafCount;
    // The grid only grows. Its old contents are not copied because they are rebuilt below. If the
    // allocation fails the capacity becomes 0, the nodes still get their columns, and no cell is
    // written.
    if (cells > drawing->gridCapacity) {
        PoolFree(drawing->grid);
        drawing->grid =
            static_cast<EditableNode**>(PoolAlloc(static_cast<std::size_t>(cells) * sizeof(EditableNode*)));
        drawing->gridCapacity = drawing->grid ? static_cast<std::int32_t>(cells) : 0;
    }
    // The whole capacity is cleared, not just the cells in use, so no pointer from an earlier and
    // larger tree remains.
    if (drawing->grid)
        std::memset(drawing->grid, 0,
                    static_cast<std::size_t>(drawing->gridCapacity) * sizeof(EditableNode*));
    grid_drawing = drawing;
    // The call returns the last column used, counted from 0, hence the 1 added.
    drawing->columnCount = PlaceNodeInGrid(drawing->root, 0, 0) + 1;
    // With no grid drawing set, PlaceNodeInGrid only numbers the nodes.
    grid_drawing = nullptr;
}

int PlaceNodeInGrid(EditableNode* node, int firstColumn, int depth)
{
    // c is the next free column while the children are placed. A node starting at column 4 with
    // three leaves gives them 4, 5 and 6 and leaves c at 7.
    int c = firstColumn;
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (!child->Hidden())
            c = PlaceNodeInGrid(child, c, depth + 1) + 1;
    // Steps back to the last column used, 6 in that case. A node without visible children keeps c
    // at firstColumn and takes that column itself.
    if (c > firstColumn)
        --c;
    // For columns 4 to 6 the node goes to 6, 5 or 4 by justification. Centred over 4 and 5 it gets
    // column 4 and a half column of 0.5.
    switch (TreeJustification) {
        case JustifyLast: node->column = c; break;
        case JustifyCentred: node->column = (firstColumn + c) >> 1; break;
        default: node->column = firstColumn; break;
    }
    node->depth = depth;
    node->halfColumn = TreeJustification == JustifyCentred && ((firstColumn + c) & 1) ? 0.5f : 0.0f;
    // A cell outside the grid (a tree that changed without a new count) is
    // not written: the grid is never overrun.
    if (TreeDrawing* d = grid_drawing; d && d->grid && node->column < d->leafCount && depth < d->depthCount)
        d->grid[static_cast<std::size_t>(d->depthCount) * node->column + depth] = node;
    return c;
}

// ---------------------------------------------------------------------------
// Stage 2.

void ComputeTreeOrigin(TreeDrawing* drawing)
{
    // The first cell's centre lies half a pitch inside the edge where the root stands.
    const int h = trunc_int(drawing->pitchX * 0.5);
    const int v = trunc_int(drawing->pitchY * 0.5);
    const int xo = TreeOrientation == OrientRight ? drawing->treeArea.right - h : drawing->treeArea.left + h;
    const int yo = TreeOrientation == OrientBottom ? drawing->treeArea.bottom - v : drawing->treeArea.top + v;
    // A reversed tree grows toward smaller coordinates, so scrolling into its depth must raise the
    // origin. The changed sign turns the subtraction below into an addition.
    const int depthOffset = TreeLayoutReversed() ? -drawing->depthOffset : drawing->depthOffset;
    if (TreeLayoutVertical()) {
        TreeLayout.originX = xo - drawing->columnOffset;
        TreeLayout.originY = yo - depthOffset;
    } else {
        TreeLayout.originX = xo - depthOffset;
        TreeLayout.originY = yo - drawing->columnOffset;
    }
}

void LayoutTreeBoxes(EditableNode* root, int firstDepth, int firstColumn)
{
    const CurrentDrawingState& s = CurrentDrawing;
    TreeLayout.halfWidth = trunc_int(s.pitchX * TreeBoxFractions.halfBox);
    TreeLayout.halfHeight = trunc_int(s.pitchY * TreeBoxFractions.halfBox);
    TreeLayout.depthSign = TreeLayoutReversed() ? -1 : 1;
    const int w = TreeLayout.halfWidth;
    for (int& inner : TreeLayout.rowInner)
        inner = 0;
    // Inner text widths by row. With a half width of 30, a single row gets 58, two rows side by
    // side get 28 each, and a third row below them gets 58. ChooseLabelFonts divides the box in
    // the same way.
    switch (s.rowCount) {
        case 1: TreeLayout.rowInner[0] = 2 * w - 2; break;
        case 2: TreeLayout.rowInner[0] = TreeLayout.rowInner[1] = w - 2; break;
        case 3:
            TreeLayout.rowInner[0] = TreeLayout.rowInner[1] = w - 2;
            TreeLayout.rowInner[2] = 2 * w - 2;
            break;
        default: break;
    }
    if (!root || !s.drawing)
        return;
    // Kept so that RelayoutTree can repeat the layout from the same cell, and needed before the
    // walk because PlaceNodeBox subtracts them.
    s.drawing->firstDepth = firstDepth;
    s.drawing->firstColumn = firstColumn;
    MeasureContext measuring; // one screen context for every node's label rows
    place_subtree(root);
}

void PlaceNodeBox(EditableNode* node)
{
    const CurrentDrawingState& s = CurrentDrawing;
    const TreeDrawing* d = s.drawing;
    // Columns and depths count from the drawing's first cell, which lies at the origin; without a
    // drawing they count from 0.
    const int dc = node->column - (d ? d->firstColumn : 0);
    const int dd = (node->depth - (d ? d->firstDepth : 0)) * TreeLayout.depthSign;
    if (TreeLayoutVertical()) {
        // With a pitch of 40 and an origin of 20, column 3 with a half lands at 3.5 * 40 + 20 =
        // 160.
        node->centreX = trunc_int(s.pitchX * (dc + node->halfColumn) + TreeLayout.originX);
        node->centreY = trunc_int(dd * s.pitchY + TreeLayout.originY);
    } else {
        node->centreX = trunc_int(dd * s.pitchX + TreeLayout.originX);
        node->centreY = trunc_int(s.pitchY * (dc + node->halfColumn) + TreeLayout.originY);
    }
    const int w = TreeLayout.halfWidth, h = TreeLayout.halfHeight;
    // The right and bottom edges lie one past the last pixel, which is why the anchors on those
    // sides subtract 1.
    node->box = RECT{node->centreX - w, node->centreY - h, node->centreX + w, node->centreY + h};

    const EditableNode* parent = node->Parent();
    // The line from the parent leaves the parent's side facing the child and ends on the child's
    // side facing the parent. The parent's box must already be placed.
    switch (TreeOrientation) {
        case OrientTop:
            node->ownAnchor = POINT{node->centreX, node->box.top};
            if (parent)
                node->parentAnchor = POINT{parent->centreX, parent->box.bottom - 1};
            break;
        case OrientBottom:
            node->ownAnchor = POINT{node->centreX, node->box.bottom - 1};
            if (parent)
                node->parentAnchor = POINT{parent->centreX, parent->box.top};
            break;
        case OrientRight:
            node->ownAnchor = POINT{node->box.right - 1, node->centreY};
            if (parent)
                node->parentAnchor = POINT{parent->box.left, parent->centreY};
            break;
        default:
            node->ownAnchor = POINT{node->box.left, node->centreY};
            if (parent)
                node->parentAnchor = POINT{parent->box.right - 1, parent->centreY};
            break;
    }
    // A root gets a stub of line instead. depthSign keeps the stub on the side away from the
    // children when the layout is reversed.
    if (!parent) {
        // Half a depth pitch outside the box on the parent side.
        if (TreeLayoutVertical())
            node->parentAnchor =
                POINT{node->centreX, trunc_int(node->centreY - s.pitchY * 0.5 * TreeLayout.depthSign)};
        else
            node->parentAnchor =
                POINT{trunc_int(node->centreX - s.pitchX * 0.5 * TreeLayout.depthSign), node->centreY};
    }
    node->mid = POINT{(node->parentAnchor.x + node->ownAnchor.x) >> 1,
                      (node->parentAnchor.y + node->ownAnchor.y) >> 1};
    MeasureNodeLabels(node, nullptr);
}

void ShiftTreeBoxes(EditableNode* root, int columnShift, int depthShift)
{
    if (!root)
        return;
    const bool vertical = TreeLayoutVertical();
    const int dx = vertical ? columnShift : depthShift;
    const int dy = vertical ? depthShift : columnShift;
    // The word strip does not scroll with depth. In a vertical layout a column shift of -40 and a
    // depth shift of 15 move a node by (-40, 15) but its word by (-40, 0).
    const int wordDx = vertical ? columnShift : 0;
    const int wordDy = vertical ? 0 : columnShift;
    shift_subtree(root, dx, dy, wordDx, wordDy);
}

void RelayoutTree(TreeDrawing* drawing)
{
    // The globals come first because LayoutTreeBoxes takes its pitches and drawing from them, and
    // the origin must be known before any box is placed. The drawing stays current afterwards.
    SetTreeDrawingGlobals(drawing);
    ComputeTreeOrigin(drawing);
    LayoutTreeBoxes(drawing->root, drawing->firstDepth, drawing->firstColumn);
}

// The order matters: the fonts give the word height, and the boxes give the node centres on which
// the words are placed. Text mode keeps its fonts as they are.
void RefreshTreeLayout(TreeDrawing* drawing)
{
    if (!drawing->textMode) {
        ChooseLabelFonts(drawing);
        ChooseWordFont(drawing);
    }
    RelayoutTree(drawing);
    PlaceWordPositions(drawing);
    PlaceLinkHandles(drawing);
    BuildMarkShapes(drawing);
}

// ---------------------------------------------------------------------------
// Stage 3.

void PlaceWordPositions(TreeDrawing* drawing)
{
    const RECT& strip = drawing->wordStrip;
    const bool vertical = TreeLayoutVertical();
    // The edge of the strip that faces the tree.
    const int y0 = TreeOrientation == OrientTop ? strip.top : strip.bottom;
    // A line midway between the strip's middle and that edge, lowered by half a word. For a strip
    // from 400 to 440 below the tree and a half height of 8: (840 + 800) / 4 = 410, then 419.
    const int stripY = ((strip.top + strip.bottom + 2 * y0) >> 2) + 1 + drawing->halfWordHeight;
    const int stripX = TreeOrientation == OrientRight ? strip.right - 4 : strip.left + 4;
    for (DisplayWord* word = drawing->words; word; word = word->Next()) {
        // A hidden word keeps its former place, so its position must not be used until it is shown
        // and placed again.
        if (word->state == WordHiddenState)
            continue;
        // The leaf, or the folded node that stands for its branch.
        const EditableNode* node = visible_ancestor(word->Leaf());
        if (!node)
            continue;
        // All words under one folded node get the same place.
        if (vertical) {
            word->placeX = node->centreX;
            word->placeY = stripY;
        } else {
            word->placeX = stripX;
            word->placeY = node->centreY;
        }
    }
}

void PlaceLinkHandles(TreeDrawing* drawing)
{
    if (!drawing->mode || !drawing->root)
        return;
    const RECT& strip = drawing->wordStrip;
    // Stored before the walk, which hands PlaceNodeHandles nothing but the node.
    TreeLayout.stripMiddle =
        TreeLayoutVertical() ? (strip.top + strip.bottom) / 2 : (strip.left + strip.right) / 2;
    TreeLayout.sideOffset = trunc_int(drawing->columnPitch * 0.125);
    // A local struct gives the recursion a name it can call itself by.
    struct Walk {
        static void place(EditableNode* node)
        {
            if (node->Hidden())
                return;
            PlaceNodeHandles(node);
            for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
                place(child);
        }
    };
    Walk::place(drawing->root);
}

void BuildMarkShapes(TreeDrawing* drawing)
{
    const bool vertical = TreeLayoutVertical();
    const int a = trunc_int(drawing->columnPitch / 5);
    int b = trunc_int(drawing->depthPitch / 10);
    // Mirrors the fold triangle so that it always widens away from the root.
    if (TreeLayoutReversed())
        b = -b;
    // Shapes are written as along the columns and across them; the swap turns them for a
    // horizontal layout.
    auto at = [vertical](int along, int across) {
        return vertical ? POINT{along, across} : POINT{across, along};
    };
    MarkShapes& m = drawing->marks;
    // The points are offsets from a tip at 0, 0. With pitches of 50 and 80 in a vertical layout
    // the others are (-10, 8) and (10, 8), or (-10, -8) when reversed.
    m.fold[0] = POINT{0, 0};
    m.fold[1] = at(-a, b);
    m.fold[2] = at(a, b);
    // Without a mode only the fold mark is renewed, and the other shapes keep their old points.
    if (!drawing->mode)
        return;
    int u = static_cast<int>(drawing->depthPitch / 70);
    // On a small pitch the shaft would get too thin: 140 / 70 gives 2, raised to 3 unless the
    // drawing's bitmap is set.
    if (u < 3 && !drawing->bitmap)
        u = 3;
    const int w = trunc_int(drawing->columnPitch / 7);
    // The shaft runs from -w to w, u to either side, and the head widens to 2 * u before its tip
    // at 2 * w. With w 7 and u 3 the tip is at 14 and the head corners are 6 out.
    const POINT oneWay[7] = {at(-w, -u),   at(w, -u), at(w, -2 * u), at(2 * w, 0),
                             at(w, 2 * u), at(w, u),  at(-w, u)};
    const POINT twoWay[10] = {at(-w, -u), at(w, -u), at(w, -2 * u), at(2 * w, 0),  at(w, 2 * u),
                              at(w, u),   at(-w, u), at(-w, 2 * u), at(-2 * w, 0), at(-w, -2 * u)};
    // The two heads of the double arrow joined without the shaft.
    const POINT hexagon[6] = {at(w, -2 * u), at(2 * w, 0),  at(w, 2 * u),
                              at(-w, 2 * u), at(-2 * w, 0), at(-w, -2 * u)};
    // The copied sizes are those of the local arrays, so the members must hold at least 7, 10 and
    // 6 points.
    std::memcpy(m.oneWay, oneWay, sizeof oneWay);
    std::memcpy(m.twoWay, twoWay, sizeof twoWay);
    std::memcpy(m.hexagon, hexagon, sizeof hexagon);
}

// ---------------------------------------------------------------------------
// Panes.

void ComputePaneRects(TreeDrawing* drawing)
{
    // This is a reference, so the InflateRect below shrinks the drawing's own client area. The
    // caller must store the full pane there before each call. The bitmap size, window area and
    // separator band are taken first and keep the full extent.
    RECT& client = drawing->clientArea;
    drawing->bitmapWidth = client.right - client.left;
    drawing->bitmapHeight = client.bottom - client.top;
    drawing->windowArea = client;
    drawing->separatorBand = client;
    InflateRect(&client, -1, -1);
    drawing->treeArea = client;
    drawing->wordStrip = client;
    RECT& band = drawing->separatorBand;
    RECT& tree = drawing->treeArea;
    RECT& strip = drawing->wordStrip;
    const int sw = drawing->stripWidth, sh = drawing->stripHeight;
    switch (TreeOrientation) {
        // The strip size is used directly as a coordinate, so the pane must start at 0. With a
        // height of 40 the band runs from 41 to 45 and the tree starts at 46.
        case OrientBottom: // the strip at the top
            strip.bottom = sh;
            band.top = sh + 1;
            band.bottom = sh + 5;
            drawing->separator = sh + 5;
            tree.top = sh + 6;
            drawing->stripTextAlign = 14;
            break;
        case OrientTop: { // the strip at the bottom
            // Measured back from the far edge: with a bottom of 599 and a strip of 40, e is 559,
            // the strip starts at 560, the band covers 556 to 559 and the tree ends at 555.
            const int e = client.bottom - sh;
            band.bottom = e;
            strip.top = e + 1;
            band.top = tree.bottom = e - 4;
            band.top += 1;
            drawing->separator = e - 4;
            drawing->stripTextAlign = 14;
            break;
        }
        case OrientRight: // the strip at the left
            strip.right = sw;
            band.left = sw + 1;
            band.right = sw + 5;
            drawing->separator = sw + 5;
            tree.left = sw + 6;
            drawing->stripTextAlign = 26;
            break;
        default: { // the strip at the right
            const int e = client.right - sw;
            band.right = e;
            strip.left = e + 1;
            band.left = tree.right = e - 4;
            band.left += 1;
            drawing->separator = e - 4;
            drawing->stripTextAlign = 24;
            break;
        }
    }
    // A pane smaller than its strip and frames keeps empty rectangles, never
    // negative ones.
    for (RECT* r : {&tree, &strip, &band}) {
        r->right = std::max(r->right, r->left);
        r->bottom = std::max(r->bottom, r->top);
    }
    const int width = tree.right - tree.left, height = tree.bottom - tree.top;
    // The tree pane's size along the columns and along the depth, so that users of these two need
    // not ask for the orientation.
    drawing->columnAxisSize = TreeLayoutVertical() ? width : height;
    drawing->depthAxisSize = TreeLayoutVertical() ? height : width;
    drawing->scrollMargin = tree;
    InflateRect(&drawing->scrollMargin, -10, -10);
    // The drawing owns both regions, so the old ones are deleted before their handles are
    // replaced. The new ones are made last, from the corrected rectangles.
    if (drawing->treeClip)
        DeleteObject(drawing->treeClip);
    if (drawing->stripClip)
        DeleteObject(drawing->stripClip);
    drawing->treeClip = CreateRectRgnIndirect(&tree);
    drawing->stripClip = CreateRectRgnIndirect(&strip);
}

void FindMatchedRange(EditableNode* root, int* centreColumn, EditableNode** first, EditableNode** last)
{
    *first = *last = nullptr;
    *centreColumn = 0;
    if (!root)
        return;
    int smallest = 0, largest = 0;
    find_matched(root, &smallest, &largest, first, last);
    // The sum of two doubled columns divided by 4 is their middle, and the 2 rounds it to the
    // nearest. Columns 3 and 6.5 give (6 + 13 + 2) / 4 = 5. Without a match the result stays 0, so
    // callers must test the first node to tell this from column 0.
    if (*first)
        *centreColumn = (smallest + largest + 2) / 4;
}
