// The screen context (GetDC(NULL)) draws over whatever the screen shows,
// windows and desktop alike, reads back what it shows and measures text like
// the display; window surfaces keep the rectangle drawn since the display
// last took it, so that only that is shown again.
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/window_surface.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <string>

using namespace platform;

namespace {

constexpr COLORREF kInk = RGB(0, 128, 255);

std::string rect_text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class ScreenDcTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
    }
    static COLORREF on_window(HWND top, int x, int y)
    {
        const PixelBuffer* p = existing_window_surface(top);
        return p && p->contains(x, y) ? colorref_of(p->at(x, y)) : CLR_INVALID;
    }
};

TEST_F(ScreenDcTest, ScreenContextDrawsOverWindowsAndDesktopAsTheyShow)
{
    // Two windows, the second on top and overlapping the first.
    HWND below = CreateRecorder("below", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND above = CreateRecorder("above", WS_POPUP | WS_VISIBLE, 150, 150, 100, 100);
    headless().pump();
    ASSERT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), above);

    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    HBRUSH ink = CreateSolidBrush(kInk);
    const RECT band{50, 170, 300, 180}; // across the desktop, both windows and the desktop again
    FillRect(screen, &band, ink);
    DeleteObject(ink);

    struct Case {
        const char* name;
        HWND window; // null: read through the screen context
        int x, y;
        COLORREF expected;
    } cases[] = {
        {"below, where it shows", below, 20, 75, kInk},                 // screen (120, 175)
        {"below, under the window above it", below, 60, 75, 0xFFFFFFu}, // screen (160, 175)
        {"above", above, 60, 25, kInk},                                 // screen (210, 175)
        {"above, outside the band", above, 60, 40, 0xFFFFFFu},
        {"desktop, left of the windows", nullptr, 60, 175, kInk},
        {"desktop, right of the windows", nullptr, 280, 175, kInk},
        {"desktop, outside the band", nullptr, 60, 185, 0xFFFFFFu},
        {"screen reads the window above", nullptr, 210, 175, kInk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const COLORREF got = c.window ? on_window(c.window, c.x, c.y) : GetPixel(screen, c.x, c.y);
        EXPECT_EQ(got, c.expected);
    }

    // It measures like the display and copies what the screen shows.
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old_font = SelectObject(screen, font);
    SIZE extent{};
    EXPECT_TRUE(GetTextExtentPoint32(screen, "Tree", 4, &extent));
    EXPECT_GT(extent.cx, 10);
    SelectObject(screen, old_font);
    DeleteObject(font);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, 300, 300);
    HGDIOBJ old_bitmap = SelectObject(memory, copy);
    EXPECT_TRUE(BitBlt(memory, 0, 0, 300, 300, screen, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(memory, 120, 175), kInk);
    EXPECT_EQ(GetPixel(memory, 120, 165), 0xFFFFFFu);
    SelectObject(memory, old_bitmap);
    DeleteObject(copy);
    DeleteDC(memory);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(ScreenDcTest, SurfacesKeepTheRectangleDrawnSinceTheDisplayTookIt)
{
    HWND w = CreateRecorder("w", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10, 100, 80);
    headless().pump();
    EXPECT_EQ(rect_text(take_window_surface_dirty(w)), "0,0,100,80") << "first shown whole";
    EXPECT_EQ(rect_text(take_window_surface_dirty(w)), "0,0,0,0") << "nothing drawn since";

    HDC dc = GetDC(w);
    const RECT small{5, 6, 15, 9};
    FillRect(dc, &small, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(dc, 40, 40, RGB(1, 2, 3));
    ReleaseDC(w, dc);
    // Client coordinates start inside the one-pixel border.
    EXPECT_EQ(rect_text(take_window_surface_dirty(w)), "6,7,42,42");

    // Drawing clipped away changes nothing.
    dc = GetDC(w);
    IntersectClipRect(dc, 0, 0, 1, 1);
    const RECT away{50, 50, 60, 60};
    FillRect(dc, &away, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, dc);
    EXPECT_EQ(rect_text(take_window_surface_dirty(w)), "0,0,0,0");

    // A new size is a whole new picture.
    SetWindowPos(w, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
    headless().pump();
    EXPECT_EQ(rect_text(take_window_surface_dirty(w)), "0,0,120,90");
}

} // namespace
