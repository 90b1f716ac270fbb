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

int CorpusFileOpens = 0;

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
        savedOptions_ = SearchOptionWord;
        SearchOptionWord = 1;
        trees_ = FixtureTreeTexts();
        ASSERT_GE(trees_.size(), 5u);
        for (int text = 0; text < 3; ++text) {
            std::vector<std::string> trees = trees_;
            std::rotate(trees.begin(), trees.begin() + text, trees.end());
            Write(text, trees, false);
            for (std::size_t n = 1; n <= trees.size(); ++n)
                units_.push_back(
                    MakeSentencePosition(static_cast<std::uint32_t>(text), static_cast<std::uint32_t>(n)));
        }
        WaitPastFileTimes();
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
        SearchOptionWord = savedOptions_;
        PerTextFilesTest::TearDown();
    }

    // A text's files as the builder writes them; `rename` puts each in
    // place by renaming a new file over it.
    void Write(int text, const std::vector<std::string>& trees, bool rename)
    {
        std::string cor;
        std::vector<long> offsets;
        for (const std::string& tree : trees) {
            offsets.push_back(static_cast<long>(cor.size()));
            cor += tree + "\n";
        }
        std::string cix;
        ASSERT_TRUE(MakeCixText(offsets, cix));
        char code[32];
        std::snprintf(code, sizeof code, "T-%03d", text + 1);
        const std::vector<std::pair<std::string, std::string>> files = {
            {std::string("cor/") + code + ".COR", cor},
            {std::string("cix/") + code + ".CIX", cix},
            {std::string("cor/") + code + ".CTR", MakeCompactTreeText(cor, offsets)}};
        for (const auto& [path, bytes] : files) {
            folder_.write(rename ? path + ".new" : path, bytes);
            if (rename)
                std::filesystem::rename(folder_.path() / (path + ".new"), folder_.path() / path);
        }
    }
    // Waits until the clock files are stamped with has passed every file's
    // times, so that none is too new to be judged by its stamp.
    void WaitPastFileTimes() const
    {
        std::int64_t newest = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
            struct stat info;
            if (stat(entry.path().c_str(), &info) == 0)
                for (const timespec& t : {info.st_mtim, info.st_ctim})
                    newest = std::max(newest, std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec);
        }
        for (;;) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec > newest)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Searches the fragment over every sentence of the three texts: the
    // units hit.
    std::vector<SentencePosition> Search(const char* fragment)
    {
        auto* record = new QueryResult{};
        records_.emplace_back(record);
        record->colourSlot = -1;
        record->prototype = CQUERY::ConstructLeaf(
            QueryFragment, nullptr, ReadTreeText(fragment, TreeModeFragment).release(), FragmentTree);
        record->candidates = MakeUnitSet(units_);
        record->candidatesLeft = record->candidateTotal = static_cast<std::uint32_t>(units_.size());
        record->flags = ResultSearching;
        SearchManager manager;
        InitSearchManager(&manager);
        AddQueryToManager(&manager, record);
        for (int step = 0; step < 1000; ++step) {
            int work = 0;
            if (StepSearchManager(&manager, work))
                break;
        }
        FreeSearchManager(&manager);
        std::vector<SentencePosition> hit;
        for (const auto& [unit, count] : SetEntries(record->set))
            hit.push_back(unit);
        return hit;
    }
    // The units whose tree, as written, holds the word.
    std::vector<SentencePosition> Expected(const std::vector<std::vector<std::string>>& texts,
                                           const std::string& word) const
    {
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
    ASSERT_NE(after, expected);
    EXPECT_EQ(Search("V :{sleep}\n"), after);
    EXPECT_GT(CorpusFileOpens, first);
    EXPECT_TRUE(errors_.boxes().empty());
}

} // namespace
