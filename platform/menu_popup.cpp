// menu_popup.cpp: laying out and drawing a popup menu in its own window.
// A popup is one or more columns of items; an item flagged MF_MENUBREAK or
// MF_MENUBARBREAK starts a new column (the latter with a line between).
// Inside a column the labels are left-aligned after the check-mark room and
// the key texts (what follows a tab) line up in a column of their own.
#include "platform/menu_popup.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/menus.h"
#include "platform/sys_colours.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {
constexpr int kFrame = 3;       // raised edge and a pixel of margin around the items
constexpr int kItemHeight = 18; // a text item
constexpr int kSeparatorHeight = 8;
constexpr int kMarkRoom = 19;  // the check mark's column before the label
constexpr int kKeyGap = 16;    // between the longest label and the key texts
constexpr int kArrowRoom = 17; // after the key texts: a submenu's arrow
// Also sets the narrowest popup: 3 + 19 + 60 + 17 + 3 = 102 pixels, even for a menu without items.
constexpr int kMinimumLabelWidth = 60;

// What is remembered for each popup window. hot is an index into the menu's items, -1 for none.
// Positions are not kept here: painting and hit testing each lay the menu out afresh, so both
// follow its current items.
struct PopupState {
    HMENU menu = nullptr;
    int hot = -1;
};

// Entries are added by CreateMenuPopupWindow and erased on WM_NCDESTROY, so an entry lives no
// longer than its window.
std::map<HWND, PopupState>& popups()
{
    static std::map<HWND, PopupState> table;
    return table;
}

// Uses find, not operator[], so asking about a foreign window adds no entry. The pointer holds
// until that popup's entry is erased; adding other popups does not move it.
PopupState* state_of(HWND popup)
{
    auto it = popups().find(popup);
    return it == popups().end() ? nullptr : &it->second;
}

