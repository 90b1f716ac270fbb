// Tests of the compact tree file: every tree loaded through it equals, field
// for field, the tree read from the tree file; a missing, stale, truncated or
// damaged file, or a tree it cannot hold, is read from the text with the same
// result; replaced sentences and edited trees still win.
#include "pertext_fixture.h"
#include "tree_deep_outline.h"

#include "corpus/compact_tree_file.h"
#include "corpus/grammar_files.h"
#include "corpus/hitset.h"
#include "corpus/tree_label_cache.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_class_ids.h"

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

// Trees beside the fixture's that take the reader's rarer paths: indentation
// faults, a root with a word, lines not of the plain shape, comments, blank
// lines, text lines between nodes and after the last, CR LF and tab
// indentation, words with several parts and discontinuities.
std::vector<std::string> rare_trees()
{
    return {
        "[<#6:1:A>]\n  PU,CL(main,intr,pres)\n SU,NP\nNPHD,PRON(pers,sing) {I}\n    VB,VP(intr,pres)\n"
        "\t\tMVB,V(intr,pres) {sleep}\n PUNCT,PUNC(per) {.}\n",
        "[<#7:1:B>]\nNPHD,PRON(pers,sing) {I}\n PUNCT,PUNC(per) {.}\n",
        "[<#8:1:A>]   \nPU,CL(main,intr,pres)\n^ a note # here\n SU NP\n  NPHD,PRON(pers, sing) {I}\n   \n"
        " VB,VP(intr,pres) {}\n[<x> some   text ]\n  MVB,V(intr,pres) {sl}ee}p}\n A,AVP {abc\n"
        " XYZ,QQQ(foo) {odd}\n CS,AJP(prd) {fine} [12]\n  A,AVP(ignore) {  uh  }\n"
        " PUNCT,PUNC(per) {.}\n[</#> trailing]\n[more]\n",
        "[<#9:1:A>]\r\nPU,CL(main,montr,pres)\r\n SU,NP\r\n  NPHD,N(prop,sing) {New York City}\r\n"
        " VB,VP(montr,pres)\r\n  MVB,V(montr,pres,disc1) {look}\r\n OD,NP\r\n  NPHD,PRON(pers,sing) {it}\r\n"
        " A,AVP\r\n  AVHD,ADV(phras,disc1) {up &amp; on}\r\n PUNCT,PUNC(per) {.}\r\n",
        "[<#10:1:A>]\n[second line]\nPU,CL(main)\n SU,NP(ignore)\n  NPHD,PRON(pers,sing) {me}\n"
        " VB,VP(partign)\n  MVB,V(intr,pres) {go}\n",
    };
}

class CompactTreeFiles : public PerTextFilesTest {
protected:
    void SetUp() override
    {
        PerTextFilesTest::SetUp();
        trees_ = FixtureTreeTexts();
        for (const std::string& tree : rare_trees())
            trees_.push_back(tree);
        ASSERT_LE(trees_.size(), 16u);
        Write(0, trees_);
    }
    void TearDown() override
    {
        CloseCorpusFiles(state_);
        PerTextFilesTest::TearDown();
    }

    // A text's tree and offset files and its compact tree file as the builder writes them.
    void Write(int text, const std::vector<std::string>& trees)
    {
        offsets_ = WriteText(text, trees);
        std::string cor;
        for (const std::string& tree : trees)
            cor += tree + "\n";
        cor_ = cor;
        compact_ = MakeCompactTreeText(cor, offsets_);
        folder_.write(CompactPath(text), compact_);
    }
    std::string CompactPath(int text) const
    {
        char code[32];
        std::snprintf(code, sizeof code, "cor/T-%03d.CTR", text + 1);
        return code;
    }

    // The tree of sentence n read from the tree file alone, finished.
    std::string TextOutline(int n)
    {
        FilePtr cor(Open(CorPath(0)));
        WordRecord* first = nullptr;
        TreePtr tree(ReadTreeAtOffset(cor.get(), offsets_[static_cast<std::size_t>(n - 1)], first));
        return tree ? DeepTreeOutline(tree.get(), first) : "(none)";
    }
    std::string LoadedOutline(int n)
    {
        WordRecord* first = nullptr;
        TreePtr tree(LoadTreeAtPosition(first, MakeSentencePosition(0, static_cast<std::uint32_t>(n)),
                                        nullptr, 0, state_));
        return tree ? DeepTreeOutline(tree.get(), first) : "(none)";
    }
    void ExpectEveryTreeAsFromText()
    {
        for (int n = 1; n <= static_cast<int>(trees_.size()); ++n) {
            SCOPED_TRACE(n);
            const std::string loaded = LoadedOutline(n);
            EXPECT_NE(loaded, "(none)");
            EXPECT_EQ(loaded, TextOutline(n));
        }
    }

    std::vector<std::string> trees_;
    std::vector<long> offsets_;
    std::string cor_, compact_;
    CorpusFileState state_;
};

