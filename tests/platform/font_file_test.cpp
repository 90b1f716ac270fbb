// Tests of raster-font files: the reader against the writer, damaged files
// refused with a reason (and never read outside their bytes), and the test
// font our tool makes loaded for this process, found by its face, drawn from
// the bitmaps the file holds and gone again after removal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "platform/fon_reader.h"
#include "platform/fon_writer.h"
#include "support/temp_folder.h"
#include "text_canvas.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small font with a recognisable pattern per glyph: glyph c has ink where
// (x + y + c) % 3 == 0, and is (c % 5) + 2 pixels wide.
FntFont pattern_font(int version, const std::string& face = "PATTERN")
{
    // The values are written out by hand and differ from one another where they can, so that a
    // reader that mixes up two fields is caught by the comparison after the round trip.
    FntFont f;
    f.version = version;
    f.face = face;
    f.pix_height = 9;
    f.ascent = 7;
    f.internal_leading = 1;
    f.weight = 400;
    f.charset = 2;
    // Eleven glyphs, 0x30 to 0x3A with both ends included.
    f.first_char = 0x30;
    f.last_char = 0x3A;
    f.default_char = 0;
    f.break_char = 0;
    f.pitch_and_family = 1;
    for (int c = f.first_char; c <= f.last_char; ++c) {
        FntGlyph g;
        // For 0x30, which is 48, this gives 48 % 5 + 2 = 5 pixels. For 0x3A, which is 58, it gives
        // 3 + 2 + 9 = 14, so its bitmap needs two bytes to a row where the others need one.
        g.width = c % 5 + 2 + (c == 0x3A ? 9 : 0); // one glyph wider than 8 pixels: two columns
        // Rows are the outer loop, so the pixel at x, y is found at y * width + x. Code that reads
        // the ink back depends on this order.
        for (int y = 0; y < f.pix_height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.ink.push_back((x + y + c) % 3 == 0);
        f.max_width = std::max(f.max_width, g.width);
        f.glyphs.push_back(g);
    }
    f.avg_width = 4;
    return f;
}

// The numbers in the file are little-endian. The top byte is widened before its shift, because as
// a signed int a value of 0x80 or more shifted by 24 would reach the sign bit. There is no bounds
// check, so the caller must know that four bytes follow.
std::uint32_t u32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
unsigned u16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
void put16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Shifting and cutting to a byte stores the lowest byte first whatever the byte order of the
// machine, matching u32.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Where the parts of a written file lie.
struct Layout {
    // All four are offsets from the start of the file, not from the structure that refers to them.
    std::size_t ne, table, font_entry, font;
};
// For images fresh from the writer only: nothing is checked here, and the search below ends only
// when it meets a font block.
Layout layout_of(const Bytes& b)
{
    Layout l{};
    l.ne = u32(b, 0x3C);
    // The resource table's offset is stored relative to the NE header, hence the sum.
    l.table = l.ne + u16(b, l.ne + 0x24);
    // The first word of the table is the alignment shift, so the type blocks begin two bytes in.
    std::size_t at = l.table + 2;
    // 0x8008 marks the block of font resources. Any other block is skipped by its 8-byte head plus
    // 12 bytes for each resource it counts; a block of 3 resources takes 8 + 36 = 44 bytes.
    while (u16(b, at) != 0x8008)
        at += 8 + 12 * u16(b, at + 2);
    l.font_entry = at + 8;
    // The entry stores the offset in units of 1 << shift. With a shift of 4, a stored 0x20 means
    // byte 0x200.
    l.font = static_cast<std::size_t>(u16(b, l.font_entry)) << u16(b, l.table);
    return l;
}

// The font is looked for beside the program built, not in the current folder, so the tests can run
// from any place.
std::filesystem::path test_font_path()
{
    return std::filesystem::path(VORLAN_PROGRAM).parent_path() / "fonts" / "VORLTEST.FON";
}

TEST(FontFileTest, WrittenFilesReadBackFieldForFieldInBothLayouts)
{
    for (int version : {0x200, 0x300}) {
        SCOPED_TRACE(version);
        const FntFont font = pattern_font(version);
        // Two fonts go into one image so that the reader has to keep them apart; with a single
        // font, a wrong offset to the second would go unseen.
        const FonReadResult read =
            ReadFonImage(WriteFonImage({font, pattern_font(version, "SECOND")}, "PATTERN"));
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_EQ(read.fonts.size(), 2u);
        const FntFont& back = read.fonts[0];
        EXPECT_EQ(back.version, version);
        EXPECT_EQ(back.face, "PATTERN");
        EXPECT_EQ(read.fonts[1].face, "SECOND");
        EXPECT_EQ(back.charset, 2);
        EXPECT_EQ(back.pix_height, 9);
        EXPECT_EQ(back.ascent, 7);
        EXPECT_EQ(back.first_char, 0x30);
        EXPECT_EQ(back.last_char, 0x3A);
        ASSERT_EQ(back.glyphs.size(), font.glyphs.size());
        // The last glyph is the two-column one, so this loop also covers how rows wider than one
        // byte are stored and put together again.
        for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back.glyphs[i].width, font.glyphs[i].width);
            EXPECT_EQ(back.glyphs[i].ink, font.glyphs[i].ink);
        }
    }
}

