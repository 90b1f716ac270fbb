// file_search.cpp: directory search over a sorted snapshot of the folder.
#include "platform/file_search.h"

#include "platform/file_paths.h"
#include "platform/file_syscalls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Answers wildcard searches from a list of names taken once, at the start. FindFirstFile splits
// the pattern, lists and sorts the matches, and returns a heap-allocated search as the handle;
// FindNextFile steps through it and FindClose frees it. Names are fixed at the start, but sizes,
// times and attributes are read afresh as each entry is handed out. ListMatchingNames uses the
// same listing without a handle.
int fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// One running search: the matching names, taken when it starts, and the next one.
struct FileSearch {
    std::string folder; // resolved, "" for the current folder
    std::vector<std::string> names;
    std::size_t next = 0;
};

// Fills one result from a fresh stat of the entry. An entry that has vanished is still returned,
// with its name, zero size and zero times, so the search goes on.
void fill(const FileSearch& search, const std::string& name, WIN32_FIND_DATA* found)
{
    std::memset(found, 0, sizeof *found);
    // A name longer than the field is cut but stays null-terminated; the stat below uses the full
    // name.
    std::snprintf(found->cFileName, sizeof found->cFileName, "%s", name.c_str());
    std::string path = search.folder.empty() ? name : search.folder + "/" + name;
    struct stat info;
    if (FileSystemCalls().stat_path(path.c_str(), &info) != 0) {
        found->dwFileAttributes = FILE_ATTRIBUTE_NORMAL; // vanished since the listing
        return;
    }
    found->dwFileAttributes = AttributesFromMode(name, info.st_mode);
    // The creation field gets st_ctim, the time of the last status change, as struct stat holds no
    // creation time.
    found->ftCreationTime = FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    found->ftLastAccessTime = FileTimeFromUnix(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    found->ftLastWriteTime = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    ULONGLONG size = S_ISDIR(info.st_mode) ? 0 : static_cast<ULONGLONG>(info.st_size);
    // The 64-bit size is split in two: 5 GB (0x140000000) gives high 1 and low 0x40000000.
    found->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    found->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Splits "folder\\pattern" into its resolved folder and the pattern.
void split_pattern(std::string_view pattern, std::string& folder, std::string& name_pattern)
{
    std::string posix = ToPosixPath(pattern);
    std::size_t slash = posix.find_last_of('/');
    if (slash == std::string::npos) {
        folder.clear();
        name_pattern = posix;
    } else {
        // A slash at position 0 means the root; cutting there would leave an empty folder, which
        // stands for the current one.
        folder = slash == 0 ? std::string("/") : ResolveExistingPath(posix.substr(0, slash));
        name_pattern = posix.substr(slash + 1);
    }
}

std::vector<std::string> list_matches(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> names;
    FileSyscalls& calls = FileSystemCalls();
    DIR* dir = calls.open_folder(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (struct dirent* entry = calls.read_folder(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (MatchesWildcard(pattern, name))
            names.emplace_back(name);
    }
    calls.close_folder(dir);
    // Folder reads come in no defined order, so the sort is what makes results repeatable.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NameSortsBefore(a, b); });
    return names;
}

} // namespace

// Matches from left to right and, on a mismatch, lets the latest "*" take one more character. For
// "*.idx" and "a.b.idx", the first dot matches but "b" is not "i", so matching restarts after the
// star until the second dot fits.
bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    // Without this case a name with no dot, such as "README", would not match.
    if (pattern == "*.*")
        return true;
    // Iterative glob with one backtrack point for the latest "*".
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || fold(static_cast<unsigned char>(pattern[p])) ==
                                             fold(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // Earlier stars need no retry: whatever they could still take, the latest star can
            // take too.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty run, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// An empty folder means the current one. The pattern is matched as given, with no folder part
// split off.
std::vector<std::string> ListMatchingNames(std::string_view folder, std::string_view pattern)
{
    std::string resolved = folder.empty() ? std::string() : ResolveExistingPath(folder);
    return list_matches(resolved, std::string(pattern));
}

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* found)
{
    if (!pattern || !found)
        return INVALID_HANDLE_VALUE;
    auto* search = new FileSearch;
    std::string name_pattern;
    split_pattern(pattern, search->folder, name_pattern);
    search->names = list_matches(search->folder, name_pattern);
    // No handle is returned here, so the caller has nothing to close and the search is freed at
    // once.
    if (search->names.empty()) {
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    fill(*search, search->names[search->next++], found);
    return search;
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* found)
{
    if (!handle || handle == INVALID_HANDLE_VALUE || !found)
        return FALSE;
    auto* search = static_cast<FileSearch*>(handle);
    // At the end the caller's record is left as it was, and further calls keep returning FALSE.
    if (search->next >= search->names.size())
        return FALSE;
    fill(*search, search->names[search->next++], found);
    return TRUE;
}

// Frees the search, so the handle must not be used or closed again afterwards.
BOOL FindClose(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FileSearch*>(handle);
    return TRUE;
}
