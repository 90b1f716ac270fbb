// freetype_font.cpp: the FreeType library, the face metrics in Windows'
// terms (cell height from the OS/2 Windows ascent and descent) and glyph
// rendering.
#include "platform/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/cp1252.h"

namespace platform {

namespace {

// Opens a font file with FreeType and presents it as a RealizedFont with Windows-style metrics and
// one-bit glyphs. MakeOutlineFont opens the face and gives it to an OutlineFont, whose constructor
// fixes the pixel size and works out the text metrics and the underline and strike-out positions.
// After that, render turns single bytes into ink runs at that size. All fonts share one FreeType
// library, but each owns its face, because the pixel size is state held in the face.
FT_Library library()
{
    // Initialised once, and a failure is remembered as null. The library is never shut down, so a
    // font destroyed late in the process can still release its face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        // Pin the bytecode interpreter whatever FREETYPE_PROPERTIES says.
        FT_UInt version = TT_INTERPRETER_VERSION_40;
        FT_Property_Set(l, "truetype", "interpreter-version", &version);
        return l;
    }();
    return lib;
}

// Converts font units to whole pixels, rounding to the nearest: 1000 units at 12 pixels per em of
// 2048 units is 5.86, giving 6. Negative distances round the same way.
long scale(long font_units, long pixels, long units_per_em)
{
    return std::lround(static_cast<double>(font_units) * pixels / units_per_em);
}

// The average character width as Windows reports it (tmAveCharWidth): the
// advances of the lower-case letters and the space, weighted by how often
// they occur in English text (the weights sum to 1000), in font units. The
// free faces' own average field counts every glyph they hold instead, which
// comes out wider. Zero when the face lacks a letter.
long weighted_average_width(FT_Face face)
{
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    long total = 0;
    for (int i = 0; i < 27; ++i) {
        const FT_ULong code = i < 26 ? static_cast<FT_ULong>('a' + i) : ' ';
        // Index 0 is the missing-glyph slot, so a face without one of these letters makes the
        // whole average zero and the constructor falls back to another width.
        const FT_UInt index = FT_Get_Char_Index(face, code);
        FT_Fixed advance = 0;
        if (!index || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0)
            return 0;
        total += advance * kWeights[i];
    }
    // Adding half the weight sum rounds to the nearest unit instead of cutting off.
    return (total + 500) / 1000;
}

// Owns its FreeType face from construction to destruction. The size set on the face must stay as
// the constructor left it, since the metrics and every later render depend on it.
class OutlineFont final : public RealizedFont {
public:
    OutlineFont(FT_Face face, const LOGFONT& d, const MappedFace& mapped, const FaceFile& file)
        : face_handle_(face), mapping_(mapped.mapping), embolden_(file.embolden), oblique_(file.oblique)
    {
        face_ = file.family.empty() ? mapped.family : file.family;
        const long upem = face->units_per_EM ? face->units_per_EM : 2048;
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        // FreeType marks an absent OS/2 table with version 0xFFFF; the face's general ascender and
        // descender serve then. The descender is negative below the baseline, so it is negated to
        // match usWinDescent.
        long win_ascent = os2 && os2->version != 0xFFFF ? os2->usWinAscent : face->ascender;
        long win_descent = os2 && os2->version != 0xFFFF ? os2->usWinDescent : -face->descender;
        if (win_ascent + win_descent <= 0)
            win_ascent = upem, win_descent = 0;
        const long cell_units = win_ascent + win_descent;

        // Positive heights are cell heights, negative ones em heights.
        const long asked = d.lfHeight == 0 ? kDefaultCellHeight
                                           : std::clamp<long>(d.lfHeight, -kMaxPixelsPerEm, kMaxPixelsPerEm);
        // A cell height is shrunk to an em height. With 2048 units per em and a cell of 1854 + 434
        // units, a height of 20 gives 20 * 2048 / 2288, or 18 pixels per em.
        long ppem = asked > 0 ? std::lround(static_cast<double>(asked) * upem / cell_units) : -asked;
        ppem = std::clamp<long>(ppem, 1, kMaxPixelsPerEm);
        long ascent, descent, internal_leading = -1;
        if (!mapped.raster_sizes.empty()) {
            // A Windows raster face: the size Windows would choose, drawn at
            // its character height, with its cell.
            const RasterSize size = ChooseRasterSize(mapped.raster_sizes, d.lfHeight);
            // Replaces the em size computed above. A request for -12 in MS Sans Serif takes the
            // {13, 11, 2} entry: em 11, ascent 11, descent 2.
            ppem = size.cell - size.internal_leading;
            ascent = size.ascent;
            descent = size.cell - size.ascent;
            internal_leading = size.internal_leading;
        } else if (asked > 0) {
            ascent = std::lround(static_cast<double>(asked) * win_ascent / cell_units);
            // Taking the remainder instead of rounding separately keeps ascent plus descent equal
            // to the height asked for: in the example above, 16 and 4 make 20.
            descent = asked - ascent;
        } else {
            ascent = scale(win_ascent, ppem, upem);
            descent = scale(win_descent, ppem, upem);
        }
        long avg_units = weighted_average_width(face);
        if (avg_units <= 0)
            avg_units =
                os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
        long ppem_x = ppem;
        // A requested width is an average character width, so the horizontal em is solved from it
        // independently of the height. A width of 8 with a 1000-unit average in a 2048-unit em
        // gives 16.
        if (d.lfWidth > 0)
            ppem_x = std::clamp<long>(std::lround(static_cast<double>(d.lfWidth) * upem / avg_units), 1,
                                      kMaxPixelsPerEm);
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(ppem_x), static_cast<FT_UInt>(ppem));

