// Window device contexts on the headless window kernel: BeginPaint draws only
// in the update area, children and siblings clip as their styles say, a
// child's context starts at its client origin, the background is erased with
// the class brush, and every context is given back.
#include <gtest/gtest.h>
#include <png.h>

#include <functional>

#include "platform/gdi_objects.h"
#include "platform/gdi_window.h"
#include "platform/sys_colours.h"
#include "platform/window.h"
#include "platform/window_surface.h"
#include "support/gdi_canvas.h"
#include "support/headless_test.h"
#include "support/temp_folder.h"

using namespace platform;

using namespace gdi_test;

namespace {

// Sends paint and erase messages through the headless window kernel and checks which pixels end up
// in a top-level window's buffer. The fixture registers one window class; its procedure passes
// WM_PAINT to the hook kept here and leaves the rest to DefWindowProc, unless a test asks for the
// explicit erase. A test creates windows, pumps the messages so that pending paints arrive, draws
// through a device context and reads the buffer with shown(). Hook and flag are shared by the
// windows of the class, so SetUp resets both.
std::function<void(HWND)> g_on_paint;
// When set, the procedure erases by calling EraseWindowBackground itself; otherwise WM_ERASEBKGND
// goes to DefWindowProc.
bool g_erase_with_class_brush = false;

// A hook replaces the default painting completely, so it has to call BeginPaint and EndPaint
// itself; otherwise the update area stays and WM_PAINT keeps coming. With no hook, DefWindowProc
// validates the window.
LRESULT test_window_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT && g_on_paint) {
        g_on_paint(w);
        return 0;
    }
    if (message == WM_ERASEBKGND && g_erase_with_class_brush)
        return EraseWindowBackground(w, reinterpret_cast<HDC>(wparam));
    return DefWindowProc(w, message, wparam, lparam);
}

class GdiWindowTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        g_on_paint = nullptr;
        g_erase_with_class_brush = false;
        WNDCLASS wc{};
        wc.lpfnWndProc = test_window_proc;
        wc.lpszClassName = "GdiWindowTest";
        // A class brush may be a system colour number plus one; the one keeps colour 0 apart from
        // a null brush. The erase test expects this colour.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1));
        RegisterClass(&wc);
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body, which are gone by now, so a late WM_PAINT
        // must not reach them.
        g_on_paint = nullptr;
        HeadlessTest::TearDown();
        // Unregistering comes after the base class has torn down, since it fails while a window of
        // the class exists.
        UnregisterClass("GdiWindowTest", nullptr);
    }

    // For a child x and y count from the parent's client area, for a popup from the screen.
    static HWND make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr)
    {
        return CreateWindowEx(0, "GdiWindowTest", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    }

    // A pixel of the top-level window's buffer, in window coordinates.
    static COLORREF shown(HWND top, int x, int y)
    {
        // A missing buffer or a point outside it gives CLR_INVALID, which equals no RGB colour, so
        // it cannot pass for an expected one.
        const PixelBuffer* p = existing_window_surface(top);
        return p && p->contains(x, y) ? colorref_of(p->at(x, y)) : CLR_INVALID;
    }
};

TEST_F(GdiWindowTest, BeginPaintGivesTheUpdateAreaAndDrawsOnlyThere)
{
    RECT painted{};
    COLORREF colour = kBlue;
    // Captured by reference, so changing colour between two pumps changes what the next paint
    // draws.
    g_on_paint = [&](HWND w) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        // Inside the lambda a failed ASSERT leaves only the lambda; the test body goes on.
        ASSERT_NE(dc, nullptr);
        painted = ps.rcPaint;
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, brush); // the update area limits it
        DeleteObject(brush);
        EndPaint(w, &ps);
    };
    HWND w = make(WS_POPUP | WS_VISIBLE, 50, 40, 40, 30);
    headless().pump();
    // rcPaint is in client coordinates, so the first paint ends at the window's size, 40 x 30,
    // whatever its screen position.
    EXPECT_EQ(painted.right, 40);
    EXPECT_EQ(painted.bottom, 30);
    EXPECT_EQ(shown(w, 0, 0), kBlue);
    EXPECT_EQ(shown(w, 39, 29), kBlue);

    colour = kRed;
    const RECT part{10, 5, 20, 15};
    // FALSE asks for no erase, so the pixels outside the part keep the blue of the first paint.
    InvalidateRect(w, &part, FALSE);
    headless().pump();
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 5);
    EXPECT_EQ(painted.right, 20);
    EXPECT_EQ(painted.bottom, 15);
    EXPECT_EQ(shown(w, 10, 5), kRed);
    EXPECT_EQ(shown(w, 19, 14), kRed);
    // These three points lie one pixel right of, below and left of the update area.
    EXPECT_EQ(shown(w, 20, 14), kBlue);
    EXPECT_EQ(shown(w, 10, 15), kBlue);
    EXPECT_EQ(shown(w, 9, 5), kBlue);
}

