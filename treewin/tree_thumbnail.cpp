// tree_thumbnail.cpp: fragment pictures for the query windows, and freeing
// any tree drawing.
#include "treewin/tree_thumbnail.h"

#include "core/pool.h"
#include "core/proposition.h"
#include "core/undo_record.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/win_rect.h"
#include "query/cquery_services.h"
#include "query/fragment_order.h"
#include "query/fragment_prep.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_resources.h"

#include <algorithm>

// Every node's logic gets an operator root that keeps the logic's flags;
// the view records are made again for the logic as it now stands.
void PrepareFragmentLogic(EditableNode* node)
{
    if (node->spec && node->spec->logic) {
        WILD_PROP* logic = node->spec->logic;
        auto* root = static_cast<WILD_PROP*>(PROPOSITION::EnsureOperatorRoot(logic));
        // The answer may be null or the same formula, and then the spec keeps what it has. Only a
        // newly made root needs the old one's flags, because the spec points to that root from
        // here on.
        if (root && root != logic) {
            root->formFlags = logic->formFlags;
            node->spec->logic = root;
        }
    }
    node->selectedElement = nullptr;
    // This comes after the logic is settled, since a view record made earlier would describe the
    // former root.
    if (node->spec)
        AttachNodeViewRecord(node, nullptr);
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        PrepareFragmentLogic(child);
}

void FindFragmentFocusRange(TreeDrawing* d)
{
    // The drawing must hold a root. If no node carries the flag, the root becomes the focus and,
    // when it has a spec, is flagged itself.
    auto* first = static_cast<EditableNode*>(FindFirstFlaggedNode(d->root, LinkOrigin));
    if (!first) {
        first = d->root;
        if (first->spec)
            first->spec->linkByte |= LinkOrigin;
    }
    EditableNode* last = first;
    // The range grows only over an unbroken run of flagged siblings. With B, C and E flagged among
    // A to E, it runs from B to C and leaves out E.
    while (last->NextSibling() && last->NextSibling()->spec &&
           (last->NextSibling()->spec->linkByte & LinkOrigin))
        last = last->NextSibling();
    d->focusFirst = first;
    d->focusLast = last;
}

void FreeDrawingTree(TreeDrawing* d)
{
    if (d->root) {
        DestroyEditableTree(d->root);
        DeleteEditableNode(d->root);
    }
    // Selection, fit and focus all point into the freed tree, so they are cleared with it, even
    // when there was no root. Callers may then test any of them against null.
    d->root = d->selectionFirst = d->selectionLast = d->fitFirst = d->fitLast = nullptr;
    d->focusFirst = d->focusLast = nullptr;
    d->words = d->selectedWordFirst = d->selectedWordLast = nullptr;
}

namespace {

void free_thumbnail_service(TreeDrawing* thumbnail)
{
    // The contents go first because they are reached through the block that PoolFree gives back.
    FreeTreeDrawing(thumbnail);
    PoolFree(thumbnail);
}

void replace_thumbnail_service(TreeDrawing* thumbnail, TreeNode* fragment, int mode)
{
    SetTreeDrawingTree(thumbnail, fragment, mode);
}

// The diagram's pictures are pool blocks, freed by free_thumbnail_service.
TreeDrawing* make_thumbnail_service(const RECT* rect, const TreeNode* fragment, int style)
{
    auto* d = static_cast<TreeDrawing*>(PoolAlloc(sizeof(TreeDrawing)));
    if (!d)
        return nullptr; // the pool has told the user; the leaf shows its label
    // The pool block has had no constructor run on it; InitTreeThumbnail clears it before reading
    // any field.
    InitTreeThumbnail(d, rect, fragment, style);
    return d;
}

void render_thumbnail_service(TreeDrawing* thumbnail, int style) { RenderTreeDrawing(thumbnail, style); }

void blit_thumbnail_service(TreeDrawing* thumbnail, HDC dc, int x, int y, bool selected)
{
    BlitTreeThumbnail(thumbnail, dc, x, y, selected);
}

void thumbnail_size_service(const TreeDrawing* thumbnail, int& width, int& height, int& style)
{
    width = thumbnail->bitmapWidth;
    height = thumbnail->bitmapHeight;
    // The style reported is the one last passed to RenderTreeDrawing, which stores it in
    // paintFlag.
    style = thumbnail->paintFlag;
}

} // namespace

