// Tests of "vorlan3.ini": key letters, sections, the start-up search, corpus
// folders, the index folder table and the path helpers, on real files.
#include "settings_fixture.h"

#include "core/data_file.h"
#include "core/pool.h"
#include "corpus/corpus_folders.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes small "vorlan3.ini" files into a temporary current folder, has them read, and compares
// the global path settings with what the text should give. Most of the state is global: the
// setting pointers, the index folder table, the corpus folder lists and the process's current
// folder, which reading may change. The fixture therefore sets defaults before each test and frees
// the settings after it. The table of settings below lets a test check the one it expects to
// change and also that the others kept their defaults. Later tests call the path helpers directly.
struct NamedSetting {
    const char* name;
    char** setting;
};

// Holds the addresses of the global pointers and not their texts, so the table stays right when a
// setting is replaced. A setting missing from it would escape the checks that the others are
// unchanged.
const std::vector<NamedSetting>& all_settings()
{
    static const std::vector<NamedSetting> all = {
        {"BackupFolder", &BackupFolder},
        {"CorpusFileFolder", &CorpusFileFolder},
        {"DataFolder", &DataFolder},
        {"CorpusDefPath", &CorpusDefPath},
        {"EditFolder", &EditFolder},
        {"FragmentFolder", &FragmentFolder},
        {"StartFolder", &StartFolder},
        {"SupportFolder", &SupportFolder},
        {"TextsFolder", &TextsFolder},
        {"IndexFolder", &IndexFolder},
        {"LdbFolder", &LdbFolder},
        {"LexicalFolder", &LexicalFolder},
        {"MarkupFolder", &MarkupFolder},
        {"NodalFolder", &NodalFolder},
        {"RecordingsFolder", &RecordingsFolder},
        {"SpeechDrive", &SpeechDrive},
        {"OutputFolder", &OutputFolder},
        {"TagFolder", &TagFolder},
        {"VariablesFolder", &VariablesFolder},
    };
    return all;
}

// Tells settings apart by address, since many share the same text. The defaults are plain words
// that have not been resolved, so "kavdata" here is not an absolute path.
std::string default_of(char** setting)
{
    return setting == &DataFolder || setting == &SupportFolder ? "kavdata" : "";
}

// Makes a null pointer comparable and printable, and keeps it distinct from an empty text, which
// is a setting's usual default.
std::string Text(const char* text) { return text ? text : "(none)"; }

} // namespace

TEST_F(SettingsTest, DefaultsAreEmptyExceptTheDataAndSupportFolders)
{
    for (const NamedSetting& each : all_settings()) {
        SCOPED_TRACE(each.name);
        ASSERT_NE(*each.setting, nullptr);
        EXPECT_EQ(*each.setting, default_of(each.setting));
    }
    EXPECT_EQ(SettingsCorpusName, nullptr);
    for (char* folder : IndexFolderTable)
        EXPECT_EQ(folder, nullptr);
    EXPECT_FALSE(RecordingsFolderSet);
}

// The drive in "c:idx" is dropped and the rest is looked up under the current folder. "corpus.def"
// becomes absolute although no such file exists; it is joined to its folder with a backslash,
// while a resolved folder keeps the system's own slashes.
TEST_F(SettingsTest, DataDefAndDriveRelativeIndexBecomeAbsoluteUnderTheCurrentFolder)
{
    std::string data = MakeFolder("kavdata");
    std::string index = MakeFolder("idx");
    folder_.write("vorlan3.ini", "[paths]\r\ndata kavdata\r\ndef corpus.def\r\nindex c:idx\r\n");
    ReadSettings("");
    EXPECT_EQ(Text(SettingsFilePath), Current() + "\\vorlan3.ini");
    EXPECT_EQ(Text(DataFolder), data);
    EXPECT_EQ(Text(CorpusDefPath), Current() + "\\corpus.def");
    EXPECT_EQ(Text(IndexFolder), index);
    EXPECT_EQ(Current(), folder_.path().string()) << "the current folder is put back";
    EXPECT_TRUE(errors_.boxes().empty());
}

