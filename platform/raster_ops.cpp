// raster_ops.cpp: row loops for raster operations, with fast paths for the
// operations that fill, copy and mask.
#include "platform/raster_ops.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Combines rows of pixels with a raster operation, ternary in the first function and binary in the
// second. Each one switches on the operation, handles common ones with a direct loop or block
// copy, and leaves the rest to the per-pixel truth-table helpers. Both paths must give the same
// pixels for a given code.
void rop3_row(std::uint8_t code, Pixel* d, const Pixel* s, const Pixel* p, int n)
{
    switch (code) {
        case 0x00: // BLACKNESS
            std::fill(d, d + n, kPixelBlack);
            return;
        case 0xFF: // WHITENESS
            std::fill(d, d + n, kPixelWhite);
            return;
        case 0xCC: // SRCCOPY
            // memmove, because source and destination may be overlapping parts of one row, as when
            // scrolling.
            std::memmove(d, s, sizeof(Pixel) * static_cast<std::size_t>(n));
            return;
        case 0xF0: // PATCOPY
            std::memcpy(d, p, sizeof(Pixel) * static_cast<std::size_t>(n));
            return;
        case 0x88: // SRCAND
            for (int i = 0; i < n; ++i)
                d[i] &= s[i];
            return;
        case 0xEE: // SRCPAINT
            for (int i = 0; i < n; ++i)
                d[i] |= s[i];
            return;
        case 0x66: // SRCINVERT
            for (int i = 0; i < n; ++i)
                d[i] ^= s[i];
            return;
        case 0x55: // DSTINVERT
            // The complement also sets bits outside the pixel mask, so they are cleared again.
            for (int i = 0; i < n; ++i)
                d[i] = ~d[i] & kPixelMask;
            return;
        case 0x5A: // PATINVERT
            for (int i = 0; i < n; ++i)
                d[i] ^= p[i];
            return;
        case 0x33: // NOTSRCCOPY
            for (int i = 0; i < n; ++i)
                d[i] = ~s[i] & kPixelMask;
            return;
        default: break;
    }
    // A null operand reads as 0, which cannot affect the result if the code ignores that operand.
    for (int i = 0; i < n; ++i)
        d[i] = apply_rop3(code, p ? p[i] : 0, s ? s[i] : 0, d[i]);
}

// The cases follow from the table mode - 1: mode 7 gives 6, bits 1 and 2, set where exactly one of
// pen and destination is 1, so XOR.
void rop2_row(int mode, Pixel* d, Pixel pen, int n)
{
    switch (mode) {
        case 13: // R2_COPYPEN
            std::fill(d, d + n, pen);
            return;
        case 7: // R2_XORPEN
            for (int i = 0; i < n; ++i)
                d[i] ^= pen;
            return;
        case 11: // R2_NOP
            return;
        case 6: // R2_NOT
            for (int i = 0; i < n; ++i)
                d[i] = ~d[i] & kPixelMask;
            return;
        default: break;
    }
    for (int i = 0; i < n; ++i)
        d[i] = apply_rop2(mode, pen, d[i]);
}

} // namespace platform
