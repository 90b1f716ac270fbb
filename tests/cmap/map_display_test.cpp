// The Corpus Map on a real X display: the program started through SDL on a
// private Xvfb server shows the map with its columns as the same picture the
// headless program makes of the same steps. Skipped when Xvfb cannot start or
// the sample corpus is not built.
#include "map_window_fixture.h"

#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace map_window_fixture;

void dispatch_all()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// The steps both runs take: the map maximised, its values open, its whole
// table shown and its third column chosen.
MapWindow* show_map(const std::function<void()>& settle)
{
    SendMessage(::FrameWindow, WM_COMMAND, 541, 0);
    settle();
    MapWindow* map = GetMapWindow(MapWindows[0]);
    if (!map)
        return nullptr;
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(map->window), 0);
    SendMessage(map->window, WM_COMMAND, 721, 0);
    if (map->splitter < map->tableLeft)
        SendMessage(map->window, WM_COMMAND, 786, 0);
    map->SelectRow(1, nullptr, true);
    map->SelectColumn(2, true);
    settle();
    UpdateWindow(::FrameWindow);
    return map;
}

class MapDisplay : public MapWindowTest {};

TEST_F(MapDisplay, TheMapOnTheDisplayEqualsTheHeadlessPicture)
{
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.start(&error))
        GTEST_SKIP() << "no X display for the SDL test: " << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    MapWindow* map = show_map([&] { RunLoopUntilIdle(); });
    ASSERT_NE(map, nullptr);
    SetFocus(map->view);
    RunLoopUntilIdle();
    RECT frame{};
    GetWindowRect(::FrameWindow, &frame);
    const platform::PixelBuffer picture = platform::ComposeScreenImage(::FrameWindow);
    SaveScreenshotPixels(picture, "map-display-headless");

    // The same program on the display: the splash closes by itself.
    SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frame_procedure));
    g_frame_procedure = nullptr;
    Stop();
    platform::StartHeadless();
    auto backend = platform::SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    platform::SdlBackend* sdl = backend.get();
    platform::InstallBackend(std::move(backend));
    std::string line = "-" + corpus().string();
    ASSERT_TRUE(StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    auto settle = [&] {
        for (int round = 0; round < 5; ++round) {
            dispatch_all();
            sdl->wait_for_events(sdl->now_ms() + 10);
            sdl->present();
        }
    };
    MoveWindow(::FrameWindow, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    map = show_map(settle);
    ASSERT_NE(map, nullptr);
    SetFocus(map->view);
    const DisplayMatch match = WaitForPicture(xvfb, *sdl, picture, frame, dispatch_all);
    SaveScreenshotPixels(match.shown, "map-display");
    EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
    ShutDownProgram();
    HeadlessTest::SetUp(); // a fresh kernel: every window, then the SDL backend, goes
    unsetenv("SDL_VIDEODRIVER");
    xvfb.stop();
}

} // namespace
