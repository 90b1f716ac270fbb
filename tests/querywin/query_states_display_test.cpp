// The query window on a real X display: the program started through SDL on a
// private Xvfb server shows the finished rows, context lines, a centred
// concordance, an empty window and a stopped search as the same pictures the
// headless program makes of the same steps. Skipped when Xvfb cannot start or
// the sample corpus is not built.
#include "query_window_program.h"

#include "platform/mdi.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "querywin/view_options.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

void dispatch_messages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// The search steps as the program's loop takes them, what each posted
// dispatched before the next; `steps` < 0: to the end.
void search_steps(int steps)
{
    for (int i = 0; SearchJobPointer && (steps < 0 || i < steps); ++i) {
        if (SearchStep()) {
            DeleteSearchJob(SearchJobPointer);
            SearchJobPointer = nullptr;
        }
        dispatch_messages();
    }
}

HWND open_maximized(CQUERY* query, const std::function<void()>& settle)
{
    HWND window = OpenQueryWindow(query, 0);
    if (!window)
        return nullptr;
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    settle();
    return window;
}

// The states both runs go through, in order; `shown` is called with each
// state's name once the program has settled on it.
void walk_states(const std::function<void()>& settle, const std::function<void(const char*)>& shown)
{
    HWND window = open_maximized(FragmentLeaf("NP\n N\n"), settle);
    ASSERT_NE(window, nullptr);
    search_steps(-1);
    settle();
    shown("rows-done");

    SendMessage(window, WM_COMMAND, 806, 0);
    SendMessage(window, WM_COMMAND, 802, 0);
    settle();
    shown("rows-context");

    SendMessage(window, WM_COMMAND, 534, 0);
    SendMessage(window, WM_COMMAND, ConcordanceCommandBase + ConcordanceCentre, 0);
    settle();
    shown("rows-concordance");
    SendMessage(window, WM_CLOSE, 0, 0);
    settle();

    HWND empty = open_maximized(SelectionLeaf("Selection #1"), settle);
    ASSERT_NE(empty, nullptr);
    shown("rows-empty");
    SendMessage(empty, WM_CLOSE, 0, 0);
    settle();

    window = open_maximized(FragmentLeaf("NP\n N\n"), settle);
    ASSERT_NE(window, nullptr);
    search_steps(5);
    QueryWindowState* state = QueryWindowStateOf(window);
    ASSERT_NE(state, nullptr);
    SendMessage(state->rowsView, WM_KEYDOWN, VK_ESCAPE, 0);
    settle();
    shown("rows-incomplete");
}

class QueryStatesDisplay : public QueryWindowProgram {};

TEST_F(QueryStatesDisplay, TheWindowsStatesOnTheDisplayEqualTheHeadlessPictures)
{
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.start(&error))
        GTEST_SKIP() << "no X display for the SDL test: " << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    RECT frame{};
    GetWindowRect(FrameWindow, &frame);
    // Both runs give their queries the same colours.
    const std::int32_t colours = ColourCounter;
    std::vector<std::pair<std::string, platform::PixelBuffer>> pictures;
    walk_states([&] { headless().pump(); },
                [&](const char* name) {
                    UpdateWindow(FrameWindow);
                    headless().pump();
                    pictures.emplace_back(name, platform::ComposeScreenImage(FrameWindow));
                    SaveScreenshotPixels(pictures.back().second, std::string(name) + "-headless");
                });
    ASSERT_EQ(pictures.size(), 5u);

    // The same program on the display; its start-up box closes by itself.
    ShutDownProgram();
    started_ = false;
    platform::StartHeadless();
    auto backend = platform::SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    platform::SdlBackend* sdl = backend.get();
    platform::InstallBackend(std::move(backend));
    std::string line = "-" + corpus_.string();
    ASSERT_TRUE(StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    started_ = true;
    ColourCounter = colours;
    MoveWindow(FrameWindow, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    auto settle = [&] {
        for (int round = 0; round < 5; ++round) {
            dispatch_messages();
            sdl->wait_for_events(sdl->now_ms() + 10);
            sdl->present();
        }
    };
    std::size_t at = 0;
    walk_states(settle, [&](const char* name) {
        ASSERT_LT(at, pictures.size());
        ASSERT_EQ(pictures[at].first, name);
        const DisplayMatch match = WaitForPicture(xvfb, *sdl, pictures[at].second, frame, dispatch_messages);
        SaveScreenshotPixels(match.shown, std::string(name) + "-display");
        EXPECT_EQ(match.differing, 0) << name << ": first difference at " << match.first;
        ++at;
    });
    EXPECT_EQ(at, pictures.size());
    ShutDownProgram();
    started_ = false;
    HeadlessTest::SetUp(); // a fresh kernel: every window, then the SDL backend, goes
    unsetenv("SDL_VIDEODRIVER");
    xvfb.stop();
}

} // namespace
