// html_help.h: the program's help. Help is a folder of HTML pages of ours, one
// page per context id ("ctx<id>.html") beside an index page ("index.html");
// HtmlHelp hands the page to the desktop's opener (platform/desktop_open.h),
// which shows it in the user's browser.
#pragma once

#include "platform/window.h"

#include <functional>
#include <optional>
#include <string>

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// file names the help: the help folder, or any page in it (the index page).
// HH_DISPLAY_TOPIC opens the page named by data (a page name inside the
// folder) or the index page when data is 0; HH_HELP_CONTEXT the page of
// context id data, or the index page when the id has no page of its own;
// HH_CLOSE_ALL does nothing (the pages live in the user's browser). Returns
// a non-null window (the desktop) when a page was handed to the opener, else
// nullptr, having told the user that help is not available.
HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

namespace platform {

// The page HtmlHelp would open, as a file: address, or nothing when the
// help folder or its index page is missing.
std::optional<std::string> HelpPageAddress(const std::string& help_file, UINT command, DWORD_PTR data);

// How the user hears that help is not available (default: standard error;
// the shell puts up a message box).
void SetHelpUnavailableNotice(std::function<void(const std::string& message)> notice);

} // namespace platform
