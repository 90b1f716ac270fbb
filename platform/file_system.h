// file_system.h: the Windows file operations the program uses, by their
// Windows names, on Windows-style paths (see file_paths.h for the mapping).
//
// The read-only attribute is the absence of the owner's write bit. As on
// Windows, a read-only file cannot be opened for writing, deleted or replaced
// by a rename, whoever runs the program (root included), so the edit locks
// built on that attribute hold everywhere.
#pragma once

#include "platform/win_types.h"

#include <cstdio>
#include <string_view>

// File attribute bits (the values Windows documents).
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// MoveFileEx flags.
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;

// A point in time as 100-nanosecond ticks since 1 January 1601 (UTC).
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Opens a file like fopen, by a Windows-style path. A "t" in the mode is
// dropped (readers accept LF and CR LF themselves). Modes that write resolve
// the name as for creation and fail on a read-only file. nullptr on failure.
std::FILE* FileOpen(const char* path, const char* mode);

// The current folder of the process: relative paths resolve against it.
BOOL SetCurrentDirectory(LPCSTR path);
// Writes the absolute current folder and returns its length; when the buffer
// (size bytes) is too small, returns the size needed (terminator included)
// and writes nothing; 0 on failure.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);

// INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributes(LPCSTR path);
// Only READONLY has an effect (the owner's write bit); the other bits are
// accepted. FALSE when the file is missing or its mode cannot be changed.
BOOL SetFileAttributes(LPCSTR path, DWORD attributes);

// FALSE when a folder or file of that name (in any case) already exists.
BOOL CreateDirectory(LPCSTR path, LPVOID security_attributes);
// The folder must be empty.
BOOL RemoveDirectory(LPCSTR path);
// FALSE for a folder or a read-only file.
BOOL DeleteFile(LPCSTR path);
// Renames a file; an existing target is replaced only with
// MOVEFILE_REPLACE_EXISTING and never when it is read-only or a folder.
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
BOOL MoveFile(LPCSTR from, LPCSTR to);

// Times of an open file (any pointer may be null). There is no creation time
// on this system: the last status change stands in for it.
BOOL GetFileTime(std::FILE* file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
// Sets the access and write times of an open file (null leaves one alone).
BOOL SetFileTime(std::FILE* file, const FILETIME* creation, const FILETIME* last_access,
                 const FILETIME* last_write);
// -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);

// The 64-bit tick count of a FILETIME and back.
ULONGLONG FileTimeTicks(const FILETIME& time);
FILETIME FileTimeFromTicks(ULONGLONG ticks);
// A FILETIME from this system's time (seconds and nanoseconds since 1970).
FILETIME FileTimeFromUnix(LONGLONG seconds, long nanoseconds);

// The attribute bits of an entry from its name and its POSIX mode bits:
// folders are DIRECTORY, a missing owner write bit is READONLY, a name that
// begins with "." is HIDDEN, and a plain writable file is NORMAL.
DWORD AttributesFromMode(std::string_view name, unsigned mode);
