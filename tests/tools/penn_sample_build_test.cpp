// The converted sample, built into the sample corpus: the corpus tree file of
// every text holds the trees of the text's converted tree text, sentence for
// sentence, with their labels, features, words and sentence markers, so that
// nothing the conversion made is lost or moved by the build.
#include "sample/sample_source.h"
#include "tools/penn_test_support.h"

#include <algorithm>
#include <filesystem>

namespace {

using PennSampleBuild = SampleGrammarTest;

TEST_F(PennSampleBuild, TheCorpusHoldsEveryConvertedTreeAtItsSentence)
{
#if !defined(VORLAN_SAMPLE_TREES) || !defined(VORLAN_SAMPLE_CORPUS)
    GTEST_SKIP() << "the build makes no sample corpus here (python3 or the corpus builder missing)";
#else
    std::vector<std::filesystem::path> converted;
    for (const auto& entry : std::filesystem::directory_iterator(VORLAN_SAMPLE_TREES))
        if (entry.path().extension() == ".trees")
            converted.push_back(entry.path());
    std::sort(converted.begin(), converted.end());
    const std::vector<std::string> names = sample::TextFileNames();
    ASSERT_EQ(converted.size(), names.size());
    std::size_t sentences = 0;
    for (const std::string& name : names)
        sentences += sample::ReadTextSource(sample::SourceFolder() + "/texts/" + name).Sentences().size();

    std::size_t trees = 0;
    for (const std::filesystem::path& path : converted) {
        const std::string code = path.stem().string();
        SCOPED_TRACE(code);
        std::string text, built_text;
        ASSERT_TRUE(penn::ReadWholeFile(path.string(), text));
        // The builder names a text's tree file after its code, in the corpus's
        // "trees" folder.
        ASSERT_TRUE(
            penn::ReadWholeFile(std::string(VORLAN_SAMPLE_CORPUS) + "/trees/" + code + ".COR", built_text));
        const std::vector<TreePtr> expected = ReadTreesText(text);
        const std::vector<TreePtr> built = ReadTreesText(built_text);
        ASSERT_EQ(built.size(), expected.size());
        for (std::size_t n = 0; n < built.size(); ++n) {
            std::string why;
            EXPECT_TRUE(SameTree(built[n].get(), expected[n].get(), &why)) << "sentence " << n + 1 << "\n"
                                                                           << why;
        }
        trees += built.size();
    }
    EXPECT_EQ(trees, sentences);
    EXPECT_GT(trees, 1900u);
    EXPECT_TRUE(errors_.boxes().empty()) << errors_.boxes().front().text;
#endif
}

} // namespace
