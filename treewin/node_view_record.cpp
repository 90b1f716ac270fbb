// node_view_record.cpp: the view records of fragment nodes: which element of
// the node logic is selected, the label rows built from it as expression
// runs, measured and wrapped into the row rectangles of the box, and the
// glyphs of the link handles.
#include "core/abstree.h"
#include "core/pool.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/win_rect.h"
#include "platform/window.h"
#include "query/expression_runs.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"

#include <cstring>

namespace {

// Gaps between the runs of the name rows and of the features row.
constexpr int kNameGap = 6;
constexpr int kFeatureGap = 10;

// Compares addresses only and never reads through node, so a pointer left over from a replaced
// logic tree may be passed in. A null tree holds nothing.
bool holds(ABSTREE* tree, const ABSTREE* node)
{
    if (!tree)
        return false;
    if (tree == node)
        return true;
    for (ABSTREE* c = tree->firstChild; c; c = c->nextSibling)
        if (holds(c, node))
            return true;
    return false;
}

// Follows first children down; a null node gives null, and a node without children is its own
// leftmost leaf.
WILD_PROP* leftmost_leaf(WILD_PROP* node)
{
    while (node && node->firstChild)
        node = static_cast<WILD_PROP*>(node->firstChild);
    return node;
}

// Resets each field as it frees it, so a later call or rebuild finds an empty row instead of freed
// memory. The line height is left as it was.
void free_row(NodeViewRecord* view, int row)
{
    PoolFree(view->rowBreaks[row]);
    view->rowBreaks[row] = nullptr;
    view->rowLineCount[row] = 0;
    DLLIST::DeleteList(view->rowRuns[row]);
    view->rowRuns[row] = nullptr;
    view->rowRect[row] = RECT{};
}

// In formula box mode the whole expression shares row 0; otherwise functions, categories and
// features have a row each.
int rows_of(const EditableNode* node) { return InFormulaBoxMode(node) ? 1 : 3; }

} // namespace

// True only when both the spec and its logic exist, so callers may read node->spec->logic once
// this has said yes.
bool InFormulaBoxMode(const EditableNode* node)
{
    return node->spec && node->spec->logic && (node->spec->logic->formFlags & WildFormCompound);
}

// Each link's setting is a small bit field packed into one of four spec bytes; the shift and mask
// take it out and the added number moves it to that kind's glyphs. With structureByte 0xB4 (binary
// 10 11 01 00) the root gives 0 + 2 = 2, the leaf 1 + 2 = 3, the first child 3 + 2 = 5 and the
// last child 2 + 2 = 4. No spec or an unknown kind gives 0.
int LinkHandleGlyph(const EditableNode* node, int kind)
{
    if (!node->spec)
        return 0;
    const int b4 = node->spec->linkByte, b5 = node->spec->structureByte;
    const int b6 = node->spec->wordByte, b7 = node->spec->optionByte;
    switch (kind) {
        case LinkKindParent: return (b4 & 3) + 4;
        case LinkKindNextChild: return ((b4 >> 2) & 7) + 6;
        case LinkKindInherit: return ((b7 >> 2) & 1) + 2;
        case LinkKindRoot: return (b5 & 3) + 2;
        case LinkKindLeaf: return ((b5 >> 2) & 3) + 2;
        case LinkKindFirstChild: return ((b5 >> 4) & 3) + 2;
        case LinkKindLastChild: return (b5 >> 6) + 2;
        case LinkKindNextWord: return (b6 & 7) + 6;
        case LinkKindFirstWord: return ((b6 >> 4) & 3) + 10;
        case LinkKindLastWord: return (b6 >> 6) + 10;
        default: return 0;
    }
}

// May be called again for a node that has its record: the record is kept, while the selection, the
// current mark and the rows are brought up to date with the logic.
void AttachNodeViewRecord(EditableNode* node, const EditableNode* source)
{
    node->EnsureFragmentInfo();
    if (!node->spec)
        return;
    if (!node->view) {
        node->view = static_cast<NodeViewRecord*>(PoolAlloc(sizeof(NodeViewRecord)));
        if (!node->view)
            return;
        // The rows must start with null pointers, because BuildNodeLabelRow deletes a row's old
        // runs before it stores new ones.
        std::memset(node->view, 0, sizeof(NodeViewRecord));
    }
    WILD_PROP* logic = node->spec->logic;
    // A selected element from before a change of the logic no longer counts.
    if (node->selectedElement && !holds(logic, node->selectedElement))
        node->selectedElement = nullptr;
    if (source && source->selectedElement && source->spec && source->spec->logic && logic) {
        TreeSlotsSaver saved;
        // FindCorrespondingNode is given only the two roots; what to look for goes in through
        // these global slots, so both are set before the call.
        TreeVisitorSlot = IsTargetNodeVisitor;
        TreeTargetSlot = source->selectedElement;
        // Without a counterpart in this node's logic, the node keeps the selection it had.
        if (ABSTREE* found = ABSTREE::FindCorrespondingNode(source->spec->logic, logic))
            node->selectedElement = static_cast<WILD_PROP*>(found);
    }
    // Formula box mode starts at the root of the logic, as the box shows the whole expression; the
    // row labels need a single element, so they start at the first leaf.
    if (!node->selectedElement && logic)
        node->selectedElement = InFormulaBoxMode(node) ? logic : leftmost_leaf(logic);
    // The old marks go before the new one is set below; the other way round the new mark would be
    // cleared with them.
    if (logic) {
        TreeSlotsSaver saved;
        ABSTREE::ForEach(logic, ClearSelectedVisitor);
    }
    if (node->selectedElement) {
        node->selectedElement->flags |= PropCurrent;
        node->grammarCheck = static_cast<std::uint8_t>(GetSetMarkFlags(node->selectedElement));
    } else {
        node->CheckGrammar();
    }
    // A node that has gone from three rows to the single formula row must drop rows 1 and 2, or
    // their old runs would stay in the record.
    const int rows = rows_of(node);
    for (int row = 0; row < 3; ++row) {
        if (row < rows)
            BuildNodeLabelRow(node, row);
        else
            free_row(node->view, row);
    }
}