void InitTreeThumbnail(TreeDrawing* d, const RECT* rect, const TreeNode* fragment, int highlight)
{
    // Clearing must come first: SetTreeDrawingTree, called at the end, tests the font block and
    // the root, and would free whatever stray pointers it found there.
    ClearTreeDrawing(d);
    // A nonzero mode makes SetTreeDrawingTree prepare the fragment's logic and find its focus
    // range.
    d->mode = 1;
    d->stripWidth = 40;
    d->stripHeight = 18;
    d->textMode = 0;
    TakeDrawingFontSlots(d);
    d->autoscale = 1;
    // A picture of no size still renders: nothing is negative.
    d->bitmapWidth = std::max(0, static_cast<int>(rect->right - rect->left));
    d->bitmapHeight = std::max(0, static_cast<int>(rect->bottom - rect->top));
    d->clientArea = RECT{0, 0, d->bitmapWidth, d->bitmapHeight};
    HDC screen = GetDC(nullptr);
    // GDI answers a size of zero with a monochrome bitmap, so each side is at least 1. The
    // screen's context is used because a fresh memory context is itself monochrome.
    d->bitmap = CreateCompatibleBitmap(screen, std::max(1, d->bitmapWidth), std::max(1, d->bitmapHeight));
    d->memoryDc = CreateCompatibleDC(screen);
    SetMapMode(d->memoryDc, GetMapMode(screen));
    ReleaseDC(nullptr, screen);
    // The bitmap that came with the context is kept, so that FreeTreeDrawing can select it back
    // before deleting ours.
    d->oldBitmap = SelectObject(d->memoryDc, d->bitmap);
    SetTreeDrawingTree(d, fragment, highlight);
}

void SetTreeDrawingTree(TreeDrawing* d, const TreeNode* tree, int highlight)
{
    // The tree the drawing holds goes first, so that no caller has to.
    if (d->fontBlock)
        ReleaseFontBlock(d);
    FreeDrawingTree(d);
    if (tree) {
        EditableNode* root = NewEditableNode();
        // The drawing works on its own copy and the caller keeps the tree passed in. After a
        // failed copy the root is null, and an empty picture is rendered.
        if (root && !CopyEditableTree(root, tree, nullptr, true)) {
            DeleteEditableNode(root);
            root = nullptr;
        }
        d->root = root;
    }
    if (d->root) {
        // A root without a spec has no query logic, so the conversion is skipped for the whole
        // tree.
        if (d->root->spec) {
            ConvertNodeLogicPatterns(d->root->spec);
            for (TreeNode* child = d->root->firstChild; child; child = child->nextSibling)
                ConvertFragmentLogicPatterns(child, true);
        }
        // This follows the pattern conversion, so operator roots and view records are made for the
        // converted logic.
        if (d->mode) {
            PrepareFragmentLogic(d->root);
            FindFragmentFocusRange(d);
        }
        DisplayWord* last = nullptr;
        d->words = BuildDisplayWordChain(d->root, &last);
        // Both ends of the word chain are closed, so a walk in either direction stops at this
        // tree's own words.
        if (d->words)
            d->words->previous = nullptr;
        if (last)
            last->next = nullptr;
        PrepareDisplayWords(d->words);
        d->selectionFirst = d->selectionLast = d->fitFirst = d->fitLast = d->root;
    }
    MakeFontBlock(d);
    // The drawing globals are shared by all tree drawings. The saver keeps the caller's, so a
    // picture made while another tree is being drawn does not disturb it.
    CurrentDrawingSaver saved;
    SetTreeDrawingGlobals(d);
    SetBoxSizeFractions(TreeBoxes);
    // The leaf count is set before the grid is built and is 0 for a drawing without words.
    d->leafCount = d->words ? CountLeafColumns(d->words) : 0;
    BuildLayoutGrid(d);
    RenderTreeDrawing(d, highlight);
}

