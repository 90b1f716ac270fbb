// pixel_buffer.h: a rectangle of 32-bit pixels (0x00RRGGBB), the surface every
// bitmap, window and rasteriser operation works on. A monochrome buffer keeps
// one pixel a word too, holding only black (0) or white (0xFFFFFF), so that
// raster operations act on it bit for bit as on a 1-bit bitmap.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

using Pixel = std::uint32_t;

inline constexpr Pixel kPixelBlack = 0x000000;
inline constexpr Pixel kPixelWhite = 0xFFFFFF;
inline constexpr Pixel kPixelMask = 0xFFFFFF;

enum class PixelFormat : std::uint8_t { Rgb32, Mono1 };

class PixelBuffer {
public:
    PixelBuffer() = default;
    // Width and height below 0 count as 0; the pixels start as `fill`.
    PixelBuffer(int width, int height, PixelFormat format, Pixel fill = kPixelBlack);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    bool is_mono() const { return format_ == PixelFormat::Mono1; }
    bool is_empty() const { return width_ == 0 || height_ == 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    // Unchecked access: callers clip first.
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) { row(y)[x] = p; }

    // Reduces a colour to what this buffer can hold: a monochrome buffer keeps
    // white for light colours and black for dark ones.
    Pixel quantise(Pixel p) const;

    void fill(Pixel p);

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb32;
    std::vector<Pixel> pixels_;
};

// Intensity rule for colours drawn onto a monochrome surface: the weighted
// brightness (30% red, 59% green, 11% blue) at or above half makes white.
Pixel mono_of(Pixel p);

} // namespace platform
