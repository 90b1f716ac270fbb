// clipboard.h: the clipboard. Text (CF_TEXT, Windows-1252 bytes with CR LF
// line ends) is exchanged with the desktop as UTF-8 with LF line ends; other
// formats stay inside the program. Data handed to SetClipboardData belongs
// to the clipboard from then on.
#pragma once

#include "platform/global_memory.h"
#include "platform/window.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Drops what the clipboard holds; the opener becomes its owner.
BOOL EmptyClipboard();
// Returns the data, or nullptr when the clipboard is not open or the data is null.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's data in the format (it stays the clipboard's), or nullptr.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

namespace platform {

// How the desktop's clipboard text is written and read (UTF-8). A display
// backend installs its own; without one, the text stays in the process,
// where tests read it as "the desktop".
struct DesktopClipboard {
    std::function<void(const std::string&)> set_text;
    std::function<std::optional<std::string>()> text;
};
void SetDesktopClipboard(DesktopClipboard desktop);
// Back to the in-process stand-in.
void ResetDesktopClipboard();
// What the desktop holds now, UTF-8.
std::optional<std::string> DesktopClipboardText();
void SetDesktopClipboardText(const std::string& utf8);

// Drops everything the clipboard holds and closes it; the desktop stand-in
// is emptied too (a fresh start in tests).
void ResetClipboard();

// Windows-1252 text with CR LF line ends as UTF-8 with LF line ends, and back
// (characters Windows-1252 lacks become "?").
std::string ClipboardTextToDesktop(std::string_view cp1252);
std::string ClipboardTextFromDesktop(std::string_view utf8);

} // namespace platform
