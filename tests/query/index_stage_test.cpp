// The index stage of the fragment matcher: which nodes may coincide, repeat
// counts, the decision whether the index answers alone, the lookups of words,
// and, over the sample's trees with an index that scans them, candidates
// that never lose a sentence the brute-force matcher accepts.
#include "corpus/tree_test_support.h"

#include "core/charset_compare.h"
#include "corpus/hitset.h"
#include "corpus/user_options.h"
#include "query/fragment_prep.h"
#include "query/fragment_shapes.h"
#include "query/index_stage.h"
#include "query/matcher_state.h"
#include "support/fragment_oracle.h"
#include "support/tree_index_double.h"

#include <filesystem>
#include <set>

namespace {

class IndexStage : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        savedOptions_ = NewQueryOptionWord();
        savedMask_ = MatcherMask;
        savedComparison_ = ComparisonOptions;
    }
    void TearDown() override
    {
        SetNewQueryOptionWord(savedOptions_);
        MatcherMask = savedMask_;
        ComparisonOptions = savedComparison_;
        SampleGrammarTrees::TearDown();
    }
    static TreePtr fragment(const std::string& text) { return ReadTreeText(text, TreeModeFragment); }
    static TreePtr prepared(const std::string& text)
    {
        TreePtr source = fragment(text);
        return TreePtr(CopyFragmentForSearch(source.get()));
    }
    static std::vector<TreeNode*> preorder(TreeNode* node)
    {
        std::vector<TreeNode*> out{node};
        for (TreeNode* c = node->firstChild; c; c = c->nextSibling) {
            std::vector<TreeNode*> below = preorder(c);
            out.insert(out.end(), below.begin(), below.end());
        }
        return out;
    }
    static std::vector<std::uint32_t> run(TreeNode* f, int options, int candidateMode,
                                          std::uint32_t* countOut = nullptr)
    {
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = CollectFragmentCandidates(f, count, total, options, nullptr, candidateMode);
        std::vector<std::uint32_t> positions = TreeIndexDouble::Positions(set);
        EXPECT_EQ(positions.size(), count);
        DeleteHitSet(set);
        if (countOut)
            *countOut = count;
        return positions;
    }

    int savedOptions_ = 0;
    std::uint8_t savedMask_ = 0;
    std::uint8_t savedComparison_ = 0;
};

TEST_F(IndexStage, SiblingPathsMayOrMayNotMeetOneCorpusNode)
{
    struct Case {
        std::vector<const char*> links; // codes of each sibling but the last
        int from, to;
        bool may;
    } cases[] = {
        {{"", "NP"}, 0, 2, true},  // one step forward, one back
        {{"", "N+"}, 0, 2, false}, // forward only
        {{"NP"}, 0, 1, false},     // adjacent and distinct
        {{"N-"}, 0, 1, false},     // either order, still distinct
        {{"N-", ""}, 0, 2, true},  // a wide link on the way
        {{"NN", "N+"}, 0, 2, true},
        {{"N+", "NP"}, 0, 2, true},      // after, then one back
        {{"N+", "", "NP"}, 0, 3, false}, // two forward, one back
        {{"NP", "NP"}, 0, 2, true},      // one step there and back again
        {{"NP", "NP", "NP"}, 0, 3, true},
        {{"N?"}, 0, 1, true},       // no test between them
        {{"", "", ""}, 1, 1, true}, // a node and itself
    };
    for (const Case& c : cases) {
        std::string text = "CL\n";
        std::string trace;
        for (const char* link : c.links) {
            text += std::string(" NP [") + link + "]\n";
            trace += std::string(*link ? link : "0") + " ";
        }
        text += " NP\n";
        SCOPED_TRACE(trace + std::to_string(c.from) + "-" + std::to_string(c.to));
        TreePtr f = fragment(text);
        std::vector<TreeNode*> nodes = preorder(f.get());
        EXPECT_EQ(MayCoincide(nodes[1 + c.from], nodes[1 + c.to]), c.may);
        EXPECT_EQ(MayCoincide(nodes[1 + c.to], nodes[1 + c.from]), c.may);
    }
    TreePtr f = fragment("CL\n NP\n");
    EXPECT_FALSE(MayCoincide(f.get(), nullptr));
    EXPECT_FALSE(MayCoincide(f.get(), f->firstChild)); // a parent and its child
}

