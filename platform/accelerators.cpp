// accelerators.cpp: accelerator tables behind HACCEL values and the
// translation of keys into commands.
#include "platform/accelerators.h"

#include "platform/handle_table.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/system_menu.h"

#include <memory>
#include <vector>

namespace platform {
namespace {
using Table = std::vector<ACCEL>;

Table* find_table(HACCEL handle) { return FindHandleAs<Table>(HandleValue(handle), HandleKind::Accelerator); }

// The entries move into a heap copy that the handle table then owns; DestroyAcceleratorTable gives
// it up again through RemoveHandle.
HACCEL make_table(Table entries)
{
    return MakeHandle<HACCEL>(
        AddOwnedHandle(HandleKind::Accelerator, std::make_unique<Table>(std::move(entries))));
}

// The high bit of the key state is the "held now" bit; the low one is the toggle and is masked
// off.
bool down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The entry that the message names, or nullptr.
const ACCEL* match(const Table& table, const MSG& msg)
{
    const bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool character = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (!key && !character)
        return nullptr;
    // Bit 29 of lParam is set while Alt is held. It is compared both ways, so an entry without
    // FALT does not answer a key pressed with Alt.
    const bool alt = (msg.lParam & (LPARAM{1} << 29)) != 0;
    for (const ACCEL& entry : table) {
        if (entry.key != msg.wParam || bool(entry.fVirt & FALT) != alt)
            continue;
        // Shift and Ctrl must match exactly: an entry for Ctrl+S is passed over while Ctrl+Shift+S
        // is held. The first entry that fits wins.
        if (key && (entry.fVirt & FVIRTKEY) && bool(entry.fVirt & FSHIFT) == down(VK_SHIFT) &&
            bool(entry.fVirt & FCONTROL) == down(VK_CONTROL))
            return &entry;
        // No Shift or Ctrl test here, because the character code already reflects those keys.
        if (character && !(entry.fVirt & FVIRTKEY))
            return &entry;
    }
    return nullptr;
}

// The menu in which `popup` stands, and its place there.
bool find_parent(HMENU menu, HMENU popup, HMENU* parent, int* position)
{
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return false;
    // Depth first. The outputs are written only on success, and name the immediate parent: for the
    // second popup of a bar, the bar and 1.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!(item.flags & MF_POPUP))
            continue;
        if (item.popup == popup) {
            *parent = menu;
            *position = static_cast<int>(i);
            return true;
        }
        if (find_parent(item.popup, popup, parent, position))
            return true;
    }
    return false;
}

// Brings the menu that holds the command up to date as opening it would,
// then reads the item's state. False when the command stands in no menu.
bool menu_item_state(HWND window, HMENU bar, UINT command, UINT* state)
{
    HMENU holder = nullptr;
    int index = 0;
    if (!bar || !LocateMenuItem(bar, command, MF_BYCOMMAND, &holder, &index))
        return false;
    // While some window has the mouse captured the update messages are left out and the item's
    // state is read as it stands.
    if (!GetCapture()) {
        SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        HMENU parent = nullptr;
        int position = 0;
        // Only the popup that directly holds the item is announced, not the popups around it. An
        // item standing in the bar itself gets WM_INITMENU alone.
        if (holder != bar && find_parent(bar, holder, &parent, &position))
            SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(holder), MAKELPARAM(position, 0));
    }
    // The handlers may have changed the menus: read the state afresh.
    *state = GetMenuState(GetMenu(window), command, MF_BYCOMMAND);
    // -1 means a handler took the command out of the menu; the caller then goes on as for a
    // command that stands in no menu.
    return *state != static_cast<UINT>(-1);
}
} // namespace

} // namespace platform

using namespace platform;

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name)
{
    // Only numbered resources can be loaded; a name given as a string answers null.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const auto entries = LoadAcceleratorTemplate(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    if (!entries)
        return nullptr;
    Table table;
    for (const AcceleratorEntry& e : *entries)
        table.push_back(ACCEL{e.flags, e.key, e.command});
    return make_table(std::move(table));
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    return make_table(Table(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    if (!find_table(table))
        return FALSE;
    RemoveHandle(HandleValue(table));
    return TRUE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count)
{
    const Table* t = find_table(table);
    if (!t)
        return 0;
    // Without a buffer `count` is ignored and the size is returned, so a caller can ask first and
    // allocate after.
    if (!out)
        return static_cast<int>(t->size());
    const int n = std::min(count, static_cast<int>(t->size()));
    for (int i = 0; i < n; ++i)
        out[i] = (*t)[static_cast<std::size_t>(i)];
    return n;
}

int TranslateAccelerator(HWND window, HACCEL table, MSG* msg)
{
    const Table* t = find_table(table);
    if (!t || !msg || !IsWindow(window) || !IsWindowEnabled(window))
        return 0;
    const ACCEL* entry = match(*t, *msg);
    if (!entry)
        return 0;
    // Copied before any message goes out: `entry` points into the table, and a handler of the menu
    // messages may destroy that table.
    const UINT command = entry->cmd;
    UINT state = 0;
    if (menu_item_state(window, GetMenu(window), command, &state)) {
        // IsWindow comes first because the menu handlers may have destroyed the window.
        if (!IsWindow(window) || (state & (MF_GRAYED | MF_DISABLED)) || IsIconic(window))
            return 1; // the key is used up; a greyed item sends nothing
        SendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<int>(command), 1), 0);
        return 1;
    }
    if (HMENU system = GetSystemMenu(window, FALSE);
        system && GetMenuState(system, command, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        // A disabled system command sends nothing but still uses up the key.
        if (!(GetMenuState(system, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)))
            SendMessage(window, WM_SYSCOMMAND, MAKEWPARAM(static_cast<int>(command), 1), 0);
        return 1;
    }
    // A command in neither menu has no item to consult, so it is sent even to a minimised window.
    // The 1 in the high word tells it from a menu choice, which has 0.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<int>(command), 1), 0);
    return 1;
}
