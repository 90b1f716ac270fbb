// display_compare.h: a box of the dialog framework shown headless and then on
// a private Xvfb display through SDL, the display's picture read back and
// compared with the headless one.
#pragma once

#include "platform/caret.h"
#include "platform/dialogs.h"
#include "platform/headless.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "platform/window.h"
#include "shell/dialog_box.h"
#include "shell/own_controls.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The box shown without its modal loop, so that a test can read the display
// while it stands.
inline HWND ShowBoxWithoutLoop(Box& box)
{
    SetCaretBlinkTime(600000);
    RegisterBorControlClasses();
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(box.TemplateId()), nullptr, ModalDialogProc,
                                    reinterpret_cast<LPARAM>(&box));
    SetWindowPos(dialog, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// The box `make` gives, shown headless, then on the display: the display's
// picture saved as `state` and compared pixel for pixel.
inline void CompareBoxOnDisplay(XvfbDisplay& xvfb, const std::function<std::unique_ptr<Box>()>& make,
                                const char* state)
{
    using namespace platform;
    StartHeadless();
    PixelBuffer picture;
    RECT rect{};
    {
        std::unique_ptr<Box> box = make();
        HWND headless = ShowBoxWithoutLoop(*box);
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
    HWND shown = ShowBoxWithoutLoop(*box);
    ASSERT_NE(sdl->sdl_window(shown), nullptr);
    const DisplayMatch match = WaitForPicture(xvfb, *sdl, picture, rect, [shown] {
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
