// The tree window's states as a user sees them in the frame: the spy of a
// query row with its match, zoomed to the match, a selecting band being
// dragged, a hover tip, the Top/Centred layout, the View menu open, a new
// fragment, and the window minimised. Each is written as a screenshot and
// checked for what must show.
#include "tree_window_fixture.h"

#include "corpus/user_options.h"
#include "platform/gdi_objects.h"
#include "platform/headless.h"
#include "platform/menu_bar.h"
#include "platform/menu_popup.h"
#include "platform/menus.h"
#include "platform/screen_image.h"
#include "shell/tip_popups.h"
#include "shell/window_routines.h"
#include "support/screenshots.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_toolbar.h"

#include <cstring>

namespace {

using platform::MouseButton;
using platform::PixelBuffer;

// A sentence long enough to need the room of a maximised window.
const char* const kLongSentence = "[<#4:1:B>]\n"
                                  "PU,CL(main,montr,pres)\n"
                                  " SU,NP\n"
                                  "  DT,DTP\n"
                                  "   DTCE,ART(def) {the}\n"
                                  "  NPHD,N(com,sing) {committee}\n"
                                  " VB,VP(montr,pres)\n"
                                  "  MVB,V(montr,pres) {wants}\n"
                                  " OD,NP\n"
                                  "  DT,DTP\n"
                                  "   DTCE,ART(indef) {a}\n"
                                  "  NPPR,AJP(attru)\n"
                                  "   AJHD,ADJ(ge) {short}\n"
                                  "  NPHD,N(com,sing) {answer}\n"
                                  "  NPPO,PP\n"
                                  "   P,PREP(ge) {by}\n"
                                  "   PC,NP\n"
                                  "    NPHD,N(prop,sing) {Friday}\n"
                                  " PUNCT,PUNC(per) {.}\n";

// Adds to the program fixture a maximised viewer and access to the frame's composed pixels. A
// typical test reads a tree, opens it, drives the window with commands, messages or headless mouse
// input, and calls Pump before it checks the TreeWindow's fields and saves a picture. Node boxes
// are in the pane's client coordinates, while the composed pictures begin at the frame's outer
// corner, so the helpers convert between the two.
class TreeWindowScreenshots : public TreeWindowProgram {
protected:
    // Returns null when no document became active or the active one has no TreeWindow, so callers
    // assert before using it. Boxes must be read after this call, since maximising changes the
    // room the layout has.
    TreeWindow* open_maximized(TreeNode* row)
    {
        HWND window = open_spy(row);
        if (!window)
            return nullptr;
        SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
        Pump();
        TreeWindow* t = GetTreeWindow(window);
        if (t)
            SetFocus(t->treePane);
        Pump();
        return t;
    }

    // The frame with a popup window over it, as the screen shows them.
    static PixelBuffer frame_with(HWND popup)
    {
        // The popup is a window of its own and is composed separately, then copied over the
        // frame's picture. With a null popup the frame alone is returned.
        PixelBuffer picture = platform::ComposeScreenImage(::FrameWindow);
        if (!popup)
            return picture;
        const PixelBuffer over = platform::ComposeScreenImage(popup);
        RECT frame{}, place{};
        GetWindowRect(::FrameWindow, &frame);
        GetWindowRect(popup, &place);
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x) {
                // Both rectangles are in screen coordinates, so their difference is the popup's
                // place in the picture: with the frame's left at 100 and the popup's at 130, popup
                // column 5 lands in picture column 35.
                const int px = place.left - frame.left + x, py = place.top - frame.top + y;
                // A popup may reach past the frame's edge; those pixels have no place in the
                // picture and are dropped.
                if (picture.contains(px, py))
                    picture.set(px, py, over.at(x, y));
            }
        return picture;
    }

    // How many pixels of the pane's tree area have the colour.
    static int count_in_tree_area(TreeWindow* t, COLORREF colour)
    {
        const PixelBuffer screen = platform::ComposeScreenImage(::FrameWindow);
        RECT frame{};
        GetWindowRect(::FrameWindow, &frame);
        // treeArea is relative to the pane's client corner. With that corner at screen x 140 and
        // the frame's left at 100, pane column 3 is picture column 43.
        POINT origin{0, 0};
        ClientToScreen(t->treePane, &origin);
        int n = 0;
        for (int y = t->treeArea.top; y < t->treeArea.bottom; ++y)
            for (int x = t->treeArea.left; x < t->treeArea.right; ++x) {
                const int sx = origin.x - frame.left + x, sy = origin.y - frame.top + y;
                // The comparison adds 0 or 1. The contains test comes first so that at is not
                // called for a point outside the picture.
                n += screen.contains(sx, sy) && platform::colorref_of(screen.at(sx, sy)) == colour;
            }
        return n;
    }
};

