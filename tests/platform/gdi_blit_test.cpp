// Pixel tests of BitBlt, StretchBlt and PatBlt: raster operations, monochrome
// and colour conversion through the text and background colours, masked
// drawing, exact stretching, and XOR drawing that undoes itself.
#include <gtest/gtest.h>

#include "support/gdi_canvas.h"

using namespace gdi_test;
using Picture = std::vector<std::string>;

namespace {

// Rows of 1-bit pixels, padded to 16 bits, as CreateBitmap takes them.
std::vector<BYTE> mono_bits(const Picture& rows)
{
    std::vector<BYTE> bits;
    // The first row fixes the width for the whole picture, so there must be at least one row and
    // no later row may be shorter.
    const int width = static_cast<int>(rows[0].size());
    // Rounds up to whole 16-bit words: 8 pixels give (23 / 16) * 2 = 2 bytes, 17 pixels give 4.
    const int stride = ((width + 15) / 16) * 2;
    for (const std::string& row : rows) {
        std::vector<BYTE> line(stride, 0);
        // The leftmost pixel goes into the highest bit, so ".##." becomes 0x90. Bits for '#' and
        // for the padding stay 0.
        for (int x = 0; x < width; ++x)
            if (row[x] == '.')
                line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8)); // '.' white = 1
        bits.insert(bits.end(), line.begin(), line.end());
    }
    return bits;
}

// Gives each position its own colour, so a pixel copied from the wrong place shows up. Large
// coordinates wrap, since RGB keeps one byte per channel: x = 15 gives 455, stored as 199. Columns
// still differ, because multiples of 30 do not repeat modulo 256 for x below 128.
COLORREF distinct(int x, int y) { return RGB(x * 30 + 5, y * 30 + 7, (x + y) * 11); }

} // namespace

TEST(GdiBlit, MonochromeToColourMapsZeroToTextColourAndOneToBackground)
{
    const auto bits = mono_bits({"#.#.##..", "........"});
    HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits.data());
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, mono);
    // The canvas starts green, a colour the blit cannot produce here, so an untouched pixel would
    // stand out.
    Canvas c(8, 2, kGreen);
    // For a monochrome source the two colours are taken from the destination context, not from the
    // source.
    SetTextColor(c.dc(), kRed);
    SetBkColor(c.dc(), kBlue);
    ASSERT_TRUE(BitBlt(c.dc(), 0, 0, 8, 2, src, 0, 0, SRCCOPY));
    const Picture expected{"rbrbrrbb", "bbbbbbbb"};
    EXPECT_EQ(c.picture(), expected);
    // The bitmap has to leave the context first, because DeleteObject fails on a bitmap that is
    // still selected.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(mono);
}

TEST(GdiBlit, ColourToMonochromeMakesTheSourceBackgroundWhiteAndAllElseBlack)
{
    Canvas colour(4, 1);
    SetPixel(colour.dc(), 0, 0, kGreen);
    SetPixel(colour.dc(), 1, 0, kRed);
    SetPixel(colour.dc(), 2, 0, kGreen);
    SetPixel(colour.dc(), 3, 0, kWhite);
    // In this direction the background colour of the source context decides. The match is exact
    // and not by brightness: the white pixel at x = 3 differs from green and so turns black.
    SetBkColor(colour.dc(), kGreen);
    Canvas mono(4, 1, kBlack, true);
    BitBlt(mono.dc(), 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY);
    const Picture expected{".#.#"};
    EXPECT_EQ(mono.picture(), expected);
}

TEST(GdiBlit, SrcAndThenSrcPaintCompositesAMaskedIcon)
{
    // The face is black where the icon is transparent; the mask is white there.
    Canvas face(4, 3, kBlack);
    SetPixel(face.dc(), 1, 0, kRed);
    SetPixel(face.dc(), 2, 0, kRed);
    for (int x = 0; x < 4; ++x)
        SetPixel(face.dc(), x, 1, kBlue);
    SetPixel(face.dc(), 1, 2, kBlack); // an opaque black pixel of the picture
    // In the last row the mask is black at x = 1, which makes the black face pixel there opaque.
    // The other black face pixels of that row lie under white mask bits and let the screen show
    // through.
    const auto bits = mono_bits({".##.", "####", ".#.."});
    HBITMAP mask = CreateBitmap(4, 3, 1, 1, bits.data());
    HDC mask_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mask_dc, mask);

    Canvas screen(4, 3, kYellow);
    // The AND clears the screen where the mask is black and keeps it where the mask is white; the
    // OR then drops the face into the cleared holes. The order matters: ORing blue into yellow
    // first would give white, and the AND would then turn it black.
    BitBlt(screen.dc(), 0, 0, 4, 3, mask_dc, 0, 0, SRCAND);
    BitBlt(screen.dc(), 0, 0, 4, 3, face.dc(), 0, 0, SRCPAINT);
    const Picture expected{"yrry", "bbbb", "y#yy"};
    EXPECT_EQ(screen.picture(), expected);

    SelectObject(mask_dc, old);
    DeleteDC(mask_dc);
    DeleteObject(mask);
}

