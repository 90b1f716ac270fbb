// file_drives.h: drive letters on a system without drives.
//
// "c:" is the one fixed drive: its prefix is simply dropped from paths (see
// file_paths.h). Mounted CD and DVD volumes (iso9660 and udf in the mount
// table) take the letters from "d:" on, in mount-table order, so that a path
// such as "d:\\KAV\\a01.wav" reaches the disc's files and the speech CDs can be
// found by their volume labels. Every other letter has no root.
#pragma once

#include "platform/win_types.h"

#include <string>
#include <string_view>

// GetDriveType answers (the values Windows documents).
inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// The kind of drive of a root path ("d:\\" or "d:"); a null root is the
// current drive, "c:".
UINT GetDriveType(LPCSTR root);

// The volume label and file-system name of a drive's root (any output may be
// null; texts are cut to their buffers). The serial number is 0 and the
// longest name 255. FALSE for a letter with no root.
BOOL GetVolumeInformation(LPCSTR root, LPSTR label, DWORD label_size, DWORD* serial, DWORD* longest_name,
                          DWORD* flags, LPSTR file_system, DWORD file_system_size);

// The folder a drive letter stands for: "/" for c, a disc's mount point for
// a CD letter, "" for a letter with no root.
std::string DriveRootFolder(char letter);

// Where the mount table and the label links are read (tests point these at
// fixtures; null restores "/proc/mounts" and "/dev/disk/by-label").
void SetMountTableSources(const char* mount_table, const char* label_folder);
