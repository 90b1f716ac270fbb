// Tests of text output: where TextOut puts text for each alignment, the
// current position, the glyphs drawn for Windows-1252 and Symbol bytes
// (checked against FreeType's own rendering of the same characters), colours
// and background modes, ExtTextOut's clipping and opaque rectangle, and
// repeatability.
#include <gtest/gtest.h>

#include "platform/font_face_map.h"
#include "text_canvas.h"

using namespace platform;

namespace {

using gdi_test::Canvas;
using gdi_test::Selected;
using text_test::ink;
using text_test::make_font;
using text_test::Points;

// The sentence holds every letter of the alphabet, so comparing its pixels or summing its widths
// covers a glyph for each letter.
constexpr const char* kSentence = "The quick brown fox jumps over the lazy dog.";

// The length comes from strlen, so measuring stops at the first zero byte. The size starts at
// zero, which is what the caller sees if a failed call leaves it unwritten.
SIZE extent(HDC dc, const char* text)
{
    SIZE s{};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &s);
    return s;
}

TEST(TextOutTest, UpdatingTheCurrentPositionAdvancesByTheExtent)
{
    Canvas canvas(400, 40);
    Selected font(canvas.dc(), make_font("MS Sans Serif", -13));
    SetTextAlign(canvas.dc(), TA_UPDATECP);
    MoveToEx(canvas.dc(), 7, 5, nullptr);
    // The pieces include a lone space before a word, bytes above 0x7F and an empty string. The
    // empty one must still succeed and leave the position where it was.
    const char* pieces[] = {"Corpus", " map", ": ", "\xE9t\xE9", ""};
    long expected = 7;
    for (const char* p : pieces) {
        SCOPED_TRACE(p);
        // The extent is added before drawing, so the expected position is a running sum from 7
        // that never reads back what TextOut did. An error in one piece therefore cannot hide in
        // the next.
        expected += extent(canvas.dc(), p).cx;
        EXPECT_TRUE(
            TextOut(canvas.dc(), 1000, 1000, p, static_cast<int>(std::strlen(p)))); // x, y are ignored
        POINT at{};
        GetCurrentPositionEx(canvas.dc(), &at);
        EXPECT_EQ(at.x, expected);
        EXPECT_EQ(at.y, 5);
    }
    // Drawn in pieces or at once, the text is the same.
    Canvas whole(400, 40);
    Selected font2(whole.dc(), make_font("MS Sans Serif", -13));
    // The string is the pieces joined: 6 + 4 + 2 + 3 + 0 = 15 bytes. Equal ink means that no
    // rounding or gap creeps in where one piece ends and the next begins.
    TextOut(whole.dc(), 7, 5, "Corpus map: \xE9t\xE9", 15);
    EXPECT_EQ(ink(canvas), ink(whole));
}

TEST(TextOutTest, RightAndCentreAlignmentPlaceTheTextAgainstItsReferencePoint)
{
    Canvas left(300, 40), right(300, 40), centre(300, 40);
    Selected f1(left.dc(), make_font("Arial", -15));
    Selected f2(right.dc(), make_font("Arial", -15));
    Selected f3(centre.dc(), make_font("Arial", -15));
    // One extent serves all three canvases because they have the same font selected.
    const SIZE size = extent(left.dc(), "Structary");
    TextOut(left.dc(), 20, 10, "Structary", 9);
    SetTextAlign(right.dc(), TA_RIGHT);
    TextOut(right.dc(), 250, 10, "Structary", 9);
    SetTextAlign(centre.dc(), TA_CENTER);
    TextOut(centre.dc(), 150, 10, "Structary", 9);
    const Points drawn = ink(left);
    ASSERT_FALSE(drawn.empty());
    // Right alignment puts the end of the text at 250, so it starts at 250 - cx. The reference
    // started at 20, which has to come off the shift: a width of 60 gives 250 - 60 - 20 = 170.
    EXPECT_EQ(ink(right), text_test::shifted(drawn, 250 - size.cx - 20, 0));
    // The half width is rounded down. A width of 61 counts as 30, so the text starts at 120 and
    // the shift is 100; rounding the other way would miss by one pixel.
    EXPECT_EQ(ink(centre), text_test::shifted(drawn, 150 - size.cx / 2 - 20, 0));
}

