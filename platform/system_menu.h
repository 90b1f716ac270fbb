// system_menu.h: each window's system menu (Restore, Move, Size, Minimize,
// Maximize, Close; a document window of the multiple-document interface
// adds Next) and whatever the program appends. A chosen item reaches the
// window as WM_SYSCOMMAND with the item's id; the menu loop
// (menu_loop.h) shows and follows it.
#pragma once

#include "platform/menu_loop.h"
#include "platform/menu_popup.h"
#include "platform/window.h"

// The window's own copy of the system menu, made on first use; with revert,
// the copy is dropped (the standard items come back next time) and the
// result is nullptr.
HMENU GetSystemMenu(HWND window, BOOL revert);

namespace platform {

// Shows the window's system menu below its system-menu box (or its top-left
// corner) and posts WM_SYSCOMMAND for the item chosen.
void ShowSystemMenu(HWND window);

} // namespace platform
