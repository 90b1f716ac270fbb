// make_fon.cpp: makes a Windows raster-font file (.FON) from a free outline
// face: each size is rendered through the platform's font layer (the same
// fixed, aliased rendering the program draws with) and written as an FNT
// resource.
//
//   make_fon --out FILE --face NAME [--from FACE] [--charset N] [--module NAME]
//            --size HEIGHT[/VERSION] ...
//
// HEIGHT is a cell height in pixels; VERSION is 2 or 3 (the FNT layout,
// 3 by default). --from names the face to render ("Symbol" renders through
// our Symbol table, so byte 0x61 is alpha); --charset is written as the
// fonts' character set.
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

} // namespace

int main(int argc, char** argv)
{
    std::string out, face, from, module;
    int charset = 0;
    std::vector<Size> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
        fonts.push_back(render_font(face, from, charset, s));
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
