// painter.h: paints spans of pixels onto a pixel buffer with an ink (a solid
// colour, a tiled pattern or a hatch) under a binary raster operation, inside
// a clip region. Coordinates here are the buffer's own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi_types.h"
#include "platform/pixel_buffer.h"
#include "platform/rasterizer.h"
#include "platform/region.h"

namespace platform {

// Whether pixel (x, y) of an 8x8 hatch cell is a hatch line (x, y in 0..7).
bool hatch_bit(int style, int x, int y);

struct Ink {
    enum class Kind { Solid, Pattern, Hatch };
    Kind kind = Kind::Solid;
    Pixel colour = 0;                     // solid colour; the lines of a hatch
    const PixelBuffer* pattern = nullptr; // tiled from `origin`
    bool map_mono = false;                // monochrome pattern on colour: 0 -> fore, 1 -> back
    Pixel fore = 0;
    Pixel back = 0;
    int hatch = 0;
    bool transparent_background = false; // a hatch's gaps are left alone
    Pixel background = 0;                // a hatch's gaps when opaque
    POINT origin{0, 0};                  // buffer coordinates of the pattern's (0, 0)
    int rop2 = R2_COPYPEN;

    bool is_solid() const { return kind == Kind::Solid; }
    // The ink's pixels for (x .. x + n - 1, y); `keep` says which to paint
    // (all but a transparent hatch's gaps). keep may be null for opaque inks.
    void row(int x, int y, int n, Pixel* out, std::uint8_t* keep) const;
};

class Painter {
public:
    Painter(PixelBuffer& target, const Region& clip) : target_(target), clip_(clip) {}

    void fill_span(int y, int x0, int x1, const Ink& ink);
    // Paints spans given in device units, moved by `offset` into the buffer.
    void fill_spans(const SpanList& spans, POINT offset, const Ink& ink);
    void plot(int x, int y, const Ink& ink) { fill_span(y, x, x + 1, ink); }

private:
    PixelBuffer& target_;
    const Region& clip_;
    std::vector<Pixel> scratch_;
    std::vector<std::uint8_t> keep_;
};

} // namespace platform
