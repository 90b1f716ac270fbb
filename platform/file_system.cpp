// file_system.cpp: the Windows file operations on this file system, through
// the replaceable call table of file_syscalls.h.
#include "platform/file_system.h"

#include "platform/file_paths.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kEpochDifference = 11644473600ULL;
// A FILETIME tick is 100 nanoseconds, so there are ten million in a second.
constexpr ULONGLONG kTicksPerSecond = 10000000ULL;

bool stat_of(const std::string& path, struct stat& info)
{
    return FileSystemCalls().stat_path(path.c_str(), &info) == 0;
}

// Resolves a path that must exist and reads its status; false for an empty
// path or one whose status cannot be read.
bool stat_existing(LPCSTR path, std::string& resolved, struct stat& info)
{
    if (!path || !*path)
        return false;
    resolved = ResolveExistingPath(path);
    return stat_of(resolved, info);
}

// Looks at the owner's write bit alone, whatever the group and others may do.
bool is_read_only(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

FILETIME to_filetime(const struct timespec& time) { return FileTimeFromUnix(time.tv_sec, time.tv_nsec); }

// Splits the ticks into whole seconds and a remainder, then moves the epoch. 116444736005000000
// ticks are 11644473600 seconds and 5000000 ticks, giving tv_sec 0 and tv_nsec 500000000. The
// subtraction is signed, so times before 1970 come out as negative seconds.
struct timespec to_timespec(const FILETIME& time)
{
    ULONGLONG ticks = FileTimeTicks(time);
    struct timespec result {};
    ULONGLONG seconds = ticks / kTicksPerSecond;
    result.tv_sec = static_cast<time_t>(seconds) - static_cast<time_t>(kEpochDifference);
    result.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
    return result;
}

} // namespace

// Rebuilds the mode from the letters it knows, resolves the path to suit reading or writing, and
// opens it through the call table. "rb+" becomes "r+b" and "wt" becomes "w".
std::FILE* FileOpen(const char* path, const char* mode)
{
    if (!path || !mode || !*path)
        return nullptr;
    // Keep the standard letters; "t" and the Windows-only letters go.
    char clean[4];
    std::size_t n = 0;
    bool writes = false;
    if (*mode != 'r' && *mode != 'w' && *mode != 'a') {
        errno = EINVAL;
        return nullptr;
    }
    clean[n++] = *mode;
    writes = *mode != 'r';
    bool plus = false, binary = false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            plus = true;
        else if (*m == 'b')
            binary = true;
    }
    if (plus) {
        clean[n++] = '+';
        // "r+" counts as writing too, so it gets the read-only check and the path resolution used
        // for creating.
        writes = true;
    }
    if (binary)
        clean[n++] = 'b';
    clean[n] = '\0';

    std::string resolved = writes ? ResolvePathForCreate(path) : ResolveExistingPath(path);
    if (writes) {
        struct stat info;
        // Checked here because a privileged process could open the file despite its mode. A file
        // that does not exist yet fails the stat and passes on to the open.
        if (stat_of(resolved, info) && is_read_only(info)) {
            errno = EACCES;
            return nullptr;
        }
    }
    return FileSystemCalls().open_file(resolved.c_str(), clean);
}

BOOL SetCurrentDirectory(LPCSTR path)
{
    if (!path || !*path)
        return FALSE;
    std::string resolved = ResolveExistingPath(path);
    return FileSystemCalls().change_folder(resolved.c_str()) == 0 ? TRUE : FALSE;
}

// Returns the length without the terminator when the text fits, otherwise the size needed with it.
// For "/data", a size of 6 copies the text and returns 5, while a size of 5 copies nothing and
// returns 6.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer)
{
    std::vector<char> text(4096);
    while (!FileSystemCalls().current_folder(text.data(), text.size())) {
        // ERANGE means that the buffer was too small, so it is doubled and tried again; other
        // errors, or a buffer already above 1 MB, give 0.
        if (errno != ERANGE || text.size() > (1u << 20))
            return 0;
        text.resize(text.size() * 2);
    }
    std::size_t length = std::strlen(text.data());
    if (!buffer || size <= length)
        return static_cast<DWORD>(length + 1);
    std::memcpy(buffer, text.data(), length + 1);
    return static_cast<DWORD>(length);
}

DWORD GetFileAttributes(LPCSTR path)
{
    std::string resolved;
    struct stat info;
    if (!stat_existing(path, resolved, info))
        return INVALID_FILE_ATTRIBUTES;
    // The name comes from the resolved path, since a leading dot in it decides the hidden
    // attribute.
    std::size_t slash = resolved.find_last_of('/');
    std::string_view name = slash == std::string::npos ? std::string_view(resolved)
                                                       : std::string_view(resolved).substr(slash + 1);
    return AttributesFromMode(name, info.st_mode);
}

