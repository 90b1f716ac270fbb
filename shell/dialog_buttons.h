// dialog_buttons.h: owner-drawn buttons of the dialogs (tab buttons 80 to
// 88, faces of the small shared bar) and the hints of buttons.
#pragma once

#include "platform/controls.h"
#include "platform/gdi_types.h"

// The first and last tab button, the line control under the tabs, and the
// bitmap of a tab's ground.
inline constexpr int FirstTabButton = 80;
inline constexpr int LastTabButton = 88;
inline constexpr int TabLineControl = 89;
inline constexpr int TabGroundBitmap = 30;
// Controls whose hints ShowHintAtPoint shows.
inline constexpr int FirstHintControl = 115;
inline constexpr int LastHintControl = 179;
// How long a hint waits before it shows.
inline constexpr UINT HintDelay = 1000;

// Lines the tab buttons 80 up to last_id up on one row above control 89.
void AlignTabButtons(HWND dialog, int last_id);
// Draws one tab button (the selected tab's caption bold).
void DrawTabButton(const DRAWITEMSTRUCT* item, int selected_tab);
// Draws the face (id - 115) / 2 of the small shared bar in an owner-drawn
// button: pressed as given, or with 2 the button's own selected state;
// disabled when the button is.
void DrawSmallBarFace(const DRAWITEMSTRUCT* item, int pressed);

// Subclasses every control from first_id to last_id with ButtonHintSubclassProc.
void SubclassHintButtons(HWND dialog, int first_id, int last_id);
// F1 released asks for help; moving the mouse over the control shows its hint.
LRESULT ButtonHintSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The control's text as a hint (without a leading "&" and its letter), when
// hints are on (display option 16); greyed for a disabled control.
void ShowControlHint(HWND control);
// The hint of the child under the point (dialog coordinates) when its id
// lies in 115 to 179.
void ShowHintAtPoint(HWND dialog, POINT point);
