// The sample corpus as the build makes it: opened through its own settings
// file, every sentence loads through its offset file and equals the tree read
// in order from its tree file, its text information matches the offsets and
// the sentence markers, the compact tree files give the trees the tree files
// give, and the builder makes the same bytes every time.
#include "corpus/cix_file.h"
#include "corpus/corpus_description.h"
#include "corpus/grammar_files.h"
#include "corpus/hitset_encoding.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/tree_deep_outline.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_records.h"
#include "corpus/tree_test_support.h"
#include "corpus/unit_marker.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "support/error_double.h"
#include "support/temp_folder.h"
#include "tools/build_corpus/corpus_builder.h"
#include "tools/build_corpus/index_step.h"
#include "tools/build_corpus/variables_step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

// Lets a FilePtr close its file on every way out of a test, including an assertion that returns
// early.
struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The bytes of every file below a folder, by relative path.
std::map<std::string, std::string> folder_bytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are passed over, so an empty folder makes no difference to a comparison.
        if (!entry.is_regular_file())
            continue;
        // Binary mode keeps line ends as they are, which a byte comparison needs.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The relative path as key lets two folders in different places compare equal.
        files[fs::relative(entry.path(), folder).string()] = bytes.str();
    }
    return files;
}

// The sample corpus opened as the program opens it: its settings file read
// from its folder, then its description and grammar.
class SampleCorpus : public ::testing::Test {
protected:
    // The order matters: default paths first, then the settings that may replace them, then the
    // corpus definition, and the grammar last, from folders set by the earlier steps. If an
    // assertion fails here, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(fs::path(VORLAN_SAMPLE_CORPUS) / "vorlan3.ini"))
            << "the build makes the sample corpus";
        // The working folder belongs to the whole process, so it is kept here and put back in
        // TearDown for the tests that follow.
        previous_ = fs::current_path();
        SetDefaultPaths();
        // The corpus folder follows the dash directly, with no blank between them.
        const std::string command_line = std::string("-") + VORLAN_SAMPLE_CORPUS;
        ReadSettings(command_line.c_str());
        ASSERT_TRUE(ReadCorpusDefinition());
        ReadGrammarFiles(DataFolder, SupportFolder);
        CacheWordClassIds();
    }
    void TearDown() override
    {
        // Frees in the reverse of the order of SetUp. All of this data is global, so anything left
        // over would reach the next test.
        CloseCorpusFiles(state_);
        FreeGrammarData();
        // Run again once the grammar is gone, so that the cached ids do not go on describing freed
        // data.
        CacheWordClassIds();
        FreeCorpusDefinition();
        FreeSettings();
        fs::current_path(previous_);
    }

    ErrorServiceDouble errors_;
    // Passed to each LoadTreeAtPosition call and closed in TearDown, before the corpus definition
    // is freed.
    CorpusFileState state_;
    fs::path previous_;
};