// A null handle or a failed GetObject gives 0 by 0, which draw_mark_picture takes as nothing to
// draw.
SIZE bitmap_size(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

// A bitmap item keeps a pixel free above and below but is never lower than a text item: 30 pixels
// high gives 32, 10 gives 18.
int item_height(const MenuItem& item)
{
    if (item.flags & MF_SEPARATOR)
        return kSeparatorHeight;
    if (item.flags & MF_BITMAP)
        return std::max<int>(kItemHeight, bitmap_size(item.bitmap).cy + 2);
    return kItemHeight;
}

// Splits at the first tab: "Open\tCtrl+O" gives "Ctrl+O" here and "Open" from label_text.
std::string key_text(const MenuItem& item)
{
    const std::size_t tab = item.text.find('\t');
    return tab == std::string::npos ? std::string{} : item.text.substr(tab + 1);
}

// Without a tab, find gives npos and substr then returns the whole text.
std::string label_text(const MenuItem& item) { return item.text.substr(0, item.text.find('\t')); }

bool greyed(const MenuItem& item) { return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0; }

// Draws a mark picture (a monochrome one in the text colour on the back colour).
void draw_mark_picture(HDC dc, HBITMAP picture, const RECT& room, COLORREF ink, COLORREF back)
{
    const SIZE size = bitmap_size(picture);
    if (size.cx <= 0 || size.cy <= 0)
        return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    // Centred in the room: a picture 13 wide in the 19-pixel mark column starts 3 pixels in.
    const int x = room.left + (room.right - room.left - size.cx) / 2;
    const int y = room.top + (room.bottom - room.top - size.cy) / 2;
    // When BitBlt copies a monochrome bitmap to a colour DC, its 0 bits take the text colour and
    // its 1 bits the background colour, so both must be set before the copy.
    const COLORREF old_text = SetTextColor(dc, ink);
    const COLORREF old_back = SetBkColor(dc, back);
    BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
    // The picture must leave the memory DC before that is deleted; a bitmap can be selected into
    // only one DC at a time.
    SelectObject(source, old);
    DeleteDC(source);
}

// Right and bottom are exclusive, as in FillRect, so a line one pixel thick is passed as y to y +
// 1.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The standard marks: a tick, or a round bullet for a radio item.
void draw_standard_mark(HDC dc, const RECT& room, bool radio, COLORREF ink)
{
    const int cx = (room.left + room.right) / 2, cy = (room.top + room.bottom) / 2;
    if (radio) {
        // Each row reaches this far to both sides of cx, so the seven rows are 3, 5, 7, 7, 7, 5
        // and 3 pixels wide, from cy - 3 to cy + 3.
        static constexpr int half_widths[] = {1, 2, 3, 3, 3, 2, 1};
        for (int i = 0; i < 7; ++i)
            fill(dc, cx - half_widths[i], cy - 3 + i, cx + half_widths[i] + 1, cy - 2 + i, ink);
        return;
    }
    // A tick three pixels thick: down-right for three steps, then up-right.
    for (int i = 0; i < 7; ++i) {
        const int x = cx - 3 + i;
        // The tops run cy - 1, cy, cy + 1 and then cy, cy - 1, cy - 2, cy - 3; the low point is
        // the third column.
        const int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
        fill(dc, x, y, x + 1, y + 3, ink);
    }
}

// Four columns, 7, 5, 3 and 1 pixels high, form a triangle pointing right, centred on cy.
void draw_arrow(HDC dc, const RECT& room, COLORREF ink)
{
    const int cx = room.left + (room.right - room.left) / 2 - 1, cy = (room.top + room.bottom) / 2;
    for (int i = 0; i < 4; ++i)
        fill(dc, cx + i, cy - 3 + i, cx + i + 1, cy + 4 - i, ink);
}

// key_x comes from the layout and is the same for the whole column, which is what lines the key
// texts up. The label may run 8 pixels past the widest label, half of the gap. The key text ends
// where paint_popup's arrow room begins.
void draw_text_item(HDC dc, const MenuItem& item, const RECT& row, int key_x, bool hot)
{
    const std::string label = label_text(item), key = key_text(item);
    const RECT label_rect{row.left + kMarkRoom, row.top, key_x - kKeyGap / 2, row.bottom};
    const RECT key_rect{key_x, row.top, row.right - kArrowRoom + 4, row.bottom};
    auto draw = [&](COLORREF colour, int offset) {
        RECT l = label_rect, k = key_rect;
        OffsetRect(&l, offset, offset);
        OffsetRect(&k, offset, offset);
        DrawFrameText(dc, l, label.c_str(), colour, false);
        if (!key.empty())
            DrawFrameText(dc, k, key.c_str(), colour, false);
    };
    // A greyed item under the highlight loses the light copy and is drawn once in plain grey.
    if (greyed(item) && !hot) {
        // Greyed items look engraved: a light copy one pixel down and right.
        draw(GetSysColor(COLOR_BTNHIGHLIGHT), 1);
        // Drawn second, so that the grey text covers the light copy where they overlap.
        draw(GetSysColor(COLOR_GRAYTEXT), 0);
    } else {
        draw(GetSysColor(greyed(item) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), 0);
    }
}

void paint_popup(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(window, &client);
    // The whole client area is filled here because MenuPopupProc answers WM_ERASEBKGND without
    // erasing.
    FillWithSysColour(dc, client, COLOR_MENU);
    // The raised edge of the popup.
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), white = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    // The popup has no system border, so its edge is drawn inside the client area, within kFrame.
    // The light lines stop one pixel short, leaving the corners at the right and bottom to the
    // dark ones.
    fill(dc, 0, 0, client.right - 1, 1, light);
    fill(dc, 0, 1, 1, client.bottom - 1, light);
    fill(dc, 1, 1, client.right - 2, 2, white);
    fill(dc, 1, 2, 2, client.bottom - 2, white);
    fill(dc, 0, client.bottom - 1, client.right, client.bottom, dark);
    fill(dc, client.right - 1, 0, client.right, client.bottom - 1, dark);
    fill(dc, 1, client.bottom - 2, client.right - 1, client.bottom - 1, shadow);
    fill(dc, client.right - 2, 1, client.right - 1, client.bottom - 2, shadow);

    // Without a state or a menu record only the empty raised panel is painted.
    const PopupState* state = state_of(window);
    MenuRecord* m = state ? FindMenu(state->menu) : nullptr;
    if (m) {
        const PopupMenuLayout layout = LayoutPopupMenu(state->menu);
        for (std::size_t i = 0; i < m->items.size() && i < layout.items.size(); ++i) {
            const MenuItem& item = m->items[i];
            const RECT& row = layout.items[i];
            if (item.flags & MF_MENUBARBREAK) {
                // LayoutPopupMenu leaves 4 pixels between such columns; the dark and white lines
                // take the middle two.
                fill(dc, row.left - 3, kFrame, row.left - 2, client.bottom - kFrame, shadow);
                fill(dc, row.left - 2, kFrame, row.left - 1, client.bottom - kFrame, white);
            }
            if (item.flags & MF_SEPARATOR) {
                // The two lines fall on the fourth and fifth of the separator's 8 rows, with three
                // free on either side.
                const int y = row.top + kSeparatorHeight / 2 - 1;
                fill(dc, row.left + 1, y, row.right - 1, y + 1, shadow);
                fill(dc, row.left + 1, y + 1, row.right - 1, y + 2, white);
                continue;
            }
            const bool hot = static_cast<int>(i) == state->hot;
            if (hot)
                FillWithSysColour(dc, row, COLOR_HIGHLIGHT);
            const COLORREF ink = GetSysColor(greyed(item) ? COLOR_GRAYTEXT
                                             : hot        ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_MENUTEXT);
            const COLORREF back = GetSysColor(hot ? COLOR_HIGHLIGHT : COLOR_MENU);
            const RECT mark_room{row.left, row.top, row.left + kMarkRoom, row.bottom};
            const bool checked = (item.flags & MF_CHECKED) != 0;
            // The item's own picture goes before the standard mark, and an unchecked item can have
            // one too.
            if (HBITMAP picture = checked ? item.checked_mark : item.unchecked_mark)
                draw_mark_picture(dc, picture, mark_room, ink, back);
            else if (checked)
                draw_standard_mark(dc, mark_room, item.radio, ink);
            if (item.flags & MF_BITMAP) {
                RECT room{row.left + kMarkRoom, row.top, row.right, row.bottom};
                // Narrowing the room to the picture's width makes the centring in
                // draw_mark_picture put it at the left, in line with the labels.
                room.right = room.left + bitmap_size(item.bitmap).cx;
                draw_mark_picture(dc, item.bitmap, room, ink, back);
            } else {
                draw_text_item(dc, item, row, layout.key_x[i], hot);
            }
            if (item.flags & MF_POPUP)
                draw_arrow(dc, {row.right - kArrowRoom + 4, row.top, row.right, row.bottom}, ink);
        }
    }
    EndPaint(window, &ps);
}
} // namespace

