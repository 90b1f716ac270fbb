// window_geometry.cpp: window and client rectangles, coordinate mapping,
// moving and sizing, z-order and finding the window under a point.
#include "platform/window_kernel.h"

#include "platform/backend.h"

#include <algorithm>

using namespace platform;

namespace {
// Offset of a window's client origin on the screen (the desktop's is the
// screen's top-left corner); nullptr means the screen.
POINT origin_of(HWND window)
{
    // Null stands for the screen, which lets MapWindowPoints convert to or from screen coordinates
    // without a case of its own.
    if (!window)
        return {0, 0};
    // An unknown handle also yields (0, 0), so callers that must report failure check the handle
    // before coming here.
    Window* w = FindWindowRecord(window);
    return w ? ClientOriginOnScreen(*w) : POINT{0, 0};
}

// Each CWP_SKIP flag rules out one kind of child; with none of them set, only the rectangle test
// decides.
bool child_hit(const Window& c, POINT point, UINT flags)
{
    if ((flags & CWP_SKIPINVISIBLE) && !(c.style & WS_VISIBLE))
        return false;
    if ((flags & CWP_SKIPDISABLED) && (c.style & WS_DISABLED))
        return false;
    if ((flags & CWP_SKIPTRANSPARENT) && (c.ex_style & WS_EX_TRANSPARENT))
        return false;
    // This tests the whole window rectangle, frame included, in the parent's client coordinates.
    // PtInRect leaves out the right and bottom edges, so children that touch never both claim a
    // point.
    return PtInRect(&c.rect, point);
}

// The list runs topmost first, so the front is the top of the z-order and the back is the bottom.
void insert_in_z_order(Window& parent, HWND window, HWND after)
{
    auto& siblings = parent.children;
    // Removing the window first keeps it in the list once and makes the search below see the final
    // neighbours. With {A, B, C}, placing A after C gives {B, C} and then {B, C, A}.
    std::erase(siblings, window);
    if (after == HWND_BOTTOM) {
        siblings.push_back(window);
        return;
    }
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        siblings.insert(siblings.begin(), window);
        return;
    }
    // If the reference window is not a sibling, or is the window itself (just erased), the window
    // goes to the top.
    auto it = std::find(siblings.begin(), siblings.end(), after);
    siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, window);
}
} // namespace

