// tidy_tree_test.cpp: Tidy Tree's rules on small trees of the sample grammar,
// one or more fixtures per rule: the label a node has after the tidy; the
// command in an editor (changed mark, nothing in a viewer); and a grammar
// without the comparison slots leaves the tree untouched.
#include "tree_window_fixture.h"

#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/label_text.h"
#include "treewin/tidy_tree.h"

#include <cstring>

namespace {

// Gives the label as one string, so that a feature can be looked for with find().
std::string label_of(TreeNode* node)
{
    char text[512] = {};
    node->LabelText(text, sizeof text, CopyLabelMask, 500, AllSlots);
    return text;
}

} // namespace

class TidyTreeTest : public TreeWindowProgram {};

TEST_F(TidyTreeTest, EachRuleOnItsFixtureTree)
{
    // The path holds child indexes from 0, starting at the root: {} is the root itself and {1, 0}
    // the first child of its second child. A null has or lacks skips that check. The path only
    // refers to its list, which lives as long as the cases array, so the loop takes each case by
    // reference.
    struct Case {
        const char* rule;
        const char* tree;
        std::initializer_list<int> path; // the node to look at
        const char* has;                 // a feature it has afterwards
        const char* lacks;               // one it no longer has (or none)
    };
    // Some trees appear twice with different paths, because one tidy touches several nodes: in the
    // coordination tree the root gets "coordn" and the conjunction at {1} gets "coord".
    const Case cases[] = {
        {"coordination",
         "PU,CL\n CJ,CL\n  SU,NP\n   NPHD,PRON(pers) {he}\n COOR,CONJUNC {and}\n CJ,CL\n  SU,NP\n   "
         "NPHD,PRON(pers) {she}\n",
         {},
         "coordn",
         nullptr},
        {"coordn without conjoins goes",
         "PU,CL(coordn)\n SU,NP\n  NPHD,PRON(pers) {he}\n",
         {},
         nullptr,
         "coordn"},
        {"long pause", "PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n HESIT,PAUSE {<,,>}\n", {1}, "long", nullptr},
        {"short pause", "PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n HESIT,PAUSE {<,>}\n", {1}, "short", nullptr},
        {"coordinating conjunction",
         "PU,CL\n CJ,CL\n  SU,NP\n   NPHD,PRON(pers) {he}\n COOR,CONJUNC {and}\n CJ,CL\n  SU,NP\n   "
         "NPHD,PRON(pers) {she}\n",
         {1},
         "coord",
         nullptr},
        {"genitive NP", "PU,CL\n SU,NP\n  NPHD,N(prop,sing) {John}\n  GM,GENM {'s}\n", {0}, "genv", nullptr},
        {"NP without head", "PU,CL\n SU,NP\n  DT,DTP\n   DTCE,ART(def) {the}\n", {0}, "incomp", nullptr},
        {"vocative",
         "PU,CL\n DEFUNC,NP\n  NPHD,N(prop,sing) {John}\n SU,NP\n  NPHD,PRON(pers) {he}\n",
         {0},
         "voc",
         nullptr},
        {"monotransitive VP",
         "PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n VB,VP\n  MVB,V(pres) {plays}\n OD,NP\n  NPHD,PRON(pers) "
         "{it}\n",
         {1},
         "montr",
         nullptr},
        {"the verb too",
         "PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n VB,VP\n  MVB,V(pres) {plays}\n OD,NP\n  NPHD,PRON(pers) "
         "{it}\n",
         {1, 0},
         "montr",
         nullptr},
        {"main clause",
         "PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n VB,VP\n  MVB,V(pres) {plays}\n",
         {},
         "main",
         nullptr},
        {"dependent clause",
         "PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n VB,VP\n  MVB,V(pres) {says}\n OD,CL\n  SU,NP\n   "
         "NPHD,PRON(pers) {she}\n  VB,VP\n   MVB,V(pres) {plays}\n",
         {2},
         "depend",
         nullptr},
        {"clause without subject", "PU,CL\n VB,VP\n  MVB,V(pres) {go}\n", {}, "-su", nullptr},
        {"adverb without features",
         "PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n A,AVP\n  AVHD,ADV {now}\n",
         {1, 0},
         "ge",
         nullptr},
    };
    for (const Case& c : cases) {
        TreeNode* root = tree(c.tree);
        ASSERT_TRUE(root) << c.rule;
        // The node is fetched before the tidy and read after it, so the check depends on the tidy
        // changing nodes in place rather than replacing them.
        TreeNode* node = child(root, c.path);
        ASSERT_TRUE(node) << c.rule;
        TidyTreeNodes(root);
        const std::string label = label_of(node);
        // The search matches any part of the label, so "coord" is found in "coordn" too. A new
        // case should name a feature that the node's other features do not contain.
        if (c.has) {
            EXPECT_NE(label.find(c.has), std::string::npos) << c.rule << ": " << label;
        }
        if (c.lacks) {
            EXPECT_EQ(label.find(c.lacks), std::string::npos) << c.rule << ": " << label;
        }
    }
}

