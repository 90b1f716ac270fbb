// query_drag.cpp: the query drag, its image and its drop protocol.
#include "querywin/query_drag.h"

#include "core/pool.h"
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_window.h"
#include "platform/mdi.h"
#include "query/cquery.h"
#include "query/cquery_diagram.h"
#include "query/cquery_services.h"
#include "query/query_registry.h"
#include "querywin/logic_edit.h"
#include "querywin/logic_panel.h"
#include "querywin/query_menus.h"
#include "querywin/query_window.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <new>

// Carries a picture of a query under the mouse and offers the query to the window where it is
// dropped. BeginQueryDrag builds the picture and makes the drag current; moves, drops and keys
// then work on CurrentQueryDrag and leave drawing alone without one. Pixels below the picture are
// saved before it is painted and must go back before the screen there changes. DropQueryDrag asks
// the target step by step but frees nothing, which is left to DeleteQueryDrag. On the receiving
// side AcceptDroppedQuery joins a copy of the dropped query to the window's own by a logical and.
QueryDrag* CurrentQueryDrag = nullptr;

namespace {

// These codes share the wParam of DropMessage with the drag kinds; a query window answers 1 to all
// three.
constexpr WPARAM kDropAccepted = 99;
constexpr WPARAM kDropSource = 100;
constexpr WPARAM kDropPlace = 101;
constexpr int kRegisterEverything = 255;

CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

HDC memory_dc(HDC like, int width, int height, HBITMAP& bitmap, HGDIOBJ& old)
{
    HDC dc = CreateCompatibleDC(like);
    if (!dc)
        return nullptr;
    // The bitmap is made compatible with the window's context, because a new memory context is
    // monochrome. Sizes are raised to at least 1, as a zero size would give a monochrome bitmap
    // instead.
    bitmap = CreateCompatibleBitmap(like, std::max(width, 1), std::max(height, 1));
    old = bitmap ? SelectObject(dc, bitmap) : nullptr;
    return dc;
}

void free_dc(HDC& dc, HBITMAP& bitmap, HGDIOBJ old)
{
    if (dc) {
        // A bitmap cannot be deleted while it is selected, so the old one goes back first. Both
        // handles end as null, which makes a second call harmless.
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
}

// A screen point in the draw window's window coordinates.
POINT window_point(HWND window, POINT screen)
{
    RECT r{};
    GetWindowRect(window, &r);
    // GetWindowDC counts from the outer corner of the window, frame included, so ScreenToClient
    // would be off by the border and caption. With the left edge at 100, a screen x of 130 becomes
    // 30.
    return POINT{screen.x - r.left, screen.y - r.top};
}

HWND mdi_child_of(HWND window)
{
    for (HWND w = window; w; w = GetParent(w))
        if (GetParent(w) == MdiClientWindow && MdiClientWindow)
            return w;
    return nullptr;
}

bool key_down(int state) { return (state & 0x8000) != 0; }

} // namespace

// Resets the fields without freeing anything, so contexts and image must have been released
// before.
void QueryDrag::ClearFields(QueryDrag* drag) { *drag = QueryDrag{}; }

QueryDrag* NewQueryDrag()
{
    void* block = AllocBlock(sizeof(QueryDrag));
    if (!block)
        return nullptr;
    // Built inside a pool block, which is why DeleteQueryDrag returns it with FreeBlock and not
    // with delete.
    auto* drag = new (block) QueryDrag{};
    QueryDrag::ClearFields(drag);
    return drag;
}

// The drag takes over the image and deletes it at its end, while the payload is only pointed to. A
// null drag gives null, so the result of NewQueryDrag can be passed straight in.
QueryDrag* BeginQueryDrag(QueryDrag* drag, HWND source, int flags, CQUERY* image, CQUERY* payload, int x,
                          int y)
{
    if (!drag)
        return nullptr;
    // A confined drag is drawn in the source's parent and keeps the mouse inside the source.
    // Otherwise it is drawn in the frame and the mouse may roam the MDI client.
    if (flags & DragConfined) {
        drag->drawWindow = GetParent(source);
        drag->clipWindow = source;
    } else {
        drag->drawWindow = FrameWindow;
        drag->clipWindow = MdiClientWindow;
    }
    drag->source = source;
    drag->flags = flags;
    drag->image = image;
    drag->payload = payload;
    drag->lastX = x;
    drag->lastY = y;
    int width = 0, height = 0, labelWidth = 0, labelHeight = 0;
    const DiagramResources resources = CurrentDiagramResources();
    if ((flags & DragKindMask) == DragKindQuery && image) {
        // The extent packs the width in the low 16 bits and the height in the high ones:
        // 0x00100050 is 80 wide and 16 high, so labelHeight is 17. Other kinds of drag keep all
        // sizes at 0.
        labelWidth = static_cast<int>(image->labelExtent & 0xFFFF) + DiagramBoxPadding;
        labelHeight = static_cast<int>(image->labelExtent >> 16) + 1;
        width = DiagramIconWidth + 2 + labelWidth;
        height = std::max(resources.iconHeight, labelHeight + 1);
    }
    // The icon sits under the mouse, where the press on it began.
    POINT corner{x - DiagramIconWidth / 2, y - resources.iconHeight / 2};
    ClientToScreen(source, &corner);
    const POINT at = window_point(drag->drawWindow, corner);
    drag->imageX = at.x;
    drag->imageY = at.y;
    HDC dc = GetWindowDC(drag->drawWindow);
    if (dc) {
        drag->labelDc = memory_dc(dc, labelWidth, labelHeight, drag->labelBitmap, drag->oldLabel);
        drag->iconDc = memory_dc(dc, DiagramIconWidth, resources.iconHeight, drag->iconBitmap, drag->oldIcon);
        drag->maskDc = memory_dc(dc, DiagramIconWidth, resources.iconHeight, drag->maskBitmap, drag->oldMask);
        // Without this block SaveAndPaintDragImage returns at once, and the drag goes on with no
        // picture.
        if (void* block = AllocBlock(sizeof(DragBackground))) {
            drag->background = new (block) DragBackground{};
            drag->background->width = width;
            drag->background->height = height;
            drag->background->dc =
                memory_dc(dc, width, height, drag->background->bitmap, drag->background->oldBitmap);
        }
        // The icon and label contexts must be filled before the first painting below, which draws
        // from them.
        if ((flags & DragKindMask) == DragKindQuery && image)
            image->PaintDragImage(drag->iconDc, drag->labelDc);
        SaveAndPaintDragImage(drag, dc);
        ReleaseDC(drag->drawWindow, dc);
    }
    CurrentQueryDrag = drag;
    // Capture keeps the mouse messages coming to the source after the pointer leaves it.
    SetCapture(source);
    RECT clip{};
    if (drag->clipWindow && GetWindowRect(drag->clipWindow, &clip))
        ClipCursor(&clip);
    return drag;
}

void SaveAndPaintDragImage(QueryDrag* drag, HDC dc)
{
    DragBackground* b = drag ? drag->background : nullptr;
    if (!b || !b->dc || !dc)
        return;
    // The order matters: painting first would save the picture itself as background. The place is
    // stored with the pixels, so they return there even after imageX and imageY have changed.
    BitBlt(b->dc, 0, 0, b->width, b->height, dc, drag->imageX, drag->imageY, SRCCOPY);
    b->x = drag->imageX;
    b->y = drag->imageY;
    b->saved = true;
    if ((drag->flags & DragKindMask) == DragKindQuery && drag->image)
        drag->image->PaintDragFeedback(dc, drag->imageX, drag->imageY, drag->maskDc, drag->iconDc, b->dc,
                                       drag->labelDc);
}

namespace {

void restore_background(QueryDrag* drag, HDC dc)
{
    DragBackground* b = drag->background;
    if (!b || !b->saved || !b->dc || !dc)
        return;
    BitBlt(dc, b->x, b->y, b->width, b->height, b->dc, 0, 0, SRCCOPY);
    // Cleared so that the same pixels go back only once; a second time could cover newer contents.
    b->saved = false;
}

} // namespace

void EraseDragImage(QueryDrag* drag)
{
    DragBackground* b = drag ? drag->background : nullptr;
    if (!b || !b->saved || !b->dc)
        return;
    if (HDC dc = GetWindowDC(drag->drawWindow)) {
        restore_background(drag, dc);
        ReleaseDC(drag->drawWindow, dc);
    }
    // Cleared even when no context could be had, since RedrawDragImage refuses to paint while this
    // is set.
    b->saved = false;
}

void RedrawDragImage()
{
    QueryDrag* drag = CurrentQueryDrag;
    // While the picture is up, saving again would take the picture for background.
    if (!drag || (drag->background && drag->background->saved))
        return;
    if (HDC dc = GetWindowDC(drag->drawWindow)) {
        SaveAndPaintDragImage(drag, dc);
        ReleaseDC(drag->drawWindow, dc);
    }
}

int ResolveDropTarget(HWND& window, POINT& point)
{
    // point comes in screen coordinates.
    HWND target = nullptr;
    // A logic panel is a target in its own right; anywhere else the MDI child around the point is.
    if (window && SendMessage(window, KindQueryMessage, 0, 0) == LogicPanelKindBase)
        target = window;
    else
        target = mdi_child_of(window);
    // May become null while the function still returns 1, so callers test the window as well. The
    // point then stays in screen coordinates.
    window = target;
    if (target)
        ScreenToClient(target, &point);
    return 1;
}

void MoveQueryDrag(int x, int y)
{
    QueryDrag* drag = CurrentQueryDrag;
    if (!drag)
        return;
    POINT screen{x, y};
    ClientToScreen(drag->source, &screen);
    HWND target = WindowFromPoint(screen);
    POINT point = screen;
    if (target && (!ResolveDropTarget(target, point) || !target))
        target = nullptr;
    // One context for the whole move; the target hears of the drag between
    // the image's removal and its painting at the new place, so that what
    // it repaints does not cover the image.
    HDC dc = GetWindowDC(drag->drawWindow);
    restore_background(drag, dc);
    // The picture moves by the distance from the last mouse position: from 40 to 46 adds 6. Its
    // offset to the pointer thus stays as it was at the start.
    drag->imageX += x - drag->lastX;
    drag->imageY += y - drag->lastY;
    drag->lastX = x;
    drag->lastY = y;
    if (target) {
        SendMessage(target, DragOverMessage, 0, MAKELPARAM(point.x, point.y));
        UpdateWindow(target);
    }
    if (dc) {
        SaveAndPaintDragImage(drag, dc);
        ReleaseDC(drag->drawWindow, dc);
    }
}

bool DropQueryDrag(int x, int y)
{
    QueryDrag* drag = CurrentQueryDrag;
    if (!drag)
        return false;
    // Capture, clipping and picture are undone before any test, so a refused drop leaves none of
    // them behind.
    ReleaseCapture();
    ClipCursor(nullptr);
    EraseDragImage(drag);
    CQUERY* payload = drag->payload ? drag->payload : drag->image;
    POINT screen{x, y};
    ClientToScreen(drag->source, &screen);
    HWND under = WindowFromPoint(screen);
    if (!under)
        return false;
    HWND target = under;
    // The empty MDI area has no child to ask, so the frame gets the query directly, without the
    // questions about place and source.
    if (under == MdiClientWindow) {
        target = FrameWindow;
    } else {
        POINT point = screen;
        if (!ResolveDropTarget(target, point) || !target)
            return false;
        // The place is asked first, then the source, then the query is handed over. An answer of 0
        // at any step ends the drop with false.
        if (!SendMessage(target, DropMessage, kDropPlace, MAKELPARAM(point.x, point.y)))
            return false;
        if (!SendMessage(target, DropMessage, kDropSource, reinterpret_cast<LPARAM>(drag->source)))
            return false;
    }
    if (!target || !SendMessage(target, DropMessage, static_cast<WPARAM>(drag->flags & DragKindMask),
                                reinterpret_cast<LPARAM>(payload)))
        return false;
    // Sent, not posted: the payload is deleted with the drag right after.
    SendMessage(drag->source, DropMessage, kDropAccepted, reinterpret_cast<LPARAM>(payload));
    return true;
}

void NotifyDragCopyState()
{
    QueryDrag* drag = CurrentQueryDrag;
    if (!drag)
        return;
    // Erased before the source hears of the key, so whatever it repaints is not overwritten by old
    // pixels. The redraw is posted and arrives after this function has returned.
    EraseDragImage(drag);
    SendMessage(drag->source, DragCopyStateMessage, key_down(CtrlKeyState) ? 1 : 0, 0);
    PostMessage(drag->source, DragRedrawMessage, 0, 0);
}

void RaiseWindowUnderDrag()
{
    QueryDrag* drag = CurrentQueryDrag;
    if (!drag)
        return;
    POINT screen{drag->lastX, drag->lastY};
    ClientToScreen(drag->source, &screen);
    HWND child = mdi_child_of(WindowFromPoint(screen));
    // Stops here when the window is already in front, so a repeating key does not repaint it.
    if (!child || child == GetActiveMdiChild())
        return;
    // The saved pixels show the old window order and must go back before the child is raised. The
    // child is then painted at once, ready to be saved afresh when the picture returns.
    EraseDragImage(drag);
    BringWindowToTop(child);
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PostMessage(drag->source, DragRedrawMessage, 0, 0);
}

int HandleDragModifierKey(UINT message, int key)
{
    // Uses the same high bit as the system's key states, which is what key_down tests.
    const int state = message == WM_KEYDOWN ? 0x8000 : 0;
    if (key == VK_CONTROL) {
        CtrlKeyState = state;
        if (CurrentQueryDrag)
            NotifyDragCopyState();
        return 1;
    }
    if (key == VK_SHIFT) {
        ShiftKeyState = state;
        // Raising twice (a held key repeats) changes nothing.
        if (CurrentQueryDrag && state)
            RaiseWindowUnderDrag();
        if (DragMode >= 14 && DragMode <= 16) {
            SetDragCursor(state ? 1 : 0);
            if (HWND focus = GetFocus()) {
                POINT p{};
                GetCursorPos(&p);
                RECT r{};
                GetWindowRect(focus, &r);
                // A made-up move with the left button down lets the focus window react to Shift at
                // once, without waiting for the mouse.
                PostMessage(focus, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x - r.left, p.y - r.top));
            }
        }
        return 1;
    }
    return 0;
}

