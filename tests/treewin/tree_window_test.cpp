// The tree window as a user meets it in the program: Space on a query row
// opens the sentence's spy viewer, New QTF an empty fragment; the spy
// follows the rows; the window's menus, title, icon, close question and
// clipboard commands; nothing left behind when it closes.
#include "tree_window_fixture.h"

#include "core/pool.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "platform/menus.h"
#include "platform/metafile.h"
#include "platform/png_reader.h"
#include "platform/screen_image.h"
#include "platform/timers.h"
#include "query/node_spec.h"
#include "querywin/text_view.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/draw_resources.h"
#include "shell/toolbar_windows.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_pane.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class TreeWindowTest : public TreeWindowProgram {};

// Picks from the log the LinkMessage entries sent to one window, in the order they were logged.
// The result holds copies, so it stays valid after the log is cleared.
std::vector<DocumentMessage> link_messages_to(HWND window)
{
    std::vector<DocumentMessage> found;
    for (const DocumentMessage& m : DocumentMessages())
        if (m.window == window && m.message == LinkMessage)
            found.push_back(m);
    return found;
}

TEST_F(TreeWindowTest, SpaceOnARowOpensItsSpyViewerWithTheViewerBar)
{
    HWND window = open_spy(tree(kTwoClauses));
    ASSERT_NE(window, nullptr);
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    // rfind with start 0 can match only at the very beginning, so a result of 0 means the title
    // starts with this text; what follows in the title is left open.
    EXPECT_EQ(title(window).rfind("Spy: S1A-001 <#2:1:A> \"Brown plays it forward and he scored", 0), 0u)
        << title(window);
    EXPECT_EQ(SendMessage(window, KindQueryMessage, 0, 0), CorpusTreeKind);
    EXPECT_EQ(GetMenu(::FrameWindow), MenuBars[TreeViewerBar]);
    EXPECT_EQ(t->linkedQueryWindow, g_row.window);
    EXPECT_TRUE(t->locked);
    // The digits follow the sentence part of the position: sentence 2 gives F0002, and sentence 7
    // in a later test gives F0007.
    EXPECT_STREQ(t->fileName, "F0002.INT");
    // The query window was asked to take the viewer into its spy slot.
    const auto links = link_messages_to(g_row.window);
    // Exactly one message is expected, carrying LinkMe and the viewer's handle; a second one would
    // mean the viewer offered itself twice.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].wparam, LinkMe);
    EXPECT_EQ(reinterpret_cast<HWND>(links[0].lparam), window);
    // The linked viewer's icon is the second tree icon.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_BIG, 0)), MoreIcons[1]);
    EXPECT_EQ(ActiveTreeWindow, window);
    // The toolbar's node list holds every node, the selected one chosen.
    HWND combo = ToolbarControls[NodeComboControl];
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(IsWindowVisible(combo));
    // The root, nine nodes of the first clause, the conjunction, five nodes of the second clause
    // and the full stop: 1 + 9 + 1 + 5 + 1 = 17.
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 17);
    const LRESULT chosen = SendMessage(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is chosen, which must not be cast to an index for the
    // next call.
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0),
              reinterpret_cast<LRESULT>(t->selectionFirst));
    // The viewer's buttons.
    ASSERT_NE(ToolbarButtonBar, nullptr);
    EXPECT_EQ(ToolbarButtonBar->buttons, ButtonSets[TreeViewButtonSet].records);
}

TEST_F(TreeWindowTest, ChoosingANodeInTheToolbarsListSelectsIt)
{
    HWND window = open_spy(tree(kTwoClauses));
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    HWND combo = ToolbarControls[NodeComboControl];
    ASSERT_NE(combo, nullptr);
    EditableNode* wanted = at(t->root, {2, 1, 0});
    const LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    // The entry is found by the node pointer in its item data, because the sentence has nodes with
    // equal labels, such as its two SU,NP. CB_SETCURSEL does not notify the parent, so the test
    // sends CBN_SELCHANGE itself afterwards.
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            reinterpret_cast<LRESULT>(wanted))
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // The list tells the toolbar, which tells the active document.
    SendMessage(GetParent(combo), WM_COMMAND, MAKEWPARAM(NodeComboId, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(combo));
    Pump();
    EXPECT_EQ(t->selectionFirst, wanted);
    EXPECT_EQ(t->selectionLast, wanted);
}

