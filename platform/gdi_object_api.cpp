// gdi_object_api.cpp: the entry points that make, describe and delete pens,
// brushes, bitmaps and palettes.
#include <algorithm>
#include <cstring>

#include "platform/device_context.h"
#include "platform/gdi.h"

using namespace platform;

namespace {

// Compared in make_bitmap with a product formed in 64 bits, so the test itself cannot overflow.
// 16384 by 16384 is exactly 1 << 28 and is still accepted.
constexpr long long kMaxBitmapPixels = 1LL << 28; // refuse sizes no display needs

// Bytes in one row of bitmap bits: rows are padded to 16 bits.
LONG row_bytes(int width, int bits_per_pixel) { return ((width * bits_per_pixel + 15) / 16) * 2; }

// Pixel buffers come in two depths here, so the depth is derived from the format and not stored
// separately.
int bits_per_pixel_of(const PixelBuffer& p) { return p.is_mono() ? 1 : 32; }

// Fills the buffer from caller bits, stopping at the first pixel whose bytes would lie past
// `size`. Pixels after that keep their previous values, which is how SetBitmapBits can update just
// the leading part of a bitmap.
void unpack_bits(PixelBuffer& p, const BYTE* bits, LONG size)
{
    const int bpp = bits_per_pixel_of(p);
    const LONG stride = row_bytes(p.width(), bpp);
    for (int y = 0; y < p.height(); ++y) {
        const BYTE* row = bits + static_cast<long long>(y) * stride;
        for (int x = 0; x < p.width(); ++x) {
            if (bpp == 1) {
                // The offset is computed in 64 bits and tested before the byte is read, so a short
                // buffer is never read beyond its end.
                if (static_cast<long long>(y) * stride + x / 8 >= size)
                    return;
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 7 -
                // 2 = 5.
                p.set(x, y, (row[x / 8] >> (7 - x % 8)) & 1 ? kPixelWhite : kPixelBlack);
            } else {
                if (static_cast<long long>(y) * stride + x * 4 + 3 >= size)
                    return;
                const BYTE* px = row + x * 4;
                // Bytes arrive as blue, green, red, so red moves to bits 16-23. The fourth byte is
                // dropped, though the test above still requires it to be present.
                p.set(x, y, (static_cast<Pixel>(px[2]) << 16) | (px[1] << 8) | px[0]);
            }
        }
    }
}

// The reverse of unpack_bits, returning the number of bytes delivered. For a monochrome bitmap 10
// pixels wide and 2 high the stride is 2 and the full size 4; a smaller `size` cuts the output
// short.
LONG pack_bits(const PixelBuffer& p, BYTE* out, LONG size)
{
    const int bpp = bits_per_pixel_of(p);
    const LONG stride = row_bytes(p.width(), bpp);
    const LONG total = std::min<LONG>(size, stride * p.height());
    // Clearing first matters: the monochrome branch only ORs in white bits, and row padding, the
    // fourth byte of colour pixels and a pixel cut off by `size` are otherwise never written.
    std::memset(out, 0, static_cast<std::size_t>(total));
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Pixel v = p.at(x, y);
            if (bpp == 1) {
                const LONG at = y * stride + x / 8;
                if (at >= total)
                    return total;
                if (v == kPixelWhite)
                    out[at] |= static_cast<BYTE>(0x80 >> (x % 8));
            } else {
                const LONG at = y * stride + x * 4;
                if (at + 3 >= total)
                    return total;
                out[at] = static_cast<BYTE>(v);
                out[at + 1] = static_cast<BYTE>(v >> 8);
                out[at + 2] = static_cast<BYTE>(v >> 16);
            }
        }
    return total;
}

// Every bitmap made here passes these size checks. A negative size fails, but a zero width or
// height gives the shared default bitmap instead of a new one, so callers must be ready to get a
// handle they do not own.
HBITMAP make_bitmap(int width, int height, PixelFormat format)
{
    if (width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return GdiObjectTable::default_bitmap();
    if (static_cast<long long>(width) * height > kMaxBitmapPixels)
        return nullptr;
    return static_cast<HBITMAP>(GdiObjectTable::add(std::make_unique<GdiBitmap>(width, height, format)));
}

} // namespace

