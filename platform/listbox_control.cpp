// listbox_control.cpp: the "ListBox" class: a scrolling column of items
// (texts, item data, or both), with single, multiple (LBS_MULTIPLESEL) or
// extended (LBS_EXTENDEDSEL: Shift for ranges, Ctrl for one more)
// selection, sorting (by text, or by WM_COMPAREITEM for owner-drawn items
// without texts), owner-drawn items of one height (WM_MEASUREITEM once,
// WM_DRAWITEM per item), and the keys handed to the parent first with
// LBS_WANTKEYBOARDINPUT (WM_VKEYTOITEM, WM_CHARTOITEM).
//
// The same class serves as the dropped list of a combo box ("ComboLBox"):
// then the owner-drawing messages speak for the combo box to its parent and
// choices are told to the combo box instead of notified.
#include "platform/controls.h"
#include "platform/keyboard_cues.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/list_box.h"
#include "platform/scrollbar.h"
#include "platform/sys_colours.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace platform {
namespace {
// Implements a scrolling list control whose whole state hangs on its window. ListBoxProc creates
// that state at WM_NCCREATE, frees it at WM_NCDESTROY, and in between routes input and LB_
// messages to helpers that change items, selection and scroll position, then redraw. Single
// selection lives in one index, while the multiple modes use a flag on each item. Many helpers
// send messages to the owner, whose code may change or destroy the list, so state is fetched again
// after such calls before it is used further.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

// One per window. The indexes count from 0, with -1 for none. insert and remove shift caret,
// anchor and current together so that they stay with their items.
struct ListState {
    HFONT font = nullptr;
    std::vector<Item> items;
    // Index of the first row shown; set_top keeps it between 0 and the last position that still
    // fills the window.
    int top = 0;
    // The item with the focus frame, from which the keys move.
    int caret = -1;
    // The fixed end of a Shift or drag range; the caret is the moving end.
    int anchor = -1;
    int current = -1; // single selection
    // One height for all items, kept at 1 or more because row calculations divide by it.
    int item_height = 13;
    bool focused = false;
    // True between a press in the list and the release or loss of capture; mouse moves select
    // items while it is set.
    bool tracking = false;
    HWND combo = nullptr; // the combo box this list drops from
    std::vector<int> tab_stops;
};

// The pointer is kept in the window's extra bytes and is null once WM_NCDESTROY has cleared it.
// That makes a fresh call the test for whether the list survived a message.
ListState* state_of(HWND window) { return reinterpret_cast<ListState*>(GetWindowLongPtr(window, 0)); }
DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }

// Both owner-draw styles are handled alike; even the variable one uses a single item height.
bool owner_drawn(HWND window)
{
    return (style_of(window) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
// Decides what the lParam of an added item means: a text to copy, or a bare value kept as item
// data.
bool has_strings(HWND window) { return !owner_drawn(window) || (style_of(window) & LBS_HASSTRINGS); }
bool multiple(HWND window) { return (style_of(window) & LBS_MULTIPLESEL) != 0; }
bool extended(HWND window) { return (style_of(window) & LBS_EXTENDEDSEL) != 0; }
// Chooses where the selection is kept: Item::selected when true, ListState::current when false.
bool many(HWND window) { return multiple(window) || extended(window); }

// Who hears of the items: the parent, or for a combo box's list the combo
// box's parent speaking of the combo box.
HWND owner_of(HWND window, const ListState& s) { return GetParent(s.combo ? s.combo : window); }
// For a dropped list this is the combo box's id, so the parent can match the message to the
// control it created.
UINT control_id(HWND window, const ListState& s)
{
    return static_cast<UINT>(GetDlgCtrlID(s.combo ? s.combo : window));
}
UINT control_type(const ListState& s) { return s.combo ? ODT_COMBOBOX : ODT_LISTBOX; }

int count(const ListState& s) { return static_cast<int>(s.items.size()); }

// Counts whole rows: a client height of 100 with items of 13 gives 7. It is at least 1, so paging
// and scrolling still move in a very small window.
int visible_rows(HWND window, const ListState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.bottom) / std::max(1, s.item_height));
}

void measure_text_height(ListState& s)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, ControlFont(s.font));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    s.item_height = std::max<int>(1, tm.tmHeight);
    DeleteDC(dc);
}

