// text_canvas.h: helpers of the text tests: fonts made from a few fields,
// the ink of a canvas as a set of points, and glyphs rendered straight
// through FreeType as the reference a drawn glyph is checked against.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "platform/gdi_text.h"
#include "support/gdi_canvas.h"

namespace text_test {

using Points = std::set<std::pair<int, int>>;

inline HFONT make_font(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE charset = ANSI_CHARSET)
{
    LOGFONT d{};
    d.lfHeight = height;
    d.lfWeight = weight;
    d.lfCharSet = charset;
    std::strncpy(d.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&d);
}

// Pixels of the canvas that are not `background`.
inline Points ink(const gdi_test::Canvas& c, COLORREF background = gdi_test::kWhite)
{
    Points out;
    const std::vector<COLORREF> px = c.pixels();
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (px[static_cast<std::size_t>(y) * c.width() + x] != background)
                out.insert({x, y});
    return out;
}

inline Points shifted(const Points& p, int dx, int dy)
{
    Points out;
    for (auto [x, y] : p)
        out.insert({x + dx, y + dy});
    return out;
}

inline RECT bounds(const Points& p)
{
    RECT r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (auto [x, y] : p) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
    }
    return r;
}

// The ink of one glyph as FreeType renders it on its own (monochrome
// hinting), placed with its origin at (x, baseline). `glyph_index` chooses
// by index instead of by character (raster font files).
inline Points freetype_glyph(const std::string& path, long face_index, int ppem, unsigned long code, int x,
                             int baseline, bool glyph_index = false)
{
    Points out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), face_index, &face) == 0) {
        if (FT_IS_SCALABLE(face))
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
        else
            FT_Select_Size(face, 0);
        const FT_UInt index = glyph_index ? static_cast<FT_UInt>(code) : FT_Get_Char_Index(face, code);
        const FT_Int32 flags = FT_IS_SCALABLE(face)
                                   ? FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_BITMAP
                                   : FT_LOAD_DEFAULT;
        if (FT_Load_Glyph(face, index, flags) == 0 &&
            (face->glyph->format == FT_GLYPH_FORMAT_BITMAP ||
             FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0)) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                    if ((bm.buffer[r * bm.pitch + c / 8] >> (7 - c % 8)) & 1)
                        out.insert({x + face->glyph->bitmap_left + static_cast<int>(c),
                                    baseline - face->glyph->bitmap_top + static_cast<int>(r)});
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

} // namespace text_test
