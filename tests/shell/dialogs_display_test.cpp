// The dialogs on a real X display: the question box with the own controls,
// shown through SDL on a private Xvfb server, reads back from the display as
// the same picture the headless backend makes. Skipped when Xvfb cannot start.
#include "platform/caret.h"
#include "platform/dialogs.h"
#include "platform/headless.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "platform/window.h"
#include "shell/dialog_box.h"
#include "shell/dialog_seams.h"
#include "shell/message_boxes.h"
#include "shell/own_controls.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform;

namespace {

// A question box shown without its modal loop, so that the test can read the
// display while it stands.
HWND show_question(QueryBox& box)
{
    SetCaretBlinkTime(600000);
    RegisterBorControlClasses();
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(QueryBoxTemplate), nullptr, ModalDialogProc,
                                    reinterpret_cast<LPARAM>(&box));
    SetWindowPos(dialog, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

class DialogsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        FreeBorControlResources();
        StartHeadless(); // destroys every window, then the SDL backend
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
        YesNoOnly = 1;
    }
    XvfbDisplay xvfb_;
};

TEST_F(DialogsOnDisplay, AQuestionBoxOnTheDisplayEqualsTheHeadlessPicture)
{
    YesNoOnly = 0;
    const char* question =
        "File F0003.INT has changed.\n\nDo you want to save these changes before locking ?";
    // First the picture without a display.
    StartHeadless();
    PixelBuffer picture;
    RECT rect{};
    {
        QueryBox box(nullptr, question);
        HWND headless = show_question(box);
        ASSERT_NE(headless, nullptr);
        Headless()->pump();
        picture = ComposeScreenImage(headless);
        GetWindowRect(headless, &rect);
        DestroyWindow(headless);
    }
    FreeBorControlResources();

    // Then on the display.
    StartHeadless();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    SdlBackend* sdl = backend.get();
    InstallBackend(std::move(backend));
    QueryBox box(nullptr, question);
    HWND shown = show_question(box);
    ASSERT_NE(sdl->sdl_window(shown), nullptr);
    const DisplayMatch match = WaitForPicture(xvfb_, *sdl, picture, rect, [shown] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(shown, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    });
    SaveScreenshotPixels(match.shown, "dialogs-question-on-display");
    ASSERT_EQ(match.shown.width(), picture.width());
    ASSERT_EQ(match.shown.height(), picture.height());
    EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
    DestroyWindow(shown);
}

} // namespace
