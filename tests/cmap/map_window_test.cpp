// The Corpus Map window, opened from the frame's Corpus menu on the sample
// corpus and driven by the messages a user's input makes: one window for two
// choices of "&Map", the six count columns, the outline collapsed below its
// top row, the rows opened to the speakers, keys moving the current row, the
// notify timer folding a burst of row changes into one message, a value shown
// on request, the heading and table toggled, scrolling, and the pictures.
#include "../shell/shell_program.h"

#include "cmap/map_window.h"
#include "cmap/table_columns.h"
#include "cmap/var.h"
#include "cmap/var_v.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_description.h"
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/screen_image.h"
#include "query/cquery.h"
#include "shell/button_bar.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/toolbar_windows.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "support/screenshots.h"

#include <cctype>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "map_window_fixture.h"

namespace {

using namespace map_window_fixture;

TEST_F(MapWindowTest, MapTwiceGivesOneWindowOfKindFourWithSixCountColumns)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    HWND first = map->window;
    EXPECT_EQ(SendMessage(first, KindQueryMessage, 0, 0), CorpusMapKind);
    SendMessage(::FrameWindow, WM_COMMAND, 541, 0);
    Pump();
    EXPECT_EQ(MapWindows[0], first);
    int children = 0;
    for (HWND w = GetWindow(MdiClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        children += SendMessage(w, KindQueryMessage, 0, 0) == CorpusMapKind;
    EXPECT_EQ(children, 1);

    char title[100] = {};
    GetWindowText(first, title, sizeof title);
    EXPECT_EQ(std::string(title), std::string(CorpusName) + " Corpus Map");
    const char* titles[] = {"Texts", "Subtexts", "Speakers", "Text units", "TU elements", "Words"};
    ASSERT_EQ(map->columnCount, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(ColumnAt(map->columns, i)->title, titles[i]);
    // The first variable is current, collapsed below its top row.
    EXPECT_EQ(map->variable, CurrentVariables()->firstChild);
    EXPECT_EQ(map->rowCount, 1);
    EXPECT_EQ(map->current, map->root);
    EXPECT_EQ(label(map->root), CorpusName);
    // The top row's texts count every text of the corpus.
    EXPECT_GT(map->root->Count(MapCountTexts), 0u);

    // Closing clears the open-window table; "&Map" opens a new one.
    SendMessage(first, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(MapWindows[0], nullptr);
    EXPECT_NE(open_map(), nullptr);
}

TEST_F(MapWindowTest, VisibleRowArrayHoldsThePartlyShownRowAndOneMore)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 719, 0); // Expand All
    Pump();
    const int old_capacity = map->capacity;
    // A pane taller than the array was made for: it grows to hold v + 2.
    const int tall = (map->capacity + 5) * map->RowHeight() + map->headingHeight;
    MoveWindow(map->view, 0, 0, 300, tall, TRUE);
    Pump();
    RECT client{};
    GetClientRect(map->view, &client);
    EXPECT_EQ(map->visibleRows, (client.bottom - map->headingHeight) / map->RowHeight());
    EXPECT_GT(map->visibleRows + 2, old_capacity);
    EXPECT_GE(map->capacity, map->visibleRows + 2);
    // Every shown row and the partly shown one after them are in the array.
    for (int i = 0; i <= map->visibleRows && map->firstRow + i < map->rowCount; ++i)
        EXPECT_EQ(shown(map, i), map->RowNode(map->firstRow + i)) << i;
}

TEST_F(MapWindowTest, ExpandAllOpensTheSpeakersAndArrowKeysMoveTheRow)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 719, 0);
    Pump();
    ASSERT_GT(map->rowCount, map->visibleRows);
    // Every row of the outline has a number; the speakers' rows show.
    bool speaker = false;
    for (int i = 0; i < map->rowCount && !speaker; ++i)
        speaker = map->RowNode(i) && (map->RowNode(i)->nodeKind & 7) == MapRowSpeaker;
    EXPECT_TRUE(speaker);

    SetFocus(map->view);
    Pump();
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(map->currentRow, 2);
    EXPECT_EQ(map->current, map->RowNode(2));
    // Down past the last visible row: the view scrolls by exactly the rows needed.
    map->SelectRow(0, nullptr, true);
    const int v = map->visibleRows;
    for (int i = 0; i < v; ++i)
        key(VK_DOWN);
    EXPECT_EQ(map->currentRow, v);
    EXPECT_EQ(map->firstRow, 1);
    EXPECT_EQ(shown(map, map->currentRow - map->firstRow), map->current);
    // End, then Home.
    key(VK_END);
    EXPECT_EQ(map->currentRow, map->rowCount - 1);
    EXPECT_EQ(map->firstRow, map->largestFirst);
    key(VK_HOME);
    EXPECT_EQ(map->currentRow, 0);
    EXPECT_EQ(map->firstRow, 0);
    // Collapse the whole tree (Ctrl+0) from a deep row: the row moves up to the top.
    map->SelectRow(map->rowCount - 1, nullptr, false);
    SendMessage(map->window, WM_COMMAND, 724, 0);
    Pump();
    EXPECT_EQ(map->rowCount, 1);
    EXPECT_EQ(map->current, map->root);
}

