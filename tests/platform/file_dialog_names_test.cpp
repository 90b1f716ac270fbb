// The file dialogs' rules for names: the filter list read up to its end and
// never past it, patterns matched as Windows matches names, the default
// extension, what a typed name comes to in the open and the save dialog, and
// the chosen path handed back in the caller's buffers.
#include "platform/file_dialog_names.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

constexpr char kQueryFilter[] = "Quiddle Tree Fragments (*.qtf)\0*.qtf\0Random Samples (*.rnd)\0*.rnd\0"
                                "Selection Lists (*.sel)\0*.sel\0Both\0*.rnd; *.sel\0";

TEST(FileDialogNamesTest, FiltersAreReadUpToTheirEndAndNoFurther)
{
    const auto filters = ParseFileFilter(kQueryFilter, sizeof kQueryFilter);
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[0].description, "Quiddle Tree Fragments (*.qtf)");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.qtf"});
    EXPECT_EQ(filters[3].patterns, (std::vector<std::string>{"*.rnd", "*.sel"}));
    // A list whose end is missing stops at the limit; a description without
    // its patterns ends the list.
    const char unterminated[] = {'A', 'l', 'l', 0, '*', '.', '*', 0, 'x', 'y'};
    EXPECT_EQ(ParseFileFilter(unterminated, sizeof unterminated).size(), 1u);
    const char lonely[] = "Only a description\0";
    EXPECT_TRUE(ParseFileFilter(lonely, sizeof lonely).empty());
    EXPECT_TRUE(ParseFileFilter(nullptr).empty());
}

TEST(FileDialogNamesTest, PatternsMatchNamesInAnyCase)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"noun.qtf", "*.qtf", true},
        {"NOUN.QTF", "*.qtf", true},
        {"noun.qtfx", "*.qtf", false},
        {"noun.qtf.bak", "*.qtf", false},
        {"a.b.qtf", "*.qtf", true},
        {"README", "*.*", true},
        {"f0001.int", "f????.int", true},
        {"f001.int", "f????.int", false},
        {"abcabd", "*ab?", true},
        {"", "*", true},
        {"x", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches);
    }
    // A long name against many stars ends quickly (no exponential search).
    EXPECT_FALSE(MatchesFilePattern(std::string(5000, 'a'), "*a*a*a*a*a*a*a*a*b"));
    const auto filters = ParseFileFilter(kQueryFilter, sizeof kQueryFilter);
    EXPECT_TRUE(MatchesFileFilter("sample.SEL", filters[3]));
    EXPECT_FALSE(MatchesFileFilter("sample.qtf", filters[3]));
}

TEST(FileDialogNamesTest, TheDefaultExtensionGoesOnlyOnNamesWithoutOne)
{
    EXPECT_EQ(WithDefaultExtension("noun", "qtf"), "noun.qtf");
    EXPECT_EQ(WithDefaultExtension("noun.rnd", "qtf"), "noun.rnd");
    EXPECT_EQ(WithDefaultExtension("old.dir/noun", "qtf"), "old.dir/noun.qtf");
    EXPECT_EQ(WithDefaultExtension("old.dir\\noun", "qtf"), "old.dir\\noun.qtf");
    EXPECT_EQ(WithDefaultExtension("noun", ""), "noun");
}

TEST(FileDialogNamesTest, ATypedNameIsAcceptedRefusedOrQuestioned)
{
    TempFolder folder;
    folder.write("Queries/Noun.qtf", "(NP)");
    folder.write("Queries/notes", "");
    const std::string queries = (folder.path() / "Queries").string();
    OPENFILENAME open{};
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    open.lpstrDefExt = "qtf";
    OPENFILENAME save{};
    save.Flags = OFN_OVERWRITEPROMPT;
    save.lpstrDefExt = "qtf";
    using Kind = FileNameDecision::Kind;
    struct Case {
        const char* typed;
        bool saving;
        Kind kind;
        std::string path; // relative to the folder; empty when none
    } cases[] = {
        {"noun", false, Kind::Accept, "Queries/Noun.qtf"}, // extension added, case found
        {"missing", false, Kind::Refuse, ""},
        {"missing", true, Kind::Accept, "Queries/missing.qtf"},
        {"  noun.qtf ", true, Kind::AskOverwrite, "Queries/Noun.qtf"},
        {"notes", true, Kind::Accept, "Queries/notes.qtf"},
        {"..", false, Kind::ShowFolder, "Queries/.."},
        {"*.rnd", false, Kind::ApplyPattern, "Queries/*.rnd"},
        {"nowhere\\noun", true, Kind::Refuse, ""},
        {"bad|name", true, Kind::Refuse, ""},
        {"", false, Kind::Refuse, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const FileNameDecision d = DecideFileName(c.typed, queries, c.saving ? save : open, c.saving);
        EXPECT_EQ(d.kind, c.kind);
        if (!c.path.empty()) {
            EXPECT_EQ(std::filesystem::path(d.path).lexically_normal(),
                      (folder.path() / c.path).lexically_normal());
        }
        if (d.kind == Kind::AskOverwrite) {
            EXPECT_EQ(d.message, "Noun.qtf already exists.\nDo you want to replace it?");
        }
        if (d.kind == Kind::Refuse && *c.typed) {
            EXPECT_FALSE(d.message.empty());
        }
    }
    // Without the overwrite question an existing file is simply taken.
    save.Flags = 0;
    EXPECT_EQ(DecideFileName("noun", queries, save, true).kind, Kind::Accept);
}

TEST(FileDialogNamesTest, TheChosenPathFillsTheCallersBuffers)
{
    char file[64] = {};
    char title[8] = {};
    OPENFILENAME ofn{};
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ASSERT_EQ(StoreChosenPath(ofn, "/home/me/q.d/noun.qtf"), 0u);
    EXPECT_STREQ(file, "/home/me/q.d/noun.qtf");
    EXPECT_STREQ(title, "noun.qt") << "cut to the title buffer";
    EXPECT_EQ(ofn.nFileOffset, 13);
    EXPECT_EQ(ofn.nFileExtension, 18);
    ASSERT_EQ(StoreChosenPath(ofn, "/home/me/q.d/noun"), 0u);
    EXPECT_EQ(ofn.nFileExtension, 0) << "no extension: not the folder's dot";
    // Too long: nothing is written but the size needed.
    const std::string longer(100, 'x');
    EXPECT_EQ(StoreChosenPath(ofn, "/" + longer), FNERR_BUFFERTOOSMALL);
    WORD needed = 0;
    std::memcpy(&needed, file, sizeof needed);
    EXPECT_EQ(needed, 102);
}

} // namespace
