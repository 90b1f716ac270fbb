// The option dialogs, the fragment wizard and the text fragment box on a
// real X display: shown
// through SDL on a private Xvfb server, each reads back from the display as
// the same picture the headless backend makes. Skipped when Xvfb cannot start.
#include "display_compare.h"

#include "corpus/user_options.h"
#include "shell/fragment_wizard.h"
#include "shell/option_dialogs.h"
#include "shell/screen_fonts.h"
#include "shell/text_query_box.h"
#include "shell/window_classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace platform;

namespace {

class QueryDialogsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SetDefaultUserOptions();
        LoadScreenFonts();
    }
    void TearDown() override
    {
        FreeBorControlResources();
        FreeScreenFonts();
        StartHeadless(); // destroys every window, then the SDL backend
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
    }

    void compare(const std::function<std::unique_ptr<Box>()>& make, const char* state)
    {
        CompareBoxOnDisplay(xvfb_, make, state);
    }

    XvfbDisplay xvfb_;
};

TEST_F(QueryDialogsOnDisplay,
       TheOptionDialogsTheWizardAndTheTextFragmentBoxOnTheDisplayEqualTheHeadlessPictures)
{
    compare([] { return std::make_unique<AdvSearchBox>(nullptr); },
            "query-dialogs-search-options-on-display");
    compare([] { return std::make_unique<ViewOptionBox>(nullptr); },
            "query-dialogs-display-options-on-display");
    compare([] { return std::make_unique<QTFWizBox>(nullptr, false); }, "query-dialogs-wizard-on-display");
    // Each backend starts without classes and without the program's own
    // font: both are registered again for each.
    compare(
        [] {
            RegisterWindowClasses();
            FreeScreenFonts();
            LoadScreenFonts();
            return std::make_unique<InputTextBox>(nullptr, "the <N> of");
        },
        "query-dialogs-text-fragment-on-display");
}

} // namespace
