// nonclient_draw.cpp: where the parts of a frame lie and how they are drawn.
// The layout follows the kernel's client-area rule (DefaultClientRect): the
// frame, then the caption, the menu bar and the client edge from the top.
#include "platform/nonclient.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/nonclient_state.h"
#include "platform/scrollbar.h"
#include "platform/sys_colours.h"
#include "platform/window_kernel.h"

#include <algorithm>

namespace platform {
namespace {
int frame_thickness(DWORD style, DWORD ex_style)
{
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

void fill_colour(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void draw_border(HDC dc, const FrameLayout& f, bool active)
{
    if (f.border <= 0)
        return;
    const RECT& r = f.window;
    if (f.border == 1) {
        DrawOutline(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        return;
    }
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillWithSysColour(dc, inner, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    DrawOutline(dc, r, GetSysColor(COLOR_3DDKSHADOW));
    // A light inner line lifts the frame off the client area.
    DrawOutline(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT));
}

// The sunken two-pixel edge of WS_EX_CLIENTEDGE around the client area.
void draw_client_edge(HDC dc, const RECT& client)
{
    const int edge = GetSystemMetrics(SM_CXEDGE);
    for (int i = 1; i <= edge; ++i) {
        const RECT r{client.left - i, client.top - i, client.right + i, client.bottom + i};
        const COLORREF dark = GetSysColor(i == 1 ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
        const COLORREF light = GetSysColor(i == 1 ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
        fill_colour(dc, {r.left, r.top, r.right, r.top + 1}, dark);
        fill_colour(dc, {r.left, r.top, r.left + 1, r.bottom}, dark);
        fill_colour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, light);
        fill_colour(dc, {r.right - 1, r.top + 1, r.right, r.bottom}, light);
    }
}

void draw_caption_button(HDC dc, const RECT& r, Glyph glyph, bool enabled, bool pressed)
{
    if (IsRectEmpty(&r))
        return;
    DrawButtonBox(dc, r, pressed);
    DrawGlyph(dc, r, glyph, enabled, pressed);
}
} // namespace

FrameLayout LayoutFrame(HWND window)
{
    FrameLayout f;
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return f;
    const RECT outer = WindowRectOnScreen(*w);
    const POINT origin = ClientOriginOnScreen(*w);
    f.window = {0, 0, outer.right - outer.left, outer.bottom - outer.top};
    f.client = {origin.x - outer.left, origin.y - outer.top, 0, 0};
    f.client.right = f.client.left + (w->client.right - w->client.left);
    f.client.bottom = f.client.top + (w->client.bottom - w->client.top);
    f.border = frame_thickness(w->style, w->ex_style);
    int top = f.border;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        const int height = GetSystemMetrics(SM_CYCAPTION);
        f.caption = {f.border, top, f.window.right - f.border, top + height};
        top += height;
        const int size = std::max(0, height - 4);
        int right = f.caption.right - 2;
        auto take = [&](RECT& box, int gap) {
            box = {right - size, f.caption.top + 2, right, f.caption.top + 2 + size};
            right -= size + gap;
        };
        if (w->style & WS_SYSMENU)
            take(f.close, 2);
        if (w->style & WS_MAXIMIZEBOX)
            take(f.maximize, 0);
        if (w->style & WS_MINIMIZEBOX)
            take(f.minimize, 0);
        int left = f.caption.left + 2;
        if ((w->style & WS_SYSMENU) && !(w->ex_style & WS_EX_TOOLWINDOW)) {
            f.system_menu = {left, f.caption.top + 2, left + size, f.caption.top + 2 + size};
            left += size;
        }
        f.title = {left + 4, f.caption.top, std::max(left + 4, right - 2), f.caption.bottom};
    }
    if (IsTopLevel(*w) && w->menu)
        f.menu_bar = {f.border, top, f.window.right - f.border, top + GetSystemMetrics(SM_CYMENU)};
    return f;
}

bool FrameShownActive(HWND window) { return NonClientStateOf(window).active; }

void PaintNonClient(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || !IsVisibleOnScreen(window))
        return;
    const FrameLayout f = LayoutFrame(window);
    const bool has_frame = f.client.left > 0 || f.client.top > 0 || f.client.right < f.window.right ||
                           f.client.bottom < f.window.bottom;
    if (!has_frame)
        return;
    const NonClientState state = NonClientStateOf(window);
    const bool active = state.active;
    const std::string title = w->text;
    const bool can_close = !(w->window_class->style & CS_NOCLOSE);
    const bool zoomed = (w->style & WS_MAXIMIZE) != 0;
    if (HDC dc = GetWindowDC(window)) {
        ExcludeClipRect(dc, f.client.left, f.client.top, f.client.right, f.client.bottom);
        FillWithSysColour(dc, f.window, COLOR_BTNFACE);
        draw_border(dc, f, active);
        if (!IsRectEmpty(&f.caption)) {
            FillWithSysColour(dc, f.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
            draw_caption_button(dc, f.system_menu, Glyph::SystemMenu, true, state.pressed == HTSYSMENU);
            draw_caption_button(dc, f.minimize, Glyph::Minimize, true, state.pressed == HTMINBUTTON);
            draw_caption_button(dc, f.maximize, zoomed ? Glyph::Restore : Glyph::Maximize, true,
                                state.pressed == HTMAXBUTTON);
            draw_caption_button(dc, f.close, Glyph::Close, can_close, state.pressed == HTCLOSE);
            DrawFrameText(dc, f.title, title.c_str(),
                          GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), true);
        }
        if (!IsRectEmpty(&f.menu_bar))
            FillWithSysColour(dc, f.menu_bar, COLOR_MENU);
        if (w->ex_style & WS_EX_CLIENTEDGE) {
            // The edge surrounds the scroll bars too.
            RECT inner = f.client;
            if (w->style & WS_VSCROLL)
                inner.right += GetSystemMetrics(SM_CXVSCROLL);
            if (w->style & WS_HSCROLL)
                inner.bottom += GetSystemMetrics(SM_CYHSCROLL);
            draw_client_edge(dc, inner);
        }
        ReleaseDC(window, dc);
    }
    PaintWindowScrollBars(window);
}

} // namespace platform
