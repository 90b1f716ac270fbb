// menu_loop.cpp: the loop that follows an open menu. One loop runs at a
// time. It holds the mouse (capture on the owner) and takes every mouse and
// key message from the queue itself, dispatching all others, until an item
// is chosen, the menu is dismissed, the owner goes or the capture is lost.
//
// State: the bar title selected (when the bar is followed) and the stack of
// open popups, outermost first; each popup's highlighted item is kept by its
// window (menu_popup.h).
#include "platform/menu_loop.h"

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/menu_bar.h"
#include "platform/menu_popup.h"
#include "platform/menus.h"
#include "platform/message_queue.h"
#include "platform/nonclient.h"
#include "platform/system_menu.h"
#include "platform/timers.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// One open popup. The menu is kept as a handle and looked up at each use, because the program may
// change or destroy it while it is open.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
};

// All that one run of the loop knows. It lives on the stack of the function that starts the
// tracking; the handlers below change it, and follow reads the choice from it once the popups are
// closed.
struct Loop {
    HWND owner = nullptr;
    HMENU bar = nullptr; // the owner's bar, when the bar is followed
    // -1 while no title is selected, which includes the time the window menu is selected in its
    // place.
    int bar_hot = -1;
    bool on_system = false;       // the owner's window menu is the title selected (left of the first)
    int bar_pressed_command = -1; // a command title pressed, chosen when released on it
    std::vector<Level> levels;
    UINT flags = 0;     // TPM_ flags of a context menu
    bool notify = true; // owner hears WM_INIT* and the command
    // Set by the handlers, or from outside through EndMenu; run looks at it before each message.
    bool done = false;
    // Tells a choice from a dismissal, which the id alone could not do, since an item may have the
    // id 0.
    bool chosen = false;
    UINT_PTR id = 0;
    HWND system_window = nullptr; // a chosen window-menu item goes to it as WM_SYSCOMMAND
};

// The loop now running, or nullptr. It points at a local variable of the caller, so follow must
// clear it before returning; it is also what keeps a second loop from starting.
Loop* current = nullptr;

bool is_greyed(const MenuItem& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0; }

// The pointer leads into the menu's own list and holds only until the items change, so anything
// needed after a message to the owner must be copied first.
const MenuItem* item_of(HMENU menu, int index)
{
    MenuRecord* m = FindMenu(menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()))
        return nullptr;
    return &m->items[static_cast<std::size_t>(index)];
}

bool is_window_menu(HMENU menu)
{
    MenuRecord* m = FindMenu(menu);
    return m && m->system_menu_of;
}

void repaint_bar(const Loop& loop)
{
    if (loop.bar && IsWindow(loop.owner))
        DrawMenuBar(loop.owner);
}

void close_levels_from(Loop& loop, std::size_t first)
{
    // Innermost first. The level leaves the stack before its window is destroyed, so code run by
    // the destruction does not find a dying popup there.
    while (loop.levels.size() > first) {
        const HWND window = loop.levels.back().window;
        loop.levels.pop_back();
        if (IsWindow(window))
            DestroyWindow(window);
    }
}

// The next item from `from` in the direction that the keys may land on
// (every item but separators), wrapping round; -1 when there is none.
int step_item(HMENU menu, int from, int direction)
{
    MenuRecord* m = FindMenu(menu);
    if (!m || m->items.empty())
        return -1;
    const int count = static_cast<int>(m->items.size());
    for (int n = 1; n <= count; ++n) {
        // The double remainder keeps the index in range in both directions: of five items, 4 going
        // forward gives 5 and then 0, and 0 going back gives -1 and then 4. With no starting item
        // the search begins at the first or the last. After count steps it has come back to the
        // start, so a menu of separators ends with -1.
        const int i =
            from < 0 ? (direction > 0 ? n - 1 : count - n) : ((from + direction * n) % count + count) % count;
        if (!(m->items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR))
            return i;
    }
    return -1;
}

enum class Placement { BelowTitle, BesideItem, AtPoint };

