// The two treebanks of the shared data folder convert with the
// sample's table into trees that the corpus library's reader reads with no
// error box, each holding every token of its brackets in order and as many
// nodes as its constituents and preterminals, less the dropped empty elements
// and the constituents they leave empty. Skips when the folder is absent.
#include "tools/penn_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

std::string treebank_folder()
{
    const char* from = std::getenv("VORLAN_SHARED_DATA");
    return std::string(from && *from ? from : VORLAN_SHARED_DATA) + "/treebanks";
}

std::vector<std::string> files_in(const std::string& folder, const char* extension)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == extension)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

using PennTreebank = SampleGrammarTest;

TEST_F(PennTreebank, EveryTreebankOfTheDataFolderConvertsAndReadsBackWhole)
{
    const std::string folder = treebank_folder();
    std::vector<std::string> files = files_in(folder + "/gum/const", ".ptb");
    const std::vector<std::string> craft = files_in(folder + "/craft", ".tree");
    if (files.empty() || craft.empty())
        GTEST_SKIP() << "no treebanks in " << folder << " (gum/const/*.ptb and craft/*.tree)";
    files.insert(files.end(), craft.begin(), craft.end());

    RoundTripTotals totals;
    std::vector<std::string> problems;
    for (const std::string& file : files)
        CheckFileRoundTrip(file, SampleTable(), totals, problems);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front();
    EXPECT_TRUE(errors_.boxes().empty()) << errors_.boxes().front().text;
    EXPECT_GT(totals.trees, 30000u);
    EXPECT_GT(totals.words, 850000u);
    std::uint64_t unlinked = 0;
    for (const auto& [pair, count] : totals.unlinked)
        unlinked += count;
    EXPECT_LT(unlinked * 1000, totals.nodes) << "more than one node in a thousand has an unlinked function";
}

} // namespace
