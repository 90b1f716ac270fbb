// Display text in the display fonts, with the program's own screen font and
// without it: the byte classes and their fallback fonts, measuring and
// drawing alike, tab fitting and its cut, and the multi-line drawing.
#include "display_fonts_fixture.h"

#include "shell/display_text.h"
#include "support/gdi_canvas.h"

#include <cstring>
#include <string>
#include <vector>

using gdi_test::Canvas;

namespace {

// "np", a joiner, a coded tag "<NP>", a blank and a missing-word glyph: every
// byte class of the display text.
const std::string kMixed = "np\xAB\xBC\xCE\xD0\xBE \xBF";

// A negative height asks GDI for the character height, not the cell height. Face, height and
// weight must match the fonts the display code falls back on, or the golden pictures differ. The
// caller deletes the font.
HFONT fallback(int height, int weight)
{
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH,
                      "MS Sans Serif");
}

int extent_in(HDC dc, HFONT font, const std::string& text)
{
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return static_cast<int>(size.cx);
}

class DisplayText : public DisplayFontsTest {};

TEST_F(DisplayText, WithoutTheOwnFontEachByteClassGoesToItsSlotWithBitSevenCleared)
{
    ASSERT_TRUE(MakeFonts(false));
    EXPECT_FALSE(PrivateFontPresent);
    EXPECT_EQ(DisplayFontCount, 3);
    // The offset lifts the text by 2 pixels: a draw at y = 6 lands at 4, hence the 6 - 2 in the
    // golden picture below.
    EXPECT_EQ(DisplayFontOffset, -2);
    EXPECT_EQ(DisplayWidthAllowance, -2);

    HFONT regular = fallback(-13, FW_NORMAL), bold = fallback(-13, FW_BOLD), large = fallback(-15, FW_NORMAL);
    Canvas golden(120, 24), drawn(120, 24);
    // Hand-worked: "np" in bold, "+<NP>" regular, " " bold, "?" in the larger
    // regular font, one after the other, 2 pixels up.
    struct Run {
        HFONT font;
        std::string text;
    };
    // Traced from kMixed: "np" stays as it is; AB BC CE D0 BE become 2B 3C 4E 50 3E, which reads
    // "+<NP>"; the blank stays; BF becomes 3F, the "?".
    const std::vector<Run> runs = {{bold, "np"}, {regular, "+<NP>"}, {bold, " "}, {large, "?"}};
    int x = 4, height = 0;
    for (const Run& run : runs) {
        HGDIOBJ old = SelectObject(golden.dc(), run.font);
        TextOut(golden.dc(), x, 6 - 2, run.text.data(), static_cast<int>(run.text.size()));
        TEXTMETRIC tm{};
        GetTextMetrics(golden.dc(), &tm);
        // Overwritten on each pass, so the value left is the height of the "?" in the large font.
        height = static_cast<int>(tm.tmHeight);
        SelectObject(golden.dc(), old);
        x += extent_in(golden.dc(), run.font, run.text);
    }
    SetBkMode(drawn.dc(), OPAQUE);
    SetBkMode(golden.dc(), OPAQUE);
    DrawDisplayText(drawn.dc(), 4, 6, kMixed.data(), static_cast<int>(kMixed.size()));
    EXPECT_EQ(drawn.picture(), golden.picture());

    const DWORD measured = MeasureDisplayText(drawn.dc(), kMixed.data(), static_cast<int>(kMixed.size()));
    EXPECT_EQ(DisplayTextWidth(measured), x - 4);
    EXPECT_EQ(DisplayTextHeight(measured), height - 2) << "the last run's height less 2";
    // The canvases are locals and go before TearDown frees the display fonts, so the font left
    // selected here does no harm.
    EXPECT_EQ(GetCurrentObject(drawn.dc(), OBJ_FONT), DisplayFonts[1]) << "a display font stays selected";
    EXPECT_EQ(GetTextAlign(drawn.dc()), TA_TOP | TA_LEFT | TA_NOUPDATECP) << "the alignment is put back";
    for (HFONT f : {regular, bold, large})
        DeleteObject(f);
}

