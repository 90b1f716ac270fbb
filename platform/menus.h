// menus.h: menus as data: items with flags, command ids, texts, popups and
// check-mark pictures, the calls that build and change them, and a window's
// menu bar. The system menu of each window (system_menu.h) is one of these;
// the bar and the popups are drawn and followed by the menu layer
// (menu_bar.h, menu_popup.h, menu_loop.h).
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

#include <string>
#include <vector>

// The pictures that stand in menu items for the buttons of a maximised
// document window (the item's "text" is the picture handle, as MF_BITMAP
// items take it).
inline const HBITMAP HBMMENU_SYSTEM = reinterpret_cast<HBITMAP>(1);
inline const HBITMAP HBMMENU_MBAR_RESTORE = reinterpret_cast<HBITMAP>(2);
inline const HBITMAP HBMMENU_MBAR_MINIMIZE = reinterpret_cast<HBITMAP>(3);
inline const HBITMAP HBMMENU_MBAR_CLOSE = reinterpret_cast<HBITMAP>(5);
inline const HBITMAP HBMMENU_MBAR_CLOSE_D = reinterpret_cast<HBITMAP>(6);
inline const HBITMAP HBMMENU_MBAR_MINIMIZE_D = reinterpret_cast<HBITMAP>(7);

// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// WM_MENUSELECT flags beyond the MF_ item flags, and WM_MENUCHAR answers
// (in the high word).
inline constexpr UINT MNC_IGNORE = 0;
inline constexpr UINT MNC_CLOSE = 1;
inline constexpr UINT MNC_EXECUTE = 2;
inline constexpr UINT MNC_SELECT = 3;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// A menu bar (and its popups) from a menu of the resource script; the
// instance is accepted for the Windows shape.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// Destroys the menu and the popups it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// id is a command id, or with MF_POPUP the popup's HMENU; with MF_BITMAP the
// text is the picture handle.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// RemoveMenu keeps a removed popup alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// The previous state (MF_GRAYED, MF_DISABLED; MF_CHECKED), or -1 for no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Checks `check` with a round mark and clears the marks of the other items
// from `first` to `last` (ids or positions, as the flags say).
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// The pictures an item shows for its unchecked and checked states in place
// of the standard mark; null pictures bring the standard ones back.
BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
// The size of a check mark (width low, height high).
LONG GetMenuCheckMarkDimensions();
int GetMenuItemCount(HMENU menu);
// The command id at a position; -1 for a popup or no item.
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);

// A top-level window's menu bar. SetMenu sizes the frame for the new bar;
// DrawMenuBar shows changes made to the bar's items.
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);
BOOL DrawMenuBar(HWND window);

namespace platform {

struct MenuItem {
    UINT flags = 0;  // MF_ state and kind flags
    UINT_PTR id = 0; // command id
    std::string text;
    HMENU popup = nullptr;    // with MF_POPUP
    HBITMAP bitmap = nullptr; // with MF_BITMAP: the picture shown instead of a text
    HBITMAP unchecked_mark = nullptr;
    HBITMAP checked_mark = nullptr;
    bool radio = false; // the check mark is a round bullet
    // Items whose command is a system command of this window (the buttons
    // of a maximised document window in its frame's bar).
    HWND command_window = nullptr;
};

struct MenuRecord {
    bool is_popup = false;
    // The window whose system menu this is (its items are WM_SYSCOMMAND).
    HWND system_menu_of = nullptr;
    std::vector<MenuItem> items;
};

MenuRecord* FindMenu(HMENU menu);
// The item named by command id (searching popups too) or by position.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags);
// The menu holding the item named by command id (or position) and its index
// there; false when there is none.
bool LocateMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner, int* index);
// The text of an item as drawn: without its "&" marks and before its tab.
std::string MenuLabel(const std::string& text);
// The character after the first single "&" (lower case), or 0.
int MenuMnemonic(const std::string& text);

} // namespace platform
