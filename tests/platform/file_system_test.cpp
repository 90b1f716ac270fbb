// Tests of the Windows file operations on real temporary folders: current
// folder, attributes, folders, deletes, renames, file times and injected faults.
#include "platform/file_syscalls.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Clears the write bits through the standard library and not through SetFileAttributes, so tests
// that read the attribute or rely on the lock do not depend on the call that sets it.
void make_read_only(const fs::path& path)
{
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST(FileSystem, CurrentFolderChangesAndReadsBack)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("Corpus/Text/a.cor", "tree");

    // Both the case and the separator differ from the folder on disk, so the call has to find the
    // real names for each part.
    ASSERT_TRUE(SetCurrentDirectory("CORPUS\\text"));
    char buffer[MAX_PATH * 4];
    DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(buffer));
    // The expected path is made canonical because the temporary folder may be reached through a
    // symbolic link, while the system reports the current folder with links resolved.
    EXPECT_EQ(fs::path(buffer), fs::canonical(folder.path() / "Corpus/Text"));
    // Relative names now resolve against it.
    std::FILE* file = FileOpen("A.COR", "rt");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    // This steps from Corpus/Text up to Corpus, which is what lets "c:text" on the next line find
    // Text again. If the drive prefix meant the root, that call would fail.
    ASSERT_TRUE(SetCurrentDirectory(".."));
    ASSERT_TRUE(SetCurrentDirectory("c:text")); // drive-relative: against the current folder
    EXPECT_FALSE(SetCurrentDirectory("no such folder"));
    EXPECT_FALSE(SetCurrentDirectory(""));
}

TEST(FileSystem, CurrentFolderIntoASmallBufferGivesTheSizeNeeded)
{
    TempFolder folder(TempFolder::Enter::Yes);
    char full[MAX_PATH * 4];
    DWORD length = GetCurrentDirectory(sizeof full, full);
    ASSERT_GT(length, 0u);
    // The result tells the two outcomes apart: a buffer that is too small gives length + 1,
    // counting the terminator, while success gives length without it. A caller can therefore
    // allocate exactly the number returned and call again, as done below.
    char small[4] = "xyz";
    EXPECT_EQ(GetCurrentDirectory(sizeof small, small), length + 1);
    EXPECT_STREQ(small, "xyz"); // untouched
    // This is the boundary case: the path and its terminator fill the buffer with no byte to
    // spare.
    std::string exact(length + 1, '?');
    EXPECT_EQ(GetCurrentDirectory(length + 1, exact.data()), length);
    EXPECT_STREQ(exact.c_str(), full);
}

TEST(FileSystem, AttributesDescribeEntries)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("Edit/MARK.TXT", "");
    folder.write("plain.txt", "x");
    folder.write(".hidden", "x");
    folder.write("locked.ssi", "x");
    make_read_only(folder.path() / "locked.ssi");

    // The whole value is compared, not single bits, so FILE_ATTRIBUTE_NORMAL has to stand alone
    // and a folder must carry no other bit. An empty path is reported like a missing one.
    struct Case {
        const char* path;
        DWORD attributes;
    } cases[] = {
        {"edit", FILE_ATTRIBUTE_DIRECTORY},      {"EDIT\\mark.txt", FILE_ATTRIBUTE_NORMAL},
        {"Plain.TXT", FILE_ATTRIBUTE_NORMAL},    {".hidden", FILE_ATTRIBUTE_HIDDEN},
        {"LOCKED.SSI", FILE_ATTRIBUTE_READONLY}, {"missing", INVALID_FILE_ATTRIBUTES},
        {"", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileAttributes(c.path), c.attributes);
    }
}

