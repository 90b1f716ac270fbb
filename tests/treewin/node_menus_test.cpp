// node_menus_test.cpp: the node menus of the fragment editor over the sample
// grammar: every item's id runs its own term on the selected node (functions,
// categories, features), the Edit Node Formula popup is filled with them, the
// descriptions are cut at a word boundary, and every feature class stays
// reachable from the Features submenu.
#include "fragment_editor_fixture.h"

#include "core/undo_record.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "corpus/tree_reader.h"
#include "platform/menus.h"
#include "query/wild_prop.h"
#include "shell/check_marks.h"
#include "treewin/formula_menus.h"
#include "treewin/node_menus.h"
#include "treewin/tree_edits.h"

class NodeMenusTest : public FragmentEditorProgram {};

TEST_F(NodeMenusTest, EveryFunctionAndCategoryIdSetsItsTerm)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    t->selectionFirst = t->selectionLast = node;
    ASSERT_TRUE(node->selectedElement);
    ASSERT_GT(FunctionCount, 10);
    ASSERT_GT(CategoryCount, 10);
    for (int part = 0; part < 2; ++part) {
        NodeMenuFrames* frames = BuildNodeMenuFrames(node);
        ASSERT_TRUE(frames);
        const std::vector<MenuItemCell> items = frames->frames[part].cells.at(0).items;
        FreeMenuFrames(frames);
        int terms = 0;
        for (const MenuItemCell& item : items) {
            if (!item.term)
                continue;
            ++terms;
            command(t, MenuItemId(part, item));
            WILD_PROP* e = node->selectedElement;
            ASSERT_TRUE(e);
            const TermCell* list = part == 0 ? e->functions : e->categories;
            ASSERT_TRUE(list) << item.text;
            EXPECT_EQ(list->value, item.term) << item.text;
            EXPECT_EQ(list->next, nullptr) << item.text;
        }
        EXPECT_EQ(terms, part == 0 ? FunctionCount : CategoryCount);
    }
    // Each id was one Undo group (apart from the term set already).
    EXPECT_GE(CountUndoGroups(t), FunctionCount + CategoryCount - 2);
    close(t);
}

TEST_F(NodeMenusTest, FeatureIdsToggleTheirFeatureAndTheMenuShowsIt)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    t->selectionFirst = t->selectionLast = node;
    NodeMenuFrames* frames = BuildNodeMenuFrames(node);
    ASSERT_TRUE(frames);
    const std::vector<MenuCell> cells = frames->frames[2].cells;
    FreeMenuFrames(frames);
    ASSERT_GE(cells.size(), 2u) << "NP has feature classes";
    EXPECT_EQ(cells.back().caption, "pseudo-features");
    int features = 0;
    for (const MenuCell& cell : cells) {
        for (const MenuItemCell& item : cell.items) {
            if (!item.term || (item.flags & MenuItemAny))
                continue;
            ++features;
            command(t, MenuItemId(2, item));
            const TermCell* found = FindTermCell(node->selectedElement->features, item.term);
            ASSERT_TRUE(found) << item.text;
            // The rebuilt menu marks it as the node's.
            NodeMenuFrames* again = BuildNodeMenuFrames(node);
            bool marked = false;
            for (const MenuCell& c : again->frames[2].cells)
                for (const MenuItemCell& i : c.items)
                    marked = marked || (i.term == item.term && ItemCheckState(i.flags) == 1);
            FreeMenuFrames(again);
            EXPECT_TRUE(marked) << item.text;
            command(t, 600);
            ASSERT_EQ(t->selectionFirst, node) << "Undo comes back to the edited node";
            EXPECT_FALSE(FindTermCell(node->selectedElement->features, item.term)) << item.text;
        }
    }
    EXPECT_GT(features, 3);
    close(t);
}

TEST_F(NodeMenusTest, FormulaPopupIsFilledForTheSelectedNode)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    t->selectionFirst = t->selectionLast = node;
    SendMessage(t->window, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(t->window));
    HMENU popup = FindFormulaPopup(t);
    ASSERT_TRUE(popup);
    RebuildFormulaMenus(t, true);
    HMENU functions = GetSubMenu(popup, 0);
    ASSERT_TRUE(functions);
    // Help, a separator, every function and "< any >".
    EXPECT_EQ(GetMenuItemCount(functions), FunctionCount + 3);
    EL* su = FindTermByName(FunctionList, "SU");
    ASSERT_TRUE(su);
    EXPECT_TRUE(GetMenuState(functions, FunctionMenuBase + 2 + su->number, MF_BYCOMMAND) & MF_CHECKED);
    // The node's own function shows the tick; a function it could take
    // instead is marked with the ring, so the list does not read as if the
    // node had every function.
    const platform::MenuItem* own =
        platform::FindMenuItem(functions, FunctionMenuBase + 2 + su->number, MF_BYCOMMAND);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->checked_mark, nullptr);
    EL* od = FindTermByName(FunctionList, "OD");
    ASSERT_TRUE(od);
    const platform::MenuItem* other =
        platform::FindMenuItem(functions, FunctionMenuBase + 2 + od->number, MF_BYCOMMAND);
    ASSERT_TRUE(other);
    ASSERT_TRUE(CheckMarkBitmaps[CheckMarkRing]);
    EXPECT_EQ(other->checked_mark, CheckMarkBitmaps[CheckMarkRing]);
    HMENU features = GetSubMenu(popup, 2);
    ASSERT_TRUE(features);
    EXPECT_GT(GetMenuItemCount(features), 5);
    close(t);
}

TEST_F(NodeMenusTest, DescriptionsAreCutAtAWordBoundary)
{
    DescriptionBuilder d;
    for (const char* word : {"singular", "plural", "common", "proper", "numeral", "partitive"})
        d.Append(word, false, false, true);
    const std::string text = d.Finish();
    EXPECT_LE(text.size(), 30u);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
    EXPECT_EQ(text.substr(0, text.size() - 3).back(), 'n') << text; // "... common..."
    DescriptionBuilder n;
    n.Append("sing", false, false, true);
    n.Append("wh", true, false, true);
    EXPECT_EQ(n.Finish(), "sing but not wh");
}
