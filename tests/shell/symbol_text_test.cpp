// Texts with escape pairs: measured and drawn alike, plain text as it is,
// each code by its rule (blue stretches and characters, break marks,
// entities of the Symbol and Wingdings faces, drawn shapes), alignment on the
// full width, the walks kept inside the length given, and the style fonts.
#include "display_fonts_fixture.h"

#include "core/charset.h"
#include "shell/font_table.h"
#include "shell/symbol_text.h"
#include "shell/view_resources.h"
#include "support/gdi_canvas.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using gdi_test::Canvas;

namespace {

constexpr char kEsc = '\x1b';

// The tests check drawing against a golden canvas made with plain GDI calls, and widths against
// GetTextExtentPoint32, mostly in one 16-pixel font. SetUp makes the screen fonts and loads the
// entity table before a test runs, since the texts are built from codes of entities in that table.
class SymbolText : public DisplayFontsTest {
protected:
    void SetUp() override
    {
        DisplayFontsTest::SetUp();
        ASSERT_TRUE(MakeFonts(false));
        LoadEntities(kTestEntities);
        font_ = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    }
    void TearDown() override
    {
        // Both are globals that tests set. The marker entry can hold the DC of a canvas on a
        // test's stack, already destroyed by now, so it must not survive into the next test.
        BreakMarkHeight = 0;
        SharedBitmaps[MarkerBitmap] = SharedBitmap{};
        DeleteObject(font_);
        DisplayFontsTest::TearDown();
    }

    // A canvas with the test font selected and a transparent background.
    std::unique_ptr<Canvas> canvas(int width = 160, int height = 30) const
    {
        auto c = std::make_unique<Canvas>(width, height);
        SelectObject(c->dc(), font_);
        SetBkMode(c->dc(), TRANSPARENT);
        return c;
    }

    // The braces build a string of exactly two characters; round brackets would choose the
    // constructor that takes a count and a character. The cast is needed because braces refuse a
    // narrowing conversion, and a code above 127 may not fit a signed char.
    static std::string pair(unsigned char code) { return std::string{kEsc, static_cast<char>(code)}; }

