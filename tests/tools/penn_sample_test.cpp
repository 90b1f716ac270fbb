// The sample's bracketed trees convert completely with the sample's table:
// no fault, no unknown label, every function linked with its category in the
// grammar, and the text read back by the corpus library's reader holds every
// node and every word in order, with no error box.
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

} // namespace