        TEXTMETRIC& tm = metrics_;
        tm.tmHeight = ascent + descent;
        tm.tmAscent = ascent;
        tm.tmDescent = descent;
        // Only the raster branch sets a leading; -1 means it is derived as the cell height less
        // the em height.
        tm.tmInternalLeading =
            internal_leading >= 0 ? internal_leading : std::max<long>(0, tm.tmHeight - ppem);
        long line_gap = 0;
        if (hhea)
            line_gap = hhea->Line_Gap - ((win_ascent + win_descent) - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max<long>(0, scale(line_gap, ppem, upem));
        tm.tmAveCharWidth = std::max<long>(1, scale(avg_units, ppem_x, upem));
        tm.tmMaxCharWidth = std::max<long>(1, scale(face->max_advance_width, ppem_x, upem));
        // Reports the weight asked for, not that of the file found.
        tm.tmWeight = d.lfWeight == FW_DONTCARE ? FW_NORMAL : d.lfWeight;
        tm.tmOverhang = 0;
        tm.tmDigitizedAspectX = 96;
        tm.tmDigitizedAspectY = 96;
        tm.tmFirstChar = 0x1E;
        tm.tmLastChar = 0xFF;
        tm.tmDefaultChar = 0x1F;
        tm.tmBreakChar = 0x20;
        tm.tmItalic = d.lfItalic ? 1 : 0;
        tm.tmUnderlined = d.lfUnderline ? 1 : 0;
        tm.tmStruckOut = d.lfStrikeOut ? 1 : 0;
        const bool fixed = FT_IS_FIXED_WIDTH(face);
        // TMPF_FIXED_PITCH means the opposite of its name: the bit is set for variable-pitch
        // fonts. A face taken by its own name carries FF_DONTCARE, which is zero, and is reported
        // as FF_SWISS.
        tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                                (mapped.family_bits ? mapped.family_bits : FF_SWISS));
        tm.tmCharSet = mapping_ == ByteMapping::Cp1252 ? ANSI_CHARSET : SYMBOL_CHARSET;

