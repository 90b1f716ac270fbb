// menus.cpp: the menu records behind HMENU values and the calls on them.
#include "platform/menus.h"

#include "platform/handle_table.h"

#include <cstring>
#include <map>
#include <memory>

namespace platform {
namespace {
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

std::map<std::uintptr_t, std::unique_ptr<MenuRecord>>& menus()
{
    static std::map<std::uintptr_t, std::unique_ptr<MenuRecord>> table;
    return table;
}

HMENU make(bool popup)
{
    auto record = std::make_unique<MenuRecord>();
    record->is_popup = popup;
    const std::uintptr_t value = AddHandle(HandleKind::Menu, record.get());
    menus().emplace(value, std::move(record));
    return MakeHandle<HMENU>(value);
}

// The menu and index of an item, by position or by command id (depth first).
bool locate(HMENU menu, UINT item, UINT flags, HMENU* owner, std::size_t* index)
{
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return false;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *owner = menu;
        *index = item;
        return true;
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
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

MenuItem make_item(UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuItem item;
    item.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE | MF_INSERT);
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(id);
        item.id = 0;
    } else {
        item.id = id;
    }
    if (text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)))
        item.text = text;
    return item;
}

BOOL remove(HMENU menu, UINT position, UINT flags, bool destroy_popup)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, position, flags, &owner, &index))
        return FALSE;
    MenuRecord* m = FindMenu(owner);
    const MenuItem item = m->items[index];
    m->items.erase(m->items.begin() + static_cast<long>(index));
    if (destroy_popup && (item.flags & MF_POPUP))
        DestroyMenu(item.popup);
    return TRUE;
}
} // namespace

MenuRecord* FindMenu(HMENU menu)
{
    return static_cast<MenuRecord*>(FindHandle(HandleValue(menu), HandleKind::Menu));
}

MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!locate(menu, item, flags, &owner, &index))
        return nullptr;
    return &FindMenu(owner)->items[index];
}

} // namespace platform

using namespace platform;

HMENU CreateMenu() { return make(false); }
HMENU CreatePopupMenu() { return make(true); }

BOOL DestroyMenu(HMENU menu)
{
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return FALSE;
    const std::vector<MenuItem> items = std::move(m->items);
    RemoveHandle(HandleValue(menu));
    menus().erase(HandleValue(menu));
    for (const MenuItem& item : items)
        if (item.flags & MF_POPUP)
            DestroyMenu(item.popup);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return FALSE;
    m->items.push_back(make_item(flags, id, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    HMENU owner = menu;
    std::size_t index = 0;
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return FALSE;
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

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuItem* item = FindMenuItem(menu, position, flags);
    if (!item)
        return FALSE;
    *item = make_item(flags, id, text);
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
    if (!buffer || size <= 0)
        return static_cast<int>(it->text.size());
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