TEST_F(TreeWindowTest, AViewerOpenedAfterItsQueryWindowClosedHasNoLinkAndBeginsWithItsWords)
{
    HWND query = query_window(tree(kTwoClauses));
    // g_row still holds the destroyed window's handle and its tree, so the program is offered a
    // row whose window is gone. The viewer must open with the tree but take no link, location or
    // position from it.
    DestroyWindow(query);
    Pump();
    // The command is sent directly because open_spy would call query_window, which creates a new
    // query window when the old handle is dead.
    SendMessage(::FrameWindow, WM_COMMAND, 561, 0);
    Pump();
    HWND window = active();
    ASSERT_NE(window, nullptr);
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->linkedQueryWindow, nullptr);
    EXPECT_EQ(t->location[0], '\0');
    EXPECT_EQ(t->position, 0u);
    EXPECT_EQ(title(window).rfind("\"Brown plays", 0), 0u) << title(window);
    // The big icon tells the three cases apart: MoreIcons[0] for a viewer without a link, [1] for
    // a linked one and [2] for a fragment editor.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_BIG, 0)), MoreIcons[0]);
}

TEST_F(TreeWindowTest, NewQtfOpensAnEmptyFragmentWithTheFocusMarkOnItsRoot)
{
    HWND window = open_new_fragment();
    ASSERT_NE(window, nullptr);
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(title(window), "Quiddle Tree Fragment: New");
    EXPECT_EQ(SendMessage(window, KindQueryMessage, 0, 0), FragmentEditorKind);
    EXPECT_EQ(GetMenu(::FrameWindow), MenuBars[FragmentEditorBar]);
    EXPECT_EQ(t->mode, NewFragmentMode);
    EXPECT_FALSE(t->locked);
    EXPECT_EQ(t->fileName[0], '\0');
    ASSERT_NE(t->root, nullptr);
    ASSERT_NE(t->root->spec, nullptr);
    // linkByte holds flags, so only the LinkOrigin bit is tested. The checks on root and spec come
    // first because both pointers are followed here.
    EXPECT_NE(t->root->spec->linkByte & LinkOrigin, 0) << "the focus mark";
    EXPECT_EQ(t->focusFirst, t->root);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_BIG, 0)), MoreIcons[2]);
}

TEST_F(TreeWindowTest, ActivationGivesEachWindowItsBarAndTheFrameItsOwnWhenNoneIsActive)
{
    HWND viewer = open_spy(tree(kTwoClauses));
    HWND fragment = open_new_fragment();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(fragment, nullptr);
    // The fragment was opened last and is therefore the active document, although the viewer is
    // still open.
    EXPECT_EQ(GetMenu(::FrameWindow), MenuBars[FragmentEditorBar]);
    EXPECT_EQ(ActiveTreeWindow, fragment);
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(viewer), 0);
    Pump();
    EXPECT_EQ(GetMenu(::FrameWindow), MenuBars[TreeViewerBar]);
    EXPECT_EQ(ActiveTreeWindow, viewer);
    // Both tree windows still exist. ActiveTreeWindow must become null because a document of
    // another kind is active, not because a tree window closed.
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(g_row.window), 0);
    Pump();
    EXPECT_EQ(ActiveTreeWindow, nullptr);
    EXPECT_NE(GetMenu(::FrameWindow), MenuBars[TreeViewerBar]);
}

