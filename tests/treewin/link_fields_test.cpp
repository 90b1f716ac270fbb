// link_fields_test.cpp: a fragment node's links set from the links
// menu and stepped by its handles, each change one Undo group with a blinking
// handle; the menu's checks and greyed items; the QTF focus mark and its Undo.
#include "fragment_editor_fixture.h"

#include "core/undo_record.h"
#include "corpus/tree_reader.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "query/node_spec.h"
#include "treewin/fragment_pane_input.h"
#include "treewin/link_fields.h"
#include "treewin/tree_edits.h"

class LinkFieldsTest : public FragmentEditorProgram {
protected:
    static void select(TreeWindow* t, EditableNode* first, EditableNode* last = nullptr)
    {
        t->selectionFirst = first;
        t->selectionLast = last ? last : first;
    }
};

namespace {
const char* const kThree = "CL\n SU,NP\n  N :{dog}\n VP\n  V :{barks}\n A,AVP\n  ADV :{loudly}\n";
}

TEST_F(LinkFieldsTest, ChoosingTheValueSetRecordsNothingAndDoesNotBlink)
{
    TreeWindow* t = fragment_editor(kThree);
    ASSERT_TRUE(t);
    EditableNode* su = t->root->FirstChild();
    select(t, su);
    const int value = LinkFieldValue(su, LinkKindParent);
    command(t, 1000 + value);
    EXPECT_EQ(CountUndoGroups(t), 0);
    EXPECT_EQ(t->blinkTimer, 0u);
    EXPECT_EQ(t->blinkHandle, -1);

    // The other value: one group, the handle blinks, Undo gives the old one.
    command(t, 1000 + (1 - value));
    EXPECT_EQ(CountUndoGroups(t), 1);
    EXPECT_EQ(LinkFieldValue(su, LinkKindParent), 1 - value);
    EXPECT_NE(t->blinkTimer, 0u);
    EXPECT_EQ(t->blinkHandle, LinkKindParent);
    // The blink ends by itself after its ticks.
    for (int i = 0; i < LinkBlinkTicks; ++i)
        SendMessage(t->treePane, WM_TIMER, LinkBlinkTimerId, 0);
    EXPECT_EQ(t->blinkTimer, 0u);
    EXPECT_EQ(t->blinkHandle, -1);
    command(t, 600);
    EXPECT_EQ(LinkFieldValue(su, LinkKindParent), value);
    close(t);
}

TEST_F(LinkFieldsTest, MenuIdsWriteTheirFieldsAndNextChildWrapsBothWays)
{
    TreeWindow* t = fragment_editor(kThree);
    ASSERT_TRUE(t);
    EditableNode* su = t->root->FirstChild();
    select(t, su);
    struct Case {
        int id, kind, value;
    };
    const Case cases[] = {
        {1001, LinkKindParent, 1},    {1006, LinkKindInherit, 1},    {1013, LinkKindNextChild, 3},
        {1015, LinkKindNextChild, 5}, {1022, LinkKindRoot, 2},       {1021, LinkKindRoot, 1},
        {1027, LinkKindLeaf, 2},      {1031, LinkKindFirstChild, 1}, {1037, LinkKindLastChild, 2},
        {1042, LinkKindNextWord, 2},  {1051, LinkKindFirstWord, 1},  {1057, LinkKindLastWord, 2},
    };
    for (const Case& c : cases) {
        command(t, c.id);
        EXPECT_EQ(LinkFieldValue(su, c.kind), c.value) << c.id;
    }
    // Next child: up from 5 ("unknown") gives 0, down from 0 gives 5.
    command(t, 1015);
    StepHandleLink(t, su, LinkKindNextChild, 0);
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), 0);
    StepHandleLink(t, su, LinkKindNextChild, 1);
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), 5);
    // Every change undone one at a time gives back the first word.
    while (t->undo)
        command(t, 600);
    EXPECT_EQ(LinkFieldValue(su, LinkKindParent), 0);
    close(t);
}

