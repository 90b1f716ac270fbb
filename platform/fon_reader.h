// fon_reader.h: Windows bitmap-font files (.FON): a DOS stub leading to a
// 16-bit "NE" executable whose resources hold one or more raster fonts in the
// FNT 2.0 or 3.0 layout. The reader trusts nothing in the file: every offset
// and count is checked against the bytes it points into before use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One glyph of a raster font: `width` x the font's pixel height, row-major,
// one byte a pixel (1 = ink).
struct FntGlyph {
    int width = 0;
    std::vector<std::uint8_t> ink;
};

// One raster font, with the header fields the text layer needs.
struct FntFont {
    int version = 0x300; // 0x200 or 0x300
    std::string face;
    std::string copyright;
    int points = 0;
    int vert_res = 96;
    int horiz_res = 96;
    int ascent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    int weight = 400;
    int charset = 0;
    int pix_width = 0;  // 0 for a proportional font
    int pix_height = 0; // every glyph's height
    int pitch_and_family = 0;
    int avg_width = 0;
    int max_width = 0;
    int first_char = 0;
    int last_char = 0;
    int default_char = 0; // relative to first_char
    int break_char = 0;   // relative to first_char
    // last_char - first_char + 1 glyphs, for bytes first_char..last_char.
    std::vector<FntGlyph> glyphs;
};

struct FonReadResult {
    std::vector<FntFont> fonts;
    std::string error; // empty when the file was read
    bool ok() const { return error.empty(); }
};

// Reads every raster font of a FON image. A file that is not a FON file, or
// whose structure points outside itself, gives an error naming the fault and
// no fonts.
[[nodiscard]] FonReadResult ReadFonImage(std::span<const std::uint8_t> bytes);

// Reads one FNT resource (the bytes of that resource alone).
[[nodiscard]] FonReadResult ReadFntResource(std::span<const std::uint8_t> bytes);

// Limits beyond which a font is taken for damaged: no screen font is larger.
inline constexpr int kFntMaxPixelHeight = 512;
inline constexpr int kFntMaxGlyphWidth = 1024;
inline constexpr int kFntMaxFaceLength = 31; // a face name fits LOGFONT's 32 bytes
