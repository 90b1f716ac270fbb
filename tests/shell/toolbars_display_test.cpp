// The frame's bars on a real X display: the program started on the sample
// corpus with its main command bar and toolbar window, shown through SDL on a
// private Xvfb server; the pixels read back from the display equal the
// picture the headless backend makes of the same frame. Skipped when Xvfb
// cannot start or the sample corpus is not built.
#include "shell_program.h"

#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "shell/button_bar.h"
#include "shell/winmain.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace platform;

namespace {

void dispatch_all()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

class ToolbarsOnDisplay : public ShellProgram {
protected:
    void SetUp() override
    {
        ShellProgram::SetUp();
#ifndef VORLAN_SAMPLE_CORPUS
        GTEST_SKIP() << "the sample corpus is not built";
#endif
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        Stop();
        HeadlessTest::SetUp(); // a fresh headless start: every window, then the SDL backend, goes
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
        ShellProgram::TearDown();
    }
    // Starts the program on a fresh copy of the corpus and puts its frame in
    // one place at one size; the frame's rectangle on the screen.
    RECT ShowFrame()
    {
        std::filesystem::remove_all(corpus_);
        EXPECT_TRUE(Start());
        RECT rect{};
        if (!::FrameWindow)
            return rect;
        MoveWindow(::FrameWindow, 40, 30, 900, 260, TRUE);
        dispatch_all();
        GetWindowRect(::FrameWindow, &rect);
        return rect;
    }

    XvfbDisplay xvfb_;
};

TEST_F(ToolbarsOnDisplay, TheDisplayShowsWhatTheHeadlessPictureShows)
{
    const RECT rect = ShowFrame();
    ASSERT_NE(MainCommandButtonBar, nullptr);
    ASSERT_NE(ToolbarButtonBar, nullptr);
    const PixelBuffer picture = ComposeScreenImage(::FrameWindow);
    Stop();

    // The same start on the display.
    HeadlessTest::SetUp();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    SdlBackend* sdl = backend.get();
    InstallBackend(std::move(backend));
    const RECT shown_rect = ShowFrame();
    ASSERT_NE(MainCommandButtonBar, nullptr);
    EXPECT_EQ(shown_rect.left, rect.left);
    EXPECT_EQ(shown_rect.top, rect.top);
    ASSERT_NE(sdl->sdl_window(::FrameWindow), nullptr);
    const DisplayMatch match = WaitForPicture(xvfb_, *sdl, picture, rect, dispatch_all);
    SaveScreenshotPixels(match.shown, "bars-frame-on-display");
    ASSERT_EQ(match.shown.width(), picture.width());
    ASSERT_EQ(match.shown.height(), picture.height());
    EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
}

} // namespace
