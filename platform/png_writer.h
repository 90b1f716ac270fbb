// png_writer.h: writes pixel buffers, bitmaps and the surfaces of device
// contexts as PNG files (8-bit RGB, or 1-bit greyscale for monochrome).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_types.h"
#include "platform/pixel_buffer.h"

namespace platform {
// Writes the buffer; on failure returns false with the reason in `error`
// (when given). A partly written file is removed.
[[nodiscard]] bool write_png(const PixelBuffer& pixels, const std::string& path,
                             std::string* error = nullptr);
// The PNG file of a buffer, in memory; nothing when it is empty or libpng fails.
std::optional<std::vector<std::uint8_t>> encode_png(const PixelBuffer& pixels);
} // namespace platform

// Writes a bitmap; false for a bad handle or a failed write.
[[nodiscard]] bool WriteBitmapPng(HBITMAP bitmap, const char* path);
// Writes what a context draws on: its bitmap, or for a window context the
// area it can reach. False for an information context.
[[nodiscard]] bool WriteDcPng(HDC dc, const char* path);
