// Loading the sample corpus at start-up and releasing it at exit, with the
// corpus map's variables installed: the order the files are opened in, the
// edit permission, the word length limit, the variables' values and the
// release that writes the per-user file and empties the pool.
#include "cmap/stat_captions.h"
#include "cmap/text_value_tables.h"
#include "cmap/var.h"
#include "cmap/variable_services.h"
#include "core/pool.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_loading.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/user_options.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"
#include "query/word_pattern.h"
#include "sample/sample_source.h"
#include "support/error_double.h"
#include "support/fatal_guard.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifdef VORLAN_SAMPLE_CORPUS

namespace fs = std::filesystem;

namespace {

// The files opened, by their last two path components ("kavdata/func.dat"),
// and the sound indexes' turn, in order.
std::vector<std::string> g_opened;

// Drops the temporary folder's own path, which differs between runs. A file directly in the copied
// corpus comes out as "corpus/corpus.def", because the copy's folder is named corpus.
std::string last_two(const std::string& path)
{
    const fs::path p(path);
    return p.parent_path().filename().string() + "/" + p.filename().string();
}

std::FILE* recording_open(const char* path, const char* mode)
{
    // Recorded before the open is tried, so a file that is missing still counts as asked for. A
    // count of 0 therefore means that the loading never tried the name.
    g_opened.push_back(last_two(path));
    return OpenStream(path, mode);
}

// Puts a marker in the same list as the file names, so the turn of the sound indexes can be
// checked against the files around them.
void record_audio_tables() { g_opened.push_back("<sound indexes>"); }

// A copy of the sample corpus in a temporary folder (the current folder
// while the test runs), loaded as the program loads it.
class CorpusLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(VORLAN_SAMPLE_CORPUS, corpus_, fs::copy_options::recursive);
        // The limit is a global that loading can change, so each test starts from 40 and TearDown
        // puts 40 back.
        WordLengthLimit = 40;
        g_opened.clear();
        InstallVariableServices();
        SetAudioTablesService(record_audio_tables);
    }

    void TearDown() override
    {
        // Tests that release the corpus themselves set started_ back to false, so that it is not
        // released a second time here.
        if (started_)
            Exit();
        SetAudioTablesService(nullptr);
        RemoveVariableServices();
        WordLengthLimit = 40;
    }

    // Start-up as the program runs it: the application, the per-user
    // settings, then the start-up box's loading command.
    void Start()
    {
        // Set before the loading, so TearDown still releases what was loaded if a later step
        // throws or an assertion ends the test.
        started_ = true;
        // The command line is a dash followed directly by the corpus folder, which points the
        // program at the temporary copy.
        InitApplication(("-" + corpus_.string()).c_str());
        ReadUserConfig();
        LoadCorpus();
    }

    // The end of the program entry: the statistics captions (which the
    // entry frees), then the corpus.
    static void Exit()
    {
        FreeStatCaptions();
        CloseCorpusAtExit();
    }

    // Loading with every open recorded.
    void StartRecording()
    {
        // The list is not emptied here; SetUp has done so, and the names of this loading are added
        // to whatever it holds.
        FileSyscallOverride guard;
        FileSystemCalls().open_file = recording_open;
        Start();
    }

    int Count(const std::string& name) const
    {
        return static_cast<int>(std::count(g_opened.begin(), g_opened.end(), name));
    }

    // The order of these members matters: corpus_ is built from cwd_.path(), so cwd_ has to be
    // declared first.
    TempFolder cwd_{TempFolder::Enter::Yes};
    fs::path corpus_ = cwd_.path() / "corpus";
    ErrorServiceDouble errors_;
    bool started_ = false;
};