TEST(FontFileTest, DamagedFilesAreRefusedWithTheirFault)
{
    const Bytes good = WriteFonImage({pattern_font(0x300)}, "PATTERN");
    const Layout l = layout_of(good);
    const std::size_t f = l.font;
    // The version 3 header is 148 bytes long and the glyph entries follow it. Each entry is six
    // bytes, a 16-bit width and then a 32-bit bitmap offset, which is why the cases below write at
    // glyph_table and glyph_table + 2.
    const std::size_t glyph_table = f + 148;
    struct Case {
        const char* fault;
        // Matching the message and not just the failure shows that the intended check refused the
        // file and not some other one.
        const char* says; // part of the error expected
        std::function<void(Bytes&)> damage;
    };
    // Each case spoils one thing in an otherwise good image. Large values such as 0xFFFFFFF0 are
    // there for the arithmetic: adding a header size to that offset in 32 bits wraps to a small
    // number and would pass a careless bounds test. Glyph 48 in the messages is 0x30, the first
    // character of the pattern font.
    const Case cases[] = {
        {"empty file", "no MZ header", [](Bytes& b) { b.clear(); }},
        {"shorter than the DOS header", "no MZ header", [](Bytes& b) { b.resize(40); }},
        {"no MZ magic", "no MZ header", [](Bytes& b) { b[0] = 'X'; }},
        {"NE header past the end", "NE header lies outside",
         [](Bytes& b) { put32(b, 0x3C, static_cast<std::uint32_t>(b.size() - 10)); }},
        {"NE header offset wraps", "NE header lies outside", [](Bytes& b) { put32(b, 0x3C, 0xFFFFFFF0u); }},
        {"no NE magic", "no NE header", [&](Bytes& b) { b[l.ne + 1] = 'X'; }},
        {"no resource table", "resource table lies outside", [&](Bytes& b) { put16(b, l.ne + 0x24, 0); }},
        {"resource table past the end", "resource table lies outside",
         [&](Bytes& b) { put16(b, l.ne + 0x24, 0xFFFF); }},
        {"alignment shift too large", "alignment shift", [&](Bytes& b) { put16(b, l.table, 40); }},
        {"resource table not terminated", "cut short", [&](Bytes& b) { b.resize(l.font_entry + 6); }},
        {"resource count beyond the file", "cut short",
         [&](Bytes& b) { put16(b, l.font_entry - 6, 0xFFFF); }},
        {"font resource past the end", "resource 1 lies outside",
         [&](Bytes& b) { put16(b, l.font_entry, 0xFFFF); }},
        {"font resource longer than the file", "resource 1 lies outside",
         [&](Bytes& b) { put16(b, l.font_entry + 2, 0xFFFF); }},
        {"truncated in the font", "resource 1 lies outside", [&](Bytes& b) { b.resize(f + 100); }},
        {"unknown font version", "unknown version", [&](Bytes& b) { put16(b, f, 0x100); }},
        {"font size past its resource", "declares", [&](Bytes& b) { put32(b, f + 2, 0x7FFFFFFF); }},
        {"font size smaller than its header", "declares", [&](Bytes& b) { put32(b, f + 2, 20); }},
        {"vector font", "vector", [&](Bytes& b) { put16(b, f + 66, 1); }},
        {"zero pixel height", "pixel height", [&](Bytes& b) { put16(b, f + 88, 0); }},
        {"huge pixel height", "pixel height", [&](Bytes& b) { put16(b, f + 88, 60000); }},
        {"ascent beyond the height", "ascent", [&](Bytes& b) { put16(b, f + 74, 200); }},
        {"last character before the first", "precedes", [&](Bytes& b) { b[f + 96] = 0x10; }},
        {"glyph table past the font", "glyph table", [&](Bytes& b) { b[f + 96] = 0xFF; }},
        {"face name outside the font", "face name lies outside",
         [&](Bytes& b) { put32(b, f + 105, 0x00FFFFFF); }},
        {"face name inside the header", "face name lies outside", [&](Bytes& b) { put32(b, f + 105, 4); }},
        {"face name not terminated", "not terminated",
         [&](Bytes& b) {
             // The name is pointed at the very last byte of the font and that byte is made a
             // letter, so a search for the terminator must stop at the font's end.
             const std::uint32_t size = u32(b, f + 2);
             put32(b, f + 105, size - 1);
             b[f + size - 1] = 'A';
         }},
        {"face name too long", "longer than 31",
         [&](Bytes& b) {
             // The letters run from the name's own start to just before the font's last byte,
             // which becomes the terminator. The name is thus properly ended and lies inside the
             // font, and only its length can be at fault.
             const std::uint32_t face = u32(b, f + 105);
             const std::uint32_t size = u32(b, f + 2);
             for (std::uint32_t i = face; i < size - 1; ++i)
                 b[f + i] = 'A';
             b[f + size - 1] = 0;
         }},
        {"glyph bitmap past the font", "bitmap of glyph 48",
         [&](Bytes& b) { put32(b, glyph_table + 2, 0x7FFFFFF0u); }},
        {"glyph bitmap inside the header", "bitmap of glyph 48",
         [&](Bytes& b) { put32(b, glyph_table + 2, 10); }},
        {"glyph far too wide", "pixels wide", [&](Bytes& b) { put16(b, glyph_table, 60000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh copy for each case, so that damage does not add up and hide which check
        // answered.
        Bytes bad = good;
        c.damage(bad);
        const FonReadResult r = ReadFonImage(bad);
        EXPECT_FALSE(r.ok());
        // A refused file yields no fonts at all, not even those read before the fault was met.
        EXPECT_TRUE(r.fonts.empty());
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
    // The undamaged image is accepted, so the refusals above come from the damage and not from the
    // writer.
    EXPECT_TRUE(ReadFonImage(good).ok());
}

TEST(FontFileTest, RandomlyDamagedFilesNeverReadOutsideTheirBytes)
{
    // Run under the sanitizers, a read outside the image fails the test.
    const Bytes good = WriteFonImage({pattern_font(0x300), pattern_font(0x200, "TWO")}, "PATTERN");
    // The fixed seed gives the same sequence of numbers on every run, so a failure can be
    // repeated.
    std::mt19937 random(14);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = good;
        // Between one and four bytes are overwritten. Few changes keep most of the structure
        // whole, so the damage can reach the deeper checks and not just the first header test.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k)
            bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
        // One round in seven, the first included, also cuts the file, to any length from zero to
        // one byte short.
        if (round % 7 == 0)
            bad.resize(random() % bad.size());
        // Shrinking a vector keeps its old allocation, so a read just past the end of bad would
        // still land in owned memory and go unnoticed.
        const Bytes exact(bad.begin(), bad.end()); // an allocation of exactly the file's size
        const FonReadResult r = ReadFonImage(exact);
        refused += !r.ok();
        // Damage may hit bytes that do not matter, and the file is then accepted. What is returned
        // must still be consistent: the ink has to match width times height, or code that indexes
        // it would run past the end.
        for (const FntFont& font : r.fonts)
            for (const FntGlyph& g : font.glyphs)
                ASSERT_EQ(g.ink.size(), static_cast<std::size_t>(g.width) * font.pix_height);
    }
    // Guards against a run in which the damage had no effect and the loop proved nothing.
    EXPECT_GT(refused, 0);
}

TEST(FontFileTest, AMalformedFileIsNotAdded)
{
    TempFolder folder;
    const std::string path = (folder.path() / "BROKEN.FON").string();
    Bytes bad = WriteFonImage({pattern_font(0x300)}, "PATTERN");
    // Half of the file still begins with proper headers, so the refusal has to come from reading
    // further than the magic numbers.
    bad.resize(bad.size() / 2);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bad.data(), 1, bad.size(), f);
    std::fclose(f);
    // The result is the number of fonts added, so zero means failure. The removal that follows
    // must fail too, since a refused file may not leave an entry behind.
    EXPECT_EQ(AddFontResourceEx(path.c_str(), FR_PRIVATE, nullptr), 0);
    EXPECT_FALSE(RemoveFontResourceEx(path.c_str(), FR_PRIVATE, nullptr));
    EXPECT_EQ(AddFontResourceEx((folder.path() / "MISSING.FON").string().c_str(), FR_PRIVATE, nullptr), 0);
}

class TestFontFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = test_font_path().string();
        // A fatal failure in SetUp keeps the test body from running, so a font that has not been
        // built is reported once with its path and not as a string of drawing errors.
        ASSERT_TRUE(std::filesystem::exists(path_))
            << path_ << " is made by the build (target vorlan_test_fon)";
    }
    std::string path_;
};