// A length feature already on the label wins over the word: "long" turns <,> into <,,>. Without
// such a feature the word decides, as the two pause cases above show.
TEST_F(TidyTreeTest, APauseWordFollowsItsLength)
{
    TreeNode* root = tree("PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n HESIT,PAUSE(long) {<,>}\n");
    TidyTreeNodes(root);
    EXPECT_STREQ(child(root, {1})->word->text, "<,,>");
}

TEST_F(TidyTreeTest, ATidyThatChangedSomethingSetsChangedAndAViewerIsLeftAlone)
{
    HWND window = open_spy(tree("PU,CL\n SU,NP\n  NPHD,PRON(pers) {he}\n VB,VP\n  MVB,V(pres) {plays}\n"));
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_TRUE(t);
    const std::string before = TreeTextOf(t->root);
    SendMessage(window, WM_COMMAND, 802, 0); // a viewer looks the node up instead
    EXPECT_EQ(TreeTextOf(t->root), before);
    EXPECT_EQ(t->changed, 0);
    // Clearing the lock turns the same window into an editor, so the same command on the same tree
    // now tidies it.
    t->locked = 0;
    SendMessage(window, WM_COMMAND, 802, 0);
    EXPECT_NE(TreeTextOf(t->root), before);
    EXPECT_EQ(t->changed, 1);
    EXPECT_EQ(t->undo, nullptr); // a tidy records no undo
    // Tidied again, nothing changes.
    t->changed = 0;
    // The mark was cleared by hand, so a value of 1 after this command could come only from the
    // second tidy.
    SendMessage(window, WM_COMMAND, 802, 0);
    EXPECT_EQ(t->changed, 0);
    // The lock taken off above is put back, leaving the window a viewer again.
    t->locked = 1;
}

TEST_F(TidyTreeTest, AGrammarWithoutComparisonSlotsLeavesTheTreeUntouched)
{
    // The rules must be available to begin with, or finding them unavailable after the renaming
    // would prove nothing.
    ASSERT_TRUE(TidyRulesAvailable());
    FCLASS* comp = static_cast<FCLASS*>(FindTermByName(ClassList, "comp"));
    ASSERT_TRUE(comp);
    char saved[16];
    std::memcpy(saved, comp->identifier, sizeof saved);
    // The rules find their class by name, so renaming it is enough to make them unavailable. The
    // new name takes 7 bytes with its terminator, well within the 16 saved, so copying those back
    // restores all that was overwritten.
    std::snprintf(comp->identifier, sizeof comp->identifier, "zzcomp");
    // This tree has a "coordn" without conjoins, which a working tidy removes, so unchanged text
    // shows that no rule ran.
    TreeNode* root = tree("PU,CL(coordn)\n SU,NP\n  NPHD,PRON(pers) {he}\n VB,VP\n  MVB,V(pres) {plays}\n");
    const std::string before = TreeTextOf(root);
    EXPECT_FALSE(TidyRulesAvailable());
    EXPECT_FALSE(TidyTreeNodes(root));
    // The grammar is shared state, so the name goes back before the test ends. Use only EXPECT
    // between the renaming and this line: a failing ASSERT would return early and leave the class
    // renamed.
    std::memcpy(comp->identifier, saved, sizeof saved);
    EXPECT_EQ(TreeTextOf(root), before);
}
