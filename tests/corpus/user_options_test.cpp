// Tests of "vorlan3.cfg": where it is kept, how it is read, and that it is
// written back byte for byte with CR LF line ends.
#include "settings_fixture.h"

#include "corpus/settings_paths.h"
#include "corpus/user_options.h"
#include "platform/file_system.h"
#include "support/file_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks how the settings file is found, read into global option variables and written back.
// Reading first settles the path in PerUserFilePath and then parses the file; saving uses that
// path, so a save before it is settled fails. Words is a snapshot of the nine option globals,
// which lets a case compare them in one go. The current folder is where the file is looked for
// first, and a "KAV" folder below config_ takes over when the file there is read-only.
struct Words {
    int display, just, orient, arcs, box, search, lexical, show;
    std::uint32_t wizard;
    bool operator==(const Words&) const = default;
};

// GoogleTest prints failed comparisons with this operator. It has to stay in the namespace of
// Words to be found.
std::ostream& operator<<(std::ostream& out, const Words& w)
{
    return out << "{" << w.display << " " << w.just << " " << w.orient << " " << w.arcs << " " << w.box << " "
               << w.search << " " << w.lexical << " " << w.show << " " << w.wizard << "}";
}

Words words_now()
{
    // The values are matched to the fields by position, so the order must be that of the struct;
    // two exchanged int options would still compile.
    return {DisplayOptions, TreeJustification, TreeOrientation,   TreeArcs,   TreeBoxes,
            IgnoreOptions,  LexicalOptions,    ShowInQueryEditor, WizardFlags};
}

const Words DefaultWords = {115, 0, 0, 1, 0, 1, 0, 0, 260};

// A std::string cannot be made from a null pointer, so an unset path is shown as a word that can
// be compared.
std::string Text(const char* text) { return text ? text : "(none)"; }

using UserOptionsTest = SettingsTest;

} // namespace