TEST_F(IndexStage, DepthsBelowTheCommonAncestor)
{
    struct Case {
        const char* text;
        int a, b; // pre-order numbers
        bool compatible;
    } cases[] = {
        {"CL\n NP\n  N\n", 0, 2, false},                  // a node and its grandchild
        {"CL\n NP\n  N\n VP\n  V\n", 2, 4, true},         // cousins at one depth
        {"CL\n NP\n  N\n VP\n", 2, 3, false},             // different depths, fixed links
        {"CL\n NP\n  N\n VP [P]\n", 2, 3, true},          // the shallow one may sink
        {"CL\n NP [P]\n  N\n VP\n", 2, 3, false},         // the deep one may only sink further
        {"CL\n NP [#]\n  N\n VP\n  V [P]\n", 2, 4, true}, // both stretch
        {"CL\n NP\n VP\n", 1, 2, true},                   // siblings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TreePtr f = fragment(c.text);
        std::vector<TreeNode*> nodes = preorder(f.get());
        TreeNode* common = nullptr;
        EXPECT_EQ(DepthsCompatible(nodes[c.a], nodes[c.b], &common), c.compatible);
        EXPECT_NE(common, nullptr);
    }
}

TEST_F(IndexStage, RepeatedPatternsRaiseTheCountOfOneNode)
{
    struct Case {
        const char* text;
        std::vector<int> counts; // repeat counts of the root's children
    } cases[] = {
        {"CL\n NP\n NP\n", {0, 2}},
        {"CL\n NP [N-]\n AJP [N-]\n NP\n", {1, 1, 1}}, // the two may coincide
        {"CL\n NP\n NP\n NP\n", {0, 0, 3}},
        // Each neighbour differs, but the first and the third may meet: the
        // count stays at what is sure.
        {"CL\n NP [NP]\n NP [NP]\n NP\n", {0, 2, 1}},
        {"CL\n NP\n SU,NP\n", {2, 1}}, // SU,NP is an NP too
        {"CL\n NP [N?]\n NP\n", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TreePtr f = prepared(c.text);
        CountRepeatedNodePatterns(f.get());
        CountRepeatedNodePatterns(f.get()); // asked twice, counted once
        std::vector<int> counts;
        for (TreeNode* k = f->firstChild; k; k = k->nextSibling)
            counts.push_back(static_cast<int>(k->spec->repeatCount));
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(IndexStage, TwoNounPhraseSiblingsKeepOnlySentencesWithTwo)
{
    std::vector<TreePtr> trees;
    for (const char* text : {"PU,CL\n SU,NP\n  NPHD,N(com,sing) {dogs}\n VB,VP\n  MVB,V(intr,pres) {bark}\n",
                             "PU,CL\n SU,NP\n  NPHD,N(com,sing) {dogs}\n VB,VP\n  MVB,V(montr,pres) {chase}\n"
                             " OD,NP\n  NPHD,N(com,sing) {cats}\n",
                             "PU,NP\n NPHD,N(com,sing) {cats}\n"})
        trees.push_back(ReadTreeText(text));
    TreeIndexDouble index({trees[0].get(), trees[1].get(), trees[2].get()});
    TreePtr f = prepared("CL\n NP\n NP\n");
    EXPECT_EQ(run(f.get(), 1, 1), (std::vector<std::uint32_t>{2}));
    // Only the second NP was looked up, once, with the clause.
    int nodeLookups = 0;
    for (const IndexCall& call : index.calls)
        nodeLookups += call.kind == IndexKindNodeAndWord;
    EXPECT_EQ(nodeLookups, 2);
    // Without candidate mode no count is raised: every sentence with a
    // clause and an NP stays a candidate.
    TreePtr again = prepared("CL\n NP\n NP\n");
    EXPECT_EQ(run(again.get(), 1, 0), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(IndexStage, WordsAreLookedUpByTheirKind)
{
    TreePtr tree = ReadTreeText("PU,NP\n DT,ART(def) {the}\n NPHD,N(com,sing) {dog}\n");
    TreeIndexDouble index({tree.get()});
    struct Case {
        const char* fragment;
        int kind;
        int maskBits; // besides the material
    } cases[] = {
        {"N :{*}\n", IndexKindNodeAndWord, IndexMaskWithWord},
        {"N :{dog}\n", IndexKindFragmentNode, 0}, // a single node is a required leaf? no: see below
        {"NP\n N :{dog}\n", IndexKindFragmentNode, 0},
        {"NP\n N :{dog} [L-]\n", IndexKindWord, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        TreePtr f = prepared(c.fragment);
        TreeNode* leaf = f.get();
        while (leaf->firstChild)
            leaf = leaf->firstChild;
        leaf->spec->structureByte = static_cast<std::uint8_t>(
            (leaf->spec->structureByte & ~(StructLeaf | StructNotLeaf)) |
            (std::string(c.fragment).find("L-") == std::string::npos ? StructLeaf : StructNotLeaf));
        index.calls.clear();
        MatcherMask = 1;
        SearchIndexForWord(leaf->word);
        ASSERT_FALSE(index.calls.empty());
        EXPECT_EQ(index.calls[0].kind, c.kind);
        EXPECT_EQ(index.calls[0].mask, 1 | c.maskBits);
        DeleteHitSet(NodeHits);
        NodeHits = nullptr;
    }
}

TEST_F(IndexStage, BareNodesAnswerAllSentencesOnlyWhenAlone)
{
    std::vector<TreePtr> trees;
    for (const char* text : {"PU,NP\n NPHD,N(com,sing) {cats}\n", "PU,AJP\n AJHD,ADJ(ge) {fine}\n"})
        trees.push_back(ReadTreeText(text));
    TreeIndexDouble index({trees[0].get(), trees[1].get()});
    TreePtr bare(TreeNode::NewCleared());
    bare->ParseFragmentLine("", true);
    TreePtr one(CopyFragmentForSearch(bare.get()));
    EXPECT_EQ(CountNonIndexNodes(one.get()), 0);
    EXPECT_TRUE(FragmentIsIndexOnly(one.get()));
    EXPECT_EQ(run(one.get(), 1, 0), (std::vector<std::uint32_t>{1, 2}));
    // Without the lexical node index the open leaf pair still counts, but a
    // required leaf no longer answers alone.
    index.ldbIndex = false;
    EXPECT_TRUE(FragmentIsIndexOnly(one.get()));
    one->spec->structureByte = StructLeaf;
    EXPECT_FALSE(FragmentIsIndexOnly(one.get()));
    index.ldbIndex = true;
    EXPECT_TRUE(FragmentIsIndexOnly(one.get()));
    // Two bare nodes: the index cannot tell how they stand.
    TreePtr two(TreeNode::NewCleared());
    two->ParseFragmentLine("", true);
    TreeNode* kid = TreeNode::NewCleared();
    kid->ParseFragmentLine("", true);
    two->InsertChild(kid, nullptr, nullptr);
    TreePtr twoCopy(CopyFragmentForSearch(two.get()));
    EXPECT_FALSE(FragmentIsIndexOnly(twoCopy.get()));
    EXPECT_EQ(run(twoCopy.get(), 1, 1), (std::vector<std::uint32_t>{1, 2}));
    // A node no sentence has stops the walk with nothing.
    TreePtr none = prepared("CL\n NP\n");
    std::uint32_t count = 99;
    EXPECT_TRUE(run(none.get(), 1, 1, &count).empty());
    EXPECT_EQ(count, 0u);
}

// ---------------------------------------------------------------------------
// Against the brute-force matcher over the sample's trees

std::vector<TreePtr> SampleTrees()
{
    return ConvertPennFiles(VORLAN_SOURCE_DIR "/sample/source/trees", ".ptb", 1);
}

TEST_F(IndexStage, CandidatesHoldEveryMatchAndIndexOnlyAnswersAreExact)
{
    std::vector<TreePtr> owned = SampleTrees();
    ASSERT_GT(owned.size(), 100u) << "the sample's trees were not read";
    std::vector<TreeNode*> trees;
    for (TreePtr& t : owned)
        trees.push_back(t.get());
    const ShapeTally tally = CheckShapesAgainstBruteForce(trees);
    EXPECT_GE(tally.matched, 40) << "most shapes occur in the sample";
    EXPECT_GE(tally.indexOnly, 5) << "some shapes are answered by the index alone";
}

} // namespace
