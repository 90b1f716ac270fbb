// TrelEd controls on a real X display: a fragment with a node tag and the
// caret inside it, and a disabled multi-line control, shown through SDL on a
// private Xvfb server; the pixels read back from the display equal the
// picture the headless backend makes. Skipped when Xvfb cannot start.
#include "display_fonts_fixture.h"

#include "platform/caret.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "shell/treled.h"
#include "support/message_recorder.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <memory>
#include <string>

using namespace platform;

namespace {

// The window: a fragment typed with its tag and the caret inside the tag, and
// a disabled description below it.
HWND make_window()
{
    SetCaretBlinkTime(600000);
    RegisterTrelEdClass();
    RegisterRecorderClasses();
    HWND top = CreateRecorder("Text fragment", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 60, 50, 340, 150);
    HWND fragment = CreateWindowEx(0, TextEntryClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 310, 22,
                                   top, reinterpret_cast<HMENU>(20), nullptr, nullptr);
    HWND description =
        CreateWindowEx(0, TextEntryClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_MULTILINE,
                       10, 42, 200, 60, top, reinterpret_cast<HMENU>(91), nullptr, nullptr);
    SendMessage(fragment, EM_LIMITTEXT, 0, 3);
    SendMessage(description, EM_LIMITTEXT, 0, 4);
    SendMessage(fragment, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("the \xBF dog \xFB big large \xFD"));
    SendMessage(fragment, EM_REPLACESEL, 2, reinterpret_cast<LPARAM>("\xBC\xBE "));
    SendMessage(fragment, WM_CHAR, 'n', 1);
    SendMessage(fragment, WM_CHAR, 'p', 1);
    SendMessage(
        description, WM_SETTEXT, 0,
        reinterpret_cast<LPARAM>("\xE1\xE7\xE5 \xBD \xF9\xEF\xF5\xEE\xE7 \xEF\xF2 \xED\xE9\xE4\xE4\xEC\xE5, "
                                 "\xF3\xE5\xF8 \xBD \xE6\xE5\xED\xE1\xEC\xE5"));
    SetFocus(fragment);
    return top;
}

void dispatch_all()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

class TrelEdOnDisplay : public DisplayFontsTest {
protected:
    void SetUp() override
    {
        DisplayFontsTest::SetUp();
        ASSERT_TRUE(MakeFonts(false));
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        FreeScreenFonts();
        HeadlessTest::SetUp(); // a fresh headless start: every window, then the SDL backend, goes
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
        DisplayFontsTest::TearDown();
    }

    XvfbDisplay xvfb_;
};

TEST_F(TrelEdOnDisplay, TheDisplayShowsWhatTheHeadlessPictureShows)
{
    HWND headless = make_window();
    Headless()->pump();
    const PixelBuffer picture = ComposeScreenImage(headless);
    RECT rect{};
    GetWindowRect(headless, &rect);

    // A fresh start takes the drawing objects with it: the fonts go first and
    // come again on the display.
    FreeScreenFonts();
    HeadlessTest::SetUp();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    SdlBackend* sdl = backend.get();
    InstallBackend(std::move(backend));
    ASSERT_TRUE(MakeFonts(false));
    HWND shown = make_window();
    ASSERT_NE(sdl->sdl_window(shown), nullptr);
    const DisplayMatch match = WaitForPicture(xvfb_, *sdl, picture, rect, dispatch_all);
    const PixelBuffer& on_display = match.shown;
    SaveScreenshotPixels(on_display, "fonts-treled-on-display");
    ASSERT_EQ(on_display.width(), picture.width());
    ASSERT_EQ(on_display.height(), picture.height());
    EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
}

} // namespace
