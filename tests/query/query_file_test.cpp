// Query files: the bytes of the three kinds, what reads back from them, a
// write that fails and is said to, saving a query's leaves, and damaged files.
#include "query_registry_support.h"

#include "corpus/corpus_description.h"
#include "corpus/sentence_position.h"
#include "query/query_file.h"
#include "support/error_double.h"

#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// Adds to the registry fixture what file tests need: a folder for the query files, a record of the
// error boxes shown, and helpers that go from leaf to record to bytes and back. Most tests
// register a leaf, write its record, compare the bytes, and read the file again into a QueryFile
// that FreeQueryFile releases.
class QueryFiles : public QueryRegistryTest {
protected:
    std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }
    static std::string Bytes(const std::string& path)
    {
        // Binary mode keeps CR LF as two bytes, which the comparisons below depend on. A file that
        // cannot be opened gives an empty string, so a missing file shows up as a mismatch.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }
    // Reads a query file by name; the contents are the caller's.
    bool Read(const std::string& name, QueryFile& contents)
    {
        std::FILE* file = std::fopen(PathOf(name).c_str(), "rb");
        EXPECT_NE(file, nullptr) << name;
        // The third argument becomes the label of a selection list's leaf, since such a file holds
        // entries and no name. SelectionListReadsBackItsSentences checks that it arrives.
        const bool read = ReadQueryFile(file, PathOf(name).c_str(), "Selection #1", contents);
        if (file)
            std::fclose(file);
        return read;
    }
    // A registered leaf's record with its result file set.
    QueryResult* WithFile(CQUERY* leaf, const std::string& name)
    {
        // Registration has to come first, because it is what sets leaf->record, and the path
        // belongs to the record. RegisterEvaluateNow is left out, so nothing is evaluated here.
        // The registry owns the record returned: it lasts while a leaf uses it, so the leaf must
        // outlive the pointer.
        CQUERY::RegisterLeaves(leaf, RegisterWantResult);
        SetResultFileLabel(leaf->record, PathOf(name).c_str());
        return leaf->record;
    }

    // Separate from the private folder of the same name in the base class, which holds the
    // variables and edit folders.
    TempFolder folder_;
    ErrorServiceDouble errors_;
};

TEST_F(QueryFiles, RandomSampleIsOneLine)
{
    // The label carries the percentage and the last argument the seed. The expected line is
    // therefore a percent sign, the label "10%", the number 4711 and CR LF.
    QueryPtr leaf = Leaf(QueryRandom, "10%", nullptr, 4711);
    QueryResult* record = WithFile(leaf.get(), "ten.rnd");
    // Set by hand, so that the check after the write proves that a successful write clears the
    // flag on the prototype.
    record->prototype->status |= StatusUnsaved;
    ASSERT_EQ(WriteQueryResultFile(record), FileStatus::Ok);
    EXPECT_EQ(Bytes(PathOf("ten.rnd")), "%10%4711\r\n");
    EXPECT_FALSE(record->prototype->status & StatusUnsaved);

    QueryFile contents;
    ASSERT_TRUE(Read("ten.rnd", contents));
    EXPECT_EQ(contents.kind, QueryRandom);
    // The comparison mode is a global that registry lookups change too, so it is set before Equals
    // instead of relying on what ran earlier.
    LeafCompareStrict = 1;
    EXPECT_TRUE(contents.leaf->Equals(leaf.get()));
    EXPECT_STREQ(contents.leaf->label, "10%");
    EXPECT_EQ(contents.leaf->optionField, 4711);
    FreeQueryFile(contents);
}

