// The match on the compact record over the benchmark corpus: for fragments
// made from the labels and words of the converted treebanks and written by
// hand, over every sentence, wherever the matcher answers, it answers the
// count the leaf's match gives on the loaded tree, with no overflow; and it
// answers nearly every tree of the fragments it covers, sibling groups and
// the other sibling links, first and last conditions and inheriting conjoins
// included.
#include "treebank_corpus_support.h"

#include "query/compact_match_support.h"

#include "corpus/tree_loader.h"

#include <cstdio>
#include <cstdlib>

namespace {

using TreebankCompactMatch = TreebankCorpusTest;

TEST_F(TreebankCompactMatch, EveryAnswerOverEverySentenceIsTheLeafsCount)
{
    const int saved = NewQueryOptionWord();
    // The fragments from every 40th sentence.
    std::vector<TreePtr> sample;
    {
        CorpusFileState loading;
        int seen = 0;
        for (int t = 0; t < TotalTexts; ++t)
            for (std::uint32_t n = 1;; ++n) {
                WordRecord* first = nullptr;
                TreePtr tree(LoadTreeAtPosition(first, MakeSentencePosition(static_cast<std::uint32_t>(t), n),
                                                nullptr, 0, loading));
                if (!tree)
                    break;
                if (seen++ % 40 == 0)
                    sample.push_back(std::move(tree));
            }
        CloseCorpusFiles(loading);
    }
    std::vector<TreeNode*> trees;
    for (const TreePtr& tree : sample)
        trees.push_back(tree.get());
    const std::vector<std::pair<std::string, int>> generated = FragmentsFromTrees(trees);
    std::vector<std::pair<std::string, int>> fragments = generated;
    for (const auto& [text, options] : kCompactMatchFragments)
        fragments.emplace_back(text, options);
    for (const char* text : {"VP\n NP [P]\n", "NP\n ART :{the}\n", "CL\n VP\n  V :{'s}\n"})
        fragments.emplace_back(text, 1);
    for (const auto& fragment : LinkShapeFragments())
        fragments.push_back(fragment);
    CompactMatchCheck check(fragments);
    ASSERT_GE(check.WithMatcher(), 20);

    int tested = 0;
    const int seen = ForEachCorpusTreeRecord(
        [](int) { return true; },
        [&check](TreeNode* tree, CompactTreeFile* file, const std::vector<CompactNodeView>& nodes) {
            check.Tree(file, nodes, tree);
        },
        tested);
    SetNewQueryOptionWord(saved);
    EXPECT_EQ(check.wrong, 0);
    ASSERT_GT(tested, seen - seen / 20) << "the corpus has compact records";
    check.ExpectAnswered(generated, tested, 95);
    check.ExpectAnswered(TreeGroupFragments(), tested, 90);
    // Branches between descendants of every clause count up fast: a three
    // of them declines a fifth of the trees as near the store's limit.
    check.ExpectAnswered(LinkShapeFragments(), tested, 80);
    EXPECT_GE(check.Matching(), 50);
}

} // namespace