void update_scroll_bar(HWND window, const ListState& s)
{
    // Without the style there is no bar to set, and SetScrollInfo could otherwise bring one up.
    if (!(style_of(window) & WS_VSCROLL))
        return;
    // The range is the item indexes and the page is the number of visible rows, so the thumb
    // position equals the top index.
    SCROLLINFO info{
        sizeof info, SIF_ALL, 0, std::max(0, count(s) - 1), static_cast<UINT>(visible_rows(window, s)),
        s.top,       0};
    // Asks for a greyed bar instead of a hidden one when all items fit.
    if (style_of(window) & LBS_DISABLENOSCROLL)
        info.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void set_top(HWND window, ListState& s, int top)
{
    // With 20 items and 7 visible rows the highest top is 13, which puts the last item on the last
    // row. Callers can therefore pass any number.
    const int most = std::max(0, count(s) - visible_rows(window, s));
    top = std::clamp(top, 0, most);
    // An unchanged top returns before the scroll bar is touched, so callers that changed the item
    // count or window size must update the bar themselves.
    if (top == s.top)
        return;
    s.top = top;
    update_scroll_bar(window, s);
    InvalidateRect(window, nullptr, TRUE);
}

// Scrolls as little as needed. With top 0 and 7 rows, item 9 sets top to 3, so that it appears on
// the bottom row; an item already in view moves nothing.
void show_item(HWND window, ListState& s, int index)
{
    if (index < 0)
        return;
    if (index < s.top)
        set_top(window, s, index);
    else if (index >= s.top + visible_rows(window, s))
        set_top(window, s, index - visible_rows(window, s) + 1);
}

// Out-of-range indexes count as not selected, which lets draw_owner_item ask about -1.
bool is_selected(const ListState& s, int i, HWND window)
{
    if (i < 0 || i >= count(s))
        return false;
    return many(window) ? s.items[static_cast<std::size_t>(i)].selected : i == s.current;
}

void notify(HWND window, const ListState& s, WORD code)
{
    if (s.combo)
        return; // the combo box tells its parent itself
    // Focus changes are told regardless of style; the other codes need LBS_NOTIFY.
    if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS || (style_of(window) & LBS_NOTIFY))
        NotifyParent(window, code);
}

// Where a new text goes in a sorted list.
int sorted_place(HWND window, const ListState& s, const std::string& text, ULONG_PTR data)
{
    // Equal texts, compared without case, are passed over, so a new one goes after those already
    // there: "Apple" added to "apple", "pear" lands at 1.
    if (has_strings(window)) {
        int i = 0;
        while (i < count(s) &&
               strcasecmp(s.items[static_cast<std::size_t>(i)].text.c_str(), text.c_str()) <= 0)
            ++i;
        return i;
    }
    // Owner-drawn items without texts are ordered by the parent.
    for (int i = 0; i < count(s); ++i) {
        COMPAREITEMSTRUCT cis{};
        cis.CtlType = control_type(s);
        cis.CtlID = control_id(window, s);
        cis.hwndItem = s.combo ? s.combo : window;
        cis.itemID1 = static_cast<UINT>(i);
        cis.itemData1 = s.items[static_cast<std::size_t>(i)].data;
        // The new item is not in the list yet, so it has no index; the parent must compare by the
        // data.
        cis.itemID2 = static_cast<UINT>(-1);
        cis.itemData2 = data;
        const LRESULT order = SendMessage(owner_of(window, s), WM_COMPAREITEM, static_cast<WPARAM>(cis.CtlID),
                                          reinterpret_cast<LPARAM>(&cis));
        // A positive answer means the existing item sorts after the new one, so the new one goes
        // in front of it.
        if (order > 0)
            return i;
    }
    return count(s);
}

// Adds an item and returns its final index. Selection flags need no correction because they are
// stored in the items and move with them.
LRESULT insert(HWND window, ListState& s, int index, LPARAM lparam, bool sort)
{
    Item item;
    if (has_strings(window))
        item.text = lparam ? reinterpret_cast<const char*>(lparam) : "";
    else
        item.data = static_cast<ULONG_PTR>(lparam);
    // LB_INSERTSTRING passes false for sort, so its position is honoured even in a list with
    // LBS_SORT.
    if (sort && (style_of(window) & LBS_SORT))
        index = sorted_place(window, s, item.text, item.data);
    // The owner's comparisons may have changed the list.
    ListState* now = state_of(window);
    if (!now)
        return LB_ERR;
    // An index of -1 means the end, and so does one beyond the count.
    if (index < 0 || index > count(*now))
        index = count(*now);
    now->items.insert(now->items.begin() + index, item);
    // Indexes at and after the new item move on.
    for (int* at : {&now->caret, &now->anchor, &now->current})
        if (*at >= index)
            ++*at;
    update_scroll_bar(window, *now);
    InvalidateRect(window, nullptr, TRUE);
    return index;
}

// Tells the owner of an owner-drawn list that an item goes, so it can release what the data refers
// to. It must run while the item is still stored, because the data is read from it.
void send_delete_item(HWND window, const ListState& s, int index)
{
    if (!owner_drawn(window))
        return;
    DELETEITEMSTRUCT dis{control_type(s), control_id(window, s), static_cast<UINT>(index),
                         s.combo ? s.combo : window, s.items[static_cast<std::size_t>(index)].data};
    SendMessage(owner_of(window, s), WM_DELETEITEM, static_cast<WPARAM>(dis.CtlID),
                reinterpret_cast<LPARAM>(&dis));
}