TEST_F(MapWindowTest, CtrlFourExpandsAllAndCtrlTTogglesTheTableThroughTheAccelerators)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SetFocus(map->view);
    RunLoopUntilIdle();
    auto control_key = [&](int key) {
        headless().key(VK_CONTROL, true);
        headless().press_key(key);
        headless().key(VK_CONTROL, false);
        RunLoopUntilIdle();
    };
    control_key('4');
    EXPECT_GT(map->rowCount, 100);
    const int splitter = map->splitter;
    control_key('T');
    EXPECT_GT(map->splitter, splitter);
    control_key('T');
    EXPECT_EQ(map->splitter, map->tableLeft - 1);
    control_key('0');
    EXPECT_EQ(map->rowCount, 1);
}

TEST_F(MapWindowTest, SplitterDraggedToFiftyStopsAtOneHundredAndRightOfTheTableAtItsEnd)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(map->window), 0);
    RunLoopUntilIdle();
    auto drag = [&](int from, int to) {
        SendMessage(map->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 50));
        SendMessage(map->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + to) / 2, 60));
        SendMessage(map->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 60));
        SendMessage(map->window, WM_LBUTTONUP, 0, MAKELPARAM(to, 60));
        RunLoopUntilIdle();
    };
    drag(map->splitter + 1, 50);
    EXPECT_EQ(map->splitter, MapMinSplitter);
    RECT view{};
    GetWindowRect(map->view, &view);
    EXPECT_EQ(view.right - view.left, MapMinSplitter); // the pane ends at the splitter
    drag(map->splitter + 2, 2000);
    EXPECT_EQ(map->splitter, map->tableRight + GetSystemMetrics(SM_CXVSCROLL) + 1);
    // A press off the splitter drags nothing.
    const int kept = map->splitter;
    drag(kept + 40, 300);
    EXPECT_EQ(map->splitter, kept);
}

TEST_F(MapWindowTest, FiveQuickRowChangesPostOneNotice100MsAfterTheLast)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 719, 0); // Expand All
    headless().advance(500);
    ASSERT_GT(map->rowCount, 6);
    RunLoopUntilIdle();
    g_selection_messages = 0;
    for (int i = 1; i <= 5; ++i) {
        map->SelectRow(i, nullptr, false);
        headless().advance(50);
        RunLoopUntilIdle();
    }
    EXPECT_EQ(g_selection_messages, 0);
    headless().advance(49);
    RunLoopUntilIdle();
    EXPECT_EQ(g_selection_messages, 0);
    headless().advance(2);
    RunLoopUntilIdle();
    EXPECT_EQ(g_selection_messages, 1);
    headless().advance(1000);
    RunLoopUntilIdle();
    EXPECT_EQ(g_selection_messages, 1);
}

TEST_F(MapWindowTest, ShowValueMakesTheNamedVariableCurrentAndSelectsTheValue)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    VAR* age = CurrentVariables()->FindChildByName("age", true);
    ASSERT_NE(age, nullptr);
    ASSERT_NE(map->variable, age);
    char text[] = "age = 26-45";
    SendMessage(map->window, ShowValueMessage, 0, reinterpret_cast<LPARAM>(text));
    Pump();
    EXPECT_STREQ(text, "age = 26-45"); // read on a copy
    EXPECT_EQ(map->variable, age);
    ASSERT_NE(map->current, nullptr);
    EXPECT_EQ(label(map->current), "26-45");
    EXPECT_EQ(map->current->rowNumber, map->currentRow);

    // Texts that name no variable or no row change nothing, and are not touched.
    const VAR_V* before = map->current;
    std::string long_text(300, 'x');
    for (std::string t : {std::string("AGE=20"), std::string("="), long_text}) {
        std::string kept = t;
        SendMessage(map->window, ShowValueMessage, 0, reinterpret_cast<LPARAM>(t.data()));
        Pump();
        EXPECT_EQ(t, kept);
    }
    EXPECT_EQ(map->variable, age);
    EXPECT_EQ(map->current, before);
}

