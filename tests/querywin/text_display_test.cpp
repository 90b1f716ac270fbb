// Sentence lines and the sentence text pane on a real X display: shown
// through SDL on a private Xvfb server, the pixels read back from the
// display equal the picture the headless backend makes. Skipped when Xvfb
// cannot start.
#include "layout_pictures.h"
#include "text_pane_fixture.h"

#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <functional>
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

class TextDisplay : public TextPaneFixture {
protected:
    void SetUp() override
    {
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        TextPaneFixture::SetUp();
    }
    void TearDown() override
    {
        if (!xvfb_.name().empty()) {
            // A fresh headless start destroys every window, then the SDL
            // backend, and gives the fixture a backend of its own again.
            RestartHeadless();
            TextPaneFixture::TearDown();
            unsetenv("SDL_VIDEODRIVER");
        }
        xvfb_.stop();
    }

    // Opens the window `open` makes headless and then on the display, and
    // expects the display to show the headless picture; both are saved.
    void Compare(const std::function<HWND()>& open, const std::string& state)
    {
        HWND headless = open();
        ASSERT_NE(headless, nullptr);
        Pump();
        const PixelBuffer picture = ComposeScreenImage(headless);
        SaveScreenshotPixels(picture, state);
        RECT rect{};
        GetWindowRect(headless, &rect);

        ReleaseProgram();
        StartHeadless();
        std::string error;
        auto backend = SdlBackend::Create(&error);
        ASSERT_TRUE(backend) << error;
        SdlBackend* sdl = backend.get();
        InstallBackend(std::move(backend));
        PrepareProgram();
        HWND shown = open();
        ASSERT_NE(sdl->sdl_window(shown), nullptr);
        const DisplayMatch match = WaitForPicture(xvfb_, *sdl, picture, rect, dispatch_all);
        const PixelBuffer& on_display = match.shown;
        SaveScreenshotPixels(on_display, state + "-display");
        ASSERT_EQ(on_display.width(), picture.width());
        ASSERT_EQ(on_display.height(), picture.height());
        EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
    }

    XvfbDisplay xvfb_;
};

TEST_F(TextDisplay, LayoutMarksOnTheDisplayEqualTheHeadlessPicture)
{
    std::unique_ptr<layout_pictures::MarksPicture> picture;
    Compare(
        [&] {
            picture = std::make_unique<layout_pictures::MarksPicture>();
            return layout_pictures::OpenMarksWindow(picture.get(), AppInstance);
        },
        "layout-marks");
    layout_pictures::ShownPicture() = nullptr;
}

TEST_F(TextDisplay, TheTextPaneOnTheDisplayEqualsTheHeadlessPicture)
{
    Compare(
        [&] {
            SetSentence(ParagraphSentence());
            OpenPane(360, 4 * TextViewLineHeight);
            SetTextViewHighlight(State(), WordOf("most"), WordOf("were"));
            return CurrentHostWindow();
        },
        "text-pane");
}

} // namespace
