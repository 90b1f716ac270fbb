// The search's prefilter on the benchmark corpus: for fragments of every
// shape, over every other sentence of the converted treebanks, a tree whose
// compact record a prefilter rejects is one its leaf does not match, and
// the leaves of rare words are rejected somewhere.
#include "treebank_corpus_support.h"

#include "query/tree_prefilter_support.h"

#include "corpus/tree_loader.h"

namespace {

using TreebankPrefilter = TreebankCorpusTest;

TEST_F(TreebankPrefilter, RejectsOnlyTreesTheLeafDoesNotMatch)
{
    const int saved = NewQueryOptionWord();
    PrefilterCheck check(PrefilterShapes());
    int tested = 0;
    const int seen = ForEachCorpusTreeRecord(
        [](int seen_before) { return seen_before % 2 == 0; },
        [&check](TreeNode* tree, CompactTreeFile* file, const std::vector<CompactNodeView>& nodes) {
            check.Tree(file, nodes, tree);
        },
        tested);
    SetNewQueryOptionWord(saved);
    EXPECT_EQ(check.unsound, 0);
    ASSERT_GT(tested, seen / 2 - seen / 20) << "the corpus has compact records";
    for (const char* fragment : {"CL\n VP\n  V :{'s}\n", "V :{is}\n", "AUX :{did}\n", "N [D+]\n"}) {
        SCOPED_TRACE(fragment);
        const PrefilterCheck::Entry* entry = check.Find(fragment);
        ASSERT_NE(entry, nullptr);
        EXPECT_GT(entry->rejected, tested / 2);
    }
    EXPECT_GT(check.Rejected(), tested * 10);
}

} // namespace