TEST_F(CompactTreeFiles, EveryTreeLoadedThroughTheCompactFileEqualsTheTreeReadFromText)
{
    // In order, then backwards, then again after the label cache forgot
    // everything (the file's labels are looked up again).
    for (int n = 1; n <= static_cast<int>(trees_.size()); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(LoadedOutline(n), TextOutline(n));
        ASSERT_NE(HeldCompactFile(state_), nullptr);
    }
    EXPECT_EQ(CompactTreeCount(HeldCompactFile(state_)), trees_.size());
    for (int n = static_cast<int>(trees_.size()); n >= 1; --n) {
        SCOPED_TRACE(n);
        ClearLabelCache();
        EXPECT_EQ(LoadedOutline(n), TextOutline(n));
    }
    // A grammar read again gives new generation numbers.
    FreeGrammarData();
    ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
    CacheWordClassIds();
    ExpectEveryTreeAsFromText();
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(CompactTreeFiles, TheRecordsAreTheLinesTheReaderSees)
{
    // Every tree is served from its record: reading it leaves the tree file
    // where it was.
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        CompactTreeFile* file = OpenCompactTreeBytes(reinterpret_cast<const unsigned char*>(compact_.data()),
                                                     compact_.size(), cor_.size());
        ASSERT_NE(file, nullptr);
        WordRecord* first = nullptr;
        TreePtr tree(ReadCompactTree(file, offsets_[i], first));
        ASSERT_TRUE(tree) << i;
        EXPECT_EQ(DeepTreeOutline(tree.get(), first), TextOutline(static_cast<int>(i) + 1));
        // An offset inside a record names none.
        EXPECT_FALSE(ReadCompactTree(file, offsets_[i] + 1, first));
        CloseCompactTreeFile(file);
    }
    // Built twice, the same bytes.
    EXPECT_EQ(MakeCompactTreeText(cor_, offsets_), compact_);
}

// Lines the parsers read only up to a zero byte: a node line, and a text line
// that leaves an empty text list.
TEST_F(CompactTreeFiles, ATreeWithAZeroByteInALineHasNoRecordAndIsReadFromText)
{
    const std::string zero(1, '\0');
    for (const std::string& tree :
         {"[<#2:1:B>]\nPU,CL(main)\n SU,NP\n  NPHD,N(com,sing) {d" + zero + "og}\n",
          "[<#2:1:B>]\nPU,CL(main)\n[" + zero + "x]\n SU,NP\n  NPHD,N(com,sing) {dog}\n",
          "[<#2:1:B>]\nPU,CL(main)\n SU,NP\n  NPHD,N(com,sing) {dog}\n[\x03" + zero + "x]\n"}) {
        SCOPED_TRACE(tree);
        CloseCorpusFiles(state_);
        std::vector<std::string> trees = FixtureTreeTexts();
        trees[1] = tree;
        trees_ = trees;
        Write(0, trees);
        ExpectEveryTreeAsFromText();
        EXPECT_EQ(CompactTreeCount(HeldCompactFile(state_)), trees.size() - 1);
    }
}

// Damage of every kind: the file is passed over (or the damaged record) and
// every tree reads as from the text, with no message.
TEST_F(CompactTreeFiles, AMissingStaleOrDamagedFileFallsBackToTheText)
{
    const std::size_t records = [&] {
        std::uint32_t at = 0;
        std::memcpy(&at, compact_.data() + 32, 4);
        return static_cast<std::size_t>(at);
    }();
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove(folder_.path() / CompactPath(0)); }},
        {"empty", [&] { folder_.write(CompactPath(0), ""); }},
        {"header only", [&] { folder_.write(CompactPath(0), compact_.substr(0, 48)); }},
        {"truncated in the tables", [&] { folder_.write(CompactPath(0), compact_.substr(0, records - 3)); }},
        {"truncated in the records",
         [&] { folder_.write(CompactPath(0), compact_.substr(0, compact_.size() - 5)); }},
        {"another magic",
         [&] {
             std::string bytes = compact_;
             bytes[0] = 'X';
             folder_.write(CompactPath(0), bytes);
         }},
        {"another tree file size",
         [&] {
             std::string bytes = compact_;
             bytes[8] ^= 1;
             folder_.write(CompactPath(0), bytes);
         }},
        {"a tree table entry changed",
         [&] {
             std::string bytes = compact_;
             bytes[48 + 16 + 4] ^= 0x40;
             folder_.write(CompactPath(0), bytes);
         }},
        {"a record byte changed",
         [&] {
             std::string bytes = compact_;
             bytes[records + 20] ^= 0x01;
             folder_.write(CompactPath(0), bytes);
         }},
        {"the tree file grew",
         [&] { std::ofstream(folder_.path() / CorPath(0), std::ios::app | std::ios::binary) << "\n"; }},
        {"the tree file written later",
         [&] {
             const std::string cor = (folder_.path() / CorPath(0)).string();
             const std::string ctr = (folder_.path() / CompactPath(0)).string();
             struct stat info;
             ASSERT_EQ(stat(ctr.c_str(), &info), 0);
             const struct timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 5, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, cor.c_str(), times, 0), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseCorpusFiles(state_);
        Write(0, trees_);
        c.damage();
        ExpectEveryTreeAsFromText();
        EXPECT_TRUE(errors_.boxes().empty());
    }
}