HGDIOBJ GetStockObject(int index) { return index < 0 ? nullptr : GdiObjectTable::stock(index); }

BOOL DeleteObject(HGDIOBJ object) { return GdiObjectTable::remove(object) ? TRUE : FALSE; }

DWORD GetObjectType(HGDIOBJ object)
{
    // Contexts are looked up first, through their own function, because they are not kept in the
    // GDI object table. An information context is reported as OBJ_DC.
    if (DeviceContext* dc = dc_from_handle(static_cast<HDC>(object)))
        return dc->kind() == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    GdiObject* o = GdiObjectTable::get(object);
    if (!o)
        return 0;
    switch (o->kind()) {
        case GdiKind::Pen: return OBJ_PEN;
        case GdiKind::Brush: return OBJ_BRUSH;
        case GdiKind::Bitmap: return OBJ_BITMAP;
        case GdiKind::Region: return OBJ_REGION;
        case GdiKind::Palette: return OBJ_PAL;
        case GdiKind::Font: return OBJ_FONT;
    }
    return 0;
}

int GetObject(HGDIOBJ object, int size, LPVOID out)
{
    // Every kind of object answers by the same rule: a null `out` asks for the size of the record,
    // and otherwise at most `size` bytes are copied, so a short buffer receives the front of the
    // record. A zero or negative size copies nothing.
    auto copy_out = [&](const auto& record) -> int {
        if (!out)
            return static_cast<int>(sizeof(record));
        const int n = std::min<int>(size, static_cast<int>(sizeof(record)));
        if (n <= 0)
            return 0;
        std::memcpy(out, &record, static_cast<std::size_t>(n));
        return n;
    };
    // The lookups are tried in turn, each giving null when the object is of another kind. Pen
    // width goes in the x of a POINT, as LOGPEN lays it out, with y left at 0.
    if (const GdiPen* p = gdi_pen(object))
        return copy_out(LOGPEN{static_cast<UINT>(p->style), POINT{p->width, 0}, p->colour});
    if (const GdiBrush* b = gdi_brush(object))
        return copy_out(LOGBRUSH{b->style, b->colour, static_cast<ULONG_PTR>(b->hatch)});
    if (const GdiBitmap* b = gdi_bitmap(object)) {
        const int bpp = bits_per_pixel_of(b->pixels);
        // The bits pointer is null because the pixels are held in the toolkit's own format;
        // callers fetch them with GetBitmapBits. The row size reported is the stride that call
        // uses.
        return copy_out(BITMAP{0, b->pixels.width(), b->pixels.height(), row_bytes(b->pixels.width(), bpp), 1,
                               static_cast<WORD>(bpp), nullptr});
    }
    if (const GdiPalette* p = gdi_palette(object))
        return copy_out(static_cast<WORD>(p->entries.size()));
    return 0;
}

// There is no realized state to reset, so the call only confirms that the handle is a brush or a
// palette.
BOOL UnrealizeObject(HGDIOBJ object) { return gdi_brush(object) || gdi_palette(object) ? TRUE : FALSE; }