POINT place_popup(SIZE size, const RECT& anchor, Placement placement, UINT flags)
{
    const RECT screen = CurrentBackend().screen_rect();
    POINT at{anchor.left, anchor.top};
    switch (placement) {
        case Placement::BelowTitle:
            at = {anchor.left, anchor.bottom};
            // Above the title, but only when there is room for it there. On a screen 600 high, a
            // popup of 100 under a title from 560 to 580 would end at 680, so it goes to 460.
            if (at.y + size.cy > screen.bottom && anchor.top - size.cy >= screen.top)
                at.y = anchor.top - size.cy;
            break;
        case Placement::BesideItem:
            // To the right of the item, overlapping the parent's edge; to its
            // left when the screen ends.
            at = {anchor.right - 3, anchor.top - 3};
            // On a screen 800 wide, an item from 700 to 780 with a popup of 150 would reach 927,
            // so the popup goes to 700 - 150 + 3 = 553.
            if (at.x + size.cx > screen.right)
                at.x = std::max<LONG>(screen.left, anchor.left - size.cx + 3);
            break;
        case Placement::AtPoint:
            // The right and bottom flags are tested first and win over the centring ones; with
            // neither, the point is the popup's top-left corner.
            if (flags & TPM_RIGHTALIGN)
                at.x -= size.cx;
            else if (flags & TPM_CENTERALIGN)
                at.x -= size.cx / 2;
            if (flags & TPM_BOTTOMALIGN)
                at.y -= size.cy;
            else if (flags & TPM_VCENTERALIGN)
                at.y -= size.cy / 2;
            break;
    }
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. A popup larger than the screen is put at its left or top edge.
    at.x = std::clamp<LONG>(at.x, screen.left, std::max<LONG>(screen.left, screen.right - size.cx));
    at.y = std::clamp<LONG>(at.y, screen.top, std::max<LONG>(screen.top, screen.bottom - size.cy));
    return at;
}

// Opens a popup as the next level; `position` is the index of the item that
// opens it in its parent (or the bar). False when it has nothing to show.
bool open_level(Loop& loop, HMENU menu, int position, const RECT& anchor, Placement placement,
                bool select_first)
{
    // Sent before the menu is looked up, so the owner can still fill in or grey its items. The
    // high word tells it whether this is a window menu.
    if (loop.notify)
        SendMessage(loop.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                    MAKELPARAM(position, is_window_menu(menu) ? 1 : 0));
    MenuRecord* m = FindMenu(menu);
    // The handler may have ended the loop, destroyed the owner or emptied the menu, so all of that
    // is checked after the message.
    if (loop.done || !m || m->items.empty() || !IsWindow(loop.owner))
        return false;
    const PopupMenuLayout layout = LayoutPopupMenu(menu);
    const POINT at = place_popup(layout.size, anchor, placement, loop.flags);
    HWND window = CreateMenuPopupWindow(menu, loop.owner, at);
    if (!window)
        return false;
    // The level is on the stack before its window shows, so that ShownMenuPopup finds it while it
    // is being shown and painted. SW_SHOWNA leaves the activation with the owner.
    loop.levels.push_back(Level{menu, window});
    ShowWindow(window, SW_SHOWNA);
    // Keyboard openings start on the first item that is not a separator; mouse openings start with
    // nothing highlighted.
    if (select_first)
        SetPopupHotItem(window, step_item(menu, -1, 1));
    UpdateWindow(window);
    return true;
}

// Selects a title of the bar and opens its popup.
// Where the window menu drops from: the system box, else the caption.
RECT system_box_on_screen(HWND window)
{
    const FrameLayout f = LayoutFrame(window);
    RECT anchor = IsRectEmpty(&f.system_menu) ? f.caption : f.system_menu;
    // A window with neither box nor caption gets an empty anchor, which the offset below turns
    // into the window's top-left corner.
    if (IsRectEmpty(&anchor))
        anchor = {0, 0, 0, 0};
    RECT outer{};
    GetWindowRect(window, &outer);
    OffsetRect(&anchor, outer.left, outer.top);
    return anchor;
}

// The window menu of a bar's owner, which the arrows reach past either end
// of the bar; nullptr when the owner has none.
HMENU bar_window_menu(const Loop& loop)
{
    if (!loop.bar || !(GetWindowLong(loop.owner, GWL_STYLE) & WS_SYSMENU))
        return nullptr;
    return GetSystemMenu(loop.owner, FALSE);
}

// Selects the owner's window menu in place of a title; opened when asked.
void select_window_menu(Loop& loop, bool open)
{
    const HMENU menu = bar_window_menu(loop);
    if (!menu)
        return;
    // The title's popup goes first and its selection is dropped, so the repaint shows no title
    // selected. Without open, only the state changes, and Down, Up or Enter opens the menu later.
    close_levels_from(loop, 0);
    loop.bar_hot = -1;
    loop.on_system = true;
    repaint_bar(loop);
    if (open)
        open_level(loop, menu, 0, system_box_on_screen(loop.owner), Placement::BelowTitle, true);
}