TEST(TextOutTest, RightAlignedUpdatesMoveTheCurrentPositionLeftAndCentredOnesLeaveIt)
{
    Canvas canvas(300, 40);
    Selected font(canvas.dc(), make_font("Arial", -15));
    const SIZE size = extent(canvas.dc(), "Lexicon");
    POINT at{};
    // With both flags set the current position is the right end of the text, and the drawing moves
    // it to the left end, ready for another piece in front.
    SetTextAlign(canvas.dc(), TA_UPDATECP | TA_RIGHT);
    MoveToEx(canvas.dc(), 200, 10, nullptr);
    TextOut(canvas.dc(), 0, 0, "Lexicon", 7);
    GetCurrentPositionEx(canvas.dc(), &at);
    EXPECT_EQ(at.x, 200 - size.cx);
    // The centred call starts from where the right-aligned one left the position, so the same x is
    // expected twice: once after a move and once after none.
    SetTextAlign(canvas.dc(), TA_UPDATECP | TA_CENTER);
    TextOut(canvas.dc(), 0, 0, "Lexicon", 7);
    GetCurrentPositionEx(canvas.dc(), &at);
    EXPECT_EQ(at.x, 200 - size.cx);
}

TEST(TextOutTest, VerticalAlignmentUsesTheCellTopTheBaselineOrTheCellBottom)
{
    Canvas top(200, 80), base(200, 80), bottom(200, 80);
    TEXTMETRIC tm{};
    {
        Selected s(top.dc(), make_font("Times New Roman", -20));
        // The metrics are read from one canvas but used for all three, which works because the
        // fonts are made from the same fields.
        GetTextMetrics(top.dc(), &tm);
        TextOut(top.dc(), 10, 10, "Tree", 4);
    }
    {
        Selected s(base.dc(), make_font("Times New Roman", -20));
        SetTextAlign(base.dc(), TA_BASELINE);
        TextOut(base.dc(), 10, 40, "Tree", 4);
    }
    {
        Selected s(bottom.dc(), make_font("Times New Roman", -20));
        SetTextAlign(bottom.dc(), TA_BOTTOM);
        TextOut(bottom.dc(), 10, 70, "Tree", 4);
    }
    const Points drawn = ink(top);
    ASSERT_FALSE(drawn.empty());
    // The reference point is the baseline at 40, so the top of the cell is tmAscent above it. With
    // an ascent of 18 the text moves down by 40 - 18 - 10 = 12 from where it was drawn at 10.
    EXPECT_EQ(ink(base), text_test::shifted(drawn, 0, 40 - tm.tmAscent - 10));
    // Here 70 is the bottom of the cell, so the whole tmHeight comes off. A height of 23 gives a
    // shift of 70 - 23 - 10 = 37.
    EXPECT_EQ(ink(bottom), text_test::shifted(drawn, 0, 70 - tm.tmHeight - 10));
}

TEST(TextOutTest, Windows1252ByteE9DrawsEAcute)
{
    Canvas canvas(60, 40);
    Selected font(canvas.dc(), make_font("Arial", -24));
    SetTextAlign(canvas.dc(), TA_BASELINE);
    TextOut(canvas.dc(), 10, 30, "\xE9", 1);
    // Arial is expected to be drawn from the Liberation Sans file, so the reference glyph has to
    // be loaded from that same face.
    const auto file = FindFaceFile("Liberation Sans", FW_NORMAL, false);
    ASSERT_TRUE(file);
    // A negative font height asks for an em of that many pixels, so -24 matches a size of 24 here.
    // TA_BASELINE makes the y of 30 a baseline, which is what the reference helper takes.
    const Points expected = text_test::freetype_glyph(file->path, file->index, 24, 0x00E9, 10, 30);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ink(canvas), expected);
    // The accented and plain letters must differ in the reference itself, or the comparison above
    // could not tell that the accent was drawn.
    EXPECT_NE(expected, text_test::freetype_glyph(file->path, file->index, 24, 'e', 10, 30));
}

