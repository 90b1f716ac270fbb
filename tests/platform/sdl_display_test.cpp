// The SDL backend on a real X display: a private Xvfb server shows a window
// of ours (frame, caption, scroll bars, text in the dialog font, caret)
// through SDL's x11 driver; the pixels read back from the display equal the
// picture the headless backend makes of the same window, and after that only
// what changes is copied to the display again. Skipped when Xvfb cannot start.
#include "platform/caret.h"
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/screen_image.h"
#include "platform/scrollbar.h"
#include "platform/sdl_backend.h"
#include "platform/sys_colours.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {
constexpr const char* kClass = "XvfbPictureTest";

LRESULT picture_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_PAINT)
        return DefWindowProc(window, message, wparam, lparam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client{};
    GetClientRect(window, &client);
    const COLORREF bands[] = {RGB(200, 30, 30), RGB(30, 160, 60), RGB(40, 60, 220), RGB(250, 250, 250)};
    const int band = client.bottom / 4;
    for (int i = 0; i < 4; ++i) {
        HBRUSH brush = CreateSolidBrush(bands[i]);
        const RECT r{0, i * band, client.right, i == 3 ? client.bottom : (i + 1) * band};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 8, 3 * band + 4, "Caf\xE9 au lait", 12);
    // The dialog font: "MS Sans Serif" at 8 point.
    HFONT dialog = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, dialog);
    TextOut(dc, 120, 3 * band + 6, "&Search options", 15);
    SelectObject(dc, old);
    DeleteObject(dialog);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, client.right, client.bottom);
    EndPaint(window, &ps);
    return 0;
}

// Makes the same window on whatever backend is installed.
HWND make_window()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = picture_proc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, kClass, "Picture", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 40, 30,
                                 320, 240, nullptr, nullptr, nullptr, nullptr);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 25, 30, 0};
    SetScrollInfo(window, SB_VERT, &info, FALSE);
    info.nPos = 60;
    SetScrollInfo(window, SB_HORZ, &info, FALSE);
    ShowWindow(window, SW_SHOW);
    // A caret that stays on for the whole test.
    SetCaretBlinkTime(600000);
    CreateCaret(window, nullptr, 2, 14);
    SetCaretPos(100, 70);
    ShowCaret(window);
    return window;
}

bool same_pixels(const PixelBuffer& a, const PixelBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

void dispatch_all()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        StartHeadless();
        auto backend = SdlBackend::Create(&error);
        if (!backend)
            GTEST_SKIP() << "SDL cannot open the Xvfb display: " << error;
        sdl_ = backend.get();
        InstallBackend(std::move(backend));
    }
    void TearDown() override
    {
        StartHeadless(); // destroys every window, then the SDL backend
        UnregisterClass(kClass, nullptr);
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
    }

    // Lets the server map the window and tell us of its exposure: rounds go on
    // until its caption shows and two reads of it in a row agree (a few
    // seconds at most on a busy machine).
    void settle(HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        const Pixel caption = pixel_of(GetSysColor(COLOR_ACTIVECAPTION));
        PixelBuffer last;
        for (int round = 0; round < 300; ++round) {
            dispatch_all();
            sdl_->wait_for_events(sdl_->now_ms() + 15);
            dispatch_all();
            sdl_->present();
            PixelBuffer now = xvfb_.read(r.left, r.top, r.right - r.left, r.bottom - r.top);
            const bool steady = round >= 20 && now.width() == last.width() && now.height() == last.height() &&
                                now.width() > 4 && now.height() > 10 && now.at(4, 10) == caption &&
                                same_pixels(now, last);
            if (steady)
                return;
            last = std::move(now);
        }
    }

    XvfbDisplay xvfb_;
    SdlBackend* sdl_ = nullptr;
};

TEST_F(SdlDisplayTest, ShownWindowPixelsEqualTheHeadlessPicture)
{
    HWND window = make_window();
    ASSERT_NE(sdl_->sdl_window(window), nullptr);
    settle(window);
    RECT r{};
    GetWindowRect(window, &r);
    const PixelBuffer on_display = xvfb_.read(r.left, r.top, r.right - r.left, r.bottom - r.top);

    // The same window without a display.
    StartHeadless();
    UnregisterClass(kClass, nullptr);
    HWND headless_window = make_window();
    Headless()->pump();
    const PixelBuffer picture = ComposeScreenImage(headless_window);
    SaveScreenshotPixels(on_display, "platform-window-on-display");
    ASSERT_EQ(picture.width(), on_display.width());
    ASSERT_EQ(picture.height(), on_display.height());
    int differing = 0;
    std::string first;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.at(x, y) != on_display.at(x, y) && differing++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(differing, 0) << "first difference at " << first;
    // The picture is not blank: the caption, a band and the caret are there.
    EXPECT_EQ(picture.at(4, 10), pixel_of(GetSysColor(COLOR_ACTIVECAPTION)));
    // The client area starts 4 pixels in and below the 19-pixel caption.
    EXPECT_EQ(picture.at(4 + 100, 23 + 75), picture.at(4 + 104, 23 + 75) ^ 0xFFFFFF) << "the caret inverts";
}

TEST_F(SdlDisplayTest, OnlyWhatChangedIsCopiedToTheDisplayAgain)
{
    HWND window = make_window();
    settle(window);
    const std::uint64_t before = sdl_->presented_pixels();
    sdl_->present();
    EXPECT_EQ(sdl_->presented_pixels(), before) << "nothing changed, nothing copied";

    HDC dc = GetDC(window);
    const RECT square{30, 10, 40, 20};
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    sdl_->present();
    EXPECT_EQ(sdl_->presented_pixels() - before, 100u) << "the 10 x 10 square alone";

    POINT at{35, 15};
    ClientToScreen(window, &at);
    // The server takes the picture in its own time.
    for (int round = 0; round < 300 && xvfb_.read(at.x, at.y, 1, 1).at(0, 0) != Pixel{0}; ++round)
        sdl_->wait_for_events(sdl_->now_ms() + 10);
    EXPECT_EQ(xvfb_.read(at.x, at.y, 1, 1).at(0, 0), Pixel{0});
}

TEST_F(SdlDisplayTest, TitleBytesOfWindows1252ShowAsTheirCharacters)
{
    HWND window = make_window();
    // Café, the euro sign (0x80), curly quotes (0x93, 0x94) and a trade mark (0x99).
    SetWindowText(window, "Caf\xE9 \x80 \x93quoted\x94 \x99");
    SDL_Window* shown = sdl_->sdl_window(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(shown),
                 "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x84\xA2");
}

} // namespace
