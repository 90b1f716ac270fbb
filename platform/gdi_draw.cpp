// gdi_draw.cpp: the line, shape, pixel and blit entry points. Each resolves
// its context and hands logical coordinates to the context's drawing.
#include "platform/device_context.h"
#include "platform/gdi.h"
#include "platform/sys_colours.h"

using namespace platform;

namespace {

// Runs `f` on the context behind the handle, or returns FALSE without calling it. TRUE means only
// that the handle resolved and the drawing was called; whether a pixel changed, for instance when
// everything was clipped, is not reported. Calls that have a result of their own, such as the
// pixel and blit functions, do the lookup themselves instead.
template <typename F>
BOOL with_dc(HDC h, F&& f)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return FALSE;
    f(*dc);
    return TRUE;
}

} // namespace

BOOL LineTo(HDC h, int x, int y)
{
    return with_dc(h, [&](DeviceContext& dc) { dc.line_to(POINT{x, y}); });
}

BOOL Polyline(HDC h, const POINT* points, int count)
{
    // One point makes no line, so fewer than two is an error, caught before the handle is looked
    // up.
    if (!points || count < 2)
        return FALSE;
    return with_dc(h, [&](DeviceContext& dc) { dc.polyline(points, count); });
}

BOOL Polygon(HDC h, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    return with_dc(h, [&](DeviceContext& dc) { dc.polygon(points, count); });
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom)
{
    return with_dc(h, [&](DeviceContext& dc) { dc.rectangle(RECT{left, top, right, bottom}); });
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom)
{
    return with_dc(h, [&](DeviceContext& dc) { dc.ellipse(RECT{left, top, right, bottom}); });
}

BOOL Arc(HDC h, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    // The rectangle bounds the whole ellipse, while the two points set where the arc starts and
    // ends; all of them are logical coordinates.
    return with_dc(h, [&](DeviceContext& dc) {
        dc.arc(RECT{left, top, right, bottom}, POINT{xs, ys}, POINT{xe, ye});
    });
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush)
{
    // The argument is resolved first because it need not itself be a brush handle. The result
    // serves only for this test: the original value is passed on to fill_rect. Success returns
    // TRUE, that is 1, through the int result.
    if (!rect || !gdi_brush(resolve_brush_argument(brush)))
        return 0;
    return with_dc(h, [&](DeviceContext& dc) { dc.fill_rect(*rect, brush); });
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush)
{
    if (!rect || !gdi_brush(resolve_brush_argument(brush)))
        return 0;
    return with_dc(h, [&](DeviceContext& dc) { dc.frame_rect(*rect, brush); });
}

BOOL InvertRect(HDC h, const RECT* rect)
{
    if (!rect)
        return FALSE;
    return with_dc(h, [&](DeviceContext& dc) { dc.invert_rect(*rect); });
}

BOOL DrawFocusRect(HDC h, const RECT* rect)
{
    if (!rect)
        return FALSE;
    return with_dc(h, [&](DeviceContext& dc) { dc.draw_focus_rect(*rect); });
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF colour)
{
    DeviceContext* dc = dc_from_handle(h);
    // The context's own answer is returned, so CLR_INVALID here covers the bad handle.
    return dc ? dc->set_pixel(POINT{x, y}, colour) : CLR_INVALID;
}

COLORREF GetPixel(HDC h, int x, int y)
{
    DeviceContext* dc = dc_from_handle(h);
    return dc ? dc->get_pixel(POINT{x, y}) : CLR_INVALID;
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop)
{
    DeviceContext* dc = dc_from_handle(h);
    // Width and height become far edges by plain addition: x 10 and width 5 give 10 to 15. A
    // negative width is not swapped here, so x 10 and width -4 reach the context as left 10, right
    // 6.
    return dc && dc->pat_blt(RECT{x, y, x + width, y + height}, rop) ? TRUE : FALSE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int x_src, int y_src, DWORD rop)
{
    DeviceContext* d = dc_from_handle(dest);
    if (!d)
        return FALSE;
    DeviceContext* s = dc_from_handle(src);
    // A null source is allowed, as some raster operations need none, and reaches bit_blt as a null
    // context. A handle that is given but does not resolve is an error, so it must not be mistaken
    // for "no source".
    if (src && !s)
        return FALSE;
    return d->bit_blt(RECT{x, y, x + width, y + height}, s, POINT{x_src, y_src}, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int x_src, int y_src, int width_src,
                int height_src, DWORD rop)
{
    DeviceContext* d = dc_from_handle(dest);
    if (!d)
        return FALSE;
    DeviceContext* s = dc_from_handle(src);
    if (src && !s)
        return FALSE;
    // Both rectangles keep the signs of their sizes, so a negative width arrives as right less
    // than left on that side alone. The source handle follows the same rule as in BitBlt.
    return d->stretch_blt(RECT{x, y, x + width, y + height}, s,
                          RECT{x_src, y_src, x_src + width_src, y_src + height_src}, rop)
               ? TRUE
               : FALSE;
}
