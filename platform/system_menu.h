// system_menu.h: each window's system menu (Restore, Minimize, Maximize,
// Close, and whatever the program appends) and the popup that shows a menu
// under the mouse or the keyboard. A chosen item reaches the window as
// WM_SYSCOMMAND with the item's id.
#pragma once

#include "platform/window.h"

// The window's own copy of the system menu, made on first use; with revert,
// the copy is dropped (the standard items come back next time) and the
// result is nullptr.
HMENU GetSystemMenu(HWND window, BOOL revert);

namespace platform {

// The popup menu window class.
inline constexpr const char* kMenuPopupClass = "#32768";

// Shows the window's system menu below its system-menu box (or its top-left
// corner) and sends WM_SYSCOMMAND for the item chosen.
void ShowSystemMenu(HWND window);
// Shows a menu with its top-left corner at the screen point until an item
// is chosen (its id is returned) or the menu is dismissed (0). WM_INITMENUPOPUP
// goes to the owner first.
UINT_PTR TrackMenuPopup(HMENU menu, HWND owner, POINT screen, bool system_menu);
// The popup class's window procedure.
LRESULT MenuPopupProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The popup shown now, or nullptr; its highlighted item (-1 for none).
HWND ShownMenuPopup();
int ShownMenuItem();

} // namespace platform
