// The matcher's tree stage against the brute-force matcher over the
// converted treebanks of the shared data folder (every fifth tree), for a
// spread of the fragment shapes. Skips when the folder is absent.
#include "query/tree_stage_shapes.h"

#include <cstdlib>

namespace {

std::string treebank_folder()
{
    const char* from = std::getenv("VORLAN_SHARED_DATA");
    return std::string(from && *from ? from : VORLAN_SHARED_DATA) + "/treebanks";
}

class TreeStageTreebank : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        saved_ = NewQueryOptionWord();
    }
    void TearDown() override
    {
        SetNewQueryOptionWord(saved_);
        SampleGrammarTrees::TearDown();
    }
    int saved_ = 0;
};

TEST_F(TreeStageTreebank, AgreesWithBruteForceOnEveryTree)
{
    if (!std::filesystem::exists(treebank_folder() + "/gum/const"))
        GTEST_SKIP() << "no treebanks in " << treebank_folder();
    std::vector<TreePtr> owned = ConvertPennFiles(treebank_folder() + "/gum/const", ".ptb", 5);
    for (TreePtr& t : ConvertPennFiles(treebank_folder() + "/craft", ".tree", 5))
        owned.push_back(std::move(t));
    const std::vector<TreeNode*> trees = TreesOf(owned);
    ASSERT_GT(trees.size(), 3000u);
    int matched = 0;
    EXPECT_GE(CheckTreeStageAgainstBruteForce(trees, &matched, 5), 20);
    EXPECT_GE(matched, 15);
}

} // namespace
