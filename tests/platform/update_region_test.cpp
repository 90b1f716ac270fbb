// Update regions are true regions: two small invalid areas far apart repaint
// only themselves; GetUpdateRgn, GetUpdateRect and rcPaint tell the same
// region as Windows does; InvalidateRgn and ValidateRgn add and take away
// shapes; RedrawWindow takes a region; a child under a parent's invalid
// region gets the part over it.
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_window.h"
#include "platform/screen_image.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr COLORREF kInk = RGB(200, 0, 0);

std::string rect_text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The rectangles of a region, one "l,t,r,b" each.
std::vector<std::string> rects_of(HRGN region)
{
    std::vector<std::string> out;
    if (const GdiRegion* r = gdi_region(region))
        for (const RECT& rect : r->region.rects())
            out.push_back(rect_text(rect));
    return out;
}

class UpdateRegionTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
    }
    // A 60 x 60 borderless window whose WM_PAINT fills its whole client area
    // and records what BeginPaint said.
    HWND make_painter(RECT* paint_rect, HWND parent = nullptr, int x = 0, int y = 0)
    {
        const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
        return CreateRecorder("painter", style, x, y, 60, 60, parent, parent ? 1 : 0,
                              [paint_rect](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                  if (m == WM_ERASEBKGND)
                                      return 1;
                                  if (m != WM_PAINT)
                                      return std::nullopt;
                                  PAINTSTRUCT ps;
                                  HDC dc = BeginPaint(w, &ps);
                                  if (paint_rect)
                                      *paint_rect = ps.rcPaint;
                                  HBRUSH ink = CreateSolidBrush(kInk);
                                  const RECT all{0, 0, 60, 60};
                                  FillRect(dc, &all, ink);
                                  DeleteObject(ink);
                                  EndPaint(w, &ps);
                                  return 0;
                              });
    }
    static int inked_pixels(HWND top)
    {
        const PixelBuffer picture = ComposeScreenImage(top);
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                n += picture.at(x, y) == pixel_of(kInk);
        return n;
    }
};

TEST_F(UpdateRegionTest, TwoSmallAreasFarApartRepaintOnlyThemselves)
{
    RECT paint_rect{};
    HWND w = make_painter(&paint_rect);
    headless().pump();
    ASSERT_EQ(inked_pixels(w), 60 * 60);
    // Paint it white again behind the kernel's back, then invalidate two corners.
    {
        HDC dc = GetDC(w);
        const RECT all{0, 0, 60, 60};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(w, dc);
    }
    const RECT top_left{0, 0, 10, 10}, bottom_right{50, 50, 60, 60};
    InvalidateRect(w, &top_left, FALSE);
    InvalidateRect(w, &bottom_right, FALSE);

    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(w, update, FALSE), COMPLEXREGION);
    EXPECT_EQ(rects_of(update), (std::vector<std::string>{"0,0,10,10", "50,50,60,60"}));
    RECT box{};
    EXPECT_TRUE(GetUpdateRect(w, &box, FALSE));
    EXPECT_EQ(rect_text(box), "0,0,60,60") << "the bounding box";

    headless().pump();
    EXPECT_EQ(rect_text(paint_rect), "0,0,60,60") << "rcPaint is the region's bounding box";
    EXPECT_EQ(inked_pixels(w), 2 * 10 * 10) << "painting reached only the two squares";
    EXPECT_EQ(GetUpdateRgn(w, update, FALSE), NULLREGION);
    DeleteObject(update);
}