TEST_F(UserOptionsTest, WithoutAFileTheDefaultsStayAndAnEmptyFileIsMadeHere)
{
    ReadUserConfig();
    EXPECT_EQ(words_now(), DefaultWords);
    EXPECT_EQ(Text(PerUserFilePath), Current() + "\\vorlan3.cfg");
    ASSERT_TRUE(fs::exists("vorlan3.cfg"));
    // Reading only creates the file; the defaults are not written into it until a save.
    EXPECT_EQ(fs::file_size("vorlan3.cfg"), 0u);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(UserOptionsTest, EveryKeyIsReadByItsFirstLetters)
{
    // All nine values differ from the defaults, so a key that was passed over would show up in the
    // comparison.
    folder_.write("vorlan3.cfg",
                  "[view]\r\noptions: 7\r\n\r\njust: 2\r\norient: 3\r\narcs: 0\r\nbox: 1\r\n\r\n"
                  "[search]\r\nignore: 2\r\nlexical: 4\r\nshow: 5\r\n\r\n[wizard]\r\nflags: 1024\r\n");
    ReadUserConfig();
    EXPECT_EQ(words_now(), (Words{7, 2, 3, 0, 1, 2, 4, 5, 1024}));
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(UserOptionsTest, SearchOptionBitFourStandsForTheThreeSkipBits)
{
    struct Case {
        const char* value;
        int expected;
    };
    // Bit 4 is replaced by 8 + 16 + 32 = 56: 5 is 4 + 1 and becomes 57, while 60 already has the
    // three bits and just loses the 4. 195 lacks bit 4 and stays. "x" is no number and gives 0,
    // which is not the default of 1, so the value was taken and not skipped.
    const Case cases[] = {
        {"5", 57}, {"4", 56}, {"1", 1}, {"60", 56}, {"0", 0}, {"195", 195}, {"x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Puts the options back, so that no result can be left over from the case before.
        SetDefaultUserOptions();
        folder_.write("vorlan3.cfg", std::string("[search]\nignore: ") + c.value + "\n");
        ReadUserConfig();
        EXPECT_EQ(IgnoreOptions, c.expected);
    }
}

TEST_F(UserOptionsTest, SearchOptionIsNormalisedAlsoWithoutAFile)
{
    // A folder in the file's place: it can be neither made nor read, and no
    // "KAV" folder stands behind it.
    fs::create_directory("vorlan3.cfg");
    // 6 is 4 + 2, so it must turn into 56 + 2 = 58 although no file supplies a value: the change
    // is made to the variable itself.
    IgnoreOptions = 6;
    ReadUserConfig();
    EXPECT_EQ(Text(PerUserFilePath), "vorlan3.cfg");
    EXPECT_EQ(IgnoreOptions, 2 | 8 | 16 | 32);
}

TEST_F(UserOptionsTest, KeyWithoutBlankAfterItsColonTakesTheNextTokenAsItsValue)
{
    folder_.write("vorlan3.cfg", "options:115\njust: 3\narcs: 0\nbox: 1\n");
    ReadUserConfig();
    // "options:115" is a key whose value is "just:" (0); then "3" is a key of
    // no meaning with the value "arcs:", "0" another with "box:", and "1" a
    // last key without a value.
    EXPECT_EQ(DisplayOptions, 0);
    // These three keep their defaults; the 3, 0 and 1 in the file never reach them.
    EXPECT_EQ(TreeJustification, 0);
    EXPECT_EQ(TreeArcs, 1);
    EXPECT_EQ(TreeBoxes, 0);
}

TEST_F(UserOptionsTest, MissingClosingBracketIsReportedAndReadingGoesOn)
{
    folder_.write("vorlan3.cfg", "[view\noptions: 9\n");
    ReadUserConfig();
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_EQ(errors_.texts()[0], "\"]\" expected");
    // The broken heading ends with its line, so the key on the next line is still read.
    EXPECT_EQ(DisplayOptions, 9);
}

TEST_F(UserOptionsTest, WrittenFileHasExactlyTheLinesWithCrLfAndReadsBack)
{
    // This read settles the path; without it the save below would return CannotOpen.
    ReadUserConfig();
    DisplayOptions = 127;
    TreeJustification = 1;
    TreeOrientation = 2;
    TreeArcs = 0;
    TreeBoxes = 1;
    // 57 has no bit 4, so reading it back leaves it unchanged.
    IgnoreOptions = 57;
    LexicalOptions = 3;
    ShowInQueryEditor = 1;
    // The file holds this in decimal: 0x8260 is 32768 + 512 + 96 = 33376.
    WizardFlags = 0x8260;
    Words saved = words_now();
    ASSERT_EQ(SaveUserConfig(), FileStatus::Ok);
    EXPECT_EQ(folder_.read("vorlan3.cfg"),
              "[view]\r\noptions: 127\r\n\r\njust: 1\r\norient: 2\r\narcs: 0\r\nbox: 1\r\n\r\n"
              "[search]\r\nignore: 57\r\nlexical: 3\r\nshow: 1\r\n\r\n[wizard]\r\nflags: 33376\r\n");
    EXPECT_FALSE(fs::exists("vorlan3.tmp")) << "the temporary file is renamed away";

    // With the defaults back in place, the saved values can only return from the file.
    SetDefaultUserOptions();
    ReadUserConfig();
    EXPECT_EQ(words_now(), saved);
}

TEST_F(UserOptionsTest, DefaultsWrittenMatchTheFormatByteForByte)
{
    // tmpfile opens its stream in binary mode, so the CR LF pairs are not translated on the way.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(WriteUserConfig(file), FileStatus::Ok);
    std::rewind(file);
    std::string bytes;
    // The variable is an int so that EOF stays distinct from a byte 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes += static_cast<char>(c);
    std::fclose(file);
    EXPECT_EQ(bytes, "[view]\r\noptions: 115\r\n\r\njust: 0\r\norient: 0\r\narcs: 1\r\nbox: 0\r\n\r\n"
                     "[search]\r\nignore: 1\r\nlexical: 0\r\nshow: 0\r\n\r\n[wizard]\r\nflags: 260\r\n");
}

TEST_F(UserOptionsTest, ReadOnlyFileHereMovesTheFileToTheKavFolderOfTheUser)
{
    folder_.write("vorlan3.cfg", "options: 1\n");
    ASSERT_TRUE(SetFileAttributes("vorlan3.cfg", FILE_ATTRIBUTE_READONLY));
    fs::create_directories(config_.path() / "KAV");
    // The two files hold different values, so 33 proves that this one was read and not the
    // read-only one.
    config_.write("KAV/vorlan3.cfg", "options: 33\n");
    // Taken before the read, because the read makes the KAV folder the current one.
    std::string home = Current();

    ReadUserConfig();
    std::string kav = (config_.path() / "KAV").string();
    EXPECT_EQ(Text(PerUserFilePath), config_.path().string() + "\\KAV\\vorlan3.cfg");
    EXPECT_EQ(DisplayOptions, 33);
    EXPECT_EQ(Current(), kav);
    EXPECT_EQ(Text(OutputFolder), config_.path().string() + "\\KAV\\output");
    EXPECT_TRUE(fs::is_directory(kav + "/output"));
    // The relative default folders still name the folders where the program started.
    EXPECT_EQ(Text(DataFolder), home + "\\kavdata");
    EXPECT_EQ(Text(SupportFolder), home + "\\kavdata");

    ASSERT_EQ(SaveUserConfig(), FileStatus::Ok);
    // The first 20 characters run up to the CR after the value: 8 for the heading line, 11 for the
    // key with its value, and the CR.
    EXPECT_EQ(config_.read("KAV/vorlan3.cfg").substr(0, 20), "[view]\r\noptions: 33\r");
    EXPECT_EQ(folder_.read("vorlan3.cfg"), "options: 1\n");
}

TEST_F(UserOptionsTest, SetOutputFolderIsKeptWhenTheKavFolderIsUsed)
{
    folder_.write("vorlan3.cfg", "");
    ASSERT_TRUE(SetFileAttributes("vorlan3.cfg", FILE_ATTRIBUTE_READONLY));
    fs::create_directories(config_.path() / "KAV");
    // An output folder that is already set wins: the path is kept and no "output" folder is made
    // below KAV.
    ReplaceText(&OutputFolder, "/somewhere/else");
    ASSERT_TRUE(OpenUserConfig());
    EXPECT_EQ(Text(OutputFolder), "/somewhere/else");
    EXPECT_FALSE(fs::exists(config_.path() / "KAV" / "output"));
}

TEST_F(UserOptionsTest, WithoutKavFolderNothingIsMadeAndTheDefaultsStay)
{
    folder_.write("vorlan3.cfg", "options: 1\n");
    ASSERT_TRUE(SetFileAttributes("vorlan3.cfg", FILE_ATTRIBUTE_READONLY));
    std::string home = Current();
    EXPECT_FALSE(OpenUserConfig());
    // With no other place to go, the path falls back to the bare name, and the current folder does
    // not change.
    EXPECT_EQ(Text(PerUserFilePath), "vorlan3.cfg");
    EXPECT_FALSE(fs::exists(config_.path() / "KAV"));
    EXPECT_EQ(Current(), home);

    // Reading then takes the bare name, which here is the read-only file.
    SetDefaultUserOptions();
    ReadUserConfig();
    // The default would be 115, so this value comes from the read-only file.
    EXPECT_EQ(DisplayOptions, 1);
    // At exit the read-only file is left as it is.
    EXPECT_EQ(SaveUserConfig(), FileStatus::ReadOnly);
    EXPECT_EQ(folder_.read("vorlan3.cfg"), "options: 1\n");
    EXPECT_FALSE(fs::exists("vorlan3.tmp"));
}

TEST_F(UserOptionsTest, NothingIsSavedBeforeThePlaceIsDecided)
{
    // Neither ReadUserConfig nor OpenUserConfig has run, so there is no path to save to.
    EXPECT_EQ(SaveUserConfig(), FileStatus::CannotOpen);
    EXPECT_FALSE(fs::exists("vorlan3.cfg"));
}

// Each write, the flush to the disk, the close and the rename of the settings
// file made to fail in turn: the old file survives whole, no temporary file is
// left, and the failure is shown.
TEST_F(UserOptionsTest, FailedWriteFlushCloseOrRenameKeepsTheOldFileAndSaysSo)
{
    const std::string old = "[view]\r\noptions: 9\r\n";
    folder_.write("vorlan3.cfg", old);
    ReadUserConfig();
    ASSERT_NE(PerUserFilePath, nullptr);
    // The new value differs from the 9 on disk, so old and new content can be told apart.
    DisplayOptions = 127;
    const std::string shown = std::string("Could not save the settings in \"") + PerUserFilePath + "\".";
    for (FileFault::Call call :
         {FileFault::Call::Write, FileFault::Call::Flush, FileFault::Call::Close, FileFault::Call::Rename}) {
        // The last round for the previous kind of call saved successfully, so the old content has
        // to be put back.
        folder_.write("vorlan3.cfg", old);
        // The loop has no bound of its own: it ends when the nth call is never reached. If a save
        // made three writes, rounds 1 to 3 would fail and round 4 would succeed.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(FileFaultName(call)) + " " + std::to_string(nth));
            errors_.clear();
            FileStatus status;
            bool fired;
            {
                // The fault lives only for the save, so the file checks below are outside its
                // scope; fired() must be asked before it goes.
                FileFault fault(call, nth);
                status = SaveUserConfig();
                fired = fault.fired();
            }
            if (!fired) {
                // Every failure point of this kind has been tried; now it is written.
                EXPECT_EQ(status, FileStatus::Ok);
                EXPECT_EQ(folder_.read("vorlan3.cfg").substr(0, 20), "[view]\r\noptions: 127");
                // Ending in the first round would mean that no failure of this kind was tried at
                // all.
                EXPECT_GT(nth, 1) << "the writer never made this call";
                break;
            }
            EXPECT_NE(status, FileStatus::Ok);
            EXPECT_EQ(folder_.read("vorlan3.cfg"), old);
            EXPECT_FALSE(fs::exists("vorlan3.tmp"));
            EXPECT_EQ(errors_.texts(), std::vector<std::string>{shown});
        }
    }
}

TEST_F(UserOptionsTest, NewQueryWordPutsTheLexicalBitsOverTheMaterialAndSkipBits)
{
    struct Case {
        int ignore, lexical, expected;
    };
    // The lexical value moves up by six bits: 1 becomes 64 and 3 becomes 192. Only its two low
    // bits count, so 7 also gives 192. Bits 64 and 128 already in the search options are dropped,
    // which turns 195 into 3.
    const Case cases[] = {
        {1, 0, 1}, {3 | 8 | 32, 1, 64 | 3 | 8 | 32}, {2, 3, 192 | 2}, {195, 0, 3}, {1, 7, 192 | 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignore);
        IgnoreOptions = c.ignore;
        LexicalOptions = c.lexical;
        EXPECT_EQ(NewQueryOptionWord(), c.expected);
    }
    // The way back: 64 returns to the lexical options as 1, and the rest goes to the search
    // options.
    SetNewQueryOptionWord(64 | 32 | 2);
    EXPECT_EQ(IgnoreOptions, 32 | 2);
    EXPECT_EQ(LexicalOptions, 1);
}
