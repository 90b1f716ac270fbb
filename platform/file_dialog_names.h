// file_dialog_names.h: the open and save dialogs' rules for names, apart from
// their windows: the filter list of an OPENFILENAME record, matching names
// against a filter's patterns, the default extension, what a typed name
// comes to (accepted, refused with a reason, or a question before replacing a
// file), and handing the chosen path back in the caller's buffers.
#pragma once

#include "platform/window.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCSTR lpstrFilter =
        nullptr; // pairs of description and patterns, each ended by a zero; a second zero ends the list
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0; // 1 for the first pair
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
};

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// The dialogs' error codes (CommDlgExtendedError).
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_NOHOOK = 0x000B;
inline constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

namespace platform {

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns; // "*.qtf"; several were written "*.a;*.b"
};

// The filter list, read no further than its closing empty entry (and never
// past `limit` bytes); a description without its patterns ends the list.
std::vector<FileFilter> ParseFileFilter(const char* filter, std::size_t limit = 65536);

// Whether a file name (no folder) matches a pattern: '*' any run, '?' one
// character, letters in any case, as Windows matches names.
bool MatchesFilePattern(std::string_view name, std::string_view pattern);
bool MatchesFileFilter(std::string_view name, const FileFilter& filter);

// The name with ".ext" added when its last component has no extension of its
// own (and an extension is given).
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

// What a name typed into the dialog comes to.
struct FileNameDecision {
    enum class Kind {
        Accept,       // `path` is the file
        AskOverwrite, // `path` exists; `message` asks before replacing it
        Refuse,       // `message` says why; the dialog stays open
        ShowFolder,   // `path` is a folder to list instead
        ApplyPattern, // the name holds wildcards: list what matches `path`
    } kind = Kind::Refuse;
    std::string path;
    std::string message;
};

// Decides on a typed name for an open (save false) or save dialog, relative
// to the folder shown, with the record's flags and default extension.
FileNameDecision DecideFileName(std::string_view typed, const std::string& folder, const OPENFILENAME& ofn,
                                bool save);

// Hands the chosen path back: the whole path into lpstrFile, the file's name
// into lpstrFileTitle (when given), the offsets of the name and of its
// extension. Returns 0, or FNERR_BUFFERTOOSMALL when lpstrFile cannot hold
// the path (its first two bytes then hold the size needed, as on Windows).
DWORD StoreChosenPath(OPENFILENAME& ofn, const std::string& path);

} // namespace platform
