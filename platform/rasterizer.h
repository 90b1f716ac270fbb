// rasterizer.h: turns shapes into the pixels they cover, in device
// coordinates, with GDI's rules: integer coordinates are pixel centres; filled
// shapes take a pixel when its centre, nudged a hair down and to the right, lies
// inside (so left and top edges are in, right and bottom edges out); one-pixel
// lines follow the diamond convention, first pixel in, last pixel out.
// Nothing here clips or colours: callers do that with the spans they get.
#pragma once

#include <cstdlib>
#include <vector>

#include "platform/win_geometry.h"

namespace platform {

struct RowSpan {
    int y;
    int x0; // first pixel
    int x1; // one past the last pixel
};

// Pixels of a shape as row spans. After normalise() the spans are sorted by
// row and x and no pixel appears twice, so a shape built from overlapping
// pieces (a wide polyline, say) is painted once per pixel.
class SpanList {
public:
    void add(int y, int x0, int x1)
    {
        if (x0 < x1)
            spans_.push_back({y, x0, x1});
    }
    void normalise();
    const std::vector<RowSpan>& spans() const { return spans_; }
    bool empty() const { return spans_.empty(); }
    bool contains(int x, int y) const;

private:
    std::vector<RowSpan> spans_;
};

// ceil(n / d) for d > 0, exact for negative n.
constexpr long long ceil_div(long long n, long long d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

// Calls plot(x, y) for each pixel of the one-pixel line from a to b, in order
// from a, leaving out b. A line that passes exactly half-way between two
// pixels takes the upper one (x-major lines) or the left one (y-major lines).
template <typename F>
void cosmetic_line(POINT a, POINT b, F&& plot)
{
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    if (adx >= ady) {
        const int sx = dx < 0 ? -1 : 1;
        for (long long k = 0; k < adx; ++k) {
            // y offset = round(k * dy / adx), halves rounded toward smaller y.
            const long long off = ceil_div(2 * k * dy - adx, 2 * adx);
            plot(static_cast<int>(a.x + sx * k), static_cast<int>(a.y + off));
        }
    } else {
        const int sy = dy < 0 ? -1 : 1;
        for (long long k = 0; k < ady; ++k) {
            const long long off = ceil_div(2 * k * dx - ady, 2 * ady);
            plot(static_cast<int>(a.x + off), static_cast<int>(a.y + sy * k));
        }
    }
}

// A line of a geometric pen `width` pixels wide with round ends: every point
// within width / 2 of the segment. Added to `out` (not normalised).
void add_wide_line(SpanList& out, POINT a, POINT b, int width);

// Interior of a polygon under ALTERNATE (1) or WINDING (2) filling.
void add_polygon_fill(SpanList& out, const POINT* points, int count, int fill_mode);

// Ellipses inscribed in a bounding box whose right and bottom edges are
// exclusive. The one-pixel outline is the ring of the filled ellipse's pixels
// that touch a pixel outside it; a wider pen makes a band `width` pixels wide
// centred on the outline's path. The interior is what lies inside the outline.
struct EllipseSpans {
    SpanList outline;
    SpanList interior;
};
EllipseSpans ellipse_spans(const RECT& box, int pen_width);

// The part of an ellipse outline from the ray through `start` counter-
// clockwise (as seen on the screen) to the ray through `end`; the whole
// outline when both rays coincide.
SpanList arc_spans(const RECT& box, POINT start, POINT end, int pen_width);

} // namespace platform
