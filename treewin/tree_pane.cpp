// tree_pane.cpp: the tree pane's message dispatch, scrolling by the scroll
// bars and the wheel, the toolbar combo's choice, and the two clipboard
// commands (the tree as a picture, the sentence as text).
#include "treewin/tree_pane.h"

#include "core/pool.h"
#include "corpus/text_layout.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/global_memory.h"
#include "platform/metafile.h"
#include "platform/scrollbar.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_toolbar.h"
#include "treewin/tree_window.h"
#include "treewin/tree_window_hooks.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Scroll positions are 64-bit but the bars and window calls take int. Values out of range stop at
// the limit instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
int clamp_int(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The frame owns what the tree windows put on the clipboard.
HWND clipboard_owner() { return FrameWindow; }

} // namespace

// The messages of creation and destruction are answered before the parent's tree is looked up.
// Answering WM_CLOSE here keeps the default handling from destroying the pane. While the parent
// has no tree, everything else gets the default handling.
LRESULT TreeVWndProc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE:
        case WM_NCDESTROY:
        case WM_DESTROY:
        case WM_CLOSE: return 0;
        default: break;
    }
    TreeWindow* tree = GetTreeWindow(GetParent(pane));
    if (!tree)
        return DefWindowProc(pane, message, wparam, lparam);
    return HandleTreeViewMessage(tree, pane, message, wparam, lparam);
}

LRESULT HandleTreeViewMessage(TreeWindow* tree, HWND pane, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The range takes in moves and the left and right buttons; the wheel messages lie beyond it
    // and reach the switch below. The coordinates are read as signed, since they are negative left
    // of or above the pane while the mouse is captured.
    if ((message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) || message == DragOverMessage) {
        const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        return TreePaneMouse(tree, pane, message, wparam, point);
    }
    switch (message) {
        // The layout is brought to the new size before the default handling.
        case WM_SIZE: ResizeTreePane(tree); return DefWindowProc(pane, message, wparam, lparam);
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            const int focused = message == WM_SETFOCUS ? 1 : 0;
            // The bars are set again only when the focus really changes, not on a repeated
            // message.
            if (focused != tree->paneFocused) {
                tree->paneFocused = focused;
                UpdateTreeScrollBars(tree, true);
            }
            return 0;
        }
        case WM_PAINT: return PaintTreePane(tree, pane);
        case WM_KEYDOWN:
            // An answer of 0 means the key was used; any other passes it on to the default
            // handling.
            if (TreePaneKey(tree, pane, wparam, lparam) == 0)
                return 0;
            return DefWindowProc(pane, message, wparam, lparam);
        case WM_KEYUP: return DefWindowProc(pane, message, wparam, lparam);
        case WM_TIMER: TreePaneTimer(tree, pane, static_cast<UINT_PTR>(wparam)); return 0;
        case WM_HSCROLL:
        case WM_VSCROLL: {
            // The column axis is the vertical bar in horizontal layouts.
            const bool vertical = TreeLayoutVertical();
            // True for the vertical bar in a horizontal layout and for the horizontal bar in a
            // vertical one; the other two pairs scroll the depth.
            const bool columnAxis = (message == WM_VSCROLL) != vertical;
            ScrollTreePane(tree, LOWORD(wparam), static_cast<short>(HIWORD(wparam)), columnAxis);
            return 0;
        }
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // The wheel is swallowed without effect while the pane lacks the focus.
            if (!tree->paneFocused)
                return 0;
            return WheelToScroll(pane, message, wparam);
        default: return DefWindowProc(pane, message, wparam, lparam);
    }
}

