// The dialogs on a real X display: the question box with the own controls,
// shown through SDL on a private Xvfb server, reads back from the display as
// the same picture the headless backend makes. Skipped when Xvfb cannot start.
#include "display_compare.h"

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
    CompareBoxOnDisplay(
        xvfb_,
        [] {
            return std::make_unique<QueryBox>(
                nullptr, "File F0003.INT has changed.\n\nDo you want to save these changes before locking ?");
        },
        "dialogs-question-on-display");
}

} // namespace
