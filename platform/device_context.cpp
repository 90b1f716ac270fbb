// device_context.cpp: selection, the SaveDC stack, clipping and the drawing
// operations of a device context. Shapes are rasterised in device units
// (rasterizer.h) and painted through the clip (painter.h); blits convert
// between monochrome and colour through the text and background colours.
#include "platform/device_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "platform/raster_ops.h"
#include "platform/sys_colours.h"
#include "platform/win_rect.h"
#include "platform/window_surface.h"

namespace platform {

namespace {

// Calls f on each object handle a state holds.
template <typename F>
void for_each_object(const DcState& s, F&& f)
{
    // The constructor, destructor, save and restore count references through this one list, so an
    // object handle added to DcState must be added here too, or its references go uncounted. The
    // clip is absent because the state holds a region of its own, not a handle.
    for (HGDIOBJ h :
         {static_cast<HGDIOBJ>(s.pen), static_cast<HGDIOBJ>(s.brush), static_cast<HGDIOBJ>(s.font),
          static_cast<HGDIOBJ>(s.bitmap), static_cast<HGDIOBJ>(s.palette)})
        if (h)
            f(h);
}

// Puts the edges in ascending order. In MM_LOMETRIC, where y grows upward, the logical rectangle
// (0, 0, 254, 254) comes to (0, 0, 96, -96) on the device, and this makes it (0, -96, 96, 0).
RECT normalised(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

int region_result(const Region& r)
{
    if (r.is_empty())
        return NULLREGION;
    return r.is_rectangle() ? SIMPLEREGION : COMPLEXREGION;
}

// The pixels of a one-pixel frame around [l, r) x [t, b), each once.
SpanList frame_spans(const RECT& d)
{
    // No pixel may be listed twice, because an inverting operation would undo itself there. A 4 by
    // 3 frame gives 4 pixels on top, 4 at the bottom and 1 on each side of the middle row, 10 in
    // all. The tests on bottom and right keep a frame one pixel high or wide from repeating its
    // only row or column.
    SpanList s;
    if (d.right <= d.left || d.bottom <= d.top)
        return s;
    s.add(d.top, d.left, d.right);
    if (d.bottom - 1 > d.top)
        s.add(d.bottom - 1, d.left, d.right);
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        s.add(y, d.left, d.left + 1);
        if (d.right - 1 > d.left)
            s.add(y, d.right - 1, d.right);
    }
    return s;
}

// Right and bottom are exclusive, and a rectangle with its edges the wrong way round gives no
// spans; callers that accept such rectangles put the edges in order first.
SpanList rect_spans(const RECT& d)
{
    SpanList s;
    if (d.right <= d.left)
        return s;
    for (int y = d.top; y < d.bottom; ++y)
        s.add(y, d.left, d.right);
    return s;
}

// On and off run lengths of the styled one-pixel pens.
std::span<const int> pen_dashes(int style)
{
    // Even positions are drawn and odd ones are gaps. Each list has an even length, so wrapping
    // round goes from a gap to a drawn run. An empty result means an unbroken line.
    static constexpr std::array<int, 2> dash{18, 6};
    static constexpr std::array<int, 2> dot{3, 3};
    static constexpr std::array<int, 4> dash_dot{9, 6, 3, 6};
    static constexpr std::array<int, 6> dash_dot_dot{9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH: return dash;
        case PS_DOT: return dot;
        case PS_DASHDOT: return dash_dot;
        case PS_DASHDOTDOT: return dash_dot_dot;
        default: return {};
    }
}

// Adds a pixel to a span list, extending the last span when it touches it.
void add_pixel(std::vector<RowSpan>& pending, int x, int y)
{
    // Only the last span is looked at, which is enough because a line's pixels arrive in order.
    // Pixels 5, 6, 7 on one row grow a single span to the right; 7, 6, 5 grow it to the left. A
    // steep line gets one span a row.
    if (!pending.empty()) {
        RowSpan& last = pending.back();
        if (last.y == y && last.x1 == x) {
            ++last.x1;
            return;
        }
        if (last.y == y && last.x0 == x + 1) {
            --last.x0;
            return;
        }
    }
    pending.push_back({y, x, x + 1});
}

} // namespace

// A new context starts with stock objects, and only a memory context has a bitmap. Each handle is
// counted once, to match the release in the destructor.
DeviceContext::DeviceContext(DcKind kind) : kind_(kind)
{
    state_.pen = static_cast<HPEN>(GdiObjectTable::stock(BLACK_PEN));
    state_.brush = static_cast<HBRUSH>(GdiObjectTable::stock(WHITE_BRUSH));
    state_.font = static_cast<HFONT>(GdiObjectTable::stock(SYSTEM_FONT));
    state_.palette = static_cast<HPALETTE>(GdiObjectTable::stock(DEFAULT_PALETTE));
    if (kind == DcKind::Memory)
        state_.bitmap = GdiObjectTable::default_bitmap();
    for_each_object(state_, GdiObjectTable::add_reference);
}

DeviceContext::~DeviceContext()
{
    // The bitmap's link back to this context is cleared while our reference still holds the
    // bitmap, and only then are the references dropped. Left in place, the link would point at a
    // dead context and stop other contexts from selecting the bitmap.
    if (GdiBitmap* b = gdi_bitmap(state_.bitmap); b && b->selected_into == this)
        b->selected_into = nullptr;
    for_each_object(state_, GdiObjectTable::release_reference);
    // Every saved state took references of its own in save(), so each one gives them back.
    for (const DcState& s : saved_)
        for_each_object(s, GdiObjectTable::release_reference);
}

namespace {
// One layout function serves all screen contexts. It is asked again for each drawing call, so
// windows that have moved are found where they are now.
std::function<ScreenLayout()>& screen_layout()
{
    static std::function<ScreenLayout()> layout;
    return layout;
}

// Until a layout function is set, the screen is a default ScreenLayout.
ScreenLayout current_screen_layout() { return screen_layout() ? screen_layout()() : ScreenLayout{}; }

// The bounding box of spans offset onto a surface.
RECT spans_bounds(const SpanList& spans, POINT offset)
{
    // An empty list gives an empty rectangle, which note_drawn ignores. A span's x1 is exclusive
    // and its row is one pixel high, hence the + 1 on the bottom edge.
    RECT r{0, 0, 0, 0};
    bool any = false;
    for (const RowSpan& s : spans.spans()) {
        const RECT row{s.x0 + offset.x, s.y + offset.y, s.x1 + offset.x, s.y + offset.y + 1};
        if (!any)
            r = row;
        else
            UnionRect(&r, &r, &row);
        any = true;
    }
    return r;
}
} // namespace

void DeviceContext::set_screen_layout(std::function<ScreenLayout()> layout)
{
    screen_layout() = std::move(layout);
}

// The visible region is in device units and the origin is what must be added to reach surface
// pixels: with origin (8, 30), device point (0, 0) is surface pixel (8, 30). From here on clipping
// starts from this region and not from the whole surface.
void DeviceContext::attach_window_surface(HWND top_level, POINT origin, Region visible)
{
    target_window_ = top_level;
    surface_origin_ = origin;
    visible_ = std::move(visible);
    visible_is_surface_ = false;
}

PixelBuffer* DeviceContext::surface()
{
    // The result depends on where a call stands: a screen context gives its picture of the screen,
    // except inside for_each_target, where it gives the surface of the current target. An
    // information context has no surface, so callers have to accept null.
    switch (kind_) {
        case DcKind::Memory: {
            GdiBitmap* b = gdi_bitmap(state_.bitmap);
            return b ? &b->pixels : nullptr;
        }
        case DcKind::Window: return find_window_surface(target_window_);
        case DcKind::Screen:
            if (!target_attached_)
                return &screen_picture_;
            return target_window_ ? find_window_surface(target_window_) : &desktop_surface();
        case DcKind::Information: return nullptr;
    }
    return nullptr;
}

// Runs the drawing once for an ordinary context and once per target for the screen. Each turn sets
// the target, origin and visible region that surface() and effective_clip() read, so the callback
// must fetch its surface and clip inside the call and not carry them over from outside.
template <typename F>
void DeviceContext::for_each_target(F&& draw)
{
    if (kind_ != DcKind::Screen) {
        draw();
        return;
    }
    const ScreenLayout layout = current_screen_layout();
    for (const SurfaceTarget& t : layout.targets) {
        target_attached_ = true;
        target_window_ = t.window;
        surface_origin_ = t.origin;
        visible_ = t.visible;
        visible_is_surface_ = false;
        draw();
    }
    // Puts the context back to its state outside a drawing call, in which surface() means the
    // screen picture and the origin moves the screen's top left corner to pixel (0, 0).
    target_attached_ = false;
    target_window_ = nullptr;
    visible_ = Region();
    visible_is_surface_ = true;
    surface_origin_ = POINT{-layout.screen.left, -layout.screen.top};
}

// Gathers the visible parts of all targets into one buffer, so that reading from the screen needs
// no knowledge of windows. The buffer is replaced only when the screen's size changes.
void DeviceContext::take_screen_picture()
{
    const ScreenLayout layout = current_screen_layout();
    const int width = layout.screen.right - layout.screen.left,
              height = layout.screen.bottom - layout.screen.top;
    if (screen_picture_.width() != width || screen_picture_.height() != height)
        screen_picture_ = PixelBuffer(width, height, PixelFormat::Rgb32, kPixelWhite);
    // Set before the copy, because the loop below uses it. If the screen starts at x = -1920, a
    // pixel at screen x = 120 goes to column 2040 of the picture.
    surface_origin_ = POINT{-layout.screen.left, -layout.screen.top};
    for (const SurfaceTarget& t : layout.targets) {
        const PixelBuffer* from = t.window ? find_window_surface(t.window) : &desktop_surface();
        if (!from)
            continue;
        for (const RECT& r : t.visible.rects())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    // One screen position, seen from both sides: the target's origin leads to its
                    // surface, ours to the picture. Both are checked, as a visible region may
                    // reach past either buffer.
                    const int fx = x + t.origin.x, fy = y + t.origin.y;
                    const int px = x + surface_origin_.x, py = y + surface_origin_.y;
                    if (from->contains(fx, fy) && screen_picture_.contains(px, py))
                        screen_picture_.set(px, py, from->at(fx, fy));
                }
    }
}

