// Dragging query nodes: out of the left logic panel onto the frame's
// background, another window's rows or left panel, back onto the node's own
// branch, or nowhere; Shift+Up/Down moves; a minimised window dropped on
// another merges into it.
#include "logic_program.h"

#include "core/undo_record.h"
#include "platform/mdi.h"
#include "querywin/logic_panel.h"
#include "querywin/query_drag.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests share one gesture: IconOf or RowOf turns a label into a screen point, StartDrag
// presses there and moves, and Drop releases. Points passed between these helpers are screen
// coordinates, while OpenAt takes client coordinates of the MDI client. Ctrl or Shift is pressed
// between StartDrag and Drop, so it acts on a drag already under way.
class QueryDragTest : public LogicWindowProgram {
protected:
    // A query window at a place of the MDI client (client coordinates).
    HWND OpenAt(CQUERY* query, int x, int y, int width, int height)
    {
        HWND window = Open(query);
        MoveWindow(window, x, y, width, height, TRUE);
        // Each call activates its own window, so a test that opens several and drags from the
        // first must activate that one again.
        SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
        headless().pump();
        return window;
    }

    // The screen point of a node's icon in the left panel (none: {-1, -1}).
    static POINT IconOf(HWND window, const char* label)
    {
        HWND panel = LeftPanel(window);
        LogicPanel* p = GetLogicPanel(panel);
        // A missing panel skips the loop and gives {-1, -1}. Rows without a label are passed over,
        // so a group that has none cannot be found this way.
        for (int r = 0; p && r < p->panelRowCount; ++r) {
            CQUERY* node = p->rows[r];
            if (!node || !node->label || std::string(node->label) != label)
                continue;
            const int y = (node->rect.top + node->rect.bottom) / 2;
            // The icon's place is found by probing the row's middle line from the left until the
            // hit test answers 1. The point returned lies 2 pixels further in, off the icon's very
            // edge.
            for (int x = 0; x < 400; ++x)
                if (node->HitTestNode(x, y) == 1) {
                    POINT screen{x + 2, y};
                    ClientToScreen(panel, &screen);
                    return screen;
                }
        }
        return POINT{-1, -1};
    }
    // The screen point of a row's label.
    static POINT RowOf(HWND window, const char* label)
    {
        POINT icon = IconOf(window, label);
        // A label that is not found gives {29, -1} here, so only a negative y tells of the
        // failure.
        return POINT{icon.x + 30, icon.y};
    }
    static POINT ClientPoint(HWND window, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(window, &p);
        return p;
    }

