// Tests of the per-text files kept open across texts and passes: each file is
// opened once while it stays as it was, a file changed on disk in any of the
// ways this program (or another writer) changes it is seen in the next pass,
// the bound holds, and closing frees everything.
#include "pertext_fixture.h"
#include "tree_deep_outline.h"

#include "corpus/compact_tree_file.h"
#include "corpus/text_file_cache.h"
#include "corpus/tree_loader.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

namespace {

// The files the layer opened, by extension, while a test counts them.
std::map<std::string, int> OpensByExtension;

std::FILE* counting_open(const char* path, const char* mode)
{
    const std::string name(path);
    const std::size_t dot = name.rfind('.');
    ++OpensByExtension[dot == std::string::npos ? name : name.substr(dot + 1)];
    return OpenStream(path, mode);
}

// The descriptors the process has open.
int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class TextFileCacheTest : public PerTextFilesTest {
protected:
    void SetUp() override
    {
        PerTextFilesTest::SetUp();
        errors_.set_string(500, "Corpus index file %s not found.");
        CloseTextFileCache();
        SetRacyFileMargin(0);
        trees_ = FixtureTreeTexts();
        ASSERT_GE(trees_.size(), 4u);
        for (int text = 0; text < 3; ++text)
            Write(text, Rotated(text));
        WaitPastFileTimes();
        calls_.emplace();
        FileSystemCalls().open_file = counting_open;
        OpensByExtension.clear();
    }
    void TearDown() override
    {
        calls_.reset();
        CloseCorpusFiles(state_);
        CloseCorpusFiles(other_);
        CloseTextFileCache();
        SetRacyFileMargin(DefaultRacyFileMargin);
        SetTextFileCacheBound(DefaultTextFileCacheBound);
        PerTextFilesTest::TearDown();
    }

    // The fixture's trees, the first `by` moved to the end: each text's own.
    std::vector<std::string> Rotated(int by) const
    {
        std::vector<std::string> trees = trees_;
        std::rotate(trees.begin(), trees.begin() + by, trees.end());
        return trees;
    }
    std::string CompactPath(int text) const
    {
        char code[32];
        std::snprintf(code, sizeof code, "cor/T-%03d.CTR", text + 1);
        return code;
    }
    // A text's files as the builder writes them.
    void Write(int text, const std::vector<std::string>& trees)
    {
        const std::vector<long> offsets = WriteText(text, trees);
        std::string cor;
        for (const std::string& tree : trees)
            cor += tree + "\n";
        folder_.write(CompactPath(text), MakeCompactTreeText(cor, offsets));
    }
    // Replaces a file by writing a new one beside it and renaming it over.
    void Replace(const std::string& relative, const std::string& bytes)
    {
        folder_.write(relative + ".new", bytes);
        std::filesystem::rename(folder_.path() / (relative + ".new"), folder_.path() / relative);
    }
    // A text's files replaced as the builder replaces a corpus: new files
    // renamed over the old ones.
    void ReplaceText(int text, const std::vector<std::string>& trees)
    {
        const TextBytes bytes = MakeTextBytes(trees);
        Replace(CorPath(text), bytes.cor);
        Replace(CixPath(text), bytes.cix);
        Replace(CompactPath(text), MakeCompactTreeText(bytes.cor, bytes.offsets));
    }

    // The tree of sentence n of a text read from its tree file alone.
    std::string TextOutline(int text, int n)
    {
        FilePtr cix(Open(CixPath(text)));
        FilePtr cor(Open(CorPath(text)));
        const std::int32_t offset = LookupCixOffset(cix.get(), n);
        WordRecord* first = nullptr;
        TreePtr tree(offset >= 0 ? ReadTreeAtOffset(cor.get(), offset, first) : nullptr);
        return tree ? DeepTreeOutline(tree.get(), first) : "(none)";
    }
    std::string Loaded(int text, int n, CorpusFileState& state)
    {
        WordRecord* first = nullptr;
        TreePtr tree(LoadTreeAtPosition(
            first, MakeSentencePosition(static_cast<std::uint32_t>(text), static_cast<std::uint32_t>(n)),
            nullptr, 0, state));
        return tree ? DeepTreeOutline(tree.get(), first) : "(none)";
    }
    // One pass over every sentence of the texts, as a search walks them;
    // every tree must be the tree file's.
    void Pass(std::initializer_list<int> texts)
    {
        for (int text : texts)
            for (int n = 1; n <= static_cast<int>(trees_.size()); ++n) {
                SCOPED_TRACE(testing::Message() << "text " << text << " sentence " << n);
                ASSERT_EQ(Loaded(text, n, state_), TextOutline(text, n));
            }
        CloseCorpusFiles(state_);
    }

    std::vector<std::string> trees_;
    CorpusFileState state_, other_;
    std::optional<FileSyscallOverride> calls_;
};

TEST_F(TextFileCacheTest, EachFileOfATextIsOpenedOnceAcrossPasses)
{
    Pass({0, 1, 2});
    Pass({2, 0, 1});
    Pass({1, 1, 0});
    const std::map<std::string, int> once = {{"CIX", 3}, {"COR", 3}, {"CTR", 3}};
    EXPECT_EQ(OpensByExtension, once);
    const TextFileCacheCounts counts = TextFileCacheStatistics();
    EXPECT_EQ(counts.texts, 3u);
    // The tree files' streams; the offset and compact files are mapped.
    EXPECT_EQ(counts.descriptors, 3u);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(TextFileCacheTest, FilesJustWrittenAreOpenedAnewInEveryPass)
{
    SetRacyFileMargin(DefaultRacyFileMargin);
    Write(1, Rotated(2));
    Pass({1});
    Pass({1});
    const std::map<std::string, int> twice = {{"CIX", 2}, {"COR", 2}, {"CTR", 2}};
    EXPECT_EQ(OpensByExtension, twice);
}

// What a writer does to text 0 between two passes; the second pass must load
// what the files hold then.
TEST_F(TextFileCacheTest, AFileChangedOnDiskIsSeenInTheNextPass)
{
    std::string same_size = trees_[0];
    const std::size_t brace = same_size.find('{');
    ASSERT_NE(brace, std::string::npos);
    same_size[brace + 1] = same_size[brace + 1] == 'Q' ? 'R' : 'Q';
    // The tree a case expects of sentence 1 when not the tree file's.
    std::string expected_first;
    const struct {
        const char* name;
        std::function<void()> change;
        bool compact; // the compact tree file is sound after the change
    } cases[] = {
        {"the whole text replaced by rename", [&] { ReplaceText(0, Rotated(1)); }, true},
        {"the tree file replaced by rename at the same size",
         [&] {
             std::vector<std::string> trees = trees_;
             trees[0] = same_size;
             std::string cor;
             for (const std::string& tree : trees)
                 cor += tree + "\n";
             Replace(CorPath(0), cor);
         },
         false},
        {"the offset file alone replaced by rename, its sentences in another order",
         [&] {
             std::vector<long> offsets;
             long at = 0;
             for (const std::string& tree : trees_) {
                 offsets.push_back(at);
                 at += static_cast<long>(tree.size()) + 1;
             }
             std::reverse(offsets.begin(), offsets.end());
             std::string cix;
             ASSERT_TRUE(MakeCixText(offsets, cix));
             Replace(CixPath(0), cix);
         },
         true},
        {"the compact tree file alone replaced by rename",
         [&] {
             std::vector<std::string> trees = trees_;
             trees[0] = same_size;
             std::string cor;
             std::vector<long> offsets;
             for (const std::string& tree : trees) {
                 offsets.push_back(static_cast<long>(cor.size()));
                 cor += tree + "\n";
             }
             Replace(CompactPath(0), MakeCompactTreeText(cor, offsets));
             // Its first record is now another tree than the tree file's.
             expected_first = same_size;
         },
         true},
        {"the tree file grown in place",
         [&] { std::ofstream(folder_.path() / CorPath(0), std::ios::app | std::ios::binary) << "\n"; },
         false},
        {"the compact tree file removed", [&] { std::filesystem::remove(folder_.path() / CompactPath(0)); },
         false},
        {"the offset file gone", [&] { std::filesystem::remove(folder_.path() / CixPath(0)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expected_first.clear();
        Write(0, trees_);
        WaitPastFileTimes();
        Pass({0, 1});
        ASSERT_EQ(Loaded(0, 1, state_), TextOutline(0, 1));
        ASSERT_NE(HeldCompactFile(state_), nullptr) << "the first passes read the compact file";
        CloseCorpusFiles(state_);
        c.change();
        WaitPastFileTimes();
        errors_.clear();
        for (int n = 1; n <= static_cast<int>(trees_.size()); ++n) {
            SCOPED_TRACE(n);
            if (n == 1 && !expected_first.empty()) {
                TreePtr tree = ReadTreeText(expected_first);
                WordRecord* first = FinishLoadedTree(tree.get(), true);
                EXPECT_EQ(Loaded(0, n, state_), DeepTreeOutline(tree.get(), first));
            } else {
                EXPECT_EQ(Loaded(0, n, state_), TextOutline(0, n));
            }
            EXPECT_EQ(HeldCompactFile(state_) != nullptr, c.compact);
        }
        CloseCorpusFiles(state_);
    }
    // The missing offset file is reported as before.
    ASSERT_EQ(errors_.texts().size(), trees_.size());
    EXPECT_NE(errors_.texts()[0].find("T-001.CIX not found."), std::string::npos);
}

TEST_F(TextFileCacheTest, ACompactTreeFileThatAppearsIsTakenInTheNextPass)
{
    const std::string compact = folder_.read(CompactPath(0));
    std::filesystem::remove(folder_.path() / CompactPath(0));
    Pass({0});
    EXPECT_EQ(HeldCompactFile(state_), nullptr);
    Replace(CompactPath(0), compact);
    WaitPastFileTimes();
    EXPECT_EQ(Loaded(0, 1, state_), TextOutline(0, 1));
    EXPECT_NE(HeldCompactFile(state_), nullptr);
}

// The mark goes into the open offset file's mapping in place: seen at once,
// in the same pass, and the edited tree is loaded.
TEST_F(TextFileCacheTest, AnOffsetFileMarkWrittenInPlaceIsSeenAtOnce)
{
    const std::string edited = "[<#3:1:A>]\nPU,CL(main)\n SU,NP\n  NPHD,PRON(pers,sing) {edited}\n";
    TreePtr expected = ReadTreeText(edited);
    WordRecord* first = FinishLoadedTree(expected.get(), true);
    const std::string edited_outline = DeepTreeOutline(expected.get(), first);
    const std::string original = TextOutline(0, 3);
    Pass({0});
    ASSERT_EQ(Loaded(0, 3, state_), original);
    WriteEdited(0, 3, edited);
    MarkCixEntryReplaced(MakeSentencePosition(0, 3));
    EXPECT_EQ(Loaded(0, 3, state_), edited_outline);
    CloseCorpusFiles(state_);
    EXPECT_EQ(Loaded(0, 3, state_), edited_outline);
    // Without its edited file the sentence is read after the nearest offset,
    // through a stream over the offset file's mapping.
    std::filesystem::remove(folder_.path() / "edit/T-001/f0003.int");
    EXPECT_EQ(Loaded(0, 3, state_), original);
    CloseCorpusFiles(state_);
    EXPECT_EQ(Loaded(0, 3, state_), original);
    EXPECT_EQ(Loaded(0, 4, state_), TextOutline(0, 4));
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(TextFileCacheTest, MoreTextsThanTheBoundStayCorrectAndNeverHoldMoreFiles)
{
    CloseTextFileCache();
    const int before = OpenDescriptors();
    SetTextFileCacheBound(2);
    for (int round = 0; round < 3; ++round)
        for (int text : {0, 1, 2, 1, 0, 2}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " text " << text);
            for (int n : {1, 4, 2}) {
                ASSERT_EQ(Loaded(text, n, state_), TextOutline(text, n));
                const TextFileCacheCounts counts = TextFileCacheStatistics();
                EXPECT_LE(counts.texts, 2u);
                EXPECT_LE(counts.descriptors, 2u);
                // The tree files and, while a load runs, nothing else.
                EXPECT_LE(OpenDescriptors(), before + 2);
            }
            if (text == 2)
                CloseCorpusFiles(state_);
        }
    CloseCorpusFiles(state_);
    SetTextFileCacheBound(1);
    EXPECT_LE(TextFileCacheStatistics().texts, 1u);
    EXPECT_LE(OpenDescriptors(), before + 1);
}

TEST_F(TextFileCacheTest, ClosingFreesEveryFileAndAHeldTextWhenLetGo)
{
    CloseTextFileCache();
    const int before = OpenDescriptors();
    Pass({0, 1, 2});
    EXPECT_EQ(Loaded(1, 2, state_), TextOutline(1, 2));
    EXPECT_EQ(TextFileCacheStatistics().texts, 3u);
    CloseTextFileCache();
    // The text the state is on stays open until it lets go.
    EXPECT_EQ(TextFileCacheStatistics().texts, 1u);
    EXPECT_EQ(Loaded(1, 3, state_), TextOutline(1, 3));
    CloseCorpusFiles(state_);
    const TextFileCacheCounts counts = TextFileCacheStatistics();
    EXPECT_EQ(counts.texts, 0u);
    EXPECT_EQ(counts.descriptors, 0u);
    EXPECT_EQ(OpenDescriptors(), before);
}

// Two callers on one text: one finds it replaced in its new pass and loads the
// new trees; the other, in the pass it began before, goes on with the files it
// holds, which stay whole until it lets go.
TEST_F(TextFileCacheTest, ATextReplacedUnderAnotherCallersPassIsSeenByANewPass)
{
    const std::string old_first = TextOutline(0, 1), old_second = TextOutline(0, 2);
    EXPECT_EQ(Loaded(0, 1, other_), old_first);
    ReplaceText(0, Rotated(2));
    WaitPastFileTimes();
    ASSERT_NE(TextOutline(0, 1), old_first);
    EXPECT_EQ(Loaded(0, 1, state_), TextOutline(0, 1));
    EXPECT_EQ(TextFileCacheStatistics().texts, 2u);
    EXPECT_EQ(Loaded(0, 2, other_), old_second);
    EXPECT_EQ(Loaded(0, 2, state_), TextOutline(0, 2));
    CloseCorpusFiles(other_);
    EXPECT_EQ(TextFileCacheStatistics().texts, 1u);
    EXPECT_GE(TextFileCacheStatistics().dropped, 1u);
    // The other caller's next pass takes the new files.
    EXPECT_EQ(Loaded(0, 2, other_), TextOutline(0, 2));
}

} // namespace
