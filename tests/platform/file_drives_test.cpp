// Tests of the drive letters: the one fixed drive and mounted discs from a
// fixture mount table, their labels, and paths through a disc's letter.
#include "platform/file_drives.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Three discs (d:, e:, f:) mounted below a temporary folder, with label links
// for the first two; the third is known only by its mount point.
class Drives : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = folder_.path().string();
        folder_.write("dev/sr0", "");
        folder_.write("dev/sr1", "");
        folder_.write("dev/sr2", "");
        folder_.write("media/KAV_TR_S3/Kav/a01.wav", "RIFF");
        fs::create_directories(folder_.path() / "media/audio");
        fs::create_directories(folder_.path() / "media/SPARE DISC");
        fs::create_directories(folder_.path() / "by-label");
        // The target is relative to by-label, so it leads to dev/sr0 under the root, the same
        // device that the table names. That match ties a label to a mount.
        fs::create_symlink("../dev/sr0", folder_.path() / "by-label/KAV_TR_S3");
        // The link's name holds a backslash and x20 as plain characters, the escape for a space in
        // such names; the label expected from it is "Audio CD".
        fs::create_symlink("../dev/sr1", folder_.path() / "by-label/Audio\\x20CD");
        // Fields are parted by spaces, so a space inside a mount point is written as the octal
        // escape \040, as for "SPARE DISC".
        folder_.write("mounts", "/dev/sda1 / ext4 rw 0 0\n" + root_ + "/dev/sr0 " + root_ +
                                    "/media/KAV_TR_S3 iso9660 ro 0 0\n"
                                    "tmpfs /tmp tmpfs rw 0 0\n" +
                                    root_ + "/dev/sr1 " + root_ + "/media/audio udf ro 0 0\n" + root_ +
                                    "/dev/sr2 " + root_ + "/media/SPARE\\040DISC iso9660 ro 0 0\n");
        SetMountTableSources((root_ + "/mounts").c_str(), (root_ + "/by-label").c_str());
    }
    // The sources are set by a free function and would outlast the fixture, so the paths into the
    // temporary folder are withdrawn before it goes.
    void TearDown() override { SetMountTableSources(nullptr, nullptr); }

    TempFolder folder_;
    std::string root_;
};

// A root counts with or without its backslash and in either case. A null root asks for the current
// drive, which is the fixed one; a network name has no letter and finds no drive.
TEST_F(Drives, DriveTypesByLetter)
{
    struct Case {
        const char* root;
        UINT type;
    } cases[] = {
        {"c:\\", DRIVE_FIXED},       {"C:", DRIVE_FIXED},
        {nullptr, DRIVE_FIXED},      {"d:\\", DRIVE_CDROM},
        {"E:\\", DRIVE_CDROM},       {"f:", DRIVE_CDROM},
        {"g:\\", DRIVE_NO_ROOT_DIR}, {"a:\\", DRIVE_NO_ROOT_DIR},
        {"z:\\", DRIVE_NO_ROOT_DIR}, {"\\\\server\\", DRIVE_NO_ROOT_DIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root ? c.root : "(current)");
        EXPECT_EQ(GetDriveType(c.root), c.type);
    }
}

TEST_F(Drives, VolumeLabelsComeFromLabelLinksOrTheMountPoint)
{
    struct Case {
        const char* root;
        const char* label;
        const char* file_system;
    } cases[] = {
        {"d:\\", "KAV_TR_S3", "CDFS"},
        {"e:\\", "Audio CD", "UDF"},
        {"f:\\", "SPARE DISC", "CDFS"},
        {"c:\\", "", "ext4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        // The buffers and numbers start with values that no case expects, so a call that succeeds
        // but leaves a checked one unwritten fails the test. For c: this shows that the empty
        // label is really stored.
        char label[64] = "?";
        char file_system[16] = "?";
        DWORD serial = 99, longest = 0, flags = 99;
        ASSERT_TRUE(GetVolumeInformation(c.root, label, sizeof label, &serial, &longest, &flags, file_system,
                                         sizeof file_system));
        EXPECT_STREQ(label, c.label);
        EXPECT_STREQ(file_system, c.file_system);
        EXPECT_EQ(serial, 0u);
        EXPECT_EQ(longest, 255u);
    }
    // Room for three characters and the zero, so "KAV_TR_S3" is cut and the call still succeeds.
    // The null pointers show that each of the other results may be left out.
    char label[4];
    ASSERT_TRUE(GetVolumeInformation("d:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "KAV"); // cut to the buffer
    EXPECT_FALSE(GetVolumeInformation("g:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST_F(Drives, PathsThroughADiscLetterReachTheDisc)
{
    EXPECT_EQ(DriveRootFolder('d'), root_ + "/media/KAV_TR_S3");
    EXPECT_EQ(DriveRootFolder('C'), "/");
    EXPECT_EQ(DriveRootFolder('g'), "");
    // Only the letter is replaced here: "KAV" keeps its spelling although the folder is stored as
    // "Kav". Finding the stored name is left to the opening of the file below.
    EXPECT_EQ(ToPosixPath("d:\\KAV\\a01.wav"), root_ + "/media/KAV_TR_S3/KAV/a01.wav");
    EXPECT_EQ(ToPosixPath("D:"), root_ + "/media/KAV_TR_S3");
    EXPECT_EQ(ToPosixPath("g:\\x"), "/x"); // no disc: the prefix goes as for c:

    std::FILE* file = FileOpen("D:\\KAV\\A01.WAV", "rb");
    ASSERT_NE(file, nullptr);
    // One byte more than is read, so the text stays closed by a zero for the comparison.
    char bytes[5] = {};
    EXPECT_EQ(std::fread(bytes, 1, 4, file), 4u);
    EXPECT_STREQ(bytes, "RIFF");
    std::fclose(file);
}

// The file system's name for c: comes from the table ("ext4" in the fixture's), so without one it
// is empty while the call still succeeds. The fixed drive itself doesn't depend on the table.
TEST_F(Drives, WithoutAMountTableOnlyTheFixedDriveIsThere)
{
    SetMountTableSources((root_ + "/no such table").c_str(), nullptr);
    EXPECT_EQ(GetDriveType("d:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveType("c:\\"), DRIVE_FIXED);
    char file_system[16] = "?";
    EXPECT_TRUE(
        GetVolumeInformation("c:\\", nullptr, 0, nullptr, nullptr, nullptr, file_system, sizeof file_system));
    EXPECT_STREQ(file_system, "");
}

} // namespace
