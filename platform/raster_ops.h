// raster_ops.h: binary (pen and destination) and ternary (pattern, source and
// destination) raster operations on 32-bit pixels. An operation's code is its
// truth table: bit i of a ROP3 code is the result for P = i>>2&1, S = i>>1&1,
// D = i&1, applied to every bit of the pixel; a ROP2 mode m uses bits of m - 1
// indexed by (P << 1) | D.
#pragma once

#include <cstdint>

#include "platform/pixel_buffer.h"

namespace platform {

inline Pixel apply_rop2(int mode, Pixel pen, Pixel dst)
{
    const unsigned table = static_cast<unsigned>(mode - 1) & 0xF;
    Pixel r = 0;
    if (table & 1)
        r |= ~pen & ~dst;
    if (table & 2)
        r |= ~pen & dst;
    if (table & 4)
        r |= pen & ~dst;
    if (table & 8)
        r |= pen & dst;
    return r & kPixelMask;
}

inline Pixel apply_rop3(std::uint8_t code, Pixel pat, Pixel src, Pixel dst)
{
    Pixel r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1))
            continue;
        r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
    }
    return r & kPixelMask;
}

// The truth-table byte of a full raster-operation code such as SRCCOPY.
constexpr std::uint8_t rop3_code(std::uint32_t rop) { return static_cast<std::uint8_t>(rop >> 16); }
// Whether the result depends on the source, on the pattern.
constexpr bool rop3_uses_source(std::uint8_t c) { return (((c >> 2) ^ c) & 0x33) != 0; }
constexpr bool rop3_uses_pattern(std::uint8_t c) { return (((c >> 4) ^ c) & 0x0F) != 0; }
constexpr bool rop3_uses_destination(std::uint8_t c) { return (((c >> 1) ^ c) & 0x55) != 0; }

// Applies a ROP3 to n pixels of a row. src and pat may be null when the
// operation does not use them. Common operations take a fast path.
void rop3_row(std::uint8_t code, Pixel* dst, const Pixel* src, const Pixel* pat, int n);

// Applies a ROP2 with one pen colour to n pixels of a row.
void rop2_row(int mode, Pixel* dst, Pixel pen, int n);

} // namespace platform
