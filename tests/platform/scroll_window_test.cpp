// Scrolling pixels in place: ScrollWindowEx moves the client area's pixels
// and the window's pending update region, invalidates what the move
// uncovered (and what had no visible source), keeps to the clip rectangle,
// moves children when asked; ScrollWindow moves them without a rectangle;
// ScrollDC scrolls a context. Also polygon regions, the cursor clip and the
// version word.
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_window.h"
#include "platform/window_surface.h"
#include "support/gdi_canvas.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <string>
#include <vector>

using namespace platform;

namespace {

// The scrolling tests paint known colours, scroll once, then read pixels and regions back. In a
// striped window the colour of a pixel tells which row it was painted for, so moved pixels can be
// told from repainted ones. Windows are pumped after creation, because the stripes come from
// WM_PAINT and a later check of the update region needs it to start out empty. Rectangles and
// regions are compared as "left,top,right,bottom" text, which makes a failure readable. The
// remaining tests check polygon regions, the cursor clip and the version word by themselves.
std::string rect_text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A handle that gdi_region does not resolve gives the same empty list as an empty region. The
// texts keep the order of the region's own rectangle list, so expected values must be written in
// that order.
std::vector<std::string> rects_of(HRGN region)
{
    std::vector<std::string> out;
    if (const GdiRegion* r = gdi_region(region))
        for (const RECT& rect : r->region.rects())
            out.push_back(rect_text(rect));
    return out;
}

// Row y of the client area is painted in a colour of its own.
COLORREF row_colour(int y) { return RGB(y, 255 - y, 7); }

class ScrollWindowTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
    }
    // A borderless window at the screen's top-left whose client rows are striped.
    static HWND make_striped(int width, int height, HWND parent = nullptr, int x = 0, int y = 0)
    {
        // As a child the window gets WS_CLIPSIBLINGS, so siblings above it are cut out of its
        // visible area. As a popup it has no frame, which makes client and window coordinates
        // start at the same point.
        const DWORD style = (parent ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP) | WS_VISIBLE;
        return CreateRecorder("striped", style, x, y, width, height, parent, parent ? 1 : 0,
                              [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                  // A non-zero answer says the background is done, so no class
                                  // brush paints over the stripes.
                                  if (m == WM_ERASEBKGND)
                                      return 1;
                                  if (m != WM_PAINT)
                                      return std::nullopt;
                                  PAINTSTRUCT ps;
                                  HDC dc = BeginPaint(w, &ps);
                                  RECT client{};
                                  GetClientRect(w, &client);
                                  // All rows are drawn whatever was invalidated; the clip
                                  // BeginPaint sets keeps the drawing to the update region.
                                  for (int row = 0; row < client.bottom; ++row) {
                                      // The colours differ for rows 0 to 255, enough for the
                                      // tallest striped window here, 200 rows.
                                      HBRUSH b = CreateSolidBrush(row_colour(row));
                                      const RECT r{0, row, client.right, row + 1};
                                      FillRect(dc, &r, b);
                                      DeleteObject(b);
                                  }
                                  EndPaint(w, &ps);
                                  return 0;
                              });
    }
    // Reads what the window shows now, without pumping, so an update region that is still pending
    // stays pending.
    static COLORREF client_pixel(HWND w, int x, int y)
    {
        HDC dc = GetDC(w);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(w, dc);
        return c;
    }
};

