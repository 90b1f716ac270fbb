// menu_popup.h: the window that shows one popup menu: where its items lie
// (in columns where an item starts a new one), how each is drawn (check
// marks or the item's own mark pictures, greyed texts, the key text in a
// column of its own, the arrow of a submenu), and which item is under a
// point. The menu loop (menu_loop.h) makes, moves between and closes them.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

#include <vector>

namespace platform {

// The popup menu window class.
inline constexpr const char* kMenuPopupClass = "#32768";

struct PopupMenuLayout {
    SIZE size{};             // the whole window, frame included
    std::vector<RECT> items; // each item's rectangle (separators too), client coordinates
    std::vector<int> key_x;  // per item: where its key text starts
};

PopupMenuLayout LayoutPopupMenu(HMENU menu);

// Makes (hidden) the popup window showing the menu with its top-left corner
// at the screen point.
HWND CreateMenuPopupWindow(HMENU menu, HWND owner, POINT screen);
HMENU MenuOfPopupWindow(HWND popup);
// The highlighted item (-1 for none); setting it repaints the popup.
int PopupHotItem(HWND popup);
void SetPopupHotItem(HWND popup, int index);
// The item under a screen point, or -1 (also for points outside the popup).
int PopupItemAt(HWND popup, POINT screen);
// An item's rectangle on the screen.
RECT PopupItemRectOnScreen(HWND popup, int index);

LRESULT MenuPopupProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace platform