TEST(GdiBlit, StretchBltEightToSixteenDoublesEveryPixel)
{
    Canvas src(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(src.dc(), x, y, distinct(x, y));
    Canvas dst(16, 16);
    // This mode drops or repeats pixels without combining them, which is what allows exact
    // comparison of colours.
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 16, 16, src.dc(), 0, 0, 8, 8, SRCCOPY));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(GetPixel(dst.dc(), x, y), distinct(x / 2, y / 2)) << x << "," << y;

    // Halving takes every other pixel; a negative width mirrors.
    Canvas half(4, 4);
    StretchBlt(half.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 8, 8, SRCCOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(GetPixel(half.dc(), x, y), distinct(2 * x, 2 * y)) << x << "," << y;
    Canvas mirror(8, 1);
    // Starting at x = 8 with width -8 covers columns 7 down to 0, so source column 0 lands in
    // column 7.
    StretchBlt(mirror.dc(), 8, 0, -8, 1, src.dc(), 0, 0, 8, 1, SRCCOPY);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetPixel(mirror.dc(), x, 0), distinct(7 - x, 0)) << x;
}

TEST(GdiBlit, XorPenLineDrawnTwiceRestoresTheBitmap)
{
    Canvas c(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            SetPixel(c.dc(), x, y, distinct(x, y));
    const auto before = c.pixels();
    // The mode belongs to the context and not to the pen, so it stays in force for every width
    // below and for the stock pen at the end.
    SetROP2(c.dc(), R2_XORPEN);
    const POINT path[] = {{1, 1}, {14, 3}, {9, 10}, {2, 7}, {13, 2}};
    for (int width : {1, 3, 6}) {
        SCOPED_TRACE(width);
        Selected pen(c.dc(), CreatePen(PS_SOLID, width, RGB(0x12, 0x34, 0x56)));
        Polyline(c.dc(), path, 5);
        const auto once = c.pixels();
        int changed = 0;
        for (std::size_t i = 0; i < once.size(); ++i) {
            // The pen colour is not zero, so a pixel hit once always changes; an unchanged one was
            // either missed or hit an even number of times.
            if (once[i] == before[i])
                continue;
            ++changed;
            // No pixel is XORed twice within one wide stroke (wide strokes are one
            // shape); a one-pixel polyline may cross itself.
            if (width > 1) {
                EXPECT_EQ(once[i], before[i] ^ RGB(0x12, 0x34, 0x56));
            }
        }
        // Guards the restore check below, which would also pass if neither stroke had drawn
        // anything.
        EXPECT_GT(changed, 20);
        Polyline(c.dc(), path, 5);
        EXPECT_EQ(c.pixels(), before);
    }
    SelectObject(c.dc(), GetStockObject(WHITE_PEN));
    MoveToEx(c.dc(), 0, 11, nullptr);
    LineTo(c.dc(), 15, 0);
    EXPECT_NE(c.pixels(), before);
    // LineTo moved the current position to (15, 0), so it must be set back for the second line to
    // cross the same pixels. LineTo leaves out its end point both times, so that does not upset
    // the undoing.
    MoveToEx(c.dc(), 0, 11, nullptr);
    LineTo(c.dc(), 15, 0);
    EXPECT_EQ(c.pixels(), before);
}

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination)
{
    // Destination white/black, source grey/red on a 2 x 1 strip, red brush.
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF left, right;
    };
    // Each row gives the result over the white left pixel, then over the black right one.
    // SRCINVERT: 255 ^ 128 = 127 per channel on the left, and black ^ red = red on the right.
    // MERGECOPY ands source with brush, so grey and red leave (128, 0, 0). MERGEPAINT ors the
    // inverted source into the destination, so on the right inverted red over black gives (0, 255,
    // 255).
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, kGrey, kRed},
        {"SRCAND", SRCAND, kGrey, kBlack},
        {"SRCPAINT", SRCPAINT, kWhite, kRed},
        {"SRCINVERT", SRCINVERT, RGB(127, 127, 127), kRed},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(127, 127, 127), RGB(0, 255, 255)},
        {"MERGECOPY", MERGECOPY, RGB(128, 0, 0), kRed},
        {"MERGEPAINT", MERGEPAINT, kWhite, RGB(0, 255, 255)},
        {"PATCOPY", PATCOPY, kRed, kRed},
        {"PATINVERT", PATINVERT, RGB(0, 255, 255), kRed},
        {"DSTINVERT", DSTINVERT, kBlack, kWhite},
        {"BLACKNESS", BLACKNESS, kBlack, kBlack},
        {"WHITENESS", WHITENESS, kWhite, kWhite},
    };
    Canvas src(2, 1);
    SetPixel(src.dc(), 0, 0, kGrey);
    SetPixel(src.dc(), 1, 0, kRed);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Made anew for each operation, since the result of one would otherwise be the destination
        // of the next.
        Canvas dst(2, 1);
        SetPixel(dst.dc(), 1, 0, kBlack);
        Selected brush(dst.dc(), CreateSolidBrush(kRed));
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, k.rop));
        EXPECT_EQ(GetPixel(dst.dc(), 0, 0), k.left);
        EXPECT_EQ(GetPixel(dst.dc(), 1, 0), k.right);
    }
}

