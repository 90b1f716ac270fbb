// The tree pane under the user's hands: scroll bars in each orientation,
// the wheel, scrolling that shows what a fresh paint shows, clicks (also
// between centred columns), the arrow keys turned by the orientation, the
// selecting band, panning a tree too big for the pane, the word strip's
// separator and the viewer's right click.
#include "tree_window_fixture.h"

#include "platform/gdi_objects.h"
#include "platform/headless.h"
#include "platform/menus.h"
#include "platform/screen_image.h"
#include "platform/scrollbar.h"
#include "shell/window_routines.h"
#include "support/screenshots.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_pane.h"
#include <cstdlib>

#include <algorithm>

namespace {

using platform::MouseButton;
using platform::PixelBuffer;

class TreePaneTest : public TreeWindowProgram {
protected:
    TreeWindow* open(const char* text = kTwoClauses)
    {
        HWND window = open_spy(tree(text));
        TreeWindow* t = window ? GetTreeWindow(window) : nullptr;
        if (t)
            SetFocus(t->treePane);
        return t;
    }

    // The view options through the window's own commands, as the View menu gives them.
    static void command(TreeWindow* t, int id)
    {
        SendMessage(t->window, WM_COMMAND, static_cast<WPARAM>(id), 0);
    }
    void orient(TreeWindow* t, int orientation)
    {
        command(t, 706 + orientation);
        Pump();
    }
    // Autoscale off and the tree larger than the pane.
    void enlarge(TreeWindow* t, int steps = 6)
    {
        if (t->autoscale)
            command(t, 745);
        for (int i = 0; i < steps; ++i)
            command(t, 748);
        Pump();
    }

    // The pane as the screen shows it.
    static PixelBuffer pane_pixels(HWND pane)
    {
        const PixelBuffer screen = platform::ComposeScreenImage(::FrameWindow);
        RECT frame{}, client{};
        GetWindowRect(::FrameWindow, &frame);
        GetClientRect(pane, &client);
        POINT origin{0, 0};
        ClientToScreen(pane, &origin);
        PixelBuffer out(client.right, client.bottom, screen.format());
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                const int sx = origin.x - frame.left + x, sy = origin.y - frame.top + y;
                if (screen.contains(sx, sy))
                    out.set(x, y, screen.at(sx, sy));
            }
        return out;
    }

    void press(HWND pane, POINT client, MouseButton button = MouseButton::Left)
    {
        headless().mouse_move(platform::HeadlessBackend::to_screen(pane, client));
        headless().mouse_button(button, true, platform::HeadlessBackend::to_screen(pane, client));
        Pump();
    }
    void move(HWND pane, POINT client)
    {
        headless().mouse_move(platform::HeadlessBackend::to_screen(pane, client));
        Pump();
    }
    void release(HWND pane, POINT client, MouseButton button = MouseButton::Left)
    {
        headless().mouse_button(button, false, platform::HeadlessBackend::to_screen(pane, client));
        Pump();
    }
    void key(TreeWindow* t, int virtual_key)
    {
        SendMessage(t->treePane, WM_KEYDOWN, static_cast<WPARAM>(virtual_key), 0);
        Pump();
    }

    static POINT centre(const EditableNode* node) { return POINT{node->centreX, node->centreY}; }
};

