// accelerators.h: accelerator tables, from the resource script or made at
// run time, and their translation of keys into commands. An entry is a
// virtual key with the Shift, Ctrl and Alt state it needs (FVIRTKEY), or a
// character code, matched against the character messages the keys give
// (so Ctrl+Z is the control code 26, and Ctrl+I's code 9 is also Tab's).
#pragma once

#include "platform/window.h"

struct ACCEL {
    BYTE fVirt; // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key;   // a virtual key with FVIRTKEY, else a character code
    WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to `count` entries (all of them without a buffer, the count is
// returned).
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);

// When the message is a key or character that an entry of the table names,
// sends its command to the window and answers non-zero; the caller then
// neither translates nor dispatches the message. A command that stands in
// the window's menu is sent only when its item is enabled (the menu is first
// brought up to date with WM_INITMENU and WM_INITMENUPOPUP) and the window
// is not minimised; a command of the window's system menu goes as
// WM_SYSCOMMAND. The high word of wParam is 1.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);