TEST_F(GdiWindowTest, BackgroundIsErasedWithTheClassBrushWhenTheWindowAsks)
{
    BOOL erase_left = -1;
    g_on_paint = [&](HWND w) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        erase_left = ps.fErase;
        EndPaint(w, &ps);
    };
    HWND w = make(WS_POPUP | WS_VISIBLE, 0, 0, 8, 8);
    headless().pump();
    g_erase_with_class_brush = true;
    // TRUE marks the background for erasing; BeginPaint then sends WM_ERASEBKGND, and fErase is
    // FALSE once the handler reports that it erased.
    InvalidateRect(w, nullptr, TRUE);
    headless().pump();
    EXPECT_EQ(erase_left, FALSE);
    EXPECT_EQ(shown(w, 3, 3), GetSysColor(COLOR_HIGHLIGHT));

    // A window that leaves WM_ERASEBKGND to the default is erased with its
    // class brush by DefWindowProc, so nothing is left to erase either.
    g_erase_with_class_brush = false;
    HDC dc = GetDC(w);
    // An odd colour first, so the highlight colour found later can only come from a new erase.
    SetPixel(dc, 3, 3, RGB(1, 2, 3));
    ReleaseDC(w, dc);
    InvalidateRect(w, nullptr, TRUE);
    headless().pump();
    EXPECT_EQ(erase_left, FALSE);
    EXPECT_EQ(shown(w, 3, 3), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(GdiWindowTest, ChildContextStartsAtItsClientOriginAndParentsClipChildrenOnlyWhenAsked)
{
    HWND clipping = make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 60, 40);
    // The child covers x 10 to 29 and y 10 to 19 of its parent.
    HWND child = make(WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, clipping);
    headless().pump();
    HDC cdc = GetDC(child);
    SetPixel(cdc, 0, 0, kGreen);
    const RECT child_all{0, 0, 100, 100};
    // The rectangle is larger than the child, and the fill wipes the first green pixel; the one
    // set afterwards at child (1, 0) shows at window (11, 10).
    FillRect(cdc, &child_all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetPixel(cdc, 1, 0, kGreen);
    ReleaseDC(child, cdc);
    EXPECT_EQ(shown(clipping, 11, 10), kGreen);
    EXPECT_EQ(shown(clipping, 10, 10), kWhite);

    HDC pdc = GetDC(clipping);
    const RECT all{0, 0, 60, 40};
    FillRect(pdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(pdc, 11, 10), CLR_INVALID); // not the parent's to draw or read
    ReleaseDC(clipping, pdc);
    EXPECT_EQ(shown(clipping, 5, 5), kBlack);
    EXPECT_EQ(shown(clipping, 11, 10), kGreen);
    // (29, 19) is the child's last pixel and keeps its white; (30, 20) is just outside and takes
    // the parent's black.
    EXPECT_EQ(shown(clipping, 29, 19), kWhite);
    EXPECT_EQ(shown(clipping, 30, 20), kBlack);

    HWND plain = make(WS_POPUP | WS_VISIBLE, 100, 0, 60, 40);
    make(WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, plain);
    headless().pump();
    pdc = GetDC(plain);
    FillRect(pdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(plain, pdc);
    // Without WS_CLIPCHILDREN the parent's fill goes straight over the child.
    EXPECT_EQ(shown(plain, 11, 10), kBlack);
}

TEST_F(GdiWindowTest, ClippedSiblingsDoNotPaintUnderTheOnesAbove)
{
    HWND frame = make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 20);
    HWND a = make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 20, 20, frame);
    HWND b = make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 0, 20, 20, frame);
    headless().pump();
    // The stacking order is asked for and not assumed: GW_HWNDFIRST gives the topmost sibling, and
    // the test draws in the other one.
    const bool a_on_top = GetWindow(a, GW_HWNDFIRST) == a;
    HWND lower = a_on_top ? b : a;
    HDC dc = GetDC(lower);
    const RECT all{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(lower, dc);
    // The overlap (frame x 10..19) belongs to the upper sibling.
    EXPECT_NE(shown(frame, 15, 5), kBlack);
    // A point only the lower window covers: x 25 if that is b, which spans 10 to 29, or x 5 if it
    // is a, which spans 0 to 19.
    EXPECT_EQ(shown(frame, a_on_top ? 25 : 5, 5), kBlack);
}

