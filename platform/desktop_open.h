// desktop_open.h: handing a web address or a file to the desktop's own
// opener (xdg-open), as ShellExecute's "open" does on Windows. The opener is
// started directly with the address as its one argument, never through a
// shell, so nothing in an address can change what runs.
#pragma once

#include "platform/window.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Opens a link ("open" verb or none): http, https and file addresses only,
// with no parameters. Returns a value above 32 on success, as on Windows;
// SE_ERR_NOASSOC when the verb or address is refused, SE_ERR_ACCESSDENIED when
// no opener can be started. The owner, folder and show mode are not used.
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_NOASSOC = 31;

namespace platform {

// True for the addresses a link may open: http://, https:// or file:
// (the scheme in any case), nothing but printable bytes, no blanks.
bool IsOpenableAddress(std::string_view address);

// Who opens what we hand to the desktop.
struct DesktopOpener {
    enum class Kind {
        Search, // "xdg-open" found on PATH (the program's choice)
        Record, // remember the call and run nothing (headless default)
        Path,   // this program (tests)
        None,   // there is no opener
    } kind = Kind::Search;
    std::string path; // with Kind::Path
};
void SetDesktopOpener(DesktopOpener opener);
DesktopOpener CurrentDesktopOpener();

// Starts the opener with the target as its one argument and does not wait
// for it. False when there is no opener or it cannot be started.
bool OpenWithDesktop(const std::string& target);

// Every target handed to the opener since the last StartHeadless (or clear).
const std::vector<std::string>& DesktopOpenLog();
void ResetDesktopOpener(DesktopOpener opener);

// The full path of an executable program found on PATH, or nothing.
std::optional<std::string> FindProgramOnPath(std::string_view name);

} // namespace platform