void RenderTreeDrawing(TreeDrawing* d, int highlight)
{
    if (!d->memoryDc)
        return;
    CurrentDrawingSaver saved;
    d->paintFlag = highlight;
    const RECT client = d->clientArea;
    // The background is filled before the root is tested, so a drawing without a tree still shows
    // a plain grey picture.
    FillRect(d->memoryDc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // The order matters: the panes give the room, the fit sets the scale for that room, and the
    // fonts are chosen for that scale. Boxes, words, handles and marks are then placed before
    // anything is painted.
    ComputePaneRects(d);
    FitRangeToPane(d);
    ChooseLabelFonts(d);
    ChooseWordFont(d);
    if (d->root) {
        SetTreeDrawingGlobals(d);
        ComputeTreeOrigin(d);
        LayoutTreeBoxes(d->root, d->firstDepth, d->firstColumn);
        PlaceWordPositions(d);
        PlaceLinkHandles(d);
        BuildMarkShapes(d);
        PaintTreeToBitmap(d);
    }
    // The pane rectangles shrink the client area; the next render starts
    // from the picture's own size again.
    d->clientArea = client;
}

void PaintTreeToBitmap(TreeDrawing* d)
{
    if (!d->root || !d->memoryDc)
        return;
    CurrentDrawingSaver saved;
    SetTreeDrawingGlobals(d);
    HDC dc = d->memoryDc;
    // With a hollow brush selected, a shape drawn for the frame is not filled and leaves the
    // background as it is.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    const RECT& t = d->treeArea;
    TreeBevelFrame(dc, t.left - 1, t.top - 1, t.right + 1, t.bottom + 1, false, 1);
    SelectObject(dc, oldBrush);
    // Both painters work from paintArea, so it is set anew before each of them.
    d->paintArea = d->treeArea;
    PaintTreeArea(d, dc);
    d->paintArea = d->wordStrip;
    PaintWordStrip(d, dc);
}

void BlitTreeThumbnail(TreeDrawing* d, HDC dc, int x, int y, bool selected)
{
    if (!d->memoryDc)
        return;
    const int w = d->bitmapWidth, h = d->bitmapHeight;
    BitBlt(dc, x, y, w, h, d->memoryDc, 0, 0, SRCCOPY);
    if (!selected || w <= 0 || h <= 0)
        return;
    // The band is stored in the picture's own coordinates and must be moved to where the picture
    // was copied.
    RECT band = d->separatorBand;
    OffsetRect(&band, x, y);
    HPEN pen = CreatePen(PS_SOLID, 1, TreeSelectionColour());
    HGDIOBJ old = SelectObject(dc, pen);
    // The outline leaves the band free. For a picture at 10, 20 of 100 by 50 with the moved band
    // from 50 to 54, the left line runs from 11, 69 to 49, 69 and up to 49, 20; the right one runs
    // from 55, 69 to 109, 69 and up to 109, 20.
    const POINT left[3] = {{x + 1, y + h - 1}, {band.left - 1, y + h - 1}, {band.left - 1, y}};
    const POINT right[3] = {{band.right + 1, y + h - 1}, {x + w - 1, y + h - 1}, {x + w - 1, y}};
    Polyline(dc, left, 3);
    Polyline(dc, right, 3);
    // The pen has to leave the context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
    if (HBRUSH tint = TreeSelectionTintBrush())
        FillRect(dc, &band, tint);
}

void FreeTreeDrawing(TreeDrawing* d)
{
    if (!d)
        return;
    // A window in text mode gave up its undo list and font block when it was converted.
    if (!d->textMode) {
        d->undo = FreeUndoList(d->undo);
        ReleaseFontBlock(d);
    }
    ReleaseDrawingFontSlots(d);
    FreeDrawingTree(d);
    if (d->memoryDc) {
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first and ours is deleted further down.
        if (d->oldBitmap)
            SelectObject(d->memoryDc, d->oldBitmap);
        DeleteDC(d->memoryDc);
        d->memoryDc = nullptr;
        d->oldBitmap = nullptr;
    }
    if (d->bitmap) {
        DeleteObject(d->bitmap);
        d->bitmap = nullptr;
    }
    // Pointer and capacity are reset together, so a grid built later does not count on room that
    // is gone. The drawing's own block stays with the caller.
    PoolFree(d->grid);
    d->grid = nullptr;
    d->gridCapacity = 0;
    for (HRGN* region : {&d->treeClip, &d->stripClip})
        if (*region) {
            DeleteObject(*region);
            *region = nullptr;
        }
}

void InstallTreeThumbnailServices()
{
    // The table handed back is changed and set again, so entries not named here are carried over.
    // The diagram's table below is treated the same way.
    CQueryServices services = SetCQueryServices(CQueryServices{});
    services.freeThumbnail = free_thumbnail_service;
    services.replaceThumbnailTree = replace_thumbnail_service;
    SetCQueryServices(services);
    DiagramServices diagram = SetDiagramServices(DiagramServices{});
    diagram.makeThumbnail = make_thumbnail_service;
    diagram.renderThumbnail = render_thumbnail_service;
    diagram.blitThumbnail = blit_thumbnail_service;
    diagram.thumbnailSize = thumbnail_size_service;
    SetDiagramServices(diagram);
}
