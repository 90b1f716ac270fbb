// The program's screen font as our tool makes it: it loads for the process,
// is found by its face and reports the symbol character set (the test the
// program makes to know it is there); display-coded characters draw as the
// regular letters and plain ones as the bold; the special glyphs have ink
// (the blanks have their widths and none); and the strings that use them
// have a glyph for every byte.
#include "platform/gdi_text.h"
#include "platform/resources.h"
#include "support/gdi_canvas.h"
#include "support/headless_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using gdi_test::Canvas;

namespace {

std::string screen_font_path()
{
    return (std::filesystem::path(VORLAN_PROGRAM).parent_path() / "TREL32.FON").string();
}

HFONT make_font(const char* face, int weight, BYTE charset)
{
    return CreateFont(-13, 0, 0, 0, weight, 0, 0, 0, charset, 0, 0, 0, 0, face);
}

// A text drawn black on white at (2, 2): its pixels and its advance.
struct Drawn {
    std::vector<COLORREF> pixels;
    int advance = 0;
    bool has_ink() const
    {
        for (COLORREF p : pixels)
            if (p != gdi_test::kWhite)
                return true;
        return false;
    }
    int ink_count() const
    {
        int n = 0;
        for (COLORREF p : pixels)
            n += p != gdi_test::kWhite;
        return n;
    }
};

Drawn draw(HFONT font, const std::string& text)
{
    Canvas canvas(60, 24, gdi_test::kWhite);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    TextOut(canvas.dc(), 2, 2, text.data(), static_cast<int>(text.size()));
    SIZE extent{};
    GetTextExtentPoint32(canvas.dc(), text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(canvas.dc(), old);
    return {canvas.pixels(), static_cast<int>(extent.cx)};
}

class ScreenFontTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        if (!std::filesystem::exists(screen_font_path()))
            GTEST_SKIP() << "the screen font was not made: " << screen_font_path();
        ASSERT_GT(AddFontResourceEx(screen_font_path().c_str(), FR_PRIVATE, nullptr), 0);
        font_ = make_font("TREL32", FW_NORMAL, SYMBOL_CHARSET);
    }
    void TearDown() override
    {
        if (font_)
            DeleteObject(font_);
        HeadlessTest::TearDown();
    }
    HFONT font_ = nullptr;
};

TEST_F(ScreenFontTest, LoadsAndReportsTheSymbolCharacterSet)
{
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ old = SelectObject(ic, font_);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(ic, &tm));
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
    char face[LF_FACESIZE] = {};
    GetTextFace(ic, sizeof face, face);
    EXPECT_STREQ(face, "TREL32");
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13) << "the character height asked for";
    SelectObject(ic, old);
    DeleteDC(ic);
    // Removed again, the face is no longer the one found.
    ASSERT_TRUE(RemoveFontResourceEx(screen_font_path().c_str(), FR_PRIVATE, nullptr));
    HFONT again = make_font("TREL32", FW_NORMAL, SYMBOL_CHARSET);
    ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    old = SelectObject(ic, again);
    GetTextFace(ic, sizeof face, face);
    EXPECT_STRNE(face, "TREL32");
    SelectObject(ic, old);
    DeleteDC(ic);
    DeleteObject(again);
}

TEST_F(ScreenFontTest, DisplayCodedTextDrawsRegularAndPlainTextBold)
{
    HFONT regular = make_font("MS Sans Serif", FW_NORMAL, ANSI_CHARSET);
    HFONT bold = make_font("MS Sans Serif", FW_BOLD, ANSI_CHARSET);
    const std::string plain = "Query: Tree(3)";
    std::string coded = plain;
    for (char& c : coded)
        if (c != ' ')
            c = static_cast<char>(c | 0x80);
    const Drawn from_font_coded = draw(font_, coded), from_regular = draw(regular, plain);
    EXPECT_TRUE(from_regular.has_ink());
    EXPECT_EQ(from_font_coded.pixels, from_regular.pixels);
    EXPECT_EQ(from_font_coded.advance, from_regular.advance);
    EXPECT_EQ(draw(font_, plain).pixels, draw(bold, plain).pixels);
    DeleteObject(regular);
    DeleteObject(bold);
}

TEST_F(ScreenFontTest, SpecialGlyphsHaveInkAndTheBlanksTheirWidths)
{
    for (int byte = 128; byte < 160; ++byte) {
        SCOPED_TRACE(byte);
        const Drawn d = draw(font_, std::string(1, static_cast<char>(byte)));
        if (byte >= 149 && byte <= 152) {
            EXPECT_FALSE(d.has_ink());
            EXPECT_EQ(d.advance, byte - 148);
        } else {
            EXPECT_TRUE(d.has_ink());
            EXPECT_GT(d.advance, 0);
        }
    }
    // The placeholders of missing words stand out: larger than the
    // characters they are made from.
    HFONT regular = make_font("MS Sans Serif", FW_NORMAL, ANSI_CHARSET);
    EXPECT_GT(draw(font_, "\xBF").ink_count(), draw(regular, "?").ink_count());
    EXPECT_GT(draw(font_, "\xAA").ink_count(), draw(regular, "*").ink_count());
    DeleteObject(regular);
    // Chi is not a plain letter.
    EXPECT_NE(draw(font_, "\x8E").pixels, draw(font_, "X").pixels);
    EXPECT_NE(draw(font_, "\x8E").pixels, draw(font_, "\xD8").pixels);
}

TEST_F(ScreenFontTest, StatisticsCaptionsAndTitlesHaveAGlyphForEveryByte)
{
    std::vector<int> ids;
    for (int id = 410; id <= 414; ++id)
        ids.push_back(id);
    for (int id = 429; id <= 443; ++id)
        ids.push_back(id);
    for (int id : ids) {
        SCOPED_TRACE(id);
        const auto text = platform::LoadStringResource(id);
        ASSERT_TRUE(text);
        EXPECT_LT(text->size(), 32u) << "read into 32-byte buffers";
        bool has_symbol = false;
        for (char c : *text) {
            if (static_cast<unsigned char>(c) < 0x80 || c == ' ')
                continue;
            has_symbol = true;
            EXPECT_TRUE(draw(font_, std::string(1, c)).has_ink())
                << static_cast<int>(static_cast<unsigned char>(c));
        }
        EXPECT_TRUE(has_symbol);
    }
}

} // namespace