// Selects a title and, if it has a popup that is not greyed, opens it. A command title or a greyed
// one is just selected, which is why on_press can use this for every kind.
void open_title(Loop& loop, int index, bool select_first)
{
    close_levels_from(loop, 0);
    loop.bar_hot = index;
    loop.on_system = false;
    repaint_bar(loop);
    const MenuItem* title = item_of(loop.bar, index);
    if (title && (title->flags & MF_POPUP) && !is_greyed(*title)) {
        // Copied because open_level sends WM_INITMENUPOPUP, and the owner may change the bar's
        // items in answer to it.
        const HMENU popup = title->popup;
        open_level(loop, popup, index, MenuBarItemRectOnScreen(loop.owner, index), Placement::BelowTitle,
                   select_first);
        // Painted a second time because a title is drawn pushed in only once a popup is on the
        // stack.
        repaint_bar(loop);
    }
}

// Records the choice and ends the loop; nothing is sent yet. The command goes out from follow,
// after the popups are gone.
void finish_with(Loop& loop, HMENU menu, const MenuItem& item)
{
    loop.chosen = true;
    loop.done = true;
    loop.id = item.id;
    MenuRecord* m = FindMenu(menu);
    // A maximised document's buttons stand in the frame's bar but name the document in
    // command_window, so that comes first. Otherwise an item of a window menu goes to that menu's
    // window, and nullptr means a plain WM_COMMAND to the owner.
    loop.system_window = item.command_window ? item.command_window : m ? m->system_menu_of : nullptr;
}

// Chooses item `index` of level `level` (or opens its submenu).
void choose(Loop& loop, std::size_t level, int index, bool keyboard)
{
    // The check also covers a stack that has shrunk since the caller took the level number.
    if (level >= loop.levels.size())
        return;
    const HMENU menu = loop.levels[level].menu;
    const MenuItem* item = item_of(menu, index);
    if (!item || (item->flags & MF_SEPARATOR) || is_greyed(*item))
        return; // a greyed item sends nothing
    if (item->flags & MF_POPUP) {
        const HMENU sub = item->popup;
        // The submenu is open already: a key moves on to its first item, while a click leaves it
        // as it is.
        if (level + 1 < loop.levels.size() && loop.levels[level + 1].menu == sub) {
            if (keyboard)
                SetPopupHotItem(loop.levels[level + 1].window, step_item(sub, -1, 1));
            return;
        }
        // Deeper levels must go before the new one is added, since the level after this one is
        // taken to be its submenu.
        close_levels_from(loop, level + 1);
        SetPopupHotItem(loop.levels[level].window, index);
        open_level(loop, sub, index, PopupItemRectOnScreen(loop.levels[level].window, index),
                   Placement::BesideItem, keyboard);
        return;
    }
    finish_with(loop, menu, *item);
}

// The counterpart of choose for the bar: a popup title opens with its first item highlighted, a
// command title ends the loop at once, and separators and greyed titles do nothing.
void choose_title(Loop& loop, int index)
{
    const MenuItem* title = item_of(loop.bar, index);
    if (!title || is_greyed(*title) || (title->flags & MF_SEPARATOR))
        return;
    if (title->flags & MF_POPUP) {
        open_title(loop, index, true);
        return;
    }
    finish_with(loop, loop.bar, *title);
}

// The items whose mnemonic is the character.
std::vector<int> mnemonic_matches(HMENU menu, int character)
{
    std::vector<int> found;
    MenuRecord* m = FindMenu(menu);
    if (!m || character <= 0)
        return found;
    // The character is put in lower case, so Shift or Caps Lock makes no difference. Separators
    // and pictures are passed over, and the indices found are in rising order, which on_character
    // relies on.
    const int wanted = std::tolower(character);
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!(item.flags & (MF_SEPARATOR | MF_BITMAP)) && MenuMnemonic(item.text) == wanted)
            found.push_back(static_cast<int>(i));
    }
    return found;
}

// Searches from the innermost popup outwards, because a submenu overlaps its parent's edge and
// lies on top. A level can be returned with *item at -1, for a point inside the popup but on none
// of its items.
int first_level_at(const Loop& loop, POINT screen, int* item)
{
    for (int k = static_cast<int>(loop.levels.size()) - 1; k >= 0; --k) {
        RECT r{};
        GetWindowRect(loop.levels[static_cast<std::size_t>(k)].window, &r);
        if (PtInRect(&r, screen)) {
            *item = PopupItemAt(loop.levels[static_cast<std::size_t>(k)].window, screen);
            return k;
        }
    }
    return -1;
}