// Takes surface pixels, not device units. The desktop and memory bitmaps have no target window, so
// nothing is marked for them.
void DeviceContext::note_drawn(const RECT& surface_rect)
{
    if (target_window_ && !IsRectEmpty(&surface_rect))
        mark_window_surface_dirty(target_window_, surface_rect);
}

bool DeviceContext::is_mono()
{
    PixelBuffer* s = surface();
    return s && s->is_mono();
}

void DeviceContext::replace_reference(HGDIOBJ& slot, HGDIOBJ object)
{
    // The new object is counted before the old one is released. When both are the same object, the
    // other order could bring its count to zero and lose it.
    GdiObjectTable::add_reference(object);
    HGDIOBJ old = slot;
    slot = object;
    GdiObjectTable::release_reference(old);
}

HGDIOBJ DeviceContext::select(HGDIOBJ object)
{
    GdiObject* o = GdiObjectTable::get(object);
    if (!o)
        return nullptr;
    // The slots have different handle types while replace_reference takes an HGDIOBJ, so the
    // exchange is made on a copy, which is then stored back with the slot's own type. The old
    // handle is the answer.
    auto swap_in = [&](auto& slot) -> HGDIOBJ {
        using Handle = std::remove_reference_t<decltype(slot)>;
        HGDIOBJ held = slot;
        replace_reference(held, object);
        HGDIOBJ old = slot;
        slot = static_cast<Handle>(held);
        return old;
    };
    switch (o->kind()) {
        case GdiKind::Pen: return swap_in(state_.pen);
        case GdiKind::Brush: return swap_in(state_.brush);
        case GdiKind::Font: return swap_in(state_.font);
        case GdiKind::Bitmap: {
            if (kind_ != DcKind::Memory)
                return nullptr;
            auto* b = static_cast<GdiBitmap*>(o);
            // A bitmap can be in only one context at a time, and selecting it again into the same
            // one is allowed. Stock bitmaps are exempt, which is why their link is never set
            // below.
            if (b->selected_into && b->selected_into != this && !b->is_stock())
                return nullptr;
            // The old bitmap is freed before the new one is claimed. If both are the same bitmap,
            // this order leaves it marked as ours; the reverse would leave it unmarked.
            if (GdiBitmap* old = gdi_bitmap(state_.bitmap); old && old->selected_into == this)
                old->selected_into = nullptr;
            if (!b->is_stock())
                b->selected_into = this;
            return swap_in(state_.bitmap);
        }
        case GdiKind::Region: {
            // A region is copied into the clip, so the caller keeps the object and no reference is
            // counted. The operation named here has no effect, because the copy flag is set. The
            // result is a region kind dressed as a handle, not an earlier object.
            const int result = select_clip(&static_cast<GdiRegion*>(o)->region, RegionOp::And, true);
            return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(result));
        }
        case GdiKind::Palette: {
            return swap_in(state_.palette);
        }
    }
    return nullptr;
}

HGDIOBJ DeviceContext::current(GdiKind kind) const
{
    switch (kind) {
        case GdiKind::Pen: return state_.pen;
        case GdiKind::Brush: return state_.brush;
        case GdiKind::Font: return state_.font;
        case GdiKind::Bitmap: return state_.bitmap;
        case GdiKind::Palette: return state_.palette;
        // The clip is kept by value, so there is no region handle to give back.
        case GdiKind::Region: return nullptr;
    }
    return nullptr;
}

int DeviceContext::save()
{
    // The copy holds the same handles as the live state, so each object is now counted once more.
    // The number returned is the 1-based level that restore() accepts.
    saved_.push_back(state_);
    for_each_object(state_, GdiObjectTable::add_reference);
    return static_cast<int>(saved_.size());
}

