// make_fon.cpp: makes a Windows raster-font file (.FON) from a free outline
// face: each size is rendered through the platform's font layer (the same
// fixed, aliased rendering the program draws with) and written as an FNT
// resource.
//
//   make_fon --out FILE --face NAME [--from FACE] [--charset N] [--module NAME]
//            --size HEIGHT[/VERSION] ...
//   make_fon --out FILE --screen-font --size HEIGHT ...
//
// HEIGHT is a cell height in pixels; VERSION is 2 or 3 (the FNT layout,
// 3 by default). --from names the face to render ("Symbol" renders through
// our Symbol table, so byte 0x61 is alpha); --charset is written as the
// fonts' character set.
//
// --screen-font makes the program's own screen font (face "TREL32", symbol
// character set): its lower half holds the printable ASCII characters in
// bold, as plain display text shows; bytes 160 to 255 hold the characters
// 32 to 127 in regular weight (display coding sets bit 7 of a character to
// show it in the font's upper half), 170 and 191 (the placeholders of missing
// words) four pixels larger; bytes 128 to 159 hold the special glyphs of
// kSpecialGlyphs below.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fon_writer.h"
#include "platform/font_cache.h"

using platform::GlyphImage;
using platform::RealizedFont;
using platform::RealizeFont;
using platform::RowSpan;