        // Underline from the post table, strike-out from OS/2, at least a pixel thick.
        decorations_.underline_thickness =
            std::max<int>(1, static_cast<int>(scale(face->underline_thickness, ppem, upem)));
        // FreeType gives the centre of the underline, negative below the baseline; negating it and
        // taking off half the thickness gives the distance down to its top edge.
        decorations_.underline_offset =
            std::max<int>(1, static_cast<int>(scale(-face->underline_position, ppem, upem)) -
                                 decorations_.underline_thickness / 2);
        // Pulls a deep underline up to at most descent - 1 so that it starts inside the cell, but
        // never closer than one pixel below the baseline.
        decorations_.underline_offset =
            std::min<int>(decorations_.underline_offset, std::max<int>(1, descent - 1));
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            decorations_.strikeout_thickness =
                std::max<int>(1, static_cast<int>(scale(os2->yStrikeoutSize, ppem, upem)));
            decorations_.strikeout_offset = static_cast<int>(scale(os2->yStrikeoutPosition, ppem, upem));
        } else {
            decorations_.strikeout_thickness = decorations_.underline_thickness;
            decorations_.strikeout_offset = static_cast<int>(ascent / 3);
        }
    }

    ~OutlineFont() override { FT_Done_Face(face_handle_); }

protected:
    // Maps the byte to a character, loads and styles its outline, then rasterises it to one bit a
    // pixel. A glyph that fails to load returns the default image; one that fails to render, or
    // has no ink such as a space, still carries its advance.
    GlyphImage render(unsigned char byte) override
    {
        GlyphImage g;
        char32_t code = 0;
        switch (mapping_) {
            case ByteMapping::Cp1252: code = Cp1252ToUnicode(byte); break;
            case ByteMapping::Symbol: code = SymbolByteToUnicode(SymbolTable::Symbol, byte); break;
            case ByteMapping::Wingdings: code = SymbolByteToUnicode(SymbolTable::Wingdings, byte); break;
        }
        // A byte with no character uses glyph 0, the face's own missing-glyph shape.
        const FT_UInt index = code ? FT_Get_Char_Index(face_handle_, code) : 0;
        // Hinting is for monochrome output using the font's own instructions, and embedded bitmaps
        // are refused because slanting and emboldening here work on outlines.
        const FT_Int32 flags = FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_BITMAP;
        if (FT_Load_Glyph(face_handle_, index, flags) != 0)
            return g;
        FT_GlyphSlot slot = face_handle_->glyph;
        if (oblique_)
            FT_GlyphSlot_Oblique(slot);
        if (embolden_)
            FT_GlyphSlot_Embolden(slot);
        // Read after emboldening, which can widen the advance. The value is in 64ths of a pixel,
        // so adding 32 rounds it: 480 (7.5 pixels) becomes 8.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0)
            return g;
        const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        // The buffer is kept between glyphs to reuse its memory; assign resizes and clears it each
        // time.
        mask_.assign(static_cast<std::size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            // Pixels are packed eight to a byte, leftmost in the highest bit: x = 10 is bit 5 of
            // byte 1. Rows are stepped by pitch, as they may be padded beyond the width.
            for (int x = 0; x < w; ++x)
                mask_[static_cast<std::size_t>(y) * w + x] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
        // bitmap_top counts upward from the baseline while rows here run downward, hence the
        // minus: a top of 9 puts the first row at -9.
        AppendInkRuns(g, mask_.data(), w, h, slot->bitmap_left, -slot->bitmap_top);
        return g;
    }

private:
    FT_Face face_handle_;
    ByteMapping mapping_;
    bool embolden_;
    bool oblique_;
    std::vector<std::uint8_t> mask_;
};

} // namespace

// Returns null when the library could not start or the file cannot be opened as a face. On success
// the new font takes over the handle and closes it in its destructor.
std::unique_ptr<RealizedFont> MakeOutlineFont(const LOGFONT& description, const MappedFace& face,
                                              const FaceFile& file)
{
    FT_Library lib = library();
    if (!lib)
        return nullptr;
    FT_Face handle = nullptr;
    if (FT_New_Face(lib, file.path.c_str(), file.index, &handle) != 0)
        return nullptr;
    return std::make_unique<OutlineFont>(handle, description, face, file);
}

} // namespace platform
