// A fragment leaf matched in corpus trees through the query node: the tree
// stage and the arrangements behind CQUERY::MatchTree, held to the
// brute-force matcher, the arrangements kept on the leaf until its next
// match, and the hand cases of candidates, pruning and arrangements.
#include "cquery_test_support.h"
#include "tree_stage_shapes.h"

#include "query/highlight_record.h"
#include "support/oracle_sample.h"

#include <string>
#include <vector>

namespace {

class CQueryMatch : public CQueryTest {
protected:
    void TearDown() override
    {
        TooManyArrangements = false;
        CQueryTest::TearDown();
    }

    // A leaf made and prepared under the query options.
    static QueryPtr PreparedLeaf(const char* text, int queryOptions)
    {
        SetNewQueryOptionWord(queryOptions);
        return MatchableFragmentLeaf(text);
    }

    // The leaf's count in the tree; the leaf's own fields must tell the same.
    static int Match(CQUERY* leaf, TreeNode* tree)
    {
        const int count = leaf->MatchTree(tree, ChainCorpusWords(tree));
        EXPECT_EQ(leaf->matchCount, count);
        EXPECT_EQ(leaf->arrangements != nullptr, count > 0);
        if (leaf->arrangements) {
            EXPECT_EQ(leaf->arrangements->leaf, leaf);
            EXPECT_EQ(leaf->arrangements->originNode, leaf->originNode);
            EXPECT_EQ(leaf->arrangements->topNode, leaf->topNode);
            EXPECT_NE(ArrangementAt(leaf->arrangements, count - 1), nullptr);
            EXPECT_EQ(ArrangementAt(leaf->arrangements, count), nullptr);
        }
        return count;
    }
};

// Every shape over every sentence of the sample: the leaf matches where the
// brute-force matcher finds an embedding, with as many arrangements.
TEST_F(CQueryMatch, LeafAgreesWithBruteForceOnEverySampleSentence)
{
    std::vector<TreePtr> owned = ConvertPennFiles(VORLAN_SOURCE_DIR "/sample/source/trees", ".ptb", 1);
    ASSERT_GT(owned.size(), 100u) << "the sample's trees were not read";
    const std::vector<TreeNode*> trees = OracleSample(TreesOf(owned));
    const std::vector<Shape> shapes = TreeStageShapes();
    ASSERT_GE(shapes.size(), 100u);
    int matchedShapes = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(::testing::Message()
                     << "fragment \"" << shape.fragment << "\" options " << shape.options);
        QueryPtr leaf = PreparedLeaf(shape.fragment, shape.options);
        ASSERT_TRUE(leaf) << "the leaf was not made";
        EXPECT_EQ(leaf->options & 63, static_cast<std::uint32_t>(shape.options & 63));
        matchedShapes += CountsAgreeWithBruteForce(leaf->workingCopy, static_cast<int>(leaf->options), trees,
                                                   [&](TreeNode* tree) { return Match(leaf.get(), tree); });
    }
    EXPECT_GE(matchedShapes, OracleSampleStep == 1 ? 60 : 40) << "most shapes occur in the sample";
}

