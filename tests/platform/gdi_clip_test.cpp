// Regions and clipping: region algebra, clip regions that limit drawing,
// logical-unit clip rectangles, and SaveDC/RestoreDC of the clip.
#include <gtest/gtest.h>

#include "support/gdi_canvas.h"

using namespace gdi_test;
using Picture = std::vector<std::string>;

namespace {

// Exercises GDI regions first as bare handles and then as the clip of a device context. The set
// algebra is checked by counting pixels, with the helper here asking PtInRegion about each cell of
// a small grid. The drawing tests set a clip on a fresh Canvas, draw over more than the clip
// allows, and compare the resulting picture, where a dot is white and # is black. Coordinates are
// half-open throughout: the right and bottom edges lie outside a rectangle.
std::vector<RECT> rects_of(HRGN rgn, int w, int h)
{
    // Rebuilt from membership, so the test does not depend on the banding.
    std::vector<RECT> rows;
    // Cells outside w x h are not seen, so the grid has to cover the whole region for the size of
    // the result to be its pixel count.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (PtInRegion(rgn, x, y))
                rows.push_back(RECT{x, y, x + 1, y + 1});
    return rows;
}

} // namespace

TEST(GdiClip, CombineRgnGivesTheSetAndItsKind)
{
    struct Case {
        const char* name;
        int mode;
        int result;
        int cells; // pixels in the 10 x 10 area
        RECT box;
    };
    // a = (0,0)-(4,4), b = (2,2)-(6,6): 16 pixels each, 4 shared.
    const Case cases[] = {
        {"and", RGN_AND, SIMPLEREGION, 4, {2, 2, 4, 4}},
        {"or", RGN_OR, COMPLEXREGION, 28, {0, 0, 6, 6}},
        {"xor", RGN_XOR, COMPLEXREGION, 24, {0, 0, 6, 6}},
        {"diff", RGN_DIFF, COMPLEXREGION, 12, {0, 0, 4, 4}},
        {"copy", RGN_COPY, SIMPLEREGION, 16, {0, 0, 4, 4}},
    };
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 6);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // CombineRgn fills an existing region and does not create one, so an empty region serves
        // as the destination.
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.result);
        // With 16 pixels each and 4 shared, "or" gives 16 + 16 - 4 = 28, "xor" 28 - 4 = 24 and
        // "diff" 16 - 4 = 12.
        EXPECT_EQ(static_cast<int>(rects_of(out, 10, 10).size()), k.cells);
        RECT box{};
        // The "diff" box is still (0,0)-(4,4), because the remaining L shape touches all four
        // sides of a.
        EXPECT_EQ(GetRgnBox(out, &box), k.result);
        EXPECT_EQ(box.left, k.box.left);
        EXPECT_EQ(box.top, k.box.top);
        EXPECT_EQ(box.right, k.box.right);
        EXPECT_EQ(box.bottom, k.box.bottom);
        DeleteObject(out);
    }
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, empty, RGN_AND), NULLREGION);
    // An unknown mode gives ERROR, which is a different value from the NULLREGION of a valid but
    // empty result.
    EXPECT_EQ(CombineRgn(out, a, b, 99), ERROR);
    // Cutting a region and putting the piece back gives the same region.
    CombineRgn(out, a, b, RGN_DIFF);
    HRGN piece = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(piece, a, b, RGN_AND);
    // The destination may also be a source: the 12 pixels left in out and the 4 in piece make up
    // the 16 of a.
    CombineRgn(out, out, piece, RGN_OR);
    EXPECT_TRUE(EqualRgn(out, a));
    // The region moves to (10,20)-(14,24), so its first corner is inside and (14,24) is just past
    // the excluded edges.
    OffsetRgn(out, 10, 20);
    EXPECT_TRUE(PtInRegion(out, 10, 20));
    EXPECT_FALSE(PtInRegion(out, 14, 24));
    for (HRGN r : {a, b, empty, out, piece})
        DeleteObject(r);
}

