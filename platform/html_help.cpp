// html_help.cpp: context ids to pages of the help folder, opened by the
// desktop's opener.
#include "platform/html_help.h"

#include "platform/desktop_open.h"
#include "platform/file_paths.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

// The one notice of the process, made at first use and returned by reference so that
// SetHelpUnavailableNotice can replace it.
std::function<void(const std::string&)>& notice()
{
    static std::function<void(const std::string&)> n;
    return n;
}

void tell_unavailable(const std::string& why)
{
    const std::string message = "Help is not available: " + why;
    if (notice())
        notice()(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

bool is_file(const fs::path& path)
{
    // With an error code a missing or unreadable path simply counts as no file; the other overload
    // would throw.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Percent-encodes what a file: address may not hold as it is.
std::string file_address(const fs::path& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // The bytes must be unsigned: a signed one above 0x7F would index the hex digits with a
    // negative number. A space, 0x20, becomes "%20".
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A page name from the caller: one plain file name inside the folder.
bool is_plain_page_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Refusing both separators keeps the joined path inside the folder.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

} // namespace

std::optional<std::string> HelpPageAddress(const std::string& help_file, UINT command, DWORD_PTR data)
{
    std::error_code error;
    fs::path folder = fs::path(ResolveExistingPath(help_file));
    // A path to a page gives the folder holding it: "/x/help/index.html" becomes "/x/help". A path
    // that does not exist also falls back to its parent, and the index check below decides.
    if (!fs::is_directory(folder, error))
        folder = folder.parent_path();
    // The address needs a full path. This call also clears the error a failed directory test may
    // have left.
    folder = fs::absolute(folder, error);
    if (error)
        return std::nullopt;
    // The index is required even when another page is asked for, since it is the fallback for both
    // commands.
    const fs::path index = folder / "index.html";
    if (!is_file(index))
        return std::nullopt;
    fs::path page = index;
    if (command == HH_HELP_CONTEXT) {
        // Id 12 looks for "ctx12.html".
        const fs::path context =
            folder / ("ctx" + std::to_string(static_cast<unsigned long>(data)) + ".html");
        if (is_file(context))
            page = context;
    } else if (command == HH_DISPLAY_TOPIC && data) {
        // Here data is the address of a null-terminated name, which must stay valid during the
        // call. A refused or missing name leaves the index page chosen.
        const std::string_view name = reinterpret_cast<const char*>(data);
        if (is_plain_page_name(name) && is_file(folder / name))
            page = folder / name;
    }
    return file_address(page);
}

void SetHelpUnavailableNotice(std::function<void(const std::string&)> n) { notice() = std::move(n); }

} // namespace platform

HWND HtmlHelp(HWND, LPCSTR file, UINT command, DWORD_PTR data)
{
    using namespace platform;
    if (command == HH_CLOSE_ALL)
        return nullptr;
    // Closing and unknown commands return null without a notice; only the failures below are told
    // to the user.
    if (command != HH_DISPLAY_TOPIC && command != HH_HELP_CONTEXT)
        return nullptr;
    if (!file) {
        tell_unavailable("the help pages were not found beside the program.");
        return nullptr;
    }
    const std::optional<std::string> address = HelpPageAddress(file, command, data);
    if (!address) {
        tell_unavailable(std::string("there are no help pages in ") + file + ".");
        return nullptr;
    }
    if (!OpenWithDesktop(*address)) {
        tell_unavailable("no program was found to show web pages (xdg-open).");
        return nullptr;
    }
    return GetDesktopWindow();
}
