// file_search.h: directory search with "*" and "?" (FindFirstFile and
// FindNextFile).
//
// The pattern's folder part is resolved like any path; its last component is
// matched ignoring case, "*.*" matching every name as on Windows. The entries
// "." and ".." are never returned. Matches come back in a stable order:
// ignoring case first, then by bytes.
#pragma once

#include "platform/file_system.h"
#include "platform/win_types.h"

#include <string>
#include <string_view>
#include <vector>

#ifndef INVALID_HANDLE_VALUE
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#endif

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

// The first match of the pattern ("folder\\*.idx"), or INVALID_HANDLE_VALUE
// when nothing matches or the folder cannot be read.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* found);
// The next match; FALSE when there are no more.
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* found);
// Ends a search (INVALID_HANDLE_VALUE and null are ignored).
BOOL FindClose(HANDLE search);

// True when the name matches the pattern's "*" (any run) and "?" (any one
// character), ignoring ASCII case; "*.*" matches every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The sorted names in a folder (Windows-style path) that match the pattern.
std::vector<std::string> ListMatchingNames(std::string_view folder, std::string_view pattern);
