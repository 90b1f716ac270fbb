// Tests of the Windows-style path mapping and the case-insensitive lookup.
#include "platform/file_drives.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Files are stored under one spelling and opened under another, and the content read back tells
// which stored file was reached. The tests that touch files first make a temporary folder and
// enter it, so that relative names are looked up there. The mapping of paths and the comparison of
// names are tested on strings alone. Reading goes through FileOpen in text mode, so these helpers
// also show whether bytes are changed on the way.
std::string read_all(std::FILE* file)
{
    std::string text;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

std::string read_path(const char* path)
{
    std::FILE* file = FileOpen(path, "rt");
    if (!file)
        return "<none>";
    std::string text = read_all(file);
    std::fclose(file);
    return text;
}

// The prefix is dropped and backslashes become slashes: "c:idx" leaves the relative "idx". "D:"
// would leave nothing and becomes ".", the current folder, while a path that was empty from the
// start stays empty.
TEST(FilePaths, WindowsPathsMapToPosix)
{
    SetMountTableSources("/nonexistent/mounts", nullptr); // no discs: every prefix goes
    struct Case {
        const char* windows;
        const char* posix;
    } cases[] = {
        {"c:\\corpus\\index\\b.idx", "/corpus/index/b.idx"},
        {"c:idx", "idx"},
        {"D:", "."},
        {"index\\B.IDX", "index/B.IDX"},
        {"kavdata\\func.dat", "kavdata/func.dat"},
        {"/home/user\\corpus", "/home/user/corpus"},
        {".\\vorlan31.chm", "./vorlan31.chm"},
        {"", ""},
        {"1:x", "1:x"}, // not a drive letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(ToPosixPath(c.windows), c.posix);
    }
    // The setting outlasts the test, so it is undone for the tests that follow. The loop uses
    // EXPECT, not ASSERT, so this line is reached even after a mismatch.
    SetMountTableSources(nullptr, nullptr);
}

// Sorting compares without case first and by bytes only on a tie: "B" (0x42) comes before "b"
// (0x62). The tie-break keeps the order of names that differ only in case from depending on how
// they were listed.
TEST(FilePaths, NamesCompareAndSortIgnoringCase)
{
    EXPECT_TRUE(SameNameIgnoringCase("HEADER.SSO", "header.sso"));
    EXPECT_FALSE(SameNameIgnoringCase("header.ss", "header.sso"));
    EXPECT_FALSE(SameNameIgnoringCase("a_b", "a-b"));
    EXPECT_TRUE(NameSortsBefore("alpha", "Beta"));
    EXPECT_TRUE(NameSortsBefore("B", "b")); // equal ignoring case: bytes decide
    EXPECT_FALSE(NameSortsBefore("b", "B"));
    EXPECT_TRUE(NameSortsBefore("f0001.a", "F0002.A"));
    EXPECT_TRUE(NameSortsBefore("ab", "abc"));
}

// Every part of the path is looked up in turn: for "index\B.IDX" the folder "Index" is found
// first, then "b.idx" in it. If a part has no match in any case, the open fails.
TEST(FilePaths, MixedCaseNamesOpenTheStoredFiles)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("header.sso", "sets");
    folder.write("Index/b.idx", "slots");
    folder.write("KavData/Func.Dat", "NP\n");

    struct Case {
        const char* asked;
        const char* content;
    } cases[] = {
        {"HEADER.SSO", "sets"},           {"header.sso", "sets"},          {"index\\B.IDX", "slots"},
        {"INDEX\\b.idx", "slots"},        {"c:kavdata\\func.dat", "NP\n"}, {"KAVDATA/FUNC.DAT", "NP\n"},
        {"index\\missing.idx", "<none>"}, {"nofolder\\b.idx", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(read_path(c.asked), c.content);
    }
    // The same through an absolute path with a changed case below the folder.
    std::string absolute = folder.path().string() + "\\INDEX\\B.Idx";
    EXPECT_EQ(read_path(absolute.c_str()), "slots");
    // The result carries the spelling stored on disk, not the one asked for.
    EXPECT_EQ(ResolveExistingPath(absolute), (folder.path() / "Index/b.idx").string());
}

// Needs a file system that tells case apart; on one that doesn't, the three writes would land in a
// single file.
TEST(FilePaths, AnExactNameWinsOverOneThatDiffersInCase)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("DATA.TXT", "upper");
    folder.write("data.txt", "lower");
    folder.write("Data.txt", "mixed");
    EXPECT_EQ(read_path("data.txt"), "lower");
    EXPECT_EQ(read_path("DATA.TXT"), "upper");
    // No exact match: the first in sorted order ("DATA.TXT" sorts first).
    EXPECT_EQ(read_path("data.TXT"), "upper");
}

TEST(FilePaths, CreatingAFileWritesAnExistingOneOfAnotherCase)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("header.sso", "old");
    // Written only so that the folder "Index" exists for the second half of the test.
    folder.write("Index/keep.txt", "");

    // Writing looks for an existing name too. If it didn't, a second file "HEADER.SSO" would
    // appear beside the old one, and an exact lookup of "header.sso" would go on giving the old
    // text.
    std::FILE* file = FileOpen("HEADER.SSO", "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(folder.read("header.sso"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "HEADER.SSO"));

    // With no such file yet, the folder part is still matched to "Index", and the new name is
    // stored just as it was typed.
    file = FileOpen("INDEX\\New.Txt", "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Index/New.Txt"));
}

// All 8 bytes must come back. Text mode on Windows would turn each CR LF into LF and give 6, so
// callers here have to deal with the CR themselves.
TEST(FilePaths, TextModeKeepsTheBytesOfTheFile)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("crlf.dat", "NP\r\nVP\r\n");
    EXPECT_EQ(read_path("CRLF.DAT"), "NP\r\nVP\r\n");
}

TEST(FilePaths, UnknownModesAndEmptyPathsFail)
{
    TempFolder folder(TempFolder::Enter::Yes);
    // The file exists, so the first failure below can only come from the mode.
    folder.write("a.txt", "x");
    EXPECT_EQ(FileOpen("a.txt", "q"), nullptr);
    EXPECT_EQ(FileOpen("", "r"), nullptr);
    EXPECT_EQ(FileOpen(nullptr, "r"), nullptr);
}

} // namespace