TEST_F(ScrollWindowTest, PixelsMoveAndTheUncoveredStripIsInvalidated)
{
    HWND w = make_striped(100, 100);
    // Paints the stripes and empties the update region; otherwise the whole client area would
    // still be pending below.
    headless().pump();
    ASSERT_EQ(client_pixel(w, 50, 30), row_colour(30));
    const RECT waiting{0, 50, 100, 60};
    InvalidateRect(w, &waiting, FALSE); // pending paint moves with the pixels

    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT update_rect{};
    // With no scroll or clip rectangle the whole 100 x 100 client area moves. Going up by 10
    // leaves rows 90-99 without a source, a single rectangle and so SIMPLEREGION. The results name
    // only this strip, not the paint that was already waiting.
    EXPECT_EQ(ScrollWindowEx(w, 0, -10, nullptr, nullptr, update, &update_rect, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(rect_text(update_rect), "0,90,100,100");
    EXPECT_EQ(rects_of(update), (std::vector<std::string>{"0,90,100,100"}));
    // The first, a middle and the last row that has a source: row 89 takes row 99. No pump may
    // come before this check, since a repaint would give rows their own colours again.
    for (int y : {0, 30, 89}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(client_pixel(w, 50, y), row_colour(y + 10)) << "row y shows what row y + 10 showed";
    }
    HRGN pending = CreateRectRgn(0, 0, 0, 0);
    // Two separate bands are left: the waiting rows 50-59 shifted up to 40-49, and the uncovered
    // strip.
    EXPECT_EQ(GetUpdateRgn(w, pending, FALSE), COMPLEXREGION);
    EXPECT_EQ(rects_of(pending), (std::vector<std::string>{"0,40,100,50", "0,90,100,100"}));
    DeleteObject(update);
    DeleteObject(pending);
}

TEST_F(ScrollWindowTest, ScrollAndClipRectanglesBoundWhatMoves)
{
    // In the first case the clip stops at x = 50, so moving down by 20 uncovers rows 0-19 of the
    // left half only, and (70,40) stays. In the second, rows 20-39 move right by 30: columns 0-29
    // are uncovered, (50,25) takes (20,25), and (50,60) lies below the band.
    struct Case {
        const char* name;
        int dx, dy;
        RECT scroll, clip;
        const char* update;
        POINT moved_to, moved_from; // a pixel that moved
        POINT still;                // a pixel that stayed
    } cases[] = {
        {"left half only",
         0,
         20,
         {0, 0, 100, 100},
         {0, 0, 50, 100},
         "0,0,50,20",
         {10, 40},
         {10, 20},
         {70, 40}},
        {"band moves right",
         30,
         0,
         {0, 20, 100, 40},
         {0, 0, 100, 100},
         "0,20,30,40",
         {50, 25},
         {20, 25},
         {50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = make_striped(100, 100);
        // Columns differ too, so a horizontal move shows.
        HDC dc = GetDC(w);
        headless().pump();
        // This must follow the pump, or the stripes would be painted over it. Only even columns
        // are changed, so the x of each probed point has to be even.
        for (int x = 0; x < 100; x += 2)
            for (int y = 0; y < 100; ++y)
                SetPixel(dc, x, y, RGB(x, y, 99));
        const COLORREF source = GetPixel(dc, c.moved_from.x, c.moved_from.y);
        const COLORREF unmoved = GetPixel(dc, c.still.x, c.still.y);
        ReleaseDC(w, dc);
        RECT update{};
        // Flags of 0 still report the uncovered rectangle, but leave the update region alone.
        ScrollWindowEx(w, c.dx, c.dy, &c.scroll, &c.clip, nullptr, &update, 0);
        EXPECT_EQ(rect_text(update), c.update);
        EXPECT_EQ(client_pixel(w, c.moved_to.x, c.moved_to.y), source);
        EXPECT_EQ(client_pixel(w, c.still.x, c.still.y), unmoved);
        HRGN pending = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(GetUpdateRgn(w, pending, FALSE), NULLREGION)
            << "without SW_INVALIDATE nothing is invalidated";
        DeleteObject(pending);
        DestroyWindow(w);
    }
}

TEST_F(ScrollWindowTest, PixelsWithoutAVisibleSourceAreInvalidatedToo)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND pane = make_striped(100, 100, frame);
    // A sibling above the pane covers its top 20 rows.
    HWND cover = CreateRecorder("cover", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, frame, 2);
    // Puts the cover above the pane whatever order creation gave them; the flags make the zero
    // position and size ignored.
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    headless().pump();
    RECT update{};
    ScrollWindowEx(pane, 0, 30, nullptr, nullptr, nullptr, &update, SW_INVALIDATE);
    // Rows 0-29 are uncovered by the move; rows 30-49 would come from the
    // covered rows 0-19, whose pixels are not the pane's.
    EXPECT_EQ(rect_text(update), "0,0,100,50");
    // Row 60 comes from row 30, which lies below the cover and so had visible pixels to move.
    EXPECT_EQ(client_pixel(pane, 50, 60), row_colour(30));
}

TEST_F(ScrollWindowTest, ChildrenMoveWithScrollWindowWithoutARectangle)
{
    HWND frame = make_striped(200, 200);
    HWND child = CreateRecorder("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, frame, 1);
    HWND other = CreateRecorder("other", WS_CHILD | WS_VISIBLE, 150, 150, 20, 20, frame, 2);
    headless().pump();
    // These are screen coordinates, equal to the frame's client coordinates because the frame is a
    // popup at 0,0 without a border.
    auto left_top = [](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return std::to_string(r.left) + "," + std::to_string(r.top);
    };
    EXPECT_TRUE(ScrollWindow(frame, 5, 7, nullptr, nullptr));
    EXPECT_EQ(left_top(child), "15,17");
    EXPECT_EQ(left_top(other), "155,157");
    // The child, now at 15,17, meets this rectangle; the other one, at 155,157, lies outside it.
    const RECT part{0, 0, 100, 100};
    EXPECT_TRUE(ScrollWindow(frame, 5, 0, &part, nullptr));
    EXPECT_EQ(left_top(child), "15,17") << "with a rectangle children stay";
    ScrollWindowEx(frame, 0, 10, &part, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
    EXPECT_EQ(left_top(child), "15,27") << "those meeting the rectangle move when asked";
    EXPECT_EQ(left_top(other), "155,157");
    EXPECT_EQ(ScrollWindowEx(nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr, 0), ERROR);
}

TEST(ScrollDcTest, ContextPixelsMoveAndTheUncoveredAreaComesBack)
{
    gdi_test::Canvas c(8, 3);
    SetPixel(c.dc(), 1, 1, gdi_test::kBlack);
    SetPixel(c.dc(), 2, 1, gdi_test::kRed);
    const RECT scroll{0, 0, 6, 3};
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT update_rect{};
    // Source and clip are both columns 0-5, so the red and black pixels are copied three columns
    // right and nothing reaches columns 6-7. The old pixels stay in columns 0-2: ScrollDC only
    // reports that area, and repainting it is left to the caller.
    ASSERT_TRUE(ScrollDC(c.dc(), 3, 0, &scroll, &scroll, update, &update_rect));
    // Columns 0-2 moved to 3-5; what lay at 3-5 scrolled out of the clip.
    EXPECT_EQ(c.picture(), (std::vector<std::string>{"........", ".#r.#r..", "........"}));
    EXPECT_EQ(rect_text(update_rect), "0,0,3,3");
    EXPECT_EQ(rects_of(update), (std::vector<std::string>{"0,0,3,3"}));
    DeleteObject(update);
}

TEST(PolygonRegionTest, RegionHoldsThePixelsThePolygonFillPaints)
{
    // A five-pointed star drawn in one stroke: its centre is inside under
    // WINDING and outside under ALTERNATE.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    for (int mode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(mode);
        gdi_test::Canvas c(22, 22);
        SetPolyFillMode(c.dc(), mode);
        // Without a pen the polygon paints its interior only; an outline would add pixels the
        // region does not hold.
        gdi_test::Selected pen(c.dc(), GetStockObject(NULL_PEN));
        gdi_test::Selected brush(c.dc(), GetStockObject(BLACK_BRUSH));
        Polygon(c.dc(), star, 5);
        HRGN region = CreatePolygonRgn(star, 5, mode);
        ASSERT_NE(region, nullptr);
        int mismatches = 0;
        // The canvas is larger than the star, so pixels outside it are compared as well.
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                mismatches += (PtInRegion(region, x, y) != FALSE) != (c.at(x, y) == gdi_test::kBlack);
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(PtInRegion(region, 10, 10) != FALSE, mode == WINDING);
        // This point lies in the star's top arm, which is inside under both modes.
        EXPECT_TRUE(PtInRegion(region, 10, 3));
        DeleteObject(region);
    }
    EXPECT_EQ(CreatePolygonRgn(star, 5, 7), nullptr) << "an unknown fill mode";
}

TEST_F(ScrollWindowTest, ClipCursorHoldsTheCursorInsideItsRectangle)
{
    // Starts outside the box, so that ClipCursor itself has to move the cursor.
    headless().mouse_move(POINT{500, 500});
    const RECT box{100, 100, 200, 150};
    ASSERT_TRUE(ClipCursor(&box));
    POINT p{};
    GetCursorPos(&p);
    // Right and bottom are exclusive: in a box ending at 200,150 the last position is 199,149.
    EXPECT_EQ(p.x, 199) << "moved inside at once";
    EXPECT_EQ(p.y, 149);
    struct Case {
        POINT to, expected;
    } cases[] = {{{150, 120}, {150, 120}}, {{0, 0}, {100, 100}}, {{300, 120}, {199, 120}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x);
        headless().mouse_move(c.to);
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
    // Moves made by the program are held to the box just like those of the mouse.
    SetCursorPos(0, 0);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 100);
    RECT got{};
    GetClipCursor(&got);
    EXPECT_EQ(rect_text(got), "100,100,200,150");
    ClipCursor(nullptr);
    headless().mouse_move(POINT{5, 6});
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 5);
    GetClipCursor(&got);
    EXPECT_EQ(rect_text(got), "0,0,1024,768") << "free: the whole screen";
}

TEST(SystemVersionTest, VersionWordIsWindows2000s)
{
    // The low word has the major version in its low byte and the minor in its high byte; the high
    // word has the build number, with the top bit clear on NT systems. Version 5.0 build 2195 is
    // thus 0x08930005.
    const DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 5);
    EXPECT_EQ(HIBYTE(LOWORD(v)), 0);
    EXPECT_EQ(v & 0x80000000u, 0u) << "the NT family";
    EXPECT_EQ(HIWORD(v), 2195);
}

} // namespace