void on_mouse_move(Loop& loop, POINT screen)
{
    int item = -1;
    const int k = first_level_at(loop, screen, &item);
    if (k >= 0) {
        const std::size_t level = static_cast<std::size_t>(k);
        const HWND window = loop.levels[level].window;
        // Movement within the highlighted item, or over the popup's border, changes nothing and so
        // does not reopen its submenu.
        if (item < 0 || item == PopupHotItem(window))
            return;
        const MenuItem* it = item_of(loop.levels[level].menu, item);
        if (!it)
            return;
        SetPopupHotItem(window, (it->flags & MF_SEPARATOR) ? -1 : item);
        // True when the submenu of this very item is the one already open; it then stays, where
        // for another item the deeper levels are closed and its own submenu, if it has one, is
        // opened.
        const bool opens_next = level + 1 < loop.levels.size() && (it->flags & MF_POPUP) &&
                                loop.levels[level + 1].menu == it->popup;
        if (!opens_next)
            close_levels_from(loop, level + 1);
        if ((it->flags & MF_POPUP) && !is_greyed(*it) && !opens_next)
            open_level(loop, it->popup, item, PopupItemRectOnScreen(window, item), Placement::BesideItem,
                       false);
        return;
    }
    if (!loop.bar)
        return;
    const int title = MenuBarItemAt(loop.owner, screen);
    if (title < 0 || title == loop.bar_hot)
        return;
    // With a popup open, sliding along the bar opens each title reached. With none open, only the
    // selection moves, and only if a title is already selected or a command title was pressed.
    if (!loop.levels.empty()) {
        open_title(loop, title, false);
    } else if (loop.bar_pressed_command >= 0 || loop.bar_hot >= 0) {
        loop.bar_hot = title;
        repaint_bar(loop);
    }
}

void on_press(Loop& loop, POINT screen)
{
    int item = -1;
    if (first_level_at(loop, screen, &item) >= 0)
        return; // chosen on release
    if (loop.bar) {
        const int title = MenuBarItemAt(loop.owner, screen);
        if (title >= 0) {
            if (title == loop.bar_hot && !loop.levels.empty()) {
                loop.done = true; // a press on the open title closes the menu
                return;
            }
            const MenuItem* t = item_of(loop.bar, title);
            // A command title is only remembered here; on_release chooses it if the button comes
            // up over the same title.
            loop.bar_pressed_command = t && !(t->flags & MF_POPUP) ? title : -1;
            open_title(loop, title, false);
            return;
        }
    }
    loop.done = true; // a press anywhere else dismisses the menu
}

void on_release(Loop& loop, POINT screen, bool right_button)
{
    // A context menu takes right-button releases only if TPM_RIGHTBUTTON allows it; a followed bar
    // accepts either button.
    if (right_button && !loop.bar && !(loop.flags & TPM_RIGHTBUTTON))
        return;
    int item = -1;
    const int k = first_level_at(loop, screen, &item);
    if (k >= 0) {
        // A release on the border or between items leaves the menu open.
        if (item >= 0)
            choose(loop, static_cast<std::size_t>(k), item, false);
        return;
    }
    // A popup title leaves bar_pressed_command at -1, so the release that ends a click on it does
    // nothing and its popup stays open.
    if (loop.bar && loop.bar_pressed_command >= 0 &&
        MenuBarItemAt(loop.owner, screen) == loop.bar_pressed_command)
        choose_title(loop, loop.bar_pressed_command);
    loop.bar_pressed_command = -1;
}

void move_title(Loop& loop, int direction)
{
    MenuRecord* bar = FindMenu(loop.bar);
    if (!bar || bar->items.empty())
        return;
    const int count = static_cast<int>(bar->items.size());
    const bool open = !loop.levels.empty();
    // The window menu stands before the first title and after the last.
    const bool window_menu = bar_window_menu(loop) != nullptr;
    // From the window menu the walk starts just outside the bar: with three titles, Right starts
    // at -1 and lands on 0, Left starts at 3 and lands on 2.
    int next = loop.on_system ? (direction > 0 ? -1 : count) : loop.bar_hot;
    // At most one full round, so a bar without a title to land on cannot hang the loop.
    for (int n = 0; n < count; ++n) {
        next += direction;
        // Stepping off either end selects the window menu, opened if a popup was open. Without a
        // window menu the index wraps: with three titles, 3 becomes 0 and -1 becomes 2.
        if (window_menu && (next < 0 || next >= count)) {
            select_window_menu(loop, open);
            return;
        }
        next = (next % count + count) % count;
        // The keys pass over separators and the buttons of a maximised document.
        const MenuItem& title = bar->items[static_cast<std::size_t>(next)];
        if (!(title.flags & MF_SEPARATOR) && !title.command_window)
            break;
    }
    loop.on_system = false;
    // The open or closed state carries over, so the arrows keep showing popups if one was showing
    // and otherwise move just the selection.
    if (!open) {
        loop.bar_hot = next;
        repaint_bar(loop);
    } else {
        open_title(loop, next, true);
    }
}