bool DeviceContext::restore(int which)
{
    const long depth = static_cast<long>(saved_.size());
    // A positive number names a level and a negative one counts back from the top. With three
    // saved states, -1 gives level 3 and -3 gives level 1; 0, 4 and -4 are refused with nothing
    // changed.
    const long index = which > 0 ? which : depth + 1 + which; // 1-based
    if (which == 0 || index < 1 || index > depth)
        return false;
    // The entry's references move along with it: they now belong to `next` and must not be
    // released again with the entries above it.
    DcState next = std::move(saved_[index - 1]);
    // The bitmap comes back only when no other context took it meanwhile.
    if (next.bitmap != state_.bitmap) {
        GdiBitmap* nb = gdi_bitmap(next.bitmap);
        // Another context holds the saved bitmap, so the current one stays. The reference of the
        // saved handle is given up and one is added for the handle put in its place, which keeps
        // `next` fully counted for the swap below.
        if (nb && !nb->is_stock() && nb->selected_into && nb->selected_into != this) {
            GdiObjectTable::release_reference(next.bitmap);
            next.bitmap = state_.bitmap;
            GdiObjectTable::add_reference(next.bitmap);
        } else {
            if (GdiBitmap* ob = gdi_bitmap(state_.bitmap); ob && ob->selected_into == this)
                ob->selected_into = nullptr;
            if (nb && !nb->is_stock())
                nb->selected_into = this;
        }
    }
    // The live state gives up its references, then the states saved after the chosen one give up
    // theirs. The chosen entry itself is left out of the loop, as its references live on in the
    // state.
    for_each_object(state_, GdiObjectTable::release_reference);
    state_ = std::move(next);
    for (long i = index; i < depth; ++i)
        for_each_object(saved_[i], GdiObjectTable::release_reference);
    // Removes the restored level as well, so the same number cannot be restored twice.
    saved_.resize(index - 1);
    return true;
}

namespace {
// In MM_TEXT the extents are ignored and only the origins count, which keeps the mapping in whole
// numbers.
bool scales(const DcState& s) { return s.map_mode != MM_TEXT; }

// Moves a coordinate from one system to the other, rounding to the nearest whole number. In
// MM_LOMETRIC, 100 units give 100 * 96 / 254 = 37.8, so 38 pixels; going back, 38 pixels give
// 100.5, so 101 units. A round trip can therefore be off by one. The extent divided by must not be
// zero, which the extent setters see to.
LONG map_axis(LONG value, LONG from_origin, LONG from_extent, LONG to_extent, LONG to_origin)
{
    const double mapped = static_cast<double>(value - from_origin) * to_extent / from_extent + to_origin;
    return static_cast<LONG>(std::llround(mapped));
}
} // namespace

POINT DeviceContext::to_device(POINT p) const
{
    const DcState& s = state_;
    if (!scales(s))
        return POINT{p.x - s.window_origin.x + s.viewport_origin.x,
                     p.y - s.window_origin.y + s.viewport_origin.y};
    return POINT{
        map_axis(p.x, s.window_origin.x, s.window_extent.cx, s.viewport_extent.cx, s.viewport_origin.x),
        map_axis(p.y, s.window_origin.y, s.window_extent.cy, s.viewport_extent.cy, s.viewport_origin.y)};
}

// The same mapping as to_device with the window and viewport sides exchanged.
POINT DeviceContext::to_logical(POINT p) const
{
    const DcState& s = state_;
    if (!scales(s))
        return POINT{p.x - s.viewport_origin.x + s.window_origin.x,
                     p.y - s.viewport_origin.y + s.window_origin.y};
    return POINT{
        map_axis(p.x, s.viewport_origin.x, s.viewport_extent.cx, s.window_extent.cx, s.window_origin.x),
        map_axis(p.y, s.viewport_origin.y, s.viewport_extent.cy, s.window_extent.cy, s.window_origin.y)};
}

