// nonclient_draw.cpp: where the parts of a frame lie and how they are drawn.
// The layout follows the kernel's client-area rule (DefaultClientRect): the
// frame, then the caption, the menu bar and the client edge from the top.
#include "platform/images.h"
#include "platform/nonclient.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/menu_bar.h"
#include "platform/menus.h"
#include "platform/nonclient_state.h"
#include "platform/scrollbar.h"
#include "platform/sys_colours.h"
#include "platform/window_kernel.h"

#include <algorithm>

namespace platform {
namespace {
// Works out where each part of a window's frame lies and paints it. LayoutFrame reads the window
// record's styles and rectangles and gives boxes in window coordinates; the client box comes from
// the record, the others from styles and system metrics. PaintNonClient takes that layout with the
// remembered active and pressed state and paints from the back forward: face colour, border,
// caption, menu bar, client edge, then scroll bars. Each later step covers part of an earlier one,
// so their order matters.
int frame_thickness(DWORD style, DWORD ex_style)
{
    // The widest frame wins, so the order of these tests counts. WS_CAPTION is made of WS_BORDER
    // and WS_DLGFRAME, so a captioned window without WS_THICKFRAME gets the dialog thickness, not
    // the thin border.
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

// The frame: a one-pixel line for a plain border; else the raised 3-D edge,
// and inside it the border colour of a sizing frame or the face colour of a
// dialog frame.
void draw_border(HDC dc, const FrameLayout& f, bool active, bool sizing)
{
    if (f.border <= 0)
        return;
    const RECT& r = f.window;
    if (f.border == 1) {
        DrawOutline(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        return;
    }
    DrawFrameEdge(dc, r, Edge::Raised);
    const int colour = sizing ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : COLOR_BTNFACE;
    // Rings 0 and 1 are left to the raised edge, so a border of 4 has rings 2 and 3 coloured here,
    // and a border of 2 has none.
    for (int i = 2; i < f.border; ++i) {
        const RECT ring{r.left + i, r.top + i, r.right - i, r.bottom - i};
        DrawOutline(dc, ring, GetSysColor(colour));
    }
}

// The sunken two-pixel edge of WS_EX_CLIENTEDGE around the client area.
void draw_client_edge(HDC dc, const RECT& client)
{
    const int edge = GetSystemMetrics(SM_CXEDGE);
    // Ring 1 touches the client area and later rings go outwards: a client box of {10, 10, 50, 50}
    // gives {9, 9, 51, 51}, then {8, 8, 52, 52}.
    for (int i = 1; i <= edge; ++i) {
        const RECT r{client.left - i, client.top - i, client.right + i, client.bottom + i};
        const COLORREF dark = GetSysColor(i == 1 ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
        const COLORREF light = GetSysColor(i == 1 ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
        fill_colour(dc, {r.left, r.top, r.right, r.top + 1}, dark);
        fill_colour(dc, {r.left, r.top, r.left + 1, r.bottom}, dark);
        // The light lines come after the dark ones and take the bottom-left corner; the right line
        // starts one pixel down so that the top-right corner stays dark.
        fill_colour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, light);
        fill_colour(dc, {r.right - 1, r.top + 1, r.right, r.bottom}, light);
    }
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
    // Both outer and origin are screen positions, so taking away outer's corner turns them into
    // window coordinates.
    f.window = {0, 0, outer.right - outer.left, outer.bottom - outer.top};
    f.client = {origin.x - outer.left, origin.y - outer.top, 0, 0};
    f.client.right = f.client.left + (w->client.right - w->client.left);
    f.client.bottom = f.client.top + (w->client.bottom - w->client.top);
    f.border = frame_thickness(w->style, w->ex_style);
    int top = f.border;
    // WS_CAPTION is two bits, so both must be compared; a plain non-zero test would give a caption
    // to a window that has only a border.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        // The caption's last line is the frame's colour, between it and the
        // menu bar or client area.
        const int height = GetSystemMetrics(SM_CYCAPTION);
        // With a border of 4 and a height of 19 the caption covers rows 4 to 21, row 22 keeps the
        // face colour, and the next part starts at row 23.
        f.caption = {f.border, top, f.window.right - f.border, top + height - 1};
        top += height;
        // Boxes are two pixels narrower and four lower than their cells, two
        // pixels below the caption's top; the close box stands two pixels
        // apart from the others, which touch.
        const int box_w = GetSystemMetrics(SM_CXSIZE) - 2, box_h = GetSystemMetrics(SM_CYSIZE) - 4;
        int right = f.caption.right - 2;
        // Places boxes from right to left, moving right along each time. With a caption ending at
        // 200 and boxes 16 wide, close takes 182 to 198, maximise 164 to 180, minimise 148 to 164,
        // and the title stops at 146.
        auto take = [&](RECT& box, int gap) {
            box = {right - box_w, f.caption.top + 2, right, f.caption.top + 2 + box_h};
            right -= box_w + gap;
        };
        if (w->style & WS_SYSMENU)
            take(f.close, 2);
        if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
            // Either box brings the other, greyed, as on Windows.
            take(f.maximize, 0);
            take(f.minimize, 0);
        }
        int left = f.caption.left + 2;
        // A tool window with WS_SYSMENU has a close box but no icon, so its title starts further
        // left.
        if ((w->style & WS_SYSMENU) && !(w->ex_style & WS_EX_TOOLWINDOW)) {
            const int icon = GetSystemMetrics(SM_CXSMICON);
            f.system_menu = {left, f.caption.top + 1, left + icon, f.caption.top + 1 + icon};
            left += icon + 2;
        }
        // On a very narrow window the boxes can pass the title's start; the max then gives an
        // empty title box instead of a reversed one.
        f.title = {left, f.caption.top, std::max(left, right - 2), f.caption.bottom};
    }
    // By now top lies below the caption, or just below the border when there is no caption.
    if (IsTopLevel(*w) && w->menu)
        f.menu_bar = {f.border, top, f.window.right - f.border, top + GetSystemMetrics(SM_CYMENU)};
    return f;
}

bool FrameShownActive(HWND window) { return NonClientStateOf(window).active; }

HICON WindowCaptionIcon(HWND window)
{
    const Window* w = FindOrdinaryWindow(window);
    if (!w)
        return nullptr;
    return w->small_icon ? w->small_icon : w->big_icon;
}

void DrawCaptionIcon(HDC dc, HWND window, const RECT& box)
{
    // The shorter side sets the size, so the picture stays square and sits at the box's top-left
    // corner.
    const int size = std::min(box.right - box.left, box.bottom - box.top);
    if (HICON icon = WindowCaptionIcon(window); icon && size > 0)
        DrawIconEx(dc, box.left, box.top, icon, size, size, 0, nullptr, DI_NORMAL);
    else
        DrawSmallIcon(dc, box.left, box.top);
}

void RedrawIconPlaces(HWND window)
{
    const Window* w = FindOrdinaryWindow(window);
    if (!w)
        return;
    PaintNonClient(window);
    // A maximised document lies in a container window inside the frame, hence two steps up to
    // reach the window that owns the menu bar.
    if ((w->style & WS_CHILD) && (w->style & WS_MAXIMIZE)) {
        if (HWND frame = GetParent(GetParent(window)); frame && GetMenu(frame))
            DrawMenuBar(frame);
    }
}

void PaintNonClient(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || !IsVisibleOnScreen(window))
        return;
    const FrameLayout f = LayoutFrame(window);
    // Scroll bars lie outside the client box, so a window whose only extra parts are scroll bars
    // passes this test and reaches the call at the end.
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
        // Must come before the fill below, which covers the whole window box and would otherwise
        // wipe the client area.
        ExcludeClipRect(dc, f.client.left, f.client.top, f.client.right, f.client.bottom);
        FillWithSysColour(dc, f.window, COLOR_BTNFACE);
        draw_border(dc, f, active, (w->style & WS_THICKFRAME) != 0);
        if (!IsRectEmpty(&f.caption)) {
            FillGradient(dc, f.caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION),
                         GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION));
            if (!IsRectEmpty(&f.system_menu))
                DrawCaptionIcon(dc, window, f.system_menu);
            const bool can_minimize = (w->style & WS_MINIMIZEBOX) != 0 && !(w->style & WS_MINIMIZE);
            const bool can_maximize = (w->style & WS_MAXIMIZEBOX) != 0;
            // On a minimised window this box turns into an enabled restore box, whether or not
            // WS_MINIMIZEBOX is set.
            DrawCaptionButton(dc, f.minimize, (w->style & WS_MINIMIZE) ? Glyph::Restore : Glyph::Minimize,
                              (w->style & WS_MINIMIZE) ? true : can_minimize, state.pressed == HTMINBUTTON);
            DrawCaptionButton(dc, f.maximize, zoomed ? Glyph::Restore : Glyph::Maximize, can_maximize,
                              state.pressed == HTMAXBUTTON);
            DrawCaptionButton(dc, f.close, Glyph::Close, can_close, state.pressed == HTCLOSE);
            DrawFrameText(dc, f.title, title.c_str(),
                          GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), true);
        }
        if (!IsRectEmpty(&f.menu_bar))
            PaintMenuBar(dc, window, f.menu_bar);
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