TEST_F(GdiWindowTest, PatternBrushesAlignWithTheClientArea)
{
    HWND frame = make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    HWND child = make(WS_CHILD | WS_VISIBLE, 13, 7, 20, 20, frame);
    headless().pump();
    BYTE bits[16];
    // Each 8-pixel row takes one byte of pixels and one of padding to reach 16 bits; set bits come
    // out white.
    for (int i = 0; i < 16; i += 2) {
        bits[i] = 0xFF;
        bits[i + 1] = 0;
    }
    bits[0] = 0x7F; // one black pixel at (0, 0)
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    HDC dc = GetDC(child);
    const RECT all{0, 0, 20, 20};
    FillRect(dc, &all, brush);
    ReleaseDC(child, dc);
    EXPECT_EQ(shown(frame, 13, 7), kBlack);
    // The pattern repeats after 8 pixels from the child's origin, 13 + 8 and 7 + 8. Aligned to the
    // frame, the black pixels would fall on multiples of 8 instead.
    EXPECT_EQ(shown(frame, 21, 15), kBlack);
    EXPECT_EQ(shown(frame, 14, 7), kWhite);
    DeleteObject(brush);
    DeleteObject(pattern);
}

TEST_F(GdiWindowTest, HiddenWindowsDrawNothingAndEveryContextIsGivenBack)
{
    const int contexts = GdiLiveDcCount();
    HWND hidden = make(WS_POPUP, 0, 0, 10, 10);
    HDC dc = GetDC(hidden);
    // A hidden window still gives a context, but one with nothing visible to draw on or read from.
    ASSERT_NE(dc, nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0); // not that window's
    EXPECT_EQ(ReleaseDC(hidden, dc), 1);
    // A context can be given back once; the second release finds nothing to release.
    EXPECT_EQ(ReleaseDC(hidden, dc), 0);

    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, 4, 4);
    BITMAP info{};
    GetObject(b, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(b);
    ReleaseDC(nullptr, screen);

    HDC mem = CreateCompatibleDC(nullptr);
    // A memory context did not come from GetDC, so ReleaseDC refuses it and DeleteDC has to end
    // it.
    EXPECT_EQ(ReleaseDC(nullptr, mem), 0);
    DeleteDC(mem);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x12345)), nullptr);
    EXPECT_EQ(GdiLiveDcCount(), contexts);
}

TEST_F(GdiWindowTest, WindowContextCoversTheFrameAndAWindowWritesAsPng)
{
    HWND w = make(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 12, 10);
    headless().pump();
    HDC whole = GetWindowDC(w);
    SetPixel(whole, 0, 0, kRed); // the border, outside the client area
    ReleaseDC(w, whole);
    EXPECT_EQ(shown(w, 0, 0), kRed);
    HDC client = GetDC(w);
    SetPixel(client, 0, 0, kGreen);
    ReleaseDC(w, client);
    // The border is one pixel wide, so client (0, 0) is window (1, 1) and the 12 x 10 window has a
    // 10 x 8 client area.
    EXPECT_EQ(shown(w, 1, 1), kGreen);

    TempFolder folder;
    const std::string path = (folder.path() / "w.png").string();
    ASSERT_TRUE(WriteWindowPng(w, path.c_str()));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 10u); // the client area inside the border
    EXPECT_EQ(image.height, 8u);
    // Only the header was read; without the finishing read the image has to be freed by hand.
    png_image_free(&image);
}

TEST_F(GdiWindowTest, AContextHeldAcrossAResizeStaysInsideTheBuffer)
{
    HWND w = make(WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    headless().pump();
    HDC old = GetDC(w);
    MoveWindow(w, 0, 0, 10, 10, TRUE);
    HDC fresh = GetDC(w); // the buffer shrinks to the new size here
    // (50, 30) was inside the window when this context was taken but is outside the 10 x 10 buffer
    // now.
    EXPECT_EQ(SetPixel(old, 50, 30, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(old, 50, 30), CLR_INVALID);
    const RECT all{0, 0, 60, 40};
    // From here the calls use the old 60 x 40 size on purpose, with the old context as target and
    // as source, and must touch only the pixels that still exist.
    FillRect(old, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Ellipse(old, 0, 0, 60, 40);
    BitBlt(fresh, 0, 0, 60, 40, old, 0, 0, SRCCOPY);
    StretchBlt(old, 0, 0, 60, 40, fresh, 0, 0, 30, 20, SRCCOPY);
    // The stretch doubles the picture, so (9, 9) comes from about (4, 4), which is outside the
    // ellipse and still black from the fill.
    EXPECT_EQ(shown(w, 9, 9), kBlack);
    EXPECT_EQ(existing_window_surface(w)->width(), 10);
    ReleaseDC(w, old);
    ReleaseDC(w, fresh);
}

} // namespace
