// menu_loop.h: following a menu with the mouse and the keys: a window's
// menu bar (from a press on it, Alt or F10 alone, or Alt plus a title's
// letter), its system menu, and context menus (TrackPopupMenu). The loop
// takes the input itself while it runs; the owner hears WM_INITMENU once
// and WM_INITMENUPOPUP before each popup shows, and the item chosen arrives
// afterwards as a posted WM_COMMAND (WM_SYSCOMMAND for window-menu items).
#pragma once

#include "platform/window.h"

#include <optional>

// Shows a context menu at a screen point (aligned by the TPM_ flags) and
// follows it until an item is chosen or the menu is dismissed. With
// TPM_RETURNCMD the chosen id (0 for none) is returned and nothing is
// posted; else the result is TRUE when the menu could be shown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* reserved_rect);
// Ends the menu loop that is running, choosing nothing.
BOOL EndMenu();

namespace platform {

// The menu bar of the window, from a press of the left button on it.
void TrackMenuBarWithMouse(HWND window, POINT screen);
// The menu bar from the keyboard: character 0 (Alt or F10 alone) selects
// the first title; another character opens the title whose mnemonic it is.
void TrackMenuBarWithKeys(HWND window, int character);
// Opens one title of the bar with its first item selected.
void TrackMenuBarTitle(HWND window, int index);
// The window's system menu, below its system-menu box; from the keyboard
// its first item is selected.
void TrackSystemMenu(HWND window, bool keyboard);

// Whether a menu loop runs, and what it shows of a window's bar: the
// selected title and whether its popup is open.
bool InMenuLoop();
bool MenuBarSelection(HWND window, int* index, bool* open);
// The innermost popup shown now (nullptr for none) and its highlighted item.
HWND ShownMenuPopup();
int ShownMenuItem();

// DefWindowProc's share: Alt or F10 alone, Alt plus a letter, the menu
// system commands and a press on the bar; nullopt for other messages.
std::optional<LRESULT> MenuDefault(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace platform