// Maps two opposite corners and leaves their order alone, so a flipped axis puts right before left
// or bottom before top. stretch_blt needs that sign to see a mirrored copy.
RECT DeviceContext::to_device(const RECT& r) const
{
    const POINT a = to_device(POINT{r.left, r.top}), b = to_device(POINT{r.right, r.bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

double DeviceContext::scale_x() const
{
    return scales(state_) ? static_cast<double>(state_.viewport_extent.cx) / state_.window_extent.cx : 1.0;
}

double DeviceContext::scale_y() const
{
    return scales(state_) ? static_cast<double>(state_.viewport_extent.cy) / state_.window_extent.cy : 1.0;
}

// Widths and heights are sizes, not positions: origins play no part and the sign of a flipped axis
// is dropped. In MM_LOMETRIC a height of 254 units is 96 pixels although scale_y is negative.
int DeviceContext::width_to_device(int logical) const
{
    return static_cast<int>(std::llround(std::abs(logical * scale_x())));
}
int DeviceContext::width_to_logical(int device) const
{
    return static_cast<int>(std::llround(std::abs(device / scale_x())));
}
int DeviceContext::height_to_device(int logical) const
{
    return static_cast<int>(std::llround(std::abs(logical * scale_y())));
}
int DeviceContext::height_to_logical(int device) const
{
    return static_cast<int>(std::llround(std::abs(device / scale_y())));
}

bool DeviceContext::set_map_mode(int mode)
{
    // The metric and English modes at 96 pixels an inch, y growing upward:
    // logical units per inch against pixels per inch.
    auto fixed = [&](LONG units_per_inch) {
        // With 254 units to 96 pixels, one inch in MM_LOMETRIC is 96 pixels. The negative height
        // makes y = 254 land 96 pixels above the origin.
        state_.window_extent = SIZE{units_per_inch, units_per_inch};
        state_.viewport_extent = SIZE{96, -96};
    };
    switch (mode) {
        case MM_TEXT:
            state_.window_extent = SIZE{1, 1};
            state_.viewport_extent = SIZE{1, 1};
            break;
        case MM_LOMETRIC: fixed(254); break;
        case MM_HIMETRIC: fixed(2540); break;
        case MM_LOENGLISH: fixed(100); break;
        case MM_HIENGLISH: fixed(1000); break;
        case MM_TWIPS: fixed(1440); break;
        case MM_ISOTROPIC:
            // Coming from another mode, the extents start as MM_LOMETRIC's.
            if (state_.map_mode != MM_ISOTROPIC && state_.map_mode != MM_ANISOTROPIC)
                fixed(254);
            break;
        case MM_ANISOTROPIC: break; // the extents stay as they are
        // An unknown mode returns before anything is stored.
        default: return false;
    }
    state_.map_mode = mode;
    // The mode must already be stored and the extents set; this then evens out the two scales for
    // extents taken over from another mode.
    if (mode == MM_ISOTROPIC)
        make_isotropic();
    return true;
}

bool DeviceContext::set_window_extent(SIZE extent)
{
    // The extents of the other modes are fixed. The zero test that follows protects every later
    // division by the window extent or by the scale.
    if (state_.map_mode != MM_ISOTROPIC && state_.map_mode != MM_ANISOTROPIC)
        return false;
    if (extent.cx == 0 || extent.cy == 0)
        return false;
    state_.window_extent = extent;
    if (state_.map_mode == MM_ISOTROPIC)
        make_isotropic();
    return true;
}

bool DeviceContext::set_viewport_extent(SIZE extent)
{
    if (state_.map_mode != MM_ISOTROPIC && state_.map_mode != MM_ANISOTROPIC)
        return false;
    if (extent.cx == 0 || extent.cy == 0)
        return false;
    state_.viewport_extent = extent;
    if (state_.map_mode == MM_ISOTROPIC)
        make_isotropic();
    return true;
}

// Shrinks the viewport axis with the larger scale until both axes scale alike. A window of 100 by
// 100 on a viewport of 300 by 200 has scales 3 and 2, so the viewport becomes 200 by 200. The sign
// of the changed extent is kept, and it never falls below one pixel, since a zero would break
// to_logical.
void DeviceContext::make_isotropic()
{
    SIZE& v = state_.viewport_extent;
    const SIZE& w = state_.window_extent;
    const double sx = std::abs(static_cast<double>(v.cx) / w.cx),
                 sy = std::abs(static_cast<double>(v.cy) / w.cy);
    if (sx < sy) {
        const LONG cy = static_cast<LONG>(std::llround(sx * std::abs(w.cy)));
        v.cy = v.cy < 0 ? -std::max<LONG>(cy, 1) : std::max<LONG>(cy, 1);
    } else if (sy < sx) {
        const LONG cx = static_cast<LONG>(std::llround(sy * std::abs(w.cx)));
        v.cx = v.cx < 0 ? -std::max<LONG>(cx, 1) : std::max<LONG>(cx, 1);
    }
}

int DeviceContext::pen_width(const GdiPen& pen) const
{
    // Without scaling, widths 0 and 1 both mean one pixel. With scaling, 0 still means one pixel,
    // but 1 is a logical width like any other: in MM_LOMETRIC a width of 10 comes to 3.8 and is
    // drawn 4 pixels wide.
    if (pen.width <= 1 && !scales(state_))
        return std::max(pen.width, 1);
    return pen.width <= 0 ? 1 : std::max(1, width_to_device(pen.width));
}

// Where drawing may happen, in device units: what is visible, cut by the program's own clip if
// there is one. Without a surface the base stays empty, so nothing passes. Painting code shifts
// the result by the surface origin before using it on pixels.
Region DeviceContext::effective_clip()
{
    Region base;
    if (visible_is_surface_) {
        if (PixelBuffer* s = surface())
            base = Region(RECT{0, 0, s->width(), s->height()});
    } else {
        base = visible_;
    }
    if (state_.clip)
        return base.intersected(*state_.clip);
    return base;
}

int DeviceContext::select_clip(const Region* region, RegionOp op, bool copy)
{
    // No region lifts the program's clip, and what is visible remains the limit.
    if (!region) {
        state_.clip.reset();
    } else if (copy) {
        state_.clip = *region;
    } else {
        // Combining needs something to start from; with no clip set, that is everything visible.
        Region current = state_.clip ? *state_.clip : effective_clip();
        state_.clip = Region::combine(current, *region, op);
    }
    return region_result(effective_clip());
}

int DeviceContext::intersect_clip(const RECT& device_rect)
{
    const Region r(normalised(device_rect));
    // The stored clip stays in device units, so later changes to the mapping mode do not move it.
    state_.clip = state_.clip ? state_.clip->intersected(r) : effective_clip().intersected(r);
    return region_result(effective_clip());
}

int DeviceContext::exclude_clip(const RECT& device_rect)
{
    const Region r(normalised(device_rect));
    // Starting from the visible area when there is no clip gives the rectangle something to be cut
    // out of.
    const Region current = state_.clip ? *state_.clip : effective_clip();
    state_.clip = Region::combine(current, r, RegionOp::Diff);
    return region_result(effective_clip());
}

int DeviceContext::clip_box(RECT& out)
{
    const Region clip = effective_clip();
    const RECT b = clip.bounds();
    // The bounds are found in device units and handed out in logical ones, so a flipped axis can
    // give a box whose top is larger than its bottom. An empty clip gives zeros whatever the
    // origins are.
    const POINT a = to_logical(POINT{b.left, b.top}), c = to_logical(POINT{b.right, b.bottom});
    out = clip.is_empty() ? RECT{0, 0, 0, 0} : RECT{a.x, a.y, c.x, c.y};
    return region_result(clip);
}

Pixel DeviceContext::resolve(COLORREF c)
{
    COLORREF rgb = c & 0xFFFFFF;
    // A top byte of 1 marks a palette index in the low 16 bits: 0x01000003 is entry 3 of the
    // selected palette. An index past the end gives black. For other values the top byte is
    // dropped and the rest taken as RGB.
    if ((c >> 24) == 0x01) {
        const GdiPalette* pal = gdi_palette(state_.palette);
        if (!pal)
            pal = gdi_palette(GdiObjectTable::stock(DEFAULT_PALETTE));
        const std::size_t i = c & 0xFFFF;
        const PALETTEENTRY e = pal && i < pal->entries.size() ? pal->entries[i] : PALETTEENTRY{0, 0, 0, 0};
        rgb = RGB(e.peRed, e.peGreen, e.peBlue);
    }
    const Pixel p = pixel_of(rgb);
    // The answer depends on the surface in use, as a monochrome one reduces the colour to one of
    // its two. Inside for_each_target that is the current target.
    return is_mono() ? mono_of(p) : p;
}

Ink DeviceContext::pen_ink(const GdiPen& pen)
{
    Ink ink;
    ink.colour = resolve(pen.colour);
    ink.rop2 = state_.rop2;
    return ink;
}

std::optional<Ink> DeviceContext::brush_ink(HBRUSH handle, int rop2)
{
    const GdiBrush* brush = gdi_brush(resolve_brush_argument(handle));
    // A null brush or a handle that is no brush gives no ink, and callers then leave out the fill.
    if (!brush || brush->style == BS_NULL)
        return std::nullopt;
    Ink ink;
    ink.rop2 = rop2;
    // The pattern is anchored in surface pixels, because that is where the rows are painted; the
    // surface origin is added so that the pattern keeps its place relative to the context.
    ink.origin = POINT{state_.brush_origin.x + surface_origin_.x, state_.brush_origin.y + surface_origin_.y};
    ink.colour = resolve(brush->colour);
    if (brush->style == BS_HATCHED) {
        ink.kind = Ink::Kind::Hatch;
        ink.hatch = brush->hatch;
        ink.background = resolve(state_.bk_colour);
        ink.transparent_background = state_.bk_mode == TRANSPARENT;
    } else if (brush->style == BS_PATTERN) {
        ink.kind = Ink::Kind::Pattern;
        // The ink points into the brush and does not copy its pattern, so it must not be kept
        // longer than the brush.
        ink.pattern = &brush->pattern;
        // A monochrome pattern on a colour surface is drawn in the text and background colours
        // resolved below.
        ink.map_mono = brush->pattern.is_mono() && !is_mono();
        ink.fore = resolve(state_.text_colour);
        ink.back = resolve(state_.bk_colour);
    }
    return ink;
}

void DeviceContext::paint(const SpanList& spans, const Ink& ink)
{
    if (spans.empty())
        return;
    // The path of all pens and shape fills. The spans stay in device units for every target; the
    // surface and clip are fetched anew for each one, and the origin turns both into surface
    // pixels.
    for_each_target([&] {
        PixelBuffer* s = surface();
        if (!s)
            return;
        Region clip = effective_clip();
        clip.offset(surface_origin_.x, surface_origin_.y);
        Painter painter(*s, clip);
        painter.fill_spans(spans, surface_origin_, ink);
        if (target_window_) {
            // What is reported as changed is the bounding box of the spans cut to that of the
            // clip, which can cover more than was painted but not less.
            RECT drawn = spans_bounds(spans, surface_origin_);
            const RECT reach = clip.bounds();
            IntersectRect(&drawn, &drawn, &reach);
            note_drawn(drawn);
        }
    });
}

void DeviceContext::paint_solid(const SpanList& device_spans, COLORREF colour)
{
    Ink ink;
    ink.colour = resolve(colour);
    ink.rop2 = R2_COPYPEN;
    paint(device_spans, ink);
}

void DeviceContext::stroke(const std::vector<POINT>& pts, bool closed)
{
    const GdiPen* pen = gdi_pen(state_.pen);
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL || pts.empty())
        return;
    // A closed figure has one more segment, from the last point to the first. The test for an
    // empty list above also keeps size() - 1 from wrapping round.
    const std::size_t segments = closed ? pts.size() : pts.size() - 1;
    const Ink ink = pen_ink(*pen);
    const int width = pen_width(*pen);
    if (width > 1) {
        // The segments of a wide line overlap at the joints. They are gathered and painted in one
        // call, because with an inverting pen a paint per segment would flip the shared pixels
        // back.
        SpanList area;
        for (std::size_t i = 0; i < segments; ++i)
            add_wide_line(area, pts[i], pts[(i + 1) % pts.size()], width);
        area.normalise();
        paint(area, ink);
        return;
    }
    // One-pixel lines: each segment drawn on its own, styled runs carried on
    // from one segment to the next; gaps take the background colour when opaque.
    const std::span<const int> dashes = pen_dashes(pen->style & PS_STYLE_MASK);
    std::vector<RowSpan> on, off;
    // `dash` is the position in the pattern and `left` the pixels still to come in that run. Both
    // live outside the loop, so a corner does not restart the pattern. For PS_DASH, 18 pixels go
    // to `on`, the next 6 to `off`, and then it begins again.
    std::size_t dash = 0;
    int left = dashes.empty() ? 0 : dashes[0];
    for (std::size_t i = 0; i < segments; ++i) {
        cosmetic_line(pts[i], pts[(i + 1) % pts.size()], [&](int x, int y) {
            if (dashes.empty()) {
                add_pixel(on, x, y);
                return;
            }
            add_pixel(dash % 2 == 0 ? on : off, x, y);
            if (--left == 0) {
                dash = (dash + 1) % dashes.size();
                left = dashes[dash];
            }
        });
    }
    SpanList on_spans, off_spans;
    for (const RowSpan& s : on)
        on_spans.add(s.y, s.x0, s.x1);
    for (const RowSpan& s : off)
        off_spans.add(s.y, s.x0, s.x1);
    paint(on_spans, ink);
    // In transparent mode the gaps are left alone. Otherwise they are painted with the same mix
    // mode as the pen, only in the background colour.
    if (state_.bk_mode == OPAQUE && !off_spans.empty()) {
        Ink gap = ink;
        gap.colour = resolve(state_.bk_colour);
        paint(off_spans, gap);
    }
}

void DeviceContext::line_to(POINT p)
{
    // The position is held in logical units and mapped at each use, so it follows a change of
    // mapping mode. It moves on even when a null pen draws nothing.
    stroke({to_device(state_.position), to_device(p)}, false);
    state_.position = p;
}

void DeviceContext::polyline(const POINT* points, int count)
{
    if (count < 2)
        return;
    std::vector<POINT> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back(to_device(points[i]));
    stroke(pts, false);
}

void DeviceContext::polygon(const POINT* points, int count)
{
    if (count < 2)
        return;
    std::vector<POINT> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back(to_device(points[i]));
    // The fill comes first so that the outline lies on top of it. With a null brush only the
    // outline is drawn.
    if (auto ink = brush_ink(state_.brush, state_.rop2)) {
        SpanList fill;
        add_polygon_fill(fill, pts.data(), count, state_.poly_fill_mode);
        paint(fill, *ink);
    }
    stroke(pts, true);
}

void DeviceContext::rectangle(const RECT& r)
{
    // The edges are put in order first, so a rectangle given backwards or in a y-up mode is drawn
    // too. For (10, 10, 20, 20) the fill is then 8 by 8 pixels with a pen and 9 by 9 without.
    const RECT d = normalised(to_device(r));
    const GdiPen* pen = gdi_pen(state_.pen);
    const bool no_pen = !pen || (pen->style & PS_STYLE_MASK) == PS_NULL;
    // Without a pen the filled area is one pixel smaller each way, as on Windows.
    const RECT inside = no_pen ? RECT{d.left, d.top, d.right - 1, d.bottom - 1}
                               : RECT{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1};
    if (auto ink = brush_ink(state_.brush, state_.rop2))
        paint(rect_spans(inside), *ink);
    if (no_pen || d.right <= d.left || d.bottom <= d.top)
        return;
    const int style = pen->style & PS_STYLE_MASK;
    const int width = pen_width(*pen);
    // The thin solid frame is built straight from spans, which touch every pixel once, corners
    // included.
    if (width <= 1 && (style == PS_SOLID || style == PS_INSIDEFRAME)) {
        paint(frame_spans(d), pen_ink(*pen));
        return;
    }
    if (style == PS_INSIDEFRAME) {
        // The whole width of the pen lies inside the rectangle: its outer
        // `width` rings of pixels.
        SpanList rings;
        // A pen wider than half the rectangle does no harm: once the edges meet, frame_spans gives
        // nothing. In a rectangle 10 pixels wide, ring 5 and those after it are empty.
        for (int i = 0; i < width; ++i) {
            const SpanList ring = frame_spans(RECT{d.left + i, d.top + i, d.right - i, d.bottom - i});
            for (const RowSpan& s : ring.spans())
                rings.add(s.y, s.x0, s.x1);
        }
        rings.normalise();
        paint(rings, pen_ink(*pen));
        return;
    }
    // Right and bottom are exclusive, so the path runs through the last pixels inside them. Wide
    // and styled pens come this way.
    stroke({{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}},
           true);
}

void DeviceContext::ellipse(const RECT& r)
{
    const RECT d = normalised(to_device(r));
    const GdiPen* pen = gdi_pen(state_.pen);
    const bool no_pen = !pen || (pen->style & PS_STYLE_MASK) == PS_NULL;
    if (no_pen) {
        // One pixel less on the right and at the bottom, in keeping with a rectangle drawn without
        // a pen.
        if (auto ink = brush_ink(state_.brush, state_.rop2))
            paint(ellipse_spans(RECT{d.left, d.top, d.right - 1, d.bottom - 1}, 0).interior, *ink);
        return;
    }
    const int width = pen_width(*pen);
    EllipseSpans e = ellipse_spans(d, width);
    if ((pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME && width > 1) {
        // The band of a wide pen is centred on the path: the path shrinks, a
        // pixel a side at a time, until the band stays inside the bounding box.
        auto fits = [&](const SpanList& band) {
            return std::all_of(band.spans().begin(), band.spans().end(), [&](const RowSpan& s) {
                return s.y >= d.top && s.y < d.bottom && s.x0 >= d.left && s.x1 <= d.right;
            });
        };
        // Gives up after as many steps as the pen is wide. The whole result is computed again each
        // time, so that the interior shrinks together with the band.
        for (int inset = 1; inset <= width && !fits(e.outline); ++inset)
            e = ellipse_spans(RECT{d.left + inset, d.top + inset, d.right - inset, d.bottom - inset}, width);
    }
    if (auto ink = brush_ink(state_.brush, state_.rop2))
        paint(e.interior, *ink);
    paint(e.outline, pen_ink(*pen));
}

void DeviceContext::arc(const RECT& r, POINT start, POINT end)
{
    const GdiPen* pen = gdi_pen(state_.pen);
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL)
        return;
    paint(arc_spans(to_device(r), to_device(start), to_device(end), pen_width(*pen)), pen_ink(*pen));
}

void DeviceContext::fill_rect(const RECT& r, HBRUSH brush)
{
    // Copies the brush whatever mix mode is set in the context; the pen and its outline play no
    // part.
    if (auto ink = brush_ink(brush, R2_COPYPEN))
        paint(rect_spans(to_device(r)), *ink);
}

void DeviceContext::frame_rect(const RECT& r, HBRUSH brush)
{
    if (auto ink = brush_ink(brush, R2_COPYPEN))
        paint(frame_spans(to_device(r)), *ink);
}

void DeviceContext::invert_rect(const RECT& r)
{
    Ink ink;
    // Inverting looks only at the pixels already there, so no colour is set. The same call made
    // twice restores them.
    ink.rop2 = R2_NOT;
    paint(rect_spans(to_device(r)), ink);
}

void DeviceContext::draw_focus_rect(const RECT& r)
{
    // Every other pixel of the frame is inverted, so a second call removes it.
    const SpanList frame = frame_spans(to_device(r));
    SpanList dots;
    for (const RowSpan& s : frame.spans())
        for (int x = s.x0; x < s.x1; ++x)
            if (((x + s.y) & 1) == 0)
                dots.add(s.y, x, x + 1);
    Ink ink;
    ink.rop2 = R2_NOT;
    paint(dots, ink);
}

COLORREF DeviceContext::set_pixel(POINT p, COLORREF c)
{
    const POINT d = to_device(p);
    // Stays invalid unless some target takes the pixel.
    COLORREF result = CLR_INVALID;
    for_each_target([&] {
        PixelBuffer* s = surface();
        const int x = d.x + surface_origin_.x, y = d.y + surface_origin_.y;
        if (!s || !effective_clip().contains(d.x, d.y) || !s->contains(x, y))
            return;
        // Resolved inside the loop because the result depends on the target. What is returned is
        // the colour as stored, which can differ from the one asked for on a surface with fewer
        // colours.
        const Pixel value = s->quantise(resolve(c));
        s->set(x, y, value);
        note_drawn(RECT{x, y, x + 1, y + 1});
        result = colorref_of(value);
    });
    return result;
}

COLORREF DeviceContext::get_pixel(POINT p)
{
    // The picture must be taken before the surface is fetched, as taking it may replace the buffer
    // and sets the origin used below.
    if (kind_ == DcKind::Screen)
        take_screen_picture();
    PixelBuffer* s = surface();
    const POINT d = to_device(p);
    if (!s || !effective_clip().contains(d.x, d.y) ||
        !s->contains(d.x + surface_origin_.x, d.y + surface_origin_.y))
        return CLR_INVALID;
    return colorref_of(s->at(d.x + surface_origin_.x, d.y + surface_origin_.y));
}

void DeviceContext::blit_pattern(const RECT& d, std::uint8_t code, const std::optional<Ink>& pattern)
{
    for_each_target([&] { blit_pattern_on_target(d, code, pattern); });
}

void DeviceContext::blit_pattern_on_target(const RECT& d, std::uint8_t code,
                                           const std::optional<Ink>& pattern)
{
    PixelBuffer* s = surface();
    if (!s)
        return;
    Region clip = effective_clip();
    clip.offset(surface_origin_.x, surface_origin_.y);
    {
        RECT drawn{d.left + surface_origin_.x, d.top + surface_origin_.y, d.right + surface_origin_.x,
                   d.bottom + surface_origin_.y};
        const RECT reach = clip.bounds();
        IntersectRect(&drawn, &drawn, &reach);
        // Reported as changed: the rectangle cut to the bounds of the clip, in surface pixels.
        note_drawn(drawn);
    }
    std::vector<Pixel> pat;
    std::vector<std::uint8_t> keep;
    for (int y = d.top; y < d.bottom; ++y) {
        const int sy = y + surface_origin_.y;
        if (sy < 0 || sy >= s->height())
            continue;
        const int x0 = std::max(d.left + surface_origin_.x, 0),
                  x1 = std::min(d.right + surface_origin_.x, s->width());
        // Called for each run of columns from a up to b, not including b, that the clip leaves on
        // this row; a region with holes gives several.
        clip.clip_span(sy, x0, x1, [&](int a, int b) {
            const int n = b - a;
            Pixel* row = s->row(sy) + a;
            if (!pattern) {
                // The operation does not look at the pattern, so zeros stand in for it. There is
                // no source here either, since pat_blt has turned such operations away.
                pat.assign(n, 0);
                rop3_row(code, row, nullptr, pat.data(), n);
                return;
            }
            pat.resize(n);
            keep.resize(n);
            pattern->row(a, sy, n, pat.data(), keep.data());
            // The pattern is brought to values the surface can hold before the bits are combined;
            // doing it afterwards could give a different result.
            for (Pixel& p : pat)
                p = s->quantise(p);
            // `keep` is zero where the ink leaves the surface alone, as in the gaps of a hatch on
            // a transparent background. Rows without such gaps take the whole-row path.
            if (std::all_of(keep.begin(), keep.end(), [](std::uint8_t k) { return k != 0; })) {
                rop3_row(code, row, nullptr, pat.data(), n);
                return;
            }
            for (int i = 0; i < n; ++i)
                if (keep[i])
                    row[i] = apply_rop3(code, pat[i], 0, row[i]);
        });
    }
}

bool DeviceContext::pat_blt(const RECT& r, DWORD rop)
{
    const std::uint8_t code = rop3_code(rop);
    // An operation that needs a source cannot be done here. Those that need neither source nor
    // pattern, such as BLACKNESS, can.
    if (rop3_uses_source(code))
        return false;
    blit_pattern(normalised(to_device(r)), code, rop3_pattern(code));
    return true;
}

std::optional<Ink> DeviceContext::rop3_pattern(std::uint8_t code)
{
    // No value means that the operation ignores the pattern. That is not the same as a null brush,
    // which still has to give it some bits.
    if (!rop3_uses_pattern(code))
        return std::nullopt;
    std::optional<Ink> pattern = brush_ink(state_.brush, R2_COPYPEN);
    // A null brush paints as black would for the pattern's bits.
    return pattern ? pattern : Ink{};
}

namespace {

// Converts a source row to the destination's kind of pixel: monochrome to
// colour maps black to the text colour and white to the background colour;
// colour to monochrome makes the source's background colour white, all else black.
struct BlitConversion {
    // The colours are resolved once for each target, so that converting a pixel is only a
    // comparison.
    enum class Kind { None, MonoToColour, ColourToMono } kind = Kind::None;
    Pixel text = 0, back = 0, src_back = 0;
    Pixel operator()(Pixel p) const
    {
        switch (kind) {
            case Kind::None: return p;
            case Kind::MonoToColour: return p == kPixelBlack ? text : back;
            case Kind::ColourToMono: return p == src_back ? kPixelWhite : kPixelBlack;
        }
        return p;
    }
};

// The conversion a blit from `src` onto `dst` needs: none between surfaces of
// one kind; the colours come from the context that owns them.
BlitConversion blit_conversion(DeviceContext& dst, const PixelBuffer& ds, DeviceContext& src,
                               const PixelBuffer& ss)
{
    BlitConversion conv;
    if (ss.is_mono() && !ds.is_mono()) {
        conv.kind = BlitConversion::Kind::MonoToColour;
        // The text and background colours come from the destination when colour is added, but the
        // background colour comes from the source when colour is taken away.
        conv.text = dst.resolve(dst.state().text_colour);
        conv.back = dst.resolve(dst.state().bk_colour);
    } else if (!ss.is_mono() && ds.is_mono()) {
        conv.kind = BlitConversion::Kind::ColourToMono;
        conv.src_back = src.resolve(src.state().bk_colour);
    }
    return conv;
}

} // namespace

bool DeviceContext::bit_blt(const RECT& dst, DeviceContext* src, POINT src_origin, DWORD rop)
{
    const std::uint8_t code = rop3_code(rop);
    // Tested before the source context is, so operations such as PATCOPY work with a null source.
    if (!rop3_uses_source(code))
        return pat_blt(dst, rop);
    if (!src)
        return false;
    // There is no endless exchange with stretch_blt: it comes back here only when both sides are
    // in MM_TEXT, and then this branch is not taken.
    if (state_.map_mode != MM_TEXT || src->state_.map_mode != MM_TEXT) {
        // A scale on either side makes the copy a stretch between the sizes
        // the two rectangles come to on their devices.
        const RECT source{src_origin.x, src_origin.y, src_origin.x + (dst.right - dst.left),
                          src_origin.y + (dst.bottom - dst.top)};
        return stretch_blt(dst, src, source, rop);
    }
    // What the source gives is fixed before anything is drawn: a screen
    // source is read from a picture of the screen as it is now.
    if (src->kind_ == DcKind::Screen)
        src->take_screen_picture();
    PixelBuffer* ss = src->surface();
    if (!ss)
        return false;
    const RECT d = to_device(dst);
    if (d.right <= d.left || d.bottom <= d.top)
        return true;
    const POINT sp = src->to_device(src_origin);
    // The source's position, offset and bounds are taken before the loop. When the screen is
    // copied onto itself, source and destination are one context, and for_each_target changes its
    // origin at each turn.
    const POINT src_off = src->surface_origin_;
    // Source bounds in the source's device units: what its surface can give.
    const RECT sb = src->effective_clip_bounds_for_reading();
    const std::optional<Ink> pattern = rop3_pattern(code);
    for_each_target([&] {
        PixelBuffer* ds = surface();
        if (ds)
            copy_rows(d, *ds, *src, *ss, sp, src_off, sb, code, pattern);
    });
    return true;
}

void DeviceContext::copy_rows(const RECT& d, PixelBuffer& dst_surface, DeviceContext& src,
                              const PixelBuffer& ss, POINT sp, POINT src_off, const RECT& sb,
                              std::uint8_t code, const std::optional<Ink>& pattern)
{
    PixelBuffer* ds = &dst_surface;
    const BlitConversion conv = blit_conversion(*this, *ds, src, ss);
    Region clip = effective_clip();
    clip.offset(surface_origin_.x, surface_origin_.y);
    {
        RECT drawn{d.left + surface_origin_.x, d.top + surface_origin_.y, d.right + surface_origin_.x,
                   d.bottom + surface_origin_.y};
        const RECT reach = clip.bounds();
        IntersectRect(&drawn, &drawn, &reach);
        note_drawn(drawn);
    }
    // Source and destination may be the same pixels, and two measures guard against reading what
    // has just been written: the order of the rows here, and the row copy in `srow` for overlap
    // within a row.
    const bool same = ds == &ss;
    const int height = d.bottom - d.top;
    // With the source above the destination, rows go from the bottom up. Copying rows 0 to 9 onto
    // 5 to 14 starts with row 9 to row 14; from the top, row 5 would be overwritten before it was
    // read.
    const bool upward = same && sp.y + src_off.y < d.top + surface_origin_.y;
    std::vector<Pixel> srow, prow;
    std::vector<std::uint8_t> keep;
    for (int k = 0; k < height; ++k) {
        const int j = upward ? height - 1 - k : k; // rows in an order that reads before it overwrites
        const int sy = sp.y + j;
        // Rows the source cannot give are skipped, and the destination keeps its pixels there.
        if (sy < sb.top || sy >= sb.bottom)
            continue;
        const int dy = d.top + j + surface_origin_.y;
        if (dy < 0 || dy >= ds->height())
            continue;
        // Destination x range whose source lies inside the source bounds.
        const int lo = std::max(d.left, d.left + (sb.left - sp.x)),
                  hi = std::min(d.right, d.left + (sb.right - sp.x));
        const int x0 = std::max(lo + surface_origin_.x, 0),
                  x1 = std::min(hi + surface_origin_.x, ds->width());
        clip.clip_span(dy, x0, x1, [&](int a, int b) {
            const int n = b - a;
            Pixel* drow = ds->row(dy) + a;
            // Leads a surface column of the destination back to the matching column of the source:
            // off with our origin and left edge, on with the source's start and offset.
            const int sx = sp.x + (a - surface_origin_.x - d.left) + src_off.x;
            const Pixel* s = ss.row(sy + src_off.y) + sx;
            if (conv.kind != BlitConversion::Kind::None || same) {
                srow.resize(n);
                for (int i = 0; i < n; ++i)
                    srow[i] = conv(s[i]);
                s = srow.data();
            }
            const Pixel* p = nullptr;
            bool all_kept = true;
            if (pattern) {
                prow.resize(n);
                keep.resize(n);
                pattern->row(a, dy, n, prow.data(), keep.data());
                for (Pixel& px : prow)
                    px = ds->quantise(px);
                all_kept = std::all_of(keep.begin(), keep.end(), [](std::uint8_t v) { return v != 0; });
                p = prow.data();
            }
            if (all_kept) {
                rop3_row(code, drow, s, p, n);
            } else {
                for (int i = 0; i < n; ++i)
                    if (keep[i])
                        drow[i] = apply_rop3(code, p[i], s[i], drow[i]);
            }
        });
    }
}

Region DeviceContext::scroll_pixels(const RECT& scroll, const RECT& clip, int dx, int dy)
{
    // Pixels may only come from and go to this area. Scrolled up by 10, an area of rows 0 to 99
    // gets rows 0 to 89 from below, and the result is rows 90 to 99, which have to be painted
    // anew.
    const Region area = Region(normalised(scroll)).intersected(Region(normalised(clip)));
    const Region reach = effective_clip();
    // The source pixels must be visible before the move and their new places visible after it,
    // hence the cut with `reach` on both sides of the offset. Covered parts thus end up in the
    // region returned.
    Region moved = area.intersected(reach);
    moved.offset(dx, dy);
    moved = moved.intersected(area).intersected(reach);
    PixelBuffer* s = surface();
    if (s && !moved.is_empty() && kind_ != DcKind::Screen) {
        // Read the sources first: they overlap what is written. Rows are
        // copied whole; a source outside the surface reads as black.
        const RECT to = moved.bounds();
        // The box the moved pixels come from, in surface pixels: the destination's bounds shifted
        // back by the scroll distance.
        const RECT from{to.left - dx + surface_origin_.x, to.top - dy + surface_origin_.y,
                        to.right - dx + surface_origin_.x, to.bottom - dy + surface_origin_.y};
        const int fw = from.right - from.left, fh = from.bottom - from.top;
        const int sw = s->width(), sh = s->height();
        std::vector<Pixel> source(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh), kPixelBlack);
        for (int y = std::max<int>(from.top, 0); y < std::min<int>(from.bottom, sh); ++y) {
            const int xa = std::max<int>(from.left, 0), xb = std::min<int>(from.right, sw);
            if (xa < xb)
                std::memcpy(&source[static_cast<std::size_t>(y - from.top) * fw + (xa - from.left)],
                            s->row(y) + xa, static_cast<std::size_t>(xb - xa) * sizeof(Pixel));
        }
        // Only the rectangles of the moved region are written, although the buffer holds their
        // whole bounding box, so pixels between them stay as they are.
        for (const RECT& r : moved.rects())
            for (int y = r.top; y < r.bottom; ++y) {
                const int sy = y + surface_origin_.y;
                if (sy < 0 || sy >= sh)
                    continue;
                const int xa = std::max<int>(r.left + surface_origin_.x, 0);
                const int xb = std::min<int>(r.right + surface_origin_.x, sw);
                if (xa < xb)
                    std::memcpy(
                        s->row(sy) + xa,
                        &source[static_cast<std::size_t>(sy - dy - from.top) * fw + (xa - dx - from.left)],
                        static_cast<std::size_t>(xb - xa) * sizeof(Pixel));
            }
        RECT drawn = to;
        OffsetRect(&drawn, surface_origin_.x, surface_origin_.y);
        note_drawn(drawn);
    }
    return Region::combine(area, moved, RegionOp::Diff);
}

// Bounds in device units for reading, with no regard to the clip or to what is covered. A surface
// 200 wide with its origin at x = 30 can be read from -30 up to 170.
RECT DeviceContext::effective_clip_bounds_for_reading()
{
    PixelBuffer* s = surface();
    if (!s)
        return RECT{0, 0, 0, 0};
    if (visible_is_surface_)
        return RECT{0, 0, s->width(), s->height()};
    // A window can be read wherever its surface has pixels.
    return RECT{-surface_origin_.x, -surface_origin_.y, s->width() - surface_origin_.x,
                s->height() - surface_origin_.y};
}

bool DeviceContext::stretch_blt(const RECT& dst, DeviceContext* src, const RECT& src_rect, DWORD rop)
{
    const std::uint8_t code = rop3_code(rop);
    if (!rop3_uses_source(code))
        return pat_blt(dst, rop);
    if (!src)
        return false;
    // Sizes on the devices: a mapping mode may scale or flip either side.
    const RECT dd = to_device(dst), sd = src->to_device(src_rect);
    const int dw = dd.right - dd.left, dh = dd.bottom - dd.top;
    const int sw = sd.right - sd.left, sh = sd.bottom - sd.top;
    const bool unscaled = state_.map_mode == MM_TEXT && src->state_.map_mode == MM_TEXT;
    // An equal size in MM_TEXT needs no scaling, so the plain copy does it. Flipped or scaled
    // copies must stay here.
    if (unscaled && dw == sw && dh == sh && dw > 0 && dh > 0)
        return bit_blt(dst, src, POINT{src_rect.left, src_rect.top}, rop);
    if (src->kind_ == DcKind::Screen)
        src->take_screen_picture();
    PixelBuffer* ss = src->surface();
    if (!ss)
        return false;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return true;
    // Negative extents mirror; each destination pixel takes the source pixel
    // its position scales to, so whole rows and columns repeat or drop out.
    const bool mirror_x = (dw < 0) != (sw < 0), mirror_y = (dh < 0) != (sh < 0);
    const RECT d = normalised(dd);
    const POINT s0{std::min(sd.left, sd.right), std::min(sd.top, sd.bottom)};
    const int W = std::abs(dw), H = std::abs(dh), SW = std::abs(sw), SH = std::abs(sh);
    const RECT sb = src->effective_clip_bounds_for_reading();
    const std::optional<Ink> pattern = rop3_pattern(code);
    // Read the whole source first, so a stretch within one surface reads clean pixels.
    std::vector<Pixel> source(static_cast<std::size_t>(SW) * SH);
    // Marks the source pixels that exist. The others would read as zero, and drawing them would
    // paint pixels the source never had.
    std::vector<std::uint8_t> valid(source.size());
    for (int j = 0; j < SH; ++j)
        for (int i = 0; i < SW; ++i) {
            const int x = s0.x + i, y = s0.y + j;
            const bool ok = x >= sb.left && x < sb.right && y >= sb.top && y < sb.bottom;
            valid[j * SW + i] = ok;
            if (ok)
                source[j * SW + i] = ss->at(x + src->surface_origin_.x, y + src->surface_origin_.y);
        }
    for_each_target([&] {
        PixelBuffer* ds = surface();
        if (!ds)
            return;
        const BlitConversion conv = blit_conversion(*this, *ds, *src, *ss);
        Region clip = effective_clip();
        clip.offset(surface_origin_.x, surface_origin_.y);
        {
            RECT drawn{d.left + surface_origin_.x, d.top + surface_origin_.y, d.right + surface_origin_.x,
                       d.bottom + surface_origin_.y};
            const RECT reach = clip.bounds();
            IntersectRect(&drawn, &drawn, &reach);
            note_drawn(drawn);
        }
        std::vector<Pixel> prow;
        std::vector<std::uint8_t> keep;
        for (int j = 0; j < H; ++j) {
            // Growing 2 rows to 5 reads rows 0, 0, 0, 1, 1; shrinking 5 rows to 2 reads rows 0 and
            // 2. The product is formed in 64 bits, as two large sizes would overflow an int.
            int sj = static_cast<int>(static_cast<long long>(j) * SH / H);
            if (mirror_y)
                sj = SH - 1 - sj;
            const int dy = d.top + j + surface_origin_.y;
            if (dy < 0 || dy >= ds->height())
                continue;
            const int x0 = std::max(d.left + surface_origin_.x, 0),
                      x1 = std::min(d.right + surface_origin_.x, ds->width());
            clip.clip_span(dy, x0, x1, [&](int a, int b) {
                const int n = b - a;
                if (pattern) {
                    prow.resize(n);
                    keep.resize(n);
                    pattern->row(a, dy, n, prow.data(), keep.data());
                }
                Pixel* drow = ds->row(dy) + a;
                for (int k = 0; k < n; ++k) {
                    // The offset is counted from the rectangle's left edge and not from the start
                    // of the run, so the scaling is the same however the clip cuts the row.
                    const int i = a + k - surface_origin_.x - d.left;
                    int si = static_cast<int>(static_cast<long long>(i) * SW / W);
                    // Mirrored after scaling: in a source 4 wide, column 0 becomes column 3.
                    if (mirror_x)
                        si = SW - 1 - si;
                    const std::size_t at = static_cast<std::size_t>(sj) * SW + si;
                    // The destination pixel stays as it is where there is no source pixel or where
                    // the brush leaves a gap.
                    if (!valid[at] || (pattern && !keep[k]))
                        continue;
                    drow[k] =
                        apply_rop3(code, pattern ? ds->quantise(prow[k]) : 0, conv(source[at]), drow[k]);
                }
            });
        }
    });
    return true;
}

} // namespace platform
