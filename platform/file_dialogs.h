// file_dialogs.h: the open and save file dialogs of the older, non-Explorer
// kind, drawn by the layer: a file name field, the files of the folder that
// match the chosen filter, the folders, the filter box and a one-entry drive
// box, with the standard child ids a hook procedure moves and restyles. The
// hook (OFN_ENABLEHOOK) sees every message before the dialog does, as on
// Windows: WM_INITDIALOG (lParam the record) once the controls are filled,
// WM_DESTROY last. The dialog never changes the current folder: the program
// changes it only where it means to.
#pragma once

#include "platform/file_dialog_names.h"

// The dialog's standard child ids.
inline constexpr int chx1 = 0x0410;    // read-only check box
inline constexpr int pshHelp = 0x040E; // Help button
inline constexpr int stc1 = 0x0440;    // the folder shown
inline constexpr int stc2 = 0x0441;    // "List files of type:"
inline constexpr int stc3 = 0x0442;    // "File name:"
inline constexpr int stc4 = 0x0443;    // "Drives:"
inline constexpr int lst1 = 0x0460;    // files
inline constexpr int lst2 = 0x0461;    // folders
inline constexpr int cmb1 = 0x0470;    // filters
inline constexpr int cmb2 = 0x0471;    // drives
inline constexpr int edt1 = 0x0480;    // file name

// The template number of both dialogs (a scripted answer can match it).
inline constexpr int FILEOPENORD = 1536;

// TRUE when a file was chosen (its path and name in the record); FALSE when
// cancelled (CommDlgExtendedError 0) or failed (its code).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();
