// mdi.h: the multiple-document interface: the "MDICLIENT" window that holds
// a frame's document windows, the WM_MDI messages it answers, and the
// default procedures of the frame and of the document windows.
//
// The client numbers its documents from the first child id on (the window
// list in the frame's window menu shows them as "&1 title" ... with those
// ids), keeps one of them active (WM_MDIACTIVATE to the old and the new),
// and while the active one is maximised puts its system menu first in the
// frame's menu bar and its minimise, restore and close buttons last, and
// shows its title in the frame's: "Frame - [Document]".
#pragma once

#include "platform/window.h"

struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu; // the popup that lists the documents
    UINT idFirstChild; // the command id of the first document
};

struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HANDLE hOwner; // the instance
    int x;         // CW_USEDEFAULT for the next cascade place
    int y;
    int cx; // CW_USEDEFAULT for the default size
    int cy;
    DWORD style;
    LPARAM lParam; // the document's creation parameter
};
using MDICREATESTRUCTA = MDICREATESTRUCT;
using LPMDICREATESTRUCT = MDICREATESTRUCT*;

// The client's own style: documents keep every style given to them.
inline constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

// WM_MDITILE kinds.
inline constexpr WPARAM MDITILE_VERTICAL = 0x0000;
inline constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
inline constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;

// The frame's default procedure: the window list's commands, focus and
// activation passed on to the active document, Alt+- for the document's
// system menu, the frame title while a document is maximised; everything
// else as DefWindowProc.
LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wparam, LPARAM lparam);
// A document window's default procedure: activation by click or focus,
// the maximised size inside the client, the system commands of documents
// (Next, Previous, Close), its title in the window list.
LRESULT DefMDIChildProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Ctrl+F4 (close), Ctrl+F6 (next) and Ctrl+Shift+F6 (previous) for the
// active document of the client; TRUE when the key was one of them.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);

namespace platform {

inline constexpr const char* kMdiClientClass = "MDICLIENT";

LRESULT MdiClientProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The client inside a frame (its first MDICLIENT child), or nullptr.
HWND FindMdiClient(HWND frame);

} // namespace platform