TEST_F(SampleCorpus, TheSettingsNameTheCorpusAndItsFolders)
{
    // A name of several words is one quoted token of the settings file.
    ASSERT_NE(SettingsCorpusName, nullptr);
    // The quotes are part of the stored name.
    EXPECT_STREQ(SettingsCorpusName, "\"VORLAN Sample\"");
    EXPECT_EQ(TotalTexts, 40);
    EXPECT_STREQ(CorpusShortName, "vsample");
    const fs::path corpus = fs::canonical(VORLAN_SAMPLE_CORPUS);
    const std::pair<const char*, const char*> folders[] = {
        {CorpusFileFolder, "trees"}, {IndexFolder, "offsets"}, {EditFolder, "edits"},
        {VariablesFolder, "vars"},   {LdbFolder, "ldb"},       {NodalFolder, "nodal"}};
    for (const auto& [setting, name] : folders) {
        SCOPED_TRACE(name);
        ASSERT_NE(setting, nullptr);
        // The settings hold paths in the program's own form, so they are turned into POSIX paths
        // first. Making both sides canonical then removes differences of spelling and links.
        EXPECT_EQ(fs::canonical(ToPosixPath(setting)), corpus / name);
    }
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(SampleCorpus, EverySentenceLoadsThroughItsOffsetAndEqualsTheTreeReadInOrder)
{
    long sentences = 0;
    for (int t = 0; t < TotalTexts; ++t) {
        char code[32];
        FormatTextCode(code, sizeof code, t, false);
        SCOPED_TRACE(code);
        FilePtr cix(FileOpen(TextFilePath(IndexFolder, t, "CIX").c_str(), "rb"));
        FilePtr cor(FileOpen(TextFilePath(CorpusFileFolder, t, "COR").c_str(), "rb"));
        // A second handle on the same tree file. Loading by offset moves the position of the first
        // one, while this one must only move forward from tree to tree.
        FilePtr in_order(FileOpen(TextFilePath(CorpusFileFolder, t, "COR").c_str(), "rb"));
        ASSERT_TRUE(cix && cor && in_order);
        BlankLineMode = true;
        // The loop has no count of its own: it runs until reading in order gives an empty tree,
        // and that tree decides where the text ends.
        for (int n = 1;; ++n) {
            TreePtr expected(TreeNode::NewCleared());
            ReadTree(expected.get(), in_order.get(), 0);
            FILETIME latest{};
            WordRecord* first = nullptr;
            std::int32_t offset = 0;
            TreePtr loaded(LoadTreeViaCix(cor.get(), cix.get(), t, n, first, offset, latest));
            // One past the last tree, the offset file must end too: no tree is loaded and the
            // offset says the number is beyond the count. An offset file with an entry too many
            // fails here.
            if (IsEmptyTree(expected.get())) {
                EXPECT_FALSE(loaded) << "sentence " << n << " past the last tree";
                EXPECT_EQ(offset, CixBeyondCount);
                break;
            }
            ASSERT_TRUE(loaded) << "sentence " << n;
            // The tree read in order is still raw, so it gets the finishing step before its
            // outline is compared with that of the loaded tree.
            FinishLoadedTree(expected.get(), true);
            ASSERT_EQ(TreeOutline(loaded.get()), TreeOutline(expected.get())) << "sentence " << n;
            // The sentence marker names the sentence.
            UnitMarker marker;
            const std::string before = TextListString(loaded->textBefore);
            ASSERT_EQ(ParseUnitMarker(before.c_str(), marker), 1) << before;
            // Sentences are numbered from 1 within each text without gaps, so the marker must
            // equal the loop's number.
            EXPECT_EQ(marker.unitNumber, n);
            ++sentences;
        }
    }
    // The fixed total catches texts that end too soon, which the loop alone would accept when both
    // ways of reading stop at the same place.
    EXPECT_EQ(sentences, 2003);
    std::uint32_t count = 0, total = 0;
    const std::string universe = std::string(VariablesFolder) + "\\corpus.SSI";
    // The hit set of the whole corpus must hold as many sentences as were just read. The caller
    // owns the chunks and frees them below.
    HitSetChunk* all = LoadHitSetFile(universe.c_str(), count, total);
    EXPECT_EQ(count, 2003u);
    DeleteHitSet(all);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(SampleCorpus, EverySentenceFromTheCompactTreeFilesEqualsItsTreeReadFromText)
{
    // Counts the trees that came from the compact files. Equal trees alone would not show that, so
    // this number is checked as well as the number of sentences compared.
    long served = 0;
    const long sentences = CompareEverySentenceWithItsText(served, [](int t, int n, const std::string& got,
                                                                      const std::string& expected) {
        // A failure that does not end the test, so every differing sentence is reported with both
        // outlines.
        ADD_FAILURE() << "text " << t << " sentence " << n << "\nloaded:\n" << got << "\nread:\n" << expected;
    });
    EXPECT_EQ(sentences, 2003);
    EXPECT_EQ(served, 2003) << "every tree has its record";
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(SampleCorpus, TextInformationAgreesWithTheOffsetsAndTheMarkers)
{
    std::FILE* file = FileOpen((std::string(VariablesFolder) + "\\TEXTINFO.TIO").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TextInfoTable table{};
    ReadTextInfoFile(&table, file);
    std::fclose(file);
    int subtexts = 0;
    for (int t = 0; t < TotalTexts; ++t) {
        SCOPED_TRACE(t);
        FilePtr cix(FileOpen(TextFilePath(IndexFolder, t, "CIX").c_str(), "rb"));
        // Four characters and a closing zero, which atoi needs. The offset file starts with its
        // count as decimal text, so "0050" would mean 50 sentences.
        char header[5] = {};
        ASSERT_EQ(std::fread(header, 1, 4, cix.get()), 4u);
        std::uint32_t count = 0;
        // Only the count is wanted, so the set is freed as soon as it is made.
        DeleteHitSet(MakeTextUnitSet(&table, t, count));
        EXPECT_EQ(count, static_cast<std::uint32_t>(std::atoi(header)));
        // Every sentence of a speaker's unit set carries the speaker's letter
        // and the subtext's number in its marker.
        for (SubtextRecord* subtext = table.subtextChains[t]; subtext; subtext = subtext->next) {
            ++subtexts;
            // The list of speakers ends at a null pointer or at a record with no letter, whichever
            // comes first.
            for (SpeakerRecord* speaker = subtext->speakers; speaker && speaker->letter;
                 speaker = speaker->next) {
                std::uint32_t n = 0;
                HitSetChunk* set = LoadSpeakerUnitSet(speaker, n);
                ASSERT_NE(set, nullptr);
                EXPECT_EQ(n, static_cast<std::uint32_t>(speaker->unitCount));
                // A set is a chain of chunks, and in each chunk only the first `used` positions
                // are filled.
                for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
                    for (std::uint32_t i = 0; i < chunk->used; ++i) {
                        WordRecord* first = nullptr;
                        TreePtr tree(LoadTreeAtPosition(first, chunk->positions[i], nullptr, 0, state_));
                        ASSERT_TRUE(tree);
                        UnitMarker marker;
                        ParseUnitMarker(TextListString(tree->textBefore).c_str(), marker);
                        EXPECT_EQ(marker.letter, speaker->letter);
                        EXPECT_EQ(marker.secondNumber, subtext->leadingNumber);
                        // The position carries the sentence number in it, so it can be checked
                        // against the marker of the tree loaded from there.
                        EXPECT_EQ(static_cast<std::uint32_t>(marker.unitNumber),
                                  SentenceOfPosition(chunk->positions[i]));
                    }
                DeleteHitSet(set);
            }
        }
    }
    // Counted over all 40 texts, so that empty chains, which would skip every check above, cannot
    // pass.
    EXPECT_EQ(subtexts, 82);
    FreeTextInfoTable(&table);
    EXPECT_TRUE(errors_.boxes().empty());
}

#ifdef VORLAN_SAMPLE_TREES
TEST(SampleCorpusBuild, TwoBuildsAreByteForByteTheSameAsTheBuildFolders)
{
    TempFolder folder;
    build::BuildOptions options;
    options.corpusFile = VORLAN_SOURCE_DIR "/sample/source/corpus.txt";
    options.textsFolder = VORLAN_SOURCE_DIR "/sample/source/texts";
    options.treesFolder = VORLAN_SAMPLE_TREES;
    options.grammarFolder = VORLAN_SOURCE_DIR "/sample/kavdata";
    // This option must match the sample's build, because the result is compared with that folder
    // at the end.
    options.editable = true; // as the sample's build
    std::vector<std::map<std::string, std::string>> builds;
    for (const char* name : {"first", "second"}) {
        // Each build gets a folder of its own, so the second cannot reuse what the first one
        // wrote.
        options.outFolder = (folder.path() / name).string();
        build::BuildReport report;
        std::vector<std::string> faults;
        // The same steps as the sample's build: the indexes and the variables.
        EXPECT_EQ(build::BuildCorpus(
                      options,
                      {build::MakeIndexStep(false),
                       build::MakeVariablesStep(VORLAN_SOURCE_DIR "/sample/source/variables.txt")},
                      [&](const build::Fault& f) { faults.push_back(f.Text()); }, report),
                  build::BuildResult::Built)
            << (faults.empty() ? "" : faults.front());
        // The same number of trees as the tests above read back from the finished corpus.
        EXPECT_EQ(report.trees, 2003);
        builds.push_back(folder_bytes(options.outFolder));
    }
    // A finished build leaves no partial folder beside its result.
    EXPECT_FALSE(fs::exists(folder.path() / "first.partial"));
    ASSERT_EQ(builds[0].size(), builds[1].size());
    // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print the contents of
    // whole files on a failure.
    EXPECT_TRUE(builds[0] == builds[1]);
    // The program started on the build folder's sample leaves its per-user
    // file there, which no build makes.
    std::map<std::string, std::string> sample = folder_bytes(VORLAN_SAMPLE_CORPUS);
    // Does nothing when the file is not there, so the comparison works whether or not the program
    // has been run.
    sample.erase("vorlan3.cfg");
    EXPECT_TRUE(builds[0] == sample) << "the build folder's sample is the same";
    // Guards against builds that agree only because they wrote little or nothing.
    EXPECT_GT(builds[0].size(), 90u);
}
#endif

#ifdef VORLAN_SAMPLE_RUN_CORPUS
// The sample the run command opens allows editing; the tests read a copy of
// it made when it was built, so that what a user saves there never changes
// what they read.
TEST(SampleCorpusBuild, TheTestsReadACopyTheProgramTheUserRunsNeverOpens)
{
    // Canonical paths, so that two spellings of one folder cannot pass as two folders.
    const fs::path run = fs::canonical(VORLAN_SAMPLE_RUN_CORPUS);
    EXPECT_NE(fs::canonical(VORLAN_SAMPLE_CORPUS), run);
    EXPECT_TRUE(fs::exists(run / "edits" / "MARK.TXT"));
    std::ifstream script(VORLAN_SOURCE_DIR "/scripts/run.sh");
    std::ostringstream text;
    text << script.rdbuf();
    // The closing quote is part of the text searched for, so a longer folder name that merely
    // starts with "corpus" does not match.
    EXPECT_NE(text.str().find("/build/sample/corpus\""), std::string::npos) << "run.sh opens the run corpus";
    // Together with the next line this ties the folder the build names to the ending of the path
    // found in the script.
    EXPECT_EQ(run.filename(), "corpus");
    EXPECT_EQ(run.parent_path().filename(), "sample");
}
#endif

#endif

} // namespace
