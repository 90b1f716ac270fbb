// Fragment preparation: the search copy's derived link, structure and word
// bytes, node numbering, the order records, the default ignored bits, the
// match anchors and fragment equality.
#include "corpus/tree_test_support.h"

#include "core/charset_compare.h"
#include "query/fragment_compare.h"
#include "query/fragment_order.h"
#include "query/fragment_prep.h"
#include "query/node_logic.h"
#include "query/wild_prop.h"

#include <map>

namespace {

class FragmentPrep : public SampleGrammarTrees {
protected:
    static TreePtr fragment(const std::string& text) { return ReadTreeText(text, TreeModeFragment); }
    static TreePtr prepared(const std::string& text)
    {
        TreePtr source = fragment(text);
        return TreePtr(CopyFragmentForSearch(source.get()));
    }
    static TreeNode* child(TreeNode* node, int index)
    {
        TreeNode* c = node->firstChild;
        while (c && index-- > 0)
            c = c->nextSibling;
        return c;
    }
};

TEST_F(FragmentPrep, ParentAndChildGetRootLeafAndUnknownNextLink)
{
    TreePtr copy = prepared("CL [*,P,N+,L+,W+]\n NP\n");
    ASSERT_TRUE(copy);
    ExpectConsistent(copy.get());
    TreeNode* kid = copy->firstChild;
    ASSERT_NE(kid, nullptr);
    EXPECT_TRUE(kid->spec->structureByte & StructNotRoot);
    EXPECT_FALSE(kid->spec->structureByte & StructRoot);
    EXPECT_EQ(kid->spec->linkByte & LinkNextMask, LinkNextUnknown);
    // The root keeps only its focus mark: immediate parent, next link 0.
    EXPECT_EQ(copy->spec->linkByte, LinkReset | LinkOrigin);
    EXPECT_TRUE(copy->spec->structureByte & StructNotLeaf);
    EXPECT_FALSE(copy->spec->structureByte & StructLeaf);
    EXPECT_EQ(copy->spec->wordByte, WordNextUnknown);
    // Every leaf has a word record, chained, possibly without text.
    ASSERT_NE(kid->word, nullptr);
    EXPECT_EQ(kid->word->text, nullptr);
    EXPECT_EQ(kid->word->leaf, kid);
    EXPECT_EQ(kid->word->previous, nullptr);
    EXPECT_EQ(kid->word->next, nullptr);
}

TEST_F(FragmentPrep, RootRequiredLosesFirstAndLastConditions)
{
    TreePtr copy = prepared("CL [R+,f+,l-]\n NP\n");
    EXPECT_EQ(copy->spec->structureByte, StructRoot | StructNotLeaf);
    TreePtr open = prepared("CL [f+,l-]\n NP\n");
    EXPECT_EQ(open->spec->structureByte, StructFirst | StructNotLast | StructNotLeaf);
}

// Two sibling leaves with words under one parent: the next link of the first
// and whether the order of the two was settled (not last child, not first child).
TEST_F(FragmentPrep, SiblingLinksFollowTheWordLinkBetweenThem)
{
    struct Case {
        const char* first;  // codes of the first sibling
        const char* second; // codes of the second
        int next;           // the first's next link afterwards
        bool ordered;       // the order bits were set
        int parentFirst, parentSecond;
    } cases[] = {
        {"N?,W+", "", 4, true, 0, 0},
        {"N?,W", "", 0, true, 0, 0},
        {"N?,WP", "", 8, false, 0, 0},
        {"N?,W-", "", 12, false, 0, 0},
        {"N?", "", 20, false, 0, 0},
        {"NN", "", 12, false, 0, 0},
        {"N-,W+", "", 4, true, 0, 0},
        {"NP,W", "", 0, true, 0, 0},
        {"NP,WP", "", 8, false, 0, 0},
        // The words are consecutive: "after" tightens an adjacent link to
        // "after" without settling the order bits.
        {"NP,W+", "", 4, false, 0, 0},
        {"N+", "", 4, true, 0, 0},
        {"", "", 0, true, 0, 0},
        // Ancestor links: a known word link means different branches.
        {"P,N?,WP", "P", 16, false, 1, 1},
        {"P,N?", "P", 20, false, 1, 1},
        {"P,N+", "P", 4, true, 1, 1},
        // One immediate link under a link of 12 or less makes both immediate.
        {"P,N-", "", 12, false, 0, 0},
        {"P,N?,W+", "", 16, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        const std::string text = std::string("CL\n NP :{a} [") + c.first + "]\n NP :{b} [" + c.second + "]\n";
        TreePtr copy = prepared(text);
        TreeNode* a = child(copy.get(), 0);
        TreeNode* b = child(copy.get(), 1);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->spec->linkByte & LinkNextMask, c.next);
        EXPECT_EQ(a->spec->linkByte & LinkParentMask, c.parentFirst);
        EXPECT_EQ(b->spec->linkByte & LinkParentMask, c.parentSecond);
        EXPECT_EQ((a->spec->structureByte & StructNotLast) != 0, c.ordered);
        EXPECT_EQ((b->spec->structureByte & StructNotFirst) != 0, c.ordered);
        EXPECT_EQ(b->spec->linkByte & LinkNextMask, LinkNextUnknown);
    }
}

TEST_F(FragmentPrep, TighteningReadsTheRightmostWordOfTheNode)
{
    // a is followed by b, the second NP's leftmost word, with link "after":
    // the adjacent link tightens to "after".
    TreePtr copy = prepared("CL\n NP :{a} [NP,W+]\n NP\n  N :{b}\n");
    EXPECT_EQ(child(copy.get(), 0)->spec->linkByte & LinkNextMask, LinkNextAfter);
    // Here the first NP's rightmost word is x, whose link is unknown: the
    // link of a, inside the node, does not count.
    TreePtr inner = prepared("CL\n NP [NP]\n  N :{a} [W+]\n  N :{x}\n NP\n  N :{b}\n");
    EXPECT_EQ(child(inner.get(), 0)->spec->linkByte & LinkNextMask, LinkNextAdjacent);
    // With "immediately after" between the boundary words, "before or
    // after" (12) becomes 0 through the derivation itself.
    TreePtr tight = prepared("CL\n NP [N-]\n  N :{a} [W]\n NP\n  N :{b}\n");
    EXPECT_EQ(child(tight.get(), 0)->spec->linkByte & LinkNextMask, 0);
}

TEST_F(FragmentPrep, ConsecutiveWordsAreNotLastAndNotFirst)
{
    struct Case {
        const char* codes;
        bool linked;
    } cases[] = {{"W", true}, {"W+", true}, {"WP", false}, {"W-", false}, {"W?", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        TreePtr copy = prepared(std::string("CL\n NP :{a} [N?,") + c.codes + "]\n NP :{b}\n");
        TreeNode* a = child(copy.get(), 0);
        TreeNode* b = child(copy.get(), 1);
        EXPECT_EQ((a->spec->wordByte & WordNotLast) != 0, c.linked);
        EXPECT_EQ((b->spec->wordByte & WordNotFirst) != 0, c.linked);
        EXPECT_FALSE(a->spec->wordByte & WordLast);
        EXPECT_FALSE(b->spec->wordByte & WordFirst);
    }
    // A "last word" condition contradicted by the link gives way.
    TreePtr copy = prepared("CL\n NP :{a} [W+,lw+]\n NP :{b} [fw+]\n");
    EXPECT_EQ(child(copy.get(), 0)->spec->wordByte & (WordLast | WordNotLast), WordNotLast);
    EXPECT_EQ(child(copy.get(), 1)->spec->wordByte & (WordFirst | WordNotFirst), WordNotFirst);
}

TEST_F(FragmentPrep, LogicIsExpandedIntoLabelPatterns)
{
    TreePtr copy = prepared("SU,NP\n (N | PRON) :{dog}\n");
    ASSERT_NE(copy->spec->logic, nullptr);
    // The set-form lists are gone: every leaf alternative holds a pattern.
    std::vector<const WILD_PROP*> leaves;
    std::vector<const ABSTREE*> stack{copy->firstChild->spec->logic};
    while (!stack.empty()) {
        const ABSTREE* node = stack.back();
        stack.pop_back();
        if (!node->firstChild)
            leaves.push_back(static_cast<const WILD_PROP*>(node));
        for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling)
            stack.push_back(c);
    }
    ASSERT_EQ(leaves.size(), 2u);
    for (const WILD_PROP* leaf : leaves) {
        EXPECT_NE(leaf->pattern, nullptr);
        EXPECT_EQ(leaf->categories, nullptr);
    }
    // The source fragment is left as it was.
    TreePtr source = fragment("SU,NP\n (N | PRON) :{dog}\n");
    TreePtr again(CopyFragmentForSearch(source.get()));
    EXPECT_EQ(source->spec->structureByte, 0);
    EXPECT_NE(again->spec->structureByte, 0);
}

TEST_F(FragmentPrep, NodesAreNumberedBySiblingGroupsDepthFirst)
{
    struct Case {
        const char* text;
        std::map<std::string, int> numbers; // by the node's word
        int highest;
    } cases[] = {
        {"R\n A\n  A1 :{A1}\n  A2 :{A2}\n B\n  B1 :{B1}\n", {{"A1", 3}, {"A2", 4}, {"B1", 5}}, 5},
        {"R\n A\n  A1\n   A11 :{A11}\n B\n  B1 :{B1}\n", {{"A11", 4}, {"B1", 5}}, 5},
        {"R :{R}\n", {{"R", 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TreePtr f = fragment(c.text);
        EXPECT_EQ(NumberFragmentNodes(f.get()), c.highest);
        std::map<std::string, int> seen;
        std::vector<TreeNode*> stack{f.get()};
        while (!stack.empty()) {
            TreeNode* n = stack.back();
            stack.pop_back();
            if (n->word && n->word->text)
                seen[n->word->text] = n->number;
            for (TreeNode* k = n->firstChild; k; k = k->nextSibling)
                stack.push_back(k);
        }
        for (const auto& [word, number] : c.numbers)
            EXPECT_EQ(seen[word], number) << word;
    }
    TreePtr f = fragment("R\n A\n  A1\n  A2\n B\n  B1\n");
    NumberFragmentNodes(f.get());
    EXPECT_EQ(f->number, 0);
    EXPECT_EQ(child(f.get(), 0)->number, 1);
    EXPECT_EQ(child(f.get(), 1)->number, 2);
}

TEST_F(FragmentPrep, OrderPutsSelectiveNodesFirstAndWordsLastInWordOrder)
{
    TreePtr copy = prepared("CL\n NP [N+]\n  N :{dog}\n NP\n  N\n");
    int total = 0, nodes = 0;
    OrderRecord* records = OrderFragmentNodes(copy.get(), &total, &nodes, 0);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(nodes, 5);
    EXPECT_EQ(total, 7);
    for (int i = 0; i + 1 < nodes; ++i)
        EXPECT_GE(records[i].score, records[i + 1].score) << i;
    for (int i = 0; i < nodes; ++i) {
        ASSERT_EQ(records[i].kind, OrderKindNode);
        EXPECT_EQ(records[i].reserved, 0u);
        const TreeNode* n = records[i].node();
        ASSERT_NE(n, nullptr);
        const int expected = ScoreNodeSpec(n->spec) + (n->word && n->word->text ? 10 : 0);
        EXPECT_EQ(records[i].score, expected);
    }
    // Ties keep the node numbers' order.
    for (int i = 0; i + 1 < nodes; ++i)
        if (records[i].score == records[i + 1].score) {
            EXPECT_LT(records[i].node()->number, records[i + 1].node()->number);
        }
    // Words follow in word order: dog first, then the second N's empty word.
    ASSERT_EQ(records[5].kind, OrderKindWord);
    EXPECT_STREQ(records[5].word()->text, "dog");
    EXPECT_EQ(records[6].word()->text, nullptr);
    EXPECT_EQ(records[5].word()->next, records[6].word());
    // The word's pattern was compiled under the options given.
    EXPECT_NE(records[5].word()->pattern, nullptr);
    EXPECT_EQ(records[5].word()->patternOptions, 0);
    FreeOrderRecords(records);

    // Asked again under case sensitivity, the same fragment orders the same
    // way and its pattern is recompiled for the new options, which leave the
    // global setting as it was.
    const std::uint8_t saved = ComparisonOptions;
    records = OrderFragmentNodes(copy.get(), &total, &nodes, 1);
    EXPECT_EQ(ComparisonOptions, saved);
    EXPECT_EQ(records[5].word()->patternOptions, 1);
    FreeOrderRecords(records);
}

TEST_F(FragmentPrep, WordScoresComeFromTheLeafsWordByte)
{
    struct Case {
        const char* codes;
        int score;
    } cases[] = {{"W", 0}, {"W+", -4}, {"W-", -12}, {"W?", -16}, {"W,fw+,lw+", 8}, {"W+,fw-,lw-", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        TreePtr f = fragment(std::string("N :{a} [") + c.codes + "]\n");
        EXPECT_EQ(ScoreFragmentWord(f->word), c.score);
    }
    WordRecord bare{};
    EXPECT_EQ(ScoreFragmentWord(&bare), 0);
}

TEST_F(FragmentPrep, DefaultIgnoredBitsGoOnlyWhereTheFragmentLeftThemOpen)
{
    struct Case {
        const char* text;
        int rootOption, childOption;
    } cases[] = {
        {"CL [R+]\n NP\n", 0, 2}, // a required root that may have children keeps its open pair
        {"CL\n NP [I+]\n", 0, 1}, // an explicit pair stays
        {"CL [R+,L+]\n", 2, -1},  // a leaf required at the root takes the default
        {"CL\n", 0, -1},          // an open root alone is left
        {"CL [R-]\n NP [L+]\n", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TreePtr f = fragment(c.text);
        ApplyDefaultIgnoredBitsToFragment(f.get(), OptionNotIgnored);
        EXPECT_EQ(f->spec->optionByte & 3, c.rootOption);
        if (c.childOption >= 0) {
            EXPECT_EQ(f->firstChild->spec->optionByte & 3, c.childOption);
        }
    }
}

TEST_F(FragmentPrep, AnchorsAreTheOriginAndTheRunOfMarkedSiblings)
{
    TreePtr f = fragment("CL\n NP\n NP [*]\n VP [*]\n AJP\n");
    TreeNode *origin = nullptr, *top = nullptr;
    FindFragmentAnchors(f.get(), &origin, &top);
    EXPECT_EQ(origin, child(f.get(), 1));
    EXPECT_EQ(top, child(f.get(), 2));
    TreePtr plain = fragment("CL\n NP\n");
    FindFragmentAnchors(plain.get(), &origin, &top);
    EXPECT_EQ(origin, plain.get());
    EXPECT_EQ(top, plain.get());
    EXPECT_TRUE(plain->spec->linkByte & LinkOrigin);
    ClearLinkBitsInSubtree(f.get(), LinkOrigin);
    EXPECT_EQ(FindFirstFlaggedNode(f.get(), LinkOrigin), nullptr);
}

TEST_F(FragmentPrep, EqualFragmentsIgnoreConditionsTheirShapeDecides)
{
    struct Case {
        const char* a;
        const char* b;
        bool strict;
        bool equal;
    } cases[] = {
        // The last-child bit beside next link 0 is implied either way.
        {"CL\n NP [l-]\n VP\n", "CL\n NP\n VP\n", true, true},
        {"CL\n NP [N-,l-]\n VP\n", "CL\n NP [N-]\n VP\n", true, false},
        {"CL\n NP [N-]\n VP\n", "CL\n NP [N-]\n VP\n", true, true},
        {"CL\n NP\n VP [f-]\n", "CL\n NP\n VP\n", true, true},
        {"CL\n NP [*]\n", "CL\n NP\n", true, false},
        {"CL\n NP [*]\n", "CL\n NP\n", false, true},
        {"CL\n NP :{dog}\n", "CL\n NP :{dog}\n", true, true},
        {"CL\n NP :{dog}\n", "CL\n NP :{cat}\n", true, false},
        {"CL\n NP :{dog}\n", "CL\n NP\n", true, false},
        {"CL\n NP\n", "CL\n VP\n", true, false},
        {"CL\n NP\n", "CL\n NP\n VP\n", true, false},
        {"CL\n NP [I+]\n", "CL\n NP [I-]\n", true, false},
        {"CL\n NP [P]\n", "CL\n NP\n", true, false},
        {"CL [R+]\n", "CL\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "--\n" + c.b);
        TreePtr a = fragment(c.a);
        TreePtr b = fragment(c.b);
        EXPECT_EQ(FragmentsEqual(a.get(), b.get(), c.strict), c.equal);
        EXPECT_EQ(FragmentsEqual(b.get(), a.get(), c.strict), c.equal);
    }
}

TEST_F(FragmentPrep, WordTextAndInexactLogicAreFound)
{
    EXPECT_TRUE(FragmentHasWordText(fragment("CL\n NP\n  N :{dog}\n").get()));
    EXPECT_FALSE(FragmentHasWordText(fragment("CL\n NP\n  N\n").get()));
    TreePtr copy = prepared("CL\n NP\n");
    EXPECT_FALSE(FragmentHasWordText(copy.get())); // a word record without text
    TreePtr loose = fragment("NP\n");
    UpdateNodeLogicFlags(loose->spec);
    EXPECT_TRUE(NodeLogicHasInexactLeaf(loose.get()));
    // Every childless element marked Exact: nothing inexact is left.
    TreePtr exact = fragment("(NP | VP)\n");
    EXPECT_TRUE(NodeLogicHasInexactLeaf(exact.get()));
    MarkLeafExact(exact->spec->logic);
    EXPECT_FALSE(NodeLogicHasInexactLeaf(exact.get()));
    EXPECT_FALSE(exact->spec->logic->formFlags & WildFormExact); // the "or" above them is left
    MarkLeafExact(nullptr);
    TreeNode none;
    none.Clear();
    EXPECT_FALSE(NodeLogicHasInexactLeaf(&none));
}

} // namespace
