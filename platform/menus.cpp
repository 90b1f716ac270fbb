// menus.cpp: the menu records behind HMENU values, the calls on them, and
// the menu bars of windows.
#include "platform/menus.h"

#include "platform/handle_table.h"
#include "platform/nonclient.h"
#include "platform/resources.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace platform {
namespace {
// Keeps each menu as a record in the handle table, reached by its HMENU, and carries out the menu
// calls on these records. Calls that name an item by position or command id go through locate,
// which may land in a nested popup rather than in the menu passed in. A popup item holds only the
// handle of another menu, so trees of menus are walked and destroyed by recursion. Changing items
// repaints nothing: a window's bar shows the new state when DrawMenuBar runs, which SetMenu does
// itself after fitting the frame.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
// The flags that only say how a call reads its arguments.
constexpr UINT kCallFlags = MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE;

// The handle table takes ownership of the record, so it lives until DestroyMenu removes its
// handle.
HMENU make(bool popup)
{
    auto record = std::make_unique<MenuRecord>();
    record->is_popup = popup;
    return MakeHandle<HMENU>(AddOwnedHandle(HandleKind::Menu, std::move(record)));
}

// The menu and index of an item, by position or by command id (depth first).
bool locate(HMENU menu, UINT item, UINT flags, HMENU* owner, std::size_t* index)
{
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return false;
    // Positions count only within this menu. UINT makes a position of -1 a huge number, which
    // fails the range check.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *owner = menu;
        *index = item;
        return true;
    }
    // Items are tried in order and a popup is searched where it stands, so with duplicate ids the
    // first one met wins, even one inside an earlier popup.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // Popups and separators never match by id; otherwise a search for id 0 could stop at one
        // of them.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *owner = menu;
            *index = i;
            return true;
        }
        if ((it.flags & MF_POPUP) && locate(it.popup, item, flags, owner, index))
            return true;
    }
    return false;
}

// The meaning of id and text depends on the flags: with MF_POPUP the id is a menu handle, and with
// MF_BITMAP the text is a picture handle that must not be read as a string.
MenuItem make_item(UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuItem item;
    // Flags that steer the call are dropped, so an item inserted by position does not keep
    // MF_BYPOSITION as part of its state.
    item.flags = flags & ~kCallFlags;
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(id);
        item.id = 0;
    } else {
        item.id = id;
    }
    if (flags & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
    else if (text && !(flags & (MF_SEPARATOR | MF_OWNERDRAW)))
        item.text = text;
    return item;
}

// Shared by RemoveMenu and DeleteMenu, which differ only in what happens to the popup of the
// removed item.
BOOL remove(HMENU menu, UINT position, UINT flags, bool destroy_popup)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, position, flags, &owner, &index))
        return FALSE;
    MenuRecord* m = FindMenu(owner);
    // A copy, because erase ends the life of the element and the popup handle is still needed
    // afterwards.
    const MenuItem item = m->items[index];
    m->items.erase(m->items.begin() + static_cast<long>(index));
    if (destroy_popup && (item.flags & MF_POPUP))
        DestroyMenu(item.popup);
    return TRUE;
}

// Builds the tree depth first: each popup is created and filled before it is appended, since
// AppendMenu refuses an MF_POPUP item whose handle names no menu.
void fill_from_template(HMENU menu, const std::vector<MenuItemTemplate>& items)
{
    for (const MenuItemTemplate& t : items) {
        if (t.flags & MF_POPUP) {
            HMENU popup = CreatePopupMenu();
            fill_from_template(popup, t.items);
            AppendMenu(menu, t.flags, reinterpret_cast<UINT_PTR>(popup), t.text.c_str());
        } else {
            AppendMenu(menu, t.flags, t.id, t.text.c_str());
        }
    }
}
} // namespace

MenuRecord* FindMenu(HMENU menu)
{
    return static_cast<MenuRecord*>(FindHandle(HandleValue(menu), HandleKind::Menu));
}

