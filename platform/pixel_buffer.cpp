// pixel_buffer.cpp: storage and colour reduction of pixel buffers.
#include "platform/pixel_buffer.h"

#include <algorithm>

namespace platform {

// Holds pixels row after row in one array, passing fill colours through quantise so that a
// monochrome buffer gets only black or white.
PixelBuffer::PixelBuffer(int width, int height, PixelFormat format, Pixel fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format)
{
    if (width_ == 0 || height_ == 0)
        width_ = height_ = 0;
    pixels_.assign(static_cast<std::size_t>(width_) * height_, quantise(fill));
}

Pixel mono_of(Pixel p)
{
    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The weights add up to 100, hence 128 * 100: pure green gives 255 * 59 = 15045 and turns
    // white.
    return r * 30 + g * 59 + b * 11 >= 128 * 100 ? kPixelWhite : kPixelBlack;
}

Pixel PixelBuffer::quantise(Pixel p) const { return is_mono() ? mono_of(p) : (p & kPixelMask); }

void PixelBuffer::fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), quantise(p)); }

} // namespace platform
