// fon_font.cpp: raster-font metrics in Windows' terms and glyph runs from
// the bitmaps the file holds.
#include "platform/fon_font.h"

#include <algorithm>

namespace platform {

namespace {

// Presents a raster font from a file as a RealizedFont, at the size the file gives it. The
// constructor turns the file's header fields into Windows metrics and line positions once, and
// takes nothing from the requested description but underline and strike-out. After that, render
// builds a glyph image for one byte at a time from the shared, unchanged FntFont.
class RasterFont final : public RealizedFont {
public:
    RasterFont(std::shared_ptr<const FntFont> font, const LOGFONT& d) : font_(std::move(font))
    {
        // Read through font_, because the parameter has already been moved from.
        const FntFont& f = *font_;
        face_ = f.face;
        TEXTMETRIC& tm = metrics_;
        tm.tmHeight = f.pix_height;
        tm.tmAscent = f.ascent;
        tm.tmDescent = f.pix_height - f.ascent;
        tm.tmInternalLeading = f.internal_leading;
        tm.tmExternalLeading = f.external_leading;
        tm.tmAveCharWidth = f.avg_width;
        tm.tmMaxCharWidth = f.max_width;
        tm.tmWeight = f.weight;
        tm.tmOverhang = 0;
        tm.tmDigitizedAspectX = f.horiz_res;
        tm.tmDigitizedAspectY = f.vert_res;
        tm.tmFirstChar = static_cast<BYTE>(f.first_char);
        tm.tmLastChar = static_cast<BYTE>(f.last_char);
        // The file counts this from the first character: first 32 and default 96 give 128.
        tm.tmDefaultChar = static_cast<BYTE>(f.first_char + f.default_char);
        tm.tmBreakChar = static_cast<BYTE>(f.first_char + f.break_char);
        tm.tmItalic = f.italic;
        tm.tmUnderlined = f.underline || d.lfUnderline;
        tm.tmStruckOut = f.strike_out || d.lfStrikeOut;
        // In the file, bit 0 set means a variable pitch, as in tmPitchAndFamily.
        tm.tmPitchAndFamily = static_cast<BYTE>(f.pitch_and_family & 0xF1);
        tm.tmCharSet = static_cast<BYTE>(f.charset);
        // The offset stays 1 or 2: a descent of 2 gives 1, a descent of 5 gives 2.
        decorations_.underline_offset = std::max(1, std::min(2, static_cast<int>(tm.tmDescent) - 1));
        decorations_.underline_thickness = 1;
        decorations_.strikeout_offset = std::max(1, (f.ascent - f.internal_leading) / 3);
        decorations_.strikeout_thickness = 1;
    }

protected:
    GlyphImage render(unsigned char byte) override
    {
        const FntFont& f = *font_;
        int index = byte - f.first_char;
        // A byte outside the range must not index the table, so it takes the default glyph, whose
        // index is already relative.
        if (byte < f.first_char || byte > f.last_char)
            index = f.default_char;
        GlyphImage g;
        if (index < 0 || index >= static_cast<int>(f.glyphs.size()))
            return g; // a default outside the range
        const FntGlyph& glyph = f.glyphs[static_cast<std::size_t>(index)];
        g.advance = glyph.width;
        AppendInkRuns(g, glyph.ink.data(), glyph.width, f.pix_height, 0, -f.ascent);
        return g;
    }

private:
    std::shared_ptr<const FntFont> font_;
};

} // namespace

std::unique_ptr<RealizedFont> MakeRasterFont(std::shared_ptr<const FntFont> font, const LOGFONT& description)
{
    // A null font yields null here, since the constructor dereferences it at once.
    if (!font)
        return nullptr;
    return std::make_unique<RasterFont>(std::move(font), description);
}

} // namespace platform