// Replaces the row's runs but leaves its line breaks and rectangle alone; MeasureNodeLabels works
// those out again.
void BuildNodeLabelRow(EditableNode* node, int row)
{
    if (!node->view)
        return;
    CreateExpressionFrame();
    WVISFRAME* frame = ExpressionFrame;
    if (frame) {
        WILD_PROP* element = node->selectedElement;
        if (InFormulaBoxMode(node)) {
            // The row number plays no part here, since rows_of lets callers ask for row 0 only in
            // this mode.
            BuildExpressionRuns(node->spec->logic, kNameGap);
        } else if (element) {
            if (row == RowFunction)
                BuildSetExpressionRuns(element, element->functions, RunFunction, RunListTerms, kNameGap,
                                       nullptr);
            else if (row == RowCategory)
                BuildSetExpressionRuns(element, element->categories, RunCategory, RunListTerms, kNameGap,
                                       nullptr);
            else
                BuildSetExpressionRuns(element, element->features, RunFeature, RunListAlone, kFeatureGap,
                                       element->combinationSet);
        }
    }
    ExpressionFrame = nullptr; // the row takes the frame over
    DLLIST::DeleteList(node->view->rowRuns[row]);
    node->view->rowRuns[row] = nullptr;
    // A row with nothing to show is stored as null, not as an empty frame, and MeasureNodeLabels
    // then wraps no lines for it.
    if (frame && ExpressionRunCount(frame) == 0)
        DLLIST::DeleteList(frame);
    else
        node->view->rowRuns[row] = frame;
}

// The parts count from 1, one more than the row index. A part the current drawing does not show
// gets an empty rectangle at the box's top left corner.
RECT LabelPartRect(const EditableNode* node, int part)
{
    RECT r = node->box;
    if (InFormulaBoxMode(node))
        return r;
    int index = -1;
    for (int i = 0; i < CurrentDrawing.rowCount; ++i)
        if (CurrentDrawing.rowParts[i] == part)
            index = i;
    if (index < 0)
        return RECT{r.left, r.top, r.left, r.top};
    // Two rows stand side by side in the order of rowParts. With three, part 3 has the lower half
    // and parts 1 and 2 share the upper: a box 0,0,100,40 with its centre at 50,20 gives
    // 0,0,50,20, then 50,0,100,20, then 0,20,100,40. A single row keeps the whole box.
    if (CurrentDrawing.rowCount == 2) {
        if (index == 0)
            r.right = node->centreX;
        else
            r.left = node->centreX;
    } else if (CurrentDrawing.rowCount == 3) {
        if (part == 3) {
            r.top = node->centreY;
        } else {
            r.bottom = node->centreY;
            if (part == 1)
                r.right = node->centreX;
            else
                r.left = node->centreX;
        }
    }
    return r;
}

namespace {
// A row's runs measured in the row's font, and the height of a blank there.
void measure_row(EditableNode* node, int row, HDC dc)
{
    HFONT font = CurrentDrawing.fonts[row];
    // Without a row font the context keeps its current one, and old stays null so that nothing is
    // selected back.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    MeasureExpressionRuns(node->view->rowRuns[row], dc, TreeRowFontEntry(row));
    SIZE blank{};
    GetTextExtentPoint32(dc, " ", 1, &blank);
    node->view->rowLineHeight[row] = blank.cy;
    if (old)
        SelectObject(dc, old);
}
} // namespace

// The order within a row matters: the runs are rebuilt, then measured, and only then wrapped to
// the width of the part. A null window measures without asking for a repaint.
void MeasureNodeLabels(EditableNode* node, HWND window)
{
    if (!node->view)
        return;
    MeasureContext context;
    HDC dc = context.dc();
    if (!dc)
        return;
    const int rows = rows_of(node);
    for (int row = 0; row < rows; ++row) {
        NodeViewRecord* view = node->view;
        BuildNodeLabelRow(node, row);
        measure_row(node, row, dc);
        RECT rect = LabelPartRect(node, row + 1);
        InflateRect(&rect, -1, -1);
        PoolFree(view->rowBreaks[row]);
        view->rowBreaks[row] = nullptr;
        view->rowLineCount[row] = 0;
        if (view->rowRuns[row]) {
            // The line table is fetched without naming a row, so this row's lines are copied out
            // before the next row is wrapped.
            const int lines = WrapExpressionRuns(view->rowRuns[row], rect.right - rect.left);
            const std::size_t bytes = sizeof(ExpressionLine) * static_cast<std::size_t>(lines);
            view->rowBreaks[row] = static_cast<ExpressionLine*>(PoolAlloc(bytes));
            // If the allocation fails, the count stays 0 beside the null breaks, so the two still
            // agree.
            if (view->rowBreaks[row]) {
                std::memcpy(view->rowBreaks[row], ExpressionLineTable(), bytes);
                view->rowLineCount[row] = lines;
            }
        }
        view->rowRect[row] = rect;
        if (window)
            InvalidateRect(window, &rect, TRUE);
    }
}

// Measures the runs as they stand, without rebuilding or wrapping them; breaks and rectangles keep
// their earlier values.
void MeasureNodeLabelTexts(EditableNode* node)
{
    if (!node->view)
        return;
    MeasureContext context;
    if (HDC dc = context.dc())
        for (int row = 0; row < rows_of(node); ++row)
            measure_row(node, row, dc);
}
