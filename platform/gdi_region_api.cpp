// gdi_region_api.cpp: the region entry points and the clip-region calls of
// device contexts. Regions passed to SelectClipRgn are in device units;
// IntersectClipRect and ExcludeClipRect take logical units.
#include <algorithm>

#include "platform/device_context.h"
#include "platform/gdi.h"
#include "platform/rasterizer.h"
#include "platform/sys_colours.h"

using namespace platform;

namespace {

// Resolves region and context handles, works on the Region values behind them, and reports the
// outcome as a region kind or a truth value. Calls that change a region write into the existing
// object, so its handle stays the same, while the creating calls wrap a new Region through
// make_region. The filling calls share one loop over the region's rectangles, and the clip calls
// hand their work to the device context or read its clip state.
int result_of(const Region& r)
{
    if (r.is_empty())
        return NULLREGION;
    return r.is_rectangle() ? SIMPLEREGION : COMPLEXREGION;
}

// The handle table owns the new object; the caller gets only the handle.
HRGN make_region(Region r)
{
    auto o = std::make_unique<GdiRegion>();
    o->region = std::move(r);
    return static_cast<HRGN>(GdiObjectTable::add(std::move(o)));
}

// Sorts each pair of edges, so corners may come in either order: (10, 20, 5, 8) becomes left 5,
// top 8, right 10, bottom 20.
RECT ordered(int l, int t, int r, int b)
{
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return make_region(Region(ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode)
{
    // A negative count or an unknown fill mode gives no handle, whereas 0 to 2 points pass this
    // test and end as a live, empty region.
    if (!points || count < 0 || (fill_mode != ALTERNATE && fill_mode != WINDING))
        return nullptr;
    // The pixels the polygon's fill would paint, as a region.
    SpanList fill;
    if (count >= 3)
        add_polygon_fill(fill, points, count, fill_mode);
    // Must run before the spans are read: the code below takes the first and last span as the top
    // and bottom rows and expects each row's spans from left to right.
    fill.normalise();
    if (fill.empty())
        return make_region(Region());
    const int first = fill.spans().front().y, last = fill.spans().back().y;
    // One entry for each row from first to last, indexed by y - first. With rows 5 to 9 there are
    // five entries and row 7 is entry 2; a row without spans stays empty.
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(last - first + 1));
    for (const RowSpan& s : fill.spans()) {
        auto& row = rows[static_cast<std::size_t>(s.y - first)];
        // Spans that touch or overlap become one: 2-6 followed by 6-9 gives 2-9. The max keeps the
        // longer end when the new span lies inside the old one, as with 2-6 and 4-5.
        if (!row.empty() && row.back().x1 >= s.x0)
            row.back().x1 = std::max(row.back().x1, s.x1);
        else
            row.push_back(Span{s.x0, s.x1});
    }
    return make_region(Region::from_rows(first, rows));
}

// dest must already be a live region, because its contents are replaced and no handle is created.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    GdiRegion* d = gdi_region(dest);
    const GdiRegion* ra = gdi_region(a);
    if (!d || !ra)
        return ERROR;
    // Handled before b is looked up, so a copy works with a null b.
    if (mode == RGN_COPY) {
        d->region = ra->region;
        return result_of(d->region);
    }
    const GdiRegion* rb = gdi_region(b);
    if (!rb)
        return ERROR;
    RegionOp op;
    switch (mode) {
        case RGN_AND: op = RegionOp::And; break;
        case RGN_OR: op = RegionOp::Or; break;
        case RGN_XOR: op = RegionOp::Xor; break;
        case RGN_DIFF: op = RegionOp::Diff; break;
        // Leaves before dest is written, so an unknown mode keeps its old contents.
        default: return ERROR;
    }
    // The combination is worked out before the assignment, so dest may be the same region as a or
    // b.
    d->region = Region::combine(ra->region, rb->region, op);
    return result_of(d->region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    GdiRegion* r = gdi_region(region);
    if (!r)
        return FALSE;
    r->region = Region(ordered(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    GdiRegion* r = gdi_region(region);
    if (!r)
        return ERROR;
    r->region.offset(dx, dy);
    return result_of(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    const GdiRegion* r = gdi_region(region);
    return r && r->region.contains(x, y) ? TRUE : FALSE;
}

// Any overlap is enough; the rectangle need not lie wholly inside the region.
BOOL RectInRegion(HRGN region, const RECT* rect)
{
    const GdiRegion* r = gdi_region(region);
    if (!r || !rect)
        return FALSE;
    const Region cut =
        r->region.intersected(Region(ordered(rect->left, rect->top, rect->right, rect->bottom)));
    return cut.is_empty() ? FALSE : TRUE;
}

// An empty region still has its bounds written and returns NULLREGION. On ERROR, out is left as it
// was.
int GetRgnBox(HRGN region, LPRECT out)
{
    const GdiRegion* r = gdi_region(region);
    if (!r || !out)
        return ERROR;
    *out = r->region.bounds();
    return result_of(r->region);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    const GdiRegion* ra = gdi_region(a);
    const GdiRegion* rb = gdi_region(b);
    if (!ra || !rb)
        return ERROR;
    return ra->region == rb->region ? TRUE : FALSE;
}

namespace {

// Regions given to the filling calls are in logical units.
template <typename F>
BOOL for_region_rects(HDC h, HRGN region, F&& f)
{
    // An empty region draws nothing and still returns TRUE; FALSE means that a handle did not
    // resolve.
    DeviceContext* dc = dc_from_handle(h);
    const GdiRegion* r = gdi_region(region);
    if (!dc || !r)
        return FALSE;
    for (const RECT& rect : r->region.rects())
        f(*dc, rect);
    return TRUE;
}

} // namespace

BOOL FillRgn(HDC h, HRGN region, HBRUSH brush)
{
    // Checked before the loop, so a bad brush fails the call with nothing painted.
    if (!gdi_brush(resolve_brush_argument(brush)))
        return FALSE;
    return for_region_rects(h, region, [&](DeviceContext& dc, const RECT& r) { dc.fill_rect(r, brush); });
}

BOOL PaintRgn(HDC h, HRGN region)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return FALSE;
    const HBRUSH brush = dc->state().brush;
    return for_region_rects(h, region, [&](DeviceContext& d, const RECT& r) { d.fill_rect(r, brush); });
}

BOOL InvertRgn(HDC h, HRGN region)
{
    return for_region_rects(h, region, [](DeviceContext& dc, const RECT& r) { dc.invert_rect(r); });
}

int SelectClipRgn(HDC h, HRGN region) { return ExtSelectClipRgn(h, region, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN region, int mode)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return ERROR;
    const GdiRegion* r = gdi_region(region);
    // A null region and a handle that names no live region both arrive here. Only the null one may
    // clear the clip, so a stale handle gives ERROR and leaves the clip in place.
    if (!r) {
        // Only a copy may pass no region: it removes the clip region.
        if (mode != RGN_COPY || region)
            return ERROR;
        return dc->select_clip(nullptr, RegionOp::And, true);
    }
    // A copy is told apart by the last argument being true; the four combining modes pass false
    // and name their operator.
    switch (mode) {
        case RGN_COPY: return dc->select_clip(&r->region, RegionOp::And, true);
        case RGN_AND: return dc->select_clip(&r->region, RegionOp::And, false);
        case RGN_OR: return dc->select_clip(&r->region, RegionOp::Or, false);
        case RGN_XOR: return dc->select_clip(&r->region, RegionOp::Xor, false);
        case RGN_DIFF: return dc->select_clip(&r->region, RegionOp::Diff, false);
        default: return ERROR;
    }
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return ERROR;
    // The rectangle is converted with the mapping in force at this call.
    return dc->intersect_clip(dc->to_device(RECT{left, top, right, bottom}));
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return ERROR;
    return dc->exclude_clip(dc->to_device(RECT{left, top, right, bottom}));
}

int OffsetClipRgn(HDC h, int dx, int dy)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return ERROR;
    // Without a clip region there is nothing to move, but the kind of the effective clip is still
    // returned.
    if (dc->state().clip)
        dc->state().clip->offset(dx, dy);
    return result_of(dc->effective_clip());
}

int GetClipBox(HDC h, LPRECT out)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !out)
        return ERROR;
    return dc->clip_box(*out);
}

// Returns 1 when a clip region was copied into out, 0 when the context has none, and -1 for a bad
// handle. out must be an existing region; it changes only when 1 is returned.
int GetClipRgn(HDC h, HRGN out)
{
    DeviceContext* dc = dc_from_handle(h);
    GdiRegion* r = gdi_region(out);
    if (!dc || !r)
        return -1;
    if (!dc->state().clip)
        return 0;
    r->region = *dc->state().clip;
    return 1;
}

BOOL PtVisible(HDC h, int x, int y)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return FALSE;
    const POINT d = dc->to_device(POINT{x, y});
    return dc->effective_clip().contains(d.x, d.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC h, const RECT* rect)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !rect)
        return FALSE;
    const RECT d = dc->to_device(*rect);
    // A mapping with a flipped axis can turn the corners round, so they are sorted again: device
    // top 50 and bottom 10 become 10 and 50.
    const Region cut = dc->effective_clip().intersected(Region(ordered(d.left, d.top, d.right, d.bottom)));
    return cut.is_empty() ? FALSE : TRUE;
}