// Turns a scroll bar code into a new position on one axis and leaves the other axis where it is. A
// negative result from ComputeScrollPosition means there is nothing to do.
void ScrollTreePane(TreeWindow* tree, int code, int thumb, bool columnAxis)
{
    TreeDrawing* d = tree;
    if (!d->root)
        return;
    if (columnAxis) {
        const int next = ComputeScrollPosition(code, thumb, clamp_int(d->columnScrollPos), d->columnAxisSize,
                                               static_cast<int>(d->columnPitch),
                                               clamp_int(d->columnScrollMax), d->columnScrollShift, true);
        if (next >= 0)
            ScrollTreeTo(tree, next, d->depthScrollPos);
        return;
    }
    const bool reversed = TreeLayoutReversed();
    // The depth bar runs against the position in reversed layouts.
    const std::int64_t current = reversed ? d->depthScrollMax - d->depthScrollPos : d->depthScrollPos;
    int next = ComputeScrollPosition(code, thumb, clamp_int(current), d->depthAxisSize,
                                     static_cast<int>(d->depthPitch), clamp_int(d->depthScrollMax),
                                     d->depthScrollShift, true);
    if (next < 0)
        return;
    // Turns the bar's value back into a position: with a maximum of 1000 and position 300 the bar
    // stands at 700, and moving it to 800 gives position 200.
    if (reversed)
        next = clamp_int(d->depthScrollMax - next);
    ScrollTreeTo(tree, d->columnScrollPos, next);
}

// Moves the laid-out tree by the difference of the positions instead of laying it out again, then
// scrolls the pixels already on screen so that only the uncovered parts need painting. Without a
// pane only the drawing and its scroll bars are updated.
void ScrollTreeTo(TreeWindow* tree, std::int64_t column, std::int64_t depth)
{
    TreeDrawing* d = tree;
    const bool reversed = TreeLayoutReversed();
    // Both shifts must be taken before the positions are set below. The picture moves against the
    // position: going from column position 100 to 150 shifts the boxes by -50. A reversed depth
    // axis has the opposite sign.
    const std::int64_t depthShift = reversed ? depth - d->depthScrollPos : d->depthScrollPos - depth;
    const std::int64_t columnShift = d->columnScrollPos - column;
    if (depthShift == 0 && columnShift == 0)
        return;
    if (depthShift != 0)
        SetDepthScroll(d, depth);
    // Since one of the shifts is not zero here, this holds exactly when the column position
    // changes.
    if (depthShift == 0 || columnShift != 0)
        SetColumnScroll(d, column);
    SetTreeDrawingGlobals(d);
    if (d->root) {
        // The boxes move first; the origin, handles and marks are then worked out anew for the
        // moved tree.
        ShiftTreeBoxes(d->root, clamp_int(columnShift), clamp_int(depthShift));
        ComputeTreeOrigin(d);
        PlaceLinkHandles(d);
        BuildMarkShapes(d);
    }
    UpdateTreeScrollBars(d, false);
    HWND pane = tree->treePane;
    if (!pane)
        return;
    const bool vertical = TreeLayoutVertical();
    // The column shift runs along x in a vertical layout and along y otherwise; the depth shift
    // takes the other direction.
    const int dx = clamp_int(vertical ? columnShift : depthShift);
    const int dy = clamp_int(vertical ? depthShift : columnShift);
    const int width = d->clientArea.right - d->clientArea.left,
              height = d->clientArea.bottom - d->clientArea.top;
    // A move of a full pane width or height leaves no pixels worth keeping, so the whole pane is
    // invalidated instead.
    if (std::abs(dx) < width && std::abs(dy) < height) {
        if (depthShift == 0) {
            // Along the columns the strip moves with the tree: the whole pane.
            RECT moved{};
            UnionRect(&moved, &d->treeArea, &d->wordStrip);
            ScrollWindowEx(pane, dx, dy, &moved, &moved, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
        } else {
            ScrollWindowEx(pane, dx, dy, &d->treeArea, &d->treeArea, nullptr, nullptr,
                           SW_INVALIDATE | SW_ERASE);
            // The strip does not follow the depth, so it is scrolled apart from the tree and only
            // by the column part of the move.
            const int sx = vertical ? dx : 0, sy = vertical ? 0 : dy;
            if (sx || sy)
                ScrollWindowEx(pane, sx, sy, &d->wordStrip, &d->wordStrip, nullptr, nullptr,
                               SW_INVALIDATE | SW_ERASE);
        }
    } else {
        InvalidateRect(pane, nullptr, TRUE);
    }
    // Paints the uncovered parts at once instead of leaving them until the message queue is empty.
    UpdateWindow(pane);
    UpdateTreeMenus(tree);
}

void SelectFromNodeCombo(TreeWindow* tree)
{
    HWND combo = TreeNodeCombo();
    if (!combo)
        return;
    const LRESULT index = SendMessage(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers a negative value when no item is chosen.
    if (index < 0)
        return;
    // The item data of the combo holds the node's pointer itself.
    auto* node =
        reinterpret_cast<EditableNode*>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    SetTreeDrawingGlobals(tree);
    // Choosing the node that already starts the selection changes nothing.
    if (!node || node == tree->selectionFirst)
        return;
    // The Shift and Ctrl state is refreshed just before the selection that goes by it.
    ReadShiftCtrlState();
    SelectTreeNodeWithModifiers(tree, node);
}

// The selection's colours are taken off for the picture, so every path after that step, failed
// ones included, must reach the repaint at the end. The memory block is therefore allocated first,
// while leaving early still costs nothing.
void CopyTreeImage(TreeWindow* tree)
{
    TreeDrawing* d = tree;
    if (!d->root || d->textMode)
        return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    if (!block)
        return; // without memory the clipboard keeps what it holds
    // 1. A picture without the selection's colours.
    ClearPaintStates(d->root);
    SetTreeDrawingGlobals(d);
    // 2. The metafile, as large as the pane.
    const int width = d->clientArea.right - d->clientArea.left;
    const int height = d->clientArea.bottom - d->clientArea.top;
    HDC dc = CreateMetaFile(nullptr);
    HMETAFILE metafile = nullptr;
    if (dc) {
        SetMapMode(dc, MM_TEXT);
        SetWindowExtEx(dc, width, height, nullptr);
        // 3. The tree area and the word strip, painted as the pane paints them.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        // The whole client area with erasing on: the metafile starts empty, so the background has
        // to be recorded as well.
        PaintTreePaneContents(d, dc, d->clientArea, true);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        // Closing the metafile ends its device context, so the old pen and brush are selected back
        // before this.
        metafile = CloseMetaFile(dc);
    }
    if (metafile) {
        if (auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block))) {
            pict->mm = MM_TEXT;
            pict->xExt = width;
            pict->yExt = height;
            pict->hMF = metafile;
            GlobalUnlock(block);
        }
        // 4. The clipboard, for the frame.
        if (OpenClipboard(clipboard_owner())) {
            EmptyClipboard();
            // The clipboard now owns the block and the metafile it refers to. Clearing the pointer
            // keeps the code below from freeing the block; if the clipboard does not open, both
            // are released here.
            SetClipboardData(CF_METAFILEPICT, block);
            CloseClipboard();
            block = nullptr;
        } else {
            DeleteMetaFile(metafile);
        }
    }
    if (block)
        GlobalFree(block);
    // 5. The selection drawn again.
    RepaintTreeRange(d, true, true);
}

