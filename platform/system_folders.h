// system_folders.h: the folders the system names for the program: the
// per-user application-data folder, the folder of the program itself and the
// system folder that stands in for the Windows folder.
#pragma once

#include "platform/win_types.h"

#include <string>

// Folder ids of SHGetFolderPath.
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder (CSIDL_APPDATA only: $XDG_CONFIG_HOME, or ~/.config when
// it is unset) into path, which holds MAX_PATH bytes. Returns 0 on success
// and a negative value when the folder is unknown or does not fit. The
// owner, token and flags are accepted and not used.
LONG SHGetFolderPath(void* owner, int folder, HANDLE token, DWORD flags, LPSTR path);

// The full path of the running program (module must be null). Returns the
// length written; a path that does not fit is cut and size is returned, as on
// Windows; 0 on failure.
DWORD GetModuleFileName(HANDLE module, LPSTR buffer, DWORD size);

// "/etc", where settings shared by all users of the machine live. Returns
// the length, or the size needed (terminator included) when it does not fit.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);

// The same as strings ("" when unknown).
std::string AppDataFolder();
std::string ProgramFolder();