    // Press on the icon, hold for the drag to start, move to the target.
    void StartDrag(POINT from, POINT to)
    {
        // Past the double-click time of an earlier press at the same place.
        headless().advance(1000);
        headless().pump();
        headless().mouse_move(from);
        headless().mouse_button(platform::MouseButton::Left, true, from);
        headless().pump();
        // The button is held without moving while virtual time runs, because a move before the
        // delay is up would cancel the start of the drag.
        headless().advance(250);
        headless().pump();
        // A failed ASSERT leaves only this helper; the calling test still goes on to its Drop.
        ASSERT_EQ(DragMode, QueryDragMode);
        headless().mouse_move(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        headless().mouse_move(to);
        headless().pump();
    }
    void Drop(POINT at)
    {
        headless().mouse_button(platform::MouseButton::Left, false, at);
        headless().pump();
    }
    std::vector<HWND> QueryWindows()
    {
        std::vector<HWND> windows;
        // GetWindow walks the children in Z order, topmost first, so a window's index changes with
        // activation and says nothing about its age.
        for (HWND w = GetWindow(MdiClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (QueryWindowStateOf(w))
                windows.push_back(w);
        return windows;
    }
};

TEST_F(QueryDragTest, ANodeDroppedOnTheBackgroundOpensAWindowAndLeavesItsPlaceUnlessCtrl)
{
    HWND a = OpenAt(Or({L("a"), L("b"), L("c")}), 0, 0, 420, 300);
    // Window a covers 420 by 300 from the client's corner, so (600, 420) lies clear of it. The
    // next check makes sure that the background itself is hit there.
    const POINT empty = ClientPoint(MdiClientWindow, 600, 420);
    ASSERT_EQ(WindowFromPoint(empty), MdiClientWindow);
    StartDrag(IconOf(a, "b"), empty);
    SaveScreenshot(FrameWindow, "drag-frame");
    Drop(empty);
    EXPECT_EQ(DragMode, 0);
    EXPECT_EQ(CurrentQueryDrag, nullptr);
    EXPECT_EQ(Text(State(a)->query), "(a or c)");
    std::vector<HWND> windows = QueryWindows();
    ASSERT_EQ(windows.size(), 2u);
    // The new window may come before or after a in Z order, so it is picked as the one that is not
    // a.
    HWND fresh = windows[0] == a ? windows[1] : windows[0];
    EXPECT_EQ(Text(State(fresh)->query), "(b)");
    // With Ctrl held the node stays.
    MoveWindow(fresh, 430, 0, 300, 200, TRUE);
    // The new window now covers x 430 to 730 and y 0 to 200, so the same drop point at y 420 is
    // still bare background.
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    headless().pump();
    StartDrag(IconOf(a, "c"), empty);
    headless().key(VK_CONTROL, true);
    headless().pump();
    Drop(empty);
    headless().key(VK_CONTROL, false);
    EXPECT_EQ(Text(State(a)->query), "(a or c)");
    // These are a, the window made for b and the one made for the copy of c.
    EXPECT_EQ(QueryWindows().size(), 3u);
}

TEST_F(QueryDragTest, ANodeDroppedOnRowsIsAndedInAndUndoRestoresBothWindows)
{
    HWND a = OpenAt(Or({L("a"), L("b"), L("c")}), 0, 0, 400, 300);
    HWND b = OpenAt(And({L("x"), L("y")}), 410, 0, 400, 300);
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    headless().pump();
    RECT rows{};
    GetWindowRect(State(b)->rowsView, &rows);
    const POINT target{(rows.left + rows.right) / 2, (rows.top + rows.bottom) / 2};
    StartDrag(IconOf(a, "b"), target);
    SaveScreenshot(FrameWindow, "drag-over");
    Drop(target);
    SaveScreenshot(FrameWindow, "drag-dropped");
    // The old query stays whole as one operand of a new and-group, hence the inner brackets.
    EXPECT_EQ(Text(State(b)->query), "((x and y) and b)");
    EXPECT_EQ(Text(State(a)->query), "(a or c)");
    // Command 600 undoes in the window it is sent to: b loses the added leaf first, and a needs
    // its own undo to get its node back.
    SendMessage(b, WM_COMMAND, 600, 0);
    headless().pump();
    EXPECT_EQ(Text(State(b)->query), "(x and y)");
    SendMessage(a, WM_COMMAND, 600, 0);
    headless().pump();
    EXPECT_EQ(Text(State(a)->query), "(a or b or c)");
}

TEST_F(QueryDragTest, ANodeDroppedOnALeftPanelGoesToTheRowUnderTheMouse)
{
    HWND a = OpenAt(Or({L("a"), L("b")}), 0, 0, 400, 300);
    HWND b = OpenAt(And({L("x"), L("y"), L("z")}), 410, 0, 400, 300);
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    headless().pump();
    const POINT target = RowOf(b, "x");
    ASSERT_GE(target.y, 0);
    StartDrag(IconOf(a, "a"), target);
    Drop(target);
    // The node is or-ed to x alone, the row it was dropped on; y and z stay and-ed as before.
    EXPECT_EQ(Text(State(b)->query), "(x or a and y and z)");
    EXPECT_EQ(Text(State(a)->query), "(b)");
}

TEST_F(QueryDragTest, ADropOntoTheNodesOwnBranchIsRefused)
{
    HWND a = OpenAt(Or({And({L("a"), L("b")}), L("c")}), 0, 0, 400, 300);
    const std::string before = Text(State(a)->query);
    LogicPanel* panel = GetLogicPanel(LeftPanel(a));
    ASSERT_NE(panel, nullptr);
    // The group's row is its first row after the root.
    CQUERY* group = static_cast<CQUERY*>(State(a)->query->firstChild);
    // IconOf searches by label, so its scan is repeated here on the group node itself. The result
    // is checked before the conversion to screen coordinates, which could turn -1 into a
    // valid-looking number.
    POINT icon{-1, -1};
    const int y = (group->rect.top + group->rect.bottom) / 2;
    for (int x = 0; x < 400 && icon.x < 0; ++x)
        if (group->HitTestNode(x, y) == 1)
            icon = POINT{x + 2, y};
    ASSERT_GE(icon.x, 0);
    ClientToScreen(LeftPanel(a), &icon);
    // Leaf b is a child of the dragged group, so accepting this drop would put the group inside
    // itself.
    const POINT child = RowOf(a, "b");
    StartDrag(icon, child);
    Drop(child);
    EXPECT_EQ(Text(State(a)->query), before);
    EXPECT_EQ(QueryWindows().size(), 1u);
    // The walk covers the whole tree, since a mark left on any node would outlast the refused
    // drag.
    for (ABSTREE* n = State(a)->query; n; n = ABSTREE::NextPreorder(n))
        EXPECT_EQ(static_cast<CQUERY*>(n)->flags & PropMarked, 0u);
}

TEST_F(QueryDragTest, AMovedNodeDroppedNowhereIsRemovedAndUndoBringsItBack)
{
    HWND a = OpenAt(Or({L("a"), L("b"), L("c")}), 0, 0, 400, 300);
    StartDrag(IconOf(a, "a"), ClientPoint(LeftPanel(a), 100, 100));
    // Released where no window is (the cursor clip keeps the mouse itself
    // in the frame; a window that refuses the drop has the same effect).
    SendMessage(LeftPanel(a), WM_LBUTTONUP, 0, MAKELPARAM(-20000 & 0xFFFF, -20000 & 0xFFFF));
    // The coordinates were masked to 16 bits for MAKELPARAM: -20000 becomes 45536, which a signed
    // 16-bit read turns back into -20000.
    headless().pump();
    EXPECT_EQ(DragMode, 0);
    EXPECT_EQ(Text(State(a)->query), "(b or c)");
    SendMessage(a, WM_COMMAND, 600, 0);
    headless().pump();
    EXPECT_EQ(Text(State(a)->query), "(a or b or c)");
}

TEST_F(QueryDragTest, ShiftRaisesTheWindowUnderTheMouse)
{
    HWND a = OpenAt(Or({L("a"), L("b")}), 0, 0, 400, 300);
    HWND b = OpenAt(And({L("x"), L("y")}), 200, 100, 400, 300);
    HWND c = OpenAt(And({L("p"), L("q")}), 300, 150, 400, 300);
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    headless().pump();
    // Over b where neither a nor c covers it.
    const POINT over = ClientPoint(MdiClientWindow, 450, 120);
    const HWND topBefore = GetWindow(MdiClientWindow, GW_CHILD);
    StartDrag(IconOf(a, "a"), over);
    headless().key(VK_SHIFT, true);
    headless().pump();
    headless().key(VK_SHIFT, false);
    // GW_CHILD gives the topmost child. Shift is already up again, so b must stay raised after the
    // key is released.
    EXPECT_EQ(GetWindow(MdiClientWindow, GW_CHILD), b);
    EXPECT_NE(topBefore, b);
    headless().key(VK_CONTROL, true); // a copy: nothing leaves a
    headless().pump();
    Drop(ClientPoint(MdiClientWindow, 900, 600));
    headless().key(VK_CONTROL, false);
    (void)c;
}

TEST_F(QueryDragTest, ShiftDownMovesAnElementAndDoesNothingAtTheEndOfItsGroup)
{
    HWND a = OpenAt(Or({L("a"), L("b"), L("c")}), 0, 0, 400, 300);
    QueryWindowState* state = State(a);
    LogicPanel* panel = GetLogicPanel(LeftPanel(a));
    ASSERT_NE(panel, nullptr);
    // The row is looked up anew at each call because a move reorders the rows: after the first
    // one, b stands before a.
    auto select = [&](const char* label) {
        for (int r = 0; r < panel->panelRowCount; ++r)
            if (panel->rows[r] && panel->rows[r]->label && std::string(panel->rows[r]->label) == label)
                SendMessage(LeftPanel(a), PanelSelectRowMessage, static_cast<WPARAM>(r), 0);
        headless().pump();
    };
    SetFocus(LeftPanel(a));
    select("a");
    headless().key(VK_SHIFT, true);
    headless().press_key(VK_DOWN);
    headless().key(VK_SHIFT, false);
    headless().pump();
    EXPECT_EQ(Text(state->query), "(b or a or c)");
    // One undo group: the insertion and the removal.
    int records = 0;
    // The list runs from the newest record through link. Insertion and removal are separate
    // records, yet the single command 600 at the end takes both back.
    for (UndoRecord* r = state->logicUndo; r; r = r->link)
        ++records;
    EXPECT_GE(records, 2);
    select("c");
    const UndoRecord* head = state->logicUndo;
    headless().key(VK_SHIFT, true);
    headless().press_key(VK_DOWN);
    headless().key(VK_SHIFT, false);
    headless().pump();
    EXPECT_EQ(Text(state->query), "(b or a or c)");
    // An unchanged head shows that the refused move recorded nothing; an empty step here would be
    // what the next undo takes back, instead of the move of a.
    EXPECT_EQ(state->logicUndo, head);
    SendMessage(a, WM_COMMAND, 600, 0);
    headless().pump();
    EXPECT_EQ(Text(state->query), "(a or b or c)");
}

TEST_F(QueryDragTest, AMinimisedWindowWhollyOnAnotherMergesAndClosesPartlyOnDoesNothing)
{
    HWND a = OpenAt(Or({L("a"), L("b")}), 0, 0, 500, 400);
    HWND b = OpenAt(And({L("x"), L("y")}), 520, 0, 300, 200);
    ShowWindow(b, SW_MINIMIZE);
    headless().pump();
    ASSERT_TRUE(IsIconic(b));
    RECT icon{};
    GetWindowRect(b, &icon);
    // Only the size is taken from this screen rectangle, so it needs no conversion. Placing the
    // icon at 500 - w / 2 puts its middle on a's right edge: a width of 160 would span 420 to 580.
    const int w = icon.right - icon.left, h = icon.bottom - icon.top;
    // Partly on a: nothing.
    MoveWindow(b, 500 - w / 2, 100, w, h, TRUE);
    headless().pump();
    EXPECT_TRUE(IsWindow(b));
    EXPECT_EQ(Text(State(a)->query), "(a or b)");
    // Wholly on a: merged, and b closes.
    MoveWindow(b, 100, 100, w, h, TRUE);
    headless().pump();
    SaveScreenshot(FrameWindow, "merge-minimised");
    EXPECT_FALSE(IsWindow(b));
    // Both queries become operands of a new and-group, each keeping its own operator inside its
    // brackets.
    EXPECT_EQ(Text(State(a)->query), "((a or b) and (x and y))");
    SendMessage(a, WM_COMMAND, 600, 0);
    headless().pump();
    EXPECT_EQ(Text(State(a)->query), "(a or b)");
}

} // namespace
