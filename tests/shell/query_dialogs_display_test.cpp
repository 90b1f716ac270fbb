// The option dialogs and the fragment wizard on a real X display: shown
// through SDL on a private Xvfb server, each reads back from the display as
// the same picture the headless backend makes. Skipped when Xvfb cannot start.
#include "corpus/user_options.h"
#include "platform/caret.h"
#include "platform/dialogs.h"
#include "platform/headless.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "platform/window.h"
#include "shell/dialog_box.h"
#include "shell/fragment_wizard.h"
#include "shell/option_dialogs.h"
#include "shell/own_controls.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace platform;

namespace {

// The box shown without its modal loop, so that the test can read the
// display while it stands.
HWND show_box(Box& box)
{
    SetCaretBlinkTime(600000);
    RegisterBorControlClasses();
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(box.TemplateId()), nullptr, ModalDialogProc,
                                    reinterpret_cast<LPARAM>(&box));
    SetWindowPos(dialog, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

class QueryDialogsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SetDefaultUserOptions();
    }
    void TearDown() override
    {
        FreeBorControlResources();
        StartHeadless(); // destroys every window, then the SDL backend
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
    }

    // The box made by `make` shown headless, then on the display: the
    // display's picture, compared with the headless one.
    void compare(const std::function<std::unique_ptr<Box>()>& make, const char* state)
    {
        StartHeadless();
        PixelBuffer picture;
        RECT rect{};
        {
            std::unique_ptr<Box> box = make();
            HWND headless = show_box(*box);
            ASSERT_NE(headless, nullptr);
            Headless()->pump();
            picture = ComposeScreenImage(headless);
            GetWindowRect(headless, &rect);
            DestroyWindow(headless);
        }
        FreeBorControlResources();

        StartHeadless();
        std::string error;
        auto backend = SdlBackend::Create(&error);
        ASSERT_TRUE(backend) << error;
        SdlBackend* sdl = backend.get();
        InstallBackend(std::move(backend));
        std::unique_ptr<Box> box = make();
        HWND shown = show_box(*box);
        ASSERT_NE(sdl->sdl_window(shown), nullptr);
        const DisplayMatch match = WaitForPicture(xvfb_, *sdl, picture, rect, [shown] {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (!IsDialogMessage(shown, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
        });
        SaveScreenshotPixels(match.shown, state);
        ASSERT_EQ(match.shown.width(), picture.width());
        ASSERT_EQ(match.shown.height(), picture.height());
        EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
        DestroyWindow(shown);
        FreeBorControlResources();
    }

    XvfbDisplay xvfb_;
};

TEST_F(QueryDialogsOnDisplay, TheOptionDialogsAndTheWizardOnTheDisplayEqualTheHeadlessPictures)
{
    compare([] { return std::make_unique<AdvSearchBox>(nullptr); },
            "query-dialogs-search-options-on-display");
    compare([] { return std::make_unique<ViewOptionBox>(nullptr); },
            "query-dialogs-display-options-on-display");
    compare([] { return std::make_unique<QTFWizBox>(nullptr, false); }, "query-dialogs-wizard-on-display");
}

} // namespace