TEST(TextOutTest, SymbolCharsetByte61DrawsAlpha)
{
    struct Case {
        const char* face;
        char byte;
        unsigned long code_point;
    };
    // The bytes mean different characters in each symbol font: 0x61 is alpha and 0xD9 the logical
    // "and" in Symbol, while 0xFC is a check mark in Wingdings. The code points are the Unicode
    // characters expected in their place.
    const Case cases[] = {{"Symbol", 'a', 0x03B1}, {"Symbol", '\xD9', 0x2227}, {"Wingdings", '\xFC', 0x2714}};
    // One reference face serves all the cases, so this also checks that both symbol fonts take
    // their glyphs from DejaVu Sans.
    const auto file = FindFaceFile("DejaVu Sans", FW_NORMAL, false);
    ASSERT_TRUE(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_point);
        Canvas canvas(60, 40);
        Selected font(canvas.dc(), make_font(c.face, -24, FW_NORMAL, SYMBOL_CHARSET));
        SetTextAlign(canvas.dc(), TA_BASELINE);
        // A pointer to a single byte is passed with no zero after it, so the count of 1 is what
        // ends the text.
        TextOut(canvas.dc(), 10, 30, &c.byte, 1);
        const Points expected = text_test::freetype_glyph(file->path, file->index, 24, c.code_point, 10, 30);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ink(canvas), expected);
    }
}

TEST(TextOutTest, TheSameTextDrawnTwiceGivesTheSamePixels)
{
    // Each call makes its own canvas and font, so equal results cannot come from drawing over
    // earlier pixels. The whole pixel array is returned, and a change in the background would show
    // as well.
    auto draw = [](const char* face, LONG weight) {
        Canvas canvas(420, 30);
        Selected font(canvas.dc(), make_font(face, -14, weight));
        TextOut(canvas.dc(), 3, 4, kSentence, static_cast<int>(std::strlen(kSentence)));
        return canvas.pixels();
    };
    for (const char* face : {"MS Sans Serif", "Times New Roman", "Courier New"}) {
        SCOPED_TRACE(face);
        const auto first = draw(face, FW_NORMAL);
        EXPECT_EQ(first, draw(face, FW_NORMAL));
        EXPECT_EQ(draw(face, FW_SEMIBOLD), draw(face, FW_SEMIBOLD));
    }
}

TEST(TextOutTest, DrawingIsAliasedInTheTextColourOnTheBackgroundColour)
{
    Canvas canvas(200, 30, gdi_test::kYellow);
    Selected font(canvas.dc(), make_font("Arial", -16));
    SetTextColor(canvas.dc(), gdi_test::kBlue);
    SetBkColor(canvas.dc(), gdi_test::kWhite);
    SetBkMode(canvas.dc(), OPAQUE);
    TextOut(canvas.dc(), 5, 5, "Query", 5);
    const SIZE size = extent(canvas.dc(), "Query");
    const std::vector<COLORREF> px = canvas.pixels();
    int blue = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const COLORREF c = px[static_cast<std::size_t>(y) * canvas.width() + x];
            // The cell is half open: the columns run from 5 to 5 + cx - 1, and the rows likewise.
            // The opaque background must fill exactly this area.
            const bool inside = x >= 5 && x < 5 + size.cx && y >= 5 && y < 5 + size.cy;
            if (!inside) {
                ASSERT_EQ(c, gdi_test::kYellow) << x << "," << y;
            } else {
                // Smoothed edges would give blends of blue and white, so allowing just the two
                // pure colours is what proves the drawing is aliased.
                ASSERT_TRUE(c == gdi_test::kBlue || c == gdi_test::kWhite) << x << "," << y;
                blue += c == gdi_test::kBlue;
            }
        }
    // A cell filled with background and no glyphs would pass the checks in the loop; a minimum of
    // blue pixels rules that out.
    EXPECT_GT(blue, 20);

    // A transparent background leaves everything but the glyphs alone.
    Canvas clear(200, 30, gdi_test::kYellow);
    Selected font2(clear.dc(), make_font("Arial", -16));
    SetTextColor(clear.dc(), gdi_test::kBlue);
    SetBkMode(clear.dc(), TRANSPARENT);
    TextOut(clear.dc(), 5, 5, "Query", 5);
    Points glyphs;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (px[static_cast<std::size_t>(y) * canvas.width() + x] == gdi_test::kBlue)
                glyphs.insert({x, y});
    // The canvas is yellow, so ink has to be told to ignore yellow. Any white left by a background
    // fill would count as ink and break the match with the blue pixels of the opaque drawing.
    EXPECT_EQ(ink(clear, gdi_test::kYellow), glyphs);
}