TEST_F(QueryFiles, EmptySelectionListIsAStarAnEmptySetAndAnEmptyLine)
{
    QueryPtr leaf = Leaf(QuerySelectionList, "Selection #1", nullptr, SelectionListField);
    ASSERT_EQ(WriteQueryResultFile(WithFile(leaf.get(), "none.sel")), FileStatus::Ok);
    EXPECT_EQ(Bytes(PathOf("none.sel")), "*0[0]\r\n\r\n");
    QueryFile contents;
    ASSERT_TRUE(Read("none.sel", contents));
    EXPECT_EQ(contents.kind, QuerySelectionList);
    // An empty list reads back as a null set and not as a set without entries, so code that uses
    // the contents must accept null here.
    EXPECT_EQ(contents.set, nullptr);
    EXPECT_EQ(contents.count, 0u);
    FreeQueryFile(contents);
}

TEST_F(QueryFiles, SelectionListReadsBackItsSentences)
{
    QueryPtr leaf = Leaf(QuerySelectionList, "Selection #1", nullptr, SelectionListField);
    QueryResult* record = WithFile(leaf.get(), "some.sel");
    // Three neighbours, a gap and a position above 65535 send both a run and wide distances
    // through the encoding. Each sentence set this way counts once, which is why count and total
    // are both 5 further down.
    for (SentencePosition p : {3u, 4u, 5u, 900u, 70000u})
        SetTreeInResult(record, p, true);
    ASSERT_EQ(WriteQueryResultFile(record), FileStatus::Ok);
    const std::string bytes = Bytes(PathOf("some.sel"));
    // Only the frame is compared byte for byte: the star in front, and the line end plus empty
    // line at the back. The packed entries between them are checked by reading them back.
    EXPECT_EQ(bytes.front(), '*');
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
    QueryFile contents;
    ASSERT_TRUE(Read("some.sel", contents));
    EXPECT_EQ(Entries(contents.set), Entries(record->set));
    EXPECT_EQ(contents.count, 5u);
    EXPECT_EQ(contents.total, 5u);
    EXPECT_STREQ(contents.leaf->label, "Selection #1");
    FreeQueryFile(contents);
}