TEST_F(UpdateRegionTest, RegionsAreAddedAndTakenAwayByShape)
{
    HWND w = make_painter(nullptr);
    headless().pump();
    HRGN band = CreateRectRgn(0, 20, 60, 40);
    HRGN hole = CreateRectRgn(20, 0, 40, 60);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    struct Step {
        const char* name;
        std::function<void()> act;
        int result;
        std::vector<std::string> rects;
    } steps[] = {
        {"invalidate a band", [&] { InvalidateRgn(w, band, FALSE); }, SIMPLEREGION, {"0,20,60,40"}},
        {"validate a cross bar", [&] { ValidateRgn(w, hole); }, COMPLEXREGION, {"0,20,20,40", "40,20,60,40"}},
        {"validate a rectangle",
         [&] {
             const RECT left{0, 0, 30, 60};
             ValidateRect(w, &left);
         },
         SIMPLEREGION,
         {"40,20,60,40"}},
        {"null region is the whole client area",
         [&] { InvalidateRgn(w, nullptr, FALSE); },
         SIMPLEREGION,
         {"0,0,60,60"}},
        {"validate everything", [&] { ValidateRgn(w, nullptr); }, NULLREGION, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(GetUpdateRgn(w, update, FALSE), s.result);
        EXPECT_EQ(rects_of(update), s.rects);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_FALSE(InvalidateRgn(w, reinterpret_cast<HRGN>(pen), FALSE)) << "not a region";
    DeleteObject(pen);
    EXPECT_EQ(GetUpdateRgn(nullptr, update, FALSE), ERROR);
    for (HRGN r : {band, hole, update})
        DeleteObject(r);
}

TEST_F(UpdateRegionTest, RedrawWindowTakesARegionAndChildrenGetTheirPart)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND pane = make_painter(nullptr, frame, 100, 100);
    headless().pump();
    // An L-shaped region that crosses the pane's top-left corner.
    HRGN shape = CreateRectRgn(90, 90, 110, 100);
    HRGN leg = CreateRectRgn(90, 100, 100, 130);
    CombineRgn(shape, shape, leg, RGN_OR);
    RedrawWindow(frame, nullptr, shape, RDW_INVALIDATE | RDW_ALLCHILDREN);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(frame, update, FALSE), COMPLEXREGION);
    EXPECT_EQ(rects_of(update), (std::vector<std::string>{"90,90,110,100", "90,100,100,130"}));
    // Of that, only the 10 x 10 square at (100, 90)-(110, 100) lies over the
    // pane, and that is above its top: the pane stays valid.
    EXPECT_EQ(GetUpdateRgn(pane, update, FALSE), NULLREGION);
    HRGN over = CreateRectRgn(95, 95, 120, 105);
    RedrawWindow(frame, nullptr, over, RDW_INVALIDATE | RDW_ALLCHILDREN);
    EXPECT_EQ(GetUpdateRgn(pane, update, FALSE), SIMPLEREGION);
    EXPECT_EQ(rects_of(update), (std::vector<std::string>{"0,0,20,5"}));
    RedrawWindow(frame, nullptr, over, RDW_VALIDATE);
    EXPECT_EQ(GetUpdateRgn(frame, update, FALSE), COMPLEXREGION) << "only the region given is validated";
    for (HRGN r : {shape, leg, over, update})
        DeleteObject(r);
}

} // namespace

// A window's pixels do not travel with it: one that moves paints again whole
// at its new place, frame and all, even when its class asks for no redraw.
TEST_F(UpdateRegionTest, AMovedWindowPaintsAgainWhole)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    RECT painted{};
    HWND pane = make_painter(&painted, frame, 10, 10);
    headless().pump();
    painted = {};
    MoveWindow(pane, 100, 120, 60, 60, TRUE);
    headless().pump();
    EXPECT_EQ(rect_text(painted), "0,0,60,60");
}

// A window whose frame alone lies under an invalid area of its parent (a
// minimised document uncovered by a sibling moving away) paints again, so
// its frame is drawn over what lay there.
TEST_F(UpdateRegionTest, AFrameUncoveredWithoutItsClientPaintsAgain)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    int paints = 0;
    HWND framed = CreateRecorder("framed", WS_CHILD | WS_VISIBLE | WS_CAPTION, 10, 10, 100, 60, frame, 1,
                                 [&paints](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                     if (m == WM_PAINT)
                                         ++paints;
                                     return std::nullopt;
                                 });
    headless().pump();
    paints = 0;
    RECT client{};
    GetClientRect(framed, &client);
    ASSERT_GT(client.bottom, 0);
    // The caption only: above the client area.
    const RECT caption{10, 10, 110, 14};
    InvalidateRect(frame, &caption, TRUE);
    RedrawWindow(frame, &caption, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    headless().pump();
    EXPECT_GE(paints, 1);
}
