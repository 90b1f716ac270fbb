// Fragment leaves matched, as the search matches them, in trees loaded from
// the benchmark corpus's own files: for a spread of fragment shapes every
// leaf agrees with the brute-force matcher on whether and how often it
// matches each tree.
#include "treebank_corpus_support.h"

#include "query/cquery_test_support.h"
#include "query/tree_stage_shapes.h"

#include "corpus/tree_loader.h"

#include <iterator>
#include <vector>

namespace {

// Every `step`-th sentence of the corpus, loaded through its offset.
std::vector<TreePtr> load_sentences(int step)
{
    std::vector<TreePtr> trees;
    CorpusFileState state;
    int seen = 0;
    for (int t = 0; t < TotalTexts; ++t) {
        for (std::uint32_t n = 1;; ++n) {
            WordRecord* first = nullptr;
            TreeNode* tree = LoadTreeAtPosition(first, MakeSentencePosition(static_cast<std::uint32_t>(t), n),
                                                nullptr, 0, state);
            if (!tree)
                break;
            if (seen++ % step == 0)
                trees.emplace_back(tree);
            else
                TreeNode::DeleteTree(tree);
        }
    }
    CloseCorpusFiles(state);
    return trees;
}

using TreebankFragmentLeaves = TreebankCorpusTest;

TEST_F(TreebankFragmentLeaves, AgreeWithBruteForceOnTheCorpusTrees)
{
    const int savedOptions = NewQueryOptionWord();
    std::vector<TreePtr> trees = load_sentences(8);
    ASSERT_GT(trees.size(), 3000u);
    const std::vector<TreeNode*> loaded = TreesOf(trees);
    const std::vector<Shape> shapes = TreeStageShapes(5);
    ASSERT_GE(shapes.size(), 20u);
    int matchedShapes = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(::testing::Message()
                     << "fragment \"" << shape.fragment << "\" options " << shape.options);
        SetNewQueryOptionWord(shape.options);
        QueryPtr leaf = MatchableFragmentLeaf(shape.fragment);
        ASSERT_TRUE(leaf) << "the leaf was not made";
        matchedShapes += CountsAgreeWithBruteForce(
            leaf->workingCopy, static_cast<int>(leaf->options), loaded,
            [&](TreeNode* tree) { return leaf->MatchTree(tree, ChainCorpusWords(tree)); });
    }
    TooManyArrangements = false;
    SetNewQueryOptionWord(savedOptions);
    EXPECT_GE(matchedShapes, 15);
    EXPECT_TRUE(errors_.boxes().empty());
}

} // namespace