TEST_F(TreePaneTest, TheScrollBarsFollowTheOrientationAndTheDepthBarRunsBackInReversedLayouts)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    for (int orientation : {OrientLeft, OrientRight, OrientTop, OrientBottom}) {
        SCOPED_TRACE(orientation);
        orient(t, orientation);
        enlarge(t, orientation == OrientLeft ? 6 : 0);
        ASSERT_GT(t->depthScrollMax, 0);
        ASSERT_GT(t->columnScrollMax, 0);
        ScrollTreeTo(t, t->columnScrollMax / 3, t->depthScrollMax / 4);
        const bool vertical = orientation >= OrientTop;
        const bool reversed = orientation == OrientRight || orientation == OrientBottom;
        const int columnBar = vertical ? SB_HORZ : SB_VERT;
        const int depthBar = vertical ? SB_VERT : SB_HORZ;
        EXPECT_EQ(GetScrollPos(t->treePane, columnBar), t->columnScrollPos >> t->columnScrollShift);
        const std::int64_t depth = reversed ? t->depthScrollMax - t->depthScrollPos : t->depthScrollPos;
        EXPECT_EQ(GetScrollPos(t->treePane, depthBar), depth >> t->depthScrollShift);
        // A line down the depth bar moves away from the bar's start, whichever
        // way the depth runs.
        const std::int64_t before = t->depthScrollPos;
        SendMessage(t->treePane, vertical ? WM_VSCROLL : WM_HSCROLL, SB_LINEDOWN, 0);
        EXPECT_EQ(t->depthScrollPos > before, !reversed);
        EXPECT_NE(t->depthScrollPos, before);
    }
}

TEST_F(TreePaneTest, TheWheelScrollsOnlyAFocusedPane)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    enlarge(t);
    ASSERT_GT(t->columnScrollMax, 0);
    const POINT inside{t->treeArea.left + 20, t->treeArea.top + 20};
    SetFocus(g_row.window); // the query window's
    Pump();
    EXPECT_FALSE(t->paneFocused);
    const std::int64_t before = t->columnScrollPos;
    headless().wheel(t->treePane, inside, -120);
    Pump();
    EXPECT_EQ(t->columnScrollPos, before);
    SetFocus(t->treePane);
    Pump();
    EXPECT_TRUE(t->paneFocused);
    headless().wheel(t->treePane, inside, -120);
    Pump();
    EXPECT_GT(t->columnScrollPos, before);
}

TEST_F(TreePaneTest, ScrolledPixelsEqualAFreshPaint)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    enlarge(t);
    struct Step {
        UINT message;
        int code;
    };
    // Column lines, a depth line, a page: the bits moved and the strip.
    for (const Step& step : {Step{WM_VSCROLL, SB_LINEDOWN}, Step{WM_VSCROLL, SB_LINEDOWN},
                             Step{WM_HSCROLL, SB_LINEDOWN}, Step{WM_VSCROLL, SB_PAGEDOWN}}) {
        SendMessage(t->treePane, step.message, static_cast<WPARAM>(step.code), 0);
        UpdateWindow(t->treePane);
        const PixelBuffer scrolled = pane_pixels(t->treePane);
        InvalidateRect(t->treePane, nullptr, TRUE);
        UpdateWindow(t->treePane);
        const PixelBuffer fresh = pane_pixels(t->treePane);
        int differing = 0;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                differing += scrolled.at(x, y) != fresh.at(x, y);
        EXPECT_EQ(differing, 0) << "after message " << step.message << " code " << step.code;
        if (differing && std::getenv("DUMP_SCROLL")) {
            SaveScreenshotPixels(scrolled, "scrolled");
            SaveScreenshotPixels(fresh, "fresh");
            break;
        }
    }
}

TEST_F(TreePaneTest, AClickBetweenCentredColumnsFindsTheParentThere)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    command(t, 712); // Centred
    Pump();
    // The second clause's verb phrase stands between... its one child's column;
    // the second clause itself is centred between its two children's columns.
    EditableNode* clause = at(t->root, {2});
    ASSERT_GT(clause->halfColumn, 0.0f) << "a parent between two columns";
    press(t->treePane, centre(clause));
    release(t->treePane, centre(clause));
    EXPECT_EQ(t->selectionFirst, clause);
    EXPECT_EQ(NodeAtPoint(t, clause->centreX, clause->box.top + 1), clause);
}

