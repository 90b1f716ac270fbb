// gdi_dc.cpp: the device-context entry points: making and deleting contexts,
// selection, SaveDC/RestoreDC, drawing modes, origins and device capabilities.
#include <cstring>
#include <strings.h>

#include "platform/backend.h"
#include "platform/device_context.h"
#include "platform/gdi.h"
#include "platform/handle_table.h"
#include "platform/metafile.h"
#include "platform/window.h"

using namespace platform;

namespace {

// Sets a DC field and returns its old value, or `failure` for a bad handle.
template <typename T, typename V>
T exchange_field(HDC h, T DcState::*field, V value, T failure)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return failure;
    T old = dc->state().*field;
    dc->state().*field = static_cast<T>(value);
    return old;
}

// Looks the handle up and reads the one member the pointer names, so a getter differs from its
// neighbours only in that member and in the value it returns for a bad handle. Callers pick a
// `failure` the field does not normally hold.
template <typename T>
T read_field(HDC h, T DcState::*field, T failure)
{
    DeviceContext* dc = dc_from_handle(h);
    return dc ? dc->state().*field : failure;
}

// Shared by the origin, brush origin and current position setters. With `offset` set, x and y are
// added to the stored point instead of replacing it: (10,20) moved by (5,-3) becomes (15,17). The
// sums are applied directly to the stored values, with no mapping between logical and device
// units.
BOOL set_point(HDC h, POINT DcState::*field, int x, int y, LPPOINT old, bool offset)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return FALSE;
    POINT& p = dc->state().*field;
    // The old point must be copied out before the assignment below replaces it. `old` may be null
    // when the caller doesn't want it, and on a bad handle it is left untouched.
    if (old)
        *old = p;
    p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return TRUE;
}

// Unlike the setters, where the output pointer is optional, a null `out` is a failure here, since
// there would be nowhere to put the answer.
BOOL get_point(HDC h, POINT DcState::*field, LPPOINT out)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !out)
        return FALSE;
    *out = dc->state().*field;
    return TRUE;
}

} // namespace

// Ownership of the context passes to the handle table, and callers keep only the HDC. The
// DeviceContext kind stored with it is what dc_from_handle later asks for, so both must name the
// same kind.
HDC platform::register_dc(std::unique_ptr<DeviceContext> dc)
{
    return MakeHandle<HDC>(AddOwnedHandle(HandleKind::DeviceContext, std::move(dc)));
}

// Every entry point here goes through this lookup before touching a context. It returns a borrowed
// pointer, which must not be kept past a delete_dc of the same handle, and null when the handle
// does not resolve to a device context.
DeviceContext* platform::dc_from_handle(HDC dc)
{
    return FindHandleAs<DeviceContext>(HandleValue(dc), HandleKind::DeviceContext);
}

// The lookup comes first because RemoveHandle is given only the bare value: without it, a live
// handle of another kind could be removed by a call meant for contexts.
bool platform::delete_dc(HDC dc) { return dc_from_handle(dc) && RemoveHandle(HandleValue(dc)); }

int platform::live_dc_count() { return static_cast<int>(LiveHandleCount(HandleKind::DeviceContext)); }

void platform::delete_every_dc() { RemoveHandles(HandleKind::DeviceContext); }

// The argument is ignored, so a null or stale handle still yields a memory context. What the new
// context is compatible with does not depend on the one passed in.
HDC CreateCompatibleDC(HDC) { return register_dc(std::make_unique<DeviceContext>(DcKind::Memory)); }

// A null driver is accepted as the display, and the name is compared without regard to case. The
// device, port and mode arguments play no part.
HDC CreateIC(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    if (driver && strcasecmp(driver, "DISPLAY") != 0)
        return nullptr;
    return register_dc(std::make_unique<DeviceContext>(DcKind::Information));
}

BOOL DeleteDC(HDC dc) { return delete_dc(dc) ? TRUE : FALSE; }

int SaveDC(HDC h)
{
    DeviceContext* dc = dc_from_handle(h);
    return dc ? dc->save() : 0;
}

// `saved` is handed to the context as it stands, so how it is read and when it is refused is
// decided by restore. A refusal and a bad handle both come back as FALSE.
BOOL RestoreDC(HDC h, int saved)
{
    DeviceContext* dc = dc_from_handle(h);
    return dc && dc->restore(saved) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ object)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return nullptr;
    // This test has to precede select, which does accept palettes: SelectPalette below uses that
    // same method to install them.
    if (gdi_palette(object))
        return nullptr; // palettes go through SelectPalette
    return dc->select(object);
}

// Translates the public OBJ_ constants to the toolkit's own kinds. A type without a case, such as
// OBJ_REGION, gives null, the same result as a bad handle.
HGDIOBJ GetCurrentObject(HDC h, UINT type)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return nullptr;
    switch (type) {
        case OBJ_PEN: return dc->current(GdiKind::Pen);
        case OBJ_BRUSH: return dc->current(GdiKind::Brush);
        case OBJ_FONT: return dc->current(GdiKind::Font);
        case OBJ_BITMAP: return dc->current(GdiKind::Bitmap);
        case OBJ_PAL: return dc->current(GdiKind::Palette);
        default: return nullptr;
    }
}