// Each key sets exactly one setting (or none): every other keeps its default.
TEST_F(SettingsTest, KeysAreRecognisedByTheirFirstLetters)
{
    struct Case {
        const char* text;
        char** expected; // none: the value is read and dropped
    };
    // The cases sit close to each other on purpose: "def" leaves the data folder that other "d"
    // words choose, "sndv" differs from "snd" by one letter, and "header" is known while "help" is
    // not. Under [parsing], "snd" and "save" set no path until [paths] returns. "name" expects
    // none here because the corpus name is not in the table of settings.
    const Case cases[] = {
        {"lexical target", &LexicalFolder},
        {"LEX target", &LexicalFolder},
        {"lx target", &LexicalFolder},
        {"lang target", nullptr},
        {"ldb target", &LdbFolder},
        {"snd target", &RecordingsFolder},
        {"[parsing]\nsnd target", nullptr},
        {"[parsing]\nsave target", nullptr},
        {"[parsing]\n[paths]\nsnd target", &RecordingsFolder},
        {"sndv target", &SpeechDrive},
        {"save target", &OutputFolder},
        {"d target", &DataFolder},
        {"dx target", &DataFolder},
        {"data target", &DataFolder},
        {"dictionary target", &DataFolder},
        {"def target", &CorpusDefPath},
        {"deffile target", &CorpusDefPath},
        {"backup target", &BackupFolder},
        {"corpus target", &CorpusFileFolder},
        {"edit target", &EditFolder},
        {"fragment target", &FragmentFolder},
        {"files target", &StartFolder},
        {"folder target", &SupportFolder},
        {"help target", nullptr},
        {"header target", &TextsFolder},
        {"index target", &IndexFolder},
        {"markup target", &MarkupFolder},
        {"nodal target", &NodalFolder},
        {"name target", nullptr},
        {"parser target", nullptr},
        {"tag target", &TagFolder},
        {"vars target", &VariablesFolder},
        {"zebra target", nullptr},
        {"# a comment line\nvars target # and a comment", &VariablesFolder},
    };
    // The folder has to exist: a missing one resolves to the current folder, and the expected path
    // would not come out.
    std::string target = MakeFolder("target");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears what the case before set; otherwise its path would still stand in a setting that
        // should now have its default.
        SetDefaultPaths();
        folder_.write("vorlan3.ini", std::string("[paths]\n") + c.text + "\n");
        ReadSettings("");
        for (const NamedSetting& each : all_settings()) {
            SCOPED_TRACE(each.name);
            EXPECT_EQ(Text(*each.setting), each.setting == c.expected ? target : default_of(each.setting));
        }
        // Only "snd" raises this flag; "sndv" and a "snd" under [parsing] must leave it down.
        EXPECT_EQ(RecordingsFolderSet, c.expected == &RecordingsFolder);
    }
    EXPECT_TRUE(errors_.boxes().empty());
}

// There is no [paths] line here, so keys before the first section header count as path keys.
TEST_F(SettingsTest, NameKeyKeepsTheCorpusNameAndNoKeyIsNodal)
{
    folder_.write("vorlan3.ini", "name SAMPLE\nnodal .\n");
    ReadSettings("");
    EXPECT_EQ(Text(SettingsCorpusName), "SAMPLE");
    EXPECT_EQ(Text(NodalFolder), Current());
}

// The resolved path is just the current folder and shows nothing of "!d:", so the mode has to be
// taken from the value before it is resolved.
TEST_F(SettingsTest, SpeechDriveModeComesFromTheValueAsWritten)
{
    folder_.write("vorlan3.ini", "sndv !d:\n");
    ReadSettings("");
    EXPECT_TRUE(SpeechCdMode);
    EXPECT_EQ(Text(SpeechDrive), Current());
    EXPECT_FALSE(RecordingsFolderSet);
}

// The broken header costs one message and nothing more: the key on the next line is still read as
// a path key.
TEST_F(SettingsTest, MissingClosingBracketIsReportedAndReadingGoesOn)
{
    std::string data = MakeFolder("kavdata");
    folder_.write("vorlan3.ini", "[paths\ndata kavdata\n");
    ReadSettings("");
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_EQ(errors_.texts()[0], "\"]\" expected");
    EXPECT_EQ(Text(DataFolder), data);
}

// The file ends right after the key, without a value or a line feed. The value is then empty, and
// an empty path resolves to the current folder.
TEST_F(SettingsTest, KeyAtTheEndOfTheFileResolvesToTheCurrentFolder)
{
    folder_.write("vorlan3.ini", "edit");
    ReadSettings("");
    EXPECT_EQ(Text(EditFolder), Current());
}

