// The matcher's index stage over the converted treebanks of the shared data
// folder (every fifth tree, read once for the run): for fragments of every
// shape, the candidates hold every sentence the brute-force matcher accepts
// and index-only answers equal it. Skips when the folder is absent.
#include "query/fragment_shapes.h"

#include <cstdlib>

namespace {

std::string treebank_folder()
{
    const char* from = std::getenv("VORLAN_SHARED_DATA");
    return std::string(from && *from ? from : VORLAN_SHARED_DATA) + "/treebanks";
}

class IndexStageTreebank : public SampleGrammarTrees {
protected:
    static std::vector<TreePtr>& trees()
    {
        static std::vector<TreePtr> shared = [] {
            std::vector<TreePtr> all = ConvertPennFiles(treebank_folder() + "/gum/const", ".ptb", 5);
            std::vector<TreePtr> craft = ConvertPennFiles(treebank_folder() + "/craft", ".tree", 5);
            for (TreePtr& t : craft)
                all.push_back(std::move(t));
            return all;
        }();
        return shared;
    }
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

TEST_F(IndexStageTreebank, CandidatesHoldEveryMatchAndIndexOnlyAnswersAreExact)
{
    if (!std::filesystem::exists(treebank_folder() + "/gum/const"))
        GTEST_SKIP() << "no treebanks in " << treebank_folder();
    std::vector<TreeNode*> list;
    for (TreePtr& t : trees())
        list.push_back(t.get());
    ASSERT_GT(list.size(), 3000u);
    const ShapeTally tally = CheckShapesAgainstBruteForce(list);
    EXPECT_GE(tally.matched, 40);
    EXPECT_GE(tally.indexOnly, 5);
}

} // namespace
