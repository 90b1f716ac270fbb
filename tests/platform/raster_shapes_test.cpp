// Pixel tests of lines, rectangles, ellipses, arcs and polygons on memory
// bitmaps. Every expected picture is worked out from GDI's rules: integer
// coordinates are pixel centres, right and bottom edges are exclusive, a
// one-pixel line leaves out its last point and at an exact half takes the
// upper (or left) pixel, filled shapes take a pixel whose centre lies inside
// with left and top edges in.
#include <gtest/gtest.h>

#include "support/gdi_canvas.h"

using namespace gdi_test;
using Picture = std::vector<std::string>;

// Draws figures on a small Canvas and compares its picture with one string per row and one
// character per pixel: '.' is untouched white, '#' black, 'g' grey and 'r' red. Pens and brushes
// made for a test are held by a Selected declared after the Canvas, so it is destroyed before the
// canvas whose context it uses. Where no pen is chosen, the context's default one-pixel black pen
// draws the outline. The cases go from rectangles and lines through curves and polygons to
// origins, inversion and raster operations.
TEST(RasterShapes, RectangleWithOnePixelPenAndGreyBrushFillsExactlyWindowsPixels)
{
    Canvas c(10, 10);
    Selected brush(c.dc(), CreateSolidBrush(kGrey));
    ASSERT_TRUE(Rectangle(c.dc(), 2, 2, 8, 7));
    // The outline covers columns 2..7 and rows 2..6; right and bottom exclusive.
    const Picture expected{
        "..........", "..........", "..######..", "..#gggg#..", "..#gggg#..",
        "..#gggg#..", "..######..", "..........", "..........", "..........",
    };
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, RectangleWithoutPenIsOnePixelSmallerEachWay)
{
    Canvas c(10, 6);
    Selected brush(c.dc(), CreateSolidBrush(kGrey));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    // Without an outline the fill also gives up the last column and row the outline would have
    // taken: columns 2 to 6 and rows 1 to 3, instead of 2 to 7 and 1 to 4.
    Rectangle(c.dc(), 2, 1, 8, 5);
    const Picture expected{"..........", "..ggggg...", "..ggggg...",
                           "..ggggg...", "..........", ".........."};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, RectangleWithThreePixelPenStrokesItsPathWithRoundCorners)
{
    Canvas c(12, 10);
    Selected pen(c.dc(), CreatePen(PS_SOLID, 3, kBlack));
    Selected brush(c.dc(), CreateSolidBrush(kGrey));
    // Around the path's x = 3 and x = 8 the pen inks columns 2 to 4 and 7 to 9, which leaves
    // columns 5 and 6 grey on row 5. The corners are round yet look square, because pixel (2, 2)
    // is only 1.41 away from (3, 3).
    Rectangle(c.dc(), 3, 3, 9, 8);
    // The path runs through (3,3)-(8,7); every pixel within 1.5 of it is inked.
    const Picture expected{
        "............", "............", "..########..", "..########..", "..########..",
        "..###gg###..", "..########..", "..########..", "..########..", "............",
    };
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, InsideFramePenDrawsWithinTheFiguresBounds)
{
    // Rectangle(5,5,25,25): an inside-frame pen covers the outer `width`
    // columns and rows of [5, 25); a solid pen of that width is centred on
    // the path through 5 and 24 instead.
    struct Case {
        const char* name;
        int style, width;
        int first_ink, last_ink; // columns inked on row 15, left side and right side
    } cases[] = {
        {"inside frame 4", PS_INSIDEFRAME, 4, 5, 24},
        {"inside frame 2", PS_INSIDEFRAME, 2, 5, 24},
        {"inside frame 1", PS_INSIDEFRAME, 1, 5, 24},
        {"solid 4", PS_SOLID, 4, 3, 25},
    };
    // The solid pen reaches 2 to each side of its path, with the far end left out: around 5 it
    // inks 3 to 6 and around 24 it inks 22 to 25. That gives the first ink at 3 and the last at
    // 25.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(30, 30);
        Selected pen(c.dc(), CreatePen(k.style, k.width, kBlack));
        Selected brush(c.dc(), CreateSolidBrush(kGrey));
        Rectangle(c.dc(), 5, 5, 25, 25);
        // Row 15 crosses the middle of the figure, clear of the top and bottom bands, so it shows
        // the side bands and the fill between them.
        const std::string row = c.picture()[15];
        EXPECT_EQ(static_cast<int>(row.find('#')), k.first_ink);
        EXPECT_EQ(static_cast<int>(row.rfind('#')), k.last_ink);
        if (k.style == PS_INSIDEFRAME) {
            // The band is exactly `width` pixels on each side, and the fill within.
            const std::string band(static_cast<std::size_t>(k.width), '#');
            EXPECT_EQ(row.substr(5, k.width), band);
            // The right band ends at column 24; at width 4 it starts at 25 - 4 = 21.
            EXPECT_EQ(row.substr(25 - k.width, k.width), band);
            EXPECT_EQ(row[5 + k.width], 'g');
            EXPECT_EQ(c.picture()[5].substr(5, 20), std::string(20, '#')) << "the top row";
            EXPECT_EQ(c.picture()[4], std::string(30, '.')) << "nothing above the figure";
        }
    }
    // An ellipse with an inside-frame pen stays within its box too.
    Canvas e(30, 30);
    Selected pen(e.dc(), CreatePen(PS_INSIDEFRAME, 4, kBlack));
    Ellipse(e.dc(), 5, 5, 25, 25);
    const Picture p = e.picture();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (p[y][x] == '#') {
                // An assertion stops at the first stray pixel instead of reporting each one.
                ASSERT_TRUE(x >= 5 && x < 25 && y >= 5 && y < 25) << "ink at " << x << "," << y;
            }
        }
    // The loop above would also accept a picture without ink, so these two checks prove that the
    // band reaches both sides of the box.
    EXPECT_EQ(p[15][5], '#') << "the band reaches the box's left edge";
    EXPECT_EQ(p[15][24], '#') << "and its right edge";
}

