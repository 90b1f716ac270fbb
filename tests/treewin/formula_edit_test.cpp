// formula_edit_test.cpp: the formula edits of a fragment editor (elements of a
// node's logic inserted, removed, bracketed, joined, terms set) and of a
// corpus-tree editor's labels, each one Undo group; refused edits record
// nothing; the formula box survives normalising.
#include "fragment_editor_fixture.h"

#include "core/undo_record.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/tree_reader.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "treewin/formula_edits.h"
#include "treewin/formula_ops.h"
#include "treewin/tree_edits.h"

class FormulaEditTest : public FragmentEditorProgram {
protected:
    static std::string text(TreeWindow* t) { return WriteTreeString(t->root); }

    static void select(TreeWindow* t, EditableNode* node) { t->selectionFirst = t->selectionLast = node; }

    static int siblings(const WILD_PROP* e) { return e && e->parent ? e->parent->childCount : 1; }
};

TEST_F(FormulaEditTest, RemovingAnOnlyElementDoesNothingAndOneOfTwoSelectsTheOther)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    select(t, node);
    ASSERT_TRUE(node->selectedElement);
    const std::string before = text(t);

    // An element without siblings stays, and nothing is recorded.
    if (siblings(node->selectedElement) == 1) {
        command(t, 579);
        EXPECT_EQ(CountUndoGroups(t), 0);
        EXPECT_EQ(text(t), before);
    }

    // Insert makes a second element (selected); one Undo group.
    WILD_PROP* first = node->selectedElement;
    command(t, 576);
    ASSERT_EQ(CountUndoGroups(t), 1);
    WILD_PROP* second = node->selectedElement;
    ASSERT_NE(second, first);
    EXPECT_EQ(second->parent, first->parent);
    EXPECT_TRUE(second->flags & PropCurrent);
    EXPECT_FALSE(first->flags & PropCurrent);

    // Removing one of two selects the other.
    command(t, 579);
    EXPECT_EQ(CountUndoGroups(t), 2);
    EXPECT_EQ(node->selectedElement, first);
    EXPECT_EQ(siblings(first), 1);

    // Undo twice gives back the first text.
    command(t, 600);
    command(t, 600);
    EXPECT_EQ(CountUndoGroups(t), 0);
    EXPECT_EQ(text(t), before);
    close(t);
}

TEST_F(FormulaEditTest, RefusedEditsRecordNothing)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    select(t, node);
    ASSERT_TRUE(node->selectedElement);
    EL* su = FindTermByName(FunctionList, "SU");
    ASSERT_TRUE(su);
    // Setting the function that is set already, removing the root bracket of
    // a plain element, an op without an element: none records a group.
    EditNodeFormula(t, 0, 0, reinterpret_cast<std::intptr_t>(su));
    EditNodeFormula(t, 0, 0, reinterpret_cast<std::intptr_t>(su));
    const int afterFirst = CountUndoGroups(t);
    EditNodeFormula(t, 0, 0, reinterpret_cast<std::intptr_t>(su));
    EXPECT_EQ(CountUndoGroups(t), afterFirst);

    WILD_PROP* saved = node->selectedElement;
    saved->flags &= ~PropCurrent;
    node->selectedElement = nullptr;
    const int groups = CountUndoGroups(t);
    for (int op : {1, 2, 4, 5, 8})
        EditNodeFormula(t, op, 0, 0);
    EXPECT_EQ(CountUndoGroups(t), groups);
    node->selectedElement = saved;
    saved->flags |= PropCurrent;
    close(t);
}

TEST_F(FormulaEditTest, SettingAFunctionIsOneGroupAndUndoGivesTheLabelBack)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    select(t, node);
    const std::string before = text(t);
    EL* od = FindTermByName(FunctionList, "OD");
    ASSERT_TRUE(od);
    EditNodeFormula(t, 0, 0, reinterpret_cast<std::intptr_t>(od));
    EXPECT_EQ(CountUndoGroups(t), 1);
    EXPECT_NE(text(t), before);
    EXPECT_NE(text(t).find("OD"), std::string::npos);
    EXPECT_EQ(t->helpTerms[0], od);
    UndoTreeEdit(t);
    EXPECT_EQ(text(t), before);
    close(t);
}

TEST_F(FormulaEditTest, BracketAndConnectiveEditsUndoOneAtATime)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    select(t, node);
    std::vector<std::string> texts{text(t)};
    for (int id : {576, 571, 572, 574, 575}) {
        command(t, id);
        texts.push_back(text(t));
    }
    const int groups = CountUndoGroups(t);
    EXPECT_GE(groups, 4); // 571 on an and-joined pair may change nothing
    for (int i = 0; i < groups; ++i)
        command(t, 600);
    EXPECT_EQ(text(t), texts.front());
    close(t);
}

TEST_F(FormulaEditTest, FormulaBoxStaysAsChosenThroughNormalising)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    select(t, node);
    for (bool on : {true, false}) {
        SetFormulaBoxMode(node, t->treePane, on);
        EXPECT_EQ(InFormulaBoxMode(node), on);
        NormaliseNodeFormula(node, t->treePane);
        EXPECT_EQ(InFormulaBoxMode(node), on) << on;
        EXPECT_TRUE(node->selectedElement);
    }
    close(t);
}

TEST_F(FormulaEditTest, FormulaBoxKeysStepThroughTheElements)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    EditableNode* node = t->root->FirstChild();
    select(t, node);
    command(t, 576); // two elements under one operator
    WILD_PROP* second = node->selectedElement;
    ASSERT_TRUE(second->parent);
    SetFormulaBoxMode(node, t->treePane, true);
    SelectElement(node, t->treePane, second);
    EXPECT_EQ(FormulaKey(node, t->treePane, VK_UP), 1);
    EXPECT_EQ(node->selectedElement, second->parent);
    EXPECT_EQ(FormulaKey(node, t->treePane, VK_DOWN), 1);
    EXPECT_EQ(node->selectedElement, second->parent->firstChild);
    EXPECT_EQ(FormulaKey(node, t->treePane, VK_RIGHT), 1); // next in pre-order
    EXPECT_EQ(node->selectedElement, second);
    FormulaKey(node, t->treePane, VK_UP);
    EXPECT_EQ(FormulaKey(node, t->treePane, VK_NEXT), 1); // last descendant
    EXPECT_EQ(node->selectedElement, second);
    EXPECT_EQ(FormulaKey(node, t->treePane, VK_HOME), 1);
    EXPECT_EQ(node->selectedElement, node->spec->logic);
    // Switching the box off selects the deepest first descendant.
    SetFormulaBoxMode(node, t->treePane, false);
    EXPECT_EQ(node->selectedElement, second->parent->firstChild);
    close(t);
}