// The cases of candidates, pruning and arrangements, through the leaf.
TEST_F(CQueryMatch, HandCasesCountThroughTheLeaf)
{
    const std::string coordination = kThreeConjoins;
    const std::string pair = "PU,NP(coordn)\n"
                             " CJ,NP\n"
                             "  NPHD,N(prop,sing) {Ann}\n"
                             " COOR,CONJUNC {and}\n"
                             " CJ,NP\n"
                             "  NPHD,N(prop,sing) {Bob}\n";
    const std::string many = FlatNounPhrase(28);
    const std::string tooMany = FlatNounPhrase(29);
    struct Case {
        const char* what;
        const char* fragment;
        const std::string tree;
        int queryOptions;
        int programWide;
        int count;
        bool tooMany;
    } cases[] = {
        {"one node, three candidates", "N\n", coordination, 1, 1, 3, false},
        {"siblings either order", "NP\n NP [N-]\n NP\n", pair, 1, 1, 2, false},
        {"siblings untested", "NP\n NP [N?]\n NP\n", pair, 1, 1, 4, false},
        {"one candidate each", "NP\n N :{Bob}\n", coordination, 1, 1, 1, false},
        {"no candidate", "NP\n N :{Dan}\n", coordination, 1, 1, 0, false},
        {"comma skipped", "CL\n NP\n AVP\n", kChasedSentence, 1 | 8, 8, 1, false},
        {"comma kept by the query", "CL\n NP\n AVP\n", kChasedSentence, 1, 8, 0, false},
        {"comma kept by the user", "CL\n NP\n AVP\n", kChasedSentence, 1 | 8, 0, 0, false},
        {"conjoins inherit", "#SU,NP\n", kNestedCoordination, 1, 1, 5, false},
        {"32 blocks", "NP\n N [N?]\n N\n", many, 1, 1, 28 * 28, false},
        {"a 34th block", "NP\n N [N?]\n N\n", tooMany, 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueryPtr leaf = PreparedLeaf(c.fragment, c.queryOptions);
        ASSERT_TRUE(leaf);
        SetNewQueryOptionWord(c.programWide);
        TreePtr tree = ReadTreeText(c.tree);
        TooManyArrangements = false;
        EXPECT_EQ(Match(leaf.get(), tree.get()), c.count);
        EXPECT_EQ(TooManyArrangements, c.tooMany);
        if (!c.tooMany) {
            EXPECT_EQ(MatchFragmentByBruteForce(leaf->workingCopy, tree.get(), c.queryOptions).count,
                      c.count);
        }
    }
}

// The arrangements stay on the leaf until its next match, which frees them;
// a leaf that cannot be matched answers 0 and keeps nothing.
TEST_F(CQueryMatch, ArrangementsLiveUntilTheNextMatch)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    TreePtr other = ReadTreeText(kNestedCoordination);
    QueryPtr leaf = PreparedLeaf("NP\n N\n", 1);
    ASSERT_TRUE(leaf);
    ASSERT_EQ(Match(leaf.get(), tree.get()), 3);
    // Each arrangement gives the fragment's nodes nodes of this tree.
    for (int k = 0; k < 3; ++k) {
        const ArrangementEntry* e = ArrangementAt(leaf->arrangements, k);
        EXPECT_EQ(e[1].node->parent, e[0].node);
        EXPECT_EQ(e[2].depth, WordEntryDepth);
        EXPECT_EQ(e[2].word, e[1].node->word);
    }
    // The highlights read them from the leaf.
    HighlightArrangementEntries(leaf->arrangements, 0, true, 0);
    const ArrangementEntry* first = ArrangementAt(leaf->arrangements, 0);
    ASSERT_NE(first[0].node->highlight, nullptr);
    EXPECT_NE(first[0].node->highlight->mask, 0u);
    FreeMatchRecords(tree.get());

    EXPECT_EQ(Match(leaf.get(), other.get()), 3);
    EXPECT_EQ(Match(leaf.get(), ReadTreeText("PU,CL\n VB,VP\n  MVB,V(intr,past) {left}\n").get()), 0);
    EXPECT_EQ(leaf->MatchTree(nullptr, nullptr), 0);
    EXPECT_EQ(leaf->arrangements, nullptr);

    // Not prepared: no order records, nothing to match.
    SetNewQueryOptionWord(1);
    QueryPtr unprepared = FragmentLeaf("NP\n N\n");
    ASSERT_TRUE(unprepared && unprepared->workingCopy);
    EXPECT_EQ(unprepared->MatchTree(tree.get(), ChainCorpusWords(tree.get())), 0);
    EXPECT_EQ(unprepared->arrangements, nullptr);
    // A leaf of another kind has no working copy.
    QueryPtr markup = Leaf(QueryMarkup, "<#>", nullptr, 0);
    EXPECT_EQ(markup->MatchTree(tree.get(), ChainCorpusWords(tree.get())), 0);
    EXPECT_EQ(markup->matchCount, 0);
}

// A copy of a matched leaf takes neither its arrangements nor its order
// records; prepared in its turn it finds the same matches, and either can
// go first without taking the other's arrangements along.
TEST_F(CQueryMatch, CopyOfAMatchedLeafOwnsNoneOfItsMatches)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    QueryPtr leaf = PreparedLeaf("CL\n NP\n", 1);
    ASSERT_TRUE(leaf);
    ASSERT_EQ(Match(leaf.get(), tree.get()), 2);
    QueryPtr copy(CQUERY::CopyConstruct(leaf.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->arrangements, nullptr);
    EXPECT_EQ(copy->orderRecords, nullptr);
    EXPECT_EQ(copy->matchCount, 0);
    ASSERT_EQ(CQUERY::PrepareLeavesForMatching(copy.get()), 1);
    EXPECT_EQ(Match(copy.get(), tree.get()), 2);
    EXPECT_NE(copy->arrangements, leaf->arrangements);
    const ArrangementEntry* theirs = ArrangementAt(leaf->arrangements, 1);
    const ArrangementEntry* ours = ArrangementAt(copy->arrangements, 1);
    EXPECT_EQ(theirs[1].node, ours[1].node) << "the same tree nodes, found in the same order";
    copy.reset();
    EXPECT_EQ(ArrangementAt(leaf->arrangements, 1)[1].node, theirs[1].node);
}

} // namespace
