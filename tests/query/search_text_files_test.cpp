// The search's per-text files across searches: a second search over the same
// texts opens none of their files again, and a text replaced on disk between
// two searches is searched as it stands.
#include "corpus/pertext_fixture.h"
#include "query/search_manager_test_support.h"

#include "corpus/compact_tree_file.h"
#include "corpus/text_file_cache.h"
#include "corpus/tree_cache.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

namespace {

// Tally of opens of the per-text corpus files. `counting_open` raises it, `SetUp` zeroes it once
// the fixture files are written, and the test compares its value before and after a search, so a
// search served from files already open leaves it unchanged.
int CorpusFileOpens = 0;

// Put in the file call table as `open_file`, it passes each call on to `OpenStream`, so opens
// behave as usual while being counted. The extension match is case-sensitive and needs at least
// one character before the dot.
std::FILE* counting_open(const char* path, const char* mode)
{
    const std::string name(path);
    for (const char* extension : {".CIX", ".COR", ".CTR"})
        if (name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0)
            ++CorpusFileOpens;
    return OpenStream(path, mode);
}

class SearchTextFiles : public PerTextFilesTest {
protected:
    void SetUp() override
    {
        PerTextFilesTest::SetUp();
        CloseTextFileCache();
        SetRacyFileMargin(0);
        savedOptions_ = NewQueryOptionWord();
        SetNewQueryOptionWord(1);
        trees_ = FixtureTreeTexts();
        ASSERT_GE(trees_.size(), 5u);
        for (int text = 0; text < 3; ++text) {
            std::vector<std::string> trees = trees_;
            // Each text holds the same trees starting `text` places later, so the hit falls on a
            // different sentence in each: with five trees, the first tree is sentence 1 of text 0,
            // sentence 5 of text 1 and sentence 4 of text 2.
            std::rotate(trees.begin(), trees.begin() + text, trees.end());
            Write(text, trees, false);
            for (std::size_t n = 1; n <= trees.size(); ++n)
                units_.push_back(
                    MakeSentencePosition(static_cast<std::uint32_t>(text), static_cast<std::uint32_t>(n)));
        }
        WaitPastFileTimes();
        // Installed only after the files are written, so that the counter covers the searches
        // alone. The optional lets `TearDown` end the override before the rest of the cleanup.
        calls_.emplace();
        FileSystemCalls().open_file = counting_open;
        CorpusFileOpens = 0;
    }
    void TearDown() override
    {
        calls_.reset();
        records_.clear();
        FreeTreeCache();
        CloseTextFileCache();
        SetRacyFileMargin(DefaultRacyFileMargin);
        SetNewQueryOptionWord(savedOptions_);
        PerTextFilesTest::TearDown();
    }

    // A text's files as the builder writes them; `rename` puts each in
    // place by renaming a new file over it.
    void Write(int text, const std::vector<std::string>& trees, bool rename)
    {
        // The compact tree file is built from the same bytes and offsets as the other two, so the
        // three agree with one another.
        const TextBytes bytes = MakeTextBytes(trees);
        char code[32];
        std::snprintf(code, sizeof code, "T-%03d", text + 1);
        const std::vector<std::pair<std::string, std::string>> files = {
            {std::string("cor/") + code + ".COR", bytes.cor},
            {std::string("cix/") + code + ".CIX", bytes.cix},
            {std::string("cor/") + code + ".CTR", MakeCompactTreeText(bytes.cor, bytes.offsets)}};
        // A rename gives the path a new file, while a stream still open on the old one goes on
        // reading the old content. Writing in place would not create that situation.
        for (const auto& [path, bytes] : files) {
            folder_.write(rename ? path + ".new" : path, bytes);
            if (rename)
                std::filesystem::rename(folder_.path() / (path + ".new"), folder_.path() / path);
        }
    }

    // Searches the fragment over every sentence of the three texts: the
    // units hit.
    std::vector<SentencePosition> Search(const char* fragment)
    {
        // A new manager for each search means that anything reused between searches is kept
        // outside it.
        SearchManager manager;
        return SearchUnitsInOnePass(fragment, units_, records_, manager, true, true);
    }
    // The units whose tree, as written, holds the word.
    std::vector<SentencePosition> Expected(const std::vector<std::vector<std::string>>& texts,
                                           const std::string& word) const
    {
        // The braces make this a whole-word test: "{sleep}" is not found in "{sleeps}". Units come
        // out by text, then sentence, the order of `units_`, which matters because the vectors are
        // compared element by element.
        std::vector<SentencePosition> units;
        for (std::size_t t = 0; t < texts.size(); ++t)
            for (std::size_t n = 0; n < texts[t].size(); ++n)
                if (texts[t][n].find("{" + word + "}") != std::string::npos)
                    units.push_back(MakeSentencePosition(static_cast<std::uint32_t>(t),
                                                         static_cast<std::uint32_t>(n + 1)));
        return units;
    }
    std::vector<std::string> Rotated(int by) const
    {
        std::vector<std::string> trees = trees_;
        std::rotate(trees.begin(), trees.begin() + by, trees.end());
        return trees;
    }

    std::vector<std::string> trees_;
    std::vector<SentencePosition> units_;
    std::vector<RecordPtr> records_;
    std::optional<FileSyscallOverride> calls_;
    int savedOptions_ = 0;
};

TEST_F(SearchTextFiles, ASecondSearchOpensNoFileAgainAndAReplacedTextIsSearchedAsItStands)
{
    const std::vector<SentencePosition> expected = Expected({Rotated(0), Rotated(1), Rotated(2)}, "sleep");
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(Search("V :{sleep}\n"), expected);
    const int first = CorpusFileOpens;
    EXPECT_GE(first, 3);
    EXPECT_EQ(Search("V :{sleep}\n"), expected);
    EXPECT_EQ(CorpusFileOpens, first) << "the second search opened files again";

    // Text 1 replaced by rename between two searches: its own trees now.
    Write(1, Rotated(3), true);
    WaitPastFileTimes();
    const std::vector<SentencePosition> after = Expected({Rotated(0), Rotated(3), Rotated(2)}, "sleep");
    // Guards the next check: if both arrangements gave the same hits, a search reading the old
    // text would pass too. With five trees the hit in text 1 moves from sentence 5 to sentence 3.
    ASSERT_NE(after, expected);
    EXPECT_EQ(Search("V :{sleep}\n"), after);
    EXPECT_GT(CorpusFileOpens, first);
    EXPECT_TRUE(errors_.boxes().empty());
}

} // namespace
