// system_menu.cpp: the per-window system menus: their standard items, which
// follow the window's state each time the menu is asked for.
#include "platform/system_menu.h"

#include "platform/menus.h"
#include "platform/window_kernel.h"

#include <map>

namespace platform {
namespace {
// The menu made for each window, shared by GetSystemMenu and drop_dead_menus. An entry can outlive
// its window or its menu, so both handles are checked before use.
std::map<HWND, HMENU>& system_menus()
{
    static std::map<HWND, HMENU> table;
    return table;
}

// Removes each entry whose window or menu no longer exists, destroying the menu left behind by a
// dead window.
void drop_dead_menus()
{
    auto& table = system_menus();
    for (auto it = table.begin(); it != table.end();) {
        if (!IsWindow(it->first) || !IsMenu(it->second)) {
            DestroyMenu(it->second);
            // erase returns the next entry, so the loop steps forward itself only when it keeps
            // one.
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

// The standard items. A document window's menu has nine: its frame's keys
// close it (Ctrl+F4) and move to the next one (Ctrl+F6).
HMENU make_standard(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    const bool document = w && (w->ex_style & WS_EX_MDICHILD);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, document ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
    if (document) {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
    }
    // Ties the menu's record back to the window it was made for.
    if (MenuRecord* m = FindMenu(menu))
        m->system_menu_of = window;
    return menu;
}

// The standard items follow the window's state each time the menu opens.
void update_standard(HWND window, HMENU menu)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return;
    // Both are read from the style bits at this moment, so the menu is only as current as the last
    // call to GetSystemMenu.
    const bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
    const bool no_close = (w->window_class->style & CS_NOCLOSE) != 0;
    const bool sizable = (w->style & WS_THICKFRAME) != 0;
    // Items are found by command id, so their position does not matter. A maximized, sizable
    // window with both boxes gets Restore and Minimize enabled, and Move, Size and Maximize
    // greyed. A program's own greying of these six items is overwritten here at the next call.
    EnableMenuItem(menu, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MOVE, zoomed ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, SC_SIZE, (sizable && !iconic && !zoomed) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MINIMIZE, (iconic || !(w->style & WS_MINIMIZEBOX)) ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, SC_MAXIMIZE, (zoomed || !(w->style & WS_MAXIMIZEBOX)) ? MF_GRAYED : MF_ENABLED);
    // Close depends on the window's class, not on its state.
    EnableMenuItem(menu, SC_CLOSE, no_close ? MF_GRAYED : MF_ENABLED);
}
} // namespace

void ShowSystemMenu(HWND window) { TrackSystemMenu(window, false); }

} // namespace platform

using namespace platform;

// Looks the window up in the table, makes the menu if there is none, and refreshes the standard
// items before handing it out. The table keeps the handle, so later calls return the same menu
// with the program's additions.
HMENU GetSystemMenu(HWND window, BOOL revert)
{
    if (!FindOrdinaryWindow(window))
        return nullptr;
    auto& table = system_menus();
    // Dead entries are swept only once the table holds more than 32, and before the lookup, so
    // that the iterator found below cannot be one the sweep erased.
    if (table.size() > 32)
        drop_dead_menus();
    auto it = table.find(window);
    // The program may have destroyed the menu itself; the stale entry is dropped so that a new
    // menu is made below.
    if (it != table.end() && !IsMenu(it->second)) {
        table.erase(it);
        it = table.end();
    }
    // Nothing is rebuilt here; the next call without revert finds no entry and makes the standard
    // menu.
    if (revert) {
        if (it != table.end()) {
            DestroyMenu(it->second);
            table.erase(it);
        }
        return nullptr;
    }
    if (it == table.end())
        it = table.emplace(window, make_standard(window)).first;
    // Runs for a new menu as well, since make_standard adds its items without looking at the
    // window's state.
    update_standard(window, it->second);
    return it->second;
}
