// A dialog on a real X display: a template with a label, an edit field, a
// group of radio buttons, a check box, a list box, a drop-down list and
// push buttons, shown through SDL on a private Xvfb server; the pixels read
// back from the display equal the picture the headless backend makes.
// Skipped when Xvfb cannot start.
#include "platform/caret.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi_objects.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "platform/sys_colours.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform;

namespace {
constexpr const char* kScript = R"(
300 DIALOG 0, 0, 230, 130
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Search Options"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "&Word:", 10, 7, 9, 30, 8
    EDITTEXT 20, 40, 7, 110, 12, ES_AUTOHSCROLL
    GROUPBOX "Scope", 30, 7, 25, 100, 45
    AUTORADIOBUTTON "&Whole corpus", 27, 14, 36, 85, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "This &window", 28, 14, 50, 85, 10
    AUTOCHECKBOX "&Exact match", 40, 115, 26, 80, 10, WS_GROUP | WS_TABSTOP
    LISTBOX 12, 115, 40, 70, 50, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP
    COMBOBOX 14, 7, 76, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP
    DEFPUSHBUTTON "OK", IDOK, 60, 110, 50, 14, WS_GROUP
    PUSHBUTTON "Cancel", IDCANCEL, 115, 110, 50, 14
    PUSHBUTTON "&Help", 998, 170, 110, 50, 14
END
)";

INT_PTR options_proc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    SetDlgItemText(dialog, 20, "quiddle");
    CheckRadioButton(dialog, 27, 28, 27);
    CheckDlgButton(dialog, 40, BST_CHECKED);
    for (const char* text : {"noun", "verb", "adjective", "clause", "phrase"})
        SendDlgItemMessage(dialog, 12, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessage(dialog, 12, LB_SETCURSEL, 1, 0);
    for (const char* text : {"Forwards", "Backwards"})
        SendDlgItemMessage(dialog, 14, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessage(dialog, 14, CB_SETCURSEL, 0, 0);
    // The focus on OK: no caret to blink in the picture.
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
    return FALSE;
}

HWND make_dialog()
{
    SetCaretBlinkTime(600000);
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(300), nullptr, options_proc, 0);
    SetWindowPos(dialog, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

void dispatch_all(HWND dialog)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
}

class DialogDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto compiled = CompileResourceScript(kScript, "test.rc", {});
        ASSERT_TRUE(compiled.ok()) << compiled.errors.front();
        use_ = std::make_unique<ScopedResourceOverride>(compiled.resources);
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        StartHeadless(); // destroys every window, then the SDL backend
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
        use_.reset();
    }

    XvfbDisplay xvfb_;
    std::unique_ptr<ScopedResourceOverride> use_;
};

TEST_F(DialogDisplayTest, DialogOnTheDisplayEqualsTheHeadlessPicture)
{
    // First the picture without a display.
    StartHeadless();
    HWND headless = make_dialog();
    ASSERT_NE(headless, nullptr);
    Headless()->pump();
    const PixelBuffer picture = ComposeScreenImage(headless);
    RECT rect{};
    GetWindowRect(headless, &rect);
    // It shows what it should: the list's chosen item highlighted, OK framed as default.
    HWND list = GetDlgItem(headless, 12);
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
    EXPECT_EQ(picture.at(item.left + 2 - rect.left, item.top + 2 - rect.top),
              pixel_of(GetSysColor(COLOR_HIGHLIGHT)));
    RECT ok{};
    GetWindowRect(GetDlgItem(headless, IDOK), &ok);
    EXPECT_EQ(picture.at(ok.left + 4 - rect.left, ok.top - rect.top),
              pixel_of(GetSysColor(COLOR_WINDOWFRAME)));

    // Then on the display.
    StartHeadless();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    SdlBackend* sdl = backend.get();
    InstallBackend(std::move(backend));
    HWND shown = make_dialog();
    ASSERT_NE(sdl->sdl_window(shown), nullptr);
    const DisplayMatch match = WaitForPicture(xvfb_, *sdl, picture, rect, [&] { dispatch_all(shown); });
    const PixelBuffer& on_display = match.shown;
    SaveScreenshotPixels(on_display, "platform-dialog-on-display");
    ASSERT_EQ(on_display.width(), picture.width());
    ASSERT_EQ(on_display.height(), picture.height());
    EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
}

} // namespace
