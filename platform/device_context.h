// device_context.h: a device context: the surface it draws on (a memory
// bitmap, a window's pixels, or none for an information context), its
// selected objects, its drawing state with the SaveDC stack, and the drawing
// operations in logical coordinates. Every operation maps to device
// coordinates, clips to the visible area and clip region, then rasterises.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi_objects.h"
#include "platform/painter.h"
#include "platform/rasterizer.h"
#include "platform/region.h"
#include "platform/win_handles.h"

namespace platform {

// Memory: a bitmap. Information: describes the display, draws nothing.
// Window: the pixels of one window. Screen: the whole screen (GetDC(NULL)):
// whatever each part of it shows, top-level windows' surfaces where they are
// and the desktop's own surface elsewhere.
enum class DcKind { Memory, Information, Window, Screen };

// A part of a surface a window or screen context draws on.
struct SurfaceTarget {
    HWND window = nullptr; // the top-level window whose surface it is; null: the desktop's
    POINT origin{0, 0};    // where device (0, 0) lies on that surface
    Region visible;        // device units
};

// The screen as the window layer lays it out: its rectangle, and the
// surfaces showing each part of it, topmost first.
struct ScreenLayout {
    RECT screen{};
    std::vector<SurfaceTarget> targets;
};

// The part of a context that SaveDC keeps and RestoreDC brings back.
struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr; // memory contexts only
    HPALETTE palette = nullptr;
    COLORREF text_colour = RGB(0, 0, 0);
    COLORREF bk_colour = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretch_mode = BLACKONWHITE;
    int poly_fill_mode = ALTERNATE;
    int map_mode = MM_TEXT;
    UINT text_align = 0;
    POINT brush_origin{0, 0}; // device units
    POINT position{0, 0};     // current position, logical units
    POINT window_origin{0, 0};
    POINT viewport_origin{0, 0};
    SIZE window_extent{1, 1}; // logical units that map to viewport_extent device units
    SIZE viewport_extent{1, 1};
    std::optional<Region> clip; // device units; none means no clip region
};

class DeviceContext {
public:
    // A memory context holds the default 1x1 monochrome bitmap until another
    // is selected. An information context describes the display and draws
    // nothing. A window context draws nothing until a surface is attached.
    explicit DeviceContext(DcKind kind);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    DcKind kind() const { return kind_; }
    DcState& state() { return state_; }
    const DcState& state() const { return state_; }

    // A window context draws on the surface of the top-level window with
    // device (0, 0) at `origin` of the surface, limited to `visible` (device
    // units). The window layer sets this; what is drawn marks the surface's
    // changed area for the display.
    void attach_window_surface(HWND top_level, POINT origin, Region visible);
    // How screen contexts find the screen's surfaces (the window layer's).
    static void set_screen_layout(std::function<ScreenLayout()> layout);
    void set_visible_region(Region visible) { visible_ = std::move(visible); }
    const Region& visible_region() const { return visible_; }
    POINT surface_origin() const { return surface_origin_; }
    void* window_owner() const { return window_owner_; }
    void set_window_owner(void* owner) { window_owner_ = owner; }

    // The surface drawn on, or null (information contexts, lost windows). A
    // screen context reads from a picture of the whole screen taken when a
    // blit starts, and draws on each surface in turn.
    PixelBuffer* surface();
    // Whether the surface holds 1-bit pixels (memory context with a monochrome bitmap).
    bool is_mono();

    // Selects an object and returns the one it replaces (null on failure);
    // a region is copied in as the clip region and gives the region result.
    HGDIOBJ select(HGDIOBJ object);
    HGDIOBJ current(GdiKind kind) const;
    int save();              // the new depth, 0 on failure
    bool restore(int which); // which > 0: that depth; < 0: relative to the top

    // Coordinate mapping: (p - window origin) * viewport extent / window
    // extent + viewport origin; MM_TEXT is one logical unit per pixel.
    POINT to_device(POINT p) const;
    POINT to_logical(POINT p) const;
    RECT to_device(const RECT& r) const;
    // Device pixels per logical unit along each axis (signed).
    double scale_x() const;
    double scale_y() const;
    // A length in logical units along x as device pixels, and back.
    int width_to_device(int logical) const;
    int width_to_logical(int device) const;
    int height_to_device(int logical) const;
    int height_to_logical(int device) const;
    // Sets the mapping mode with the extents it brings; false for an unknown mode.
    bool set_map_mode(int mode);
    // Extents; false (nothing changed) when the mode fixes them or a value is 0.
    bool set_window_extent(SIZE extent);
    bool set_viewport_extent(SIZE extent);

