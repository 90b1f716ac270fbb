// The tree stage against the brute-force matcher over every sentence of the
// sample's trees (a fixed sample of them in the sanitizer build), for
// fragments of every shape.
#include "tree_stage_shapes.h"

#include "support/oracle_sample.h"

namespace {

class TreeStageSample : public SampleGrammarTrees {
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

TEST_F(TreeStageSample, AgreesWithBruteForceOnEverySentence)
{
    std::vector<TreePtr> owned = ConvertPennFiles(VORLAN_SOURCE_DIR "/sample/source/trees", ".ptb", 1);
    ASSERT_GT(owned.size(), 100u) << "the sample's trees were not read";
    const std::vector<TreeNode*> trees = OracleSample(TreesOf(owned));
    int matched = 0;
    EXPECT_GE(CheckTreeStageAgainstBruteForce(trees, &matched), 100);
    EXPECT_GE(matched, OracleSampleStep == 1 ? 60 : 40) << "most shapes occur in the sample";
}

} // namespace