int GetDeviceCaps(HDC h, int index)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return 0;
    // Colour depth is the one answer that depends on the context itself: the same index can report
    // 1 bit or 32 according to is_mono. The remaining values are constants or come from the screen
    // size.
    const bool mono = dc->is_mono();
    // Every context describes the one display the window layer knows.
    const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
        case DRIVERVERSION: return 0x4000;
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return screen_width;
        case VERTRES: return screen_height;
        // 25.4 mm to the inch over 96 pixels is written as 254/960 to stay in integers.
        // Multiplying first keeps the precision: 1920 pixels give 1920 * 254 / 960 = 508 mm,
        // whereas dividing first would give 0. It must agree with the 96 reported for LOGPIXELSX
        // and LOGPIXELSY.
        case HORZSIZE: return screen_width * 254 / 960; // millimetres at 96 pixels an inch
        case VERTSIZE: return screen_height * 254 / 960;
        case BITSPIXEL: return mono ? 1 : 32;
        case PLANES: return 1;
        // These three share one answer: 2 for a monochrome context, and -1 for a colour one,
        // meaning more than can usefully be counted.
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS: return mono ? 2 : -1;
        case NUMFONTS: return 0;
        case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT; // no palette device
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case SIZEPALETTE:
        case NUMRESERVED: return 0;
        case COLORRES: return 24;
        // An unknown index reads as 0, which a caller cannot tell from a capability that is really
        // 0 or from a bad handle.
        default: return 0;
    }
}

// Colours are stored as given, without being matched to what the context can show; GetNearestColor
// does that matching. CLR_INVALID marks failure because 0 is a real colour, black.
COLORREF SetTextColor(HDC h, COLORREF c) { return exchange_field(h, &DcState::text_colour, c, CLR_INVALID); }
COLORREF GetTextColor(HDC h) { return read_field(h, &DcState::text_colour, CLR_INVALID); }
COLORREF SetBkColor(HDC h, COLORREF c) { return exchange_field(h, &DcState::bk_colour, c, CLR_INVALID); }
COLORREF GetBkColor(HDC h) { return read_field(h, &DcState::bk_colour, CLR_INVALID); }

int SetBkMode(HDC h, int mode)
{
    // The mode is checked before the handle is looked up, so a rejected value leaves the context
    // unchanged. 0 can stand for failure because neither valid mode is 0; the setters for ROP2,
    // stretching and polygon fill rely on the same thing.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return exchange_field(h, &DcState::bk_mode, mode, 0);
}
int GetBkMode(HDC h) { return read_field(h, &DcState::bk_mode, 0); }

int SetROP2(HDC h, int mode)
{
    // The raster operations are consecutive values from R2_BLACK (1) to R2_WHITE (16), so a range
    // test covers them all.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return exchange_field(h, &DcState::rop2, mode, 0);
}
int GetROP2(HDC h) { return read_field(h, &DcState::rop2, 0); }

int SetStretchBltMode(HDC h, int mode)
{
    // The stretch modes run without gaps from BLACKONWHITE (1) to HALFTONE (4), which allows a
    // range test here too.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return exchange_field(h, &DcState::stretch_mode, mode, 0);
}
int GetStretchBltMode(HDC h) { return read_field(h, &DcState::stretch_mode, 0); }

int SetPolyFillMode(HDC h, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return exchange_field(h, &DcState::poly_fill_mode, mode, 0);
}
int GetPolyFillMode(HDC h) { return read_field(h, &DcState::poly_fill_mode, 0); }

// Goes through set_map_mode rather than exchange_field because the context may refuse the mode,
// and because the extents depend on it.
int SetMapMode(HDC h, int mode)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return 0;
    // Read before the change, since afterwards the state holds the new mode. A refused mode
    // returns 0, which is not a mapping mode.
    const int old = dc->state().map_mode;
    return dc->set_map_mode(mode) ? old : 0;
}

namespace {
// Common path for setting window and viewport extents; `viewport` chooses which pair is read and
// written. The scaling calls end here as well, so the rule about fixed modes is kept in one place.
BOOL set_extent(HDC h, bool viewport, int x, int y, LPSIZE old)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return FALSE;
    const SIZE before = viewport ? dc->state().viewport_extent : dc->state().window_extent;
    // The old extent is reported before the mode is examined, so the caller receives it even when
    // the call is then ignored, and also when the context refuses the new extent.
    if (old)
        *old = before;
    const int mode = dc->state().map_mode;
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
        return TRUE; // the mode fixes the extents: the call is ignored
    const SIZE extent{x, y};
    // The new extent goes through the context's own setters instead of being written into the
    // state, so the context can reject it, which is reported as FALSE.
    return (viewport ? dc->set_viewport_extent(extent) : dc->set_window_extent(extent)) ? TRUE : FALSE;
}

