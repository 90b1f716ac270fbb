// png_reader.cpp: PNG decoding through libpng's simplified reader, which
// checks the file and converts every colour type to one pixel layout.
#include "platform/png_reader.h"

#include <png.h>

namespace platform {
namespace {
// Larger images than this are not resources of ours; refusing them bounds memory.
constexpr png_uint_32 kMaxSide = 8192;
} // namespace

std::optional<DecodedImage> DecodePng(std::span<const BYTE> file)
{
    if (file.empty())
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian words read as 0xAARRGGBB
    DecodedImage out;
    // The header's bit depth and colour type (the first chunk, checked by
    // the reader above): 1-bit grey is how our monochrome bitmaps are kept.
    out.one_bit = file.size() > 25 && file[24] == 1 && file[25] == 0;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.argb.resize(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, out.argb.data(), static_cast<png_int_32>(image.width * 4),
                               nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

} // namespace platform