// Clearing bit seven of 80, 8C and 8D would leave the control codes 00, 0C and 0D, so these bytes
// need characters of their own.
TEST_F(DisplayText, WithoutTheOwnFontSpecialGlyphsShowTheirPlainStandIns)
{
    ASSERT_TRUE(MakeFonts(false));
    HFONT regular = fallback(-13, FW_NORMAL);
    Canvas golden(60, 24), drawn(60, 24);
    // The negation and the "and" and "or" glyphs: "\xAC", "^" and "v" in the regular font.
    HGDIOBJ old = SelectObject(golden.dc(), regular);
    TextOut(golden.dc(), 4, 4, "\xAC^v", 3);
    SelectObject(golden.dc(), old);
    DrawDisplayText(drawn.dc(), 4, 6, "\x80\x8C\x8D", 3);
    EXPECT_EQ(drawn.picture(), golden.picture());
    EXPECT_EQ(DisplayTextWidth(MeasureDisplayText(drawn.dc(), "\x80\x8C\x8D", 3)),
              extent_in(drawn.dc(), regular, "\xAC^v"));
    DeleteObject(regular);
}

// With the own font the offset is 0, so the golden text stays at y = 6, and the nine bytes go out
// in one TextOut with bit seven kept.
TEST_F(DisplayText, WithTheOwnFontTheTextIsDrawnAsItIs)
{
    if (!MakeFonts(true))
        GTEST_SKIP() << "the build made no screen font";
    EXPECT_TRUE(PrivateFontPresent);
    EXPECT_EQ(DisplayFontCount, 1);
    EXPECT_EQ(DisplayFontOffset, 0);
    EXPECT_EQ(DisplayFonts[0], DisplayFonts[1]);
    EXPECT_EQ(DisplayFonts[1], DisplayFonts[2]);

    Canvas golden(120, 24), drawn(120, 24);
    HFONT own = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, ScreenFontFace);
    HGDIOBJ old = SelectObject(golden.dc(), own);
    TextOut(golden.dc(), 4, 6, kMixed.data(), static_cast<int>(kMixed.size()));
    SIZE size{};
    GetTextExtentPoint32(golden.dc(), kMixed.data(), static_cast<int>(kMixed.size()), &size);
    SelectObject(golden.dc(), old);
    DeleteObject(own);

    DrawDisplayText(drawn.dc(), 4, 6, kMixed.data(), static_cast<int>(kMixed.size()));
    EXPECT_EQ(drawn.picture(), golden.picture());
    const DWORD measured = MeasureDisplayText(drawn.dc(), kMixed.data(), static_cast<int>(kMixed.size()));
    EXPECT_EQ(DisplayTextWidth(measured), size.cx);
    EXPECT_EQ(DisplayTextHeight(measured), size.cy);
}

// A result of 0 means that both packed halves, width and height, are zero. The length is an upper
// limit: a terminator ends the text sooner.
TEST_F(DisplayText, AnEmptyTextOrLengthZeroMeasuresNothingWithoutTheOwnFont)
{
    ASSERT_TRUE(MakeFonts(false));
    Canvas canvas(10, 10);
    EXPECT_EQ(MeasureDisplayText(canvas.dc(), "", 0), 0u);
    EXPECT_EQ(MeasureDisplayText(canvas.dc(), "words", 0), 0u);
    EXPECT_EQ(MeasureDisplayText(canvas.dc(), "", 5), 0u) << "the terminator ends the text";
    EXPECT_EQ(MeasureDisplayText(canvas.dc(), nullptr, 3), 0u);
}

// A length of -1 means up to the terminator. The centre has to come from the width of the whole
// text; centring run by run would pile the runs up at x = 60. A width of 37, for example, starts
// at 60 - 18 = 42.
TEST_F(DisplayText, CentredTextWithoutTheOwnFontIsCentredOnItsWidth)
{
    ASSERT_TRUE(MakeFonts(false));
    Canvas left(120, 24), centred(120, 24);
    const int width = DisplayTextWidth(MeasureDisplayText(left.dc(), kMixed.data(), -1));
    DrawDisplayText(left.dc(), 60 - width / 2, 6, kMixed.data(), -1);
    SetTextAlign(centred.dc(), TA_CENTER);
    DrawDisplayText(centred.dc(), 60, 6, kMixed.data(), -1);
    EXPECT_EQ(centred.picture(), left.picture());
    EXPECT_EQ(GetTextAlign(centred.dc()), TA_CENTER);
}

// With a step of 16 the lines start at y = 2, 18 and 34. The six high bytes read "second" once bit
// seven is cleared, and the final newline opens an empty third line.
TEST_F(DisplayText, LinesSeparatedByNewlinesAreDrawnOneBelowTheOther)
{
    ASSERT_TRUE(MakeFonts(false));
    Canvas golden(100, 50), drawn(100, 50);
    DrawDisplayText(golden.dc(), 3, 2, "first", 5);
    DrawDisplayText(golden.dc(), 3, 18, "\xF3\xE5\xE3\xEF\xEE\xE4", 6);
    DrawDisplayText(golden.dc(), 3, 34, "", 0);
    DrawTextSwitchingFonts(drawn.dc(), 3, 2, 16, "first\n\xF3\xE5\xE3\xEF\xEE\xE4\n");
    EXPECT_EQ(drawn.picture(), golden.picture());
}

