// Tests of DrawText: measuring, alignment in the rectangle, line breaks and
// word wrapping, mnemonic prefixes and clipping.
#include <gtest/gtest.h>

#include "text_canvas.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Selected;
using text_test::ink;
using text_test::make_font;

// Every expected size comes from GetTextExtentPoint32 on the same context and font, so the test
// holds whatever metrics the font has.
TEST(DrawTextTest, MeasuringSetsTheRectangleToTheTextsExtent)
{
    Canvas canvas(300, 100);
    Selected font(canvas.dc(), make_font("MS Sans Serif", -13));
    SIZE one{};
    GetTextExtentPoint32(canvas.dc(), "Open query", 10, &one);
    // The rectangle starts empty at (10, 20), so any width or height found afterwards was put
    // there by the call. Comparing differences of edges rather than the edges keeps the starting
    // corner out of the check.
    RECT r{10, 20, 10, 20};
    EXPECT_EQ(DrawText(canvas.dc(), "Open query", -1, &r, DT_CALCRECT | DT_SINGLELINE), one.cy);
    EXPECT_EQ(r.right - r.left, one.cx);
    EXPECT_EQ(r.bottom - r.top, one.cy);
    // Two lines: the wider line's width, two line heights; "&&" is one "&".
    SIZE second{};
    GetTextExtentPoint32(canvas.dc(), "Save & export rows", 18, &second);
    RECT two{0, 0, 0, 0};
    // The carriage return and line feed must count as one break: taken as two, they would give
    // three line heights instead of two.
    EXPECT_EQ(DrawText(canvas.dc(), "Open query\r\nSave && export rows", -1, &two, DT_CALCRECT), 2 * one.cy);
    // The left edge is 0, so the right edge alone is the measured width.
    EXPECT_EQ(two.right, std::max(one.cx, second.cx));
    EXPECT_TRUE(ink(canvas).empty()); // measuring draws nothing
}

TEST(DrawTextTest, SingleLinesAlignInTheRectangle)
{
    struct Case {
        UINT format;
        const char* name;
    };
    const Case cases[] = {{DT_LEFT | DT_TOP, "left top"},
                          {DT_CENTER | DT_VCENTER, "centre"},
                          {DT_RIGHT | DT_BOTTOM, "right bottom"}};
    // The caption drawn at (0, 0) gives the ink's offsets within its own text cell. Moving those
    // points by a computed corner then predicts the ink for any alignment.
    Canvas reference(300, 100);
    Selected f0(reference.dc(), make_font("Arial", -14));
    SIZE size{};
    GetTextExtentPoint32(reference.dc(), "Caption", 7, &size);
    TextOut(reference.dc(), 0, 0, "Caption", 7);
    const auto drawn = ink(reference);
    ASSERT_FALSE(drawn.empty());
    const RECT box{20, 10, 220, 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(300, 100);
        Selected font(canvas.dc(), make_font("Arial", -14));
        // DrawText takes a rectangle it may write to, so each case works on a copy and the box
        // used for the expected position stays as it was.
        RECT r = box;
        DrawText(canvas.dc(), "Caption", 7, &r, c.format | DT_SINGLELINE);
        int x = box.left, y = box.top;
        // DT_LEFT and DT_TOP are zero and cannot be found with a mask, so the box's left top
        // corner is the default and the other flags replace it. For a caption 50 wide, centring
        // gives 20 + (200 - 50) / 2 = 95 and right alignment gives 220 - 50 = 170.
        if (c.format & DT_CENTER)
            x = box.left + (box.right - box.left - size.cx) / 2;
        if (c.format & DT_RIGHT)
            x = box.right - size.cx;
        if (c.format & DT_VCENTER)
            y = box.top + (box.bottom - box.top - size.cy) / 2;
        if (c.format & DT_BOTTOM)
            y = box.bottom - size.cy;
        EXPECT_EQ(ink(canvas), text_test::shifted(drawn, x, y));
    }
}

