// png_reader.h: PNG files (the program's bitmap, icon and cursor resources)
// decoded into 32-bit pixels with their alpha, through libpng.
#pragma once

#include "platform/win_types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // rows top to bottom, 0xAARRGGBB
    bool one_bit = false;            // a 1-bit grey file: a monochrome picture
};

// The image, or nothing when the bytes are not a whole, sound PNG file.
std::optional<DecodedImage> DecodePng(std::span<const BYTE> file);

} // namespace platform
