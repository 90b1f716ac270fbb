// The query window and the spy of its row on a real X display: the program
// started through SDL on a private Xvfb server shows the finished rows,
// context lines, a centred concordance, an empty window, a stopped search,
// and the spy of a row (maximised, zoomed to the match, top-down and centred,
// minimised) as the same pictures the headless program makes of the same
// steps. Skipped when Xvfb cannot start or
// the sample corpus is not built.
#include "query_window_program.h"

#include "corpus/user_options.h"
#include "platform/mdi.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "querywin/line_layout.h"
#include "querywin/view_options.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"
#include "treewin/tree_window.h"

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

using Walk =
    std::function<void(const std::function<void()>& settle, const std::function<void(const char*)>& shown)>;

// The spy of a query row, as a user opens it with Space: maximised, then
// zoomed to the match while the row moves down, then drawn top-down and
// centred, then minimised to its icon.
void walk_spy_states(const std::function<void()>& settle, const std::function<void(const char*)>& shown)
{
    HWND window = open_maximized(FragmentLeaf("NP\n N\n"), settle);
    ASSERT_NE(window, nullptr);
    search_steps(-1);
    settle();
    SendMessage(FrameWindow, WM_COMMAND, 561, 0);
    settle();
    auto spy = reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    TreeWindow* t = GetTreeWindow(spy);
    ASSERT_NE(t, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(spy), 0);
    SetFocus(t->treePane);
    settle();
    shown("tree-spy");

    SendMessage(spy, WM_COMMAND, 635, 0); // Zoom to Focus
    QueryWindowState* state = QueryWindowStateOf(window);
    ASSERT_NE(state, nullptr);
    SendMessage(state->rowsView, WM_KEYDOWN, VK_DOWN, 0);
    settle();
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(spy), 0);
    SetFocus(t->treePane);
    settle();
    shown("tree-zoomed");

    SendMessage(spy, WM_COMMAND, 635, 0);
    SendMessage(spy, WM_COMMAND, 708, 0); // top-down
    SendMessage(spy, WM_COMMAND, 712, 0); // centred
    settle();
    shown("tree-top-centred");

    SendMessage(MdiClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(spy), 0);
    ShowWindow(spy, SW_MINIMIZE);
    settle();
    shown("tree-minimized");
}

class QueryStatesDisplay : public QueryWindowProgram {
protected:
    // Walks the states headless, then again with the program on a private
    // X display, and expects each state's picture on the display to equal
    // the headless one; both are saved.
    void CompareOnDisplay(const Walk& walk, std::size_t states)
    {
        XvfbDisplay xvfb;
        std::string error;
        if (!xvfb.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        RECT frame{};
        GetWindowRect(FrameWindow, &frame);
        // Both runs give their queries the same colours and start with the
        // same tree layout (the program keeps both across its windows).
        const std::int32_t colours = ColourCounter;
        const int orientation = TreeOrientation, justification = TreeJustification;
        std::vector<std::pair<std::string, platform::PixelBuffer>> pictures;
        walk([&] { headless().pump(); },
             [&](const char* name) {
                 UpdateWindow(FrameWindow);
                 headless().pump();
                 pictures.emplace_back(name, platform::ComposeScreenImage(FrameWindow));
                 SaveScreenshotPixels(pictures.back().second, std::string(name) + "-headless");
             });
        ASSERT_EQ(pictures.size(), states);

        // The same program on the display; its start-up box closes by itself.
        // The sentence lines' highlight brush is kept for the program's life:
        // the first program's kernel takes it with it.
        ShutDownProgram();
        started_ = false;
        LayoutSettings.colourBrush = nullptr;
        platform::StartHeadless();
        auto backend = platform::SdlBackend::Create(&error);
        ASSERT_TRUE(backend) << error;
        platform::SdlBackend* sdl = backend.get();
        platform::InstallBackend(std::move(backend));
        std::string line = "-" + corpus_.string();
        ASSERT_TRUE(StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
        started_ = true;
        ColourCounter = colours;
        TreeOrientation = orientation;
        TreeJustification = justification;
        MoveWindow(FrameWindow, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                   TRUE);
        auto settle = [&] {
            for (int round = 0; round < 5; ++round) {
                dispatch_messages();
                sdl->wait_for_events(sdl->now_ms() + 10);
                sdl->present();
            }
        };
        std::size_t at = 0;
        walk(settle, [&](const char* name) {
            ASSERT_LT(at, pictures.size());
            ASSERT_EQ(pictures[at].first, name);
            const DisplayMatch match =
                WaitForPicture(xvfb, *sdl, pictures[at].second, frame, dispatch_messages);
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
};

TEST_F(QueryStatesDisplay, TheWindowsStatesOnTheDisplayEqualTheHeadlessPictures)
{
    CompareOnDisplay(walk_states, 5);
}

TEST_F(QueryStatesDisplay, TheSpyOfARowOnTheDisplayEqualsTheHeadlessPictures)
{
    CompareOnDisplay(walk_spy_states, 4);
}

} // namespace