BOOL SetFileAttributes(LPCSTR path, DWORD attributes)
{
    std::string resolved;
    struct stat info;
    if (!stat_existing(path, resolved, info))
        return FALSE;
    // Keeps the permission, set-id and sticky bits and drops the file type. Setting read-only
    // turns 0644 into 0444; clearing it gives write permission back to the owner alone, so 0444
    // becomes 0644 but 0666 is not restored.
    mode_t mode = info.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // Changing the mode to what it is still proves that it can be changed,
    // which is what a caller probing for permission wants to know.
    return FileSystemCalls().change_mode(resolved.c_str(), mode) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectory(LPCSTR path, LPVOID)
{
    if (!path || !*path)
        return FALSE;
    std::string resolved = ResolvePathForCreate(path);
    struct stat info;
    // The path has already taken the name of an entry differing only in case, so asking for
    // "INDEX" beside "index" fails here instead of making a second folder.
    if (stat_of(resolved, info)) {
        errno = EEXIST;
        return FALSE;
    }
    return FileSystemCalls().make_folder(resolved.c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL RemoveDirectory(LPCSTR path)
{
    if (!path || !*path)
        return FALSE;
    std::string resolved = ResolveExistingPath(path);
    return FileSystemCalls().remove_folder(resolved.c_str()) == 0 ? TRUE : FALSE;
}

BOOL DeleteFile(LPCSTR path)
{
    std::string resolved;
    struct stat info;
    if (!stat_existing(path, resolved, info))
        return FALSE;
    // unlink depends on the folder's permissions and not the file's, so without this check a
    // read-only file would be deleted.
    if (S_ISDIR(info.st_mode) || is_read_only(info)) {
        errno = EACCES;
        return FALSE;
    }
    return FileSystemCalls().unlink_file(resolved.c_str()) == 0 ? TRUE : FALSE;
}

// Resolves both names, then applies the Windows rules that rename itself does not enforce: an
// existing target needs the replace flag, and must be neither a folder nor read-only.
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (!from || !to || !*from || !*to)
        return FALSE;
    std::string source = ResolveExistingPath(from);
    std::string target = ResolvePathForCreate(to);
    struct stat info;
    if (!stat_of(source, info))
        return FALSE;
    if (stat_of(target, info)) {
        // A rename onto the file itself (perhaps by another case) is a no-op.
        struct stat source_info;
        // Inode and device together identify a file, so this also catches two hard links to one
        // file. The source is read again because info now holds the target's status.
        if (stat_of(source, source_info) && source_info.st_ino == info.st_ino &&
            source_info.st_dev == info.st_dev)
            return TRUE;
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            errno = EEXIST;
            return FALSE;
        }
        if (S_ISDIR(info.st_mode) || is_read_only(info)) {
            errno = EACCES;
            return FALSE;
        }
    }
    return FileSystemCalls().rename_file(source.c_str(), target.c_str()) == 0 ? TRUE : FALSE;
}

// With no flags, an existing target makes the move fail, unless it is the source itself.
BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, 0); }

// Each output may be null to skip it. The creation time is filled from st_ctim, the last status
// change, as in directory searches.
BOOL GetFileTime(std::FILE* file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write)
{
    if (!file)
        return FALSE;
    struct stat info;
    if (FileSystemCalls().stat_open_file(StreamDescriptor(file), &info) != 0)
        return FALSE;
    if (creation)
        *creation = to_filetime(info.st_ctim);
    if (last_access)
        *last_access = to_filetime(info.st_atim);
    if (last_write)
        *last_write = to_filetime(info.st_mtim);
    return TRUE;
}

// The creation time is ignored, as futimens sets only the access and modification times, in that
// order.
BOOL SetFileTime(std::FILE* file, const FILETIME*, const FILETIME* last_access, const FILETIME* last_write)
{
    if (!file)
        return FALSE;
    std::fflush(file); // buffered bytes written later would move the time again
    struct timespec times[2];
    times[0].tv_sec = 0;
    // A time the caller does not pass is left as it is on the file.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (last_access)
        times[0] = to_timespec(*last_access);
    if (last_write)
        times[1] = to_timespec(*last_write);
    return FileSystemCalls().set_file_times(StreamDescriptor(file), times) == 0 ? TRUE : FALSE;
}

LONG CompareFileTime(const FILETIME* first, const FILETIME* second)
{
    ULONGLONG a = FileTimeTicks(*first);
    ULONGLONG b = FileTimeTicks(*second);
    // Compared rather than subtracted, since a 64-bit difference would not fit the LONG result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

ULONGLONG FileTimeTicks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTimeFromTicks(ULONGLONG ticks)
{
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Moves the epoch before scaling to ticks, so times from 1601 on stay non-negative. One second and
// 250 nanoseconds give 116444736010000002: the last 50 nanoseconds are below one tick and are
// dropped.
FILETIME FileTimeFromUnix(LONGLONG seconds, long nanoseconds)
{
    ULONGLONG ticks =
        static_cast<ULONGLONG>(seconds + static_cast<LONGLONG>(kEpochDifference)) * kTicksPerSecond +
        static_cast<ULONGLONG>(nanoseconds) / 100;
    return FileTimeFromTicks(ticks);
}

// Takes the name without its folder, because the hidden attribute is read from its first
// character.
DWORD AttributesFromMode(std::string_view name, unsigned mode)
{
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    // ".profile" is hidden, while "." (too short) and ".." are not.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL is reported only when no other attribute applies, so a result for an existing file is
    // not zero.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}
