// realized_font.cpp: the conversion of glyph masks into pixel runs.
#include "platform/realized_font.h"

#include <algorithm>

namespace platform {

// Scans a row-major mask and appends each unbroken stretch of nonzero pixels in a row to the glyph
// as one run, so the row 0 1 1 0 with left 5 gives a run from 6 to 8, end excluded. Runs already
// in the glyph stay, and its box grows to hold both.
void AppendInkRuns(GlyphImage& glyph, const std::uint8_t* mask, int width, int height, int left, int top)
{
    int min_x = glyph.width > 0 ? glyph.left : 0, max_x = glyph.width > 0 ? glyph.left + glyph.width : 0;
    int min_y = glyph.height > 0 ? glyph.top : 0, max_y = glyph.height > 0 ? glyph.top + glyph.height : 0;
    // A box without width or height counts as no ink yet, so its zeros do not pull the new box
    // towards the pen position.
    bool any = glyph.width > 0 && glyph.height > 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = mask + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && row[x])
                ++x;
            glyph.runs.push_back({top + y, left + start, left + x});
            if (!any) {
                min_x = left + start, max_x = left + x, min_y = top + y, max_y = top + y + 1;
                any = true;
            } else {
                min_x = std::min(min_x, left + start);
                max_x = std::max(max_x, left + x);
                min_y = std::min(min_y, top + y);
                max_y = std::max(max_y, top + y + 1);
            }
        }
    }
    if (any) {
        glyph.left = min_x;
        glyph.top = min_y;
        glyph.width = max_x - min_x;
        glyph.height = max_y - min_y;
    }
}

} // namespace platform