TEST_F(MapWindowTest, HeadingAndTableToggleAndAJumpFillsTheRowsAgain)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 719, 0);
    Pump();
    // Show Heading off: the first row starts at y 1.
    SendMessage(map->window, WM_COMMAND, 785, 0);
    Pump();
    EXPECT_EQ(map->headingHeight, 0);
    EXPECT_EQ(shown(map, 0)->rowBox.top, 1);
    SendMessage(map->window, WM_COMMAND, 785, 0);
    Pump();
    EXPECT_EQ(shown(map, 0)->rowBox.top, MapHeadingHeight + 1);

    // The Table menu says what the items do now.
    char text[100] = {};
    GetMenuString(MenuBars[CorpusMapBar], 785, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Hide &Heading\tCtrl+H");
    GetMenuString(MenuBars[CorpusMapBar], 786, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Show T&able\tCtrl+T");
    GetMenuString(MenuBars[CorpusMapBar], 563, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), "&Browse " + label(map->current) + "\tF4");

    // Show Table: the splitter goes past the table, then back left of it.
    const int before = map->splitter;
    ASSERT_LT(before, map->tableLeft);
    SendMessage(map->window, WM_COMMAND, 786, 0);
    Pump();
    EXPECT_EQ(map->splitter, map->tableRight + GetSystemMetrics(SM_CXVSCROLL) + 1);
    GetMenuString(MenuBars[CorpusMapBar], 786, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Hide T&able\tCtrl+T");
    SendMessage(map->window, WM_COMMAND, 786, 0);
    Pump();
    EXPECT_EQ(map->splitter, map->tableLeft - 1);
    EXPECT_EQ(map->selectedColumn, -1);

    // A jump of more than a page of rows invalidates the whole pane.
    UpdateWindow(map->view);
    map->ScrollTo(0, map->visibleRows + 3);
    EXPECT_EQ(map->firstRow, std::min(map->visibleRows + 3, map->largestFirst));
    EXPECT_EQ(shown(map, 0), map->RowNode(map->firstRow));
}

TEST_F(MapWindowTest, Screenshots)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(map->window), 0);
    RunLoopUntilIdle();
    SendMessage(map->window, WM_COMMAND, 721, 0);
    SendMessage(map->window, WM_COMMAND, 786, 0); // the whole table
    RunLoopUntilIdle();
    UpdateWindow(::FrameWindow);
    // The outline's top row and values show, the count of the top row in the table.
    EXPECT_GT(map->rowCount, 1);
    EXPECT_GT(map->tableRight, map->tableLeft + 5 * 20);
    SaveScreenshot(::FrameWindow, "map-opened");

    VAR* age = CurrentVariables()->FindChildByName("age", true);
    ASSERT_NE(age, nullptr);
    map->SetCurrentVariable(age);
    SendMessage(map->window, WM_COMMAND, 719, 0);
    RunLoopUntilIdle();
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_DOWN);
    UpdateWindow(::FrameWindow);
    EXPECT_EQ(map->currentRow, 3);
    SaveScreenshot(::FrameWindow, "map-speakers");
    // The current row's label stands on the selection colour; the row below it on white.
    const platform::PixelBuffer screen = platform::ComposeScreenImage(::FrameWindow);
    RECT frame{};
    GetWindowRect(::FrameWindow, &frame);
    POINT label{map->current->rowBox.left + 1, map->current->rowBox.top + 1};
    ClientToScreen(map->view, &label);
    const POINT at{label.x - frame.left, label.y - frame.top};
    ASSERT_TRUE(screen.contains(at.x, at.y));
    EXPECT_NE(platform::colorref_of(screen.at(at.x, at.y)), RGB(255, 255, 255));
    EXPECT_EQ(platform::colorref_of(screen.at(at.x, at.y + map->RowHeight())), RGB(255, 255, 255));
}

} // namespace

namespace {

TEST_F(MapWindowTest, ClosingWithConnectedQueriesTellsTheFrameOnce)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    CQUERY* first = map->BuildQueryFromSelection();
    map->SelectRow(0, nullptr, true);
    CQUERY* second = map->BuildQueryFromSelection();
    ASSERT_TRUE(first && second);
    // The top row stands for the whole variable: "VARIABLE = <all>".
    std::string prefix = std::string(map->variable->label) + " = ";
    for (char& c : prefix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(first->label).substr(0, prefix.size()), prefix);
    map->ConnectQuery(first);
    map->ConnectQuery(first);
    SendMessage(map->window, LinkMessage, 0, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(map->connected.size(), 2u);
    EXPECT_EQ(first->linkWindow, map->window);
    // A query window that goes takes its query off the list.
    SendMessage(map->window, LinkMessage, 2, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(map->connected.size(), 1u);
    headless().advance(500);
    g_selection_messages = 0;
    SendMessage(map->window, WM_CLOSE, 0, 0);
    Pump();
    headless().advance(500);
    EXPECT_EQ(MapWindows[0], nullptr);
    EXPECT_EQ(g_selection_messages, 1);
    CQUERY::Delete(first);
    CQUERY::Delete(second);
}

TEST_F(MapWindowTest, TheSelectionQueryOfAValueRowNamesTheVariableAndTheValue)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 721, 0);
    Pump();
    map->SelectRow(1, nullptr, true);
    CQUERY* query = map->BuildQueryFromSelection();
    ASSERT_NE(query, nullptr);
    std::string expected = std::string(map->variable->label) + " = " + map->current->label;
    for (char& c : expected)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(query->label), expected);
    EXPECT_EQ(query->type, QueryMapUnit);
    EXPECT_EQ(query->optionField, static_cast<std::int32_t>(map->current->nodeKind));
    CQUERY::Delete(query);
}

} // namespace

