// clipboard.h: the clipboard. Text (CF_TEXT, Windows-1252 bytes with CR LF
// line ends) is exchanged with the desktop as UTF-8 with LF line ends; a
// picture (CF_BITMAP, a bitmap handle) is offered to the desktop as a PNG
// file of its pixels beside the text, and so is a metafile picture
// (CF_METAFILEPICT, platform/metafile.h); other formats stay inside the
// program. Data handed to SetClipboardData belongs to the clipboard from then
// on (a bitmap is deleted, a memory block freed, when the clipboard drops it).
#pragma once

#include "platform/global_memory.h"
#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// How the desktop's clipboard is given what the program's holds (its text
// as UTF-8 and its picture as PNG, either may be missing) and how its text is
// read. A display backend installs its own; without one, both stay in the
// process, where tests read them as "the desktop".
struct DesktopClipboard {
    std::function<void(const std::optional<std::string>& text,
                       const std::optional<std::vector<std::uint8_t>>& png)>
        offer;
    std::function<std::optional<std::string>()> text;
};
void SetDesktopClipboard(DesktopClipboard desktop);
// Back to the in-process stand-in.
void ResetDesktopClipboard();
// What the desktop holds now, UTF-8.
std::optional<std::string> DesktopClipboardText();
void SetDesktopClipboardText(const std::string& utf8);
// The picture the in-process stand-in was last given (PNG), if any.
std::optional<std::vector<std::uint8_t>> DesktopClipboardPicture();

// Drops everything the clipboard holds and closes it; the desktop stand-in
// is emptied too (a fresh start in tests).
void ResetClipboard();

// Windows-1252 text with CR LF line ends as UTF-8 with LF line ends, and back
// (characters Windows-1252 lacks become "?").
std::string ClipboardTextToDesktop(std::string_view cp1252);
std::string ClipboardTextFromDesktop(std::string_view utf8);

} // namespace platform