void DestroyQueryDrag(QueryDrag* drag)
{
    if (!drag)
        return;
    if (DragBackground* b = drag->background) {
        free_dc(b->dc, b->bitmap, b->oldBitmap);
        FreeBlock(b);
        drag->background = nullptr;
    }
    free_dc(drag->labelDc, drag->labelBitmap, drag->oldLabel);
    free_dc(drag->iconDc, drag->iconBitmap, drag->oldIcon);
    free_dc(drag->maskDc, drag->maskBitmap, drag->oldMask);
    // Only the image is deleted; a separate payload stays with whoever supplied it.
    if (drag->image)
        CQUERY::Delete(drag->image);
    drag->image = nullptr;
}

void DeleteQueryDrag(QueryDrag* drag)
{
    if (!drag)
        return;
    DestroyQueryDrag(drag);
    // Cleared before the block is freed, and only for this drag, so another one in progress stays
    // current.
    if (CurrentQueryDrag == drag)
        CurrentQueryDrag = nullptr;
    FreeBlock(drag);
}

// ---- the query window's side ----

CQUERY* TakeDroppedQuery(int kind, LPARAM payload, QueryWindowState* self)
{
    CQUERY* q = nullptr;
    if ((kind & DragKindMask) == DragKindQuery) {
        // A clone is taken because the sender keeps its own node, which may be deleted once the
        // drop is over.
        if (auto* node = reinterpret_cast<CQUERY*>(payload))
            q = node->Clone(0);
    } else if (kind == DragKindMinimisedWindow) {
        auto window = reinterpret_cast<HWND>(payload);
        QueryWindowState* other = window && IsWindow(window) ? QueryWindowStateOf(window) : nullptr;
        // The window must be another query window and still minimised. Its query is copied before
        // the close is posted, so the copy does not depend on the window.
        if (other && other != self && IsIconic(window)) {
            q = CopyWindowQuery(window);
            PostMessage(window, WM_CLOSE, 0, 0);
        }
    }
    if (q)
        q->flags &= ~PropMarked;
    return q;
}

