// system_folders.cpp: the per-user, program and system folders on Linux.
#include "platform/system_folders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// Asks the environment first and the password database second; an empty result means neither names
// a folder, and AppDataFolder passes that on.
std::string home_folder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (struct passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

// Reads the link that Linux keeps to the running executable, with a growing buffer because
// readlink cuts a long target without reporting it.
std::string program_path()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // A result that fills the buffer may have been cut, so only a shorter one is accepted:
        // 4096 bytes back from 4096 leads to another try with 8192. The length is passed on
        // because readlink writes no terminator.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        // The size is tested before doubling, so the last try is made with 2 MiB.
        if (buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string AppDataFolder()
{
    // The XDG rule: a relative or empty value is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    std::string home = home_folder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string ProgramFolder()
{
    std::string path = program_path();
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // The slash is dropped except at the root: "/opt/app/run" gives "/opt/app", but "/run" gives
    // "/" and not an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

LONG SHGetFolderPath(void*, int folder, HANDLE, DWORD, LPSTR path)
{
    if (!path)
        return -1;
    // Emptied before the other checks, so a failed call with a non-null path leaves an empty
    // string.
    path[0] = '\0';
    if (folder != CSIDL_APPDATA)
        return -1;
    std::string text = AppDataFolder();
    // A length equal to MAX_PATH is refused too, since the terminator needs the last byte.
    if (text.empty() || text.size() >= static_cast<std::size_t>(MAX_PATH))
        return -1;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return 0;
}

DWORD GetModuleFileName(HANDLE module, LPSTR buffer, DWORD size)
{
    if (module || !buffer || size == 0)
        return 0;
    std::string path = program_path();
    if (path.empty())
        return 0;
    // With size 10, a 10-character path is cut to 9 characters and a terminator, and 10 is
    // returned. A complete path returns less than size, which is how a caller tells the two apart.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size)
{
    static constexpr char kSystemFolder[] = "/etc";
    // The terminator is not counted, so length is 4: a 4-byte buffer gets 5 back and stays
    // untouched, a 5-byte one is filled and gets 4.
    constexpr UINT length = sizeof kSystemFolder - 1;
    if (!buffer || size <= length)
        return length + 1;
    std::memcpy(buffer, kSystemFolder, length + 1);
    return length;
}
