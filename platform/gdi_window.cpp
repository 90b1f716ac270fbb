// gdi_window.cpp: window device contexts on the window kernel's public calls.
// A window context draws on its top-level window's buffer, with device (0, 0)
// at the client (or window) origin, limited to the visible part of the window.
#include "platform/gdi_window.h"

#include <memory>

#include "platform/backend.h"
#include "platform/device_context.h"
#include "platform/gdi.h"
#include "platform/painting.h"
#include "platform/png_writer.h"
#include "platform/sys_colours.h"
#include "platform/window.h"
#include "platform/window_surface.h"

using namespace platform;

namespace {

enum class Area { Client, Whole };

RECT screen_rect_of(HWND w, Area area)
{
    RECT r{};
    if (area == Area::Whole) {
        GetWindowRect(w, &r);
        return r;
    }
    GetClientRect(w, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(w, &a);
    ClientToScreen(w, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

HWND parent_of(HWND w)
{
    HWND p = GetAncestor(w, GA_PARENT);
    return p == GetDesktopWindow() ? nullptr : p;
}

DWORD style_of(HWND w) { return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)); }

// Takes away the visible windows above `w` among its siblings.
void subtract_siblings_above(Region& visible, HWND w)
{
    for (HWND s = GetWindow(w, GW_HWNDFIRST); s && s != w; s = GetWindow(s, GW_HWNDNEXT))
        if (IsWindowVisible(s))
            visible = Region::combine(visible, Region(screen_rect_of(s, Area::Whole)), RegionOp::Diff);
}

// The part of the window's area that drawing may reach, in screen coordinates.
Region visible_on_screen(HWND w, Area area)
{
    if (!IsWindowVisible(w))
        return Region();
    Region visible(screen_rect_of(w, area));
    if (parent_of(w) && (style_of(w) & WS_CLIPSIBLINGS))
        subtract_siblings_above(visible, w);
    for (HWND p = parent_of(w); p; p = parent_of(p)) {
        visible = visible.intersected(Region(screen_rect_of(p, Area::Client)));
        if (parent_of(p) && (style_of(p) & WS_CLIPSIBLINGS))
            subtract_siblings_above(visible, p);
    }
    if (area == Area::Client && (style_of(w) & WS_CLIPCHILDREN))
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c))
                visible = Region::combine(visible, Region(screen_rect_of(c, Area::Whole)), RegionOp::Diff);
    return visible;
}

// The screen as a screen context sees it: each visible top-level window's
// surface where the window shows, topmost first, then the desktop's picture
// where none does. Device units are screen coordinates.
ScreenLayout screen_layout()
{
    ScreenLayout layout;
    layout.screen = platform::CurrentBackend().screen_rect();
    Region covered;
    for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top; top = GetWindow(top, GW_HWNDNEXT)) {
        if (!IsWindowVisible(top) || !window_surface(top))
            continue;
        RECT r{};
        GetWindowRect(top, &r);
        const Region whole(r);
        Region visible = Region::combine(whole, covered, RegionOp::Diff);
        covered = Region::combine(covered, whole, RegionOp::Or);
        if (!visible.is_empty())
            layout.targets.push_back(SurfaceTarget{top, POINT{-r.left, -r.top}, std::move(visible)});
    }
    Region rest = Region::combine(Region(layout.screen), covered, RegionOp::Diff);
    if (!rest.is_empty())
        layout.targets.push_back(
            SurfaceTarget{nullptr, POINT{-layout.screen.left, -layout.screen.top}, std::move(rest)});
    return layout;
}

HDC make_screen_dc()
{
    static const bool installed = [] {
        DeviceContext::set_screen_layout(screen_layout);
        return true;
    }();
    (void)installed;
    return register_dc(std::make_unique<DeviceContext>(DcKind::Screen));
}

HDC make_window_dc(HWND w, Area area, const Region* limit)
{
    HWND root = GetAncestor(w, GA_ROOT);
    PixelBuffer* surface = window_surface(root);
    if (!surface)
        return nullptr;
    RECT root_rect{};
    GetWindowRect(root, &root_rect);
    const RECT own = screen_rect_of(w, area);
    Region visible = visible_on_screen(w, area);
    visible.offset(-own.left, -own.top); // to device units
    if (limit)
        visible = visible.intersected(*limit);
    auto dc = std::make_unique<DeviceContext>(DcKind::Window);
    dc->attach_window_surface(root, POINT{own.left - root_rect.left, own.top - root_rect.top},
                              std::move(visible));
    dc->set_window_owner(w);
    return register_dc(std::move(dc));
}

} // namespace

HDC GetDC(HWND window)
{
    // The screen: it draws over whatever shows and measures like the display.
    if (!window || window == GetDesktopWindow())
        return make_screen_dc();
    return IsWindow(window) ? make_window_dc(window, Area::Client, nullptr) : nullptr;
}

HDC GetWindowDC(HWND window)
{
    if (!window || window == GetDesktopWindow())
        return make_screen_dc();
    return IsWindow(window) ? make_window_dc(window, Area::Whole, nullptr) : nullptr;
}

int ReleaseDC(HWND window, HDC dc)
{
    DeviceContext* d = dc_from_handle(dc);
    if (!d || d->kind() == DcKind::Memory || d->kind() == DcKind::Information)
        return 0;
    if (d->kind() == DcKind::Window && d->window_owner() != window)
        return 0;
    return delete_dc(dc) ? 1 : 0;
}

HDC platform::GetClientDcWithin(HWND window, const Region& within)
{
    return IsWindow(window) ? make_window_dc(window, Area::Client, &within) : nullptr;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    Region area;
    BOOL erase = FALSE;
    if (!paint || !platform::TakeUpdateRegion(window, &area, &erase))
        return nullptr;
    // The context reaches only the update region; rcPaint is its bounding box.
    HDC dc = make_window_dc(window, Area::Client, &area);
    if (!dc)
        return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = area.bounds();
    // fErase stays set when the window did not erase its background itself.
    paint->fErase = erase && SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    return ReleaseDC(window, paint->hdc) ? TRUE : FALSE;
}

LRESULT EraseWindowBackground(HWND window, HDC dc)
{
    const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtr(window, GCLP_HBRBACKGROUND));
    if (!brush)
        return 0;
    RECT client{};
    GetClientRect(window, &client);
    // The brush is aligned with the client area, whatever origin the caller set.
    POINT old_window{}, old_viewport{};
    SetWindowOrgEx(dc, 0, 0, &old_window);
    SetViewportOrgEx(dc, 0, 0, &old_viewport);
    const int done = FillRect(dc, &client, brush);
    SetWindowOrgEx(dc, old_window.x, old_window.y, nullptr);
    SetViewportOrgEx(dc, old_viewport.x, old_viewport.y, nullptr);
    return done ? 1 : 0;
}

bool WriteWindowPng(HWND window, const char* path)
{
    HDC dc = GetDC(window);
    if (!dc)
        return false;
    const bool ok = WriteDcPng(dc, path);
    ReleaseDC(window, dc);
    return ok;
}