HPEN CreatePen(int style, int width, COLORREF colour)
{
    // Only the bits under the style mask are checked, while the full value is stored. A negative
    // width is raised to 0 below rather than refused.
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return nullptr;
    return static_cast<HPEN>(
        GdiObjectTable::add(std::make_unique<GdiPen>(style, std::max(width, 0), colour)));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return static_cast<HBRUSH>(GdiObjectTable::add(std::make_unique<GdiBrush>(BS_SOLID, colour, 0)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    return static_cast<HBRUSH>(GdiObjectTable::add(std::make_unique<GdiBrush>(BS_HATCHED, colour, hatch)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    const GdiBitmap* b = gdi_bitmap(bitmap);
    if (!b)
        return nullptr;
    auto brush = std::make_unique<GdiBrush>(BS_PATTERN, 0, 0);
    // Because of the copy, the bitmap may be changed or deleted afterwards without altering the
    // brush.
    brush->pattern = b->pixels; // the brush keeps its own copy
    return static_cast<HBRUSH>(GdiObjectTable::add(std::move(brush)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    // lbHatch means different things by style: a hatch number for BS_HATCHED, a bitmap handle for
    // BS_PATTERN, and nothing for the others. Delegating to the other creators keeps their checks
    // in force.
    switch (brush->lbStyle) {
        case BS_SOLID: return CreateSolidBrush(brush->lbColor);
        case BS_NULL:
            return static_cast<HBRUSH>(GdiObjectTable::add(std::make_unique<GdiBrush>(BS_NULL, 0, 0)));
        case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
        case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
        default: return nullptr;
    }
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits)
{
    if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32))
        return nullptr;
    HBITMAP h = make_bitmap(width, height, bits_per_pixel == 1 ? PixelFormat::Mono1 : PixelFormat::Rgb32);
    GdiBitmap* b = gdi_bitmap(h);
    // A zero-sized request returns the default bitmap, so the stock test is what keeps caller bits
    // out of an object that others share.
    if (b && bits && !b->is_stock())
        unpack_bits(b->pixels, static_cast<const BYTE*>(bits),
                    row_bytes(width, static_cast<int>(bits_per_pixel)) * height);
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return nullptr;
    // A memory context makes bitmaps like the one it holds (monochrome while it
    // holds its default bitmap); other contexts make colour bitmaps.
    return make_bitmap(width, height, dc->is_mono() ? PixelFormat::Mono1 : PixelFormat::Rgb32);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID out)
{
    const GdiBitmap* b = gdi_bitmap(bitmap);
    // pack_bits converts the size to an unsigned count for its clearing step, so zero and negative
    // sizes have to be turned away here.
    if (!b || !out || size <= 0)
        return 0;
    return pack_bits(b->pixels, static_cast<BYTE*>(out), size);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits)
{
    GdiBitmap* b = gdi_bitmap(bitmap);
    if (!b || !bits || b->is_stock())
        return 0;
    const LONG total = row_bytes(b->pixels.width(), bits_per_pixel_of(b->pixels)) * b->pixels.height();
    // The unsigned size is capped at the largest LONG before the cast; otherwise a huge value
    // would turn negative and win the minimum. The smaller of that and the bitmap's own size is
    // both written and returned.
    const LONG n = std::min<LONG>(total, static_cast<LONG>(std::min<DWORD>(size, 0x7FFFFFFF)));
    unpack_bits(b->pixels, static_cast<const BYTE*>(bits), n);
    return n;
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    if (!palette || palette->palNumEntries == 0)
        return nullptr;
    auto p = std::make_unique<GdiPalette>();
    const PALETTEENTRY* entries = palette->palPalEntry;
    // The entries are copied, so the caller may free the LOGPALETTE at once. The array must really
    // hold palNumEntries items, as the count is taken on trust.
    p->entries.assign(entries, entries + palette->palNumEntries);
    return static_cast<HPALETTE>(GdiObjectTable::add(std::move(p)));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out)
{
    const GdiPalette* p = gdi_palette(palette);
    if (!p)
        return 0;
    // With no buffer the total number of entries is returned, whatever start and count say, so a
    // caller can size its array first.
    if (!out)
        return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    // Both limits apply: a start past the end copies nothing, and a count that runs over is cut at
    // the last entry.
    for (UINT i = start; i < p->entries.size() && n < count; ++i)
        out[n++] = p->entries[i];
    return n;
}

// Picks the entry with the smallest squared distance in red, green and blue. For a grey of 100 and
// entries of grey 0, 128 and 255 the distances are 30000, 2352 and 72075, so index 1 is returned.
// A bad handle gives CLR_INVALID, since 0 is a real index.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour)
{
    const GdiPalette* p = gdi_palette(palette);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    UINT best = 0;
    long best_distance = -1;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        const long dr = e.peRed - GetRValue(colour), dg = e.peGreen - GetGValue(colour),
                   db = e.peBlue - GetBValue(colour);
        const long d = dr * dr + dg * dg + db * db;
        // The negative start value makes the first entry win unconditionally. The strict
        // comparison then keeps the lowest index when two entries are equally near.
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

COLORREF GetNearestColor(HDC h, COLORREF colour)
{
    DeviceContext* dc = dc_from_handle(h);
    // resolve turns the colour into the pixel this context would use, and converting that back
    // shows the caller what would be drawn.
    return dc ? colorref_of(dc->resolve(colour)) : CLR_INVALID;
}

int GdiLiveObjectCount() { return GdiObjectTable::live_count(); }
