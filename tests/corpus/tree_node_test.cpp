// The syntax-tree node: labels by id and by name, category changes that keep
// features, feature editing, copies, link records, label tests and the
// grammar check.
#include "tree_test_support.h"

#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/highlight_record.h"

namespace {

// Builds nodes from tree lines, or bare ones by hand, and checks how their labels, features, links
// and grammar check values are read and changed. A label is an array of codes ended by a 0:
// function, category and flags, then one slot for each kind of feature the category takes. A
// feature without a slot in the category goes to the node's extraFeatures list, so changing the
// category can move features between the two. Terms are looked up by name, so the names used here
// must exist in the sample grammar.
class TreeNodeLabels : public SampleGrammarTrees {
protected:
    static EL* feature(const char* name) { return FindTermByName(FeatureList, name); }
    // The lookup gives the general term type; the cast holds only because the terms in
    // CategoryList are CAT objects.
    static CAT* category(const char* name) { return static_cast<CAT*>(FindTermByName(CategoryList, name)); }
    // Names come in list order, each with a blank after it, so the tests can see order and
    // duplicates as well as presence.
    static std::string extras(const TreeNode* node)
    {
        std::string names;
        for (const TermCell* cell = node->extraFeatures; cell; cell = cell->next)
            names += std::string(cell->value->identifier) + " ";
        return names;
    }
};

TEST_F(TreeNodeLabels, FreshLabelNamesTheTermsZero)
{
    TreePtr node(TreeNode::NewCleared());
    node->CreateLabel();
    // A fresh label is not unset: it names real terms, those whose id equals the count and whose
    // name is "0".
    EXPECT_EQ(node->label[LabelFunctionField], static_cast<NodeLabel>(FunctionCount));
    EXPECT_EQ(node->label[LabelCategoryField], static_cast<NodeLabel>(CategoryCount));
    // The flag field is 1 although no flag is set, because a 0 would end the label there; the 0 at
    // index 3 is that end.
    EXPECT_EQ(node->label[LabelFlagField], 1u);
    EXPECT_EQ(node->label[3], 0u);
    EXPECT_STREQ(node->FunctionName(false), "0");
    EXPECT_STREQ(node->CategoryName(), "0");
}

TEST_F(TreeNodeLabels, CategoryOnANodeWithoutLabelLeavesTheFunctionUnset)
{
    TreePtr node(TreeNode::NewCleared());
    node->SetCategoryByName("NP");
    // Unlike CreateLabel, this leaves the function at NoValueId, which means unset and is not the
    // term "0".
    EXPECT_EQ(node->label[LabelFunctionField], NoValueId);
    EXPECT_EQ(node->label[LabelFlagField], 1u);
    EXPECT_STREQ(node->CategoryName(), "NP");
    // The slots count towards the length although no feature is set, since an empty slot holds
    // NoValueId and not the 0 that ends a label.
    EXPECT_EQ(NodeLabelLength(node->label), LabelFirstSlot + category("NP")->SlotCount());
}

TEST_F(TreeNodeLabels, CategoryChangeKeepsEveryFeature)
{
    TreePtr node = ReadTreeText("NPHD,N(com,sing,coordn)\n");
    node->SetCategoryByName("PRON"); // number and coordination slots, no noun type
    EXPECT_TRUE(node->FeatureSlotIsSet(feature("sing")));
    EXPECT_TRUE(node->FeatureSlotIsSet(feature("coordn")));
    EXPECT_EQ(extras(node.get()), "com ");
    // PRON has no slot for "com", so it moves to the extras, ahead of which the next change puts
    // "sing" and "coordn".
    node->SetCategoryByName("ART"); // only the article type slot: the slots go in front
    EXPECT_EQ(extras(node.get()), "sing coordn com ");
    // Back in N, all three features have slots again and move out of the extras, so the way there
    // and back loses nothing.
    node->SetCategoryByName("N");
    EXPECT_EQ(extras(node.get()), "");
    for (const char* name : {"com", "sing", "coordn"})
        EXPECT_TRUE(node->FeatureSlotIsSet(feature(name))) << name;
    EXPECT_STREQ(node->FunctionName(false), "NPHD");
}

TEST_F(TreeNodeLabels, TogglingSettingAndClearingFeatures)
{
    TreePtr node = ReadTreeText("NPHD,N\n");
    node->ToggleFeature(feature("plu"));
    EXPECT_TRUE(node->FeatureSlotIsSet(feature("plu")));
    node->ToggleFeature(feature("plu"));
    EXPECT_FALSE(node->FeatureSlotIsSet(feature("plu")));
    // Toggling must look in the extras too: the first call adds "wh" there, the second finds and
    // removes it.
    node->ToggleFeature(feature("wh")); // no slot in N: an extra feature, then gone again
    EXPECT_EQ(extras(node.get()), "wh ");
    node->ToggleFeature(feature("wh"));
    EXPECT_EQ(extras(node.get()), "");
    node->SetFeature(feature("wh"), 0);
    node->SetFeature(feature("wh"), 0); // no test for a duplicate
    EXPECT_EQ(extras(node.get()), "wh wh ");
    // Removes one cell for each call, so of two "wh" one is left.
    node->ClearFeature(feature("wh"), 0);
    EXPECT_EQ(extras(node.get()), "wh ");
    node->SetFeature(feature("sing"), 0);
    EXPECT_TRUE(node->FeatureSlotIsSet(feature("sing")));
    node->ClearFeature(feature("sing"), 0);
    // Number is the second slot of N, after the noun type, hence the + 1. Clearing writes
    // NoValueId; a 0 here would cut the label short.
    EXPECT_EQ(node->label[LabelFirstSlot + 1], NoValueId);
    // The second argument 1 has the feature treated as a pseudo-feature, which goes to the flag
    // field and neither to a slot nor to the extras; the calls above pass 0.
    node->SetFeature(PseudoFeatureArray[1], 1); // the pseudo-feature "ignore" as a flag bit
    EXPECT_EQ(node->FlagBits(), LabelBitIgnored);
    node->ClearFeature(PseudoFeatureArray[1], 1);
    EXPECT_EQ(node->FlagBits(), 0u);
}

TEST_F(TreeNodeLabels, CollectFeaturesGivesSlotsThenExtras)
{
    // "com" has a slot in N and "wh" has none, so the expected order shows slots before extras.
    TreePtr node = ReadTreeText("NPHD,N(com,wh)\n");
    TermCell* list = node->CollectFeatures(true);
    std::string names;
    for (TermCell* cell = list; cell; cell = cell->next)
        names += std::string(cell->value->identifier) + " ";
    // The cells are a new list made for the caller, who must free it.
    FreeTermCells(list);
    EXPECT_EQ(names, "com wh ");
    TreePtr extrasOnly = ReadTreeText("NPHD,N(wh)\n");
    list = extrasOnly->CollectFeatures(true);
    ASSERT_NE(list, nullptr); // extra features are collected even without a set slot
    EXPECT_STREQ(list->value->identifier, "wh");
    FreeTermCells(list);
}

TEST_F(TreeNodeLabels, LabelCodesReplaceTheLabelReusingItsBlock)
{
    TreePtr node = ReadTreeText("NPHD,N(com,sing)\n");
    NodeLabel* block = node->label;
    const NodeLabel shorter[] = {1, 2, 1, 0};
    // Three codes and the ending 0 fit into the block already there, so the pointer must stay the
    // same.
    node->SetLabelCodes(shorter);
    EXPECT_EQ(node->label, block);
    EXPECT_EQ(NodeLabelLength(node->label), 3);
    const NodeLabel longer[] = {1, 2, 1, 5, 6, 7, 8, 9, 0};
    // Eight codes before the ending 0, the last of them 9 at index 7. The pointer is not compared
    // here, since a longer label may need another block.
    node->SetLabelCodes(longer);
    EXPECT_EQ(NodeLabelLength(node->label), 8);
    EXPECT_EQ(node->label[7], 9u);
}

TEST_F(TreeNodeLabels, DiscontinuityOfCopies)
{
    TreePtr source = ReadTreeText("PU,CL\n MVB,V {look}\n");
    TreeNode* leaf = source->firstChild;
    leaf->SetDiscontinuity(5);
    leaf->SetDiscontinuity(0); // zero changes nothing
    EXPECT_EQ(leaf->Discontinuity(), 5);
    TreePtr label(TreeNode::NewCleared());
    // Copies the label alone: the word is left out, and a discontinuity of 5 becomes 1, whereas
    // CopySubtree below keeps the 5.
    label->InitCopy(leaf, true);
    EXPECT_EQ(label->Discontinuity(), 1);
    EXPECT_EQ(label->word, nullptr);
    TreePtr subtree(TreeNode::NewCleared());
    subtree->CopySubtree(source.get(), nullptr);
    ExpectConsistent(subtree.get());
    EXPECT_EQ(subtree->firstChild->Discontinuity(), 5);
    EXPECT_STREQ(subtree->firstChild->word->text, "look");
    // The copy has a word record of its own with the same text, so either tree can be changed or
    // deleted without the other.
    EXPECT_NE(subtree->firstChild->word, leaf->word);
}

TEST_F(TreeNodeLabels, LinkRecordSetters)
{
    TreePtr a(TreeNode::NewCleared());
    TreePtr b(TreeNode::NewCleared());
    a->SetDittoPart(1, 1);
    // Changes both nodes: b becomes part 2, and the length kept at a grows from 1 to 2.
    b->TakeNextDittoNumber(a.get());
    EXPECT_EQ(a->link->length, 2);
    EXPECT_EQ(b->link->position, 2);
    b->SetDittoHead(a.get());
    EXPECT_EQ(b->link->head, a.get());
    // A null head removes the whole link record, and with it b's position.
    b->SetDittoHead(nullptr);
    EXPECT_EQ(b->link, nullptr);
    // Set by hand so that the copy has a pointer to leave out: it takes position and length, but
    // not the links to other nodes.
    a->link->next = b.get();
    TreePtr copy(TreeNode::NewCleared());
    copy->CopyLinkRecord(a.get());
    EXPECT_EQ(copy->link->position, 1);
    EXPECT_EQ(copy->link->length, 2);
    EXPECT_EQ(copy->link->next, nullptr);
    EXPECT_EQ(copy->link->head, nullptr);
}

TEST_F(TreeNodeLabels, SameLabelIgnoresTheFunction)
{
    // a and b differ only in function, a and c only in the feature "sing". SameLabel therefore
    // accepts the first pair and refuses the second, while SameLabelOrProposition refuses a and b
    // as well.
    TreePtr a = ReadTreeText("SU,NP(wh)\n");
    TreePtr b = ReadTreeText("OD,NP(wh)\n");
    TreePtr c = ReadTreeText("SU,NP(wh,sing)\n");
    EXPECT_TRUE(a->SameLabel(b.get()));
    EXPECT_FALSE(a->SameLabelOrProposition(b.get()));
    EXPECT_FALSE(a->SameLabel(c.get()));
    TreePtr d = ReadTreeText("SU,NP(wh)\n");
    EXPECT_TRUE(a->SameLabelOrProposition(d.get()));
    TreePtr none1(TreeNode::NewCleared());
    TreePtr none2(TreeNode::NewCleared());
    EXPECT_TRUE(none1->SameLabel(none2.get()));
}

TEST_F(TreeNodeLabels, LabelAsAPattern)
{
    TreePtr pattern(TreeNode::NewCleared());
    // A pattern without a label matches any node. The tree read here is a temporary that lives
    // until the call has returned.
    EXPECT_TRUE(pattern->LabelMatchesPattern(ReadTreeText("SU,NP\n").get()));
    pattern->SetCategoryByName("NP");
    // An unset function asks for nothing, so both SU and OD pass. The "wh" of the second tree is
    // no obstacle either, because the pattern does not name it; only another category fails.
    pattern->label[LabelFunctionField] = NoValueId;
    EXPECT_TRUE(pattern->LabelMatchesPattern(ReadTreeText("SU,NP\n").get()));
    EXPECT_TRUE(pattern->LabelMatchesPattern(ReadTreeText("OD,NP(wh)\n").get()));
    EXPECT_FALSE(pattern->LabelMatchesPattern(ReadTreeText("SU,CL\n").get()));
}

TEST_F(TreeNodeLabels, GrammarCheckValues)
{
    // The check judges function and category as a pair: SU is linked to NP but not to V. An empty
    // function reads as the term "0" and gives 2, while an unknown name is unset and gives 1.
    struct Case {
        const char* line;
        int check;
    } cases[] = {
        {"SU,NP\n", 0},     // linked
        {"COOR,PUNC\n", 2}, // linked with the "!" mark
        {"SU,V\n", 1},      // not linked
        {",NP\n", 2},       // "0" is linked to every category, as if marked "!"
        {"XYZ,NP\n", 1},    // an unknown function is unset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TreePtr node = ReadTreeText(c.line);
        EXPECT_EQ(node->CheckGrammar(), c.check);
    }
}

TEST_F(TreeNodeLabels, SubtreeGrammarAndFlaggedNodes)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,V\n  NPHD,N {a}\n OD,NP\n  NPHD,N {b}\n");
    TreeNode* b = root->LastChild()->firstChild;
    // Takes the category away from leaf "b", which makes it the second faulty node beside "SU,V".
    b->SetCategory(nullptr, NoValueId);
    // The 1 is not a count of faults, since the searches below find two flagged nodes.
    EXPECT_EQ(root->CheckSubtreeGrammar(false), 1);
    EXPECT_EQ(root->CheckSubtreeGrammar(true), 8); // leaf "b" has no valid category
    // Run again without the stricter test, so that the searches below work on the values this form
    // leaves.
    root->CheckSubtreeGrammar(false);
    TreeNode* flagged = root->firstChild; // SU,V
    EXPECT_EQ(root->FindNextFlagged(root.get(), false, true), flagged);
    // The search goes on in tree order, past "a" and the sound "OD,NP", to leaf "b".
    EXPECT_EQ(flagged->FindNextFlagged(root.get(), false, true), root->LastChild()->firstChild);
    // The only flagged node: forward gives itself, backward none.
    root->LastChild()->firstChild->grammarCheck = 0;
    EXPECT_EQ(flagged->FindNextFlagged(root.get(), false, true), flagged);
    EXPECT_EQ(flagged->FindNextFlagged(root.get(), false, false), nullptr);
    TreePtr other = ReadTreeText("PU,CL\n");
    // The node is not in the tree of the root given, so there is nothing to find.
    EXPECT_EQ(flagged->FindNextFlagged(other.get(), false, true), nullptr);
}

