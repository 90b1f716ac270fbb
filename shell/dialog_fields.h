// dialog_fields.h: the edit fields of the dialogs: numeric fields with a
// check box, stepping by keys, the live filter of typed text, the prompt
// that says "update." when a query is edited, and the subclass procedures
// that turn F1 and the spin keys into messages to the dialog.
#pragma once

#include "platform/window.h"

// The filtered text of the edit field (80 bytes, at most 79 characters).
inline constexpr int FieldBufferSize = 80;
extern char FieldBuffer[FieldBufferSize];

// The value NoNumericValue empties and disables the field; any other value is
// written with "%.f" and the field enabled. The check box (may be none) is
// checked when the flag is non-zero. Answers the flag.
int SetNumericField(HWND check, HWND edit, int checked, float value);
// The leading number of the field's first 9 characters, the check box
// checked; NoNumericValue with the box unchecked when there is none.
float ReadNumericField(HWND check, HWND edit);
// Steps the field by the key (Up: minus the small step, Down: plus it, Page
// Up and Page Down the large step), clamped to [minimum, maximum]; an empty
// field becomes the minimum (the maximum when flagged). 0 when nothing
// changed, else 1 with the value written as "%.0f", the selection kept.
int StepNumericField(HWND edit, int key, float small_step, float large_step, float minimum, float maximum,
                     int empty_means_maximum);
// Filters the field's first 79 characters through the current keep options
// into FieldBuffer, writes the result back and keeps the caret after the
// same kept characters; answers FieldBuffer.
char* NormaliseEditField(HWND edit);
// The prompt's closing word "start." becomes "update." (control 14, or the
// text control of its own that holds the prompt's last line).
void ChangePromptToUpdate(HWND dialog);

// Subclass procedures: F1 released posts WM_SYSCOMMAND 900 to the parent.
// The three variants differ only in name; each control keeps its own
// previous procedure.
LRESULT HelpKeySubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT HelpKeySubclassProc2(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT HelpKeySubclassProc3(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Up, Down, Page Up and Page Down, and the mouse wheel (Page keys while the
// middle button is held), post WM_USER+93 with the key to the parent
// (lParam the edit window) and go no further; the rest as HelpKeySubclassProc.
LRESULT SpinEditSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Puts the procedure in front of the control's own, keeping that one for it.
void SubclassControl(HWND control, WNDPROC proc);
// The procedure the control had before SubclassControl (nullptr when none).
WNDPROC PreviousWindowProc(HWND control);
// Hands the message to that procedure (DefWindowProc when none); the
// control's entry goes with its WM_NCDESTROY.
LRESULT CallPreviousWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