// Measures all words first and then writes them, separated by single spaces, into one block. The
// same rule for words without text must hold in both loops, or the measure no longer fits.
void CopySentenceText(TreeWindow* tree)
{
    TreeDrawing* d = tree;
    std::size_t size = 0;
    // Each word counts its length, or 1 for the glyph of an empty one, plus 1 for a space. Lengths
    // 3, 0 and 5 give 4 + 2 + 6 = 12 and a block of 26 bytes, of which 11 characters and the
    // terminator are used.
    for (DisplayWord* w = d->words; w; w = w->Next())
        size += (w->length > 0 ? static_cast<std::size_t>(w->length) : 1) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2 * size + 2);
    if (!block)
        return;
    auto* out = static_cast<char*>(GlobalLock(block));
    const std::size_t capacity = 2 * size + 2;
    std::size_t used = 0;
    for (DisplayWord* w = d->words; w && out; w = w->Next()) {
        // The space goes before every word but the first, so the text does not end with one.
        if (used > 0 && used + 1 < capacity)
            out[used++] = ' ';
        if (w->length > 0 && w->text) {
            // One byte is always held back for the terminating zero.
            const std::size_t n =
                std::min<std::size_t>(static_cast<std::size_t>(w->length), capacity - used - 1);
            std::memcpy(out + used, w->text, n);
            used += n;
        } else if (used + 1 < capacity) {
            out[used++] = EmptyWordGlyph; // a word without text keeps its place
        }
    }
    if (out) {
        out[std::min(used, capacity - 1)] = '\0';
        // The block has to be unlocked before it is handed over for the clipboard.
        GlobalUnlock(block);
    }
    GiveTextToClipboard(block);
}