TEST(DrawTextTest, WordBreaksWrapAtBlanksWithinTheWidth)
{
    Canvas canvas(300, 200);
    Selected font(canvas.dc(), make_font("Times New Roman", -16));
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc(), &tm);
    // The width of 100 is the limit for wrapping; the height of zero is left for the measuring
    // call to extend.
    RECT r{10, 10, 110, 10};
    const char* text = "a long sentence that cannot fit on one line of the box";
    const int height = DrawText(canvas.dc(), text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(height, 2 * tm.tmHeight);
    // The height must be a whole number of tmHeight, which fails if extra space is put between
    // lines.
    EXPECT_EQ(height % tm.tmHeight, 0);
    EXPECT_LE(r.right, 110);
    RECT draw{10, 10, 110, 10 + height};
    // Drawing must return the measured height, which shows that both calls break the text at the
    // same places.
    EXPECT_EQ(DrawText(canvas.dc(), text, -1, &draw, DT_WORDBREAK), height);
    const RECT b = text_test::bounds(ink(canvas));
    EXPECT_GE(b.left, 10);
    EXPECT_LE(b.right, 110);
    // Ink need not reach the top of the first cell or the bottom of the last one, so half a line
    // is allowed for. With a tmHeight of 18 the ink must be taller than 36 - 9 = 27, which one
    // line cannot reach.
    EXPECT_GT(b.bottom - b.top, 2 * tm.tmHeight - tm.tmHeight / 2);
}

TEST(DrawTextTest, APrefixUnderlinesItsCharacterUnlessPrefixesAreOff)
{
    Canvas with(200, 40), without(200, 40), plain(200, 40);
    Selected f1(with.dc(), make_font("MS Sans Serif", -13));
    Selected f2(without.dc(), make_font("MS Sans Serif", -13));
    Selected f3(plain.dc(), make_font("MS Sans Serif", -13));
    RECT r{5, 5, 195, 35};
    DrawText(with.dc(), "&File", -1, &r, DT_SINGLELINE);
    DrawText(plain.dc(), "File", -1, &r, DT_SINGLELINE);
    DrawText(without.dc(), "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    const auto base = ink(plain);
    text_test::Points added;
    // What the prefixed text has and the plain text lacks is the underline alone, provided the
    // letters themselves land on the same pixels in both.
    for (auto p : ink(with))
        if (!base.count(p))
            added.insert(p);
    ASSERT_FALSE(added.empty());
    SIZE f{};
    GetTextExtentPoint32(plain.dc(), "F", 1, &f);
    const RECT bar = text_test::bounds(added);
    EXPECT_EQ(bar.left, 5);
    // The line covers the whole advance of "F", not just the ink of the letter, starting at the
    // rectangle's left edge.
    EXPECT_EQ(bar.right, 5 + f.cx);
    EXPECT_EQ(bar.bottom - bar.top, 1);
    EXPECT_NE(ink(without), base); // the "&" itself is drawn
}

TEST(DrawTextTest, TextIsClippedToTheRectangleUnlessAskedNotTo)
{
    Canvas clipped(200, 40), free(200, 40);
    Selected f1(clipped.dc(), make_font("Arial", -20));
    Selected f2(free.dc(), make_font("Arial", -20));
    RECT r{10, 5, 40, 35};
    DrawText(clipped.dc(), "Wide caption", -1, &r, DT_SINGLELINE);
    DrawText(free.dc(), "Wide caption", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    // The right bound is one past the last inked column, so 40 still allows ink in column 39, the
    // last one inside the rectangle.
    EXPECT_LE(text_test::bounds(ink(clipped)).right, 40);
    // This also proves that the caption is wider than the box, without which the clipped case
    // would show nothing.
    EXPECT_GT(text_test::bounds(ink(free)).right, 40);
}

} // namespace
