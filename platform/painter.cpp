// painter.cpp: span painting. Solid inks go straight to the raster-operation
// row loops; patterns and hatches are expanded into a scratch row first.
#include "platform/painter.h"

#include "platform/raster_ops.h"

#include <algorithm>

namespace platform {

// Paints horizontal spans into a pixel buffer. Painter::fill_span cuts a span to the buffer and
// the clip region; a solid ink then goes directly to the row operation, while Ink::row writes
// other inks into scratch rows of pixels and keep flags, which are merged into the target. The
// scratch rows are members, reused from span to span.
bool hatch_bit(int style, int x, int y)
{
    switch (style) {
        case HS_HORIZONTAL: return y == 3;
        case HS_VERTICAL: return x == 3;
        case HS_FDIAGONAL: return x == y;
        case HS_BDIAGONAL: return x + y == 7;
        case HS_CROSS: return x == 3 || y == 3;
        case HS_DIAGCROSS: return x == y || x + y == 7;
        default: return false;
    }
}

namespace {

int wrap(int v, int n)
{
    // The remainder takes the sign of v, so -3 with n = 8 gives -3 and is moved to 5; tiling thus
    // runs on evenly left of and above the origin. n must not be 0.
    const int m = v % n;
    return m < 0 ? m + n : m;
}

} // namespace

void Ink::row(int x, int y, int n, Pixel* out, std::uint8_t* keep) const
{
    switch (kind) {
        case Kind::Solid:
            for (int i = 0; i < n; ++i)
                out[i] = colour;
            break;
        case Kind::Pattern: {
            const int pw = pattern->width(), ph = pattern->height();
            // An empty pattern has no row to read and would make wrap divide by zero.
            if (pw == 0 || ph == 0) {
                for (int i = 0; i < n; ++i)
                    out[i] = back;
                break;
            }
            const Pixel* src = pattern->row(wrap(y - origin.y, ph));
            int px = wrap(x - origin.x, pw);
            for (int i = 0; i < n; ++i) {
                const Pixel p = src[px];
                out[i] = map_mono ? (p == kPixelBlack ? fore : back) : p;
                if (++px == pw)
                    px = 0;
            }
            break;
        }
        case Kind::Hatch: {
            // One row of the 8 x 8 cell, then tiled along the span.
            const int hy = wrap(y - origin.y, 8);
            Pixel cell[8];
            std::uint8_t cell_keep[8];
            for (int hx = 0; hx < 8; ++hx) {
                const bool line = hatch_bit(hatch, hx, hy);
                cell[hx] = line ? colour : background;
                cell_keep[hx] = line || !transparent_background;
            }
            int hx = wrap(x - origin.x, 8);
            for (int i = 0; i < n; ++i) {
                out[i] = cell[hx];
                if (keep)
                    keep[i] = cell_keep[hx];
                hx = (hx + 1) & 7;
            }
            // Returns instead of breaking, as the code after the switch would mark the gaps as
            // painted.
            return;
        }
    }
    if (keep)
        for (int i = 0; i < n; ++i)
            keep[i] = 1;
}

void Painter::fill_span(int y, int x0, int x1, const Ink& ink)
{
    // Rows and columns are cut here because PixelBuffer::row does no checking.
    if (y < 0 || y >= target_.height())
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, target_.width());
    if (x0 >= x1)
        return;
    clip_.clip_span(y, x0, x1, [&](int a, int b) {
        Pixel* d = target_.row(y) + a;
        const int n = b - a;
        if (ink.is_solid()) {
            rop2_row(ink.rop2, d, target_.quantise(ink.colour), n);
            return;
        }
        scratch_.resize(n);
        keep_.resize(n);
        // Passing the clipped start a, not x0, keeps the pattern in step wherever the clip begins.
        ink.row(a, y, n, scratch_.data(), keep_.data());
        if (target_.is_mono())
            for (Pixel& p : scratch_)
                p = target_.quantise(p);
        const bool all = std::find(keep_.begin(), keep_.end(), 0) == keep_.end();
        // Only a plain copy with no gaps can ignore the pixels already there.
        if (all && ink.rop2 == R2_COPYPEN) {
            std::copy(scratch_.begin(), scratch_.end(), d);
            return;
        }
        for (int i = 0; i < n; ++i)
            if (keep_[i])
                d[i] = apply_rop2(ink.rop2, scratch_[i], d[i]);
    });
}

void Painter::fill_spans(const SpanList& spans, POINT offset, const Ink& ink)
{
    for (const RowSpan& s : spans.spans())
        fill_span(s.y + offset.y, s.x0 + offset.x, s.x1 + offset.x, ink);
}

} // namespace platform
