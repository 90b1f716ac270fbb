// The benchmark corpus's compact tree files: every sentence loaded through
// them equals, field for field, the tree read from its tree file.
#include "treebank_corpus_support.h"

#include "corpus/tree_deep_outline.h"

namespace {

using TreebankCompactTrees = TreebankCorpusTest;

TEST_F(TreebankCompactTrees, EverySentenceEqualsItsTreeReadFromText)
{
    long served = 0;
    int failures = 0;
    const long sentences = CompareEverySentenceWithItsText(
        served, [&](int t, int n, const std::string& got, const std::string& expected) {
            if (++failures <= 3)
                ADD_FAILURE() << "text " << t << " sentence " << n << "\nloaded:\n"
                              << got << "\nread:\n"
                              << expected;
        });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(sentences, 30000);
    EXPECT_EQ(served, sentences) << "every tree has its record";
}

} // namespace
