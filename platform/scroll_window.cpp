// scroll_window.cpp: scrolling a window's or a context's pixels in place
// (ScrollWindow, ScrollWindowEx, ScrollDC). The pixels move; what the move
// uncovers, and whatever had no pixels to bring along, is handed back (or
// invalidated) for painting; the window's own update region moves with its
// pixels.
#include "platform/device_context.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_window.h"
#include "platform/painting.h"
#include "platform/window.h"
#include "platform/window_kernel.h"

using namespace platform;

namespace {

int result_of(const Region& r)
{
    if (r.is_empty())
        return NULLREGION;
    return r.is_rectangle() ? SIMPLEREGION : COMPLEXREGION;
}

void hand_back(const Region& uncovered, HRGN region, RECT* rect)
{
    if (GdiRegion* out = gdi_region(region))
        out->region = uncovered;
    if (rect)
        *rect = uncovered.bounds();
}

} // namespace

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* update_rect, UINT flags)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return ERROR;
    RECT client{};
    GetClientRect(window, &client);
    const RECT area = scroll ? *scroll : client;
    RECT bound = client;
    if (clip)
        IntersectRect(&bound, clip, &client);

    Region uncovered;
    if (HDC dc = GetDC(window)) {
        if (DeviceContext* d = dc_from_handle(dc))
            uncovered = d->scroll_pixels(area, bound, dx, dy);
        ReleaseDC(window, dc);
    } else {
        uncovered = Region(area).intersected(Region(bound));
    }

    // What was waiting to be painted inside the area moves with its pixels.
    const Region inside = UpdateRegionOf(window).intersected(Region(area)).intersected(Region(bound));
    if (!inside.is_empty()) {
        Region moved = inside;
        moved.offset(dx, dy);
        moved = moved.intersected(Region(bound));
        ValidateWindowRegion(window, &inside);
        InvalidateWindowRegion(window, &moved, false, false);
    }

    if (flags & SW_SCROLLCHILDREN) {
        // Children move with the pixels: every child without a scroll
        // rectangle, else those that meet it.
        const std::vector<HWND> children = w->children;
        for (HWND child : children) {
            Window* c = FindOrdinaryWindow(child);
            RECT meet{};
            if (!c || (scroll && !IntersectRect(&meet, &c->rect, scroll)))
                continue;
            SetWindowPos(child, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    if ((flags & SW_INVALIDATE) && FindOrdinaryWindow(window))
        InvalidateWindowRegion(window, &uncovered, (flags & SW_ERASE) != 0, false);
    hand_back(uncovered, update, update_rect);
    return result_of(uncovered);
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    // Without a scroll rectangle the children move too.
    const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
    return ScrollWindowEx(window, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}

BOOL ScrollDC(HDC h, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* update_rect)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return FALSE;
    // Rectangles in logical units; without one, all the context reaches.
    const RECT reach = dc->effective_clip().bounds();
    const RECT area = scroll ? dc->to_device(*scroll) : reach;
    const RECT bound = clip ? dc->to_device(*clip) : reach;
    const int ddx = dx < 0 ? -dc->width_to_device(-dx) : dc->width_to_device(dx);
    const int ddy = dy < 0 ? -dc->height_to_device(-dy) : dc->height_to_device(dy);
    const Region uncovered = dc->scroll_pixels(area, bound, ddx, ddy);
    if (GdiRegion* out = gdi_region(update))
        out->region = uncovered;
    if (update_rect) {
        const RECT b = uncovered.bounds();
        const POINT a = dc->to_logical(POINT{b.left, b.top}), c = dc->to_logical(POINT{b.right, b.bottom});
        *update_rect = uncovered.is_empty() ? RECT{0, 0, 0, 0} : RECT{a.x, a.y, c.x, c.y};
    }
    return TRUE;
}
