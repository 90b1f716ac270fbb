// file_paths.cpp: mapping Windows-style paths to POSIX paths with
// case-insensitive lookup of missing components.
#include "platform/file_paths.h"

#include "platform/file_drives.h"
#include "platform/file_syscalls.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Turns Windows-style paths into POSIX ones and finds existing files whose names differ only in
// case. ToPosixPath does the textual part: drive prefix and separators. The resolve step then
// returns that path if it exists, or else walks it from the left, replacing each missing component
// with a matching folder entry. The comparison helpers at the end serve that search, and they
// settle which name wins when several match.
bool path_exists(const std::string& path)
{
    struct stat info;
    return FileSystemCalls().stat_path(path.empty() ? "." : path.c_str(), &info) == 0;
}

// Folds ASCII letters only; other bytes, such as those of UTF-8 accented letters, must match
// exactly. Folding to upper case also affects order: '_' (95) sorts after 'A' (65).
int fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The name in `folder` that equals `name` ignoring case; empty when none.
std::string find_entry_ignoring_case(const std::string& folder, std::string_view name)
{
    FileSyscalls& calls = FileSystemCalls();
    DIR* dir = calls.open_folder(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (struct dirent* entry = calls.read_folder(dir)) {
        std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..")
            continue;
        if (!SameNameIgnoringCase(candidate, name))
            continue;
        // Keeps the first match in NameSortsBefore order, so the choice does not depend on the
        // order in which the folder is read. With "Readme" and "README" present, "README" wins, as
        // 'E' is below 'e'.
        if (best.empty() || NameSortsBefore(candidate, best))
            best = candidate;
    }
    calls.close_folder(dir);
    return best;
}

// Opening and creating resolve alike: the last component, too, takes the name
// of an existing entry that matches it ignoring case.
std::string resolve(std::string_view windows_path)
{
    std::string posix = ToPosixPath(windows_path);
    // An exact match is taken first, so a name spelled correctly is never exchanged for a variant
    // in another case.
    if (posix.empty() || path_exists(posix))
        return posix;

    // Walk the components, fixing the case of each one that is missing.
    std::string result;
    std::size_t pos = 0;
    if (posix[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool lost = false; // a component had no match: keep the rest as written
    // The bound includes the size itself so that a trailing '/' yields one last empty component,
    // which is where the separator is put back.
    while (pos <= posix.size()) {
        std::size_t end = posix.find('/', pos);
        if (end == std::string::npos)
            end = posix.size();
        std::string_view component(posix.data() + pos, end - pos);
        bool last = end == posix.size();
        if (!component.empty()) {
            std::string folder = result;
            std::string candidate = result;
            if (!candidate.empty() && candidate.back() != '/')
                candidate += '/';
            candidate += component;
            if (!lost && component != "." && component != ".." && !path_exists(candidate)) {
                std::string match = find_entry_ignoring_case(folder, component);
                if (!match.empty()) {
                    // Swaps just the component: with "data" on disk, "/Data" is cut back to "/"
                    // and becomes "/data".
                    candidate.resize(candidate.size() - component.size());
                    candidate += match;
                } else {
                    // Below a missing folder there is nothing to search, so later components are
                    // appended without lookups. This lets a path that is yet to be created pass
                    // through.
                    lost = true;
                }
            }
            result = std::move(candidate);
        } else if (last && end > 0 && !result.empty() && result.back() != '/') {
            result += '/'; // keep a trailing separator
        }
        pos = end + 1;
    }
    return result;
}

} // namespace

std::string ToPosixPath(std::string_view windows_path)
{
    bool had_drive = false;
    std::string root;
    // "c:\\a\\b" becomes "/a/b", while "c:a" becomes the relative "a". A letter without a disc is
    // treated the same way, as its root is empty.
    if (windows_path.size() >= 2 && std::isalpha(static_cast<unsigned char>(windows_path[0])) &&
        windows_path[1] == ':') {
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windows_path[0])));
        windows_path.remove_prefix(2);
        had_drive = true;
        // A disc's letter leads to its mount point; every other prefix goes.
        if (letter != 'c')
            root = DriveRootFolder(letter);
    }
    if (!root.empty()) {
        std::string posix = root;
        std::string_view rest = windows_path;
        // Leading separators are dropped so that exactly one joins the mount point and the rest:
        // "d:\\x.wav" on "/media/cd" gives "/media/cd/x.wav".
        while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
            rest.remove_prefix(1);
        if (!rest.empty()) {
            if (posix.back() != '/')
                posix += '/';
            posix += rest;
        }
        std::replace(posix.begin(), posix.end(), '\\', '/');
        return posix;
    }
    std::string posix(windows_path);
    std::replace(posix.begin(), posix.end(), '\\', '/');
    // A bare "c:" leaves nothing after its prefix and stands for the current folder; an empty
    // input stays empty.
    if (posix.empty() && had_drive)
        posix = ".";
    return posix;
}

std::string ResolveExistingPath(std::string_view windows_path) { return resolve(windows_path); }

std::string ResolvePathForCreate(std::string_view windows_path) { return resolve(windows_path); }

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal is given no end for b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return fold(static_cast<unsigned char>(x)) == fold(static_cast<unsigned char>(y));
           });
}

bool NameSortsBefore(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = fold(static_cast<unsigned char>(a[i]));
        int y = fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    // When one name begins with the other, the shorter comes first. Names equal but for case fall
    // to a plain byte comparison, so two different names always have a definite order.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}