TEST(TextOutTest, ExtTextOutClipsToItsRectangleAndFillsItWhenOpaque)
{
    Canvas full(200, 40), clipped(200, 40);
    Selected f1(full.dc(), make_font("Arial", -20));
    Selected f2(clipped.dc(), make_font("Arial", -20));
    SetBkMode(full.dc(), TRANSPARENT);
    SetBkMode(clipped.dc(), TRANSPARENT);
    TextOut(full.dc(), 10, 5, "Wordlist", 8);
    const RECT box{20, 8, 60, 20};
    // The text origin is the same as in the unclipped drawing, so the rectangle must cut the
    // glyphs without moving them. The expected ink is the full ink filtered by the box, with its
    // right and bottom edges excluded.
    ExtTextOut(clipped.dc(), 10, 5, ETO_CLIPPED, &box, "Wordlist", 8, nullptr);
    Points expected;
    for (auto p : ink(full))
        if (p.first >= box.left && p.first < box.right && p.second >= box.top && p.second < box.bottom)
            expected.insert(p);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ink(clipped), expected);

    Canvas opaque(200, 40);
    Selected f3(opaque.dc(), make_font("Arial", -20));
    SetBkColor(opaque.dc(), gdi_test::kGrey);
    SetBkMode(opaque.dc(), TRANSPARENT);
    const RECT fill{0, 0, 150, 35};
    // The text is empty and the background mode transparent, so grey pixels can come from
    // ETO_OPAQUE alone: the fill depends neither on the text nor on the mode.
    ExtTextOut(opaque.dc(), 10, 5, ETO_OPAQUE, &fill, "", 0, nullptr);
    EXPECT_EQ(opaque.at(0, 0), gdi_test::kGrey);
    // (149, 34) is the last pixel inside a rectangle ending at 150 and 35; (150, 35) is the first
    // one past its corner.
    EXPECT_EQ(opaque.at(149, 34), gdi_test::kGrey);
    EXPECT_EQ(opaque.at(150, 35), gdi_test::kWhite);
}

