// The sample's bracketed trees convert completely with the sample's table:
// no fault, no unknown label, every function linked with its category in the
// grammar, and the text read back by the corpus library's reader holds every
// node and every word in order, with no error box. The sample's tree text as
// the build makes it (sample/tools/convert_trees.py) holds one tree per
// sentence of each text, with the sentence's words and its sentence marker.
#include "corpus/text_lists.h"
#include "corpus/unit_marker.h"
#include "sample/sample_source.h"
#include "tools/penn_test_support.h"

#include <algorithm>
#include <filesystem>

namespace {

using PennSample = SampleGrammarTest;

TEST_F(PennSample, EveryTreeConvertsCompletelyAndReadsBack)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(VORLAN_SOURCE_DIR "/sample/source/trees"))
        if (entry.path().extension() == ".ptb")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    RoundTripTotals totals;
    std::vector<std::string> problems;
    for (const std::string& file : files)
        CheckFileRoundTrip(file, SampleTable(), totals, problems);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front();
    EXPECT_GT(totals.trees, 1000u);
    EXPECT_EQ(totals.messages, 0u);
    EXPECT_TRUE(errors_.boxes().empty()) << errors_.boxes().front().text;
    // A handful of rare shapes are left to the table's users; none is frequent.
    std::uint64_t unlinked = 0;
    for (const auto& [pair, count] : totals.unlinked)
        unlinked += count;
    EXPECT_LT(unlinked * 1000, totals.nodes) << "more than one node in a thousand has an unlinked function";
}

// Converting the sample twice gives the same bytes: with a fresh converter,
// and with one that has converted everything once already (its records are
// kept from tree to tree).
TEST_F(PennSample, ConvertingTwiceGivesIdenticalBytes)
{
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(VORLAN_SOURCE_DIR "/sample/source/trees"))
        if (entry.path().extension() == ".ptb") {
            std::string text;
            ASSERT_TRUE(penn::ReadWholeFile(entry.path().string(), text));
            texts.push_back(std::move(text));
        }
    ASSERT_FALSE(texts.empty());
    auto convert_all = [&](penn::FileConverter& converter) {
        std::string all;
        for (const std::string& text : texts) {
            OutputText out;
            converter.ConvertText(text, "sample", out.get());
            all += out.text();
        }
        return all;
    };
    auto sink = [](penn::MessageKind, const std::string&, int, const std::string&) {};
    penn::FileConverter first(SampleTable(), sink), second(SampleTable(), sink);
    const std::string once = convert_all(first);
    EXPECT_GT(once.size(), 100000u);
    EXPECT_EQ(convert_all(second), once);
    EXPECT_EQ(convert_all(first), once);
}

TEST_F(PennSample, TheTableNamesOnlyTermsOfTheGrammar)
{
    const std::vector<penn::MapFault> faults = penn::CheckTableNames(SampleTable());
    EXPECT_TRUE(SampleTable().Faults().empty()) << SampleTable().Faults().front().message;
    EXPECT_TRUE(faults.empty()) << faults.front().line << ": " << faults.front().message;
    // A misspelt name is found, with its line.
    const penn::MapTable wrong = TableOf("tag NN -> N(com)\n"
                                         "tag NNS -> NOUN(plu)\n"
                                         "func * * -> SUBJECT\n"
                                         "also NN -> (plural)\n"
                                         "entity U+03B1 alfa\n");
    std::vector<int> lines;
    for (const penn::MapFault& fault : penn::CheckTableNames(wrong))
        lines.push_back(fault.line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5}));
}

// The words of a tree's leaves in order, as the reader gives them.
std::vector<std::string> LeafWords(const TreeNode* root)
{
    std::vector<std::string> words;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        if (node->word)
            words.emplace_back(WordOutputText(node->word));
        std::vector<const TreeNode*> children;
        for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
            children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return words;
}

TEST_F(PennSample, TheBuiltTreeTextHoldsEverySentenceWithItsMarker)
{
#ifndef VORLAN_SAMPLE_TREES
    GTEST_SKIP() << "the build makes no sample tree text here (python3 missing)";
#else
    const std::vector<std::string> names = sample::TextFileNames();
    ASSERT_GT(names.size(), 30u);
    std::size_t sentences = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const sample::TextSource source = sample::ReadTextSource(sample::SourceFolder() + "/texts/" + name);
        ASSERT_TRUE(source.errors.empty()) << source.errors.front();
        std::string text;
        ASSERT_TRUE(
            penn::ReadWholeFile(std::string(VORLAN_SAMPLE_TREES) + "/" + source.code + ".trees", text));
        const std::vector<TreePtr> trees = ReadTreesText(text);
        std::size_t at = 0;
        for (const sample::Subtext& subtext : source.subtexts) {
            for (const sample::Sentence& sentence : subtext.sentences) {
                SCOPED_TRACE("sentence " + std::to_string(sentence.number));
                ASSERT_LT(at, trees.size()) << "fewer trees than sentences";
                const TreeNode* root = trees[at++].get();
                const std::string before = TextListString(root->textBefore);
                UnitMarker marker;
                EXPECT_EQ(ParseUnitMarker(before.c_str(), marker), 1) << before;
                EXPECT_EQ(marker.isX, 0);
                EXPECT_EQ(marker.unitNumber, sentence.number);
                EXPECT_EQ(marker.secondNumber, subtext.number);
                EXPECT_EQ(marker.letter, sentence.speaker ? sentence.speaker : ' ');
                EXPECT_EQ(LeafWords(root), sentence.words);
                ++sentences;
            }
        }
        EXPECT_EQ(at, trees.size()) << "more trees than sentences";
    }
    EXPECT_GT(sentences, 1900u);
    EXPECT_TRUE(errors_.boxes().empty()) << errors_.boxes().front().text;
#endif
}

} // namespace
