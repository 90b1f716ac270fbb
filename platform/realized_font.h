// realized_font.h: a font made ready to draw at one size: its metrics and the
// aliased bitmap of each byte's glyph, made on first use and kept. Outline
// faces (freetype_font.h) and bitmap fonts from font files (fon_font.h) both
// take this shape, so text drawing does not care where a glyph came from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi_text.h"
#include "platform/rasterizer.h"

namespace platform {

// One glyph: its ink as runs of pixels, relative to the pen position on the
// baseline (x to the right, y downward), and the advance to the next glyph.
struct GlyphImage {
    std::vector<RowSpan> runs;
    int advance = 0;
    // The bounding box of the runs (top is negative above the baseline); all
    // zero for a glyph without ink.
    int left = 0, top = 0, width = 0, height = 0;
};

// Lines the font adds for underline and strike-out, in pixels: the distance
// of each line's top below (underline) or above (strike-out) the baseline.
struct DecorationMetrics {
    int underline_offset = 1;
    int underline_thickness = 1;
    int strikeout_offset = 3;
    int strikeout_thickness = 1;
};

class RealizedFont {
public:
    virtual ~RealizedFont() = default;
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const TEXTMETRIC& metrics() const { return metrics_; }
    const DecorationMetrics& decorations() const { return decorations_; }
    // The face the font was made from, as found.
    const std::string& face() const { return face_; }

    const GlyphImage& glyph(unsigned char byte)
    {
        std::unique_ptr<GlyphImage>& slot = glyphs_[byte];
        if (!slot)
            slot = std::make_unique<GlyphImage>(render(byte));
        return *slot;
    }
    int advance(unsigned char byte) { return glyph(byte).advance; }

protected:
    RealizedFont() = default;
    // Makes the glyph of a byte; called once per byte.
    virtual GlyphImage render(unsigned char byte) = 0;

    TEXTMETRIC metrics_{};
    DecorationMetrics decorations_;
    std::string face_;

private:
    std::array<std::unique_ptr<GlyphImage>, 256> glyphs_;
};

// Turns a row-major ink mask (1 = ink) into a glyph's runs, with the mask's
// top-left pixel at (left, top) from the pen position.
void AppendInkRuns(GlyphImage& glyph, const std::uint8_t* mask, int width, int height, int left, int top);

} // namespace platform