TEST(RasterShapes, FillRectLeavesRightAndBottomEdgesOut)
{
    Canvas c(6, 4);
    const RECT r{1, 1, 4, 3};
    // The rectangle takes columns 1 to 3 and rows 1 and 2. FillRect() uses only the brush it is
    // given, so the context's pen adds no outline.
    FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const Picture expected{"......", ".###..", ".###..", "......"};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, OnePixelLinesFollowTheDiamondRule)
{
    struct Case {
        const char* name;
        POINT from, to;
        Picture expected;
    };
    // In the shallow case y grows by 0.4 per column: 1, 1.4, 1.8, 2.2 and 2.6 round to rows 1, 1,
    // 2, 2 and 3, and column 6 is the last point, left out. Drawing backwards breaks ties the same
    // way, so (1, 0.5) goes to row 0 in both directions; the two pictures differ only in which end
    // is missing.
    const Case cases[] = {
        {"shallow", {1, 1}, {6, 3}, {"........", ".##.....", "...##...", ".....#..", "........"}},
        {"exact halves take the upper pixel",
         {0, 0},
         {4, 2},
         {"##......", "..##....", "........", "........", "........"}},
        {"the same line drawn backwards",
         {4, 2},
         {0, 0},
         {".#......", "..##....", "....#...", "........", "........"}},
        {"steep halves take the left pixel",
         {0, 0},
         {2, 4},
         {"#.......", "#.......", ".#......", ".#......", "........"}},
        {"vertical upwards", {3, 4}, {3, 0}, {"........", "...#....", "...#....", "...#....", "...#...."}},
        {"diagonal", {0, 4}, {4, 0}, {"........", "...#....", "..#.....", ".#......", "#......."}},
        {"zero length draws nothing",
         {2, 2},
         {2, 2},
         {"........", "........", "........", "........", "........"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(8, 5);
        MoveToEx(c.dc(), k.from.x, k.from.y, nullptr);
        LineTo(c.dc(), k.to.x, k.to.y);
        EXPECT_EQ(c.picture(), k.expected);
        POINT at{};
        // The current position moves to the end point although that pixel is not inked. A
        // following LineTo() starts there and inks it, so chained lines join without a gap.
        GetCurrentPositionEx(c.dc(), &at);
        EXPECT_EQ(at.x, k.to.x);
        EXPECT_EQ(at.y, k.to.y);
    }
}

TEST(RasterShapes, WideLinesCoverEveryPixelWithinHalfTheWidth)
{
    struct Case {
        const char* name;
        int width;
        POINT from, to;
        Picture expected;
    };
    // Wide lines cover their end point, unlike one-pixel lines. At width 3 the reach is 1.5, so
    // the line from (2, 5) to (8, 5) inks columns 1 to 9 and rows 4 to 6. Its round ends look
    // square, since a diagonal neighbour is just 1.41 away.
    const Case cases[] = {
        {"width 3, horizontal",
         3,
         {2, 5},
         {8, 5},
         {"...........", "...........", "...........", "...........", ".#########.", ".#########.",
          ".#########.", "...........", "..........."}},
        {"width 3, vertical",
         3,
         {5, 2},
         {5, 8},
         {"...........", "....###....", "....###....", "....###....", "....###....", "....###....",
          "....###....", "....###....", "....###....", "....###....", "..........."}},
        // Six pixels wide: rows 3..8; the round ends reach 3 pixels past each
        // end on the centre row, where the left tip is in and the right one out.
        {"width 6, horizontal",
         6,
         {3, 6},
         {8, 6},
         {"............", "............", "............", "...######...", ".##########.", ".##########.",
          "###########.", ".##########.", ".##########.", "............"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The canvas takes its size from the expected picture, so the rows of one case must all
        // have the same length.
        const int w = static_cast<int>(k.expected[0].size()), h = static_cast<int>(k.expected.size());
        Canvas c(w, h);
        Selected pen(c.dc(), CreatePen(PS_SOLID, k.width, kBlack));
        MoveToEx(c.dc(), k.from.x, k.from.y, nullptr);
        LineTo(c.dc(), k.to.x, k.to.y);
        EXPECT_EQ(c.picture(), k.expected);
    }
}

TEST(RasterShapes, StyledPensDrawGapsInTheBackgroundColourOnlyWhenOpaque)
{
    Canvas c(12, 2);
    Selected pen(c.dc(), CreatePen(PS_DOT, 1, kBlack));
    // A new context is in OPAQUE mode, so the first line needs no SetBkMode(). Its twelve pixels
    // hold two periods of three inked and three gap pixels.
    SetBkColor(c.dc(), kRed);
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 12, 0);
    SetBkMode(c.dc(), TRANSPARENT);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 12, 1);
    const Picture expected{"###rrr###rrr", "###...###..."};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, PolylineLeavesOutItsLastPointAndSharesCorners)
{
    Canvas c(6, 5);
    const POINT pts[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    // Each segment leaves out its last point, but the next one starts there, so the inner corners
    // are inked and only the very end, (1, 3), stays open.
    Polyline(c.dc(), pts, 4);
    const Picture expected{"......", ".####.", "....#.", "..###.", "......"};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, EllipseOutlineCoversTheExpectedPixels)
{
    {
        SCOPED_TRACE("circle in a 5 x 5 box, hollow brush");
        Canvas c(6, 6);
        SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
        // Right and bottom of the box are exclusive, so the circle spans columns and rows 0 to 4.
        // The hollow brush leaves the inside untouched.
        Ellipse(c.dc(), 0, 0, 5, 5);
        const Picture expected{".###..", "#...#.", "#...#.", "#...#.", ".###..", "......"};
        EXPECT_EQ(c.picture(), expected);
    }
    {
        SCOPED_TRACE("8 x 5 box with a grey inside");
        Canvas c(9, 6);
        Selected brush(c.dc(), CreateSolidBrush(kGrey));
        Ellipse(c.dc(), 0, 0, 8, 5);
        // The curve runs flat near rows 1 and 3, so the outline takes two neighbouring pixels at
        // each end there: columns 0 and 1, and 6 and 7.
        const Picture expected{"..####...", "##gggg##.", "#gggggg#.", "##gggg##.", "..####...", "........."};
        EXPECT_EQ(c.picture(), expected);
    }
    {
        SCOPED_TRACE("no pen: the inside of a box one pixel smaller");
        Canvas c(6, 6);
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
        // The box is 6 x 6, and losing one pixel each way leaves the same silhouette as the 5 x 5
        // circle above.
        Ellipse(c.dc(), 0, 0, 6, 6);
        const Picture expected{".###..", "#####.", "#####.", "#####.", ".###..", "......"};
        EXPECT_EQ(c.picture(), expected);
    }
}

TEST(RasterShapes, ArcRunsCounterclockwiseFromTheStartRayToTheEndRay)
{
    Canvas c(6, 6);
    // From the ray towards (5, 2) (east) to the ray towards (2, 0) (north).
    Arc(c.dc(), 0, 0, 5, 5, 5, 2, 2, 0);
    // What remains of the 5 x 5 circle is (4, 2), (4, 1), (3, 0) and (2, 0), both ends included.
    // The two points passed to Arc() only give directions and need not lie on the curve: (5, 2) is
    // outside the box. Swapping them would select the other part of the circle.
    const Picture expected{"..##..", "....#.", "....#.", "......", "......", "......"};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, PolygonFillTakesLeftEdgesAndLeavesRightEdgesOut)
{
    Canvas c(9, 9);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    // On row y the slanted edge lies at x = 8 - y, and that pixel is out: row 0 fills columns 0 to
    // 7, row 7 only column 0, and row 8 nothing.
    const POINT tri[] = {{0, 0}, {8, 0}, {0, 8}};
    Polygon(c.dc(), tri, 3);
    const Picture expected{"########.", "#######..", "######...", "#####....", "####.....",
                           "###......", "##.......", "#........", "........."};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, PolygonFillModeDecidesAPathThatGoesRoundTwice)
{
    // The same square is listed twice in one direction. A ray from the inside crosses two edges,
    // an even number, so ALTERNATE leaves it empty; the winding number is 2, not zero, so WINDING
    // fills it.
    const POINT twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int mode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(mode == ALTERNATE ? "alternate" : "winding");
        Canvas c(5, 5);
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(c.dc(), mode);
        Polygon(c.dc(), twice, 8);
        const Picture filled{"####.", "####.", "####.", "####.", "....."};
        const Picture empty{".....", ".....", ".....", ".....", "....."};
        EXPECT_EQ(c.picture(), mode == WINDING ? filled : empty);
    }
}

TEST(RasterShapes, PolygonOutlineIncludesEveryVertex)
{
    Canvas c(5, 5);
    SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
    const POINT sq[] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    // Polygon() joins the last point to the first by itself, so no vertex stays open as it does
    // with Polyline(). The points are pixel centres here, which is why column 3 and row 3 are
    // inked.
    Polygon(c.dc(), sq, 4);
    const Picture expected{"####.", "#..#.", "#..#.", "####.", "....."};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, WindowAndViewportOriginsMoveDrawing)
{
    Canvas c(6, 4);
    SetWindowOrgEx(c.dc(), 10, 10, nullptr);
    SetViewportOrgEx(c.dc(), 1, 0, nullptr);
    // Logical (12, 11) lands on device (12 - 10 + 1, 11 - 10 + 0) = (3, 1).
    SetPixel(c.dc(), 12, 11, kBlack);
    POINT p{12, 11};
    LPtoDP(c.dc(), &p, 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 1);
    // The way back reverses the sums: 3 - 1 + 10 = 12 and 1 - 0 + 10 = 11.
    DPtoLP(c.dc(), &p, 1);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 11);
    // The origins go back to zero before the picture is taken, so it is compared in plain device
    // coordinates.
    SetWindowOrgEx(c.dc(), 0, 0, nullptr);
    SetViewportOrgEx(c.dc(), 0, 0, nullptr);
    const Picture expected{"......", "...#..", "......", "......"};
    EXPECT_EQ(c.picture(), expected);
}

TEST(RasterShapes, InvertRectAndDrawFocusRectUndoThemselves)
{
    Canvas c(6, 5);
    // A red pixel shows that channels are inverted one by one: (255, 0, 0) becomes (0, 255, 255),
    // while white only turns black.
    SetPixel(c.dc(), 2, 2, kRed);
    const auto before = c.pixels();
    const RECT r{0, 0, 6, 5};
    InvertRect(c.dc(), &r);
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), kBlack);
    EXPECT_EQ(GetPixel(c.dc(), 2, 2), RGB(0, 255, 255));
    InvertRect(c.dc(), &r);
    EXPECT_EQ(c.pixels(), before);

    DrawFocusRect(c.dc(), &r);
    // Every other pixel of the frame is inverted, starting at the corner.
    const Picture focus{"#.#.#.", ".....#", "#.r...", ".....#", "#.#.#."};
    EXPECT_EQ(c.picture(), focus);
    // Only the same rectangle hits the same dots again; a different one would leave some of them
    // behind.
    DrawFocusRect(c.dc(), &r);
    EXPECT_EQ(c.pixels(), before);
}