TEST_F(TreeWindowScreenshots, TheSpyOfAQueryRowShowsItsMatchSelected)
{
    TreeNode* row = tree(kLongSentence);
    // Paths count children from zero: {2, 3} is the object OD,NP and then its fourth child, the
    // phrase "by Friday". The marks go on the test's own tree; the same path finds the matching
    // node in the window's tree below.
    match(child(row, {2, 3}));
    TreeWindow* t = open_maximized(row);
    ASSERT_NE(t, nullptr);
    // The query window's row as it comes: the match selected.
    SendMessage(t->window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(row));
    Pump();
    EXPECT_EQ(t->selectionFirst, at(t->root, {2, 3}));
    EXPECT_TRUE(t->maximized);
    char caption[300] = {};
    GetWindowText(::FrameWindow, caption, sizeof caption);
    SaveScreenshot(::FrameWindow, "tree-spy");
    // The whole tree shows: every node's box lies in the tree area.
    for (EditableNode* n : {at(t->root, {0}), at(t->root, {2, 3, 1, 0}), at(t->root, {3})}) {
        // The intersection equals the box only when no side is cut off: a box from 10 to 50 in an
        // area ending at 40 would come back as 10 to 40. The three nodes are the first child, the
        // deepest leaf and the last child of the root.
        RECT inside{};
        EXPECT_TRUE(IntersectRect(&inside, &n->box, &t->treeArea));
        EXPECT_TRUE(EqualRect(&inside, &n->box));
    }
}

TEST_F(TreeWindowScreenshots, ZoomedToTheFocusTheMatchFillsThePane)
{
    TreeNode* row = tree(kLongSentence);
    match(child(row, {2, 3, 1}));
    TreeWindow* t = open_maximized(row);
    ASSERT_NE(t, nullptr);
    // Taken before the zoom command, as the later comparison needs the count of the unzoomed
    // layout.
    const int column = t->visibleColumns;
    // Zooming is switched on before the row is shown, so that the following ShowThisTree selects
    // the match and scales to it in one go.
    SendMessage(t->window, WM_COMMAND, 635, 0);
    SendMessage(t->window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(row));
    Pump();
    EXPECT_EQ(t->selectionFirst, at(t->root, {2, 3, 1}));
    EXPECT_LT(t->visibleColumns, column) << "fewer columns shown, larger";
    SaveScreenshot(::FrameWindow, "tree-zoomed");
}

TEST_F(TreeWindowScreenshots, ABandBeingDraggedIsDrawnDotted)
{
    TreeWindow* t = open_maximized(tree(kLongSentence));
    ASSERT_NE(t, nullptr);
    EditableNode* from = at(t->root, {2, 0});
    EditableNode* to = at(t->root, {2, 2});
    // The band starts 4 pixels outside the first box's upper left corner and ends 4 outside the
    // last box's lower right one, so it encloses both. A box at (60, 30) gives a start of (56,
    // 26).
    const POINT start{from->box.left - 4, from->box.top - 4};
    const POINT end{to->box.right + 4, to->box.bottom + 4};
    // The press has to fall on bare background for a band to begin, so the start must hit no node.
    ASSERT_EQ(NodeAtPoint(t, start.x, start.y), nullptr);
    headless().mouse_move(platform::HeadlessBackend::to_screen(t->treePane, start));
    headless().mouse_button(MouseButton::Left, true,
                            platform::HeadlessBackend::to_screen(t->treePane, start));
    // The button is still down here. DragMode and the picture have to be taken before the release,
    // which turns the band into a selection.
    headless().mouse_move(platform::HeadlessBackend::to_screen(t->treePane, end));
    Pump();
    EXPECT_EQ(DragMode, DragSelectBand);
    SaveScreenshot(::FrameWindow, "tree-band");
    headless().mouse_button(MouseButton::Left, false, platform::HeadlessBackend::to_screen(t->treePane, end));
    Pump();
    // The selection is a range of siblings: from {2, 0} to {2, 2}, with {2, 1} between them.
    EXPECT_EQ(t->selectionFirst, from);
    EXPECT_EQ(t->selectionLast, to);
}