int AcceptDroppedQuery(QueryWindowState* state, int kind, LPARAM payload, bool registerLeaves)
{
    CQUERY* q = TakeDroppedQuery(kind, payload, state);
    if (q && registerLeaves) {
        CQUERY::RegisterLeaves(q, kRegisterEverything);
        ActivateMdiChild(state->hwnd);
    }
    // The left panel is told for kind 0 even when no query could be taken.
    if ((kind & 0xFFFF) == 0 && state->logicPanels[0])
        SendMessage(state->logicPanels[0], PanelEditMessage, 0, 0);
    if (!q)
        return 1;
    ReplaceQueryByCopy(state);
    auto* root = static_cast<CQUERY*>(state->query->Create());
    if (!root) {
        // The clone has no parent yet and would be lost; the window keeps its query.
        CQUERY::Delete(q);
        return 1;
    }
    // The new operator takes the window's query and the dropped one as its children, both marked
    // as and: A with B dropped on it becomes (A and B).
    root->type = PropOperator;
    ABSTREE::AppendChild(root, state->query);
    ABSTREE::AppendChild(root, q);
    state->query->flags |= PropAnd;
    q->flags |= PropAnd;
    // The collapse can return another node than it was given, so the result must be stored as the
    // window's query.
    state->query = static_cast<CQUERY*>(PROPOSITION::CollapseSingleChildRoot(root));
    CQUERY::ResetLabels(state->query, false, true);
    // One node at a time is current, so the mark is removed from the whole tree first. It then
    // goes to the first child of the dropped query, or to the query itself when it has none.
    for (ABSTREE* n = state->query; n; n = ABSTREE::NextPreorder(n))
        Q(n)->flags &= ~PropCurrent;
    state->currentElement = q->firstChild ? Q(q->firstChild) : q;
    state->currentElement->flags |= PropCurrent;
    UpdateSelectionColourBit(state);
    RefreshAfterLogicEdit(state, false);
    UpdateQueryWindowMenus(state);
    ShowQueryInLeftPanel(state);
    return 1;
}