void on_key(Loop& loop, MSG& msg)
{
    const int key = static_cast<int>(msg.wParam);
    // Bit 30 of lParam is set when the key was already down, that is, on automatic repeats.
    const bool repeat = (msg.lParam & (LPARAM{1} << 30)) != 0;
    Level* inner = loop.levels.empty() ? nullptr : &loop.levels.back();
    // With no popup open this wraps to a huge number, so it may be used only where inner is not
    // null.
    const std::size_t inner_level = loop.levels.size() - 1;
    switch (key) {
        case VK_UP:
        case VK_DOWN: {
            const int direction = key == VK_UP ? -1 : 1;
            // With only a title selected, both Up and Down open its popup with the first item
            // highlighted.
            if (!inner) {
                if (loop.bar && loop.bar_hot >= 0)
                    open_title(loop, loop.bar_hot, true);
                else if (loop.on_system)
                    select_window_menu(loop, true);
                return;
            }
            SetPopupHotItem(inner->window, step_item(inner->menu, PopupHotItem(inner->window), direction));
            return;
        }
        case VK_LEFT:
            // In a submenu Left just closes it and returns to the parent; from the outermost popup
            // it goes on to the previous title.
            if (loop.levels.size() > 1) {
                close_levels_from(loop, loop.levels.size() - 1);
                return;
            }
            if (loop.bar)
                move_title(loop, -1);
            return;
        case VK_RIGHT:
            if (inner) {
                const int hot = PopupHotItem(inner->window);
                const MenuItem* it = item_of(inner->menu, hot);
                // A submenu is entered first. On other items Right moves to the next title, and
                // open_title closes the whole stack, however deep it is.
                if (it && (it->flags & MF_POPUP) && !is_greyed(*it)) {
                    choose(loop, inner_level, hot, true);
                    return;
                }
            }
            if (loop.bar)
                move_title(loop, 1);
            return;
        case VK_RETURN:
            // With nothing highlighted the index is -1, which item_of turns into no item, and
            // Enter does nothing.
            if (inner)
                choose(loop, inner_level, PopupHotItem(inner->window), true);
            else if (loop.bar && loop.bar_hot >= 0)
                choose_title(loop, loop.bar_hot);
            else if (loop.on_system)
                select_window_menu(loop, true);
            return;
        case VK_ESCAPE:
            // Escape takes back one step at a time: a submenu, then the title's popup, then the
            // loop itself. Menus without a bar end at their outermost popup.
            if (loop.levels.size() > 1) {
                close_levels_from(loop, loop.levels.size() - 1);
            } else if (inner && loop.bar) {
                // Back to the selected title, its popup closed.
                close_levels_from(loop, 0);
                repaint_bar(loop);
            } else {
                loop.done = true;
            }
            return;
        case VK_MENU:
        case VK_F10:
            // Only a fresh press closes the menu; holding the key down does not.
            if (!repeat)
                loop.done = true;
            return;
        // Other keys are turned into character messages, which come back through the queue to
        // on_character as mnemonics.
        default: TranslateMessage(&msg); return;
    }
}

