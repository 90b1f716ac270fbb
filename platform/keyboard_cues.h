// keyboard_cues.h: the keyboard cues of a window tree (mnemonic underlines
// and focus rectangles). Each window keeps whether it hides them; a change
// asked anywhere in a tree goes up to its top-level window and from there
// down to every window of it, so the tree agrees.
#pragma once

#include "platform/window.h"

namespace platform {

// Whether the cues always show (the default), or hide in a dialog opened
// by the mouse until a key asks for them.
void SetKeyboardCuesAlwaysShown(bool shown);
bool KeyboardCuesAlwaysShown();

// The default handling of WM_CHANGEUISTATE, WM_UPDATEUISTATE and
// WM_QUERYUISTATE. UIS_INITIALIZE is settled at the top-level window into
// UIS_SET or UIS_CLEAR (by the setting and the last input), so the windows
// below hear what they are to do.
LRESULT KeyboardCuesDefault(HWND window, UINT message, WPARAM wparam);

// The DrawText flag and focus-rectangle choice a control's cues give.
bool HidesMnemonics(HWND window);
bool HidesFocus(HWND window);

} // namespace platform