BOOL GetWindowRect(HWND window, RECT* rect)
{
    Window* w = FindWindowRecord(window);
    if (!w || !rect)
        return FALSE;
    *rect = WindowRectOnScreen(*w);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    Window* w = FindWindowRecord(window);
    if (!w || !rect)
        return FALSE;
    // The desktop record's own client rectangle is never filled in, so its size comes from the
    // backend. In both cases the result is moved to start at (0, 0), because the stored rectangles
    // are in the parent's coordinates.
    if (w->is_desktop) {
        const RECT screen = CurrentBackend().screen_rect();
        *rect = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
    } else {
        *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    }
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    // The handle is checked here because origin_of would turn a bad one into a zero offset and the
    // call would seem to succeed.
    if (!FindWindowRecord(window) || !point)
        return FALSE;
    const POINT origin = origin_of(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!FindWindowRecord(window) || !point)
        return FALSE;
    const POINT origin = origin_of(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    if ((from && !FindWindowRecord(from)) || (to && !FindWindowRecord(to)))
        return 0;
    const POINT a = origin_of(from), b = origin_of(to);
    // The offset is source origin minus target origin. With origins (100, 50) and (30, 20) it is
    // (70, 30), so the point (5, 5) becomes (75, 35).
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The offset is packed with dx in the low word and dy in the high word, and is returned even
    // when there are no points. A result of 0 can therefore mean a bad handle or two equal
    // origins.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    Window* p = FindWindowRecord(parent);
    if (!p)
        return nullptr;
    // A point outside the client area, such as one on the parent's frame, gives nullptr; a point
    // inside that no child holds gives the parent itself. WindowFromPoint relies on both answers
    // to know when to stop.
    RECT client;
    GetClientRect(parent, &client);
    if (!PtInRect(&client, point))
        return nullptr;
    // Children's rectangles are in the parent's client coordinates, so the
    // point is compared as it is.
    for (HWND child : p->children)
        if (Window* c = FindWindowRecord(child); c && child_hit(*c, point, flags))
            return child;
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

HWND WindowFromPoint(POINT point)
{
    Window* desktop = FindWindowRecord(Kernel().desktop);
    HWND found = nullptr;
    // Children are kept topmost first, so the first visible match is the one in front.
    for (HWND top : desktop->children) {
        Window* t = FindWindowRecord(top);
        if (t && (t->style & WS_VISIBLE) && PtInRect(&t->rect, point)) {
            found = top;
            break;
        }
    }
    // Down through the visible, enabled children that hold the point.
    while (found) {
        POINT local = point;
        ScreenToClient(found, &local);
        HWND child = ChildWindowFromPointEx(found, local, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        // Null means the point lies on the found window's non-client area, and the window itself
        // means no child qualifies. Either way the search has reached its deepest window.
        if (!child || child == found)
            break;
        found = child;
    }
    return found;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    // This copy travels with the messages. Its position is in the parent's client coordinates,
    // like the stored rectangle.
    WINDOWPOS pos{window, insert_after, x, y, width, height, flags};
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    // The handler may edit pos, so the final rectangle is built only afterwards. It may also
    // destroy the window, hence the new lookup.
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!(w = FindOrdinaryWindow(window)))
            return FALSE;
    }
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);
    // The old rectangles are copied now because the record is overwritten below and the repaint
    // step still needs them.
    const RECT old_rect = w->rect, old_client = w->client;
    const RECT new_rect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    const bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
    const bool sized = (new_rect.right - new_rect.left) != (old_rect.right - old_rect.left) ||
                       (new_rect.bottom - new_rect.top) != (old_rect.bottom - old_rect.top);
    w->rect = new_rect;
    // WM_NCCALCSIZE takes the window rectangle in and hands the client rectangle back in the same
    // coordinates. The record is written only after a fresh lookup, since the procedure may have
    // destroyed the window.
    if (moved || sized || (flags & SWP_FRAMECHANGED)) {
        RECT client = new_rect;
        SendMessage(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
        if (!(w = FindOrdinaryWindow(window)))
            return FALSE;
        w->client = client;
    }
    if (!(flags & SWP_NOZORDER))
        if (Window* parent = FindWindowRecord(w->parent))
            insert_in_z_order(*parent, window, pos.hwndInsertAfter);
    if (insert_after == HWND_TOPMOST)
        w->ex_style |= WS_EX_TOPMOST;
    else if (insert_after == HWND_NOTOPMOST)
        w->ex_style &= ~WS_EX_TOPMOST;

    const bool visible = (w->style & WS_VISIBLE) != 0;
    if (visible && !(flags & SWP_NOREDRAW) && (moved || sized)) {
        // The old rectangle is already in the parent's client coordinates, so it can be
        // invalidated there directly to repaint what the window used to cover.
        RECT vacated = old_rect;
        InvalidateWindowArea(w->parent, &vacated, true, true);
        const UINT class_style = w->window_class->style;
        const int old_w = old_client.right - old_client.left, old_h = old_client.bottom - old_client.top;
        const int new_w = w->client.right - w->client.left, new_h = w->client.bottom - w->client.top;
        // A window's pixels are not carried along when it moves, so a moved
        // window paints again whole, as does one whose class asks for it.
        if (moved || ((class_style & CS_HREDRAW) && new_w != old_w) ||
            ((class_style & CS_VREDRAW) && new_h != old_h)) {
            InvalidateWindowArea(window, nullptr, true, true);
        } else {
            // Only what the new size uncovers.
            if (new_w > old_w) {
                // Growing from 200x100 to 260x140 invalidates {200, 0, 260, 140} here and {0, 100,
                // 260, 140} below. A client area that only shrinks invalidates nothing of its own.
                RECT strip{old_w, 0, new_w, new_h};
                InvalidateWindowArea(window, &strip, true, true);
            }
            if (new_h > old_h) {
                RECT strip{0, old_h, new_w, new_h};
                InvalidateWindowArea(window, &strip, true, true);
            }
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    // Showing or hiding runs window procedures too, so the window may be gone by now.
    if (!FindOrdinaryWindow(window))
        return FALSE;
    // The final message reports what really happened: a call that leaves the position unchanged
    // carries SWP_NOMOVE even if the caller did not pass it.
    pos.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // Only top-level windows are activated and reported to the backend. The backend hears last,
    // after the window's own handlers have run.
    if ((w = FindOrdinaryWindow(window)) && IsTopLevel(*w)) {
        if (!(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) && !(flags & SWP_HIDEWINDOW))
            ActivateWindow(window, WA_ACTIVE);
        CurrentBackend().window_changed(window);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // With SWP_NOZORDER the null insert_after is not used for ordering, and it matches neither
    // topmost value, so the z-order and WS_EX_TOPMOST stay as they are.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND window)
{
    // SWP_NOACTIVATE is left out on purpose of the flags' meaning: a visible top-level window is
    // also activated.
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style)
{
    if (!rect)
        return FALSE;
    // The frame is the difference between a window rectangle and the client
    // rectangle the default non-client area leaves in it.
    const RECT probe{0, 0, 1000, 1000};
    // The probe must be larger than any frame, because DefaultClientRect clamps a client area that
    // would turn negative. If it returns {4, 24, 996, 996}, a rectangle {0, 0, 300, 200} grows to
    // {-4, -24, 304, 204}.
    const RECT client = DefaultClientRect(probe, style, ex_style, menu != FALSE);
    rect->left -= client.left - probe.left;
    rect->top -= client.top - probe.top;
    rect->right += probe.right - client.right;
    rect->bottom += probe.bottom - client.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