void on_character(Loop& loop, int character)
{
    // Tab, Backspace and other control characters are no mnemonics.
    if (character < ' ')
        return;
    if (loop.levels.empty()) {
        if (!loop.bar)
            return;
        // On the bar the first match is taken even if several titles share the letter, and the
        // owner is not asked when none has it.
        const std::vector<int> titles = mnemonic_matches(loop.bar, character);
        if (!titles.empty())
            choose_title(loop, titles.front());
        return;
    }
    Level& inner = loop.levels.back();
    const std::size_t level = loop.levels.size() - 1;
    const std::vector<int> found = mnemonic_matches(inner.menu, character);
    // A single match is chosen at once, as if Enter had been pressed on it; choose still ignores
    // it when it is greyed.
    if (found.size() == 1) {
        choose(loop, level, found.front(), true);
        return;
    }
    if (found.size() > 1) {
        // Several items share the letter: each press moves to the next.
        const int hot = PopupHotItem(inner.window);
        // With matches at 1, 4 and 6 and item 4 highlighted, this finds 6; from 6 it reaches the
        // end and returns to 1, and with nothing highlighted it starts at 1.
        auto next = std::upper_bound(found.begin(), found.end(), hot);
        SetPopupHotItem(inner.window, next == found.end() ? found.front() : *next);
        return;
    }
    if (!loop.notify)
        return;
    // Nobody has the letter: the owner may answer for the menu.
    const WPARAM flags = is_window_menu(inner.menu) ? MF_SYSMENU : MF_POPUP;
    const LRESULT answer =
        SendMessage(loop.owner, WM_MENUCHAR, MAKEWPARAM(character, static_cast<int>(flags)),
                    reinterpret_cast<LPARAM>(inner.menu));
    if (loop.done || loop.levels.empty() || loop.levels.back().menu != inner.menu)
        return;
    // The low word of the answer is an item's position, the high word what to do with it:
    // MAKELRESULT(2, MNC_EXECUTE) chooses the third item. An answer of 0 does nothing.
    const int index = LOWORD(static_cast<DWORD>(answer));
    switch (HIWORD(static_cast<DWORD>(answer))) {
        case MNC_CLOSE: loop.done = true; break;
        case MNC_EXECUTE: choose(loop, level, index, true); break;
        case MNC_SELECT: SetPopupHotItem(inner.window, index); break;
        default: break;
    }
}

// Runs the loop until it is done; the caller has set it up (and opened
// what opens first).
void run(Loop& loop)
{
    const HWND owner = loop.owner;
    // The capture brings in mouse moves and releases from outside the owner too. Losing it, to
    // another window for example, ends the loop at the test below.
    SetCapture(owner);
    while (!loop.done) {
        if (!IsWindow(owner) || GetCapture() != owner)
            break;
        MSG msg;
        if (!NextMessage(&msg, nullptr, 0, 0, true)) {
            // With the queue empty the loop sleeps until an event or the next timer; a false
            // answer from the wait ends it.
            if (!CurrentBackend().wait_for_events(NextTimerDue()))
                break;
            continue;
        }
        switch (msg.message) {
            case WM_QUIT:
                // The quit message has been taken off the queue here, so it is posted again for
                // the program's own message loop to see.
                PostQuitMessage(static_cast<int>(msg.wParam));
                loop.done = true;
                break;
            case WM_MOUSEMOVE:
            // msg.pt is in screen coordinates, so client and non-client messages can share the
            // handlers.
            case WM_NCMOUSEMOVE: on_mouse_move(loop, msg.pt); break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN:
            case WM_NCLBUTTONDOWN:
            case WM_NCRBUTTONDOWN: on_press(loop, msg.pt); break;
            case WM_LBUTTONUP:
            case WM_NCLBUTTONUP: on_release(loop, msg.pt, false); break;
            case WM_RBUTTONUP:
            case WM_NCRBUTTONUP: on_release(loop, msg.pt, true); break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: on_key(loop, msg); break;
            case WM_CHAR:
            case WM_SYSCHAR: on_character(loop, static_cast<int>(msg.wParam)); break;
            // Swallowed, so that the windows beneath do not get releases and wheel turns that
            // belong to the menu.
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_MBUTTONUP:
            case WM_MOUSEWHEEL:
            case WM_MOUSEHWHEEL: break;
            // Everything else, such as painting and timers, is dispatched as usual, so the
            // program's windows stay alive while a menu is open.
            default: DispatchMessage(&msg); break;
        }
    }
    // Each way out of the loop passes here. The capture is released only if the owner still has
    // it, since another window may have taken it.
    close_levels_from(loop, 0);
    if (IsWindow(owner) && GetCapture() == owner)
        ReleaseCapture();
}

