// Fuzz target: FON bitmap-font files, whole and as single FNT resources.
// Whatever the bytes, the reader answers fonts or an error, never both, and
// every font it answers keeps the limits the text layer relies on.
#include "fuzz_support.h"

#include "platform/fon_reader.h"
#include "platform/private_fonts.h"

#include <string>

namespace {

void check(const FonReadResult& result)
{
    FUZZ_CHECK(result.ok() != result.fonts.empty());
    for (const FntFont& font : result.fonts) {
        FUZZ_CHECK(font.version == 0x200 || font.version == 0x300);
        FUZZ_CHECK(font.pix_height > 0 && font.pix_height <= kFntMaxPixelHeight);
        FUZZ_CHECK(!font.face.empty() && font.face.size() <= static_cast<std::size_t>(kFntMaxFaceLength));
        FUZZ_CHECK(font.first_char <= font.last_char && font.last_char <= 255);
        FUZZ_CHECK(font.glyphs.size() == static_cast<std::size_t>(font.last_char - font.first_char + 1));
        for (const FntGlyph& glyph : font.glyphs) {
            FUZZ_CHECK(glyph.width >= 0 && glyph.width <= kFntMaxGlyphWidth);
            FUZZ_CHECK(glyph.ink.size() == static_cast<std::size_t>(glyph.width) * font.pix_height);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    std::span<const std::uint8_t> bytes(data, size);
    FonReadResult image = ReadFonImage(bytes);
    check(image);
    check(ReadFntResource(bytes));

    // The same bytes as a font file the program adds for itself.
    std::string path = fuzz::WriteFile("font.fon", bytes);
    std::string error;
    int added = AddPrivateFontFile(path, &error);
    FUZZ_CHECK(added == static_cast<int>(image.fonts.size()));
    FUZZ_CHECK(added > 0 || !error.empty());
    if (added > 0) {
        FUZZ_CHECK(FindPrivateFont(image.fonts.front().face, 0) != nullptr);
        FUZZ_CHECK(RemovePrivateFontFile(path));
    }
    return 0;
}