TEST(TextOutTest, CharacterWidthsSumToTheExtentAndSpacingArraysPlaceGlyphs)
{
    Canvas canvas(300, 40);
    Selected font(canvas.dc(), make_font("Times New Roman", -16));
    INT widths[256] = {};
    // Both ends of the range are included, so 0 to 255 fills all 256 entries and a byte can index
    // the array directly.
    ASSERT_TRUE(GetCharWidth(canvas.dc(), 0, 255, widths));
    long sum = 0;
    // The cast to unsigned char keeps a byte above 0x7F from becoming a negative index where char
    // is signed.
    for (const char* p = kSentence; *p; ++p)
        sum += widths[static_cast<unsigned char>(*p)];
    // Equality holds only if the extent is a plain sum of the advances, with no kerning between
    // pairs.
    EXPECT_EQ(extent(canvas.dc(), kSentence).cx, sum);
    // Character 300 does not fit in a byte, so the range is refused.
    EXPECT_FALSE(GetCharWidth(canvas.dc(), 10, 300, widths));

    // Fixed 20-pixel spacing: each glyph lands where the array says.
    const INT dx[3] = {20, 20, 20};
    Canvas spaced(300, 40), single(300, 40);
    Selected f2(spaced.dc(), make_font("Times New Roman", -16));
    Selected f3(single.dc(), make_font("Times New Roman", -16));
    ExtTextOut(spaced.dc(), 10, 5, 0, nullptr, "iii", 3, dx);
    TextOut(single.dc(), 10, 5, "i", 1);
    Points expected;
    // The origins expected are 10, 30 and 50: the start plus the spacing of the glyphs before. The
    // last array entry moves no glyph, since nothing follows it.
    for (int k = 0; k < 3; ++k)
        for (auto p : text_test::shifted(ink(single), 20 * k, 0))
            expected.insert(p);
    EXPECT_EQ(ink(spaced), expected);
}

TEST(TextOutTest, UnderlineAndStrikeOutDrawLinesAcrossTheText)
{
    // make_font has no underline field, so the description is filled in here. Its height and face
    // match the plain font, so that the underline is the difference between the two canvases.
    LOGFONT d{};
    d.lfHeight = -20;
    d.lfUnderline = 1;
    std::strcpy(d.lfFaceName, "Arial");
    Canvas plain(200, 40), underlined(200, 40);
    Selected f1(plain.dc(), make_font("Arial", -20));
    Selected f2(underlined.dc(), CreateFontIndirect(&d));
    SetTextAlign(plain.dc(), TA_BASELINE);
    SetTextAlign(underlined.dc(), TA_BASELINE);
    TextOut(plain.dc(), 10, 30, "word", 4);
    TextOut(underlined.dc(), 10, 30, "word", 4);
    TEXTMETRIC tm{};
    GetTextMetrics(underlined.dc(), &tm);
    EXPECT_EQ(tm.tmUnderlined, 1);
    const SIZE size = extent(plain.dc(), "word");
    Points added;
    const Points before = ink(plain);
    // Taking away the plain ink leaves the pixels that underlining added; those that fall on a
    // glyph's own ink drop out.
    for (auto p : ink(underlined))
        if (!before.count(p))
            added.insert(p);
    ASSERT_FALSE(added.empty());
    const RECT b = text_test::bounds(added);
    EXPECT_GT(b.top, 30); // below the baseline
    EXPECT_EQ(b.left, 10);
    // The line is as wide as the extent, so it runs on below the blank space at the sides of the
    // outer letters.
    EXPECT_EQ(b.right, 10 + size.cx);
}

TEST(TextOutTest, TextOnAnInformationContextOrWithBadArgumentsDrawsNothingAndFailsSoftly)
{
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // An information context has no surface to draw on, yet the call reports success; the failures
    // that follow come from the arguments.
    EXPECT_TRUE(TextOut(ic, 0, 0, "x", 1));
    EXPECT_FALSE(TextOut(ic, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOut(ic, 0, 0, "x", -1));
    SIZE s{};
    EXPECT_FALSE(GetTextExtentPoint32(ic, "x", -1, &s));
    // Empty text is valid: it has no width but keeps the height of a line, so a caller can still
    // space lines by it.
    EXPECT_TRUE(GetTextExtentPoint32(ic, "", 0, &s));
    EXPECT_EQ(s.cx, 0);
    EXPECT_GT(s.cy, 0);
    DeleteDC(ic);
    // The handle is used again after DeleteDC on purpose: both drawing and reading metrics must
    // report failure for it.
    EXPECT_FALSE(TextOut(ic, 0, 0, "x", 1)); // a deleted context
    TEXTMETRIC tm{};
    EXPECT_FALSE(GetTextMetrics(ic, &tm));
}

} // namespace
