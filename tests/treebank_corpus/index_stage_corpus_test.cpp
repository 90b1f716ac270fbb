// The matcher's index stage on the benchmark corpus with its own indexes:
// for fragments of every shape, the candidates hold every sentence of every
// fifth tree that the brute-force matcher accepts, and index-only answers
// equal it on those trees.
#include "query/built_corpus.h"
#include "query/fragment_shapes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every shape is answered soundly on these trees: no shape is set aside.
const std::set<std::string> kLookupGaps = {};

TEST(IndexStageOnBenchmarkCorpus, CandidatesHoldEveryMatchAndIndexOnlyAnswersAreExact)
{
    const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
    const std::string path = folder ? folder : VORLAN_BENCH_CORPUS;
    BuiltCorpus corpus;
    std::string why;
    if (!std::filesystem::exists(std::filesystem::path(path) / "vorlan3.ini"))
        GTEST_SKIP() << "no benchmark corpus in " << path << " (the treebanks are absent)";
    const int savedOptions = NewQueryOptionWord();
    ASSERT_TRUE(corpus.Open(path, 5, why)) << why;
    ASSERT_GT(corpus.trees.size(), 5000u);
    const ShapeTally tally = CheckShapesAgainstBruteForce(corpus.TreeList(), &corpus.positions, kLookupGaps);
    EXPECT_GE(tally.matched, 40);
    EXPECT_GE(tally.indexOnly, 2);
    SetNewQueryOptionWord(savedOptions);
}

} // namespace
