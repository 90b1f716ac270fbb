// painting.cpp: invalidation, validation and the search for the next window
// to paint. Update regions are true regions, so two small areas far apart
// repaint only themselves. A window without WS_CLIPCHILDREN shares the
// invalid area with the children it covers, so they repaint over whatever
// the parent paints.
#include "platform/painting.h"

#include "platform/backend.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_window.h"
#include "platform/nonclient.h"
#include "platform/window_kernel.h"

#include <optional>

namespace platform {
namespace {
// Keeps track of what each window still has to paint. Invalidation adds to a window's update
// region and passes the area on to children; FindWindowToPaint looks for a visible window with
// work due, and TakeUpdateRegion hands over its region and clears it. The update region,
// erase_pending and internal_paint in the window record are the shared state. Calls that run
// window code can destroy a window, so handles are looked up again after them.
RECT client_area(const Window& w)
{
    return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// A window can be due for painting with an empty update region, when internal_paint alone is set.
bool needs_paint(const Window& w) { return !w.update.is_empty() || w.internal_paint; }

void add_to_update(Window& w, const Region& area, bool erase)
{
    // Areas outside the client rectangle are dropped, and if nothing is left the erase flag stays
    // as it was.
    const Region clipped = area.intersected(Region(client_area(w)));
    if (clipped.is_empty())
        return;
    w.update = Region::combine(w.update, clipped, RegionOp::Or);
    // One request to erase holds: a later invalidation with erase false does not cancel it.
    w.erase_pending = w.erase_pending || erase;
}

void notify_backend(HWND window)
{
    if (IsVisibleOnScreen(window))
        if (HWND root = RootWindow(window))
            CurrentBackend().window_invalidated(root);
}

// The region behind a region handle given to RedrawWindow (null: none).
const Region* region_of(HANDLE handle)
{
    const GdiRegion* r = gdi_region(static_cast<HGDIOBJ>(handle));
    return r ? &r->region : nullptr;
}
} // namespace

void InvalidateWindowRegion(HWND window, const Region* region, bool erase, bool children)
{
    Window* w = FindWindowRecord(window);
    if (!w)
        return;
    const Region area = region ? *region : Region(client_area(*w));
    // The desktop gets no update region of its own, but its children are still visited below.
    if (!w->is_desktop)
        add_to_update(*w, area, erase);
    if (children || !(w->style & WS_CLIPCHILDREN)) {
        for (HWND child : w->children) {
            Window* c = FindWindowRecord(child);
            if (!c || !(c->style & WS_VISIBLE))
                continue;
            // The part of the area over the child, in the child's client coordinates.
            Region over = area.intersected(Region(c->client));
            if (over.is_empty()) {
                // Only its frame lies under the area (a minimised window has
                // nothing else): it paints again, which draws the frame.
                if (!EqualRect(&c->rect, &c->client) && !area.intersected(Region(c->rect)).is_empty()) {
                    c->internal_paint = true;
                    notify_backend(child);
                }
                continue;
            }
            // For a child whose client area starts at (10, 20), the area {15, 30, 25, 40} becomes
            // {5, 10, 15, 20}. It was cut to the child first, so grandchildren get no more than
            // what lies inside it.
            over.offset(-c->client.left, -c->client.top);
            InvalidateWindowRegion(child, &over, erase, children);
        }
    }
    notify_backend(window);
}

void InvalidateWindowArea(HWND window, const RECT* rect, bool erase, bool children)
{
    if (!rect) {
        InvalidateWindowRegion(window, nullptr, erase, children);
        return;
    }
    const Region area(*rect);
    InvalidateWindowRegion(window, &area, erase, children);
}

void ValidateWindowRegion(HWND window, const Region* region)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return;
    // Null validates everything, including a pending internal paint, which validating a part
    // leaves set.
    if (!region) {
        w->update = Region();
        w->erase_pending = false;
        w->internal_paint = false;
        return;
    }
    w->update = Region::combine(w->update, *region, RegionOp::Diff);
    // While some area is still invalid its background may still need erasing, so the flag goes
    // only with the last of it.
    if (w->update.is_empty())
        w->erase_pending = false;
}

HWND FindWindowToPaint(HWND filter)
{
    std::vector<HWND> order;
    // Null and -1 both mean no filter; otherwise the given window is tried before its descendants.
    if (filter && filter != reinterpret_cast<HWND>(-1)) {
        order.push_back(filter);
        for (HWND d : Descendants(filter))
            order.push_back(d);
    } else {
        order = Descendants(Kernel().desktop);
    }
    for (HWND candidate : order) {
        Window* w = FindWindowRecord(candidate);
        if (w && needs_paint(*w) && IsVisibleOnScreen(candidate))
            return candidate;
    }
    return nullptr;
}

bool TakeUpdateRegion(HWND window, Region* area, BOOL* erase)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return false;
    // As BeginPaint does on Windows, the frame is painted before the client.
    BeforeClientPaint(window, w->update.bounds());
    // The window may be gone after the frame painting, and w would then point to a dead record.
    if (!(w = FindOrdinaryWindow(window)))
        return false;
    if (area)
        *area = std::move(w->update);
    if (erase)
        *erase = w->erase_pending;
    // A moved-from region has no dependable content, and with a null area nothing was moved, so it
    // is emptied either way.
    w->update = Region();
    w->erase_pending = false;
    w->internal_paint = false;
    return true;
}

