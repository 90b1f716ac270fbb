// dialog_state.h: what the dialog manager keeps for each dialog, shared by
// dialog_box.cpp (making, running and the default procedure) and
// dialog_keys.cpp (the keyboard). Not for program code.
#pragma once

#include "platform/dialogs.h"

namespace platform {

struct DialogState {
    HFONT font = nullptr;
    bool own_font = false; // made from the template; deleted with the dialog
    SIZE base_units{6, 13};
    HWND saved_focus = nullptr;  // the control that had the focus, restored on activation
    HWND default_look = nullptr; // the push button drawn as the default one now
    int default_id = 0;          // set by DM_SETDEFID; 0 when none was set
    int template_default_id = 0; // the template's default push button
    bool ended = false;          // EndDialog came (before the modal loop ran)
    INT_PTR result = 0;
};

DialogState* FindDialogState(HWND dialog);
// The dialog a window is a control of (or the dialog itself), or nullptr.
HWND DialogOf(HWND window);
// Moves the focus to a control as the dialog keys do: the default button
// follows (a push button with the focus is the default one), and the text
// of an edit field is selected.
void SetDialogFocus(HWND dialog, HWND control);
// The id the default button has (DM_GETDEFID), or 0.
int DialogDefaultId(HWND dialog);

} // namespace platform