namespace {

TEST_F(MapWindowTest, MenusAndToolbarFollowTheColumnsTheUndoListAndTheSearchDirection)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    HMENU menu = MenuBars[CorpusMapBar];
    ASSERT_NE(menu, nullptr);
    auto greyed = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    EXPECT_TRUE(greyed(600));
    EXPECT_TRUE(greyed(787));
    EXPECT_TRUE(greyed(632));
    map->SelectColumn(0, true);
    EXPECT_FALSE(greyed(787));
    EXPECT_TRUE(greyed(788));
    EXPECT_FALSE(greyed(789));
    SendMessage(map->window, WM_COMMAND, 789, 0);
    EXPECT_FALSE(greyed(600));
    EXPECT_FALSE(greyed(788));
    // Shift+F3 turns the search backwards: the popup names it, its item is checked.
    EXPECT_TRUE(checked(715));
    SendMessage(map->window, WM_COMMAND, 629, 0);
    EXPECT_TRUE(checked(714));
    EXPECT_FALSE(checked(715));
    HMENU view = nullptr;
    for (int i = 0; i < GetMenuItemCount(menu) && !view; ++i)
        if (HMENU p = GetSubMenu(menu, i); p && GetMenuState(p, 563, MF_BYCOMMAND) != static_cast<UINT>(-1))
            view = p;
    ASSERT_NE(view, nullptr);
    char text[80] = {};
    GetMenuString(view, 7, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Searc&h Direction:\tShift+F3   Backwards");
    // Autoconnect checks its item and presses its button.
    SendMessage(map->window, WM_COMMAND, 633, 0);
    EXPECT_TRUE(checked(633));
    if (ToolbarButtonBar) {
        ButtonRecord* button = ButtonBar::FindButton(ToolbarButtonBar, 48);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(ButtonBar::ItemStateWord(ToolbarButtonBar, button) & ButtonDown);
        ButtonRecord* undo = ButtonBar::FindButton(ToolbarButtonBar, 23);
        ASSERT_NE(undo, nullptr);
        EXPECT_FALSE(ButtonBar::ItemStateWord(ToolbarButtonBar, undo) & ButtonDisabled);
    }
}

} // namespace

namespace {

TEST_F(MapWindowTest, TheFrameAsksTheActiveMapForItsRowsQueryAndName)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 721, 0);
    map->SelectRow(2, nullptr, true);
    char text[200] = {};
    ASSERT_TRUE(SelectionText(map->window, text, sizeof text));
    char expected[200] = {};
    map->SelectionQueryLabel(map->current, expected, sizeof expected);
    EXPECT_STREQ(text, expected);
    EXPECT_NE(std::string(text).find(" = "), std::string::npos);
    CQUERY* query = BuildQueryFromSelection(map->window);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->type, QueryMapUnit);
    CQUERY::Delete(query);
    EXPECT_FALSE(SelectionText(nullptr, text, sizeof text));
}

} // namespace

namespace {

TEST_F(MapWindowTest, PageDownOnTheSecondToLastVisibleRowJumpsAPageLessOneAndCtrlArrowsMoveBySiblings)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    SendMessage(map->window, WM_COMMAND, 719, 0);
    Pump();
    SetFocus(map->view);
    Pump();
    const int v = map->visibleRows;
    ASSERT_GT(map->rowCount, 2 * v);
    key(VK_NEXT); // to the second-to-last visible row
    EXPECT_EQ(map->currentRow, v - 2);
    key(VK_NEXT);
    EXPECT_EQ(map->currentRow, v - 2 - 1 + v);
    key(VK_PRIOR); // to the first visible row
    EXPECT_EQ(map->currentRow, map->firstRow);
    // Ctrl+Down goes to the next sibling, Ctrl+Up back, Ctrl+Left to the parent.
    map->SelectRow(1, nullptr, true);
    VAR_V* first = map->current;
    ASSERT_NE(first->Next(), nullptr);
    headless().key(VK_CONTROL, true);
    key(VK_DOWN);
    EXPECT_EQ(map->current, first->Next());
    key(VK_UP);
    EXPECT_EQ(map->current, first);
    key(VK_LEFT);
    headless().key(VK_CONTROL, false);
    RunLoopUntilIdle();
    EXPECT_EQ(map->current, map->root);
}

} // namespace
