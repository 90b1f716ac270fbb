// Tests of the system folders: per-user application data, the program's own
// folder and the stand-in for the Windows folder.
#include "platform/file_system.h"
#include "platform/system_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for a scope.
class EnvironmentVariable {
public:
    // The old value is copied into a string before setenv or unsetenv runs, because the pointer
    // from getenv may no longer be valid after either. A null value means the variable is to be
    // absent for the scope, which differs from setting it to "".
    EnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects in one scope are undone in reverse order, so two guards on the same name would still
    // end at the first value.
    ~EnvironmentVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // Empty when the variable did not exist, so that an unset variable is not brought back as an
    // empty one.
    std::optional<std::string> old_;
};

TEST(SystemFolders, AppDataFollowsTheXdgRule)
{
    // An empty or relative XDG_CONFIG_HOME counts as unset, and the folder falls back to .config
    // under HOME.
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/tmp/config-home", "/home/someone", "/tmp/config-home"},
        {nullptr, "/home/someone", "/home/someone/.config"},
        {"", "/home/someone", "/home/someone/.config"},
        {"relative/config", "/home/someone", "/home/someone/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        EnvironmentVariable xdg("XDG_CONFIG_HOME", c.xdg);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(AppDataFolder(), c.expected);
        char path[MAX_PATH];
        ASSERT_EQ(SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), 0);
        EXPECT_STREQ(path, c.expected);
    }
}

TEST(SystemFolders, AppDataRefusesUnknownFoldersAndOverlongPaths)
{
    // The buffer starts non-empty so that the check below proves the failing call cleared it.
    char path[MAX_PATH] = "x";
    EXPECT_LT(SHGetFolderPath(nullptr, 0x0005, nullptr, 0, path), 0);
    EXPECT_STREQ(path, "");
    // The path is absolute, so the rule above accepts it and only its length, MAX_PATH + 11
    // characters, can make the call fail.
    std::string long_path = "/" + std::string(MAX_PATH + 10, 'a');
    EnvironmentVariable xdg("XDG_CONFIG_HOME", long_path.c_str());
    EXPECT_LT(SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, 0, path), 0);
}

TEST(SystemFolders, ProgramFileAndFolderNameTheRunningProgram)
{
    char path[4096];
    DWORD length = GetModuleFileName(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    ASSERT_EQ(length, std::strlen(path));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::path(path).parent_path().string(), ProgramFolder());

    // Five bytes hold four characters and the terminator. The result is then the buffer size, 5,
    // and not the 4 characters stored, which is how a caller can tell that the path was cut.
    char small[5];
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::strlen(small), sizeof small - 1); // cut, still terminated
    EXPECT_EQ(std::string(small), std::string(path, 4));
}

TEST(SystemFolders, WindowsFolderIsTheSystemSettingsFolder)
{
    char buffer[MAX_PATH];
    // On success the count leaves out the terminator: 4 for "/etc". The two-byte buffer below gets
    // 5 instead, the size needed with the terminator, and is left untouched.
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "/etc");
    char small[2] = "x";
    EXPECT_EQ(GetWindowsDirectory(small, sizeof small), 5u);
    EXPECT_STREQ(small, "x");
}

} // namespace
