// The query window's states as a user sees them in the frame: rows arriving
// while the search runs, the finished search, context lines, a centred
// concordance, an empty window and a stopped search. Each is written as a
// screenshot (the frame with the window maximised) and checked for what must
// show: the title, the totals of the location bar and the rows' pixels.
#include "query_window_program.h"

#include "platform/screen_image.h"
#include "querywin/match_set.h"
#include "querywin/query_window_layout.h"
#include "querywin/result_rows.h"
#include "querywin/view_options.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/frame_window.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PixelBuffer;

std::string WindowTitle(HWND window)
{
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

class QueryWindowScreenshots : public QueryWindowProgram {
protected:
    // A maximised query window for the query, with the rows view focused.
    HWND OpenMaximized(CQUERY* query)
    {
        HWND window = Open(query);
        if (!window)
            return nullptr;
        SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
        headless().pump();
        return window;
    }

    // The frame as the screen shows it, saved under the state's name.
    PixelBuffer Shot(const std::string& state)
    {
        UpdateWindow(FrameWindow);
        headless().pump();
        SaveScreenshot(FrameWindow, state);
        return platform::ComposeScreenImage(FrameWindow);
    }

    // Pixels of the rows view that differ from its background colour.
    static int InkInRows(const PixelBuffer& frame, const QueryWindowState* state)
    {
        RECT rows{}, place{};
        GetClientRect(state->rowsView, &rows);
        POINT origin{0, 0};
        ClientToScreen(state->rowsView, &origin);
        OffsetRect(&rows, origin.x, origin.y);
        GetWindowRect(FrameWindow, &place);
        const platform::Pixel background =
            frame.at(rows.right - place.left - 20, rows.bottom - place.top - 20);
        int ink = 0;
        for (int y = rows.top - place.top; y < rows.bottom - place.top; ++y)
            for (int x = rows.left - place.left; x < rows.right - place.left; ++x)
                if (frame.contains(x, y) && !(frame.at(x, y) == background))
                    ++ink;
        return ink;
    }
};

TEST_F(QueryWindowScreenshots, RowsGrowWhileTheSearchRunsAndStayWhenItEnds)
{
    HWND window = OpenMaximized(FragmentLeaf("NP\n N\n"));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    for (int i = 0; i < 40 && state->unitCount < 20; ++i)
        Step();
    ASSERT_TRUE(state->runningLeaves) << "the search ended before the picture";
    EXPECT_NE(WindowTitle(window).find(" - searching: ("), std::string::npos) << WindowTitle(window);
    EXPECT_GT(state->unitCount, 0u);
    // The totals follow the hits a frame at a time while the search runs.
    const std::int64_t early = state->shownUnitTotal;
    EXPECT_GT(early, 0);
    EXPECT_LE(early, state->unitCount);
    const PixelBuffer searching = Shot("rows-searching");
    EXPECT_GT(InkInRows(searching, state), 500);

    RunSearches();
    EXPECT_EQ(WindowTitle(window).find(" - search"), std::string::npos) << WindowTitle(window);
    EXPECT_GT(state->shownUnitTotal, early) << "the totals grow with the search";
    EXPECT_EQ(state->shownMatchTotal, state->matchCount);
    const PixelBuffer done = Shot("rows-done");
    EXPECT_GT(InkInRows(done, state), 500);
}

TEST_F(QueryWindowScreenshots, ContextLinesAndConcordance)
{
    HWND window = OpenMaximized(FragmentLeaf("NP\n N\n"));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    RunSearches();
    // One context line before and one after each match.
    SendMessage(window, WM_COMMAND, 806, 0);
    SendMessage(window, WM_COMMAND, 802, 0);
    headless().pump();
    ASSERT_EQ(state->contextLineCount, 3);
    Shot("rows-context");
    SendMessage(window, WM_COMMAND, 534, 0); // sentence only
    headless().pump();
    ASSERT_EQ(state->contextLineCount, 1);

    SendMessage(window, WM_COMMAND, ConcordanceCommandBase + ConcordanceCentre, 0);
    headless().pump();
    ASSERT_EQ(state->concordance, ConcordanceCentre);
    EXPECT_EQ(state->rowCount, state->matchCount);
    const PixelBuffer concordance = Shot("rows-concordance");
    EXPECT_GT(InkInRows(concordance, state), 500);
}

TEST_F(QueryWindowScreenshots, AnEmptyWindowAndAStoppedSearch)
{
    HWND empty = OpenMaximized(SelectionLeaf("Selection #1"));
    QueryWindowState* state = State(empty);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->rowCount, 0u);
    const PixelBuffer blank = Shot("rows-empty");
    // Nothing but the line that ends the rows, at the top.
    EXPECT_EQ(InkInRows(blank, state), state->viewWidth);
    SendMessage(empty, WM_CLOSE, 0, 0);
    headless().pump();

    HWND window = OpenMaximized(FragmentLeaf("NP\n N\n"));
    state = State(window);
    ASSERT_NE(state, nullptr);
    for (int i = 0; i < 5; ++i)
        Step();
    SendMessage(state->rowsView, WM_KEYDOWN, VK_ESCAPE, 0);
    headless().pump();
    const std::string title = WindowTitle(window);
    EXPECT_EQ(title.size() >= 20 ? title.substr(title.size() - 20) : title, " - search incomplete") << title;
    Shot("rows-incomplete");
}

TEST_F(QueryWindowScreenshots, TheLogicAreaHasItsToolbarInTheCaptionRow)
{
    DisplayOptions |= ShowLogicAreaOption;
    HWND window = OpenMaximized(FragmentLeaf("NP\n N\n"));
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);
    RunSearches();
    ASSERT_GT(state->logicHeight, 0);
    ButtonBar* bar = state->toolbar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->count, ButtonSets[LogicButtonSet].count);
    EXPECT_EQ(bar->target, window) << "its commands go to the window";
    // Right-aligned at the end of the left panel's caption, inside the row.
    const int captionTop = state->logicArea.top;
    EXPECT_GE(bar->top, captionTop);
    EXPECT_LE(bar->top + bar->buttonHeight, captionTop + 22);
    EXPECT_GT(bar->left, 4);
    ASSERT_TRUE(state->bothPanels);
    EXPECT_EQ(bar->left + bar->totalWidth, state->splitter.left - 3);
    const PixelBuffer shown = Shot("rows-logic");
    // The faces of its buttons are drawn: the first button's box is not all
    // one colour.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT frame{};
    GetWindowRect(FrameWindow, &frame);
    const RECT first = ButtonBar::ButtonRect(bar, bar->buttons);
    const platform::Pixel corner =
        shown.at(origin.x - frame.left + first.left + 1, origin.y - frame.top + first.top + 1);
    int differing = 0;
    for (int y = first.top; y < first.bottom; ++y)
        for (int x = first.left; x < first.right; ++x)
            if (!(shown.at(origin.x - frame.left + x, origin.y - frame.top + y) == corner))
                ++differing;
    EXPECT_GT(differing, 20);

    // Without the logic area the bar is out of view.
    state->logicHeightWanted = 0;
    {
        QueryWindowScope scope(state);
        LayoutQueryWindow();
    }
    EXPECT_LT(bar->left + bar->totalWidth, 0);
}

} // namespace