    // The area drawing reaches, in device units: the visible area cut by the clip region.
    Region effective_clip();
    // Clip region operations, device units; return the region result.
    int select_clip(const Region* region, RegionOp op, bool copy);
    int intersect_clip(const RECT& device_rect);
    int exclude_clip(const RECT& device_rect);
    int clip_box(RECT& logical_out);

    // The device rectangle a blit may read from this context: the bitmap, or
    // wherever a window's surface has pixels.
    RECT effective_clip_bounds_for_reading();

    // Colour of a COLORREF on this context's surface (palette indexes resolved).
    Pixel resolve(COLORREF c);

    // Drawing, logical units.
    void move_to(POINT p) { state_.position = p; }
    void line_to(POINT p);
    void polyline(const POINT* points, int count);
    void polygon(const POINT* points, int count);
    void rectangle(const RECT& r);
    void ellipse(const RECT& r);
    void arc(const RECT& r, POINT start, POINT end);
    void fill_rect(const RECT& r, HBRUSH brush);
    void frame_rect(const RECT& r, HBRUSH brush);
    void invert_rect(const RECT& r);
    void draw_focus_rect(const RECT& r);
    COLORREF set_pixel(POINT p, COLORREF c);
    COLORREF get_pixel(POINT p);
    bool pat_blt(const RECT& r, DWORD rop);
    bool bit_blt(const RECT& dst, DeviceContext* src, POINT src_origin, DWORD rop);
    bool stretch_blt(const RECT& dst, DeviceContext* src, const RECT& src_rect, DWORD rop);
    // Moves the pixels of `scroll` by (dx, dy), all in device units, drawing
    // only inside `clip` and where the context reaches; returns the part of
    // scroll and clip that no moved pixel covered (its source lay outside or
    // out of reach), which the caller repaints.
    Region scroll_pixels(const RECT& scroll, const RECT& clip, int dx, int dy);
    // Paints spans given in device units in one colour, through the clip. Text
    // and its background use it: the binary raster mode does not apply to text.
    void paint_solid(const SpanList& device_spans, COLORREF colour);

private:
    void replace_reference(HGDIOBJ& slot, HGDIOBJ object);
    // Runs a drawing step once, or for a screen context once on each surface
    // showing part of the screen, attached in turn.
    template <typename F>
    void for_each_target(F&& draw);
    // Takes the picture of the screen that a screen context reads from.
    void take_screen_picture();
    // Tells the display which part of a window surface changed (surface units).
    void note_drawn(const RECT& surface_rect);
    // MM_ISOTROPIC keeps one scale on both axes: the larger viewport extent shrinks.
    void make_isotropic();
    // A pen's width on the device: zero is one pixel whatever the scale.
    int pen_width(const GdiPen& pen) const;
    Ink pen_ink(const GdiPen& pen);
    std::optional<Ink> brush_ink(HBRUSH brush, int rop2);
    // The selected brush's ink when the ROP3 reads the pattern (a null brush
    // paints as the default ink); none when it does not.
    std::optional<Ink> rop3_pattern(std::uint8_t code);
    // Strokes the path through `points` (device units) with the selected pen.
    void stroke(const std::vector<POINT>& points, bool closed);
    void paint(const SpanList& spans, const Ink& ink);
    // Fills a device rectangle with the pattern of a brush under a ROP3.
    void blit_pattern(const RECT& device_rect, std::uint8_t code, const std::optional<Ink>& pattern);
    void blit_pattern_on_target(const RECT& device_rect, std::uint8_t code,
                                const std::optional<Ink>& pattern);
    // The rows of a blit onto the surface drawn on now, from a source surface
    // whose device (0, 0) lies at src_off; sb bounds what the source gives.
    void copy_rows(const RECT& device_rect, PixelBuffer& dst_surface, DeviceContext& src,
                   const PixelBuffer& ss, POINT sp, POINT src_off, const RECT& sb, std::uint8_t code,
                   const std::optional<Ink>& pattern);

    DcKind kind_;
    DcState state_;
    std::vector<DcState> saved_;
    HWND target_window_ = nullptr; // window contexts, and a screen context's current target
    bool target_attached_ = false; // a screen context is drawing on one of its targets
    PixelBuffer screen_picture_;   // screen contexts: what the screen showed when last read
    POINT surface_origin_{0, 0};
    Region visible_;
    bool visible_is_surface_ = true; // memory contexts: the whole bitmap
    void* window_owner_ = nullptr;
};

// The table of live device contexts behind HDC values.
HDC register_dc(std::unique_ptr<DeviceContext> dc);
DeviceContext* dc_from_handle(HDC dc);
bool delete_dc(HDC dc);
int live_dc_count();
// Deletes every device context (a fresh start in tests).
void delete_every_dc();

} // namespace platform
