// The Corpus Map's outline and table pane under the mouse: a column's
// border dragged (20 to 250 pixels; with Shift the next column gives up what
// the first gains), the outline's edge dragged (40 to 400 pixels), rows and
// columns chosen by clicks, the column dialog from the heading, and the focus
// cycle of Tab; with the pictures of the table.
#include "map_window_fixture.h"

#include "cmap/map_clipboard.h"
#include "cmap/table_columns.h"
#include "cmap/var.h"
#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/gdi_objects.h"
#include "platform/screen_image.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/query_registry.h"
#include "shell/internal_clipboard.h"
#include "shell/tip_popups.h"
#include "shell/toolbar_windows.h"
#include "support/screenshots.h"

#include <cstdio>

namespace {

using namespace map_window_fixture;

class MapMouseTest : public MapWindowTest {
protected:
    void SetUp() override
    {
        MapWindowTest::SetUp();
        saved_ = SetCQueryServices(CQueryServices{});
        SetCQueryServices(saved_);
        InstallQueryRegistry();
    }
    void TearDown() override
    {
        FreeClipboardColumn();
        FreeClipboardQuery();
        MapWindowTest::TearDown();
        SetCQueryServices(saved_);
    }
    // The map maximised with the values open and its whole table shown.
    MapWindow* open_table()
    {
        MapWindow* map = open_map();
        if (!map)
            return nullptr;
        SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(map->window), 0);
        SendMessage(map->window, WM_COMMAND, 721, 0);
        SendMessage(map->window, WM_COMMAND, 786, 0);
        RunLoopUntilIdle();
        return map;
    }
    // The right edge of column i in the pane.
    static int border(MapWindow* map, int i)
    {
        int width = 0;
        const int left = ColumnOffsetAndWidth(map->columns, i, width);
        return map->tableLeft + 2 - map->offset + left + width;
    }
    void drag(MapWindow* map, int from, int to, bool shift = false,
              const std::function<void()>& during = nullptr)
    {
        if (shift) {
            headless().key(VK_SHIFT, true);
            RunLoopUntilIdle();
        }
        SendMessage(map->view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 8));
        SendMessage(map->view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + to) / 2, 8));
        SendMessage(map->view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 8));
        if (during)
            during();
        SendMessage(map->view, WM_LBUTTONUP, 0, MAKELPARAM(to, 8));
        if (shift)
            headless().key(VK_SHIFT, false);
        RunLoopUntilIdle();
    }
    static int width(MapWindow* map, int i) { return static_cast<int>(ColumnAt(map->columns, i)->width); }

    CQueryServices saved_;
};

TEST_F(MapMouseTest, ColumnWidthsStayBetweenTwentyAndTwoHundredFiftyAndShiftKeepsThePairsWidth)
{
    MapWindow* map = open_table();
    ASSERT_NE(map, nullptr);
    ASSERT_GT(map->splitter, map->tableLeft);
    const int left = border(map, 0) - width(map, 0);
    drag(map, border(map, 0), left + 10);
    EXPECT_EQ(width(map, 0), 20);
    drag(map, border(map, 0), left + 400);
    EXPECT_EQ(width(map, 0), 250);
    EXPECT_EQ(map->tableRight, map->tableLeft + VisibleWidth(map->columns));
    drag(map, border(map, 0), left + 70);
    EXPECT_EQ(width(map, 0), 70);

    // With Shift, column 1 makes up the difference: the pair keeps 134 pixels.
    const int pair = width(map, 0) + width(map, 1);
    const int right = border(map, 1);
    drag(map, border(map, 0), left + 100, true);
    EXPECT_EQ(width(map, 0), 100);
    EXPECT_EQ(width(map, 0) + width(map, 1), pair);
    EXPECT_EQ(border(map, 1), right);
    // Column 1 cannot go below 20: column 0 stops where it would.
    drag(map, border(map, 0), left + 130, true, [&] { SaveScreenshot(::FrameWindow, "map-column-drag"); });
    EXPECT_EQ(width(map, 1), 20);
    EXPECT_EQ(width(map, 0), pair - 20);
}