TEST_F(TestFontFile, LoadsIsFoundByItsFaceReportsTheSymbolCharsetAndIsGoneAfterRemoval)
{
    // A new context and font are made on every call, so each answer reflects the fonts loaded at
    // that moment and not a choice made earlier.
    auto ask = [](LONG height) {
        HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        HFONT font = text_test::make_font("VORLTEST", height, FW_NORMAL, SYMBOL_CHARSET);
        HGDIOBJ old = SelectObject(ic, font);
        std::pair<TEXTMETRIC, std::string> out{};
        GetTextMetrics(ic, &out.first);
        char face[LF_FACESIZE] = {};
        GetTextFace(ic, sizeof face, face);
        out.second = face;
        SelectObject(ic, old);
        DeleteObject(font);
        DeleteDC(ic);
        return out;
    };
    // Asked before loading, to show that the symbol character set seen later comes from the file
    // and is not a copy of the request.
    EXPECT_NE(ask(13).first.tmCharSet, SYMBOL_CHARSET);
    // The file holds two sizes, and each one counts as a font added.
    ASSERT_EQ(AddFontResourceEx(path_.c_str(), FR_PRIVATE, nullptr), 2);
    // 13 asks for a cell height and matches the small font exactly, while -16 asks for a character
    // height and so selects the 19-pixel font.
    const auto small = ask(13), large = ask(-16);
    EXPECT_EQ(small.second, "VORLTEST");
    EXPECT_EQ(small.first.tmCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(small.first.tmHeight, 13);
    EXPECT_EQ(large.first.tmHeight, 19); // the nearest size: the 19-pixel font's characters are 16 high
    EXPECT_EQ(large.first.tmCharSet, SYMBOL_CHARSET);
    // A second addition needs a second removal.
    EXPECT_EQ(AddFontResourceEx(path_.c_str(), FR_PRIVATE, nullptr), 2);
    // Additions are counted: after this first removal one is still outstanding, so the face must
    // still be found.
    EXPECT_TRUE(RemoveFontResourceEx(path_.c_str(), FR_PRIVATE, nullptr));
    EXPECT_EQ(ask(13).second, "VORLTEST");
    EXPECT_TRUE(RemoveFontResourceEx(path_.c_str(), FR_PRIVATE, nullptr));
    const auto gone = ask(13);
    EXPECT_NE(gone.second, "VORLTEST");
    EXPECT_NE(gone.first.tmCharSet, SYMBOL_CHARSET);
    // The count is already at zero, so a further removal has nothing to undo and reports failure.
    EXPECT_FALSE(RemoveFontResourceEx(path_.c_str(), FR_PRIVATE, nullptr));
    EXPECT_EQ(AddFontResourceEx(path_.c_str(), 0, nullptr), 0); // only private fonts are offered
}

TEST_F(TestFontFile, GlyphsDrawTheBitmapsTheFileHolds)
{
    ASSERT_EQ(AddFontResourceEx(path_.c_str(), FR_PRIVATE, nullptr), 2);
    struct Size {
        LONG height;
        long face_index; // FreeType's index of that font in the file
    };
    // The heights are positive and so are cell heights, each paired with the position in the file
    // of the font it should select.
    for (Size size : {Size{13, 0}, Size{19, 1}}) {
        SCOPED_TRACE(size.height);
        // 0xD9 and 0xFF are negative where char is signed, which would show a glyph index computed
        // without converting to unsigned. The glyph number is counted from the font's first
        // character, 0x20: for 'a', 0x61 - 0x20 + 1 = 66.
        for (unsigned char byte : std::vector<unsigned char>{'a', 'b', 'W', '1', 0xD9, 0xFF}) {
            SCOPED_TRACE(static_cast<int>(byte));
            gdi_test::Canvas canvas(40, 40);
            gdi_test::Selected font(canvas.dc(),
                                    text_test::make_font("VORLTEST", size.height, FW_NORMAL, SYMBOL_CHARSET));
            // With baseline alignment the y given to TextOut, 30, is the line the glyph stands on,
            // which is the same origin the reference is given.
            SetTextAlign(canvas.dc(), TA_BASELINE);
            const char text[1] = {static_cast<char>(byte)};
            TextOut(canvas.dc(), 5, 30, text, 1);
            // FreeType's own reader of the file is the reference; its glyph
            // indexes count from 1 at the first character.
            const text_test::Points expected =
                text_test::freetype_glyph(path_, size.face_index, 0, byte - 0x20 + 1, 5, 30, true);
            // Two empty sets would compare equal, so a glyph without ink could not prove anything.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(text_test::ink(canvas), expected);
        }
    }
    // Bytes below the font's first character draw its default character, "?".
    gdi_test::Canvas control(40, 40), question(40, 40);
    // Both canvases use the same font, position and default alignment, so the only difference is
    // the byte drawn.
    gdi_test::Selected f1(control.dc(), text_test::make_font("VORLTEST", 13, FW_NORMAL, SYMBOL_CHARSET));
    gdi_test::Selected f2(question.dc(), text_test::make_font("VORLTEST", 13, FW_NORMAL, SYMBOL_CHARSET));
    TextOut(control.dc(), 5, 5, "\x05", 1);
    TextOut(question.dc(), 5, 5, "?", 1);
    // Checked first, because otherwise two blank canvases would pass as a match.
    EXPECT_FALSE(text_test::ink(question).empty());
    EXPECT_EQ(text_test::ink(control), text_test::ink(question));
    // Loaded fonts last for the whole process, so the file is removed again to keep later tests
    // from finding its face.
    EXPECT_TRUE(RemoveFontResourceEx(path_.c_str(), FR_PRIVATE, nullptr));
}

TEST_F(TestFontFile, TheFileHoldsTheSymbolGlyphsOfTheFaceItWasMadeFrom)
{
    // The tool renders the free face behind "Symbol": byte 0x61 of the file
    // holds the alpha of that face at the same size.
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    ASSERT_TRUE(f);
    Bytes bytes;
    std::uint8_t buffer[4096];
    std::size_t n;
    // Reads until fread returns nothing, adding only the n bytes received, since the last block is
    // normally shorter than the buffer.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    const FonReadResult read = ReadFonImage(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.fonts.size(), 2u);
    // The two fonts use different layouts, so this one file takes the reader through both.
    EXPECT_EQ(read.fonts[0].version, 0x300);
    EXPECT_EQ(read.fonts[1].version, 0x200);
    const FntFont& small = read.fonts[0];
    gdi_test::Canvas from_face(40, 40);
    gdi_test::Selected font(from_face.dc(), text_test::make_font("Symbol", 13, FW_NORMAL, SYMBOL_CHARSET));
    SetTextAlign(from_face.dc(), TA_BASELINE);
    TextOut(from_face.dc(), 5, 30, "a", 1);
    text_test::Points in_file;
    // Glyphs are stored from the font's first character on, so the byte has to be reduced by it
    // before it can serve as an index.
    const FntGlyph& alpha = small.glyphs['a' - small.first_char];
    // Turns the stored rows into canvas points. The text starts at x 5 with its baseline at y 30,
    // so row 0 lies at 30 - ascent and the row numbered ascent falls on y 30 itself.
    for (int y = 0; y < small.pix_height; ++y)
        for (int x = 0; x < alpha.width; ++x)
            if (alpha.ink[static_cast<std::size_t>(y) * alpha.width + x])
                in_file.insert({5 + x, 30 - small.ascent + y});
    // Compares whole sets of points, so a glyph of the right shape that is shifted by a single
    // pixel also fails.
    EXPECT_EQ(in_file, text_test::ink(from_face));
}

} // namespace