TEST(RasterShapes, FrameRectDrawsOnePixelInsideTheRectangle)
{
    Canvas c(6, 5);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT r{1, 1, 5, 4};
    // The brush, not the pen, draws this frame. Right and bottom are exclusive, so {1, 1, 5, 4}
    // frames columns 1 to 4 and rows 1 to 3.
    FrameRect(c.dc(), &r, red);
    const Picture expected{"......", ".rrrr.", ".r..r.", ".rrrr.", "......"};
    EXPECT_EQ(c.picture(), expected);
    // No Selected holds this brush, so the test deletes it itself.
    DeleteObject(red);
}

TEST(RasterShapes, EveryBinaryRasterOperationCombinesPenAndDestinationByItsName)
{
    // Pen bits 1100 and destination bits 1010 in every nibble: mode m leaves
    // 0x11 * (m - 1) in each channel (R2_BLACK 00, R2_NOTMERGEPEN 11, ...).
    for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
        SCOPED_TRACE(mode);
        // With 0xAA under 0xCC, every nibble contains all four pairs of pen and destination bits,
        // so a single pixel tells the 16 modes apart.
        Canvas c(2, 1, RGB(0xAA, 0xAA, 0xAA));
        Selected pen(c.dc(), CreatePen(PS_SOLID, 1, RGB(0xCC, 0xCC, 0xCC)));
        // SetROP2() answers the previous mode. The canvas is new in each round, so that is the
        // default R2_COPYPEN and not the mode of the round before.
        EXPECT_EQ(SetROP2(c.dc(), mode), R2_COPYPEN);
        MoveToEx(c.dc(), 0, 0, nullptr);
        // The last point is left out, so only (0, 0) is drawn and (1, 0) must keep the background
        // value.
        LineTo(c.dc(), 1, 0);
        // For example, R2_MASKPEN is mode 9 and combines the bits with AND: 1100 and 1010 give
        // 1000, so each channel is 0x88, which is 0x11 * 8.
        const int v = 0x11 * (mode - 1);
        EXPECT_EQ(c.at(0, 0), RGB(v, v, v));
        EXPECT_EQ(c.at(1, 0), RGB(0xAA, 0xAA, 0xAA));
    }
}
