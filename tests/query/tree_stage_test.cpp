// The matcher's tree stage on hand-made trees: what each node test, each
// gathering path and each pruning relation lets through, checked by the
// number of arrangements and against the brute-force matcher.
#include "tree_stage_support.h"

#include <cstring>

namespace {

class TreeStage : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        saved_ = NewQueryOptionWord();
    }
    void TearDown() override
    {
        SetNewQueryOptionWord(saved_);
        TooManyArrangements = false;
        SampleGrammarTrees::TearDown();
    }
    int saved_ = 0;
};

TreeNode* find_word_leaf(TreeNode* node, const char* text)
{
    if (node->word && node->word->text && std::strcmp(node->word->text, text) == 0)
        return node;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (TreeNode* found = find_word_leaf(child, text))
            return found;
    return nullptr;
}

// Each relation the pruning and the enumeration apply, by the number of
// matches; the brute-force matcher must agree on every case.
TEST_F(TreeStage, EveryRelationGivesTheMatchesItAllows)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    struct Case {
        const char* fragment;
        int options;
        int count;
    } cases[] = {
        {"NP\n", 1, 4},
        {"N\n", 1, 3},                                        // one node, three candidates
        {"CL\n NP\n", 1, 2},                                  // parent to child
        {"CL\n N [P]\n", 1, 3},                               // ancestor link: N anywhere below
        {"NP\n N :{dog}\n", 1, 1},                            // a word prunes its leaf and the parent
        {"NP\n N :{*}\n", 1, 3},                              //
        {"NP\n NP [N-]\n CONJUNC\n", 1, 2},                   // either order around "and"
        {"NP\n NP [N-]\n NP\n", 1, 2},                        // link 12: a then b, b then a
        {"NP\n NP [N?]\n NP\n", 1, 4},                        // link 20: one node may stand for both
        {"NP\n NP [N+]\n NP\n", 1, 1},                        // link 4: after
        {"NP\n NP [NP]\n CONJUNC\n", 1, 2},                   // link 8: just before or just after
        {"CL\n NP [NN]\n NP\n", 1, 2},                        // link 16: neither above the other
        {"#SU,NP\n", 1, 3},                                   // the coordination and both conjoins
        {"SU,NP\n", 1, 1},                                    //
        {"CL\n NP [L-,f+]\n", 1, 1},                          // first child
        {"CL\n AVP [l+]\n", 1, 0},                            // last child: a full stop follows
        {"CL\n AVP [l+]\n", 1 | 8, 1},                        // unless punctuation is skipped
        {"CL\n NP :{*} [N]\n AVP\n", 1, 0},                   // link 8: the comma stands between
        {"CL\n NP [N]\n AVP\n", 1 | 8, 1},                    //
        {"CL\n NP\n AVP\n", 1, 0},                            // link 0
        {"CL\n NP\n AVP\n", 1 | 8, 1},                        //
        {"CL\n AVP\n NP\n", 1 | 8, 0},                        //
        {"CL\n VP :{chased} [W+]\n AVP :{today}\n", 1, 0},    // next link 0: the object stands between
        {"CL\n VP :{chased} [N+,W+]\n AVP :{today}\n", 1, 1}, // after, and the words after
        {"CL\n AVP :{today} [W+]\n VP :{chased}\n", 1, 0},    // words in the wrong order
        {"CL\n NP :{Ann} [N-,W-]\n NP :{dog}\n", 1, 1},       // a word may lie below a node
        {"CL\n NP :{Ann} [N-,W-,L+]\n NP :{dog}\n", 1, 0},    // but not below a required leaf
        {"CL\n NP [P,N?]\n  N :{Ann}\n NP [P]\n  N :{Bob}\n", 1, 1},
        {"NP [R+]\n", 1, 0},                    // a root is a clause here
        {"CL [R+]\n NP\n", 1, 2},               //
        {"VP\n V :{chased}\n", 1, 1},           //
        {"NP\n ART :{the}\n N :{cat}\n", 1, 0}, // a word nobody has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        SetNewQueryOptionWord(c.options);
        PreparedFragment f(c.fragment, c.options);
        EXPECT_EQ(CountArrangements(f, tree.get(), c.options), c.count);
        EXPECT_FALSE(TooManyArrangements);
        EXPECT_EQ(MatchFragmentByBruteForce(f.root(), tree.get(), c.options).count, c.count);
    }
}

// Next link 0 across a punctuation sibling: it is passed over only when
// the query asks for skipping and the user's options name punctuation.
TEST_F(TreeStage, PunctuationBreaksImmediateSiblingsUnlessBothAskForSkipping)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    struct Case {
        int query;
        int programWide;
        bool matches;
    } cases[] = {
        {1 | 8, 8, true}, {1, 8, false}, {1, 0, false}, {1 | 8, 0, false}, {1 | 8, 16 | 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "query " << c.query << " program-wide " << c.programWide);
        SetNewQueryOptionWord(c.programWide);
        PreparedFragment f("CL\n NP\n AVP\n", c.query);
        ASSERT_EQ(f.node(1)->spec->linkByte & LinkNextMask, 0);
        EXPECT_EQ(MatchCandidatesOnly(f, tree.get(), c.query) == 1, c.matches);
        EXPECT_EQ(CountArrangements(f, tree.get(), c.query), c.matches ? 1 : 0);
    }
}

