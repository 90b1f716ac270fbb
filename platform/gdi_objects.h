// gdi_objects.h: the drawing objects behind GDI handles (pens, brushes,
// bitmaps, regions, palettes, fonts), the stock objects, and the reference
// counts that keep an object alive while a device context still holds it.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi_types.h"
#include "platform/pixel_buffer.h"
#include "platform/region.h"

namespace platform {

class DeviceContext;

enum class GdiKind : unsigned { Pen = 1, Brush = 2, Bitmap = 3, Region = 4, Palette = 5, Font = 6 };

class GdiObject {
public:
    explicit GdiObject(GdiKind kind) : kind_(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    GdiKind kind() const { return kind_; }
    bool is_stock() const { return stock_; }

private:
    friend class GdiObjectTable;
    GdiKind kind_;
    bool stock_ = false;
    int references_ = 0;          // selections into contexts and saved context states
    bool delete_pending_ = false; // DeleteObject came while it was referenced
};

struct GdiPen : GdiObject {
    GdiPen(int style, int width, COLORREF colour)
        : GdiObject(GdiKind::Pen), style(style), width(width), colour(colour)
    {
    }
    int style; // PS_SOLID, PS_DASH, ...
    int width; // 0 and 1 both draw one-pixel lines
    COLORREF colour;
};

struct GdiBrush : GdiObject {
    GdiBrush(UINT style, COLORREF colour, int hatch)
        : GdiObject(GdiKind::Brush), style(style), colour(colour), hatch(hatch)
    {
    }
    UINT style; // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN
    COLORREF colour;
    int hatch;
    PixelBuffer pattern; // for BS_PATTERN: a copy of the bitmap the brush was made from
};

struct GdiBitmap : GdiObject {
    GdiBitmap(int width, int height, PixelFormat format)
        : GdiObject(GdiKind::Bitmap), pixels(width, height, format)
    {
    }
    PixelBuffer pixels;
    DeviceContext* selected_into = nullptr; // a bitmap sits in one memory context at most
};

struct GdiRegion : GdiObject {
    GdiRegion() : GdiObject(GdiKind::Region) {}
    Region region;
};

struct GdiPalette : GdiObject {
    GdiPalette() : GdiObject(GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// Fonts are filled in by the text layer; the drawing layer only keeps them
// selectable. A stock font remembers which one it is.
struct GdiFont : GdiObject {
    GdiFont() : GdiObject(GdiKind::Font) {}
    int stock_id = -1;
};

// The table of live objects, kept in the platform's handle table.
class GdiObjectTable {
public:
    static HGDIOBJ add(std::unique_ptr<GdiObject> object);
    static GdiObject* get(HGDIOBJ handle);
    template <typename T>
    static T* get_as(HGDIOBJ handle, GdiKind kind)
    {
        GdiObject* o = get(handle);
        return o && o->kind() == kind ? static_cast<T*>(o) : nullptr;
    }
    // Deletes the object, or marks it to be deleted when its last reference
    // goes. Stock objects are never deleted. False for a handle that is not live.
    static bool remove(HGDIOBJ handle);
    static void add_reference(HGDIOBJ handle);
    static void release_reference(HGDIOBJ handle);
    static HGDIOBJ stock(int index);
    // The 1x1 monochrome bitmap that a new memory context holds.
    static HBITMAP default_bitmap();
    // Live objects made by the program (stock objects not counted).
    static int live_count();
    // Adds an object that is never deleted and not counted (stock and system
    // colour brushes).
    static HGDIOBJ add_stock(std::unique_ptr<GdiObject> object);
    // Makes an object of the program's one that lasts the process like a
    // stock object (the frames' own fonts).
    static void keep_for_process(HGDIOBJ handle);
    // Objects that last the process (stock and kept ones).
    static int stock_count();
    // Deletes every object that is not stock, whatever holds it; for a fresh
    // start in tests, after every device context is gone.
    static void reset();
};

inline GdiPen* gdi_pen(HGDIOBJ h) { return GdiObjectTable::get_as<GdiPen>(h, GdiKind::Pen); }
inline GdiBrush* gdi_brush(HGDIOBJ h) { return GdiObjectTable::get_as<GdiBrush>(h, GdiKind::Brush); }
inline GdiBitmap* gdi_bitmap(HGDIOBJ h) { return GdiObjectTable::get_as<GdiBitmap>(h, GdiKind::Bitmap); }
inline GdiRegion* gdi_region(HGDIOBJ h) { return GdiObjectTable::get_as<GdiRegion>(h, GdiKind::Region); }
inline GdiPalette* gdi_palette(HGDIOBJ h) { return GdiObjectTable::get_as<GdiPalette>(h, GdiKind::Palette); }
inline GdiFont* gdi_font(HGDIOBJ h) { return GdiObjectTable::get_as<GdiFont>(h, GdiKind::Font); }

// Colour conversion between COLORREF (0x00bbggrr) and pixels (0x00rrggbb).
constexpr Pixel pixel_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF colorref_of(Pixel p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

} // namespace platform