// Works in client coordinates. items and key_x run parallel to the menu's items, separators
// included, so one index serves all three. Each column is measured first and placed second, since
// its rows share the width of the widest label and key text. An unknown menu gives an empty
// layout.
PopupMenuLayout LayoutPopupMenu(HMENU menu)
{
    PopupMenuLayout layout;
    MenuRecord* m = FindMenu(menu);
    if (!m)
        return layout;
    const std::size_t count = m->items.size();
    layout.items.resize(count);
    layout.key_x.resize(count);
    int x = kFrame, height = 0;
    std::size_t start = 0;
    while (start < count) {
        // One column: up to the next item that breaks to a new one.
        std::size_t end = start + 1;
        // The search starts after the column's first item, so a break flag on that item does not
        // end the column at once and each pass takes at least one item.
        while (end < count && !(m->items[end].flags & (MF_MENUBREAK | MF_MENUBARBREAK)))
            ++end;
        int label_width = kMinimumLabelWidth, key_width = 0, y = kFrame;
        for (std::size_t i = start; i < end; ++i) {
            const MenuItem& item = m->items[i];
            if (item.flags & MF_BITMAP)
                label_width = std::max<int>(label_width, bitmap_size(item.bitmap).cx);
            else if (!(item.flags & MF_SEPARATOR))
                label_width = std::max(label_width, FrameTextWidth(label_text(item).c_str(), false));
            key_width = std::max(key_width, FrameTextWidth(key_text(item).c_str(), false));
        }
        // The gap is counted only if some item has a key text. A label of 80 and a key of 40 give
        // 19 + 80 + 16 + 40 + 17 = 172; without keys it is 116.
        const int width = kMarkRoom + label_width + (key_width ? kKeyGap + key_width : 0) + kArrowRoom;
        for (std::size_t i = start; i < end; ++i) {
            const int h = item_height(m->items[i]);
            layout.items[i] = {x, y, x + width, y + h};
            layout.key_x[i] = x + kMarkRoom + label_width + kKeyGap;
            y += h;
        }
        // The tallest column decides the height; y already includes the top frame.
        height = std::max(height, y);
        x += width;
        if (end < count && (m->items[end].flags & MF_MENUBARBREAK))
            x += 4; // room for the line between the columns
        start = end;
    }
    // Adds the right and bottom frame; the left and top ones are in the starting values. Three
    // text items in one column end at 3 + 54 = 57, so the window is 60 high.
    layout.size = {std::max(x, kFrame + kMarkRoom + kMinimumLabelWidth + kArrowRoom) + kFrame,
                   std::max(height, kFrame + 2) + kFrame};
    return layout;
}