// The pointer leads into the menu's item vector, so it holds only until items are added to or
// removed from that menu, or the menu is destroyed.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, item, flags, &owner, &index))
        return nullptr;
    return &FindMenu(owner)->items[index];
}

bool LocateMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner, int* index)
{
    std::size_t i = 0;
    if (!locate(menu, item, flags, owner, &i))
        return false;
    *index = static_cast<int>(i);
    return true;
}

std::string MenuLabel(const std::string& text)
{
    std::string label;
    // Without a tab, find gives npos and substr keeps the whole text.
    const std::string shown = text.substr(0, text.find('\t'));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Skips the "&" and takes the next character as it is, so "&Save &&As" followed by a tab
        // and a key text becomes "Save &As". A lone "&" at the end is dropped.
        if (shown[i] == '&' && i + 1 < shown.size())
            ++i;
        else if (shown[i] == '&')
            continue;
        label += shown[i];
    }
    return label;
}

int MenuMnemonic(const std::string& text)
{
    // Stops at the tab, so an "&" in the key text is not found, and one short of the end, so
    // text[i + 1] is always there. "Cut && Pas&te" gives 't'.
    for (std::size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return std::tolower(static_cast<unsigned char>(text[i + 1]));
        // Together with the loop's own step this passes both characters, so the second "&" is not
        // taken for the start of a mnemonic.
        ++i; // "&&" is a plain "&"
    }
    return 0;
}

} // namespace platform

using namespace platform;

HMENU CreateMenu() { return make(false); }
HMENU CreatePopupMenu() { return make(true); }

HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    // Menus are found by number only; a name that is a real string gives null.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const auto menu_template = LoadMenuTemplate(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    if (!menu_template)
        return nullptr;
    HMENU menu = CreateMenu();
    fill_from_template(menu, menu_template->items);
    return menu;
}

BOOL DestroyMenu(HMENU menu)
{
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return FALSE;
    // The items are moved out before the handle goes, because m must not be used after
    // RemoveHandle. Removing this handle before the popups also means that a popup leading back
    // here finds no menu and the recursion ends.
    const std::vector<MenuItem> items = std::move(m->items);
    RemoveHandle(HandleValue(menu));
    for (const MenuItem& item : items)
        if (item.flags & MF_POPUP)
            DestroyMenu(item.popup);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

// Fails without changing anything when the menu, or the popup to attach, is not a live menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuRecord* m = FindMenu(menu);
    if (!m || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(id))))
        return FALSE;
    m->items.push_back(make_item(flags, id, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    HMENU owner = menu;
    std::size_t index = 0;
    MenuRecord* m = FindMenu(menu);
    if (!m || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(id))))
        return FALSE;
    // With a command id the new item goes before the item found, in whichever popup holds it, so
    // owner may differ from menu.
    if (!locate(menu, position, flags, &owner, &index)) {
        // A position past the end (such as -1) appends.
        if (!(flags & MF_BYPOSITION))
            return FALSE;
        owner = menu;
        index = m->items.size();
    }
    MenuRecord* target = FindMenu(owner);
    target->items.insert(target->items.begin() + static_cast<long>(index), make_item(flags, id, text));
    return TRUE;
}