LRESULT remove(HWND window, ListState& s, int index)
{
    if (index < 0 || index >= count(s))
        return LB_ERR;
    send_delete_item(window, s, index);
    ListState* now = state_of(window);
    // The owner's handler may have destroyed or shortened the list, so the index is tested again
    // before erasing.
    if (!now || index >= count(*now))
        return LB_ERR;
    now->items.erase(now->items.begin() + index);
    // The removed selection goes; the caret and anchor stay on the place.
    for (int* at : {&now->caret, &now->anchor, &now->current}) {
        // Removing item 2 of three that is current, caret and anchor sets current to -1 and the
        // other two to min(2, 1) = 1. When the last item goes, min(0, -1) leaves them at -1.
        if (*at == index)
            *at = at == &now->current ? -1 : std::min(index, count(*now) - 1);
        else if (*at > index)
            --*at;
    }
    // Clamps the top again, as fewer items may no longer reach that far. The bar is updated
    // separately because its range changed even if the top did not.
    set_top(window, *now, now->top);
    update_scroll_bar(window, *now);
    InvalidateRect(window, nullptr, TRUE);
    return count(*now);
}

void reset(HWND window, ListState& s)
{
    // Announces the items from last to first while all are still stored, and clears them in one
    // step afterwards.
    for (int i = count(s) - 1; i >= 0; --i)
        send_delete_item(window, s, i);
    ListState* now = state_of(window);
    if (!now)
        return;
    now->items.clear();
    now->top = 0;
    now->caret = now->anchor = now->current = -1;
    update_scroll_bar(window, *now);
    InvalidateRect(window, nullptr, TRUE);
}

// Rows are placed relative to the top: with top 3 and height 13, item 5 covers y 26 to 39. Items
// above the top get negative positions.
RECT item_rect(HWND window, const ListState& s, int index)
{
    RECT client{};
    GetClientRect(window, &client);
    const int y = (index - s.top) * s.item_height;
    return {0, y, client.right, y + s.item_height};
}

// Sends WM_DRAWITEM for one item. An index of -1 stands for an empty list: it gets the first row's
// rectangle, no data and an itemID with all bits set.
void draw_owner_item(HWND window, HDC dc, const ListState& s, int index, UINT action)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = control_type(s);
    dis.CtlID = control_id(window, s);
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = action;
    // In an empty list the caret is -1, so the call with index -1 matches it and reports the
    // focus.
    const bool focus = s.focused && index == s.caret;
    dis.itemState = (is_selected(s, index, window) ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(window) ? 0 : ODS_DISABLED);
    dis.hwndItem = s.combo ? s.combo : window;
    dis.hDC = dc;
    dis.rcItem = index >= 0 ? item_rect(window, s, index) : item_rect(window, s, s.top);
    dis.itemData = index >= 0 && index < count(s) ? s.items[static_cast<std::size_t>(index)].data : 0;
    SendMessage(owner_of(window, s), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID),
                reinterpret_cast<LPARAM>(&dis));
}