TEST_F(CorpusLoading, SampleLoadsInOrderWithoutErrorBox)
{
    StartRecording();
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(errors_.texts().empty()) << errors_.texts().front();
    // vars/HEADER.SSO stands here twice on purpose: it is opened once early on, and again after
    // TEXTINFO.TIO.
    const std::vector<std::string> order = {
        "corpus/corpus.def",    "vars/HEADER.SSO",      "kavdata/func.dat",     "kavdata/cat.dat",
        "kavdata/catfreq.dat",  "kavdata/link.dat",     "kavdata/feat.dat",     "kavdata/class.dat",
        "kavdata/pfeat.dat",    "kavdata/classnam.dat", "kavdata/parsfilt.dat", "kavdata/featlink.dat",
        "kavdata/sgmlfil3.dat", "kavdata/predefs.dat",  "vars/HEADER.VAR",      "vars/TEXTINFO.TIO",
        "vars/HEADER.SSO",      "<sound indexes>",      "nodal/vsample.IDX",    "nodal/vsamplen.IDX",
        "nodal/vsample2.IDX",   "markup/vsample.IDX",   "ldb/vsample.IDX",      "ldb/vsamplen.IDX",
        "ldb/vsamplet.IDX",     "ldb/maxl.dat",
    };
    // Each in its turn; other files (such as the settings) may come between.
    auto at = g_opened.begin();
    for (const std::string& name : order) {
        SCOPED_TRACE(name);
        // The search starts after the previous match, so a repeated name needs a second opening of
        // its own: the later HEADER.SSO is matched only by an entry that follows TEXTINFO.TIO.
        at = std::find(at, g_opened.end(), name);
        // This has to be an ASSERT, because stepping `at` past the end below would be undefined.
        ASSERT_NE(at, g_opened.end()) << "not opened, or opened out of order";
        ++at;
    }
    // The search above skips extra entries and would not notice a second turn of the sound
    // indexes, so the count is checked separately.
    EXPECT_EQ(Count("<sound indexes>"), 1);
    ASSERT_NE(VariablesTree, nullptr);
    ASSERT_NE(TextInfo, nullptr);
    EXPECT_NE(NodalIndex, nullptr);
    EXPECT_NE(LdbIndex, nullptr);
    EXPECT_EQ(LexicalIndex, nullptr) << "not opened beside an ldb index";
    EXPECT_TRUE(HasValueSets);
    EXPECT_EQ(NodeMenuCommandBase, 321);

    // The loading command runs once per run.
    g_opened.clear();
    LoadCorpus();
    EXPECT_TRUE(g_opened.empty());
}