// Each kind of fragment writes its tail and reads back as an equal leaf.
TEST_F(QueryFiles, FragmentsReadBackEqual)
{
    // The field decides which tail follows the tree. The tail given here starts with the end of
    // the tree's last line and the empty line; a text fragment then adds L, its label and CR LF,
    // while a one-node fragment adds a bare N with no line end after it.
    struct Case {
        const char* name;
        const char* tree;
        std::int32_t field;
        const char* label;
        const char* tail;
    } cases[] = {
        {"tree", "CL\n SU,NP\n VB,VP\n  MVB,V {bark}\n", FragmentTree, nullptr, "\r\n\r\n"},
        {"text", "NP\n DT,ART {the}\n NPHD,N {dogs}\n", FragmentText, "the dogs", "\r\n\r\nLthe dogs\r\n"},
        {"one node", "NP\n", FragmentOneNode, nullptr, "\r\n\r\nN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // release() gives up the test's hold on the tree, which from then on belongs to the leaf.
        QueryPtr leaf(CQUERY::ConstructLeaf(QueryFragment, c.label, Fragment(c.tree).release(), c.field));
        const std::string file = std::string(c.name) + ".qtf";
        QueryResult* record = WithFile(leaf.get(), file);
        ASSERT_EQ(WriteQueryResultFile(record), FileStatus::Ok);
        const std::string bytes = Bytes(PathOf(file));
        EXPECT_EQ(bytes.substr(bytes.size() - std::strlen(c.tail)), c.tail);
        // The empty line before the tail reads CR LF CR LF, so two LF bytes side by side would
        // mean that it was written without its CR.
        EXPECT_EQ(bytes.find("\n\n"), std::string::npos) << "every line end is CR LF";

        QueryFile contents;
        ASSERT_TRUE(Read(file, contents));
        ASSERT_EQ(contents.kind, QueryFragment);
        LeafCompareStrict = 1;
        EXPECT_TRUE(contents.leaf->Equals(leaf.get()));
        // Reading yields two leaves, the one handed to the caller and the record's prototype, and
        // both must match the leaf that was written.
        EXPECT_TRUE(contents.record->prototype->Equals(leaf.get()));
        EXPECT_EQ(contents.leaf->optionField, c.field);
        if (c.label) {
            EXPECT_STREQ(contents.leaf->label, c.label);
        }
        // The record was given a full path, but fileName is just its last part, for example
        // "tree.qtf".
        EXPECT_STREQ(contents.record->fileName, file.c_str());
        // Written again, the file is the same to the byte.
        SetResultFileLabel(contents.record, PathOf("again.qtf").c_str());
        ASSERT_EQ(WriteQueryResultFile(contents.record), FileStatus::Ok);
        EXPECT_EQ(Bytes(PathOf("again.qtf")), bytes);
        FreeQueryFile(contents);
    }
    // The boxes are not cleared between the cases, so this one check covers the writes and reads
    // of all three.
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(QueryFiles, FragmentFileWithTextTailGivesTextFragment)
{
    // These line ends are bare LF, unlike those the writer produces, so the reader has to accept
    // both forms. The L line after the empty line is what makes this a text fragment.
    Put("cats.qtf", "NP\n NPHD,N {cats}\n\nLthe cats that sleep\n");
    QueryFile contents;
    ASSERT_TRUE(Read("cats.qtf", contents));
    EXPECT_EQ(contents.leaf->optionField, FragmentText);
    // The text stands in fullLabel when that is set and otherwise in label, so the test takes it
    // from whichever applies.
    EXPECT_STREQ(contents.leaf->fullLabel ? contents.leaf->fullLabel : contents.leaf->label,
                 "the cats that sleep");
    // A record made from a fragment file arrives with a colour and at full progress, before it has
    // been merged into the registry.
    EXPECT_NE(contents.record->colourSlot, NoColourSlot);
    EXPECT_EQ(contents.record->progress, 100);
    // Merged into the registry, it answers the same fragment registered later.
    QueryResult* record = contents.record;
    // Merging hands the record to the registry. The pointer is cleared first, so that
    // FreeQueryFile at the end frees the leaf but not a record that the registry still lists.
    contents.record = nullptr;
    MergeQueryResults(record);
    // The copy is a different object, so registration can find the merged record only by comparing
    // leaves, not by address.
    QueryPtr same(CQUERY::CopyConstruct(contents.leaf));
    CQUERY::RegisterLeaves(same.get(), 0);
    EXPECT_EQ(same->record, record);
    FreeQueryFile(contents);
}

TEST_F(QueryFiles, OverlongTextLabelIsCut)
{
    Put("long.qtf", "NP\n\nL" + std::string(5000, 'x') + "\nrest\n");
    QueryFile contents;
    ASSERT_TRUE(Read("long.qtf", contents));
    const char* label = contents.leaf->fullLabel ? contents.leaf->fullLabel : contents.leaf->label;
    // The comparison is exact: of the 5000 characters 900 remain, and nothing from the following
    // line "rest" is joined to them. An overlong label is shortened and does not make the read
    // fail.
    EXPECT_EQ(std::string(label), std::string(900, 'x'));
    FreeQueryFile(contents);
}

TEST_F(QueryFiles, DamagedFilesGiveAMessageAndNoQuery)
{
    // The sample rows each break one part of the form percent sign, percentage, percent sign,
    // seed, line end. For instance 250 is above a hundred, and 99999999999 does not fit the 32-bit
    // field that holds the seed.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"only blank lines", "\r\n\r\n\n"},
        {"sample without seed", "%10%\r\n"},
        {"sample without percentage", "%%4711\n"},
        {"sample over a hundred per cent", "%250%1\n"},
        {"sample with letters", "%1a%1\n"},
        {"sample with a seed too large", "%10%99999999999\n"},
        {"sample with a trailing word", "%10%4711 x\n"},
        {"sample with a blank before its seed", "%10%\t4711\n"},
        {"sample with a bare minus", "%10%-\n"},
        {"sample line too long", "%10%" + std::string(200, '1') + "\n"},
        {"selection not a set", "*hello\n"},
        {"selection out of order", "*2[2]ab\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the box from the previous case would satisfy the check at the end of the
        // loop for a case that showed none.
        errors_.clear();
        Put("bad.qry", c.bytes);
        QueryFile contents;
        EXPECT_FALSE(Read("bad.qry", contents));
        // A failed read leaves all three pointers null, so there is nothing to free and the loop
        // does not call FreeQueryFile.
        EXPECT_EQ(contents.leaf, nullptr);
        EXPECT_EQ(contents.record, nullptr);
        EXPECT_EQ(contents.set, nullptr);
        EXPECT_FALSE(errors_.boxes().empty());
    }
    EXPECT_EQ(RegistrySize(), 0);
}

// A selection list names each sentence of the corpus at most once: a list
// that claims more entries than the open corpus has sentences (every
// sentence number of every text), or than a conservative bound while no
// corpus is open, is refused as damaged before any entry is built. The first
// case is a 30-byte file whose claimed 577,777,777 entries, made by one run,
// once took gigabytes.
TEST_F(QueryFiles, SelectionListClaimingMoreSentencesThanTheCorpusHoldsIsRefused)
{
    // The sample corpus's split: 40 texts of sentence numbers 1 to 127
    // (capacity 128), 5080 sentences in positions up to 5119.
    struct OpenCorpus {
        // The four globals are copied in the initialiser, before the body overwrites them.
        OpenCorpus(bool open) : saved_{TotalTexts, SentenceShift, SentenceMask, TextMask}
        {
            if (open) {
                // A shift of 7 gives each text 128 positions, of which number 0 is unused: 40
                // times 127 is 5080 sentences, while 40 times 128 is 5120 positions. The text mask
                // 63 is the smallest run of one bits that covers text numbers 0 to 39.
                TotalTexts = 40;
                SentenceShift = 7;
                SentenceMask = 127;
                TextMask = 63;
            } else {
                // All zero stands for no open corpus. The corpus then gives no limit, and the
                // fixed one of 1048576 entries applies.
                TotalTexts = 0;
                SentenceShift = 0;
                SentenceMask = 0;
                TextMask = 0;
            }
        }
        // As a destructor this also runs when an ASSERT leaves the test in the middle of the loop,
        // so later tests find the globals as they were.
        ~OpenCorpus() { std::tie(TotalTexts, SentenceShift, SentenceMask, TextMask) = saved_; }
        std::tuple<int, int, std::uint32_t, std::uint32_t> saved_;
    };
    // run_list("5080") gives "*5080[5080]*5080*" and two line ends: the entry count, the total,
    // and a single run that produces all entries. The file stays a few bytes long however many
    // entries it claims.
    auto run_list = [](const char* count) {
        return std::string("*") + count + "[" + count + "]*" + count + "*\r\n\r\n";
    };
    // The cases sit on both sides of each limit. 5081 is above the 5080 sentences but below the
    // last position 5119, so a limit taken from positions would let it through. The count of
    // twenty nines must be refused and not wrap round to a small number.
    struct Case {
        const char* name;
        bool corpusOpen;
        std::string bytes;
        std::uint32_t entries; // 0: refused
    } cases[] = {
        {"the fuzzer's list, no corpus", false, "*577777777[b*77777777777777777", 0},
        {"the fuzzer's list, corpus open", true, "*577777777[b*77777777777777777", 0},
        {"every sentence of the corpus", true, run_list("5080"), 5080},
        {"one more than the corpus's sentences, within its positions", true, run_list("5081"), 0},
        {"a count beyond 32 bits", true, "*99999999999999999999[1]1a\r\n\r\n", 0},
        {"the most without a corpus", false, run_list("1048576"), 1048576},
        {"one more than the most without a corpus", false, run_list("1048577"), 0},
    };
    // ru_maxrss is a high-water mark that does not fall when memory is freed, so a reading after
    // the loop still shows a large block that was held only briefly.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCorpus corpus(c.corpusOpen);
        errors_.clear();
        Put("long.sel", c.bytes);
        QueryFile contents;
        const bool read = Read("long.sel", contents);
        if (c.entries) {
            ASSERT_TRUE(read);
            EXPECT_EQ(contents.count, c.entries);
            // Entries builds a map keyed by position, so a size equal to the count also proves
            // that no position occurs twice.
            EXPECT_EQ(Entries(contents.set).size(), c.entries);
            EXPECT_TRUE(errors_.boxes().empty());
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(contents.leaf, nullptr);
            EXPECT_EQ(contents.set, nullptr);
            // Comparing the whole text, and exactly one box, shows that the list was refused for
            // its size and not for some other damage.
            EXPECT_EQ(errors_.texts(), std::vector<std::string>{"Damaged query file \"" + PathOf("long.sel") +
                                                                "\": more sentences than the corpus holds."});
        }
        // This also runs for the refused lists, whose leaf and set are null.
        FreeQueryFile(contents);
    }
    // The largest list read holds a million entries (8 MB); the refused ones
    // build nothing.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The limit is 256 MB, far more than the largest accepted list needs. At 8 bytes an entry, the
    // 577,777,777 claimed ones would take about 4.6 GB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "peak kilobytes grew";
    EXPECT_EQ(RegistrySize(), 0);
}

TEST_F(QueryFiles, FailedWriteIsShownAndNotTakenForSaved)
{
    QueryPtr leaf = Leaf(QueryRandom, "10%", nullptr, 1);
    // The folder does not exist yet, so the file cannot be created, though the record has a valid
    // path.
    QueryResult* record = WithFile(leaf.get(), "missing-folder/ten.rnd");
    record->prototype->status |= StatusUnsaved;
    EXPECT_NE(WriteQueryResultFile(record), FileStatus::Ok);
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_NE(errors_.texts()[0].find("ten.rnd"), std::string::npos);
    // The flag stays set after a failed write; clearing it would make the lost result look saved.
    EXPECT_TRUE(record->prototype->status & StatusUnsaved);

    // Saving the query asks nothing (the record has a path) and leaves the
    // leaf to be saved again.
    CQUERY::SaveLeafResultFiles(leaf.get(), nullptr);
    EXPECT_FALSE(leaf->status & StatusFileDone);
    // With the folder in place the same path can be written, so the second save succeeds with
    // nothing else changed.
    fs::create_directories(folder_.path() / "missing-folder");
    CQUERY::SaveLeafResultFiles(leaf.get(), nullptr);
    EXPECT_TRUE(leaf->status & StatusFileDone);
    EXPECT_EQ(Bytes(PathOf("missing-folder/ten.rnd")), "%10%1\r\n");
}

TEST_F(QueryFiles, ReadOnlyFileStaysAsItWas)
{
    Put("kept.rnd", "%5%1\r\n");
    fs::permissions(PathOf("kept.rnd"), fs::perms::owner_write, fs::perm_options::remove);
    QueryPtr leaf = Leaf(QueryRandom, "10%", nullptr, 1);
    EXPECT_NE(WriteQueryResultFile(WithFile(leaf.get(), "kept.rnd")), FileStatus::Ok);
    // The old line differs from the "%10%1" that the record would write, so both an overwritten
    // and an emptied file would show here.
    EXPECT_EQ(Bytes(PathOf("kept.rnd")), "%5%1\r\n");
    EXPECT_EQ(errors_.texts().size(), 1u);
}

// What the save dialog answered, and what the windows were told.
struct SaveLog {
    std::vector<int> askedKinds;
    // An empty answer stands for a declined dialog: the callback then returns false.
    std::string answer;
    std::vector<QueryResult*> announced;
};
// The service callbacks capture nothing, so they reach the log through this static. It outlives a
// single test, and the test that uses it therefore resets it first.
SaveLog& save_log()
{
    static SaveLog log;
    return log;
}

TEST_F(QueryFiles, SavingAQueryAsksOncePerLeafWithoutAFile)
{
    save_log() = SaveLog{};
    QueryRegistryServices services;
    // The dialog writes the chosen path into the caller's buffer, within the given size, and its
    // return value says whether a path was chosen.
    services.saveQueryFileDialog = [](const CQUERY*, int kind, char* path, std::size_t size) {
        save_log().askedKinds.push_back(kind);
        std::snprintf(path, size, "%s", save_log().answer.c_str());
        return !save_log().answer.empty();
    };
    services.announceResultFile = [](QueryResult* record) { save_log().announced.push_back(record); };
    // The previous services are kept and put back at the end, since the table is shared with the
    // other tests.
    const QueryRegistryServices saved = SetQueryRegistryServices(services);

    QueryPtr query = Group(
        true, {Leaf(QueryRandom, "10%", nullptr, 1).release(), Leaf(QueryMarkup, "<#>", nullptr, 0).release(),
               Leaf(QuerySelectionList, "Selection #1", nullptr, SelectionListField).release()});
    CQUERY::RegisterLeaves(query.get(), RegisterWantResult);
    auto* sample = static_cast<CQUERY*>(query->firstChild);
    // The mark-up leaf stands between the two savable ones, hence two steps along the siblings.
    auto* selection = static_cast<CQUERY*>(sample->nextSibling->nextSibling);

    // Both leaves receive this one path, so the test looks at names, flags and the order of calls
    // and not at the bytes of the file.
    save_log().answer = PathOf("chosen.rnd");
    CQUERY::SaveLeafResultFiles(query.get(), nullptr);
    // Both savable leaves were asked for, with the same answer; the mark-up leaf not.
    EXPECT_EQ(save_log().askedKinds, (std::vector<int>{QueryRandom, QuerySelectionList}));
    EXPECT_EQ(save_log().announced, (std::vector<QueryResult*>{sample->record, selection->record}));
    EXPECT_STREQ(sample->record->fileName, "chosen.rnd");
    EXPECT_TRUE(sample->status & StatusFileDone);

    // Declined: marked done all the same, so it is not asked again.
    QueryPtr other = Leaf(QueryRandom, "20%", nullptr, 2);
    CQUERY::RegisterLeaves(other.get(), RegisterWantResult);
    save_log().answer.clear();
    CQUERY::SaveLeafResultFiles(other.get(), nullptr);
    CQUERY::SaveLeafResultFiles(other.get(), nullptr);
    // Two questions came from the first query and one from this leaf; the second save of the
    // declined leaf added none.
    EXPECT_EQ(save_log().askedKinds.size(), 3u);
    EXPECT_TRUE(other->status & StatusFileDone);
    EXPECT_EQ(other->record->filePath, nullptr);
    SetQueryRegistryServices(saved);
}

TEST_F(QueryFiles, FileTypesByKind)
{
    // This has to be an ASSERT, because the next line reads through the pointer.
    ASSERT_NE(QueryFileTypeOfKind(QueryFragment), nullptr);
    EXPECT_STREQ(QueryFileTypeOfKind(QueryFragment)->filter, "Quiddle Tree Fragments (*.qtf)");
    EXPECT_STREQ(QueryFileTypeOfKind(QueryRandom)->filter, "Random Samples (*.rnd)");
    EXPECT_STREQ(QueryFileTypeOfKind(QuerySelectionList)->extension, "sel");
    // A kind that is not saved to a file gives null, so callers must test the result before they
    // read a filter or extension.
    EXPECT_EQ(QueryFileTypeOfKind(QueryMarkup), nullptr);
}

} // namespace