// Tab fitting. Widths are in blanks of the bold fallback font's "x" so the
// cases read the same whatever the face's exact sizes.
struct FitCase {
    const char* name;
    std::string text;
    int max_width; // in widths of "x"
    int max_lines;
    // What the buffer holds up to its terminator after the fit, which rewrites the text in place.
    std::string expected;
    int lines;
};

TEST_F(DisplayText, TabTextsAreFittedIntoLinesAndCutWithDots)
{
    ASSERT_TRUE(MakeFonts(false));
    Canvas canvas(10, 10);
    const int x = DisplayTextWidth(MeasureDisplayText(canvas.dc(), "x", 1));
    // With a limit of 10, two pieces of six and a blank are too wide and break, while "xxx xxx"
    // fits and stays joined. Dots appear only when pieces remain after the last allowed line, and
    // only the comma directly before them goes. In the escape case the tab belongs to the pair, so
    // there is no place to break and twelve letters stay on one line although they exceed the
    // limit.
    const std::vector<FitCase> cases = {
        {"fits, no tab", "xxxx", 10, 3, "xxxx", 1},
        {"fits, tabs become blanks", "xx\txx", 10, 3, "xx xx", 1},
        {"breaks at a tab", "xxxxxx\txxxxxx\txxxxxx", 10, 3, "xxxxxx\nxxxxxx\nxxxxxx", 3},
        {"joins pieces that fit", "xxx\txxx\txxxxxxxx", 10, 3, "xxx xxx\nxxxxxxxx", 2},
        {"cut with dots", "xxxxxx\txxxxxx\txxxxxx", 10, 2, "xxxxxx\nxxxxxx...", 2},
        {"comma before the cut dropped", "xxxxxx,\txxxxxx,\txxxxxx", 10, 2, "xxxxxx,\nxxxxxx...", 2},
        {"a tab in an escape pair stays", "xxxxxxxxxxxx\x1b\txx", 10, 2, "xxxxxxxxxxxx\x1b\txx", 1},
        {"one line allowed", "xxxxxx\txxxxxx", 10, 1, "xxxxxx...", 1},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        int width = -1, height = -1, line_height = -1;
        const int lines = FitTextWithTabs(canvas.dc(), &width, &height, &line_height, text.data(),
                                          static_cast<int>(text.size()), c.max_width * x, c.max_lines);
        EXPECT_EQ(lines, c.lines);
        // Going through c_str() stops at the terminator the cut wrote; the string object itself
        // keeps its old size.
        EXPECT_EQ(std::string(text.c_str()), c.expected);
        EXPECT_EQ(height, line_height * lines);
        EXPECT_GT(line_height, 0);
        EXPECT_GT(width, 0);
        // A text that fits is measured again as one line.
        if (c.name == std::string("fits, no tab") || c.name == std::string("fits, tabs become blanks")) {
            EXPECT_EQ(width, DisplayTextWidth(MeasureDisplayText(canvas.dc(), text.data(), -1)));
        }
    }
}

TEST_F(DisplayText, TheCutWritesOnlyInsideTheTextGiven)
{
    ASSERT_TRUE(MakeFonts(false));
    Canvas canvas(10, 10);
    const int x = DisplayTextWidth(MeasureDisplayText(canvas.dc(), "x", 1));
    // The last piece is one byte: "..." has no room for all three dots in
    // front of the terminator the text ends with.
    const std::string text = "xxxxxxxx\tx";
    // The text fills bytes 0 to 9, its terminator is byte 10 and the guards are bytes 11 to 14.
    // The cut starts at the tab, byte 8, so one dot fits there and the new terminator takes byte
    // 9.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    buffer.insert(buffer.end(), {'#', '#', '#', '#'});
    int width = 0, height = 0, line_height = 0;
    FitTextWithTabs(canvas.dc(), &width, &height, &line_height, buffer.data(), static_cast<int>(text.size()),
                    5 * x, 1);
    EXPECT_STREQ(buffer.data(), "xxxxxxxx.");
    EXPECT_EQ(std::string(buffer.end() - 4, buffer.end()), "####");
}

} // namespace