TEST(FileSystem, ReadOnlyAttributeIsTheOwnerWriteBitAndLocksTheFile)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("changed.ssi", "set");

    ASSERT_TRUE(SetFileAttributes("CHANGED.SSI", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes("changed.ssi"), FILE_ATTRIBUTE_READONLY);
    // The mode is read from the disk itself, so a version that merely remembered the attribute in
    // memory would fail here.
    EXPECT_EQ(fs::status(folder.path() / "changed.ssi").permissions() & fs::perms::owner_write,
              fs::perms::none);

    // Locked for every writer, root included, as on Windows.
    errno = 0;
    // errno is cleared first so that EACCES must come from this open. The mode bits alone would
    // not stop root, so the refusal cannot be left to the system's own permission check.
    EXPECT_EQ(FileOpen("changed.ssi", "wt"), nullptr);
    EXPECT_EQ(errno, EACCES);
    // Appending is refused as well, although it would not truncate the file.
    EXPECT_EQ(FileOpen("changed.ssi", "a+t"), nullptr);
    EXPECT_FALSE(DeleteFile("changed.ssi"));
    std::FILE* reader = FileOpen("changed.ssi", "rt");
    ASSERT_NE(reader, nullptr); // reading is fine
    std::fclose(reader);
    // None of the refused calls may have emptied the file on the way to failing.
    EXPECT_EQ(folder.read("changed.ssi"), "set");

    // The hidden bit is accepted (the edit-permission probe sets it and back).
    EXPECT_TRUE(SetFileAttributes("changed.ssi", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // NORMAL has to give the owner write bit back; without that the delete below would still be
    // refused.
    ASSERT_TRUE(SetFileAttributes("changed.ssi", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes("changed.ssi"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFile("CHANGED.ssi"));
    EXPECT_FALSE(fs::exists(folder.path() / "changed.ssi"));
    EXPECT_FALSE(SetFileAttributes("changed.ssi", FILE_ATTRIBUTE_NORMAL)); // gone
}

TEST(FileSystem, FoldersAreCreatedAndRemoved)
{
    TempFolder folder(TempFolder::Enter::Yes);
    EXPECT_TRUE(CreateDirectory("Changed", nullptr));
    // A plain mkdir on a case-sensitive disk would succeed here and leave two folders that differ
    // only in case.
    EXPECT_FALSE(CreateDirectory("changed", nullptr)); // exists in another case
    EXPECT_TRUE(CreateDirectory("CHANGED\\A01", nullptr));
    EXPECT_TRUE(fs::is_directory(folder.path() / "Changed/A01"));
    EXPECT_FALSE(CreateDirectory("missing\\deeper", nullptr)); // one level at a time

    // The new file's name is kept as given, while the folders before it are matched to the
    // existing Changed/A01. The check below looks for exactly that spelling on disk.
    std::FILE* marker = FileOpen("changed\\a01\\f0012.a", "wt");
    ASSERT_NE(marker, nullptr);
    std::fclose(marker);
    EXPECT_TRUE(fs::exists(folder.path() / "Changed/A01/f0012.a"));

    EXPECT_FALSE(RemoveDirectory("changed\\a01")); // not empty
    EXPECT_FALSE(DeleteFile("changed\\a01"));      // a folder is no file
    // The marker has to go first: a folder is removed only when empty, and Changed can go only
    // after A01.
    EXPECT_TRUE(DeleteFile("changed\\A01\\F0012.A"));
    EXPECT_TRUE(RemoveDirectory("changed\\a01"));
    EXPECT_TRUE(RemoveDirectory("CHANGED"));
    EXPECT_FALSE(fs::exists(folder.path() / "Changed"));
    EXPECT_FALSE(RemoveDirectory("CHANGED"));
    EXPECT_FALSE(DeleteFile("nothing"));
}

TEST(FileSystem, RenameReplacesOnlyWhenAskedAndNeverALockedFile)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("red.tmp", "new set");
    folder.write("red.ssi", "old set");

    // Without the replace flag an existing target makes the move fail, and its content must
    // survive. POSIX rename would replace it silently, so the check has to come before the system
    // call.
    EXPECT_FALSE(MoveFile("red.tmp", "red.ssi"));
    EXPECT_EQ(folder.read("red.ssi"), "old set");

    // On POSIX a rename needs write permission on the folder, not on the target file, so the
    // system would let this one through. The lock has to be tested separately.
    make_read_only(folder.path() / "red.ssi");
    EXPECT_FALSE(MoveFileEx("red.tmp", "red.ssi", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(folder.read("red.ssi"), "old set");

    ASSERT_TRUE(SetFileAttributes("red.ssi", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(MoveFileEx("RED.TMP", "RED.SSI", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(folder.read("red.ssi"), "new set"); // the existing name is kept
    EXPECT_FALSE(fs::exists(folder.path() / "red.tmp"));
    // The target was given in capitals but must land on the existing "red.ssi". A second file
    // named "RED.SSI" would show that the name had not been matched first.
    EXPECT_FALSE(fs::exists(folder.path() / "RED.SSI"));

    EXPECT_TRUE(MoveFile("red.ssi", "green.ssi"));
    EXPECT_EQ(folder.read("green.ssi"), "new set");
    EXPECT_FALSE(MoveFile("missing", "other"));
    // The two names differ only in case and resolve to the same file, so the existing target must
    // not count as a conflict even though no replace flag is given.
    EXPECT_TRUE(MoveFile("green.ssi", "GREEN.SSI")); // onto itself: nothing to do
    EXPECT_EQ(folder.read("green.ssi"), "new set");
}

TEST(FileSystem, FileTimesRoundTripAndCompare)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("f0001.int", "tree");

    // File times count steps of 100 nanoseconds from 1601, and this number is the start of 1970 on
    // that scale. One second adds 10,000,000 steps and 500 nanoseconds add 5, as the next line
    // checks.
    EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(0, 0)), 116444736000000000ULL);
    EXPECT_EQ(FileTimeTicks(FileTimeFromUnix(1, 500)), 116444736000000000ULL + 10000000ULL + 5);

    std::FILE* file = FileOpen("F0001.INT", "rt");
    ASSERT_NE(file, nullptr);
    FILETIME written{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    EXPECT_GT(FileTimeTicks(written), 116444736000000000ULL);

    // A whole number of seconds survives the conversion both ways without rounding, so the
    // comparison below can ask for exact equality. The date lies in 2001, well before the time at
    // which the file was written.
    FILETIME earlier = FileTimeFromUnix(1000000000, 0);
    // The stream was opened for reading only, yet its time can be set: the owner of a file may do
    // so without write access.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &earlier));
    FILETIME read_back{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &read_back));
    EXPECT_EQ(CompareFileTime(&read_back, &earlier), 0);
    EXPECT_EQ(CompareFileTime(&earlier, &written), -1);
    EXPECT_EQ(CompareFileTime(&written, &earlier), 1);
    std::fclose(file);
    EXPECT_FALSE(GetFileTime(nullptr, nullptr, nullptr, &read_back));

    // The pair is chosen so that the low words order the wrong way round: the later time has low
    // word 0 and the earlier one 0xFFFFFFFF. A comparison that did not put the high word first
    // would get it wrong.
    FILETIME high = FileTimeFromTicks(0x0000000100000000ULL);
    FILETIME low = FileTimeFromTicks(0x00000000FFFFFFFFULL);
    EXPECT_EQ(high.dwHighDateTime, 1u);
    EXPECT_EQ(CompareFileTime(&low, &high), -1);
}

// Each call of the table made to fail in turn: the operation reports failure
// and leaves the files as they were.
TEST(FileSystem, InjectedSystemFailuresAreReportedAndChangeNothing)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("set.tmp", "new");
    folder.write("set.ssi", "old");
    folder.write("Folder/keep", "");

    {
        // The replaced call lasts only as long as the guard, so each block starts from the default
        // table and the checks after it see the real file system again.
        FileSyscallOverride guard;
        FileSystemCalls().rename_file = [](const char*, const char*) {
            errno = EIO;
            return -1;
        };
        // The flag is given so that the existing target cannot be the reason for the failure; only
        // the injected error is left.
        EXPECT_FALSE(MoveFileEx("set.tmp", "set.ssi", MOVEFILE_REPLACE_EXISTING));
    }
    EXPECT_EQ(folder.read("set.ssi"), "old");
    EXPECT_EQ(folder.read("set.tmp"), "new");
    {
        // "set.ssi" exists and is writable, so the null stream can come only from the replaced
        // open call.
        FileSyscallOverride guard;
        FileSystemCalls().open_file = [](const char*, const char*) -> std::FILE* {
            errno = EMFILE;
            return nullptr;
        };
        EXPECT_EQ(FileOpen("set.ssi", "rt"), nullptr);
    }
    {
        // One guard covers several replaced entries, since the operations below do not build on
        // one another's results.
        FileSyscallOverride guard;
        FileSystemCalls().unlink_file = [](const char*) {
            errno = EIO;
            return -1;
        };
        FileSystemCalls().change_mode = [](const char*, mode_t) {
            errno = EPERM;
            return -1;
        };
        FileSystemCalls().make_folder = [](const char*, mode_t) {
            errno = ENOSPC;
            return -1;
        };
        FileSystemCalls().remove_folder = [](const char*) {
            errno = EBUSY;
            return -1;
        };
        FileSystemCalls().change_folder = [](const char*) {
            errno = EACCES;
            return -1;
        };
        FileSystemCalls().current_folder = [](char*, size_t) -> char* {
            errno = ENOENT;
            return nullptr;
        };
        EXPECT_FALSE(DeleteFile("set.tmp"));
        EXPECT_FALSE(SetFileAttributes("set.ssi", FILE_ATTRIBUTE_READONLY));
        EXPECT_FALSE(CreateDirectory("other", nullptr));
        EXPECT_FALSE(SetCurrentDirectory("folder"));
        char buffer[MAX_PATH];
        // Zero is the failure value here. A buffer that is too small gives a non-zero size, so the
        // two cases cannot be confused.
        EXPECT_EQ(GetCurrentDirectory(sizeof buffer, buffer), 0u);
    }
    EXPECT_TRUE(fs::exists(folder.path() / "set.tmp"));
    // The failed attempt to lock the file must have left its mode alone.
    EXPECT_EQ(GetFileAttributes("set.ssi"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(fs::exists(folder.path() / "other"));
    {
        FileSyscallOverride guard;
        FileSystemCalls().stat_path = [](const char*, struct stat*) {
            errno = EIO;
            return -1;
        };
        // The file is there, but when its state cannot be read the answer is the same as for a
        // missing one.
        EXPECT_EQ(GetFileAttributes("set.ssi"), INVALID_FILE_ATTRIBUTES);
    }
    // The defaults are back.
    EXPECT_TRUE(MoveFileEx("set.tmp", "set.ssi", MOVEFILE_REPLACE_EXISTING));
    // The same move that failed in the first block now succeeds, so the earlier failure came from
    // the injected error and not from the files.
    EXPECT_EQ(folder.read("set.ssi"), "new");
}

} // namespace
