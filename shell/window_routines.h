// window_routines.h: what every window procedure does the same way: reach
// its state object, run the one drag that can be in progress, turn wheel
// messages and scroll-bar codes into positions, read the modifier keys and
// reach the frame's active document.
//
// State handles: a window's first window word holds a movable local handle
// whose block holds the pointer to the window's state object; a window whose
// word is 0 has no state (before its creation handler ran, after its end).
#pragma once

#include "platform/global_memory.h"
#include "platform/window.h"

// The window's state object, or none (a null or destroyed window, a word of
// 0 or a handle that will not lock). The handle is handed out (0 with none);
// the caller unlocks it when done.
void* GetWindowObject(HWND window, HLOCAL* handle);
// Gives a window its state: a new handle whose block holds the pointer, kept
// in the first window word. False (the word left 0) when no handle can be made.
bool SetWindowObject(HWND window, void* state);
// Frees the window's handle and clears its word (the state itself is the
// caller's to free).
void ReleaseWindowObject(HWND window);

// Kills the window's timer whose id the variable holds, and clears it.
void KillTimerSafe(HWND window, UINT_PTR* timer);
// 0 when neither the left nor the right button is down; else 1, `left`
// telling whether the primary button is the one down.
int MouseButtonDown(BOOL* left);
// Posts one scroll message for a wheel message (nothing for a zero delta):
// the vertical wheel scrolls vertically, the horizontal wheel horizontally,
// Shift swaps them; lines, or pages while the middle button is held. Answers 0.
LRESULT WheelToScroll(HWND window, UINT message, WPARAM wheel);

// Set by ComputeScrollPosition: the new position is past the old one.
extern bool ScrollMovedForward;
// The position a scroll code asks for, clamped to 0 .. maximum; -1 when there
// is nothing to do (end of scroll, thumb tracking without the track flag, a
// thumb at the current place). A thumb position is shifted left by `shift`.
int ComputeScrollPosition(int code, int thumb, int current, int page, int line, int maximum, int shift,
                          bool track);

// The frame's active document, or none; making a document active.
HWND GetActiveMdiChild();
void ActivateMdiChild(HWND window);

// The modifier keys as read last: 0x8000 when down, else 0.
extern int CtrlKeyState;
extern int ShiftKeyState;
void ReadShiftCtrlState();
// Installs ReadShiftCtrlState as the corpus store's Shift-key service.
void InstallShiftKeyService();

// The one drag of the program. The window that owns it clears DragMode
// itself when the button is released.
extern int DragMode;             // 0 when no drag runs; the other values are the owners'
extern HCURSOR DragCursor;       // the cursor shown
extern HCURSOR DragCursors[2];   // the pair the drag switches between
extern HCURSOR CursorBeforeDrag; // put back by the owner at the end
extern POINT DragStart;          // where the drag began
void BeginDragCapture(HWND window, int mode, HCURSOR cursor, HCURSOR second);
// The cursor by mode: 100 + mode up to mode 5, 105 for 6 and 7, 108 beyond.
void BeginDragCaptureZone(HWND window, int mode, int x, int y);
// Shows drag cursor 0 or 1 when it exists and is not shown.
void SetDragCursor(int index);
// Shows the drag cursor again (for WM_SETCURSOR during a drag): 1, or 0 with
// no drag cursor.
int RestoreDragCursor();

// Closes and reopens a combo box's list when it is dropped down.
void RedropComboList(HWND combo);
// Appends an empty "&Top Tags" popup to the corpus-tree editor's "Edit Node
// &Formula" popup (item 14 of its &Edit popup), when that exists.
void AddTopTagsMenu();

// Ends the hover of the tree panes and the node preview (their timer and
// hovered object) when a drag begins; installed by the tree windows.
using CancelHoverHook = void (*)();
CancelHoverHook SetCancelHoverHook(CancelHoverHook hook);