TEST_F(SettingsTest, FolderThatDoesNotExistResolvesToTheCurrentFolder)
{
    folder_.write("vorlan3.ini", "vars nowhere\n");
    ReadSettings("");
    EXPECT_EQ(Text(VariablesFolder), Current());
}

TEST_F(SettingsTest, IndexFolderTableFollowsTheSettings)
{
    std::string ldb = MakeFolder("ldb");
    std::string nodal = MakeFolder("nodal");
    std::string markup = MakeFolder("markup");
    std::string lexical = MakeFolder("lexical");
    std::string frag = MakeFolder("frag");
    std::string tag = MakeFolder("tags");
    folder_.write("vorlan3.ini",
                  "ldb ldb\nnodal nodal\nmarkup markup\nlexical lexical\nfrag frag\ntag tags\n");
    ReadSettings("");
    // The order is the table's numbering. Entries 0, 9 and 10 share the ldb folder, 5 to 7 lie
    // below the fragment folder and 11 to 14 below the tag folder; 3 and 8 have no folder in this
    // setup.
    const std::string expected[IndexFolderCount] = {
        ldb,
        nodal,
        markup,
        "(none)",
        lexical,
        frag + "\\basic",
        frag + "\\feats",
        frag + "\\cats",
        "(none)",
        ldb,
        ldb,
        tag + "\\tag",
        tag + "\\tag\\cats",
        tag + "\\tag\\before",
        tag + "\\tag\\after",
    };
    for (int number = 0; number < IndexFolderCount; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Text(IndexFolderTable[number]), expected[number]);
    }
    // Looks with a forward slash, since a backslash is an ordinary character in a file name here
    // and would not lead into the folder.
    EXPECT_FALSE(fs::exists(tag + "/tag")) << "no folder is made for the table";
}

// Entries 5 to 7 need both the fragment and the tag folder, so they stay null although "frag" is
// set and exists. Entries 11 to 14 need the tag folder alone. The ldb entry shows that the rest of
// the table is still filled.
TEST_F(SettingsTest, WithoutTagFolderFragmentAndTagIndexFoldersStayUnset)
{
    MakeFolder("frag");
    std::string ldb = MakeFolder("ldb");
    folder_.write("vorlan3.ini", "frag frag\nldb ldb\n");
    ReadSettings("");
    for (int number : {5, 6, 7, 11, 12, 13, 14}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(IndexFolderTable[number], nullptr);
    }
    EXPECT_EQ(Text(IndexFolderTable[0]), ldb);
}

// Only "alpha" and "beta" count: "plain" has no settings file, and ".hidden" is skipped although
// it has one. The names are read from both files, without their quotes and whatever the case of
// the key, but the data folder keeps its default and no file stays open until one is chosen.
TEST_F(SettingsTest, TwoCorpusFoldersAreOfferedAndNeitherIsRead)
{
    MakeFolder("alpha/kavdata");
    MakeFolder("beta/kavdata");
    MakeFolder(".hidden");
    MakeFolder("plain");
    folder_.write("alpha/vorlan3.ini", "name \"Alpha corpus\"\ndata kavdata\n");
    folder_.write("beta/vorlan3.ini", "[paths]\nNAME Beta\ndata kavdata\n");
    folder_.write(".hidden/vorlan3.ini", "name Hidden\n");
    ReadSettings("");
    ASSERT_EQ(CorpusFolderCount, 2);
    EXPECT_EQ(Text(HomeFolder), Current());
    EXPECT_EQ(Text(CorpusFolderList[0]), "alpha");
    EXPECT_EQ(Text(CorpusFolderNames[0]), "Alpha corpus");
    EXPECT_EQ(Text(CorpusFolderList[1]), "beta");
    EXPECT_EQ(Text(CorpusFolderNames[1]), "Beta");
    EXPECT_EQ(Text(DataFolder), "kavdata");
    EXPECT_EQ(SettingsCorpusName, nullptr);
    EXPECT_EQ(Current(), folder_.path().string());
    EXPECT_EQ(CurrentDataFile, nullptr);

    // The chooser then switches into the one picked.
    SwitchCorpusFolder(1);
    EXPECT_EQ(Current(), (folder_.path() / "beta").string());
    EXPECT_EQ(Text(DataFolder), (folder_.path() / "beta" / "kavdata").string());
    EXPECT_EQ(Text(SettingsCorpusName), "Beta");
}

