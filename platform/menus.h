// menus.h: menus as data: items with flags, command ids, texts and popups,
// and the calls that build and change them. The system menu of each window
// (system_menu.h) is one of these; the menu bar and popup drawing belong to
// the menu layer.
#pragma once

#include "platform/window.h"

#include <string>
#include <vector>

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and the popups it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// id is a command id, or with MF_POPUP the popup's HMENU.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// RemoveMenu keeps a removed popup alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// The previous state (MF_GRAYED, MF_DISABLED; MF_CHECKED), or -1 for no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command id at a position; -1 for a popup or no item.
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);

namespace platform {

struct MenuItem {
    UINT flags = 0;  // MF_ state and kind flags
    UINT_PTR id = 0; // command id
    std::string text;
    HMENU popup = nullptr; // with MF_POPUP
};

struct MenuRecord {
    bool is_popup = false;
    std::vector<MenuItem> items;
};

MenuRecord* FindMenu(HMENU menu);
// The item named by command id (searching popups too) or by position.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags);

} // namespace platform
