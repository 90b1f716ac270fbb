// window_classes.h: every window class of the program and its registration.
//
// Every class has one extra window word (the handle of the window's state,
// window_routines.h), no class words and no class menu. The shell's own
// classes name their procedure in the table of window_classes.cpp; a class
// whose procedure is not written yet stands there with the default procedure
// until its code points the entry at its own. The windows' classes take
// their procedures from shell/services.h.
#pragma once

#include "platform/window.h"

inline constexpr const char* FrameClass = "VORLAN31";
inline constexpr const char* QueryWindowClass = "MdiTMap";
inline constexpr const char* RowsViewClass = "TMapV";
inline constexpr const char* TreeWindowClass = "MdiTree";
inline constexpr const char* TreePaneClass = "TreeV";
inline constexpr const char* MapWindowClass = "MdiCMap";
inline constexpr const char* MapInfoPaneClass = "CMapP";
inline constexpr const char* MapPaneClass = "CMapV";
inline constexpr const char* LogicPanelClass = "CQueryV";
inline constexpr const char* TextPaneClass = "TextV";
inline constexpr const char* ToolbarClass = "VN3TBar";
inline constexpr const char* MainBarClass = "VN3MTBar";
inline constexpr const char* EditNodeBarClass = "DTBar";
inline constexpr const char* FilterListClass = "FltLBox";
inline constexpr const char* LogoClass = "wmark";
inline constexpr const char* QueryIconClass = "VN3QIcon";
inline constexpr const char* TooltipClass = "VN3Pop";
inline constexpr const char* NodePreviewClass = "NodeV";
inline constexpr const char* DropDownClass = "VN3TPop";
inline constexpr const char* TextEntryClass = "TrelEd";

// One extra window word: the state handle (pointer-sized here).
inline constexpr int WindowStateBytes = static_cast<int>(sizeof(LONG_PTR));

// What registration gives each class.
struct WindowClassEntry {
    const char* name;
    WNDPROC procedure; // the shell's own, or the default
    UINT style;
    int icon;       // icon resource, 0 for none
    int background; // stock brush + 1, 0 for none
    bool ibeam;     // the I-beam instead of the arrow
};

// Registers every class of the table above with the procedures installed
// then; false when one could not be registered.
bool RegisterWindowClasses();
// The entry registered for a class name (the procedure it got), or none.
const WindowClassEntry* FindWindowClassEntry(const char* name);
// Whether a class's procedure is the window's own rather than the default
// (the frame opens no window of a class without one).
bool WindowClassHasProcedure(const char* name);
// Unregisters them again (tests that start the program twice in a process).
void UnregisterWindowClasses();

// The procedures that stand in for those not written yet: the default
// window procedure, and for documents the default document procedure.
LRESULT DefaultClassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT DefaultDocumentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The frame's procedure (frame_window.cpp).
LRESULT VORLAN31WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