TEST_F(TreeNodeLabels, DeleteChildrenOfALeafDoesNothing)
{
    TreePtr leaf = ReadTreeText("NPHD,N {a}\n");
    // A leaf has a word and no children; the call must leave the word alone.
    leaf->DeleteChildren();
    EXPECT_EQ(leaf->childCount, 0);
    EXPECT_STREQ(leaf->word->text, "a");
}

TEST_F(TreeNodeLabels, FunctionNameOfTheHighlightGroupTop)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP(coordn)\n  CJ,NP\n   NPHD,N {a}\n");
    TreeNode* coordination = root->firstChild;
    TreeNode* conjoin = coordination->firstChild;
    // The conjoin gets two records with masks 1 and 3, the coordination two of which only the
    // second is given a mask, 1. The two nodes thus share bit 1 and form one group, while the root
    // is given no record and stays outside.
    conjoin->highlight = new HighlightRecord;
    conjoin->highlight->mask = 1;
    conjoin->highlight->next = new HighlightRecord;
    coordination->highlight = new HighlightRecord;
    coordination->highlight->next = new HighlightRecord;
    coordination->highlight->next->mask = 1;
    conjoin->highlight->next->mask = 3;
    EXPECT_EQ(conjoin->FindMatchGroupTop(), coordination);
    // With true the name comes from the group's top, the coordination's "SU"; with false it is the
    // node's own "CJ".
    EXPECT_STREQ(conjoin->FunctionName(true), "SU");
    EXPECT_STREQ(conjoin->FunctionName(false), "CJ");
}

} // namespace
