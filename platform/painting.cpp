// painting.cpp: invalidation, validation and the search for the next window
// to paint. A window without WS_CLIPCHILDREN shares the invalid area with the
// children it covers, so they repaint over whatever the parent paints.
#include "platform/painting.h"

#include "platform/backend.h"
#include "platform/nonclient.h"
#include "platform/window_kernel.h"

#include <algorithm>

namespace platform {
namespace {
RECT client_area(const Window& w)
{
    return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

void add_to_update(Window& w, const RECT& area, bool erase)
{
    RECT clipped;
    const RECT whole = client_area(w);
    if (!IntersectRect(&clipped, &area, &whole))
        return;
    UnionRect(&w.update, &w.update, &clipped);
    w.erase_pending = w.erase_pending || erase;
}

void notify_backend(HWND window)
{
    if (IsVisibleOnScreen(window))
        if (HWND root = RootWindow(window))
            CurrentBackend().window_invalidated(root);
}
} // namespace

void InvalidateWindowArea(HWND window, const RECT* rect, bool erase, bool children)
{
    Window* w = FindWindowRecord(window);
    if (!w)
        return;
    const RECT area = rect ? *rect : client_area(*w);
    if (!w->is_desktop)
        add_to_update(*w, area, erase);
    if (!children && (w->style & WS_CLIPCHILDREN))
        return;
    for (HWND child : w->children) {
        Window* c = FindWindowRecord(child);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        // The part of the area over the child, in the child's client coordinates.
        RECT over;
        if (!IntersectRect(&over, &area, &c->client))
            continue;
        OffsetRect(&over, -c->client.left, -c->client.top);
        InvalidateWindowArea(child, &over, erase, children);
    }
    notify_backend(window);
}

HWND FindWindowToPaint(HWND filter)
{
    std::vector<HWND> order;
    if (filter && filter != reinterpret_cast<HWND>(-1)) {
        order.push_back(filter);
        for (HWND d : Descendants(filter))
            order.push_back(d);
    } else {
        order = Descendants(Kernel().desktop);
    }
    for (HWND candidate : order) {
        Window* w = FindWindowRecord(candidate);
        if (w && (!IsRectEmpty(&w->update) || w->internal_paint) && IsVisibleOnScreen(candidate))
            return candidate;
    }
    return nullptr;
}

bool TakeUpdateRegion(HWND window, RECT* area, BOOL* erase)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return false;
    // As BeginPaint does on Windows, the frame is painted before the client.
    BeforeClientPaint(window, w->update);
    if (!(w = FindOrdinaryWindow(window)))
        return false;
    if (area)
        *area = w->update;
    if (erase)
        *erase = w->erase_pending;
    w->update = {0, 0, 0, 0};
    w->erase_pending = false;
    w->internal_paint = false;
    return true;
}

} // namespace platform

using namespace platform;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    if (!window) {
        // No window: every window is redrawn.
        for (HWND top : Descendants(Kernel().desktop))
            InvalidateWindowArea(top, nullptr, erase != FALSE, false);
        return TRUE;
    }
    if (!FindOrdinaryWindow(window))
        return FALSE;
    InvalidateWindowArea(window, rect, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    if (!rect) {
        w->update = {0, 0, 0, 0};
        w->erase_pending = false;
        w->internal_paint = false;
        return TRUE;
    }
    // The update region is a bounding box: validating part of it keeps the box
    // unless the part covers it, or cuts a whole side off it.
    RECT& u = w->update;
    if (rect->left <= u.left && rect->right >= u.right) {
        if (rect->top <= u.top && rect->bottom > u.top)
            u.top = std::min(rect->bottom, u.bottom);
        else if (rect->bottom >= u.bottom && rect->top < u.bottom)
            u.bottom = std::max(rect->top, u.top);
    } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
        if (rect->left <= u.left && rect->right > u.left)
            u.left = std::min(rect->right, u.right);
        else if (rect->right >= u.right && rect->left < u.right)
            u.right = std::max(rect->left, u.left);
    }
    if (IsRectEmpty(&u)) {
        u = {0, 0, 0, 0};
        w->erase_pending = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update;
    if (erase && w->erase_pending && !IsRectEmpty(&w->update)) {
        // The drawing layer answers WM_ERASEBKGND with a device context; until
        // then the request is passed on without one.
        w->erase_pending = false;
        SendMessage(window, WM_ERASEBKGND, 0, 0);
    }
    return !IsRectEmpty(&w->update);
}

BOOL UpdateWindow(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    if ((!IsRectEmpty(&w->update) || w->internal_paint) && IsVisibleOnScreen(window))
        SendMessage(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE, UINT flags)
{
    if (!window)
        window = Kernel().desktop;
    Window* w = FindWindowRecord(window);
    if (!w)
        return FALSE;
    const bool all_children = (flags & RDW_ALLCHILDREN) != 0;
    std::vector<HWND> targets{window};
    if (flags & RDW_INVALIDATE) {
        if (flags & RDW_NOCHILDREN) {
            if (!w->is_desktop)
                add_to_update(*w, rect ? *rect : client_area(*w), (flags & RDW_ERASE) != 0);
        } else {
            InvalidateWindowArea(window, rect, (flags & RDW_ERASE) != 0, all_children);
        }
        if (flags & RDW_INTERNALPAINT)
            w->internal_paint = true;
    }
    if (flags & RDW_VALIDATE) {
        std::vector<HWND> to_validate{window};
        if (all_children)
            for (HWND d : Descendants(window))
                to_validate.push_back(d);
        for (HWND target : to_validate)
            if (!FindWindowRecord(target)->is_desktop)
                ValidateRect(target, rect && target == window ? rect : nullptr);
        if (flags & RDW_NOINTERNALPAINT)
            w->internal_paint = false;
    }
    if (flags & RDW_UPDATENOW) {
        std::vector<HWND> order{window};
        if (!(flags & RDW_NOCHILDREN))
            for (HWND d : Descendants(window))
                order.push_back(d);
        for (HWND target : order)
            if (Window* t = FindOrdinaryWindow(target))
                if ((!IsRectEmpty(&t->update) || t->internal_paint) && IsVisibleOnScreen(target))
                    SendMessage(target, WM_PAINT, 0, 0);
    }
    return TRUE;
}