namespace {

struct Size {
    int height;
    int version;
};

// Where a glyph of the screen font comes from: a byte of a face at a weight
// and a height (relative to the font's), lifted by some pixels; or a blank
// of a width.
struct GlyphSource {
    const char* face; // nullptr: a blank `blank` pixels wide
    unsigned char byte;
    int weight = FW_NORMAL;
    int height_change = 0; // pixels added to the character height
    int lift = 0;          // pixels up
    int blank = 0;
};

// The special glyphs, bytes 128 to 159. Their plain stand-ins (what the
// program writes when a text leaves the screen font) are those of
// ClearDisplayBits in core/display_coding.h.
constexpr GlyphSource kSpecialGlyphs[32] = {
    {"Symbol", 0xD8},                         // 128 negation
    {"Symbol", 0xB7},                         // 129 bullet
    {"Symbol", 0x22},                         // 130 "all" (for all)
    {"Symbol", 0xC6},                         // 131 "none" (empty set)
    {"Symbol", 0xCE},                         // 132 inclusion opener (element of)
    {"Symbol", 0x3D},                         // 133 copula (equals)
    {"Symbol", 0xB9},                         // 134 exception opener (not equal)
    {"Symbol", 0xAE},                         // 135 arrow right
    {"Symbol", 0xBA},                         // 136 identical to
    {"Symbol", 0xCC},                         // 137 subset of
    {"Symbol", 0xC8},                         // 138 union
    {"Symbol", 0xD8, FW_BOLD},                // 139 negation, bold
    {"Symbol", 0xD9},                         // 140 conjunction (and)
    {"Symbol", 0xDA},                         // 141 disjunction (or)
    {"Symbol", 0x63},                         // 142 chi
    {"Symbol", 0xA4},                         // 143 fraction slash
    {"Symbol", 0xB7, FW_BOLD},                // 144 bullet, bold
    {"Symbol", 0xD7},                         // 145 dot operator
    {"MS Sans Serif", 0xB0},                  // 146 degree
    {"Symbol", 0xA2},                         // 147 prime
    {"Symbol", 0xB2},                         // 148 double prime
    {nullptr, 0, FW_NORMAL, 0, 0, 1},         // 149 blank, 1 pixel
    {nullptr, 0, FW_NORMAL, 0, 0, 2},         // 150 blank, 2 pixels
    {nullptr, 0, FW_NORMAL, 0, 0, 3},         // 151 blank, 3 pixels
    {nullptr, 0, FW_NORMAL, 0, 0, 4},         // 152 blank, 4 pixels
    {"MS Sans Serif", 'w', FW_NORMAL, -4, 5}, // 153 Williams mark (raised small w)
    {"MS Sans Serif", 'y', FW_NORMAL, -4, 5}, // 154 Yates mark (raised small y)
    {"Symbol", 0xB4},                         // 155 times
    {"MS Sans Serif", 0xB2},                  // 156 superscript two
    {"Symbol", 0x2D},                         // 157 minus
    {"Symbol", 0x44},                         // 158 Delta
    {"Symbol", 0xA5},                         // 159 infinity
};

GlyphSource screen_glyph_source(int byte)
{
    if (byte < 0x80)
        return {"MS Sans Serif", static_cast<unsigned char>(byte), FW_BOLD};
    if (byte < 0xA0)
        return kSpecialGlyphs[byte - 0x80];
    if (byte == 170 || byte == 191) // from the outline face: the raster one has no size between
        return {"Arial", static_cast<unsigned char>(byte - 0x80), FW_NORMAL, 4};
    return {"MS Sans Serif", static_cast<unsigned char>(byte - 0x80)};
}

int fail(const char* message, const char* detail = "")
{
    std::fprintf(stderr, "make_fon: %s%s\n", message, detail);
    return 1;
}

FntFont render_font(const std::string& face, const std::string& from, int charset, const Size& size)
{
    LOGFONT d{};
    d.lfHeight = size.height;
    d.lfWeight = FW_NORMAL;
    std::strncpy(d.lfFaceName, from.c_str(), LF_FACESIZE - 1);
    std::shared_ptr<RealizedFont> font = RealizeFont(d);
    const TEXTMETRIC& tm = font->metrics();

    FntFont f;
    f.version = size.version == 2 ? 0x200 : 0x300;
    f.face = face;
    f.copyright = "Made by make_fon from " + font->face() + ".";
    f.pix_height = static_cast<int>(tm.tmHeight);
    f.ascent = static_cast<int>(tm.tmAscent);
    f.internal_leading = static_cast<int>(tm.tmInternalLeading);
    f.external_leading = static_cast<int>(tm.tmExternalLeading);
    f.points = (f.pix_height - f.internal_leading) * 72 / 96;
    f.weight = FW_NORMAL;
    f.charset = charset;
    f.pitch_and_family = 0x01 | FF_DONTCARE; // variable pitch
    f.first_char = 0x20;
    f.last_char = 0xFF;
    f.default_char = '?' - f.first_char;
    f.break_char = ' ' - f.first_char;
    long total = 0;
    for (int c = f.first_char; c <= f.last_char; ++c) {
        const GlyphImage& g = font->glyph(static_cast<unsigned char>(c));
        // The cell holds the advance; ink that reaches past it widens the cell,
        // ink left of the origin is cut (raster glyphs have no left bearing).
        int width = std::max(g.advance, g.width > 0 ? g.left + g.width : 0);
        width = std::clamp(width, 0, kFntMaxGlyphWidth);
        FntGlyph glyph;
        glyph.width = width;
        glyph.ink.assign(static_cast<std::size_t>(width) * f.pix_height, 0);
        for (const RowSpan& r : g.runs) {
            const int y = r.y + f.ascent;
            if (y < 0 || y >= f.pix_height)
                continue;
            for (int x = std::max(r.x0, 0); x < std::min(r.x1, width); ++x)
                glyph.ink[static_cast<std::size_t>(y) * width + x] = 1;
        }
        f.max_width = std::max(f.max_width, width);
        total += width;
        f.glyphs.push_back(std::move(glyph));
    }
    f.avg_width = static_cast<int>(total / static_cast<long>(f.glyphs.size()));
    return f;
}

// One glyph of a realised font into a cell of the font being made.
FntGlyph cell_glyph(const GlyphImage& g, const FntFont& f, int lift)
{
    int width = std::max(g.advance, g.width > 0 ? g.left + g.width : 0);
    width = std::clamp(width, 0, kFntMaxGlyphWidth);
    FntGlyph glyph;
    glyph.width = width;
    glyph.ink.assign(static_cast<std::size_t>(width) * f.pix_height, 0);
    for (const RowSpan& r : g.runs) {
        const int y = r.y + f.ascent - lift;
        if (y < 0 || y >= f.pix_height)
            continue;
        for (int x = std::max(r.x0, 0); x < std::min(r.x1, width); ++x)
            glyph.ink[static_cast<std::size_t>(y) * width + x] = 1;
    }
    return glyph;
}

FntFont render_screen_font(int height)
{
    auto realize = [](const char* face, int h, int weight) {
        LOGFONT d{};
        d.lfHeight = h;
        d.lfWeight = weight;
        if (std::strcmp(face, "Symbol") == 0)
            d.lfCharSet = SYMBOL_CHARSET;
        std::strncpy(d.lfFaceName, face, LF_FACESIZE - 1);
        return RealizeFont(d);
    };
    std::shared_ptr<RealizedFont> base = realize("MS Sans Serif", -height, FW_NORMAL);
    const TEXTMETRIC& tm = base->metrics();
    FntFont f;
    f.version = 0x300;
    f.face = "TREL32";
    f.copyright = "VORLAN screen font, made by make_fon from free faces.";
    f.pix_height = static_cast<int>(tm.tmHeight);
    f.ascent = static_cast<int>(tm.tmAscent);
    f.internal_leading = static_cast<int>(tm.tmInternalLeading);
    f.external_leading = static_cast<int>(tm.tmExternalLeading);
    f.points = (f.pix_height - f.internal_leading) * 72 / 96;
    f.weight = FW_NORMAL;
    f.charset = SYMBOL_CHARSET;
    f.pitch_and_family = 0x01 | FF_DONTCARE;
    f.first_char = 0x20;
    f.last_char = 0xFF;
    f.default_char = '?' - f.first_char;
    f.break_char = ' ' - f.first_char;
    long total = 0;
    for (int c = f.first_char; c <= f.last_char; ++c) {
        const GlyphSource source = screen_glyph_source(c);
        FntGlyph glyph;
        if (!source.face) {
            glyph.width = source.blank;
            glyph.ink.assign(static_cast<std::size_t>(glyph.width) * f.pix_height, 0);
        } else {
            std::shared_ptr<RealizedFont> from =
                realize(source.face, -height - source.height_change, source.weight);
            glyph = cell_glyph(from->glyph(source.byte), f, source.lift);
        }
        f.max_width = std::max(f.max_width, glyph.width);
        total += glyph.width;
        f.glyphs.push_back(std::move(glyph));
    }
    f.avg_width = static_cast<int>(total / static_cast<long>(f.glyphs.size()));
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out, face, from, module;
    int charset = 0;
    bool screen_font = false;
    std::vector<Size> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screen-font") {
            screen_font = true;
            continue;
        }
        if (i + 1 >= argc)
            return fail("missing value after ", argv[i]);
        const char* value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--face") {
            face = value;
        } else if (arg == "--from") {
            from = value;
        } else if (arg == "--module") {
            module = value;
        } else if (arg == "--charset") {
            charset = std::atoi(value);
        } else if (arg == "--size") {
            Size s{std::atoi(value), 3};
            if (const char* slash = std::strchr(value, '/'))
                s.version = std::atoi(slash + 1);
            if (s.height < 4 || s.height > 128 || (s.version != 2 && s.version != 3))
                return fail("bad size ", value);
            sizes.push_back(s);
        } else {
            return fail("unknown option ", arg.c_str());
        }
    }
    if (screen_font)
        face = "TREL32";
    if (out.empty() || face.empty() || sizes.empty())
        return fail("usage: make_fon --out FILE --face NAME --size H ...");
    if (face.size() > static_cast<std::size_t>(kFntMaxFaceLength))
        return fail("face name too long: ", face.c_str());
    if (from.empty())
        from = face;
    if (module.empty())
        module = face;

    std::vector<FntFont> fonts;
    for (const Size& s : sizes)
        fonts.push_back(screen_font ? render_screen_font(s.height) : render_font(face, from, charset, s));
    const std::vector<std::uint8_t> image = WriteFonImage(fonts, module);
    const FonReadResult check = ReadFonImage(image);
    if (!check.ok())
        return fail("the file made does not read back: ", check.error.c_str());

    const std::string temporary = out + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return fail("cannot create ", temporary.c_str());
    const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    if (std::fclose(f) != 0 || !written) {
        std::remove(temporary.c_str());
        return fail("cannot write ", temporary.c_str());
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0)
        return fail("cannot rename to ", out.c_str());
    return 0;
}