// Replaces flags, id, text and picture as a whole, so state such as MF_CHECKED is lost unless the
// new flags repeat it.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuItem* item = FindMenuItem(menu, position, flags);
    if (!item || ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(id))))
        return FALSE;
    MenuItem changed = make_item(flags, id, text);
    // The mark pictures and the command window are not among the arguments, so they are carried
    // over from the old item.
    changed.unchecked_mark = item->unchecked_mark;
    changed.checked_mark = item->checked_mark;
    changed.command_window = item->command_window;
    // A popup that the item no longer opens goes with it.
    const HMENU old_popup = (item->flags & MF_POPUP) ? item->popup : nullptr;
    *item = changed;
    // Destroyed only after the item has been overwritten, and not when the same popup is passed
    // again, which would leave the item with a dead handle.
    if (old_popup && old_popup != changed.popup)
        DestroyMenu(old_popup);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return remove(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return remove(menu, position, flags, true); }

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = FindMenuItem(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so flags with neither of them enable the item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = FindMenuItem(menu, item, flags);
    if (!it)
        return static_cast<DWORD>(-1);
    const DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    if (first > last || check < first || check > last)
        return FALSE;
    bool found = false;
    // Ids in the range that name no item are skipped. If `check` itself is missing, the other
    // marks are still cleared and the result is FALSE.
    for (UINT i = first; i <= last; ++i) {
        MenuItem* it = FindMenuItem(menu, i, flags);
        if (!it)
            continue;
        if (i == check) {
            it->flags |= MF_CHECKED;
            it->radio = true;
            found = true;
        } else {
            it->flags &= ~MF_CHECKED;
        }
    }
    return found ? TRUE : FALSE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    MenuItem* it = FindMenuItem(menu, item, flags);
    if (!it)
        return FALSE;
    it->unchecked_mark = unchecked;
    it->checked_mark = checked;
    return TRUE;
}

LONG GetMenuCheckMarkDimensions()
{
    // Marks are square, so the one width serves for both halves of the result.
    const int size = GetSystemMetrics(SM_CXMENUCHECK);
    return MAKELONG(size, size);
}

int GetMenuItemCount(HMENU menu)
{
    MenuRecord* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuRecord* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()) ||
        (m->items[static_cast<std::size_t>(position)].flags & MF_POPUP))
        return static_cast<UINT>(-1);
    return static_cast<UINT>(m->items[static_cast<std::size_t>(position)].id);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = FindMenuItem(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    // A checked popup (0x10 | 0x08) with 3 items gives 0x318. The count is held at 0 or more
    // because a popup handle that is no longer a menu counts as -1, which would set all the high
    // bits.
    if (it->flags & MF_POPUP) {
        // A popup's state carries its item count in the high byte.
        const int count = GetMenuItemCount(it->popup);
        return (static_cast<UINT>(std::max(count, 0)) << 8) | (it->flags & 0xFF) | MF_POPUP;
    }
    return it->flags & (kStateFlags | MF_SEPARATOR | MF_POPUP | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK |
                        MF_MENUBARBREAK | MF_HELP);
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    MenuItem* it = FindMenuItem(menu, item, flags);
    if (!it)
        return 0;
    // Without a buffer the full length is returned, so a caller can ask for it first and add one
    // for the terminator.
    if (!buffer || size <= 0)
        return static_cast<int>(it->text.size());
    // One place is kept for the terminator: "Paste" with size 5 is cut to "Past" and returns 4.
    const std::size_t n = std::min(it->text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, it->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuRecord* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return nullptr;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

HMENU GetMenu(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    return w && IsTopLevel(*w) ? w->menu : nullptr;
}

// A null menu takes the bar away. The earlier menu is not destroyed, so it stays the caller's to
// reuse or destroy.
BOOL SetMenu(HWND window, HMENU menu)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || !IsTopLevel(*w) || (menu && !FindMenu(menu)))
        return FALSE;
    const RECT old_client = w->client;
    w->menu = menu;
    // The frame takes the bar's room from the client area (or gives it back).
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Looked up again because SetWindowPos can run window procedures, which may destroy the
    // window. WM_SIZE is sent only if the client area really changed size, as when a bar appears
    // or goes.
    if ((w = FindOrdinaryWindow(window)) &&
        (w->client.right - w->client.left != old_client.right - old_client.left ||
         w->client.bottom - w->client.top != old_client.bottom - old_client.top))
        SendMessage(window, WM_SIZE, IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    DrawMenuBar(window);
    return TRUE;
}

BOOL DrawMenuBar(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || !IsTopLevel(*w))
        return FALSE;
    PaintNonClient(window);
    return TRUE;
}