TEST_F(TreePaneTest, TheArrowKeysFollowTheDrawing)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    struct Case {
        int orientation;
        int key;
        std::initializer_list<int> expected; // path from the root; from the first clause's verb phrase {0, 1}
    };
    // From the first clause's VP: its parent is {0}, its first child {0, 1, 0},
    // its previous sibling {0, 0}; it has no next sibling.
    const Case cases[] = {
        {OrientTop, VK_UP, {0}},      {OrientTop, VK_DOWN, {0, 1, 0}},   {OrientTop, VK_LEFT, {0, 0}},
        {OrientLeft, VK_LEFT, {0}},   {OrientLeft, VK_RIGHT, {0, 1, 0}}, {OrientLeft, VK_UP, {0, 0}},
        {OrientRight, VK_RIGHT, {0}}, {OrientRight, VK_LEFT, {0, 1, 0}}, {OrientRight, VK_UP, {0, 0}},
        {OrientBottom, VK_DOWN, {0}}, {OrientBottom, VK_UP, {0, 1, 0}},  {OrientBottom, VK_LEFT, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " key " << c.key);
        orient(t, c.orientation);
        EditableNode* vp = at(t->root, {0, 1});
        ChangeTreeSelection(t, vp, vp);
        key(t, c.key);
        EXPECT_EQ(t->selectionFirst, at(t->root, c.expected));
    }
}

TEST_F(TreePaneTest, ABandSelectsTheFirstOfTheLongestRunsOfSiblingsInside)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(TreeFullyVisible(t));
    // Both clauses' subject and verb phrase: two runs of two, at one depth.
    RECT band{};
    for (auto path : {std::initializer_list<int>{0, 0}, {0, 1}, {2, 0}, {2, 1}}) {
        const RECT box = at(t->root, path)->box;
        if (IsRectEmpty(&band))
            band = box;
        else
            UnionRect(&band, &band, &box);
    }
    InflateRect(&band, 3, 3);
    ASSERT_EQ(NodeAtPoint(t, band.left, band.top), nullptr) << "the band starts on the background";
    press(t->treePane, POINT{band.left, band.top});
    EXPECT_EQ(DragMode, DragSelectBand);
    move(t->treePane, POINT{(band.left + band.right) / 2, (band.top + band.bottom) / 2});
    move(t->treePane, POINT{band.right, band.bottom});
    release(t->treePane, POINT{band.right, band.bottom});
    EXPECT_EQ(DragMode, 0);
    EXPECT_EQ(t->selectionFirst, at(t->root, {0, 0}));
    EXPECT_EQ(t->selectionLast, at(t->root, {0, 1}));
}

TEST_F(TreePaneTest, ATreeTooBigForThePanePansUnderThePointer)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    enlarge(t);
    ASSERT_FALSE(TreeFullyVisible(t));
    // A point on the background of the tree area.
    POINT p{t->treeArea.left + 4, t->treeArea.top + 4};
    for (int guard = 0; NodeAtPoint(t, p.x, p.y) && guard < 50; ++guard)
        p.y += 3;
    ASSERT_EQ(NodeAtPoint(t, p.x, p.y), nullptr);
    const std::int64_t column = t->columnScrollPos, depth = t->depthScrollPos;
    ASSERT_LT(column + 40, t->columnScrollMax);
    ASSERT_LT(depth + 30, t->depthScrollMax);
    press(t->treePane, p);
    EXPECT_EQ(DragMode, DragPanTree);
    move(t->treePane, POINT{p.x + 30, p.y + 40});
    release(t->treePane, POINT{p.x + 30, p.y + 40});
    EXPECT_EQ(DragMode, 0);
    // Left to right: depth along x, columns along y.
    EXPECT_EQ(t->columnScrollPos, column + 40);
    EXPECT_EQ(t->depthScrollPos, depth + 30);
}