// A folder without a name keeps a null entry, so that the two lists still match index by index.
TEST_F(SettingsTest, CorpusFolderWithoutNameIsListedWithNoName)
{
    MakeFolder("one");
    MakeFolder("two");
    folder_.write("one/vorlan3.ini", "data .\n");
    folder_.write("two/vorlan3.ini", "name Two\n");
    ScanCorpusFolders();
    ASSERT_EQ(CorpusFolderCount, 2);
    EXPECT_EQ(CorpusFolderNames[0], nullptr);
    EXPECT_EQ(Text(CorpusFolderNames[1]), "Two");
}

// With a single candidate there is nothing to choose, so the count and the home folder stay unset.
// The data path lies under "only" although the current folder ends up as "only/begin": the paths
// are resolved first, and the start folder is entered last.
TEST_F(SettingsTest, OneCorpusFolderIsReadAtOnceAndItsStartFolderMadeCurrent)
{
    std::string start = MakeFolder("only/begin");
    MakeFolder("only/kavdata");
    folder_.write("only/vorlan3.ini", "name Only\ndata kavdata\nfiles begin\n");
    ReadSettings("");
    EXPECT_EQ(CorpusFolderCount, 0);
    EXPECT_EQ(HomeFolder, nullptr);
    EXPECT_EQ(Text(SettingsCorpusName), "Only");
    EXPECT_EQ(Text(DataFolder), (folder_.path() / "only" / "kavdata").string());
    EXPECT_EQ(Text(StartFolder), start);
    EXPECT_EQ(Current(), start);
}

// The argument is the folder's name after a "-". The change of folder lasts after the read, unlike
// the one made while resolving a path.
TEST_F(SettingsTest, CommandLineFolderIsMadeCurrentBeforeTheSearch)
{
    std::string corpus = MakeFolder("corpus");
    MakeFolder("corpus/kavdata");
    folder_.write("corpus/vorlan3.ini", "data kavdata\n");
    ReadSettings("-corpus");
    EXPECT_EQ(Current(), corpus);
    EXPECT_EQ(Text(DataFolder), corpus + "/kavdata");
    EXPECT_EQ(Text(SettingsFilePath), corpus + "\\vorlan3.ini");
}

// The fixture points XDG_CONFIG_HOME at its own folder, so this is the per-user file. The current
// folder has neither a settings file nor a corpus folder with one, which is what lets the search
// get that far.
TEST_F(SettingsTest, WithoutAnySettingsFileHereTheFallbackFolderIsRead)
{
    std::string shared = MakeFolder("shared");
    config_.write("vorlan3.ini", "vars " + shared + "\n");
    ReadSettings("");
    EXPECT_EQ(Text(SettingsFilePath), config_.path().string() + "\\vorlan3.ini");
    EXPECT_EQ(Text(VariablesFolder), shared);
}

TEST_F(SettingsTest, WithoutAnySettingsFileTheDefaultsStay)
{
    ReadSettings("");
    for (const NamedSetting& each : all_settings()) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(Text(*each.setting), default_of(each.setting));
    }
    EXPECT_TRUE(errors_.boxes().empty());
}

// A search that finds nothing is not remembered, so the file written afterwards is found by the
// next call.
TEST_F(SettingsTest, FindSettingsFileKeepsTheFirstPathFound)
{
    EXPECT_EQ(FindSettingsFile(false), nullptr);
    folder_.write("vorlan3.ini", "");
    ASSERT_NE(FindSettingsFile(false), nullptr);
    // Copied into a string, so that the later comparison is with the text and not with the same
    // pointer.
    std::string first = FindSettingsFile(false);
    EXPECT_EQ(first, Current() + "\\vorlan3.ini");
    EXPECT_EQ(std::string(FindSettingsFile(true)), first);
}

