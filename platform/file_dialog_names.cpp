// file_dialog_names.cpp: filters, patterns and the fate of a typed name.
#include "platform/file_dialog_names.h"

#include "platform/file_paths.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Turns a dialog's filter block into pattern lists, matches file names against them, and decides
// what a typed name leads to. DecideFileName only returns a verdict, with a path or a message; it
// creates and writes nothing. StoreChosenPath then writes a path into the caller's OPENFILENAME
// buffers, along with the offsets of its name and extension. The functions keep no state between
// calls.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The bounded length of a zero-ended string inside the filter.
std::optional<std::size_t> bounded_length(const char* text, std::size_t limit)
{
    const void* zero = std::memchr(text, 0, limit);
    if (!zero)
        return std::nullopt;
    return static_cast<std::size_t>(static_cast<const char*>(zero) - text);
}

std::string_view last_component(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Characters no file name may hold on Windows, where these files also go.
bool has_forbidden_characters(std::string_view name)
{
    // Reading bytes as unsigned keeps those from 0x80 up, as in UTF-8 names, from turning negative
    // and passing for control characters. Wildcards and slashes are let through because
    // DecideFileName handles them itself.
    for (unsigned char c : name)
        if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|')
            return true;
    return false;
}

} // namespace

// Reads pairs of zero-ended strings until an empty string, an unended one or the limit. With
// "Text", then "*.txt; *.log", the description takes 4 bytes, the patterns start at 5 and run 12,
// and the next pair is sought at 18. A pair cut off by the limit is dropped, while earlier pairs
// are kept.
std::vector<FileFilter> ParseFileFilter(const char* filter, std::size_t limit)
{
    std::vector<FileFilter> out;
    if (!filter)
        return out;
    std::size_t at = 0;
    while (at < limit) {
        const auto description = bounded_length(filter + at, limit - at);
        if (!description || *description == 0)
            break;
        const std::size_t pattern_at = at + *description + 1;
        if (pattern_at >= limit)
            break;
        const auto patterns = bounded_length(filter + pattern_at, limit - pattern_at);
        if (!patterns || *patterns == 0)
            break;
        FileFilter f;
        f.description.assign(filter + at, *description);
        std::string_view list(filter + pattern_at, *patterns);
        while (!list.empty()) {
            const std::size_t semicolon = list.find(';');
            std::string_view one = list.substr(0, semicolon);
            // Only leading spaces go; a space before the semicolon stays part of the pattern.
            while (!one.empty() && one.front() == ' ')
                one.remove_prefix(1);
            if (!one.empty())
                f.patterns.emplace_back(one);
            list = semicolon == std::string_view::npos ? std::string_view{} : list.substr(semicolon + 1);
        }
        out.push_back(std::move(f));
        at = pattern_at + *patterns + 1;
    }
    return out;
}

bool MatchesFilePattern(std::string_view name, std::string_view pattern)
{
    // "*.*" takes names without a dot too, as on Windows.
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Iterative glob with one remembered star: linear in practice.
    std::size_t n = 0, p = 0, star = std::string_view::npos, retry = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; retry marks where the name resumes if that fails.
            star = p++;
            retry = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the star swallows one more character and the rest of the pattern
            // starts over. For "a.tar.gz" against "*.gz", the first dot matches but "t" fails
            // against "g", so the search moves on to the last dot.
            p = star + 1;
            n = ++retry;
        } else {
            return false;
        }
    }
    // Once the name is used up, only trailing stars may remain, since they can match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchesFileFilter(std::string_view name, const FileFilter& filter)
{
    return std::any_of(filter.patterns.begin(), filter.patterns.end(),
                       [&](const std::string& p) { return MatchesFilePattern(name, p); });
}

std::string WithDefaultExtension(std::string_view name, std::string_view extension)
{
    std::string out(name);
    if (extension.empty() || out.empty())
        return out;
    // Only the last component counts, so a dot in a folder name doesn't suppress the extension.
    // "notes" with "txt" becomes "notes.txt", but ".profile" stays as it is.
    if (last_component(name).find('.') != std::string_view::npos)
        return out;
    out += '.';
    out += extension;
    return out;
}

FileNameDecision DecideFileName(std::string_view typed, const std::string& folder, const OPENFILENAME& ofn,
                                bool save)
{
    using Kind = FileNameDecision::Kind;
    while (!typed.empty() && typed.front() == ' ')
        typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ')
        typed.remove_suffix(1);
    if (typed.empty())
        return {Kind::Refuse, {}, {}};
    if (has_forbidden_characters(typed))
        return {Kind::Refuse, {}, std::string(typed) + "\nThe file name is not valid."};
    const std::string posix = ToPosixPath(typed);
    fs::path path = fs::path(posix).is_absolute() ? fs::path(posix) : fs::path(folder) / posix;
    // This comes before any lookup on disk, so a typed "*.txt" becomes a pattern rather than a
    // missing file.
    if (has_wildcards(last_component(posix)))
        return {Kind::ApplyPattern, path.string(), {}};
    std::error_code error;
    const std::string resolved_folder = ResolveExistingPath(path.string());
    // Testing for a folder before adding the extension lets a typed "docs" open that folder
    // instead of becoming "docs.txt". The error_code overload reports failure as false rather than
    // throwing.
    if (fs::is_directory(resolved_folder, error))
        return {Kind::ShowFolder, resolved_folder, {}};
    path = fs::path(ResolvePathForCreate(
        WithDefaultExtension(path.string(), ofn.lpstrDefExt ? std::string_view(ofn.lpstrDefExt) : "")));
    const std::string shown = path.filename().string();
    const bool exists = fs::exists(path, error);
    if (!fs::is_directory(path.parent_path(), error))
        return {Kind::Refuse, {}, shown + "\nPath does not exist.\nCheck the path and try again."};
    if (!save && (ofn.Flags & OFN_FILEMUSTEXIST) && !exists)
        return {Kind::Refuse, {}, shown + "\nFile not found.\nCheck the file name and try again."};
    if (save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT))
        return {Kind::AskOverwrite, path.string(), shown + " already exists.\nDo you want to replace it?"};
    return {Kind::Accept, path.string(), {}};
}

DWORD StoreChosenPath(OPENFILENAME& ofn, const std::string& path)
{
    // The extra byte is for the terminating zero, so a path that fits exactly is accepted.
    if (!ofn.lpstrFile || ofn.nMaxFile < path.size() + 1) {
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            // A caller whose buffer is too small finds the needed size, zero included and capped
            // at 0xFFFF, in its first two bytes.
            const auto needed = static_cast<WORD>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        return FNERR_BUFFERTOOSMALL;
    }
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    const std::size_t slash = path.find_last_of('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    // The search from name_at ignores dots in folder names. For "/tmp/b.txt" the name offset is 5
    // and the extension offset 7; without a dot in the name the latter is 0.
    const std::size_t dot =
        path.find('.', name_at) == std::string::npos ? std::string::npos : path.rfind('.');
    ofn.nFileOffset = static_cast<WORD>(std::min<std::size_t>(name_at, 0xFFFF));
    ofn.nFileExtension =
        dot == std::string::npos ? 0 : static_cast<WORD>(std::min<std::size_t>(dot + 1, 0xFFFF));
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        const std::string name = path.substr(name_at);
        // A long title is cut to leave room for the zero; the call still succeeds.
        const std::size_t n = std::min<std::size_t>(name.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, name.data(), n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    return 0;
}

} // namespace platform