TEST(GdiClip, ClipRegionLimitsFillRect)
{
    Canvas c(10, 10);
    HRGN rgn = CreateRectRgn(1, 1, 4, 4);
    HRGN second = CreateRectRgn(6, 5, 9, 7);
    // The two rectangles do not touch, so their union cannot be one rectangle and the clip is
    // reported as complex.
    CombineRgn(rgn, rgn, second, RGN_OR);
    EXPECT_EQ(SelectClipRgn(c.dc(), rgn), COMPLEXREGION);
    DeleteObject(rgn); // the context keeps its own copy
    DeleteObject(second);
    const RECT all{0, 0, 10, 10};
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const Picture expected{
        "..........", ".###......", ".###......", ".###......", "..........",
        "......###.", "......###.", "..........", "..........", "..........",
    };
    EXPECT_EQ(c.picture(), expected);
    RECT box{};
    // The box spans both rectangles and the gap between them, from (1,1) to (9,7), while the
    // return value still tells that the clip is not a plain rectangle.
    EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 9);
    EXPECT_EQ(box.bottom, 7);

    // Removing the clip region lets drawing reach the whole bitmap again.
    EXPECT_EQ(SelectClipRgn(c.dc(), nullptr), SIMPLEREGION);
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), kWhite);
    EXPECT_EQ(GetPixel(c.dc(), 2, 2), kWhite);
}

TEST(GdiClip, ClipRectanglesAreInLogicalUnitsAndCombine)
{
    Canvas c(8, 4);
    SetWindowOrgEx(c.dc(), 10, 0, nullptr); // logical x 10 is device x 0
    // Logical x 11 to 17 is device x 1 to 7, which leaves columns 0 and 7 and row 3 white in the
    // picture.
    EXPECT_EQ(IntersectClipRect(c.dc(), 11, 0, 17, 3), SIMPLEREGION);
    // The hole at logical x 13 to 15 is device columns 3 and 4 of row 1.
    EXPECT_EQ(ExcludeClipRect(c.dc(), 13, 1, 15, 2), COMPLEXREGION);
    const RECT all{10, 0, 18, 4};
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const Picture expected{".######.", ".##..##.", ".######.", "........"};
    EXPECT_EQ(c.picture(), expected);
    RECT box{};
    GetClipBox(c.dc(), &box);
    EXPECT_EQ(box.left, 11); // logical
    EXPECT_EQ(box.right, 17);
    EXPECT_FALSE(PtVisible(c.dc(), 13, 1));
    EXPECT_TRUE(PtVisible(c.dc(), 12, 1));
    const RECT hidden{13, 1, 15, 2};
    EXPECT_FALSE(RectVisible(c.dc(), &hidden));
    // Logical x 10 is on the bitmap, at device x 0, but left of the clip, so the pixel is refused.
    EXPECT_EQ(SetPixel(c.dc(), 10, 0, kRed), CLR_INVALID);
}

TEST(GdiClip, SaveDcAndRestoreDcBringBackClipObjectsAndModes)
{
    Canvas c(6, 2);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    const int depth = SaveDC(c.dc());
    EXPECT_EQ(depth, 1);
    SelectObject(c.dc(), red);
    SetROP2(c.dc(), R2_XORPEN);
    SetTextColor(c.dc(), kBlue);
    IntersectClipRect(c.dc(), 0, 0, 2, 2);
    SetViewportOrgEx(c.dc(), 1, 1, nullptr);
    // The second save is taken after the pen, ROP, colour, clip and origin changes, so it holds
    // those and not the TRANSPARENT mode set next.
    EXPECT_EQ(SaveDC(c.dc()), 2);
    SetBkMode(c.dc(), TRANSPARENT);
    // A negative argument counts back from the newest save: -1 undoes only the background mode and
    // keeps R2_XORPEN.
    EXPECT_TRUE(RestoreDC(c.dc(), -1));
    EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
    EXPECT_EQ(GetROP2(c.dc()), R2_XORPEN);
    // A positive argument names a save level, here the one taken before the first change, and uses
    // it up.
    EXPECT_TRUE(RestoreDC(c.dc(), depth));
    EXPECT_EQ(GetROP2(c.dc()), R2_COPYPEN);
    EXPECT_EQ(GetTextColor(c.dc()), kBlack);
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
    POINT vp{};
    GetViewportOrgEx(c.dc(), &vp);
    EXPECT_EQ(vp.x, 0);
    EXPECT_FALSE(RestoreDC(c.dc(), 1)); // nothing saved any more
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 6, 0); // no clip left: the whole row
    const Picture expected{"######", "......"};
    EXPECT_EQ(c.picture(), expected);
    // The restore has put the stock pen back, so the red pen is no longer selected when it is
    // deleted.
    EXPECT_TRUE(DeleteObject(red));
}