// Sets the loop up around `body` (which opens the first popup or selects a
// title) and delivers the chosen command afterwards; the id is returned.
template <typename Body>
UINT_PTR follow(Loop& loop, HMENU first_menu, bool context_menu, Body body)
{
    // One loop at a time: a handler that tries to open a menu while one is tracked gets 0 back and
    // no messages are sent.
    if (current || !IsWindow(loop.owner) || !FindMenu(first_menu))
        return 0;
    // Set before the first message, so that InMenuLoop and EndMenu already work inside the owner's
    // handlers.
    current = &loop;
    if (loop.notify) {
        SendMessage(loop.owner, WM_ENTERMENULOOP, context_menu ? TRUE : FALSE, 0);
        SendMessage(loop.owner, WM_INITMENU, reinterpret_cast<WPARAM>(first_menu), 0);
    }
    // Checked again because the two messages may have destroyed the owner or the menu.
    if (IsWindow(loop.owner) && FindMenu(first_menu)) {
        body();
        // If the body opened and selected nothing, there is nothing to follow. It may still have
        // made a choice, as TrackMenuBarTitle does on a command title, and that is delivered
        // below.
        if (!loop.levels.empty() || loop.bar_hot >= 0)
            run(loop);
        else
            loop.done = true;
    }
    close_levels_from(loop, 0);
    // Cleared before the repaint, so that MenuBarSelection answers false and the bar is drawn
    // without a selected title.
    current = nullptr;
    repaint_bar(loop);
    if (loop.notify && IsWindow(loop.owner))
        SendMessage(loop.owner, WM_EXITMENULOOP, context_menu ? TRUE : FALSE, 0);
    if (!loop.chosen)
        return 0;
    // Posted, not sent, so the command runs after this function has unwound and a handler may open
    // menus of its own. With TPM_RETURNCMD or TPM_NONOTIFY the caller gets just the id.
    if (loop.notify && !(loop.flags & TPM_RETURNCMD)) {
        if (loop.system_window)
            PostMessage(loop.system_window, WM_SYSCOMMAND, loop.id, 0);
        else
            PostMessage(loop.owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(loop.id), 0), 0);
    }
    return loop.id;
}

} // namespace

void TrackMenuBarWithMouse(HWND window, POINT screen)
{
    Loop loop;
    loop.owner = window;
    loop.bar = GetMenu(window);
    const int title = MenuBarItemAt(window, screen);
    if (title < 0)
        return;
    follow(loop, loop.bar, false, [&] {
        const MenuItem* t = item_of(loop.bar, title);
        // The button is already down when the loop starts, so the body does for this title what
        // on_press does for later ones.
        loop.bar_pressed_command = t && !(t->flags & MF_POPUP) ? title : -1;
        open_title(loop, title, false);
    });
}

void TrackMenuBarWithKeys(HWND window, int character)
{
    Loop loop;
    loop.owner = window;
    loop.bar = GetMenu(window);
    MenuRecord* bar = FindMenu(loop.bar);
    if (!bar || bar->items.empty())
        return;
    int title = 0;
    // A character of 0 means Alt or F10 alone, and the first title is selected. A letter is looked
    // up before follow, so an unknown one sends the owner no menu messages.
    if (character) {
        const std::vector<int> found = mnemonic_matches(loop.bar, character);
        if (found.empty())
            return; // no title has the letter: nothing opens
        title = found.front();
    }
    follow(loop, loop.bar, false, [&] {
        if (character)
            choose_title(loop, title);
        else {
            // Selected but not opened: the arrows, Enter or a mnemonic go on from here.
            loop.bar_hot = title;
            repaint_bar(loop);
        }
    });
}

void TrackMenuBarTitle(HWND window, int index)
{
    Loop loop;
    loop.owner = window;
    loop.bar = GetMenu(window);
    // Rejects an index outside the bar, and a window without one, before the owner hears anything.
    if (!item_of(loop.bar, index))
        return;
    follow(loop, loop.bar, false, [&] { choose_title(loop, index); });
}

void TrackSystemMenu(HWND window, bool keyboard)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu)
        return;
    const RECT anchor = system_box_on_screen(window);
    // The bar stays null, so Left and Right do not move to titles and Escape in the outermost
    // popup ends the loop. A choice reaches the window as WM_SYSCOMMAND, through the menu's
    // system_menu_of.
    Loop loop;
    loop.owner = window;
    follow(loop, menu, false, [&] { open_level(loop, menu, 0, anchor, Placement::BelowTitle, keyboard); });
}

bool InMenuLoop() { return current != nullptr; }

bool MenuBarSelection(HWND window, int* index, bool* open)
{
    // On false neither output is written, so the caller must set them beforehand.
    if (!current || current->owner != window || !current->bar)
        return false;
    *index = current->bar_hot;
    *open = !current->levels.empty();
    return true;
}

HWND ShownMenuPopup()
{
    // The innermost popup, the one the keys act on.
    return current && !current->levels.empty() ? current->levels.back().window : nullptr;
}

int ShownMenuItem()
{
    const HWND popup = ShownMenuPopup();
    return popup ? PopupHotItem(popup) : -1;
}