Region UpdateRegionOf(HWND window)
{
    const Window* w = FindOrdinaryWindow(window);
    return w ? w->update : Region();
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

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    if (!FindOrdinaryWindow(window))
        return FALSE;
    const GdiRegion* r = gdi_region(region);
    // A null handle means the whole client area, but a handle that is not a region must fail, or
    // it would be taken for null and invalidate everything.
    if (region && !r)
        return FALSE;
    InvalidateWindowRegion(window, r ? &r->region : nullptr, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    if (!FindOrdinaryWindow(window))
        return FALSE;
    if (!rect) {
        ValidateWindowRegion(window, nullptr);
        return TRUE;
    }
    const Region area(*rect);
    ValidateWindowRegion(window, &area);
    return TRUE;
}

BOOL ValidateRgn(HWND window, HRGN region)
{
    if (!FindOrdinaryWindow(window))
        return FALSE;
    const GdiRegion* r = gdi_region(region);
    // As in InvalidateRgn, a bad handle must not pass for null, which would validate the whole
    // window.
    if (region && !r)
        return FALSE;
    ValidateWindowRegion(window, r ? &r->region : nullptr);
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    // This is the bounding box: areas {0, 0, 10, 10} and {90, 90, 100, 100} give {0, 0, 100, 100}.
    if (rect)
        *rect = w->update.bounds();
    if (erase && w->erase_pending && !w->update.is_empty()) {
        // Erased as BeginPaint would: through the update region.
        w->erase_pending = false;
        if (HDC dc = GetClientDcWithin(window, w->update)) {
            SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(window, dc);
        }
    }
    w = FindOrdinaryWindow(window);
    return w && !w->update.is_empty();
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase)
{
    Window* w = FindOrdinaryWindow(window);
    GdiRegion* out = gdi_region(region);
    if (!w || !out)
        return ERROR;
    RECT ignored{};
    // Called for its erasing only; the rectangle is thrown away.
    GetUpdateRect(window, &ignored, erase);
    if (!(w = FindOrdinaryWindow(window)))
        return ERROR;
    // A copy, so the window stays invalid until it is validated or painted.
    out->region = w->update;
    if (out->region.is_empty())
        return NULLREGION;
    return out->region.is_rectangle() ? SIMPLEREGION : COMPLEXREGION;
}

BOOL UpdateWindow(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    // The message is sent directly, so painting is done on return; with nothing due the call still
    // succeeds.
    if (needs_paint(*w) && IsVisibleOnScreen(window))
        SendMessage(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE region_handle, UINT flags)
{
    if (!window)
        window = Kernel().desktop;
    Window* w = FindWindowRecord(window);
    if (!w)
        return FALSE;
    // The area: the region when one is given, else the rectangle, else the
    // whole client area (null).
    std::optional<Region> given;
    // The region is copied into given, which must outlive the area pointer taken from it.
    if (const Region* r = region_of(region_handle))
        given = *r;
    else if (rect)
        given = Region(*rect);
    const Region* area = given ? &*given : nullptr;
    const bool all_children = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_INVALIDATE) {
        if (flags & RDW_NOCHILDREN) {
            // InvalidateWindowRegion is avoided here because it would go on to the children of a
            // window without WS_CLIPCHILDREN.
            if (!w->is_desktop)
                add_to_update(*w, area ? *area : Region(client_area(*w)), (flags & RDW_ERASE) != 0);
        } else {
            InvalidateWindowRegion(window, area, (flags & RDW_ERASE) != 0, all_children);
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
                ValidateWindowRegion(target, target == window ? area : nullptr);
        if (flags & RDW_NOINTERNALPAINT)
            w->internal_paint = false;
    }
    if (flags & RDW_UPDATENOW) {
        std::vector<HWND> order{window};
        if (!(flags & RDW_NOCHILDREN))
            for (HWND d : Descendants(window))
                order.push_back(d);
        // Runs after invalidation and validation, so it paints their combined result. Painting one
        // window may destroy others in the list, hence the fresh lookup for each.
        for (HWND target : order)
            if (Window* t = FindOrdinaryWindow(target))
                if (needs_paint(*t) && IsVisibleOnScreen(target))
                    SendMessage(target, WM_PAINT, 0, 0);
    }
    return TRUE;
}