void paint(HWND window, HDC dc)
{
    ListState* s = state_of(window);
    if (!s)
        return;
    RECT client{};
    GetClientRect(window, &client);
    // A dropped list is coloured in the name of its combo box, so the same parent decides for
    // both.
    HBRUSH back = ControlColours(s->combo ? s->combo : window, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &client, back);
    // Saved before the loop, because drawing a selected row changes the text colour of the
    // context.
    const COLORREF ink = IsWindowEnabled(window) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    SelectObject(dc, ControlFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    // One row more than the whole ones, to cover a partly visible row at the bottom: top 3 with 7
    // rows draws items 3 to 10 if they exist.
    const int last = std::min(count(*s), s->top + visible_rows(window, *s) + 1);
    if (owner_drawn(window)) {
        for (int i = s->top; i < last; ++i) {
            // The owner may select its own font, colours or clipping; restoring the context gives
            // each item the same start.
            const int saved = SaveDC(dc);
            draw_owner_item(window, dc, *s, i, ODA_DRAWENTIRE);
            RestoreDC(dc, saved);
            // The owner's drawing code ran, so the state is fetched again before the next item is
            // read.
            if (!(s = state_of(window)))
                return;
        }
        // An empty list with the focus still shows where the focus is.
        if (s->items.empty() && s->focused)
            draw_owner_item(window, dc, *s, -1, ODA_FOCUS);
        return;
    }
    for (int i = s->top; i < last; ++i) {
        const RECT r = item_rect(window, *s, i);
        const bool selected = is_selected(*s, i, window);
        if (selected)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        RECT text{r.left + 2, r.top, r.right - 2, r.bottom};
        DrawText(dc, s->items[static_cast<std::size_t>(i)].text.c_str(), -1, &text,
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
        if (s->focused && i == s->caret && !HidesFocus(window))
            DrawFocusRect(dc, &r);
    }
    // With the focus but no caret item, the frame goes on the first visible row, so the user still
    // sees where the focus is. A dropped list leaves this out.
    if (s->focused && (s->items.empty() || s->caret < 0) && !s->combo && !HidesFocus(window)) {
        const RECT r = item_rect(window, *s, s->top);
        DrawFocusRect(dc, &r);
    }
}

// Selection changes made by the user; `notify_change` tells the parent.
void select_single(HWND window, ListState& s, int index, bool notify_change)
{
    // Too large an index becomes the last item; any negative one, or an empty list, becomes -1,
    // which clears the selection.
    index = std::clamp(index, -1, count(s) - 1);
    // Must be worked out before current is overwritten in the next step.
    const bool changed = index != s.current;
    s.current = s.caret = s.anchor = index;
    show_item(window, s, index);
    InvalidateRect(window, nullptr, TRUE);
    // Selections made by messages pass false, so the parent hears of user choices only. The
    // notification comes last, as the parent's handler may alter the list.
    if (changed && notify_change)
        notify(window, s, LBN_SELCHANGE);
}

// Both ends are included and may come in either order; parts outside the list are skipped. It
// changes flags only, leaving redraw and notification to the caller.
void select_range(ListState& s, int from, int to, bool on)
{
    if (from > to)
        std::swap(from, to);
    for (int i = std::max(from, 0); i <= to && i < count(s); ++i)
        s.items[static_cast<std::size_t>(i)].selected = on;
}

// Touches the item flags alone; current, caret and anchor stay.
void clear_selection(ListState& s)
{
    for (Item& item : s.items)
        item.selected = false;
}

int index_at(const ListState& s, POINT p)
{
    if (s.item_height <= 0)
        return -1;
    // A point above the window counts as the row before the top: with top 5 it gives item 4.
    // Dragging upwards can thus scroll the list, since press shows the item it lands on.
    const int row = p.y < 0 ? -1 : static_cast<int>(p.y) / s.item_height;
    const int index = s.top + row;
    return index >= 0 && index < count(s) ? index : -1;
}

// What a press (or a drag onto an item) does to the selection.
void press(HWND window, ListState& s, int index, WPARAM keys, bool dragging)
{
    // A press below the last item leaves the selection as it was.
    if (index < 0)
        return;
    if (!many(window)) {
        select_single(window, s, index, true);
        return;
    }
    if (multiple(window)) {
        // Each press toggles an item here, so letting a drag through would flip items as the mouse
        // passes over them.
        if (dragging)
            return;
        s.items[static_cast<std::size_t>(index)].selected =
            !s.items[static_cast<std::size_t>(index)].selected;
        s.caret = s.anchor = index;
    } else if (keys & MK_SHIFT || dragging) {
        // A range needs a fixed end; without one it starts and ends at this item.
        if (s.anchor < 0)
            s.anchor = index;
        // Clearing first lets a range shrink: with anchor 2, Shift on 5 selects 2 to 5, then Shift
        // on 3 leaves 2 to 3. Ctrl keeps what was selected elsewhere.
        if (!(keys & MK_CONTROL))
            clear_selection(s);
        select_range(s, s.anchor, index, true);
        // The anchor stays put, so the next Shift press or drag step measures from the same item.
        s.caret = index;
    } else if (keys & MK_CONTROL) {
        s.items[static_cast<std::size_t>(index)].selected =
            !s.items[static_cast<std::size_t>(index)].selected;
        // Makes this item the fixed end for a following Shift press.
        s.caret = s.anchor = index;
    } else {
        clear_selection(s);
        s.items[static_cast<std::size_t>(index)].selected = true;
        s.caret = s.anchor = index;
    }
    show_item(window, s, index);
    InvalidateRect(window, nullptr, TRUE);
    notify(window, s, LBN_SELCHANGE);
}

// The caret keys; `to` is where the caret goes.
void move_caret(HWND window, ListState& s, int to)
{
    if (count(s) == 0)
        return;
    // Key handling may pass a step past either end, such as -1 from the first item; it stops at
    // the edge.
    to = std::clamp(to, 0, count(s) - 1);
    if (!many(window)) {
        select_single(window, s, to, true);
        return;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0,
               control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Extended lists select along with the caret: without Shift the anchor follows and one item is
    // selected, with Shift the range from the anchor is.
    if (extended(window) && !control) {
        if (!shift || s.anchor < 0)
            s.anchor = to;
        clear_selection(s);
        select_range(s, s.anchor, to, true);
        s.caret = to;
        show_item(window, s, to);
        InvalidateRect(window, nullptr, TRUE);
        notify(window, s, LBN_SELCHANGE);
        return;
    }
    // Reached in multiple mode, or with Ctrl in extended mode: the caret moves and the selection
    // stays, for Space to change afterwards.
    s.caret = to;
    show_item(window, s, to);
    InvalidateRect(window, nullptr, TRUE);
}

// Starts after `from`, wraps round and tries `from` itself last, so pressing a letter repeatedly
// goes through all items beginning with it. From -1 it starts at item 0. An empty list skips the
// loop, which avoids a remainder by zero.
int next_with_letter(const ListState& s, int from, int character)
{
    const int n = count(s);
    for (int step = 1; step <= n; ++step) {
        const int i = (from + step) % n;
        const std::string& text = s.items[static_cast<std::size_t>(i)].text;
        if (!text.empty() && std::tolower(static_cast<unsigned char>(text[0])) == std::tolower(character))
            return i;
    }
    return -1;
}

void key_down(HWND window, ListState& s, int key)
{
    if (style_of(window) & LBS_WANTKEYBOARDINPUT) {
        // The parent answers -2 when it has dealt with the key, an index of 0 or more to move the
        // caret there, and -1 to let the list act as usual.
        const LRESULT answer =
            SendMessage(owner_of(window, s), WM_VKEYTOITEM, MAKEWPARAM(key, std::max(s.caret, 0)),
                        reinterpret_cast<LPARAM>(window));
        ListState* now = state_of(window);
        if (!now || answer == -2)
            return;
        if (answer >= 0) {
            move_caret(window, *now, static_cast<int>(answer));
            return;
        }
    }
    ListState* now = state_of(window);
    if (!now)
        return;
    // One row less than the window shows, so a row of the old page stays in view: 7 visible rows
    // move by 6.
    const int page = std::max(1, visible_rows(window, *now) - 1);
    const int caret = std::max(now->caret, 0);
    switch (key) {
        // Without a caret, Up and Down both go to the first item instead of stepping from it.
        case VK_UP: move_caret(window, *now, now->caret < 0 ? 0 : caret - 1); break;
        case VK_DOWN: move_caret(window, *now, now->caret < 0 ? 0 : caret + 1); break;
        case VK_PRIOR: move_caret(window, *now, caret - page); break;
        case VK_NEXT: move_caret(window, *now, caret + page); break;
        case VK_HOME: move_caret(window, *now, 0); break;
        case VK_END: move_caret(window, *now, count(*now) - 1); break;
        case VK_SPACE:
            if (many(window) && now->caret >= 0) {
                Item& item = now->items[static_cast<std::size_t>(now->caret)];
                // Space toggles in multiple mode, but in extended mode it only adds the item.
                item.selected = multiple(window) ? !item.selected : true;
                InvalidateRect(window, nullptr, TRUE);
                notify(window, *now, LBN_SELCHANGE);
            }
            break;
        default: break;
    }
}

void character(HWND window, ListState& s, int c)
{
    // Without texts there is no letter to search for, so the parent picks the item; a negative
    // answer moves nothing.
    if (!has_strings(window) && (style_of(window) & LBS_WANTKEYBOARDINPUT)) {
        const LRESULT answer =
            SendMessage(owner_of(window, s), WM_CHARTOITEM, MAKEWPARAM(c, std::max(s.caret, 0)),
                        reinterpret_cast<LPARAM>(window));
        if (ListState* now = state_of(window); now && answer >= 0)
            move_caret(window, *now, static_cast<int>(answer));
        return;
    }
    // Space and control characters are left out; Space already acts through key_down.
    if (c <= ' ' || !has_strings(window))
        return;
    const int found = next_with_letter(s, s.caret, c);
    if (found >= 0)
        move_caret(window, s, found);
}

// Looks for a text without regard to case, either whole or as a prefix. An empty prefix matches
// the first item tried.
LRESULT find(const ListState& s, int start, LPARAM lparam, bool exact)
{
    const char* wanted = reinterpret_cast<const char*>(lparam);
    if (!wanted || s.items.empty())
        return LB_ERR;
    const int n = count(s);
    const std::size_t length = std::strlen(wanted);
    for (int step = 1; step <= n; ++step) {
        // The search begins after start and tests start last: with 5 items and start 3 the order
        // is 4, 0, 1, 2, 3. A negative start begins at item 0.
        const int i = ((start < 0 ? -1 : start) + step) % n;
        const std::string& text = s.items[static_cast<std::size_t>(i)].text;
        if (exact ? strcasecmp(text.c_str(), wanted) == 0 : strncasecmp(text.c_str(), wanted, length) == 0)
            return i;
    }
    return LB_ERR;
}

// The item heights of owner-drawn lists, asked of the owner once.
void measure_owner_items(HWND window, ListState& s)
{
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = control_type(s);
    mis.CtlID = control_id(window, s);
    mis.itemID = 0;
    // The text height is offered as the default, so an owner that leaves the field alone gets rows
    // of that height.
    mis.itemHeight = static_cast<UINT>(s.item_height);
    RECT client{};
    GetClientRect(window, &client);
    mis.itemWidth = static_cast<UINT>(client.right);
    SendMessage(owner_of(window, s), WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID),
                reinterpret_cast<LPARAM>(&mis));
    // A height of zero is ignored, and the list may be gone after the owner's code ran.
    if (ListState* now = state_of(window); now && mis.itemHeight > 0)
        now->item_height = static_cast<int>(mis.itemHeight);
}

// A combo box's list is measured by its combo box.
bool is_combo_list(HWND window)
{
    // The class name identifies a dropped list even before AttachListToCombo has set the combo
    // handle.
    char name[32] = "";
    GetClassName(window, name, sizeof name);
    return strcasecmp(name, kComboListClass) == 0;
}

LRESULT on_create(HWND window, ListState& s)
{
    if (owner_drawn(window) && !s.combo && !is_combo_list(window))
        measure_owner_items(window, s);
    ListState* now = state_of(window);
    // The owner's handler for measuring may have ended the window; -1 makes the creation fail.
    if (!now)
        return -1;
    // Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
    if (!(style_of(window) & LBS_NOINTEGRALHEIGHT) && !now->combo) {
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        // The part of a row left at the bottom: a client height of 100 with rows of 13 leaves 9,
        // and the window shrinks so that 91 remain, exactly 7 rows.
        const int extra = client.bottom % std::max(1, now->item_height);
        // A list no taller than one row keeps its size. The excess is taken off the outer height,
        // so borders keep theirs.
        if (extra && client.bottom > now->item_height)
            SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top - extra,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    update_scroll_bar(window, *now);
    return 0;
}
} // namespace

// From here on owner messages carry the combo box's identity, notify stays silent, and mouse
// presses and moves are left to default handling instead of selecting items.
void AttachListToCombo(HWND list, HWND combo, int item_height)
{
    if (ListState* s = state_of(list)) {
        s->combo = combo;
        s->item_height = std::max(1, item_height);
    }
}

// Answers -1 as well when the window has no list state.
int ListItemAt(HWND list, POINT client)
{
    const ListState* s = state_of(list);
    return s ? index_at(*s, client) : -1;
}

// Scrolls the item into view and makes it current; an index out of range is clamped as in
// select_single.
void SetListHotItem(HWND list, int index)
{
    if (ListState* s = state_of(list))
        select_single(list, *s, index, false);
}

// The window procedure of the class. Messages it does not settle leave the switch and go to
// DefWindowProc.
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        // The state must exist before WM_CREATE, which measures items and sizes the window with
        // it.
        auto* s = new ListState;
        measure_text_height(*s);
        SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(s));
        return DefWindowProc(window, message, wparam, lparam);
    }
    ListState* s = state_of(window);
    if (message == WM_NCDESTROY) {
        // The slot is cleared before the state is deleted, so a later message finds null and takes
        // the default path.
        SetWindowLongPtr(window, 0, 0);
        delete s;
        return DefWindowProc(window, message, wparam, lparam);
    }
    if (!s)
        return DefWindowProc(window, message, wparam, lparam);
    switch (message) {
        case WM_CREATE: return on_create(window, *s);
        case WM_DESTROY:
            // Owner-drawn items are announced now, while the window and its items still exist; by
            // WM_NCDESTROY only the state remains to be freed.
            if (owner_drawn(window))
                reset(window, *s);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(window, &ps)) {
                paint(window, dc);
                EndPaint(window, &ps);
            }
            return 0;
        }
        // Claims the background as erased, because paint fills the whole client area itself; this
        // saves a flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE:
            // A taller window lowers the highest allowed top, so the same top is clamped again.
            // The page size changed too, hence the bar update.
            set_top(window, *s, s->top);
            update_scroll_bar(window, *s);
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFONT:
            s->font = reinterpret_cast<HFONT>(wparam);
            // Only lists that size their own rows follow the font; owner-drawn rows were set by
            // the owner and dropped ones by the combo box.
            if (!owner_drawn(window) && !s->combo)
                measure_text_height(*s);
            update_scroll_bar(window, *s);
            if (lparam)
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(window, nullptr, TRUE);
            notify(window, *s, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            InvalidateRect(window, nullptr, TRUE);
            notify(window, *s, LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (s->combo)
                break;
            if (GetFocus() != window)
                SetFocus(window);
            // Taking the focus sends notifications, and a handler may have destroyed the list.
            if (!(s = state_of(window)))
                return 0;
            const int index = index_at(*s, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            if (!(style_of(window) & LBS_NOSEL))
                press(window, *s, index, wparam, false);
            // The press may have notified the parent, so tracking and capture start only if the
            // list is still there.
            if ((s = state_of(window))) {
                s->tracking = true;
                SetCapture(window);
            }
            // A double click first acts as a press and then reports itself, so the parent finds
            // the item already selected. On empty space nothing is reported.
            if (message == WM_LBUTTONDBLCLK && index >= 0 && (s = state_of(window)))
                notify(window, *s, LBN_DBLCLK);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->tracking && !s->combo) {
                const int index = index_at(*s, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
                // Acts when the mouse reaches another item, not on every move within the same one,
                // which would repeat the notification.
                if (index >= 0 && index != s->caret && !(style_of(window) & LBS_NOSEL))
                    press(window, *s, index, wparam, true);
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (s->tracking && !s->combo) {
                // Cleared before the capture is released, so moves that follow no longer select.
                s->tracking = false;
                if (GetCapture() == window)
                    ReleaseCapture();
                return 0;
            }
            break;
        case WM_CAPTURECHANGED: s->tracking = false; break;
        case WM_KEYDOWN: key_down(window, *s, static_cast<int>(wparam)); return 0;
        case WM_CHAR: character(window, *s, static_cast<int>(wparam & 0xFF)); return 0;
        case WM_MOUSEWHEEL:
            // One notch of 120 scrolls three rows, up for a positive delta. A delta of 40 gives
            // one row; 30 rounds to none.
            set_top(window, *s,
                    s->top - 3 * static_cast<SHORT>(HIWORD(static_cast<DWORD>(wparam))) / WHEEL_DELTA);
            return 0;
        case WM_VSCROLL: {
            const int page = std::max(1, visible_rows(window, *s) - 1);
            switch (LOWORD(static_cast<DWORD>(wparam))) {
                case SB_LINEUP: set_top(window, *s, s->top - 1); break;
                case SB_LINEDOWN: set_top(window, *s, s->top + 1); break;
                case SB_PAGEUP: set_top(window, *s, s->top - page); break;
                case SB_PAGEDOWN: set_top(window, *s, s->top + page); break;
                case SB_TOP: set_top(window, *s, 0); break;
                // The count is beyond the highest top, and set_top brings it back to the last full
                // page.
                case SB_BOTTOM: set_top(window, *s, count(*s)); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: set_top(window, *s, HIWORD(static_cast<DWORD>(wparam))); break;
                default: break;
            }
            return 0;
        }
        case LB_ADDSTRING: return insert(window, *s, -1, lparam, true);
        case LB_INSERTSTRING:
            return insert(window, *s, static_cast<int>(static_cast<INT_PTR>(wparam)), lparam, false);
        case LB_DELETESTRING: return remove(window, *s, static_cast<int>(wparam));
        case LB_RESETCONTENT: reset(window, *s); return 0;
        case LB_GETCOUNT: return count(*s);
        case LB_GETTEXT: {
            const int i = static_cast<int>(wparam);
            if (i < 0 || i >= count(*s) || !lparam)
                return LB_ERR;
            const Item& item = s->items[static_cast<std::size_t>(i)];
            if (!has_strings(window)) {
                // Lists without texts hand out the item's value, so the buffer must hold a
                // ULONG_PTR.
                std::memcpy(reinterpret_cast<void*>(lparam), &item.data, sizeof item.data);
                return sizeof item.data;
            }
            // The terminating null is copied but not counted in the result. The caller's buffer
            // needs LB_GETTEXTLEN plus one bytes.
            std::memcpy(reinterpret_cast<char*>(lparam), item.text.c_str(), item.text.size() + 1);
            return static_cast<LRESULT>(item.text.size());
        }
        case LB_GETTEXTLEN: {
            const int i = static_cast<int>(wparam);
            if (i < 0 || i >= count(*s))
                return LB_ERR;
            return has_strings(window)
                       ? static_cast<LRESULT>(s->items[static_cast<std::size_t>(i)].text.size())
                       : static_cast<LRESULT>(sizeof(ULONG_PTR));
        }
        case LB_SETITEMDATA: {
            const int i = static_cast<int>(wparam);
            if (i < 0 || i >= count(*s))
                return LB_ERR;
            s->items[static_cast<std::size_t>(i)].data = static_cast<ULONG_PTR>(lparam);
            return LB_OKAY;
        }
        case LB_GETITEMDATA: {
            const int i = static_cast<int>(wparam);
            if (i < 0 || i >= count(*s))
                return LB_ERR;
            return static_cast<LRESULT>(s->items[static_cast<std::size_t>(i)].data);
        }
        // With several selections possible there is no single current item, so the caret index is
        // returned.
        case LB_GETCURSEL:
            if (many(window))
                return s->caret;
            return s->current;
        case LB_SETCURSEL: {
            if (many(window))
                return LB_ERR;
            const int i = static_cast<int>(static_cast<INT_PTR>(wparam));
            // An index outside the list clears the selection. LB_ERR is then returned even when -1
            // was passed on purpose to clear it.
            select_single(window, *s, i >= 0 && i < count(*s) ? i : -1, false);
            return i >= 0 && i < count(*s) ? i : LB_ERR;
        }
        case LB_GETSEL: {
            const int i = static_cast<int>(wparam);
            if (i < 0 || i >= count(*s))
                return LB_ERR;
            return is_selected(*s, i, window) ? 1 : 0;
        }
        case LB_SETSEL: {
            if (!many(window))
                return LB_ERR;
            const int i = static_cast<int>(lparam);
            // An index of -1 applies the change to the whole list; the caret and anchor then stay
            // where they were.
            if (i == -1)
                select_range(*s, 0, count(*s) - 1, wparam != 0);
            else if (i >= 0 && i < count(*s))
                s->items[static_cast<std::size_t>(i)].selected = wparam != 0;
            else
                return LB_ERR;
            if (i >= 0) {
                s->caret = s->anchor = i;
            }
            InvalidateRect(window, nullptr, TRUE);
            return LB_OKAY;
        }
        case LB_SELITEMRANGE:
        case LB_SELITEMRANGEEX: {
            if (!many(window))
                return LB_ERR;
            // The plain message packs first and last into lParam, with on or off in wParam. The EX
            // form passes the ends separately and tells by their order: 2, 5 selects those items
            // and 5, 2 deselects them.
            int first =
                message == LB_SELITEMRANGE ? LOWORD(static_cast<DWORD>(lparam)) : static_cast<int>(wparam);
            int last =
                message == LB_SELITEMRANGE ? HIWORD(static_cast<DWORD>(lparam)) : static_cast<int>(lparam);
            bool on = message == LB_SELITEMRANGE ? wparam != 0 : first <= last;
            select_range(*s, first, last, on);
            InvalidateRect(window, nullptr, TRUE);
            return LB_OKAY;
        }
        case LB_GETSELCOUNT: {
            if (!many(window))
                return LB_ERR;
            return std::count_if(s->items.begin(), s->items.end(), [](const Item& i) { return i.selected; });
        }
        case LB_GETSELITEMS: {
            if (!many(window))
                return LB_ERR;
            auto* out = reinterpret_cast<int*>(lparam);
            int n = 0;
            // Writes the indexes in ascending order and stops at the number the caller has room
            // for; a null buffer gives 0.
            for (int i = 0; i < count(*s) && out && n < static_cast<int>(wparam); ++i)
                if (s->items[static_cast<std::size_t>(i)].selected)
                    out[n++] = i;
            return n;
        }
        case LB_GETCARETINDEX: return s->caret;
        case LB_SETCARETINDEX: {
            const int i = static_cast<int>(wparam);
            if (i < 0 || i >= count(*s))
                return LB_ERR;
            // Moves the focus frame and scrolls to it, leaving selection and anchor alone.
            s->caret = i;
            show_item(window, *s, i);
            InvalidateRect(window, nullptr, TRUE);
            return LB_OKAY;
        }
        case LB_GETANCHORINDEX: return s->anchor;
        case LB_SETANCHORINDEX: s->anchor = static_cast<int>(wparam); return LB_OKAY;
        case LB_GETTOPINDEX: return s->top;
        case LB_SETTOPINDEX: set_top(window, *s, static_cast<int>(wparam)); return LB_OKAY;
        case LB_GETITEMRECT: {
            const int i = static_cast<int>(wparam);
            // Index 0 is accepted in an empty list too, giving the rectangle where a first item
            // would be.
            if (i < 0 || i >= std::max(count(*s), 1) || !lparam)
                return LB_ERR;
            *reinterpret_cast<RECT*>(lparam) = item_rect(window, *s, i);
            return 1;
        }
        case LB_GETITEMHEIGHT: return s->item_height;
        // The new height applies to every item, whatever index came in wParam, and is kept at 1 or
        // more.
        case LB_SETITEMHEIGHT:
            s->item_height = std::max(1, static_cast<int>(LOWORD(static_cast<DWORD>(lparam))));
            update_scroll_bar(window, *s);
            InvalidateRect(window, nullptr, TRUE);
            return LB_OKAY;
        case LB_FINDSTRING: return find(*s, static_cast<int>(static_cast<INT_PTR>(wparam)), lparam, false);
        case LB_FINDSTRINGEXACT:
            return find(*s, static_cast<int>(static_cast<INT_PTR>(wparam)), lparam, true);
        case LB_SELECTSTRING: {
            const LRESULT found = find(*s, static_cast<int>(static_cast<INT_PTR>(wparam)), lparam, false);
            // Selected without a notification, as the program asked for it. In the multiple modes
            // the index is returned and the selection stays.
            if (found != LB_ERR && !many(window))
                select_single(window, *s, static_cast<int>(found), false);
            return found;
        }
        case LB_ITEMFROMPOINT: {
            const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            RECT client{};
            GetClientRect(window, &client);
            const int row = p.y < 0 ? 0 : static_cast<int>(p.y) / std::max(1, s->item_height);
            // Gives the nearest item even for a point off the list: with 10 items, top 3, height
            // 13 and y 200, row 15 would be item 18 and becomes 9, with the high word set to 1.
            const int index = std::clamp(s->top + row, 0, std::max(0, count(*s) - 1));
            const bool outside = !PtInRect(&client, p) || s->top + row >= count(*s);
            return MAKELONG(index, outside ? 1 : 0);
        }
        case LB_SETTABSTOPS: {
            s->tab_stops.assign(reinterpret_cast<const int*>(lparam),
                                reinterpret_cast<const int*>(lparam) + (lparam ? wparam : 0));
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        }
        case WM_UPDATEUISTATE: {
            // Mnemonics and focus frames shown or hidden: drawn again.
            const LRESULT answer = DefWindowProc(window, message, wparam, lparam);
            InvalidateRect(window, nullptr, FALSE);
            return answer;
        }
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

} // namespace platform