TEST_F(TreePaneTest, TheSeparatorStopsAtTheStripsLeastSize)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    struct Case {
        int orientation;
        bool horizontal; // the strip's width changes
    };
    for (const Case& c : {Case{OrientLeft, true}, Case{OrientTop, false}}) {
        SCOPED_TRACE(c.orientation);
        orient(t, c.orientation);
        const RECT band = t->separatorBand;
        const POINT start{(band.left + band.right) / 2, (band.top + band.bottom) / 2};
        press(t->treePane, start);
        EXPECT_EQ(DragMode, DragSeparator);
        // Towards the pane's edge behind the strip.
        const POINT end =
            c.horizontal ? POINT{t->clientArea.right - 3, start.y} : POINT{start.x, t->clientArea.bottom - 3};
        move(t->treePane, end);
        release(t->treePane, end);
        EXPECT_EQ(DragMode, 0);
        if (c.horizontal)
            EXPECT_EQ(t->stripWidth, 64);
        else
            EXPECT_EQ(t->stripHeight, 40);
    }
}

TEST_F(TreePaneTest, CentreSelectionCentresAndFocusOnBranchFitsTheBranch)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    enlarge(t);
    EditableNode* leaf = at(t->root, {2, 1, 0});
    ChangeTreeSelection(t, leaf, leaf);
    command(t, 610); // Centre Selection
    // The leaf's level and column stand in the middle of the pane (within the clamps).
    const auto depth =
        static_cast<std::int64_t>((2 * leaf->depth + 1) * t->depthPitch - t->depthAxisSize) >> 1;
    const auto column =
        static_cast<std::int64_t>((2 * (leaf->column + leaf->halfColumn) + 1) * t->columnPitch -
                                  t->columnAxisSize) >>
        1;
    EXPECT_EQ(t->depthScrollPos, std::clamp<std::int64_t>(depth, 0, t->depthScrollMax));
    EXPECT_EQ(t->columnScrollPos, std::clamp<std::int64_t>(column, 0, t->columnScrollMax));
    std::int64_t c = 0, d = 0;
    EXPECT_FALSE(CentreSelectionNeeded(t, &c, &d)) << "centred already";
    // Focus on Branch: the first clause fills the view under autoscale.
    EditableNode* clause = at(t->root, {0});
    ChangeTreeSelection(t, clause, clause);
    command(t, 745); // autoscale on again
    command(t, 603);
    EXPECT_EQ(t->firstDepth, clause->depth);
    EXPECT_EQ(t->firstColumn, clause->column);
    EXPECT_FALSE(CanFocusSelection(t)) << "focused already";
}

TEST_F(TreePaneTest, AHiddenBranchUnfoldsWhenANodeInItIsSelected)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    EditableNode* clause = at(t->root, {0});
    ChangeTreeSelection(t, clause, clause);
    command(t, 609); // Hide Branch
    EXPECT_TRUE(clause->Folded());
    EditableNode* hidden = at(t->root, {0, 1, 1});
    EXPECT_TRUE(hidden->Hidden());
    ChangeTreeSelection(t, hidden, hidden);
    EXPECT_FALSE(hidden->Hidden());
    EXPECT_FALSE(clause->Folded());
    EXPECT_EQ(t->selectionFirst, hidden);
    EXPECT_EQ(NodeAtPoint(t, hidden->centreX, hidden->centreY), hidden) << "laid out again";
    EXPECT_EQ(t->columnCount, 8) << "every word has its column again";
}

TEST_F(TreePaneTest, ARightClickInAViewerMarksTheNodeForTheWizard)
{
    TreeWindow* t = open();
    ASSERT_NE(t, nullptr);
    EditableNode* node = at(t->root, {2, 0});
    press(t->treePane, centre(node), MouseButton::Right);
    release(t->treePane, centre(node), MouseButton::Right);
    EXPECT_EQ(t->selectionFirst, node);
    EXPECT_NE(node->displayFlags & NodeBandMarked, 0u);
    EXPECT_EQ(GetMenuState(GetMenu(::FrameWindow), 644, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // Again, a while later (not a double click): the mark goes.
    headless().advance(2000);
    press(t->treePane, centre(node), MouseButton::Right);
    release(t->treePane, centre(node), MouseButton::Right);
    EXPECT_EQ(node->displayFlags & NodeBandMarked, 0u);
}

} // namespace