// The window is created without WS_VISIBLE, so the caller has to show it. Its state is entered
// only after CreateWindowEx returns; messages handled during creation find none. On failure
// nothing is entered and the result is null.
HWND CreateMenuPopupWindow(HMENU menu, HWND owner, POINT screen)
{
    const PopupMenuLayout layout = LayoutPopupMenu(menu);
    HWND popup =
        CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuPopupClass, "", WS_POPUP,
                       screen.x, screen.y, layout.size.cx, layout.size.cy, owner, nullptr, nullptr, nullptr);
    if (popup)
        popups()[popup] = PopupState{menu, -1};
    return popup;
}

HMENU MenuOfPopupWindow(HWND popup)
{
    const PopupState* state = state_of(popup);
    return state ? state->menu : nullptr;
}

int PopupHotItem(HWND popup)
{
    const PopupState* state = state_of(popup);
    return state ? state->hot : -1;
}

// The early return avoids a repaint when the item stays the same. UpdateWindow paints the change
// at once instead of waiting for the message queue. The index is not checked; one that matches no
// item highlights nothing.
void SetPopupHotItem(HWND popup, int index)
{
    PopupState* state = state_of(popup);
    if (!state || state->hot == index)
        return;
    state->hot = index;
    InvalidateRect(popup, nullptr, FALSE);
    UpdateWindow(popup);
}

// Separators and greyed items are returned like any other, so the caller must sort them out. The
// frame, the space between columns and the space below a shorter column give -1, as does a hidden
// popup.
int PopupItemAt(HWND popup, POINT screen)
{
    const PopupState* state = state_of(popup);
    if (!state || !IsWindowVisible(popup))
        return -1;
    RECT outer{};
    GetWindowRect(popup, &outer);
    if (!PtInRect(&outer, screen))
        return -1;
    ScreenToClient(popup, &screen);
    const PopupMenuLayout layout = LayoutPopupMenu(state->menu);
    for (std::size_t i = 0; i < layout.items.size(); ++i)
        if (PtInRect(&layout.items[i], screen))
            return static_cast<int>(i);
    return -1;
}

// The reverse of PopupItemAt. An unknown popup or an index out of range gives an all-zero
// rectangle.
RECT PopupItemRectOnScreen(HWND popup, int index)
{
    const PopupState* state = state_of(popup);
    if (!state)
        return {};
    const PopupMenuLayout layout = LayoutPopupMenu(state->menu);
    if (index < 0 || index >= static_cast<int>(layout.items.size()))
        return {};
    RECT r = layout.items[static_cast<std::size_t>(index)];
    POINT origin{0, 0};
    ClientToScreen(popup, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

LRESULT MenuPopupProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_PAINT: paint_popup(window); return 0;
        // Claims the erasing as done; paint_popup covers the whole area, and a separate erase
        // would flicker.
        case WM_ERASEBKGND: return 1;
        // A click must not take the activation from the owner, yet the mouse message is still
        // delivered.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        // The last message a window receives, so no later one needs the state. It goes on to
        // DefWindowProc.
        case WM_NCDESTROY: popups().erase(window); break;
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

} // namespace platform