BOOL get_extent(HDC h, bool viewport, LPSIZE out)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !out)
        return FALSE;
    *out = viewport ? dc->state().viewport_extent : dc->state().window_extent;
    return TRUE;
}

// Works out the new extent from the current one and leaves the storing to set_extent. Zero
// denominators are refused before anything is read or written, so `old` is untouched in that case.
BOOL scale_extent(HDC h, bool viewport, int x_num, int x_denom, int y_num, int y_denom, LPSIZE old)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || x_denom == 0 || y_denom == 0)
        return FALSE;
    const SIZE e = viewport ? dc->state().viewport_extent : dc->state().window_extent;
    // The product is formed in 64 bits, as it can pass the int range before the division brings it
    // back: 100000 * 50000 / 50000 goes through 5,000,000,000. Division truncates toward zero, so
    // an extent of 7 scaled by 1/2 becomes 3, and scaling back by 2/1 gives 6, not 7.
    return set_extent(h, viewport, static_cast<int>(static_cast<long long>(e.cx) * x_num / x_denom),
                      static_cast<int>(static_cast<long long>(e.cy) * y_num / y_denom), old);
}
} // namespace

BOOL SetWindowExtEx(HDC h, int x, int y, LPSIZE old)
{
    // A metafile keeps the extent as its picture's size in every mapping mode.
    if (RecordMetaFileExtent(h, x, y, old))
        return TRUE;
    // Reached only when the metafile recorder has not taken the call. That test must stay first,
    // because set_extent would ignore the extent in the fixed mapping modes.
    return set_extent(h, false, x, y, old);
}
BOOL GetWindowExtEx(HDC h, LPSIZE out) { return get_extent(h, false, out); }
BOOL SetViewportExtEx(HDC h, int x, int y, LPSIZE old) { return set_extent(h, true, x, y, old); }
BOOL GetViewportExtEx(HDC h, LPSIZE out) { return get_extent(h, true, out); }
BOOL ScaleWindowExtEx(HDC h, int x_num, int x_denom, int y_num, int y_denom, LPSIZE old)
{
    return scale_extent(h, false, x_num, x_denom, y_num, y_denom, old);
}
BOOL ScaleViewportExtEx(HDC h, int x_num, int x_denom, int y_num, int y_denom, LPSIZE old)
{
    return scale_extent(h, true, x_num, x_denom, y_num, y_denom, old);
}
int GetMapMode(HDC h) { return read_field(h, &DcState::map_mode, 0); }

// Failure is GDI_ERROR and not 0, because 0 is a valid alignment: left and top, without updating
// the current position.
UINT SetTextAlign(HDC h, UINT align) { return exchange_field(h, &DcState::text_align, align, GDI_ERROR); }
UINT GetTextAlign(HDC h) { return read_field(h, &DcState::text_align, GDI_ERROR); }

BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old)
{
    return set_point(h, &DcState::window_origin, x, y, old, false);
}
BOOL GetWindowOrgEx(HDC h, LPPOINT out) { return get_point(h, &DcState::window_origin, out); }
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT old)
{
    return set_point(h, &DcState::window_origin, dx, dy, old, true);
}
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old)
{
    return set_point(h, &DcState::viewport_origin, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC h, LPPOINT out) { return get_point(h, &DcState::viewport_origin, out); }
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old)
{
    return set_point(h, &DcState::viewport_origin, dx, dy, old, true);
}
BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old)
{
    return set_point(h, &DcState::brush_origin, x, y, old, false);
}
BOOL GetBrushOrgEx(HDC h, LPPOINT out) { return get_point(h, &DcState::brush_origin, out); }
// Only moves the stored position, in logical units, and draws nothing.
BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, &DcState::position, x, y, old, false); }
BOOL GetCurrentPositionEx(HDC h, LPPOINT out) { return get_point(h, &DcState::position, out); }

BOOL DPtoLP(HDC h, LPPOINT points, int count)
{
    DeviceContext* dc = dc_from_handle(h);
    // A null array is tolerated when count is zero or negative, since the loop then never runs and
    // the call succeeds. The points are converted in place, using the origins, extents and mode in
    // force at the time of the call.
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->to_logical(points[i]);
    return TRUE;
}

BOOL LPtoDP(HDC h, LPPOINT points, int count)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->to_device(points[i]);
    return TRUE;
}

// The background flag is ignored. Requiring a real palette here means select is never given
// another kind of object, which is what makes the cast of its result to HPALETTE valid.
HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !gdi_palette(palette))
        return nullptr;
    return static_cast<HPALETTE>(dc->select(palette));
}

// A true-colour display has no hardware palette to fill.
UINT RealizePalette(HDC h) { return dc_from_handle(h) ? 0 : GDI_ERROR; }

int GdiLiveDcCount() { return live_dc_count(); }

// Takes no context: the flush applies to the backend as a whole, and TRUE is returned without a
// result being examined.
BOOL GdiFlush()
{
    platform::CurrentBackend().flush();
    return TRUE;
}
