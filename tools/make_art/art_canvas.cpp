// art_canvas.cpp: writing a canvas as a PNG file.
#include "art_canvas.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace art {

// Turns a Canvas into a PNG file with libpng, one row at a time through a single reused buffer:
// one grey bit a pixel in mono, otherwise four bytes in R, G, B, A order.
bool write_png(const Canvas& c, const std::string& path, bool mono)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must stand before the first write
    // call.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, c.w, c.h, mono ? 1 : 8, mono ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(c.w) * 4);
    for (int y = 0; y < c.h; ++y) {
        // Mono ORs bits into the row, so the bits of the row before must go first.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < c.w; ++x) {
            const Colour p = c.at(x, y);
            if (mono) {
                // White (or clear) is 1, anything dark is 0.
                const int lum = ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
                // The three channels add up to 765 at most: rgb(128, 128, 128) gives exactly 384
                // and becomes 1.
                if (!(p >> 24) || lum >= 384)
                    row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
            } else {
                row[x * 4] = static_cast<png_byte>(p >> 16);
                row[x * 4 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 4 + 2] = static_cast<png_byte>(p);
                row[x * 4 + 3] = static_cast<png_byte>(p >> 24);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may fail to reach the disk only now, so closing decides the result too.
    return std::fclose(f) == 0;
}

} // namespace art