TEST_F(TreeWindowScreenshots, AHoverTipDescribesTheCategoryUnderThePointer)
{
    const int saved = DisplayOptions;
    DisplayOptions |= 32; // box tips on
    TreeWindow* t = open_maximized(tree(kLongSentence));
    ASSERT_NE(t, nullptr);
    EditableNode* node = at(t->root, {2, 3});
    // The category half of the box (function left of the centre).
    const POINT p{node->centreX + 6, node->box.top + 4};
    headless().mouse_move(platform::HeadlessBackend::to_screen(t->treePane, p));
    Pump();
    // The headless clock moves only when told to. Six steps of 300 make 1800 in all, and pumping
    // after each lets a timer that has come due be handled before the next step.
    for (int i = 0; i < 6; ++i) {
        headless().advance(300);
        Pump();
    }
    const char* text = TreeTipText();
    ASSERT_NE(text, nullptr);
    // Ten is the length of "Category: " with its space, so only the start of the tip is compared.
    EXPECT_EQ(std::strncmp(text, "Category: ", 10), 0) << text;
    HWND tip = TooltipWindow;
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tip));
    SaveScreenshotPixels(frame_with(tip), "tree-tip");
    // Moving off the box hides it.
    headless().mouse_move(platform::HeadlessBackend::to_screen(t->treePane, POINT{2, 2}));
    Pump();
    headless().advance(300);
    Pump();
    EXPECT_EQ(TreeTipText(), nullptr);
    DisplayOptions = saved;
}

TEST_F(TreeWindowScreenshots, TopDownAndCentred)
{
    TreeWindow* t = open_maximized(tree(kLongSentence));
    ASSERT_NE(t, nullptr);
    SendMessage(t->window, WM_COMMAND, 708, 0);
    SendMessage(t->window, WM_COMMAND, 712, 0);
    Pump();
    EditableNode* np = at(t->root, {2});
    EXPECT_LT(t->root->box.bottom, np->box.top);
    // A centred parent stands over the middle of its children.
    const int first = at(t->root, {2, 0})->centreX, last = at(t->root, {2, 3})->centreX;
    // The middle is taken between the centres of the outermost children, in whole pixels: 100 and
    // 301 give 200. A difference of up to one columnPitch is accepted.
    EXPECT_NEAR(np->centreX, (first + last) / 2, t->columnPitch);
    SaveScreenshot(::FrameWindow, "tree-top-centred");
}

TEST_F(TreeWindowScreenshots, TheViewMenuShowsTheCurrentSettings)
{
    TreeWindow* t = open_maximized(tree(kLongSentence));
    ASSERT_NE(t, nullptr);
    SendMessage(t->window, WM_COMMAND, 733, 0); // Curved lines
    Pump();
    HMENU bar = GetMenu(::FrameWindow);
    // Maximised, the document's system menu stands first: Corpus is 1, View 4.
    HMENU view = GetSubMenu(bar, 4);
    ASSERT_NE(view, nullptr);
    char caption[64] = {};
    GetMenuString(view, 2, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ(caption, "&Line style:\tCurved");
    // With MF_BYCOMMAND the search goes down into the submenus, so the bar's handle is enough to
    // find item 745.
    EXPECT_EQ(GetMenuState(bar, 745, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED) << "Autoscale";
    // Item 4 is the same View entry as above; the popup's upper left corner is put at the entry's
    // lower left, where an opened menu hangs.
    const RECT title = platform::MenuBarItemRectOnScreen(::FrameWindow, 4);
    HWND popup = platform::CreateMenuPopupWindow(view, ::FrameWindow, {title.left, title.bottom});
    platform::SetPopupHotItem(popup, 2);
    // SW_SHOWNA shows the popup without activating it, so the frame keeps its active look in the
    // picture.
    ShowWindow(popup, SW_SHOWNA);
    Pump();
    SaveScreenshotPixels(frame_with(popup), "tree-view-menu");
    DestroyWindow(popup);
}

TEST_F(TreeWindowScreenshots, ANewFragment)
{
    HWND window = open_new_fragment();
    ASSERT_NE(window, nullptr);
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    SaveScreenshot(::FrameWindow, "tree-fragment-new");
    // The count is a lower bound, enough to show that a white box was painted without fixing its
    // exact size.
    EXPECT_GT(count_in_tree_area(t, RGB(255, 255, 255)), 50) << "the root's box";
}

TEST_F(TreeWindowScreenshots, MinimisedTheWindowShowsItsIcon)
{
    HWND window = open_spy(tree(kTwoClauses));
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    Pump();
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    // The window keeps its own flag beside the system's iconic state; both must agree here, and
    // the flag must clear again after the restore.
    EXPECT_TRUE(t->minimized);
    EXPECT_TRUE(IsIconic(window));
    SaveScreenshot(::FrameWindow, "tree-minimized");
    ShowWindow(window, SW_RESTORE);
    Pump();
    EXPECT_FALSE(t->minimized);
}

} // namespace
