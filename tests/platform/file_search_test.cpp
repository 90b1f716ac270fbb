// Tests of the directory search: wildcards, case, order and entry details.
#include "platform/file_search.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A search is opened with FindFirstFile, which already delivers the first match, stepped with
// FindNextFile until that returns false, and closed with FindClose. This helper runs the whole
// sequence and gathers the names, so most tests compare plain lists in the order found. A pattern
// that finds nothing gives an invalid handle, and then the list is empty and there is nothing to
// close. The matching of wildcards is also tested by itself, without a folder.
std::vector<std::string> find_all(const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // The body runs before the first FindNextFile, or the match that came with the handle would be
    // lost.
    do
        names.emplace_back(found.cFileName);
    while (FindNextFile(search, &found));
    EXPECT_FALSE(FindNextFile(search, &found)); // stays at the end
    EXPECT_TRUE(FindClose(search));
    return names;
}

using Names = std::vector<std::string>;

TEST(FileSearch, WildcardsMatchIgnoringCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.idx", "corpus.IDX", true},
        {"*.idx", "corpus.idxx", false},
        {"*.idx", "idx", false},
        {"*", "", true},
        {"*.*", "noextension", true},
        {"*.*", "a.b", true},
        {"f????.a", "f0012.a", true},
        {"f????.a", "f012.a", false},
        {"F*.?", "f0012.b", true},
        {"*a*b", "xxaxxbxb", true},
        {"*a*b", "xxaxxbxc", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"", "", true},
        {"", "a", false},
        {"**", "anything", true},
        {"text*", "TEXTINFO.TIO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches);
    }
}

TEST(FileSearch, MatchesComeInStableSortedOrder)
{
    TempFolder folder(TempFolder::Enter::Yes);
    for (const char* name : {"b.idx", "A.IDX", "c.Idx", "corpus.ssi", "Zeta.idx", "alpha.sid"})
        folder.write(name, "x");
    // A folder is matched by its name like a file and sorted in among them.
    std::filesystem::create_directory(folder.path() / "sub.idx");

    // Sorted without regard to case: by bytes "Zeta.idx" would come before "b.idx", here it is
    // last.
    EXPECT_EQ(find_all("*.idx"), (Names{"A.IDX", "b.idx", "c.Idx", "sub.idx", "Zeta.idx"}));
    EXPECT_EQ(find_all("*.*"),
              (Names{"A.IDX", "alpha.sid", "b.idx", "c.Idx", "corpus.ssi", "sub.idx", "Zeta.idx"}));
    EXPECT_EQ(find_all("*"), find_all("*.*")); // "." and ".." never appear
    EXPECT_EQ(find_all("*.cor"), Names{});
}

// Only the part behind the last separator is a pattern; what stands before it is a folder, found
// in any case and with its drive prefix dropped. The names come back without that folder, in their
// stored spelling. A missing folder gives no matches, just as an empty one would.
TEST(FileSearch, PatternFolderIsResolvedLikeAnyPath)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("Index/corpus.idx", "x");
    folder.write("Edit/Changed/A01/f0012.a", "");
    folder.write("Edit/Changed/A01/f0003.B", "");

    EXPECT_EQ(find_all("INDEX\\*.IDX"), Names{"corpus.idx"});
    EXPECT_EQ(find_all("c:index\\*.idx"), Names{"corpus.idx"});
    EXPECT_EQ(find_all("edit\\changed\\a01\\*.*"), (Names{"f0003.B", "f0012.a"}));
    std::string absolute = folder.path().string() + "\\index\\*.idx";
    EXPECT_EQ(find_all(absolute.c_str()), Names{"corpus.idx"});
    EXPECT_EQ(find_all("missing\\*.*"), Names{});
    // Takes the folder and the pattern apart and needs no handle.
    EXPECT_EQ(ListMatchingNames("EDIT\\CHANGED", "*"), Names{"A01"});
}

TEST(FileSearch, EntriesCarryAttributesSizeAndTime)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("data.cor", "12345");
    std::filesystem::create_directory(folder.path() / "Text");

    // One record serves the whole search and is overwritten by each step, so an entry must be
    // checked before the next call. "data.cor" comes before "Text" by the sorted order.
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile("*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "data.cor");
    EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(found.nFileSizeLow, 5u);
    EXPECT_EQ(found.nFileSizeHigh, 0u);
    // The time of writing differs from run to run, so only a lower bound can be checked.
    EXPECT_GT(FileTimeTicks(found.ftLastWriteTime), 116444736000000000ULL);
    ASSERT_TRUE(FindNextFile(search, &found));
    EXPECT_STREQ(found.cFileName, "Text");
    EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(FindNextFile(search, &found));
    FindClose(search);

    // The handle of a failed search may be passed on: both calls return false. A null pattern
    // fails in the same way as one without matches.
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &found));
    EXPECT_EQ(FindFirstFile(nullptr, &found), INVALID_HANDLE_VALUE);
}

} // namespace