std::optional<LRESULT> MenuDefault(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Alt or F10 pressed and released with no other key between opens the bar.
    static int armed_key = 0;
    // An empty result lets the default procedure carry on with the message; a value is the
    // finished answer. Bit 29 of lparam is set while Alt is down.
    const bool alt = (lparam & (LPARAM{1} << 29)) != 0;
    switch (message) {
        case WM_SYSKEYDOWN:
            if (wparam == static_cast<WPARAM>(VK_MENU) || wparam == static_cast<WPARAM>(VK_F10)) {
                // Repeats of a held key do not arm it again, so a key pressed in between still
                // counts.
                if (!(lparam & (LPARAM{1} << 30)))
                    armed_key = static_cast<int>(wparam);
                return std::nullopt;
            }
            // Any other key pressed with Alt cancels the arming, so letting go of Alt after Alt+F4
            // does not open the bar.
            armed_key = 0;
            // Alt+Space opens the system menu through the character it types.
            if (wparam == static_cast<WPARAM>(VK_SPACE) && alt)
                return 0;
            return std::nullopt;
        case WM_KEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            armed_key = 0;
            if (message == WM_NCLBUTTONDOWN && static_cast<LRESULT>(wparam) == HTMENU) {
                // The hit code sits in the low four bits, which the 0xFFF0 mask below removes
                // again; lparam still holds the screen point.
                SendMessage(window, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lparam);
                return 0;
            }
            return std::nullopt;
        case WM_SYSKEYUP:
            // Only when no key came between the press and the release (one
            // that an accelerator took never reached this procedure).
            if (armed_key && static_cast<int>(wparam) == armed_key && LastKeyPressTaken() == armed_key) {
                // Cleared before the send, because the whole menu loop runs inside it.
                armed_key = 0;
                // The bar belongs to the top-level window, while the key may have gone to a
                // control inside it. The lparam of 0 means no character.
                if (HWND root = RootWindow(window))
                    SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
                return 0;
            }
            return std::nullopt;
        case WM_SYSCHAR:
            armed_key = 0;
            if (wparam < ' ')
                return 0;
            if (HWND root = RootWindow(window)) {
                // Alt+- opens a document window's own system menu.
                Window* w = FindOrdinaryWindow(window);
                const HWND target = (wparam == '-' && w && (w->ex_style & WS_EX_MDICHILD)) ? window : root;
                SendMessage(target, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam));
            }
            return 0;
        case WM_SYSCOMMAND:
            switch (wparam & 0xFFF0) {
                case SC_KEYMENU: {
                    const int character = static_cast<int>(lparam & 0xFF);
                    Window* w = FindOrdinaryWindow(window);
                    // Space, or '-' in a document window, opens the window's own menu. Other
                    // characters go to the bar; in a window without one, Alt or F10 alone opens
                    // the system menu and a letter does nothing.
                    if (character == ' ' || (character == '-' && w && (w->ex_style & WS_EX_MDICHILD)))
                        TrackSystemMenu(window, true);
                    else if (GetMenu(window))
                        TrackMenuBarWithKeys(window, character);
                    else if (character == 0 && w && (w->style & WS_SYSMENU))
                        TrackSystemMenu(window, true);
                    return 0;
                }
                case SC_MOUSEMENU: {
                    // The coordinates are taken as signed, because a screen left of or above the
                    // main one has negative ones.
                    const POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                    if (GetMenu(window) && MenuBarItemAt(window, screen) >= 0)
                        TrackMenuBarWithMouse(window, screen);
                    else
                        TrackSystemMenu(window, false);
                    return 0;
                }
                default: return std::nullopt;
            }
        default: return std::nullopt;
    }
}

} // namespace platform

using namespace platform;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    // Refused before any message is sent, also while another menu is being followed.
    if (!FindMenu(menu) || !IsWindow(owner) || current)
        return FALSE;
    Loop loop;
    loop.owner = owner;
    loop.flags = flags;
    loop.notify = !(flags & TPM_NONOTIFY);
    // An empty rectangle at the point serves as the anchor; place_popup applies the alignment
    // flags to it.
    const RECT anchor{x, y, x, y};
    bool shown = false;
    const UINT_PTR id = follow(loop, menu, true,
                               [&] { shown = open_level(loop, menu, 0, anchor, Placement::AtPoint, false); });
    // With TPM_RETURNCMD the answer is the chosen id, or 0 on dismissal. Without it, the answer
    // says whether the popup opened, not whether anything was chosen.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    return shown ? TRUE : FALSE;
}

BOOL EndMenu()
{
    if (!current)
        return FALSE;
    // Only sets the flag. The popups close when control returns to run, so they still exist just
    // after this call.
    current->done = true;
    return TRUE;
}