TEST_F(SettingsTest, ResolvePathGivesAbsolutePathsAndKeepsTheCurrentFolder)
{
    std::string data = MakeFolder("kavdata");
    MakeFolder("Mixed/Case");
    std::string here = Current();
    struct Case {
        const char* path;
        std::string expected;
    };
    // A last part with an extension is a file name: it need not exist and is joined with a
    // backslash. Anything else is a folder, and a missing one gives the current folder. So
    // "missing\func.dat" keeps only its file name, "archive.1" is a file, and "name." with nothing
    // after the dot is taken as a folder. Folders match whatever their case and come out as
    // spelled on disk, as "mixed\case" shows.
    const Case cases[] = {
        {"", here},
        {".", here},
        {"kavdata", data},
        {"KAVDATA", data},
        {"c:kavdata", data},
        {".\\kavdata", data},
        {"missing", here},
        {"corpus.def", here + "\\corpus.def"},
        {"c:corpus.def", here + "\\corpus.def"},
        {"kavdata\\func.dat", data + "\\func.dat"},
        {"kavdata/func.dat", data + "\\func.dat"},
        {"missing\\func.dat", here + "\\func.dat"},
        {"mixed\\case", here + "/Mixed/Case"},
        {"kavdata\\", data},
        {"archive.1", here + "\\archive.1"},
        {"name.", here},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The caller owns the block that comes back and frees it.
        char* resolved = ResolvePath(c.path);
        EXPECT_EQ(Text(resolved), c.expected);
        FreeBlock(resolved);
        EXPECT_EQ(Current(), here);
    }
}

TEST_F(SettingsTest, DirectoryOfPathCutsOnlyFileNames)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // The last part is cut only if it has a dot, so "a\b\c" stays whole, and the dot in "a.b\c"
    // does not count because it lies in an earlier part. A root or drive in front is kept:
    // "\c.dat" gives "\" and "c:c.dat" gives "c:". A bare "c.dat" has no folder to cut back to and
    // is returned as it is.
    const Case cases[] = {
        {"a\\b\\c.dat", "a\\b"}, {"a\\b\\c", "a\\b\\c"}, {"c.dat", "c.dat"},    {"", ""},
        {"\\c.dat", "\\"},       {"c:c.dat", "c:"},      {"c:\\c.dat", "c:\\"}, {"a.b\\c", "a.b\\c"},
        {"a/b/c.dat", "a/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char* folder = DirectoryOfPath(c.path);
        EXPECT_EQ(Text(folder), c.expected);
        FreeBlock(folder);
    }
}

// The test stands in "inner", so "PARENT.FON" is found one level up. The match ignores case, but
// the answer keeps the name as it was asked for and not as it is on disk.
TEST_F(SettingsTest, FindFileBesideProgramTriesHereThenTheParent)
{
    MakeFolder("inner");
    folder_.write("PARENT.FON", "x");
    folder_.write("inner/HERE.FON", "x");
    fs::current_path("inner");
    EXPECT_EQ(Text(FindFileBesideProgram("HERE.FON")), ".\\HERE.FON");
    EXPECT_EQ(Text(FindFileBesideProgram("parent.fon")), "..\\parent.fon");
    EXPECT_EQ(FindFileBesideProgram("NOWHERE.FON"), nullptr);
}

TEST_F(SettingsTest, DriveCurrentDirectoryIsTheCurrentFolderInAtLeast260Bytes)
{
    char* text = GetDriveCurrentDirectory('c');
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), Current());
    // Measures the block and not the text: it must have at least 260 bytes even when the path is
    // short.
    EXPECT_GE(BlockSize(text), 260u);
    FreeBlock(text);
}

// The first file sets only the tag folder, so entry 11 is filled and entry 5 is not. The second
// adds "frag", which completes the pair that entry 5 needs, and entry 11 must follow the new tag
// folder instead of keeping the text made from the old one.
TEST_F(SettingsTest, ReadingAgainReplacesTheDerivedFolders)
{
    MakeFolder("tags");
    std::string tags2 = MakeFolder("tags2");
    std::string frag = MakeFolder("frag");
    folder_.write("vorlan3.ini", "tag tags\n");
    ReadSettings("");
    EXPECT_EQ(IndexFolderTable[5], nullptr) << "no fragment folder: nothing at the root";
    ASSERT_NE(IndexFolderTable[11], nullptr);
    // A second settings file (another corpus folder) replaces the texts.
    folder_.write("vorlan3.ini", "tag tags2\nfrag frag\n");
    // ReadPathsSection takes no file of its own and reads the one opened here, so the open has to
    // come first. The fixture closes it afterwards.
    ASSERT_NE(OpenDataFile("vorlan3.ini", false), nullptr);
    ReadPathsSection();
    EXPECT_EQ(Text(IndexFolderTable[11]), tags2 + "\\tag");
    EXPECT_EQ(Text(IndexFolderTable[5]), frag + "\\basic");
}