    // The text in a heap block of exactly its length, with no terminator:
    // a walk that read past the length would be caught by the sanitizers.
    static std::unique_ptr<char[]> exact(const std::string& text)
    {
        auto block = std::make_unique<char[]>(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        return block;
    }

    int width_of(HDC dc, const std::string& text) const
    {
        // Counts each byte as an ordinary character, so callers pass the text that a pair is
        // expected to turn into, never the pair itself.
        SIZE size{};
        GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    }

    // Where the drawing of a text ends when it starts at x.
    int advance(HDC dc, const std::string& text, bool blank = false) const
    {
        // With TA_UPDATECP the output starts at the current position and moves it, and the 0, 0
        // passed below is ignored; the end minus the start of 10 is the distance drawn.
        SetTextAlign(dc, TA_UPDATECP);
        MoveToEx(dc, 10, 5, nullptr);
        auto bytes = exact(text);
        DrawSymbolText(dc, nullptr, 0, 0, bytes.get(), static_cast<int>(text.size()), blank);
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        SetTextAlign(dc, TA_NOUPDATECP);
        return static_cast<int>(at.x) - 10;
    }

    HFONT font_ = nullptr;
};

TEST_F(SymbolText, TextWithoutEscapesIsMeasuredAndDrawnAsPlainText)
{
    auto drawn = canvas(), golden = canvas();
    const std::string text = "plain words ";
    // Measuring leaves out the blank that drawing appends when its last argument is true: 12
    // characters here, 13 in the golden picture.
    EXPECT_EQ(MeasureSymbolText(drawn->dc(), nullptr, text.data(), static_cast<int>(text.size())),
              width_of(drawn->dc(), text));
    DrawSymbolText(drawn->dc(), nullptr, 4, 6, text.data(), static_cast<int>(text.size()), true);
    TextOut(golden->dc(), 4, 6, "plain words  ", 13);
    EXPECT_EQ(drawn->picture(), golden->picture());
    EXPECT_EQ(advance(drawn->dc(), text, true), width_of(drawn->dc(), text + " "))
        << "trailing blank included";
}

TEST_F(SymbolText, EachCodeTakesTheWidthItDraws)
{
    // A break mark takes room only while this is above zero; at 0 the "break mark" case would be
    // narrower by o + BreakMarkerWidth.
    BreakMarkHeight = 12;
    auto c = canvas();
    HDC dc = c->dc();
    const int o = width_of(dc, "o"), cap_c = width_of(dc, "C");
    struct Case {
        const char* name;
        std::string text;
        int width;
    };
    // Code 253 takes nothing, 254 adds the width of an "o" plus the marker, and 255 gives the next
    // character twice, so "a", pair, "bc" is as wide as "abbc". Code 8 opens a stretch that a bare
    // 0x08 closes; without it the rest of the text takes nothing. A drawn shape is as wide as a
    // "C".
    const std::vector<Case> cases = {
        {"ligature mark", "ae" + pair(253) + "x", width_of(dc, "aex")},
        {"break mark", "dis-" + pair(254) + "tant", width_of(dc, "dis-tant") + o + BreakMarkerWidth},
        {"coloured character", "a" + pair(255) + "bc", width_of(dc, "abbc")},
        {"marked reference", "see " + pair(8) + "link\x08 here", width_of(dc, "see link here")},
        {"reference never closed", "see " + pair(8) + "link", width_of(dc, "see ")},
        {"drawn shape", "x" + pair(CodeOf("female")) + "y", width_of(dc, "xy") + cap_c},
        {"code beyond the table", "x" + pair(200) + "y", width_of(dc, "xy")},
        {"no rendering kind", "x" + pair(CodeOf("other")) + "y", width_of(dc, "xy")},
        {"lone escape at the end", std::string("xy") + kEsc, width_of(dc, "xy")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto bytes = exact(k.text);
        EXPECT_EQ(MeasureSymbolText(dc, nullptr, bytes.get(), static_cast<int>(k.text.size())), k.width);
        EXPECT_EQ(advance(dc, k.text), k.width) << "drawing moves as far as measuring";
    }
    // A Symbol or Wingdings character: its width in that face.
    HFONT symbol = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
    HGDIOBJ old = SelectObject(dc, symbol);
    const int alpha = width_of(dc, "a");
    // The old font goes back first: the new one has to be out of the DC before it is deleted, and
    // the checks below need the test font again.
    SelectObject(dc, old);
    DeleteObject(symbol);
    const std::string greek = "x" + pair(CodeOf("alpha"));
    EXPECT_EQ(MeasureSymbolText(dc, nullptr, greek.data(), static_cast<int>(greek.size())),
              width_of(dc, "x") + alpha);
    EXPECT_EQ(advance(dc, greek), width_of(dc, "x") + alpha);
}

TEST_F(SymbolText, ABreakMarkWithoutHeightTakesNothingAndDrawsNothing)
{
    // Zero switches the mark off altogether: neither the gap nor the marker is left, so the
    // picture is that of the text without the pair.
    BreakMarkHeight = 0;
    auto drawn = canvas(), golden = canvas();
    const std::string text = "dis-" + pair(254) + "tant";
    EXPECT_EQ(MeasureSymbolText(drawn->dc(), nullptr, text.data(), static_cast<int>(text.size())),
              width_of(drawn->dc(), "dis-tant"));
    DrawSymbolText(drawn->dc(), nullptr, 4, 6, text.data(), static_cast<int>(text.size()), false);
    TextOut(golden->dc(), 4, 6, "dis-tant", 8);
    EXPECT_EQ(drawn->picture(), golden->picture());
}

TEST_F(SymbolText, ABreakMarkShowsTheMarkerAtTheMarkerTop)
{
    // Taller than the 10 rows shown, so the picture also proves that the marker is cut to
    // BreakMarkHeight. The plain green makes a misplaced column or row stand out.
    Canvas marker(4, 27, RGB(0, 255, 0));
    SharedBitmaps[MarkerBitmap] = SharedBitmap{nullptr, nullptr, marker.dc(), 4, 27, POINT{0, 0}};
    BreakMarkHeight = 10;
    // Counted from the top of the canvas, not from the text: the text is drawn at y = 6, yet the
    // bar covers rows 3 to 12.
    BreakMarkTop = 3;
    auto drawn = canvas(), golden = canvas();
    const std::string text = "a-" + pair(254) + "b";
    DrawSymbolText(drawn->dc(), nullptr, 4, 6, text.data(), static_cast<int>(text.size()), false);
    const int o = width_of(golden->dc(), "o"), head = width_of(golden->dc(), "a-");
    TextOut(golden->dc(), 4, 6, "a-", 2);
    TextOut(golden->dc(), 4 + head + o + BreakMarkerWidth, 6, "b", 1);
    // The gap between "a-" and "b" is o + BreakMarkerWidth wide, and the marker starts half an "o"
    // into it. FillRect leaves out the right and bottom edges, so 3 to 13 is 10 rows.
    const RECT bar{4 + head + o / 2, 3, 4 + head + o / 2 + 4, 13};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(golden->dc(), &bar, green);
    DeleteObject(green);
    EXPECT_EQ(drawn->picture(), golden->picture());
}

TEST_F(SymbolText, BlueRunsAndCharactersAreDrawnInBlue)
{
    auto drawn = canvas(), golden = canvas();
    const std::string text = "go " + pair(8) + "there\x08 " + pair(255) + "x";
    DrawSymbolText(drawn->dc(), nullptr, 4, 6, text.data(), static_cast<int>(text.size()), false);
    HDC g = golden->dc();
    int x = 4;
    auto put = [&](const std::string& piece, COLORREF colour) {
        SetTextColor(g, colour);
        TextOut(g, x, 6, piece.data(), static_cast<int>(piece.size()));
        x += width_of(g, piece);
    };
    put("go ", gdi_test::kBlack);
    put("there", gdi_test::kBlue);
    put(" ", gdi_test::kBlack);
    // Code 255 draws the next character in blue without using it up, so the same "x" follows again
    // in black.
    put("x", gdi_test::kBlue);
    put("x", gdi_test::kBlack);
    EXPECT_EQ(drawn->picture(), golden->picture());
    EXPECT_EQ(GetTextColor(drawn->dc()), gdi_test::kBlack) << "the colour is put back";
}

TEST_F(SymbolText, CentredSymbolTextIsCentredOnItsFullWidth)
{
    BreakMarkHeight = 8;
    const std::string text = "ab" + pair(CodeOf("male")) + "cd" + pair(254) + "ef";
    auto left = canvas(), centred = canvas(), right = canvas();
    // The blank is added by hand because drawing appends it and measuring does not; without it the
    // centre would be off by half a blank.
    const int width = MeasureSymbolText(left->dc(), nullptr, text.data(), static_cast<int>(text.size())) +
                      width_of(left->dc(), " ");
    // The left-aligned picture serves as the reference: text centred on 80 must start at 80 -
    // width / 2, and below, text ending at 150 must start at 150 - width.
    DrawSymbolText(left->dc(), nullptr, 80 - width / 2, 6, text.data(), static_cast<int>(text.size()), true);
    SetTextAlign(centred->dc(), TA_CENTER);
    DrawSymbolText(centred->dc(), nullptr, 80, 6, text.data(), static_cast<int>(text.size()), true);
    EXPECT_EQ(centred->picture(), left->picture());
    EXPECT_EQ(GetTextAlign(centred->dc()), TA_CENTER) << "the alignment is put back";

    auto from_left = canvas();
    DrawSymbolText(from_left->dc(), nullptr, 150 - width, 6, text.data(), static_cast<int>(text.size()),
                   true);
    SetTextAlign(right->dc(), TA_RIGHT);
    DrawSymbolText(right->dc(), nullptr, 150, 6, text.data(), static_cast<int>(text.size()), true);
    EXPECT_EQ(right->picture(), from_left->picture());
}

TEST_F(SymbolText, TheWalksStayInsideTheLengthGiven)
{
    auto c = canvas();
    // The byte after the length would close the blue stretch: it is not
    // seen, so the stretch is never closed and takes nothing.
    const std::string text = "ab" + pair(8) + "cd\x08" + pair(255);
    // Six bytes are "ab", the pair and "cd"; the closing 0x08 is the seventh. So length 6 measures
    // "ab" alone and length 7 measures "abcd".
    const std::string shorter = text.substr(0, 6);
    auto bytes = exact(shorter);
    EXPECT_EQ(MeasureSymbolText(c->dc(), nullptr, bytes.get(), 6), width_of(c->dc(), "ab"));
    EXPECT_EQ(MeasureSymbolText(c->dc(), nullptr, text.data(), 7), width_of(c->dc(), "abcd"));
    DrawSymbolText(c->dc(), nullptr, 2, 2, bytes.get(), 6, true);
    EXPECT_EQ(std::string(bytes.get(), 6), shorter) << "the text is not changed";
    // Cuts the nine-byte text at every point from 0 to 9, among them right after an escape (3 and
    // 8) and after a 255 with no character behind it (9). Even cuts draw with the blank, odd ones
    // without. The widths only need to be nonnegative; the exact blocks do the real check.
    for (int cut = 0; cut <= static_cast<int>(text.size()); ++cut) {
        auto part = exact(text.substr(0, static_cast<std::size_t>(cut)));
        EXPECT_GE(MeasureSymbolText(c->dc(), nullptr, part.get(), cut), 0);
        DrawSymbolText(c->dc(), nullptr, 2, 2, part.get(), cut, cut % 2 == 0);
    }
}

TEST_F(SymbolText, GlyphFontsAndShapesFollowTheEntity)
{
    FontTableEntry* entry = &FontTable[StyleFontEntry(2, false, false)];
    struct Case {
        const char* name;
        bool font;
        const char* face;
        const char* position; // rendering text, or null
    };
    // The rendering text starts with "-" for the Symbol face, "W" for Wingdings and "S" for a
    // drawn shape, which has a position but needs no font.
    const Case cases[] = {
        {"alpha", true, "Symbol", "-a"},
        {"phone", true, "Wingdings", "W("},
        {"because", false, nullptr, "S"},
        {"other", false, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string text = pair(CodeOf(k.name)) + "rest";
        // Goes in pointing at the pair and comes back pointing at the entity's rendering text, or
        // null when there is none. A null font alone therefore does not mean that nothing is
        // drawn: the position must be looked at too.
        const char* position = text.data();
        HFONT font = CreateGlyphFont(entry, &position, nullptr);
        EXPECT_EQ(font != nullptr, k.font);
        if (k.position)
            EXPECT_STREQ(position, k.position);
        else
            EXPECT_EQ(position, nullptr);
        if (font) {
            LOGFONT d{};
            GetFontDescription(font, &d);
            EXPECT_STREQ(d.lfFaceName, k.face);
            EXPECT_EQ(d.lfCharSet, SYMBOL_CHARSET);
            // The glyph has to fit the text around it, so its height comes from the style's entry
            // while face and character set come from the entity.
            EXPECT_EQ(d.lfHeight, entry->description.lfHeight);
            DeleteObject(font);
        }
    }
    const std::string beyond = pair(230);
    const char* position = beyond.data();
    EXPECT_EQ(CreateGlyphFont(entry, &position, nullptr), nullptr);
    EXPECT_EQ(position, nullptr);
}

// The four shapes in a cell of "C" 10 x 16 pixels (Arial at 14 pixels to
// the em here), drawn top-aligned at (1, 1); worked out from the rules with
// w = 10, h = 16 (the pixel right of a line's end is not drawn):
//   0: dots max(3, w/4) = 3 wide and h/8 = 2 tall; the edge dots' tops
//      max(3, h/4) = 4 below the top (rows 5-6, columns 1-3 and 8-10), the
//      middle one's bottom 4 above the bottom (rows 11-12, columns 4-6).
//   1: circle in columns 1-10, rows 3-12 (h/8 below the top, h/4 above the
//      bottom); stem in column 6 from row 13 to 16; bar on row 13 from
//      column w/4 + 1 + 1 = 4 to 9 (8 drawn).
//   2: circle in columns 2-9 (w/8 in from each side), rows 7-12 (h/4 + h/8
//      below the top); arrow from (6, 3) to the corner (11, 1), from which
//      one stroke goes down column 11 to row 7 (6 drawn) and one to (7, 7).
//   3: dashes w/8 = 1 pixel long every w/4 = 2 pixels on row h/2 + 1 = 9.
TEST_F(SymbolText, TheFourShapesMatchTheirHandWorkedPictures)
{
    HFONT cell_font = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    const std::vector<std::vector<std::string>> expected = {
        {
            ".............", ".............", ".............", ".............", ".............",
            ".###....###..", ".###....###..", ".............", ".............", ".............",
            ".............", "....###......", "....###......", ".............", ".............",
            ".............", ".............", ".............", ".............",
        },
        {
            ".............", ".............", ".............", "....####.....", "..##....##...",
            "..#......#...", ".#........#..", ".#........#..", ".#........#..", ".#........#..",
            "..#......#...", "..##....##...", "....####.....", "....#####....", "......#......",
            "......#......", "......#......", ".............", ".............",
        },
        {
            ".............", "..........##.", "........####.", "......##..##.", ".........#.#.",
            "........#..#.", "........#..#.", "....####.....", "...#....#....", "..#......#...",
            "..#......#...", "...#....#....", "....####.....", ".............", ".............",
            ".............", ".............", ".............", ".............",
        },
        {
            ".............", ".............", ".............", ".............", ".............",
            ".............", ".............", ".............", ".............", ".#.#.#.#.#...",
            ".............", ".............", ".............", ".............", ".............",
            ".............", ".............", ".............", ".............",
        },
    };
    for (int shape = 0; shape < 4; ++shape) {
        SCOPED_TRACE(shape);
        // Leaves a free border around the cell, which covers columns 1 to 10 and rows 1 to 16, so
        // strokes outside it show; shape 2 does reach column 11.
        Canvas c(13, 19);
        SelectObject(c.dc(), cell_font);
        SIZE cell{};
        GetTextExtentPoint32(c.dc(), "C", 1, &cell);
        // The pictures hold for this cell size only, so a font with other metrics stops the test
        // here instead of failing in the picture.
        ASSERT_EQ(cell.cx, 10);
        ASSERT_EQ(cell.cy, 16);
        DrawGlyph(c.dc(), 1, 1, shape);
        POINT at{};
        GetCurrentPositionEx(c.dc(), &at);
        // The current position ends at the right edge of the cell, 1 + 10 = 11, on the same y,
        // which is where the text after a shape goes on.
        EXPECT_EQ(at.x, 11);
        EXPECT_EQ(at.y, 1);
        EXPECT_EQ(c.picture(), expected[shape]);
    }
    DeleteObject(cell_font);
}

// A shape drawn inside a text in the display font, with the own screen font
// and without it: the text, then the shape in a cell of "C" right after it.
TEST_F(SymbolText, ShapesInTheDisplayFontWithAndWithoutTheOwnFont)
{
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own font" : "fallback");
        FreeScreenFonts();
        if (own) {
            // The round without the own font comes first, so it has been checked even when the
            // skip ends the test here.
            if (!MakeFonts(true))
                GTEST_SKIP() << "the build made no screen font";
        } else {
            ASSERT_TRUE(MakeFonts(false));
        }
        for (int shape = 0; shape < 4; ++shape) {
            SCOPED_TRACE(shape);
            static const char* const names[] = {"because", "female", "male", "dashline"};
            const std::string text = "x" + pair(CodeOf(names[shape])) + "y";
            auto drawn = canvas(60, 24), golden = canvas(60, 24);
            for (HDC dc : {drawn->dc(), golden->dc()})
                SelectObject(dc, DisplayFonts[1]);
            DrawSymbolText(drawn->dc(), nullptr, 3, 4, text.data(), static_cast<int>(text.size()), false);
            const int x = width_of(golden->dc(), "x");
            TextOut(golden->dc(), 3, 4, "x", 1);
            DrawGlyph(golden->dc(), 3 + x, 4, shape);
            SIZE cell{};
            GetTextExtentPoint32(golden->dc(), "C", 1, &cell);
            TextOut(golden->dc(), 3 + x + cell.cx, 4, "y", 1);
            EXPECT_EQ(drawn->picture(), golden->picture());
        }
    }
}

TEST_F(SymbolText, StyleFontsFollowTheStyleBits)
{
    StyleSizeIndex = 4;
    struct Case {
        int style;
        int entry; // -1: cleared
        const char* face;
        BYTE charset;
        int height;
    };
    const int regular = StyleFontEntry(4, false, false), semibold_italic = StyleFontEntry(4, true, true);
    // A style needs more than weight and slant: 0, and semibold with italic alone, give no font
    // and clear the entry. StyleScaled keeps the entry's own face and wins over StyleSymbol when
    // both are set. The height is the entry's 20 times the scale 2.0, so 40.
    const Case cases[] = {
        {0, -1, nullptr, 0, 0},
        {StyleSemibold | StyleItalic, -1, nullptr, 0, 0},
        {StyleScaled, regular, "Times New Roman", ANSI_CHARSET, 40},
        {StyleArial | StyleSemibold | StyleItalic, semibold_italic, "Arial", ANSI_CHARSET, 40},
        {StyleSymbol, regular, "Symbol", SYMBOL_CHARSET, 40},
        {StyleWingdings, regular, "Wingdings", SYMBOL_CHARSET, 40},
        {StyleScaled | StyleSymbol, regular, "Times New Roman", ANSI_CHARSET, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        // Starts non-null, so a null afterwards can only have been written by CreateStyleFont.
        FontTableEntry* entry = &FontTable[0];
        HFONT font = CreateStyleFont(k.style, &entry, 2.0);
        if (k.entry < 0) {
            EXPECT_EQ(font, nullptr);
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        EXPECT_EQ(entry, &FontTable[k.entry]);
        LOGFONT d{};
        ASSERT_TRUE(GetFontDescription(font, &d));
        EXPECT_STREQ(d.lfFaceName, k.face);
        EXPECT_EQ(d.lfCharSet, k.charset);
        EXPECT_EQ(d.lfHeight, k.height);
        DeleteObject(font);
        // The new face and height must go into a copy of the description: the table is shared, and
        // a changed entry would spoil later fonts made from it.
        EXPECT_STREQ(entry->description.lfFaceName, "Times New Roman") << "the entry is as it was";
        EXPECT_EQ(entry->description.lfHeight, 20);
    }
    StyleSizeIndex = 0;
}

} // namespace