TEST_F(CompactTreeFiles, EveryChangedByteAndEveryShorterLengthIsCaught)
{
    const auto* data = reinterpret_cast<const unsigned char*>(compact_.data());
    for (std::size_t length = 0; length < compact_.size(); ++length) {
        std::vector<unsigned char> bytes(data, data + length);
        EXPECT_EQ(OpenCompactTreeBytes(bytes.data(), bytes.size(), cor_.size()), nullptr) << length;
    }
    for (std::size_t at = 0; at < compact_.size(); ++at) {
        for (unsigned char flip : {0x01, 0x80}) {
            std::vector<unsigned char> bytes(data, data + compact_.size());
            bytes[at] ^= flip;
            CompactTreeFile* file = OpenCompactTreeBytes(bytes.data(), bytes.size(), cor_.size());
            if (!file)
                continue;
            // The tables are sound, so the change is in a record: that record,
            // and only that, is refused, at every read and by both readers (a
            // record's check is tested once and its verdict kept).
            int refused = 0, refused_nodes = 0;
            for (int round = 0; round < 2; ++round) {
                for (std::size_t i = 0; i < offsets_.size(); ++i) {
                    std::vector<CompactNodeView> nodes;
                    if (!ReadCompactRecordNodes(file, offsets_[i], nodes)) {
                        ++refused_nodes;
                        EXPECT_TRUE(nodes.empty());
                    }
                    WordRecord* first = nullptr;
                    TreePtr tree(ReadCompactTree(file, offsets_[i], first));
                    if (!tree)
                        ++refused;
                    else
                        EXPECT_EQ(DeepTreeOutline(tree.get(), first), TextOutline(static_cast<int>(i) + 1));
                }
            }
            EXPECT_EQ(refused, 2) << "byte " << at;
            EXPECT_EQ(refused_nodes, 2) << "byte " << at;
            CloseCompactTreeFile(file);
        }
    }
}

TEST_F(CompactTreeFiles, AHitsKeptOffsetFindsItsRecordWithoutTheOffsetFile)
{
    HitSetChunk* set = NewHitSet();
    AppendToHitSet(set, MakeSentencePosition(0, 4), 1);
    AddOffsetArrays(set);
    ASSERT_NE(set->offsets, nullptr);
    set->offsets[0] = CixBeyondCount;
    WordRecord* first = nullptr;
    TreePtr through_cix(LoadTreeAtPosition(first, MakeSentencePosition(0, 4), set, 0, state_));
    ASSERT_TRUE(through_cix);
    EXPECT_EQ(DeepTreeOutline(through_cix.get(), first), TextOutline(4));
    EXPECT_EQ(set->offsets[0], offsets_[3]);

    // The kept offset goes straight to the compact file's record.
    CloseCorpusFiles(state_);
    std::filesystem::remove(folder_.path() / CixPath(0));
    TreePtr kept(LoadTreeAtPosition(first, MakeSentencePosition(0, 4), set, 0, state_));
    ASSERT_TRUE(kept);
    EXPECT_EQ(DeepTreeOutline(kept.get(), first), TextOutline(4));
    EXPECT_NE(HeldCompactFile(state_), nullptr);
    EXPECT_EQ(state_.files->cixBytes.data, nullptr);
    EXPECT_EQ(state_.files->cixFile, nullptr);
    DeleteHitSet(set);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(CompactTreeFiles, AReplacedSentenceAndItsEditedTreeStillWin)
{
    const std::string edited = "[<#3:1:A>]\nPU,CL(main)\n SU,NP\n  NPHD,PRON(pers,sing) {edited}\n";
    WriteEdited(0, 3, edited);
    // Not replaced: the offset file's record, through the compact file.
    EXPECT_EQ(LoadedOutline(3), TextOutline(3));
    MarkCixEntryReplaced(MakeSentencePosition(0, 3));
    TreePtr expected = ReadTreeText(edited);
    WordRecord* first = FinishLoadedTree(expected.get(), true);
    EXPECT_EQ(LoadedOutline(3), DeepTreeOutline(expected.get(), first));
    // With its edited file gone the old record is read again.
    std::filesystem::remove(folder_.path() / "edit/T-001/f0003.int");
    EXPECT_EQ(LoadedOutline(3), TextOutline(3));
    EXPECT_EQ(LoadedOutline(4), TextOutline(4));
}

} // namespace