// Runs a full load and release for each state of the mark file. Editing is allowed only when the
// file exists and is writable, and loading must leave its permission bits as they were.
TEST_F(CorpusLoading, EditingNeedsAWritableMarkFile)
{
    struct Case {
        const char* name;
        bool present;
        mode_t mode;
        bool allowed;
    };
    const Case cases[] = {
        {"no MARK.TXT", false, 0, false},
        {"writable MARK.TXT", true, 0644, true},
        {"read-only MARK.TXT", true, 0444, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path mark = corpus_ / "edits" / "MARK.TXT";
        // Removing a file that is not there is no error, so this works whether or not the sample
        // or the previous case left one.
        fs::remove(mark);
        if (c.present) {
            cwd_.write("corpus/edits/MARK.TXT", "");
            ASSERT_EQ(::chmod(mark.c_str(), c.mode), 0);
        }
        Start();
        EXPECT_EQ(EditAllowed, c.allowed);
        if (c.present) {
            struct stat info {};
            ASSERT_EQ(::stat(mark.c_str(), &info), 0);
            // The mask drops the file type bits from st_mode and leaves the permissions, the only
            // part that chmod set.
            EXPECT_EQ(info.st_mode & 0777, c.mode) << "the file keeps its attributes";
        }
        // The loading command does its work once per run, so each case has to be released before
        // the next can load.
        Exit();
        started_ = false;
        if (c.present)
            fs::permissions(mark, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(CorpusLoading, WordLengthLimitComesFromMaxlWithAnLdbIndex)
{
    struct Case {
        const char* maxl; // nullptr: no file
        int limit;
        bool refused;
    };
    // 25 is taken, and a missing file quietly keeps 40. The values 0, 100000 and -3 are refused:
    // the limit stays 40 and one error is reported for each.
    const Case cases[] = {
        {"25\r\n", 25, false},  {nullptr, 40, false}, {"0\n", 40, true},
        {"100000\n", 40, true}, {"-3", 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxl ? c.maxl : "no maxl.dat");
        fs::remove(corpus_ / "ldb" / "maxl.dat");
        if (c.maxl)
            cwd_.write("corpus/ldb/maxl.dat", c.maxl);
        // Emptied for each case, so the count below covers the errors of this loading alone.
        errors_.clear();
        // Without this reset, the 25 read in the first case could still be in force in the second,
        // which expects 40 with no file.
        WordLengthLimit = 40;
        Start();
        EXPECT_EQ(WordLengthLimit, c.limit);
        EXPECT_EQ(errors_.texts().size(), c.refused ? 1u : 0u);
        Exit();
        started_ = false;
    }
}

TEST_F(CorpusLoading, WithoutAnLdbIndexTheLimitStaysAndTheLexicalIndexIsAsked)
{
    // Only the files of the main index go; the other ldb indexes stay in place. The count of 0 for
    // vsamplen.IDX below thus shows that they are not tried once the main one is missing.
    for (const char* extension : {"IDX", "SID", "SSI"})
        fs::remove(corpus_ / "ldb" / (std::string("vsample.") + extension));
    // A valid limit that differs from 40 is put in place, so an unchanged 40 shows that the file
    // was not used.
    cwd_.write("corpus/ldb/maxl.dat", "25\n");
    StartRecording();
    EXPECT_EQ(LdbIndex, nullptr);
    EXPECT_EQ(WordLengthLimit, 40);
    EXPECT_EQ(Count("ldb/maxl.dat"), 0);
    EXPECT_EQ(Count("ldb/vsamplen.IDX"), 0);
}

TEST_F(CorpusLoading, ReleaseWritesThePerUserFileAndEmptiesThePool)
{
    Start();
    // Set after Start, because Start reads the per-user settings. The release must then write this
    // value as "options: 99".
    DisplayOptions = 99;
    const fs::path cfg = corpus_ / UserConfigFileName;
    Exit();
    started_ = false;
    EXPECT_EQ(PoolRoot, nullptr);
    // Checks the whole load and release together: a block that any step of the loading took from
    // the pool and did not give back shows up here.
    EXPECT_EQ(PoolChunksHeld(), 0u) << "every block of the loading was freed";
    EXPECT_EQ(NodalIndex, nullptr);
    EXPECT_EQ(LdbIndex, nullptr);
    EXPECT_EQ(VariablesTree, nullptr);
    EXPECT_EQ(TextInfo, nullptr);
    EXPECT_EQ(FunctionList, nullptr);
    EXPECT_FALSE(EditAllowed);
    ASSERT_TRUE(fs::exists(cfg));
    EXPECT_NE(cwd_.read("corpus/vorlan3.cfg").find("options: 99\r\n"), std::string::npos);
    EXPECT_TRUE(errors_.texts().empty());
    // DisplayOptions outlives the test, so the defaults are put back for the tests that follow in
    // the same process.
    SetDefaultUserOptions();
}

TEST_F(CorpusLoading, ShortValueSetHeaderGivesNoValueSets)
{
    // Cuts the header down to two bytes. Loading must go on without value sets, with the variables
    // still there.
    cwd_.write("corpus/vars/HEADER.SSO", "0\n");
    Start();
    EXPECT_FALSE(HasValueSets);
    EXPECT_NE(VariablesTree, nullptr);
}

// Of the two openings of HEADER.SSO in an ordinary load, only the first remains when there is no
// text information. HasValueSets is still true, so it does not depend on the second.
TEST_F(CorpusLoading, WithoutTextInformationTheValueSetsAreNotRead)
{
    fs::remove(corpus_ / "vars" / "TEXTINFO.TIO");
    StartRecording();
    EXPECT_EQ(TextInfo, nullptr);
    EXPECT_NE(VariablesTree, nullptr);
    EXPECT_EQ(Count("vars/HEADER.SSO"), 1) << "only the check of its size";
    EXPECT_TRUE(HasValueSets);
}

TEST_F(CorpusLoading, MissingFilesEndTheProgramWithTheirCodes)
{
    struct Case {
        const char* removed;
        int code;
    };
    const Case cases[] = {{"corpus.def", -1}, {"kavdata/link.dat", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // The previous case removed a file, so each case starts from a fresh copy and lacks only
        // its own.
        fs::remove_all(corpus_);
        fs::copy(VORLAN_SAMPLE_CORPUS, corpus_, fs::copy_options::recursive);
        fs::remove(corpus_ / c.removed);
        // With the guard in place, a fatal exit arrives as a FatalExitError that carries the exit
        // code, so the test can go on after it.
        FatalExitGuard guard;
        // The steps of Start are written out because the size of the settings file has to be taken
        // between reading it and loading. started_ stays false, so the release is done at the end
        // of the loop.
        InitApplication(("-" + corpus_.string()).c_str());
        ReadUserConfig();
        const std::uintmax_t size_before = fs::file_size(corpus_ / UserConfigFileName);
        try {
            LoadCorpus();
            // Reached only if LoadCorpus returns, which means that the missing file did not stop
            // it.
            ADD_FAILURE() << "the loading went on";
        } catch (const FatalExitError& error) {
            EXPECT_EQ(error.code(), c.code);
        }
        // Compared before Exit, since the release itself writes the per-user file.
        EXPECT_EQ(fs::file_size(corpus_ / UserConfigFileName), size_before) << "nothing written";
        EXPECT_FALSE(errors_.texts().empty());
        Exit();
        // Emptied so that the next case has to report an error of its own.
        errors_.clear();
    }
}

// Compares the loaded corpus with the source files it was made from: each text-level value by text
// number, and each speaker-level value in every subtext where the speaker has a record.
TEST_F(CorpusLoading, SampleVariablesComeBackWithTheirValues)
{
    Start();
    std::string error;
    const auto variables = sample::ReadVariables(sample::SourceFolder() + "/variables.txt", error);
    ASSERT_TRUE(variables) << error;
    VAR* root = CurrentVariables();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount, static_cast<int>(variables->size()));
    int checked = 0;
    for (const std::string& file : sample::TextFileNames()) {
        const sample::TextSource text = sample::ReadTextSource(sample::SourceFolder() + "/texts/" + file);
        SCOPED_TRACE(text.code);
        const int number = LookupTextNumber(text.code.c_str(), nullptr);
        ASSERT_GE(number, 0);
        // Counts the variables of all levels in the order of variables.txt, and so also moves on
        // for a variable that is not compared.
        int column = 0;
        for (const sample::Variable& variable : *variables) {
            SCOPED_TRACE(variable.name);
            VAR* node = root->FindChildByName(variable.name.c_str(), true);
            ASSERT_NE(node, nullptr);
            if (variable.level == "text") {
                const VAR* value = TextVariableValue(number, column);
                ASSERT_NE(value, nullptr);
                // A text that gives no value for the variable is expected to carry the label "?".
                EXPECT_EQ(std::string(value->label), text.Value(variable.name).value_or("?"));
                ++checked;
            } else if (variable.level == "speaker") {
                for (const sample::Speaker& speaker : text.speakers)
                    for (SubtextRecord* sub = TextInfo->subtextChains[number]; sub; sub = sub->next)
                        if (SpeakerRecord* record = FindSpeakerRecord(sub->speakers, speaker.letter)) {
                            const VAR* value = SpeakerVariableValue(record, column);
                            ASSERT_NE(value, nullptr) << speaker.letter;
                            // at() throws when the source has no value for this speaker, so a gap
                            // there fails the test instead of passing unnoticed.
                            EXPECT_EQ(std::string(value->label), speaker.values.at(variable.name));
                            ++checked;
                        }
            }
            ++column;
        }
    }
    // Speakers without a record are skipped silently above, so this makes sure that enough values
    // were really compared.
    EXPECT_GT(checked, 100);
}

TEST_F(CorpusLoading, AReferenceToAValueGivesItsSentences)
{
    Start();
    // The expected number is worked out from the source texts, independently of the loaded corpus:
    // the sentences of all texts whose mode is spoken, added up.
    std::uint32_t spoken_sentences = 0;
    for (const std::string& file : sample::TextFileNames()) {
        const sample::TextSource text = sample::ReadTextSource(sample::SourceFolder() + "/texts/" + file);
        if (text.Value("mode") == "spoken")
            spoken_sentences += static_cast<std::uint32_t>(text.Sentences().size());
    }
    // With no spoken sentences in the sample, the comparison of the counts below would prove
    // nothing.
    ASSERT_GT(spoken_sentences, 0u);
    std::uint32_t count = 0;
    HitSetChunk* set = VariableReferenceHits("mode = spoken", count);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(count, spoken_sentences);
    // The set belongs to the caller, who has to delete it.
    DeleteHitSet(set);
    // An unknown value, an unknown variable and incomplete references must all give no set.
    for (const char* reference : {"mode = sung", "tone = spoken", "mode", "mode =", ""}) {
        SCOPED_TRACE(reference);
        // Starts from a value other than 0, so the check below shows that the call itself clears
        // the count when it fails.
        count = 7;
        EXPECT_EQ(VariableReferenceHits(reference, count), nullptr);
        EXPECT_EQ(count, 0u);
    }
}

} // namespace

#endif