TEST(GdiBlit, PatBltPaintsTheBrushAndPatInvertUndoesItself)
{
    Canvas c(6, 3);
    Selected brush(c.dc(), CreateSolidBrush(kBlue));
    PatBlt(c.dc(), 1, 0, 3, 2, PATCOPY);
    const Picture expected{".bbb..", ".bbb..", "......"};
    EXPECT_EQ(c.picture(), expected);
    const auto before = c.pixels();
    // The area covers rows 1 and 2 and so overlaps the blue block only in row 1. There blue ^ blue
    // gives black, while white turns yellow; the same call again brings both back.
    PatBlt(c.dc(), 0, 1, 6, 2, PATINVERT);
    EXPECT_NE(c.pixels(), before);
    PatBlt(c.dc(), 0, 1, 6, 2, PATINVERT);
    EXPECT_EQ(c.pixels(), before);
}

TEST(GdiBlit, BlitWithinOneBitmapReadsBeforeItWrites)
{
    Canvas c(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(c.dc(), x, y, distinct(x, y));
    // Scroll down and right by one, as a window scrolls its contents.
    BitBlt(c.dc(), 1, 1, 3, 3, c.dc(), 0, 0, SRCCOPY);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x)
            EXPECT_EQ(GetPixel(c.dc(), x, y), distinct(x - 1, y - 1)) << x << "," << y;
    // And back up-left.
    BitBlt(c.dc(), 0, 0, 3, 3, c.dc(), 1, 1, SRCCOPY);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel(c.dc(), x, y), distinct(x, y)) << x << "," << y;
}

TEST(GdiBlit, SourceOutsideItsBitmapLeavesTheDestinationAlone)
{
    Canvas src(2, 2, kRed);
    Canvas dst(4, 4);
    // Source (0, 0) lands on (1, 1). The destination pixels whose source position is -1 or 2 have
    // nothing to read and keep their white.
    BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), -1, -1, SRCCOPY);
    const Picture expected{"....", ".rr.", ".rr.", "...."};
    EXPECT_EQ(dst.picture(), expected);
}

TEST(GdiBlit, DrawingOnAMonochromeBitmapKeepsBlackAndWhite)
{
    Canvas mono(6, 2, kWhite, true);
    Selected pen(mono.dc(), CreatePen(PS_SOLID, 1, RGB(200, 0, 0))); // dark enough to be black
    MoveToEx(mono.dc(), 0, 0, nullptr);
    // The end point is not drawn, so x = 6 is needed to cover columns 0 to 5.
    LineTo(mono.dc(), 6, 0);
    // SetPixel returns the colour really stored, which is white here and not the one asked for.
    EXPECT_EQ(SetPixel(mono.dc(), 0, 1, RGB(250, 250, 200)), kWhite);
    SetPixel(mono.dc(), 1, 1, RGB(40, 40, 40));
    const Picture expected{"######", ".#...."};
    EXPECT_EQ(mono.picture(), expected);
    EXPECT_EQ(GetDeviceCaps(mono.dc(), BITSPIXEL), 1);
}
