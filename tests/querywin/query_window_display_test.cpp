// The query window's input states on a real X display: the program started
// on the sample corpus through SDL on a private Xvfb server, a fragment
// query's rows shown with every column, in a left concordance, at the
// largest scale and with the Parse Unit edge dragged. The display's pixels of
// the rows equal the picture the headless backend makes of the same state.
// Skipped when Xvfb cannot start.
#include "query_window_program.h"

#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "querywin/line_layout.h"
#include "querywin/rows_input.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::PixelBuffer;

void dispatch_all()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// The start-up box closes itself on the display: no script answers it there.
void close_about_box(HWND, UINT, UINT_PTR id, DWORD)
{
    if (HWND about = FindWindow(nullptr, "About VORLAN III")) {
        PostMessage(about, WM_COMMAND, IDOK, 0);
        KillTimer(nullptr, id);
    }
}

struct DisplayStep {
    std::string state;
    std::function<void(HWND window, QueryWindowState* state)> act;
};

class QueryWindowDisplay : public QueryWindowProgram {
protected:
    void TearDown() override
    {
        if (on_display_) {
            if (started_)
                ShutDownProgram();
            started_ = false;
            HeadlessTest::SetUp(); // every window goes, then the SDL backend
            unsetenv("SDL_VIDEODRIVER");
        }
        xvfb_.stop();
        QueryWindowProgram::TearDown();
    }

    // A maximised window for a fragment, its search run to the end by steps.
    HWND OpenSearched()
    {
        HWND window = OpenQueryWindow(FragmentLeaf("NP\n N\n"), 0);
        SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
        while (SearchJobPointer) {
            if (SearchStep())
                DeleteSearchJob(SearchJobPointer);
            dispatch_all();
        }
        dispatch_all();
        if (QueryWindowState* state = State(window))
            SetFocus(state->rowsView);
        dispatch_all();
        return window;
    }

    // The rows view's rectangle on the screen.
    static RECT RowsRect(const QueryWindowState* state)
    {
        RECT rows{};
        GetClientRect(state->rowsView, &rows);
        POINT origin{0, 0};
        ClientToScreen(state->rowsView, &origin);
        OffsetRect(&rows, origin.x, origin.y);
        return rows;
    }

    // The rows' part of a picture of the frame.
    static PixelBuffer RowsPart(const PixelBuffer& frame, const RECT& rows)
    {
        RECT place{};
        GetWindowRect(FrameWindow, &place);
        PixelBuffer part(rows.right - rows.left, rows.bottom - rows.top, frame.format());
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                part.set(x, y, frame.at(rows.left - place.left + x, rows.top - place.top + y));
        return part;
    }

    XvfbDisplay xvfb_;
    bool on_display_ = false;
};

TEST_F(QueryWindowDisplay, TheRowsOnTheDisplayEqualTheHeadlessPictures)
{
    std::string error;
    if (!xvfb_.start(&error))
        GTEST_SKIP() << "no X display for the SDL test: " << error;
    const std::vector<DisplayStep> steps = {
        {"rows-columns",
         [](HWND window, QueryWindowState*) {
             for (int id : {701, 702, 703, 704, 676, 771})
                 SendMessage(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
         }},
        {"rows-concordance-left",
         [](HWND window, QueryWindowState*) {
             for (int id : {701, 702, 703, 704, 771, 773})
                 SendMessage(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
         }},
        {"rows-wordwrap", [](HWND window, QueryWindowState*) { SendMessage(window, WM_COMMAND, 776, 0); }},
        {"rows-scale7",
         [](HWND window, QueryWindowState*) {
             SendMessage(window, WM_COMMAND, 772, 0);
             for (int i = 0; i < 5; ++i)
                 SendMessage(window, WM_COMMAND, 748, 0);
         }},
        {"parse-unit-drag",
         [](HWND window, QueryWindowState* state) {
             SendMessage(window, WM_COMMAND, 740, 0);
             SendMessage(window, WM_COMMAND, 771, 0);
             dispatch_all();
             UpdateWindow(state->rowsView);
             const int edge = state->parseUnitX + state->parseUnitWidth + 1;
             SendMessage(state->rowsView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge, 30));
             SendMessage(state->rowsView, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge + 60, 40));
         }},
    };

    // Headless: the pictures. The second run gives the fragment the same colour.
    const std::int32_t colour = ColourCounter;
    HWND window = OpenSearched();
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    std::vector<PixelBuffer> pictures;
    std::vector<RECT> rects;
    for (const DisplayStep& step : steps) {
        step.act(window, state);
        dispatch_all();
        UpdateWindow(FrameWindow);
        dispatch_all();
        rects.push_back(RowsRect(state));
        pictures.push_back(RowsPart(platform::ComposeScreenImage(FrameWindow), rects.back()));
    }
    SendMessage(state->rowsView, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    ShutDownProgram();
    started_ = false;
    // The rows' cached highlight brush belongs to the backend that goes.
    LayoutSettings.colourBrush = nullptr;
    LayoutSettings.brushColour = 0;

    // The same on the display.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    platform::StartHeadless();
    auto backend = platform::SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    platform::SdlBackend* sdl = backend.get();
    platform::InstallBackend(std::move(backend));
    on_display_ = true;
    SetTimer(nullptr, 0, 20, close_about_box);
    std::string line = "-" + corpus_.string();
    started_ = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
    ASSERT_TRUE(started_);
    dispatch_all();
    ColourCounter = colour;
    window = OpenSearched();
    state = State(window);
    ASSERT_NE(state, nullptr);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].state);
        steps[i].act(window, state);
        dispatch_all();
        ASSERT_EQ(RowsRect(state).right - RowsRect(state).left, rects[i].right - rects[i].left);
        const DisplayMatch match = WaitForPicture(xvfb_, *sdl, pictures[i], RowsRect(state), dispatch_all);
        SaveScreenshotPixels(match.shown, steps[i].state + "-display");
        EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
    }
    SendMessage(state->rowsView, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
}

} // namespace