TEST_F(MapMouseTest, TheOutlinesEdgeMovesBetweenFortyAndFourHundredAndShiftScalesTheColumns)
{
    MapWindow* map = open_table();
    ASSERT_NE(map, nullptr);
    const int L = map->tableLeft;
    drag(map, L + 2, 10);
    EXPECT_EQ(map->tableLeft, 40 - 2);
    drag(map, map->tableLeft + 2, 1000);
    EXPECT_EQ(map->tableLeft, 400 - 2);
    EXPECT_EQ(map->tableRight, map->tableLeft + VisibleWidth(map->columns));
    // With Shift the columns share the room the table had.
    drag(map, map->tableLeft + 2, 300);
    const int room_before = VisibleWidth(map->columns);
    drag(map, map->tableLeft + 2, 200, true);
    EXPECT_EQ(map->tableLeft, 198);
    EXPECT_GT(VisibleWidth(map->columns), room_before);
}

TEST_F(MapMouseTest, AClickInTheTableChoosesRowAndColumnAndOneLeftOfItClearsTheColumn)
{
    MapWindow* map = open_table();
    ASSERT_NE(map, nullptr);
    const int rh = map->RowHeight();
    const int x = border(map, 2) - 10, y = map->headingHeight + 1 + 2 * rh + rh / 2;
    SendMessage(map->view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(map->view, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    RunLoopUntilIdle();
    EXPECT_EQ(map->selectedColumn, 2);
    EXPECT_EQ(map->currentRow, 2);
    // On a border neither changes (and a width drag starts and ends there).
    SendMessage(map->view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border(map, 3), y + rh));
    SendMessage(map->view, WM_LBUTTONUP, 0, MAKELPARAM(border(map, 3), y + rh));
    EXPECT_EQ(map->selectedColumn, 2);
    EXPECT_EQ(map->currentRow, 2);
    // In the heading over the outline: the column selection goes.
    SendMessage(map->view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    SendMessage(map->view, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    EXPECT_EQ(map->selectedColumn, -1);
    // A double click on a column's title edits it.
    bool asked = false;
    headless().expect_modal({121, {}}, [&](HWND dialog) {
        asked = true;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    const LPARAM at = MAKELPARAM(border(map, 1) - 10, 5);
    SendMessage(map->view, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(map->view, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(map->selectedColumn, 1);
    SendMessage(map->view, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    RunLoopUntilIdle();
    EXPECT_TRUE(asked);
}

TEST_F(MapMouseTest, TabCyclesFromTheOutlineThroughTheColumnsAndBack)
{
    MapWindow* map = open_table();
    ASSERT_NE(map, nullptr);
    SetFocus(map->view);
    RunLoopUntilIdle();
    ASSERT_EQ(map->selectedColumn, -1);
    map->CycleFocus(false);
    EXPECT_EQ(map->selectedColumn, 0);
    for (int i = 1; i < 6; ++i)
        map->CycleFocus(false);
    EXPECT_EQ(map->selectedColumn, 5);
    // Past the columns: the toolbar's field, when there is one, then the outline.
    map->CycleFocus(false);
    if (GetFocus() != map->view)
        map->CycleFocus(false);
    EXPECT_EQ(map->selectedColumn, -1);
    EXPECT_EQ(GetFocus(), map->view);
    // Backwards from the outline to the last stop, then the last column.
    map->CycleFocus(true);
    if (GetFocus() != map->view)
        map->CycleFocus(true);
    EXPECT_EQ(map->selectedColumn, 5);
    // With the table hidden the columns are no stops.
    SendMessage(map->window, WM_COMMAND, 786, 0);
    RunLoopUntilIdle();
    map->CycleFocus(false);
    EXPECT_EQ(map->selectedColumn, -1);
}

TEST_F(MapMouseTest, Screenshots)
{
    MapWindow* map = open_table();
    ASSERT_NE(map, nullptr);
    SaveScreenshot(::FrameWindow, "map-maximised");
    EXPECT_TRUE(map->maximized);
    // A query column, a ratio over it and the texts, and its significance; the ratio selected.
    map->SelectRow(1, nullptr, true);
    CQUERY* query = map->BuildQueryFromSelection();
    ASSERT_NE(query, nullptr);
    map->SelectColumn(5, true);
    map->InsertQueryColumnAfterSelection(query);
    map->InsertColumnAfterSelection(0, 6, 3, 3);
    map->InsertColumnAfterSelection(9, 6, 3, 2);  // chi-square significance
    SendMessage(map->window, WM_COMMAND, 786, 0); // hidden ...
    SendMessage(map->window, WM_COMMAND, 786, 0); // ... and shown whole again
    map->SelectColumn(8, true);                   // scrolled into view
    RunLoopUntilIdle();
    UpdateWindow(::FrameWindow);
    EXPECT_EQ(map->columnCount, 9);
    SaveScreenshot(::FrameWindow, "map-columns");
    // The selected column's title stands on the selection colour.
    const platform::PixelBuffer screen = platform::ComposeScreenImage(::FrameWindow);
    RECT frame{};
    GetWindowRect(::FrameWindow, &frame);
    POINT title{border(map, 8) - width(map, 8) + 4, 1};
    ClientToScreen(map->view, &title);
    ASSERT_TRUE(screen.contains(title.x - frame.left, title.y - frame.top));
    EXPECT_NE(platform::colorref_of(screen.at(title.x - frame.left, title.y - frame.top)),
              RGB(255, 255, 255));

    SendMessage(map->window, WM_COMMAND, 786, 0);
    RunLoopUntilIdle();
    UpdateWindow(::FrameWindow);
    EXPECT_LT(map->splitter, map->tableLeft);
    SaveScreenshot(::FrameWindow, "map-table-hidden");
}

} // namespace

namespace {

TEST_F(MapMouseTest, TheToolbarsVariableBoxListsTheVariablesAndChoosesTheCurrentOne)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    HWND box = ToolbarControls[VariableComboControl];
    ASSERT_NE(box, nullptr);
    int variables = 0;
    for (ABSTREE* v = CurrentVariables()->firstChild; v; v = v->nextSibling)
        ++variables;
    ASSERT_GE(variables, 2);
    EXPECT_EQ(SendMessage(box, CB_GETCOUNT, 0, 0), variables);
    const LRESULT shown = SendMessage(box, CB_GETCURSEL, 0, 0);
    ASSERT_GE(shown, 0);
    EXPECT_EQ(SendMessage(box, CB_GETITEMDATA, shown, 0),
              reinterpret_cast<LRESULT>(static_cast<ABSTREE*>(map->variable)));
    // The user picks the second variable: the outline is made for it.
    SendMessage(box, CB_SETCURSEL, 1, 0);
    SendMessage(GetParent(box), WM_COMMAND, MAKEWPARAM(VariableComboId, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(box));
    RunLoopUntilIdle();
    EXPECT_EQ(map->variable, CurrentVariables()->firstChild->nextSibling);
    EXPECT_EQ(SendMessage(box, CB_GETCURSEL, 0, 0), 1);
    // A value shown for the first variable makes it current and selects it in the box.
    char text[160];
    std::snprintf(text, sizeof text, "%s = x", CurrentVariables()->firstChild->label);
    SendMessage(map->window, ShowValueMessage, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessage(box, CB_GETCURSEL, 0, 0), 0);
}

} // namespace

namespace {

TEST_F(MapMouseTest, FTwoFocusesTheVariableBoxWithItsListAndAgainGoesBack)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    HWND box = ToolbarControls[VariableComboControl];
    ASSERT_NE(box, nullptr);
    SetFocus(map->view);
    SendMessage(map->window, WM_COMMAND, 675, 0);
    EXPECT_EQ(GetFocus(), box);
    EXPECT_TRUE(SendMessage(box, CB_GETDROPPEDSTATE, 0, 0));
    SendMessage(box, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessage(map->window, WM_COMMAND, 675, 0);
    EXPECT_EQ(GetFocus(), map->view);
}

} // namespace

namespace {

TEST_F(MapMouseTest, ATitleShowsInATipOverItsHeadingWhenTipsAreOn)
{
    MapWindow* map = open_table();
    ASSERT_NE(map, nullptr);
    const int saved = DisplayOptions;
    DisplayOptions |= 32;
    const POINT at{border(map, 3) - 20, 6};
    headless().mouse_move(platform::HeadlessBackend::to_screen(map->view, at));
    RunLoopUntilIdle();
    SendMessage(map->view, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    headless().advance(400);
    ASSERT_NE(TooltipWindow, nullptr);
    EXPECT_TRUE(IsWindowVisible(TooltipWindow));
    char text[64] = {};
    GetWindowText(TooltipWindow, text, sizeof text);
    EXPECT_STREQ(text, ColumnAt(map->columns, 3)->title);
    HideAllPopups();
    DisplayOptions = saved;
}

} // namespace

namespace {

TEST_F(MapMouseTest, TheWheelScrollsTheRowsARowATurn)
{
    MapWindow* map = open_table();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 719, 0);
    SetFocus(map->view);
    RunLoopUntilIdle();
    ASSERT_GT(map->largestFirst, 0);
    SendMessage(map->view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    RunLoopUntilIdle();
    EXPECT_EQ(map->firstRow, 1);
    SendMessage(map->view, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    RunLoopUntilIdle();
    EXPECT_EQ(map->firstRow, 0);
}

} // namespace
