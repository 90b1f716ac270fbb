// Menus and documents on a real X display: a frame with the program's
// assembled bar, an MDI client with a maximised document (its system menu
// first and its buttons last in the bar) and an open popup with a checked,
// a greyed and a highlighted item, a submenu and key texts, shown through
// SDL on a private Xvfb server; the pixels read back from the display equal
// the pictures the headless backend makes. Skipped when Xvfb cannot start.
#include "platform/gdi_objects.h"
#include "platform/headless.h"
#include "platform/mdi.h"
#include "platform/menu_bar.h"
#include "platform/menu_popup.h"
#include "platform/menus.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "platform/sys_colours.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {
constexpr const char* kFrameClass = "XvfbMenuFrame";
constexpr const char* kDocumentClass = "XvfbMenuDocument";
HWND client_window = nullptr;

LRESULT frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        CLIENTCREATESTRUCT ccs{GetSubMenu(GetMenu(window), 0), 1500};
        client_window = CreateWindow(kMdiClientClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                     0, 0, window, reinterpret_cast<HMENU>(1), nullptr, &ccs);
        return 0;
    }
    return DefFrameProc(window, client_window, message, wparam, lparam);
}

LRESULT document_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefMDIChildProc(window, message, wparam, lparam);
}

struct Scene {
    HWND frame = nullptr;
    HWND popup = nullptr;
};

// Makes the same windows on whatever backend is installed.
Scene make_scene()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = kFrameClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = document_proc;
    wc.lpszClassName = kDocumentClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);

    HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(301));
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP,
               reinterpret_cast<UINT_PTR>(LoadMenu(nullptr, MAKEINTRESOURCE(309))), "&Corpus");
    HMENU help = LoadMenu(nullptr, MAKEINTRESOURCE(310));
    AppendMenu(bar, MF_POPUP | MF_HELP, reinterpret_cast<UINT_PTR>(help), "&Help");
    Scene scene;
    scene.frame = CreateWindow(kFrameClass, "VORLAN III", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 560,
                               380, nullptr, bar, nullptr, nullptr);
    ShowWindow(scene.frame, SW_SHOW);
    for (const char* title : {"Query 1", "Tree 2"}) {
        MDICREATESTRUCT cs{kDocumentClass, title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT,  0,     0};
        SendMessage(client_window, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs));
    }
    SendMessage(client_window, WM_MDIMAXIMIZE,
                static_cast<WPARAM>(SendMessage(client_window, WM_MDIGETACTIVE, 0, 0)), 0);

    // The Help popup as it shows under its title.
    CheckMenuItem(help, 902, MF_CHECKED);
    EnableMenuItem(help, 915, MF_GRAYED);
    const int help_title = GetMenuItemCount(bar) - 4; // before the document's three buttons
    const RECT title = MenuBarItemRectOnScreen(scene.frame, help_title);
    const SIZE size = LayoutPopupMenu(help).size;
    scene.popup = CreateMenuPopupWindow(help, scene.frame, {title.right - size.cx, title.bottom});
    SetPopupHotItem(scene.popup, 4);
    ShowWindow(scene.popup, SW_SHOWNA);
    return scene;
}

void dispatch_all()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

int differing(const PixelBuffer& a, const PixelBuffer& b, const RECT& skip, std::string* first)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const POINT p{x, y};
            if (!PtInRect(&skip, p) && a.at(x, y) != b.at(x, y) && count++ == 0)
                *first = std::to_string(x) + "," + std::to_string(y);
        }
    return count;
}

class MenuDisplayTest : public ::testing::Test {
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
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
    }

    XvfbDisplay xvfb_;
    SdlBackend* sdl_ = nullptr;
};

TEST_F(MenuDisplayTest, BarDocumentsAndPopupOnTheDisplayEqualTheHeadlessPictures)
{
    // First the pictures without a display.
    StartHeadless();
    const Scene headless = make_scene();
    Headless()->pump();
    const PixelBuffer frame_picture = ComposeScreenImage(headless.frame);
    const PixelBuffer popup_picture = ComposeScreenImage(headless.popup);
    RECT frame_rect{}, popup_rect{};
    GetWindowRect(headless.frame, &frame_rect);
    GetWindowRect(headless.popup, &popup_rect);
    // The pictures show what they should: the document's buttons at the
    // right end of the bar, the highlighted item in the popup.
    const std::vector<RECT> titles = LayoutMenuBar(headless.frame);
    const RECT& close = titles.back();
    int glyph = 0;
    for (int y = close.top; y < close.bottom; ++y)
        for (int x = close.left; x < close.right; ++x)
            glyph += frame_picture.at(x, y) == 0;
    EXPECT_GT(glyph, 4) << "the close button's cross";
    const RECT hot = LayoutPopupMenu(MenuOfPopupWindow(headless.popup)).items[4];
    EXPECT_EQ(popup_picture.at(hot.left + 2, hot.top + 2), pixel_of(GetSysColor(COLOR_HIGHLIGHT)));

    // Then the same windows on the display.
    StartHeadless();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    sdl_ = backend.get();
    InstallBackend(std::move(backend));
    const Scene shown = make_scene();
    ASSERT_NE(sdl_->sdl_window(shown.frame), nullptr);
    ASSERT_NE(sdl_->sdl_window(shown.popup), nullptr);
    // On the display the popup covers part of the frame.
    RECT under_popup = popup_rect;
    OffsetRect(&under_popup, -frame_rect.left, -frame_rect.top);
    PixelBuffer frame_on_display, popup_on_display;
    int frame_differs = -1, popup_differs = -1;
    std::string frame_first, popup_first;
    // The server maps and draws the windows in its own time: read until the
    // pictures arrive (or give up after a few seconds).
    for (int round = 0; round < 300 && (frame_differs != 0 || popup_differs != 0); ++round) {
        dispatch_all();
        sdl_->wait_for_events(sdl_->now_ms() + 15);
        dispatch_all();
        sdl_->present();
        frame_on_display = xvfb_.read(frame_rect.left, frame_rect.top, frame_rect.right - frame_rect.left,
                                      frame_rect.bottom - frame_rect.top);
        popup_on_display = xvfb_.read(popup_rect.left, popup_rect.top, popup_rect.right - popup_rect.left,
                                      popup_rect.bottom - popup_rect.top);
        if (frame_on_display.width() != frame_picture.width() ||
            popup_on_display.width() != popup_picture.width())
            continue;
        frame_differs = differing(frame_picture, frame_on_display, under_popup, &frame_first);
        popup_differs = differing(popup_picture, popup_on_display, {0, 0, 0, 0}, &popup_first);
    }
    SaveScreenshotPixels(frame_on_display, "platform-menu-frame-on-display");
    SaveScreenshotPixels(popup_on_display, "platform-menu-popup-on-display");
    ASSERT_EQ(frame_picture.width(), frame_on_display.width());
    ASSERT_EQ(frame_picture.height(), frame_on_display.height());
    ASSERT_EQ(popup_picture.width(), popup_on_display.width());
    ASSERT_EQ(popup_picture.height(), popup_on_display.height());
    EXPECT_EQ(frame_differs, 0) << "frame, first at " << frame_first;
    EXPECT_EQ(popup_differs, 0) << "popup, first at " << popup_first;
}

} // namespace