TEST_F(TreeWindowTest, TheViewMenuCaptionsCarryTheSharedSettingsAndReachEveryWindow)
{
    HWND first = open_spy(tree(kTwoClauses));
    // The query window is still alive and is reused, so two viewers now stand beside it. The
    // second request must make a new window and not hand back the first.
    HWND second = open_spy(tree(kTwoClauses));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    HMENU bar = GetMenu(::FrameWindow);
    // Sent to the second window only. The orientation is a shared setting, so the first window has
    // to change too, which the loop below checks.
    SendMessage(second, WM_COMMAND, 708, 0); // Top down
    Pump();
    EXPECT_EQ(TreeOrientation, OrientTop);
    char caption[64] = {};
    // Popups: Corpus, Query, Edit, View.
    HMENU view = GetSubMenu(bar, 3);
    ASSERT_NE(view, nullptr);
    // The caption is the item's name, a tab and the current setting, so the item's text has to be
    // rewritten whenever the setting changes.
    GetMenuString(view, 0, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ(caption, "&Orientation:\tTop");
    EXPECT_EQ(GetMenuState(bar, 708, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // Both windows laid themselves out again: their columns run along x.
    for (HWND w : {first, second}) {
        TreeWindow* t = GetTreeWindow(w);
        ASSERT_NE(t, nullptr);
        EditableNode* a = at(t->root, {0});
        EditableNode* b = at(t->root, {2});
        EXPECT_LT(a->box.right, b->box.left) << "siblings side by side";
        EXPECT_LT(t->root->box.bottom, a->box.top) << "the root above its children";
    }
    // A menu choice reaches the frame, which hands it to the active window.
    SendMessage(::FrameWindow, WM_COMMAND, 712, 0); // Centred
    Pump();
    EXPECT_EQ(TreeJustification, JustifyCentred);
    GetMenuString(view, 1, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ(caption, "&Justification:\tCentred");
}

TEST_F(TreeWindowTest, TurningEveryLabelPartOffLeavesTheLastOneShown)
{
    HWND window = open_spy(tree(kTwoClauses));
    ASSERT_NE(window, nullptr);
    HMENU bar = GetMenu(::FrameWindow);
    // The fixture starts TreeLabelParts at 7. Items 741 and 743 between them take away 1 and 4,
    // which leaves 2, the part that item 742 controls.
    SendMessage(window, WM_COMMAND, 741, 0);
    SendMessage(window, WM_COMMAND, 743, 0);
    Pump();
    EXPECT_EQ(TreeLabelParts, 2);
    // Were this obeyed, the value would become 0 and the labels would have no part left to show;
    // the value and the check mark must both stay.
    SendMessage(window, WM_COMMAND, 742, 0); // the last one: refused
    Pump();
    EXPECT_EQ(TreeLabelParts, 2);
    EXPECT_EQ(GetMenuState(bar, 742, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 741, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(TreeWindowTest, ExtraCorpusLessAndMoreStopAtTheirLimits)
{
    HWND window = open_spy(tree(kTwoClauses));
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    SendMessage(window, WM_COMMAND, 735, 0);
    SendMessage(window, WM_COMMAND, 736, 0);
    // Bits 4 and 5 of textPaneFlags hold the amount of extra corpus, so shifting by 4 and masking
    // with 3 reads it alone. Asking for less at 0 must leave it at 0.
    EXPECT_EQ((t->textPaneFlags >> 4) & 3, 0);
    // Three requests for more go from 0 to 1 to 2 and then stop, so the third has no effect.
    for (int i = 0; i < 3; ++i)
        SendMessage(window, WM_COMMAND, 737, 0);
    EXPECT_EQ((t->textPaneFlags >> 4) & 3, 2);
    // setTextFlags starts at -1, whose bits 4 and 5 would read as 3, so equality here shows that
    // the flags were really passed on.
    EXPECT_EQ(g_row.setTextFlags, t->textPaneFlags) << "the followed query window takes them";
    HMENU bar = GetMenu(::FrameWindow);
    // At the upper limit the item for more is greyed, while the one for less can be chosen again.
    EXPECT_NE(GetMenuState(bar, 737, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(bar, 736, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(TreeWindowTest, PreviousAndNextAskTheFollowedQueryWindowOnlyWhenLinked)
{
    HWND window = open_spy(tree(kTwoClauses));
    ASSERT_NE(window, nullptr);
    // Opening the viewer has already logged messages; clearing them leaves just those caused by
    // the two commands.
    DocumentMessages().clear();
    SendMessage(window, WM_COMMAND, 646, 0);
    SendMessage(window, WM_COMMAND, 645, 0);
    Pump();
    std::vector<WPARAM> asked;
    for (const DocumentMessage& m : DocumentMessages())
        if (m.window == g_row.window && m.message == ShowValueMessage)
            asked.push_back(m.wparam);
    // The order matters as well as the values: 646 asks with 1 and, sent second, 645 asks with 0.
    EXPECT_EQ(asked, (std::vector<WPARAM>{1, 0}));
    // Unlinked (the query window let it go), nothing is asked.
    SendMessage(window, LinkMessage, UnlinkMe, 0);
    DocumentMessages().clear();
    SendMessage(window, WM_COMMAND, 646, 0);
    Pump();
    // The loop looks at every logged message, whichever window received it, so a request sent
    // elsewhere would be caught too.
    for (const DocumentMessage& m : DocumentMessages())
        EXPECT_NE(m.message, ShowValueMessage);
    // The title loses its "Spy: " prefix but keeps the location, because unlinking does not take
    // the sentence away.
    EXPECT_EQ(title(window).rfind("S1A-001", 0), 0u) << "no longer a spy: " << title(window);
}

TEST_F(TreeWindowTest, TheTextPaneShowsTheSentenceAndAClickOnAWordSelectsItsNode)
{
    HWND window = open_spy(tree(kTwoClauses));
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->textPane, nullptr);
    EXPECT_TRUE(IsWindowVisible(t->textPane));
    TextViewState* state = GetTextViewState(t->textPane);
    ASSERT_NE(state, nullptr);
    EXPECT_GT(state->lineCount, 0);
    // The selection's words are the pane's underlined range.
    EditableNode* subject = at(t->root, {2, 0});
    // Selecting the second clause's subject gives a known start, far from the first word, so that
    // a later change of selection can only come from a click.
    ChangeTreeSelection(t, subject, subject);
    // The range starts at the first word below the selected node: the subject itself has no word
    // here, its child {2, 0, 0} holds "he".
    EXPECT_EQ(state->rangeFrom, at(t->root, {2, 0, 0})->word);
    // Along the first row of text, the first word pressed is the sentence's first.
    RECT client{};
    GetClientRect(t->textPane, &client);
    EditableNode* chosen = nullptr;
    // The clicks walk along the first line at x = 2, 5, 8 and so on, at half the line's height,
    // because the place where the first word begins is not known. The walk ends at the first click
    // that selects a leaf.
    for (int x = 2; x < client.right && !chosen; x += 3) {
        headless().advance(1000); // no double clicks
        headless().click(t->textPane, POINT{x, state->lineHeight / 2});
        Pump();
        if (t->selectionFirst != subject && !t->selectionFirst->firstChild)
            chosen = t->selectionFirst;
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen, at(t->root, {0, 0, 0}));
    EXPECT_STREQ(chosen->word->text, "Brown");
}

// ---- the spy follows the rows ----

TEST_F(TreeWindowTest, ARowInTheSameSentenceKeepsTheTreeAndMovesTheSelectionToItsMatch)
{
    TreeNode* row = tree(kTwoClauses);
    HWND window = open_spy(row);
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    EditableNode* root = t->root;
    // The next row: the same sentence, its match the second clause's subject.
    TreeNode* next = tree(kTwoClauses);
    match(child(next, {2, 0}));
    // The marks are on the nodes of next, which the window does not show. The viewer must carry
    // them over to the same places in its own tree, so {2, 0} is looked up under the old root.
    SendMessage(window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(next));
    EXPECT_EQ(t->root, root) << "the tree stays";
    EXPECT_EQ(t->selectionFirst, at(root, {2, 0}));
    EXPECT_EQ(t->selectionLast, at(root, {2, 0}));
    // Another sentence replaces the tree and its title.
    TreeNode* other = tree(kTwoClauses);
    match(child(other, {0, 1}));
    // The position and location are changed before the message goes out, since the viewer asks
    // row_double for them. In the step above they were left alone, which made it the same
    // sentence.
    g_row.position = MakeSentencePosition(1, 7);
    g_row.location = "S1A-001 <#7:1:B>";
    SendMessage(window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(other));
    EXPECT_NE(t->root, nullptr);
    EXPECT_EQ(t->position, g_row.position);
    EXPECT_STREQ(t->fileName, "F0007.INT");
    EXPECT_EQ(title(window).rfind("Spy: S1A-001 <#7:1:B>", 0), 0u) << title(window);
    EXPECT_EQ(t->selectionFirst, at(t->root, {0, 1}));
}

TEST_F(TreeWindowTest, ZoomToFocusSelectsTheChildrenOfTheMatchsCommonAncestor)
{
    HWND window = open_spy(tree(kTwoClauses));
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    HMENU bar = GetMenu(::FrameWindow);
    EXPECT_EQ(GetMenuState(bar, 635, MF_BYCOMMAND) & MF_GRAYED, 0u) << "matches are highlighted";
    // Zooming is chosen before any match arrives; it stays on as a setting and takes effect when
    // the next row is shown.
    SendMessage(window, WM_COMMAND, 635, 0);
    EXPECT_TRUE(t->zoomToFocus);
    EXPECT_EQ(GetMenuState(bar, 635, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // A match of the first clause's subject and the second clause's verb.
    TreeNode* next = tree(kTwoClauses);
    match(child(next, {0, 0}));
    match(child(next, {2, 1}));
    SendMessage(window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(next));
    // The marked nodes {0, 0} and {2, 1} meet only at the root. Its children leading to them are
    // {0} and {2}, so the selection spans both clauses and the conjunction between them.
    EXPECT_EQ(t->selectionFirst, at(t->root, {0})) << "the children of the root that lead to the match";
    EXPECT_EQ(t->selectionLast, at(t->root, {2}));
    // Without match highlighting in the query window there is nothing to zoom to.
    g_row.viewOptions = 0;
    // The same tree with the same marks is sent again, so the changed view option alone makes the
    // viewer drop the zoom.
    SendMessage(window, LinkMessage, ShowThisTree, reinterpret_cast<LPARAM>(next));
    EXPECT_FALSE(t->zoomToFocus);
}

// ---- the clipboard ----

TEST_F(TreeWindowTest, CopySentenceGivesTheWordsWithAVisiblePlaceholderForAnEmptyWord)
{
    const std::string text = "[<#3:1:A>]\n"
                             "PU,CL(main)\n"
                             " SU,NP\n"
                             "  NPHD,PRON(pers) {I}\n"
                             " VB,VP\n"
                             "  MVB,V(pres) {know}\n"
                             " OD,NP\n"
                             "  NPHD,PRON(pers) {}\n";
    HWND window = open_spy(tree(text));
    ASSERT_NE(window, nullptr);
    // Emptied first, so that any text found afterwards must come from this copy.
    platform::ResetClipboard();
    SendMessage(window, WM_COMMAND, 631, 0);
    const auto desktop = platform::DesktopClipboardText();
    ASSERT_TRUE(desktop.has_value());
    // The words are joined by single spaces. C2 B7 is the UTF-8 form of U+00B7, a middle dot,
    // which stands where the empty word would be.
    EXPECT_EQ(*desktop, "I know \xC2\xB7");
}

TEST_F(TreeWindowTest, CopyImageGivesThePaintedTreeAndKeepsTheSelectionDrawn)
{
    HWND window = open_spy(tree(kTwoClauses));
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    SendMessage(window, WM_COMMAND, 606, 0); // the root
    EditableNode* selected = at(t->root, {0, 0});
    ChangeTreeSelection(t, selected, selected);
    // Paints the new selection at once, so the copy starts from a pane that is up to date.
    UpdateWindow(t->treePane);
    platform::ResetClipboard();
    SendMessage(window, WM_COMMAND, 630, 0);
    UpdateWindow(t->treePane);
    // The copy must not leave the node in another paint state; after the repaint it has to be
    // drawn as selected again.
    EXPECT_EQ(selected->paintState, PaintSelected) << "the selection is drawn again";
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    const auto png = platform::DesktopClipboardPicture();
    ASSERT_TRUE(png.has_value());
    const auto picture = platform::DecodePng(*png);
    ASSERT_TRUE(picture.has_value());
    const RECT client = t->clientArea;
    EXPECT_EQ(picture->width, client.right - client.left);
    EXPECT_EQ(picture->height, client.bottom - client.top);
    // Outside the selected box the picture is the pane as painted.
    const platform::PixelBuffer screen = platform::ComposeScreenImage(::FrameWindow);
    POINT origin{0, 0};
    MapWindowPoints(t->treePane, ::FrameWindow, &origin, 1);
    RECT frame{};
    GetWindowRect(::FrameWindow, &frame);
    RECT frameClient{};
    GetClientRect(::FrameWindow, &frameClient);
    POINT clientOrigin{0, 0};
    ClientToScreen(::FrameWindow, &clientOrigin);
    // The pane's corner was mapped to the frame's client area, but the composed image starts at
    // the frame's outer corner, so borders, caption and menu are added. A pane at client x 10 with
    // a client area 4 pixels in from the edge gives ox = 14.
    const int ox = origin.x + (clientOrigin.x - frame.left), oy = origin.y + (clientOrigin.y - frame.top);
    // The selected node is left out of the comparison, with 2 pixels more on each side.
    RECT skip = selected->box;
    InflateRect(&skip, 2, 2);
    int compared = 0, differing = 0;
    // Inside the tree area's frame lines.
    for (int y = t->treeArea.top + 1; y < t->treeArea.bottom - 1; ++y)
        for (int x = t->treeArea.left + 1; x < t->treeArea.right - 1; ++x) {
            if (PtInRect(&skip, POINT{x, y}) || !screen.contains(ox + x, oy + y))
                continue;
            // The rows lie one after another: in a picture 300 wide, the point x = 5, y = 2 is
            // element 605.
            const std::uint32_t argb = picture->argb[static_cast<std::size_t>(y) * picture->width + x];
            const COLORREF painted = platform::colorref_of(screen.at(ox + x, oy + y));
            // The picture has red in bits 16 to 23, while a COLORREF keeps it in the lowest byte,
            // so the channels are repacked before they can be compared.
            const COLORREF copied = RGB((argb >> 16) & 255, (argb >> 8) & 255, argb & 255);
            ++compared;
            // The count goes up for each differing pixel, but only the first ten are reported one
            // by one, which keeps a large mismatch readable.
            if (painted != copied && differing++ < 10)
                ADD_FAILURE() << x << "," << y << " painted " << std::hex << painted << " copied " << copied;
        }
    // Guards against a pass in which almost every pixel was skipped and hardly anything was
    // compared.
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(differing, 0);
}

TEST_F(TreeWindowTest, WithoutMemoryTheClipboardKeepsWhatItHeld)
{
    HWND window = open_spy(tree(kTwoClauses));
    ASSERT_NE(window, nullptr);
    platform::ResetClipboard();
    platform::SetDesktopClipboardText("kept");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Five bytes hold the four letters and the closing zero that CF_TEXT needs.
    HGLOBAL kept = GlobalAlloc(GMEM_MOVEABLE, 5);
    std::memcpy(GlobalLock(kept), "kept", 5);
    GlobalUnlock(kept);
    // From here the clipboard owns the block, so the test does not free it.
    SetClipboardData(CF_TEXT, kept);
    CloseClipboard();
    for (int id : {630, 631}) {
        // The copy's first GlobalAlloc fails. A command that emptied the clipboard before it had
        // its memory would lose the held text. The count is set back to 0 afterwards so that an
        // unused failure cannot hit a later call.
        platform::FailNextGlobalAllocs(1);
        SendMessage(window, WM_COMMAND, id, 0);
        platform::FailNextGlobalAllocs(0);
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT)) << id;
        ASSERT_TRUE(OpenClipboard(nullptr));
        // The handle is valid only while the clipboard is open, so the text is read and unlocked
        // before CloseClipboard.
        auto* held = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
        ASSERT_NE(held, nullptr) << id;
        EXPECT_STREQ(held, "kept") << id;
        GlobalUnlock(GetClipboardData(CF_TEXT));
        CloseClipboard();
    }
}

// ---- closing ----

TEST_F(TreeWindowTest, ClosingLeavesNoBlockDrawingObjectTimerOrFontBehind)
{
    // A first window settles what the program makes once (fonts of the
    // tables, drawing objects); a second must give back all it takes.
    HWND first = open_spy(tree(kTwoClauses));
    ASSERT_NE(first, nullptr);
    SendMessage(first, WM_CLOSE, 0, 0);
    Pump();
    // Read before the counts are taken, so that the blocks of the test's own tree are part of the
    // starting figure and do not look like a leak.
    TreeNode* row = tree(kTwoClauses); // the test's, alive to the end
    const int objects = GdiLiveObjectCount();
    const int contexts = GdiLiveDcCount();
    const std::size_t timers = platform::TimerCount();
    const std::int64_t blocks = PoolBlocksInUse;
    HWND window = open_spy(row);
    ASSERT_NE(window, nullptr);
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_NE(t, nullptr);
    // Use it: a selection, a zoom, a hover tip, a copied picture.
    SendMessage(window, WM_COMMAND, 745, 0);
    SendMessage(window, WM_COMMAND, 748, 0);
    ChangeTreeSelection(t, at(t->root, {2}), at(t->root, {2}));
    // Copying the picture makes the program build drawing objects and hand one to the clipboard.
    // The reset that follows drops it, as the clipboard would otherwise still hold it when the
    // objects are counted.
    SendMessage(window, WM_COMMAND, 630, 0);
    platform::ResetClipboard();
    // Shows that an open window really takes pool blocks; without this, equal counts at the end
    // would prove little.
    EXPECT_GT(PoolBlocksInUse, blocks);
    SendMessage(window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    // The counts must match the starting figures exactly. A lower one is a failure as well, since
    // it would mean that something was released which this window had not taken.
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(GdiLiveDcCount(), contexts);
    EXPECT_EQ(platform::TimerCount(), timers);
    EXPECT_EQ(PoolBlocksInUse, blocks);
    EXPECT_EQ(ActiveTreeWindow, nullptr);
}

} // namespace