TEST_F(LinkFieldsTest, FirstChildIsGreyedAfterAnImmediatelyAfterSibling)
{
    TreeWindow* t = fragment_editor(kThree);
    ASSERT_TRUE(t);
    EditableNode* su = t->root->FirstChild();
    EditableNode* vp = su->NextSibling();
    select(t, vp);
    command(t, 1015); // VP's next link unknown: it may be a last child
    select(t, su);
    command(t, 1010); // SU immediately before VP
    select(t, vp);
    HMENU popup = FindLinkMenu(t);
    ASSERT_TRUE(popup);
    UpdateLinkMenu(t, vp, popup);
    EXPECT_TRUE(GetMenuState(popup, 7, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(popup, 8, MF_BYPOSITION) & MF_GRAYED);
    char caption[80] = {};
    GetMenuString(popup, 1, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_STREQ(caption, "&Next child:\t< unknown >");

    select(t, su);
    command(t, 1014); // different branches: VP may be a first child again
    UpdateLinkMenu(t, vp, popup);
    EXPECT_FALSE(GetMenuState(popup, 7, MF_BYPOSITION) & MF_GRAYED);
    // The root item is greyed for a node with a parent.
    EXPECT_TRUE(GetMenuState(popup, 4, MF_BYPOSITION) & MF_GRAYED);
    close(t);
}

TEST_F(LinkFieldsTest, UndoOfMarkFocusRestoresTheOldRun)
{
    TreeWindow* t = fragment_editor(kThree);
    ASSERT_TRUE(t);
    EditableNode* su = t->root->FirstChild();
    EditableNode* vp = su->NextSibling();
    EditableNode* a = vp->NextSibling();
    select(t, su, vp);
    command(t, 629);
    EXPECT_EQ(t->focusFirst, su);
    EXPECT_EQ(t->focusLast, vp);
    EXPECT_TRUE(su->spec->linkByte & LinkOrigin);
    EXPECT_FALSE(t->root->spec->linkByte & LinkOrigin);
    select(t, a);
    command(t, 629);
    EXPECT_TRUE(a->spec->linkByte & LinkOrigin);
    EXPECT_FALSE(su->spec->linkByte & LinkOrigin);
    command(t, 629); // the same range again: nothing
    EXPECT_EQ(CountUndoGroups(t), 2);

    command(t, 600);
    EXPECT_EQ(t->focusFirst, su);
    EXPECT_EQ(t->focusLast, vp);
    EXPECT_TRUE(su->spec->linkByte & LinkOrigin);
    EXPECT_TRUE(vp->spec->linkByte & LinkOrigin);
    EXPECT_FALSE(a->spec->linkByte & LinkOrigin);
    command(t, 600);
    EXPECT_EQ(t->focusFirst, t->root);
    EXPECT_FALSE(su->spec->linkByte & LinkOrigin);
    close(t);
}

TEST_F(LinkFieldsTest, AHeldHandleStepsEvery600Milliseconds)
{
    TreeWindow* t = fragment_editor(kThree);
    ASSERT_TRUE(t);
    EditableNode* su = t->root->FirstChild();
    ASSERT_TRUE(su->view);
    // SU's next-child handle; where it is drawn is where it is pressed.
    ASSERT_NE(su->view->handleGlyph[LinkKindNextChild], 0);
    const POINT at = su->view->handlePosition[LinkKindNextChild];
    int kind = -1;
    ASSERT_EQ(HandleAtPoint(t, at.x, at.y, &kind), su);
    ASSERT_EQ(kind, LinkKindNextChild);
    const int start = LinkFieldValue(su, LinkKindNextChild);
    auto expected = [&](int steps) { return ((start - steps) % 6 + 6) % 6; }; // the left button lowers
    const POINT screen = platform::HeadlessBackend::to_screen(t->treePane, at);
    headless().mouse_move(screen);
    headless().mouse_button(platform::MouseButton::Left, true, screen);
    Pump();
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), expected(1));
    headless().advance(590);
    Pump();
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), expected(1));
    headless().advance(20);
    Pump();
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), expected(2));
    headless().advance(600);
    Pump();
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), expected(3));
    headless().mouse_button(platform::MouseButton::Left, false, screen);
    Pump();
    headless().advance(1800);
    Pump();
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), expected(3));
    EXPECT_EQ(CountUndoGroups(t), 3);
    close(t);
}

TEST_F(LinkFieldsTest, LetterKeysStepTheSelectedNodesLinks)
{
    TreeWindow* t = fragment_editor(kThree);
    ASSERT_TRUE(t);
    EditableNode* su = t->root->FirstChild();
    select(t, su);
    const int parent = LinkFieldValue(su, LinkKindParent);
    SendMessage(t->treePane, WM_KEYDOWN, 'P', 0);
    Pump();
    EXPECT_EQ(LinkFieldValue(su, LinkKindParent), 1 - parent);
    const int next = LinkFieldValue(su, LinkKindNextChild);
    SendMessage(t->treePane, WM_KEYDOWN, 'N', 0);
    Pump();
    EXPECT_EQ(LinkFieldValue(su, LinkKindNextChild), next == 0 ? 5 : next - 1);
    // Tab opens the formula box and closes it again.
    const bool box = InFormulaBoxMode(su);
    SendMessage(t->treePane, WM_KEYDOWN, VK_TAB, 0);
    Pump();
    EXPECT_NE(InFormulaBoxMode(su), box);
    SendMessage(t->treePane, WM_KEYDOWN, VK_TAB, 0);
    Pump();
    EXPECT_EQ(InFormulaBoxMode(su), box);
    close(t);
}
