// The query window's states that its keys, mouse and menus make, as a user
// sees them in the frame: the View menu open, every row column shown, the
// location caret, the left concordance, word wrap, the largest scale, the
// rows' popup menu and a drag of the Parse Unit column's edge. Each is
// written as a screenshot and checked for what must show.
#include "query_window_program.h"

#include "platform/caret.h"
#include "platform/menu_loop.h"
#include "platform/screen_image.h"
#include "querywin/query_window_menus.h"
#include "querywin/rows_input.h"
#include "shell/frame_window.h"
#include "shell/window_routines.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PixelBuffer;

class QueryWindowInputScreenshots : public QueryWindowProgram {
protected:
    // A maximised window for a fragment query, its search run to the end.
    void OpenFragmentWindow()
    {
        window_ = Open(FragmentLeaf("NP\n N\n"));
        ASSERT_NE(window_, nullptr);
        SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window_), 0);
        headless().pump();
        RunSearches();
        state_ = State(window_);
        ASSERT_NE(state_, nullptr);
        SetFocus(state_->rowsView);
        headless().pump();
    }

    void Command(int id)
    {
        SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(id), 0);
        headless().pump();
    }

    PixelBuffer Shot(const std::string& name)
    {
        UpdateWindow(FrameWindow);
        headless().pump();
        SaveScreenshot(FrameWindow, name);
        return platform::ComposeScreenImage(FrameWindow);
    }

    // The colour of a pixel of the rows view's client area on the screen picture.
    platform::Pixel RowsPixel(const PixelBuffer& frame, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(state_->rowsView, &p);
        RECT place{};
        GetWindowRect(FrameWindow, &place);
        return frame.at(p.x - place.left, p.y - place.top);
    }

    // Runs a menu loop, the picture taken once its popup shows; the menu is
    // then dismissed.
    template <typename Start>
    HWND ShotOfMenu(const std::string& name, Start start)
    {
        HWND shown = nullptr;
        std::size_t step = 0;
        headless().set_idle_handler([&] {
            if (step++ == 0) {
                shown = platform::ShownMenuPopup();
                if (shown)
                    SaveScreenshotPixels(ComposeWithPopups(FrameWindow, {shown}), name);
                EndMenu();
            }
        });
        start();
        headless().set_idle_handler(nullptr);
        headless().pump();
        return shown;
    }

    HWND window_ = nullptr;
    QueryWindowState* state_ = nullptr;
};

TEST_F(QueryWindowInputScreenshots, ViewMenuAndRowsPopup)
{
    OpenFragmentWindow();
    Command(802); // context before 1, to show in the caption
    HWND view =
        ShotOfMenu("view-menu", [] { platform::TrackMenuBarTitle(FrameWindow, QueryViewBarPosition + 1); });
    EXPECT_NE(view, nullptr);
    // A right click in the row text opens the Browse popup there.
    HWND popup = ShotOfMenu("rows-popup", [&] {
        SendMessage(state_->rowsView, WM_RBUTTONDOWN, 0,
                    MAKELPARAM(state_->textX + 40, state_->rowHeight * 3 + 4));
    });
    EXPECT_NE(popup, nullptr);
    EXPECT_EQ(state_->currentRow, 3);
}

TEST_F(QueryWindowInputScreenshots, ColumnsCaretConcordanceWrapAndScale)
{
    OpenFragmentWindow();
    for (int id : {701, 702, 703, 704, 676, 771})
        Command(id);
    ASSERT_TRUE(state_->showSpeaker && state_->showSubtext && state_->showHighlight && state_->showDividers &&
                state_->showMatches && state_->showParseUnit);
    EXPECT_GT(state_->textX, state_->parseUnitX + state_->parseUnitWidth);
    const PixelBuffer columns = Shot("rows-columns");
    // The Parse Unit column's label is drawn in blue somewhere on the first row.
    bool blue = false;
    for (int x = state_->parseUnitX; x < state_->parseUnitX + state_->parseUnitWidth && !blue; ++x)
        for (int y = 0; y < state_->rowHeight && !blue; ++y) {
            const platform::Pixel p = RowsPixel(columns, x, y);
            blue = (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60;
        }
    EXPECT_TRUE(blue);

    // The caret in the location bar's sentence number.
    SendMessage(state_->rowsView, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(state_->rowsView, WM_KEYDOWN, VK_RETURN, 0);
    SendMessage(window_, WM_COMMAND, MAKEWPARAM(752, 1), 0); // Tab: to the sentence number
    headless().pump();
    EXPECT_GT(state_->caretPosition, 0);
    EXPECT_EQ(platform::CurrentCaret().owner, window_);
    Shot("rows-caret");
    SendMessage(state_->rowsView, WM_KEYDOWN, VK_RETURN, 0);

    for (int id : {701, 702, 703, 704, 771})
        Command(id);
    Command(773);
    ASSERT_EQ(state_->concordance, ConcordanceLeft);
    Shot("rows-concordance-left");
    Command(776);
    ASSERT_EQ(state_->concordance, ConcordanceWrap);
    Shot("rows-wordwrap");
    Command(772);
    for (int i = 0; i < 5; ++i)
        Command(748);
    ASSERT_EQ(state_->scale, 7);
    ASSERT_EQ(state_->rowHeight, 27);
    Shot("rows-scale7");
}

TEST_F(QueryWindowInputScreenshots, ParseUnitEdgeDrag)
{
    OpenFragmentWindow();
    Command(771);
    const int edge = state_->parseUnitX + state_->parseUnitWidth + 1;
    const int width = state_->parseUnitWidth;
    SendMessage(state_->rowsView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge, 30));
    ASSERT_EQ(DragMode, ParseUnitDrag);
    SendMessage(state_->rowsView, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge + 60, 40));
    const PixelBuffer dragging = Shot("parse-unit-drag");
    // The dotted XOR line stands where the pointer is, down the rows.
    int marked = 0;
    for (int y = 0; y < state_->viewHeight; ++y)
        if (!(RowsPixel(dragging, edge + 60, y) == RowsPixel(dragging, edge + 61, y)))
            ++marked;
    EXPECT_GT(marked, state_->viewHeight / 4);
    SendMessage(state_->rowsView, WM_LBUTTONUP, 0, MAKELPARAM(edge + 60, 40));
    headless().pump();
    EXPECT_EQ(DragMode, 0);
    EXPECT_EQ(state_->parseUnitWidth, width + 60 - 1);
    // Dragged left of the column: the column goes.
    const int start = state_->parseUnitX + state_->parseUnitWidth + 1;
    SendMessage(state_->rowsView, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start, 30));
    SendMessage(state_->rowsView, WM_LBUTTONUP, 0, MAKELPARAM(state_->parseUnitX - 5, 30));
    headless().pump();
    EXPECT_EQ(state_->showParseUnit, 0);
}

} // namespace