// A conjoin two coordination levels below the node whose function it
// takes gets a cell of depth 2 beside the cells of the levels between.
TEST_F(TreeStage, ConjoinTwoLevelsDownInheritsWithDepthTwo)
{
    TreePtr tree = ReadTreeText(kNestedCoordination);
    PreparedFragment f("#SU,NP\n");
    ASSERT_EQ(MatchCandidatesOnly(f, tree.get(), 1), 1);
    TreeNode* ann = find_word_leaf(tree.get(), "Ann");
    ASSERT_NE(ann, nullptr);
    TreeNode* inner = ann->parent; // CJ,NP two levels below SU,NP
    int depthOfInner = -1;
    int cells = 0;
    for (const MatchCandidate* cell = f.root()->spec->candidates; cell; cell = cell->next, ++cells)
        if (cell->node == inner)
            depthOfInner = cell->depth;
    EXPECT_EQ(depthOfInner, 2);
    // SU,NP itself, the middle CJ,NP (depth 1), the three inner conjoins.
    EXPECT_EQ(cells, 5);
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 5);
    EXPECT_EQ(MatchFragmentByBruteForce(f.root(), tree.get(), 1).count, 5);
}

// Last child passes a node followed only by siblings in material the query
// does not search; a query that searches both kinds of material does not.
TEST_F(TreeStage, LastChildPassesOverUnsearchedMaterial)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    TreeNode* stop = find_word_leaf(tree.get(), ".");
    ASSERT_NE(stop, nullptr);
    stop->ignored = 1;
    SetNewQueryOptionWord(1);
    PreparedFragment f("CL\n AVP [l+]\n");
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 1);
    EXPECT_EQ(CountArrangements(f, tree.get(), 3), 0);
    TreeNode* avp = find_word_leaf(tree.get(), "today")->parent;
    EXPECT_EQ(FragmentNodeMatches(f.root()->firstChild, avp, nullptr), 0); // MatcherMask 3 still
}

// Required leaves are gathered from the chain of words only; an empty leaf
// is in no chain and is never a candidate.
TEST_F(TreeStage, RequiredLeafIsGatheredFromTheWords)
{
    TreePtr tree = ReadTreeText("PU,NP\n"
                                " DT,ART(def) {the}\n"
                                " NPHD,N(com,sing)\n"
                                " NPHD,N(com,sing) {dog}\n");
    PreparedFragment leaf("N [L+]\n");
    ASSERT_EQ(MatchCandidatesOnly(leaf, tree.get(), 1), 1);
    int cells = 0;
    for (const MatchCandidate* cell = leaf.root()->spec->candidates; cell; cell = cell->next, ++cells)
        EXPECT_NE(cell->node->word, nullptr);
    EXPECT_EQ(cells, 1);
    EXPECT_EQ(CountArrangements(leaf, tree.get(), 1), 1);
    EXPECT_EQ(MatchFragmentByBruteForce(leaf.root(), tree.get(), 1).count, 1);
}

// The pairwise relations of two single candidates, by table.
TEST_F(TreeStage, NextLinkHoldsByCode)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    SetNewQueryOptionWord(8);
    MatcherMask = 1 | 8;
    TreeNode* su = tree->firstChild;
    TreeNode* vp = su->nextSibling;
    TreeNode* od = vp->nextSibling;
    TreeNode* comma = od->nextSibling;
    TreeNode* avp = comma->nextSibling;
    TreeNode* ann = su->firstChild;
    struct Case {
        std::uint8_t code;
        TreeNode* y;
        TreeNode* x;
        bool holds;
    } cases[] = {
        {0, vp, su, true},    {0, od, su, false},    {0, avp, od, true} /* comma skipped */,
        {0, su, vp, false},   {4, od, su, true},     {4, su, od, false},
        {8, su, vp, true},    {8, vp, su, true},     {8, avp, su, false},
        {12, su, avp, true},  {12, ann, avp, false}, {16, ann, avp, true},
        {16, ann, su, false}, {20, ann, su, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << int(c.code));
        RelationCode = c.code;
        EXPECT_EQ(NextLinkHolds(c.y, c.x), c.holds);
    }
    MatcherMask = 1;
    RelationCode = 0;
    EXPECT_FALSE(NextLinkHolds(avp, od)) << "without skipping the comma breaks the link";
    EXPECT_FALSE(AnyChainPairHolds(vp, vp, NextLinkHolds)) << "one node never stands for both";
}

} // namespace
