// file_paths.h: Windows-style paths ("c:\\corpus\\INDEX\\b.idx") onto this
// file system.
//
// A drive prefix is dropped (Linux has one drive: "c:idx" is "idx" under the
// current folder, "c:\\x" is "/x") unless it is the letter of a mounted
// disc (file_drives.h), which leads to the disc; "\\" becomes "/", and a
// component that does not exist as written is looked for case-insensitively
// in its folder, so that "HEADER.SSO" finds "header.sso". When several names
// differ only in case the exact one wins, else the first in sorted order.
#pragma once

#include <string>
#include <string_view>

// The path with its drive prefix dropped (or, for a disc, replaced by its
// mount point) and its separators turned to "/"; nothing else changes. A bare
// drive ("c:") is the current folder ".".
std::string ToPosixPath(std::string_view windows_path);

// For opening, reading and searching: each component that does not exist as
// written is replaced by an existing one that matches it ignoring case. When a
// component has no match the rest is kept as written (the path then does not
// exist and the caller's system call fails as it should).
std::string ResolveExistingPath(std::string_view windows_path);

// For creating: the folders are resolved as above, and the last component
// takes the name of an existing entry that matches it ignoring case, so that
// creating "HEADER.SSO" beside "header.sso" writes "header.sso".
std::string ResolvePathForCreate(std::string_view windows_path);

// True when the two names are equal ignoring ASCII case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Orders names for directory listings: ignoring ASCII case first, then by
// bytes, so that listings are stable on every machine.
bool NameSortsBefore(std::string_view a, std::string_view b);
