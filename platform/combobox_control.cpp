// combobox_control.cpp: the "ComboBox" class as drop-down list
// (CBS_DROPDOWNLIST): a selection field with an arrow button over a list
// that drops below it. The items live in that list (a "ComboLBox", the list
// box class working for the combo box); sorting, item data and owner
// drawing (WM_MEASUREITEM once for the field, itemID -1, and once for the
// items; WM_DRAWITEM with ODS_COMBOBOXEDIT for the field) are the list
// box's. The parent hears CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK or
// CBN_SELENDCANCEL, CBN_CLOSEUP and the focus notifications.
#include "platform/controls.h"
#include "platform/keyboard_cues.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/list_box.h"
#include "platform/sys_colours.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {
// Builds a drop-down list from two windows that work together through messages. ComboBoxProc owns
// the field and its ComboState, while the items live in a popup list whose mouse input
// ComboListProc turns into two private messages back to the combo box. User input passes through
// choose, which tells the parent; program calls use set_current, which does not. Nearly any
// message or notification can run the parent's code, which may destroy the control, so the state
// is fetched again with state_of before it is used after such a call.
constexpr int kEdge = 2; // the sunken edge around the field

// One per control, allocated at WM_NCCREATE and freed at WM_NCDESTROY; its address is kept in the
// window's extra bytes.
struct ComboState {
    HFONT font = nullptr;
    HWND list = nullptr;
    // The selected item's index in the list, or -1 for none. While the list is down it also
    // follows the highlight.
    int current = -1;
    int before_drop = -1; // the selection when the list dropped
    bool dropped = false;
    bool focused = false;
    int field_height = 13; // the item area of the field
    int item_height = 13;
    // The most height the dropped list may take, not the height it has: drop shows fewer rows when
    // there are fewer items.
    int dropped_height = 100;
};

// Gives nullptr before WM_NCCREATE and after WM_NCDESTROY, which is how callers notice that the
// control died during a call.
ComboState* state_of(HWND window) { return reinterpret_cast<ComboState*>(GetWindowLongPtr(window, 0)); }
DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }
bool owner_drawn(HWND window)
{
    return (style_of(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

int item_count(const ComboState& s) { return static_cast<int>(SendMessage(s.list, LB_GETCOUNT, 0, 0)); }

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

RECT button_rect(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // In a client area 100 wide and 19 high with a 16 pixel scroll bar width, the button spans x
    // 82 to 98 and y 2 to 17.
    return {client.right - kEdge - w, kEdge, client.right - kEdge, client.bottom - kEdge};
}

RECT field_rect(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const RECT button = button_rect(window);
    return {kEdge, kEdge, button.left, client.bottom - kEdge};
}

void paint(HWND window, HDC dc)
{
    ComboState* s = state_of(window);
    if (!s)
        return;
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH back = ControlColours(window, dc, WM_CTLCOLORLISTBOX);
    // Read before any other text colour is set, so that it is the colour that came with the
    // control's brush.
    const COLORREF ink = GetTextColor(dc);
    // The sunken edge.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
                   light = GetSysColor(COLOR_3DLIGHT), white = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The dark lines on the top and left stop one pixel short, which leaves the far corners to the
    // light lines on the bottom and right.
    fill(dc, 0, 0, client.right - 1, 1, shadow);
    fill(dc, 0, 0, 1, client.bottom - 1, shadow);
    fill(dc, 1, 1, client.right - 2, 2, dark);
    fill(dc, 1, 1, 2, client.bottom - 2, dark);
    fill(dc, 0, client.bottom - 1, client.right, client.bottom, white);
    fill(dc, client.right - 1, 0, client.right, client.bottom, white);
    fill(dc, 1, client.bottom - 2, client.right - 1, client.bottom - 1, light);
    fill(dc, client.right - 2, 1, client.right - 1, client.bottom - 1, light);
    const RECT field = field_rect(window);
    FillRect(dc, &field, back);
    const RECT button = button_rect(window);
    DrawButtonBox(dc, button, s->dropped);
    DrawGlyph(dc, button, Glyph::ArrowDown, IsWindowEnabled(window) != FALSE, s->dropped);

    // While the list is down the highlight is shown there, so the field drops its own.
    const bool highlight = s->focused && !s->dropped;
    RECT item{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    if (owner_drawn(window)) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
        // With no selection, -1 becomes the largest UINT, and the parent must be ready for that
        // item number.
        dis.itemID = static_cast<UINT>(s->current);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) |
                        (IsWindowEnabled(window) ? 0 : ODS_DISABLED);
        dis.hwndItem = window;
        dis.hDC = dc;
        dis.rcItem = item;
        dis.itemData = s->current >= 0 ? static_cast<ULONG_PTR>(SendMessage(
                                             s->list, LB_GETITEMDATA, static_cast<WPARAM>(s->current), 0))
                                       : 0;
        // The parent may select its own objects and colours into the DC; the save and restore undo
        // that before painting goes on.
        const int saved = SaveDC(dc);
        SendMessage(GetParent(window), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID),
                    reinterpret_cast<LPARAM>(&dis));
        RestoreDC(dc, saved);
        // The parent draws the whole item, focus frame included, and learns of the focus from
        // ODS_FOCUS.
        return;
    }
    if (highlight)
        FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (s->current >= 0) {
        const int length =
            static_cast<int>(SendMessage(s->list, LB_GETTEXTLEN, static_cast<WPARAM>(s->current), 0));
        // One byte more than the text, for the zero that LB_GETTEXT writes; an error length of -1
        // counts as 0.
        std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
        SendMessage(s->list, LB_GETTEXT, static_cast<WPARAM>(s->current),
                    reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max(length, 0)));
        SelectObject(dc, ControlFont(s->font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, !IsWindowEnabled(window) ? GetSysColor(COLOR_GRAYTEXT)
                         : highlight              ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                  : ink);
        RECT r{item.left + 1, item.top, item.right, item.bottom};
        DrawText(dc, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (highlight && !HidesFocus(window))
        DrawFocusRect(dc, &item);
}

// Changes the selection without telling the parent. Program calls and the undo of a cancelled drop
// use it directly, while choose adds the notification.
void set_current(HWND window, ComboState& s, int index)
{
    s.current = index;
    SetListHotItem(s.list, index);
    InvalidateRect(window, nullptr, FALSE);
}

// The user changed the selection (keys or the list): the parent hears it.
void choose(HWND window, ComboState& s, int index)
{
    // In an empty list both limits are -1, so any index turns into no selection.
    index = std::clamp(index, -1, item_count(s) - 1);
    // A key that cannot move further sends nothing: Down on item 4 of 5 asks for 4 again.
    if (index == s.current)
        return;
    set_current(window, s, index);
    NotifyParent(window, CBN_SELCHANGE);
}

void drop(HWND window, ComboState& s)
{
    if (s.dropped || !IsWindowEnabled(window))
        return;
    // Sent before the items are counted, so a parent that fills the list on CBN_DROPDOWN gets a
    // list of the right height.
    NotifyParent(window, CBN_DROPDOWN);
    // The parent may have destroyed the control or dropped the list itself while it handled the
    // notification.
    ComboState* state = state_of(window);
    if (!state || state->dropped)
        return;
    ComboState& now = *state;
    RECT outer{};
    GetWindowRect(window, &outer);
    // With a dropped height of 100 and items 13 high, at most 7 rows fit. Three items give 3 rows
    // and a window 41 high; an empty list still shows one row.
    const int rows =
        std::clamp(item_count(now), 1, std::max(1, now.dropped_height / std::max(1, now.item_height)));
    const int height = rows * now.item_height + 2;
    SetWindowPos(now.list, HWND_TOPMOST, outer.left, outer.bottom, outer.right - outer.left, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    now.dropped = true;
    // Kept so that close_up can undo the moves made while the list was down.
    now.before_drop = now.current;
    SetListHotItem(now.list, now.current);
    // With the capture, the list also hears presses outside itself, which is how a click elsewhere
    // closes it.
    SetCapture(now.list);
    InvalidateRect(window, nullptr, FALSE);
}

// Closes the list; `accept` keeps the item highlighted in it.
void close_up(HWND window, ComboState& s, bool accept)
{
    // Makes the call harmless when the list is already up, as on each loss of focus.
    if (!s.dropped)
        return;
    // Cleared before the calls below, so a nested close_up that they cause returns at once and the
    // parent is not told twice.
    s.dropped = false;
    if (GetCapture() == s.list)
        ReleaseCapture();
    ShowWindow(s.list, SW_HIDE);
    InvalidateRect(window, nullptr, FALSE);
    // On a cancel the parent hears this while the moved selection still stands; the old one is
    // back by the time CBN_CLOSEUP arrives.
    NotifyParent(window, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    ComboState* now = state_of(window);
    if (!now)
        return;
    // The old selection returns through set_current, so no CBN_SELCHANGE goes out for it.
    if (!accept) {
        set_current(window, *now, now->before_drop);
    }
    NotifyParent(window, CBN_CLOSEUP);
}

void key_down(HWND window, ComboState& s, int key, bool alt)
{
    // These keys toggle the list, and closing it this way keeps the highlighted item.
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (s.dropped)
            close_up(window, s, true);
        else
            drop(window, s);
        return;
    }
    // With the list down, each move selects at once and sends CBN_SELCHANGE; Escape puts the old
    // item back. Left, Right and the page keys do nothing here.
    if (s.dropped) {
        const int hot = s.current;
        switch (key) {
            case VK_RETURN: close_up(window, s, true); return;
            case VK_ESCAPE: close_up(window, s, false); return;
            default: break;
        }
        int to = hot;
        switch (key) {
            case VK_UP: to = std::max(0, hot - 1); break;
            // With nothing selected, hot is -1 and Down goes to item 0; in an empty list the
            // result stays -1.
            case VK_DOWN: to = std::min(item_count(s) - 1, hot + 1); break;
            case VK_HOME: to = 0; break;
            case VK_END: to = item_count(s) - 1; break;
            default: return;
        }
        choose(window, s, to);
        return;
    }
    const int last = item_count(s) - 1;
    switch (key) {
        case VK_UP:
        case VK_LEFT: choose(window, s, std::max(0, s.current - 1)); break;
        case VK_DOWN:
        case VK_RIGHT: choose(window, s, s.current < 0 ? 0 : std::min(last, s.current + 1)); break;
        case VK_PRIOR: choose(window, s, std::max(0, s.current - 8)); break;
        // From item 2 of 6, 2 + 8 = 10 is cut to the last item, 5. With nothing selected the step
        // leads to 7 or the last item, whichever is smaller.
        case VK_NEXT: choose(window, s, std::min(last, std::max(0, s.current + 8))); break;
        case VK_HOME: choose(window, s, 0); break;
        case VK_END: choose(window, s, last); break;
        default: break;
    }
}

void character(HWND window, ComboState& s, int c)
{
    // Control characters and the space select nothing, and owner-drawn items without strings have
    // no text to search.
    if (c <= ' ' || (owner_drawn(window) && !(style_of(window) & CBS_HASSTRINGS)))
        return;
    const char text[2] = {static_cast<char>(c), '\0'};
    // LB_FINDSTRING begins after the item it is given, so typing the same letter again moves on to
    // the next match.
    const LRESULT found =
        SendMessage(s.list, LB_FINDSTRING, static_cast<WPARAM>(s.current), reinterpret_cast<LPARAM>(text));
    if (found != LB_ERR)
        choose(window, s, static_cast<int>(found));
}

// The heights: the field's and the items', asked of the parent when drawn by it.
void measure(HWND window, ComboState& s)
{
    // A memory DC is enough here, as it serves only to measure the font.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, ControlFont(s.font));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    // Both heights start from the font and are at least 1; the parent's answers below may replace
    // them.
    s.field_height = s.item_height = std::max<int>(1, tm.tmHeight);
    if (!owner_drawn(window))
        return;
    const HWND parent = GetParent(window);
    // The parent is asked twice, with -1 for the field and then 0 for the items; the one answer
    // for item 0 holds for all of them.
    for (const int item : {-1, 0}) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
        mis.itemID = static_cast<UINT>(item);
        // Filled in beforehand, so a parent that ignores the message leaves the font's height in
        // place.
        mis.itemHeight = static_cast<UINT>(s.item_height);
        SendMessage(parent, WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
        ComboState* now = state_of(window);
        if (!now)
            return;
        if (mis.itemHeight > 0)
            (item < 0 ? now->field_height : now->item_height) = static_cast<int>(mis.itemHeight);
    }
}

// The control is as high as its field; the height the template gave it is
// the dropped list's.
void fit_height(HWND window, ComboState& s)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    // A field height of 13 gives 13 + 4 + 2 = 19. WM_WINDOWPOSCHANGING uses the same sum, so this
    // resize passes through it without being taken for a new dropped height; the two must stay
    // equal.
    const int height = s.field_height + 2 * kEdge + 2;
    if (outer.bottom - outer.top != height)
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT on_create(HWND window, ComboState& s, const CREATESTRUCT* cs)
{
    // A template height of 120 leaves 100 for the list, and the list never gets less than 20.
    s.dropped_height = cs ? std::max(cs->cy - 20, 20) : 100;
    // As a popup, the list is not clipped to the combo box or its parent.
    DWORD list_style = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    const DWORD style = style_of(window);
    if (style & CBS_SORT)
        list_style |= LBS_SORT;
    if (style & CBS_OWNERDRAWFIXED)
        list_style |= LBS_OWNERDRAWFIXED;
    if (style & CBS_HASSTRINGS)
        list_style |= LBS_HASSTRINGS;
    s.list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, "",
                            list_style, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    ComboState* now = state_of(window);
    // Answering -1 to WM_CREATE makes the creation of the control fail.
    if (!now || !now->list)
        return -1;
    // The heights must be known before the list is given its item height and the control its size.
    measure(window, *now);
    if (!(now = state_of(window)))
        return -1;
    AttachListToCombo(now->list, window, now->item_height);
    // ComboListProc finds its combo box through this value; until it is set, the list handles the
    // mouse as a plain list box.
    SetWindowLongPtr(now->list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    fit_height(window, *now);
    return 0;
}

// Forwards a message about the items to the list.
LRESULT to_list(ComboState& s, UINT message, WPARAM wparam, LPARAM lparam)
{
    const LRESULT answer = SendMessage(s.list, message, wparam, lparam);
    return answer;
}
} // namespace

LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(new ComboState));
        return DefWindowProc(window, message, wparam, lparam);
    }
    ComboState* s = state_of(window);
    if (message == WM_NCDESTROY) {
        // The slot is cleared before the delete, so later messages find no state rather than a
        // dangling pointer.
        SetWindowLongPtr(window, 0, 0);
        delete s;
        return DefWindowProc(window, message, wparam, lparam);
    }
    if (!s)
        return DefWindowProc(window, message, wparam, lparam);
    switch (message) {
        case WM_CREATE: return on_create(window, *s, reinterpret_cast<const CREATESTRUCT*>(lparam));
        case WM_WINDOWPOSCHANGING: {
            // A height given when the control is moved or sized is, as at
            // creation, the field's and the dropped list's together: the
            // control stays as high as its field.
            auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
            const int field = s->field_height + 2 * kEdge + 2;
            // With a field of 19, a requested height of 120 makes the dropped height 101 and the
            // control 19. A plain move or the control's own height leaves the dropped height
            // alone.
            if (pos && !(pos->flags & SWP_NOSIZE) && pos->cy != field) {
                s->dropped_height = std::max(pos->cy - field, 20);
                pos->cy = field;
            }
            return 0;
        }
        case WM_DESTROY:
            // The list may be gone already, so its handle is checked first.
            if (IsWindow(s->list))
                DestroyWindow(s->list);
            if ((s = state_of(window)))
                s->list = nullptr;
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(window, &ps)) {
                paint(window, dc);
                EndPaint(window, &ps);
            }
            return 0;
        }
        // Painting covers the edge, the field and the button itself, so erasing first would only
        // add flicker.
        case WM_ERASEBKGND: return 1;
        case WM_GETDLGCODE: {
            // Without these codes a dialog would use the arrow keys to move between its controls.
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            // While the list is down, Enter and Escape are its.
            if (const auto* msg = reinterpret_cast<const MSG*>(lparam);
                s->dropped && msg && msg->message == WM_KEYDOWN &&
                (msg->wParam == static_cast<WPARAM>(VK_RETURN) ||
                 msg->wParam == static_cast<WPARAM>(VK_ESCAPE)))
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_SETFONT:
            s->font = reinterpret_cast<HFONT>(wparam);
            SendMessage(s->list, WM_SETFONT, wparam, 0);
            // Owner-drawn controls keep the heights their parent gave; the others follow the new
            // font.
            if (!owner_drawn(window)) {
                measure(window, *s);
                if ((s = state_of(window))) {
                    AttachListToCombo(s->list, window, s->item_height);
                    fit_height(window, *s);
                }
            }
            if (lparam)
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(window, nullptr, FALSE);
            NotifyParent(window, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            // Losing the focus cancels: an item only highlighted in the open list is not kept.
            close_up(window, *s, false);
            if ((s = state_of(window))) {
                InvalidateRect(window, nullptr, FALSE);
                NotifyParent(window, CBN_KILLFOCUS);
            }
            return 0;
        case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
        case WM_LBUTTONDOWN:
        // The second press of a fast pair arrives as a double click and must toggle the list like
        // any other press.
        case WM_LBUTTONDBLCLK:
            if (GetFocus() != window)
                SetFocus(window);
            // Taking the focus notifies the parent, which may have destroyed the control.
            if ((s = state_of(window))) {
                if (s->dropped)
                    close_up(window, *s, true);
                else
                    drop(window, *s);
            }
            return 0;
        case WM_KEYDOWN: key_down(window, *s, static_cast<int>(wparam), false); return 0;
        case WM_SYSKEYDOWN:
            // Other system keys go on to DefWindowProc, so Alt+F4 keeps its usual meaning instead
            // of opening the list.
            if (wparam == static_cast<WPARAM>(VK_DOWN) || wparam == static_cast<WPARAM>(VK_UP)) {
                key_down(window, *s, static_cast<int>(wparam), true);
                return 0;
            }
            break;
        case WM_CHAR: character(window, *s, static_cast<int>(wparam & 0xFF)); return 0;
        case WM_MOUSEWHEEL:
            // Each wheel message moves one item, however large its delta; an open list ignores the
            // wheel here.
            if (!s->dropped)
                key_down(window, *s,
                         static_cast<SHORT>(HIWORD(static_cast<DWORD>(wparam))) > 0 ? VK_UP : VK_DOWN, false);
            return 0;
        case CB_ADDSTRING: return to_list(*s, LB_ADDSTRING, 0, lparam);
        case CB_INSERTSTRING: {
            const LRESULT at = to_list(*s, LB_INSERTSTRING, wparam, lparam);
            // The selection stays on the same item: with item 2 selected, an insertion at 1 makes
            // it 3. The returned position is used because wParam may be -1 for the end.
            if ((s = state_of(window)) && at >= 0 && s->current >= at)
                ++s->current;
            return at;
        }
        case CB_DELETESTRING: {
            const int at = static_cast<int>(wparam);
            const LRESULT left = to_list(*s, LB_DELETESTRING, wparam, 0);
            // With item 3 selected, deleting item 1 makes it 2, and deleting item 3 leaves no
            // selection. A failed delete changes nothing.
            if ((s = state_of(window)) && left >= 0) {
                if (s->current == at)
                    s->current = -1;
                else if (s->current > at)
                    --s->current;
                InvalidateRect(window, nullptr, FALSE);
            }
            return left;
        }
        case CB_RESETCONTENT:
            to_list(*s, LB_RESETCONTENT, 0, 0);
            if ((s = state_of(window))) {
                s->current = -1;
                InvalidateRect(window, nullptr, FALSE);
            }
            return CB_OKAY;
        case CB_GETCOUNT: return to_list(*s, LB_GETCOUNT, 0, 0);
        case CB_GETLBTEXT: return to_list(*s, LB_GETTEXT, wparam, lparam);
        case CB_GETLBTEXTLEN: return to_list(*s, LB_GETTEXTLEN, wparam, 0);
        case CB_SETITEMDATA: return to_list(*s, LB_SETITEMDATA, wparam, lparam);
        case CB_GETITEMDATA: return to_list(*s, LB_GETITEMDATA, wparam, 0);
        case CB_FINDSTRING: return to_list(*s, LB_FINDSTRING, wparam, lparam);
        case CB_FINDSTRINGEXACT: return to_list(*s, LB_FINDSTRINGEXACT, wparam, lparam);
        case CB_SELECTSTRING: {
            const LRESULT found = to_list(*s, LB_FINDSTRING, wparam, lparam);
            // Selected by the program, so the parent gets no CBN_SELCHANGE.
            if (found != LB_ERR && (s = state_of(window)))
                set_current(window, *s, static_cast<int>(found));
            return found;
        }
        case CB_GETCURSEL: return s->current;
        case CB_SETCURSEL: {
            const int i = static_cast<int>(static_cast<INT_PTR>(wparam));
            // Any index outside the list, -1 included, clears the selection and answers CB_ERR.
            const bool valid = i >= 0 && i < item_count(*s);
            set_current(window, *s, valid ? i : -1);
            return valid ? i : CB_ERR;
        }
        case CB_SHOWDROPDOWN:
            if (wparam)
                drop(window, *s);
            else
                close_up(window, *s, false);
            return TRUE;
        case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            if (!lparam)
                return CB_ERR;
            RECT outer{};
            GetWindowRect(window, &outer);
            // Uses the full height allowed to the list, even when fewer rows would be shown.
            outer.bottom += s->dropped_height;
            *reinterpret_cast<RECT*>(lparam) = outer;
            return TRUE;
        }
        case CB_GETITEMHEIGHT: return static_cast<INT_PTR>(wparam) == -1 ? s->field_height : s->item_height;
        case CB_SETITEMHEIGHT:
            if (static_cast<INT_PTR>(wparam) == -1) {
                s->field_height = std::max(1, static_cast<int>(lparam));
                fit_height(window, *s);
            } else {
                s->item_height = std::max(1, static_cast<int>(lparam));
                // The list holds its own copy of the row height and must be told of the new one.
                AttachListToCombo(s->list, window, s->item_height);
            }
            return CB_OKAY;
        case WM_USER + 0x7F00: {
            // The dropped list: an item chosen (wParam) or the list left (-1).
            const int index = static_cast<int>(static_cast<INT_PTR>(wparam));
            // The choice comes before the closing, so CBN_SELCHANGE precedes CBN_SELENDOK and
            // CBN_CLOSEUP. If the mouse had already highlighted the item, choose sends nothing.
            if (index >= 0)
                choose(window, *s, index);
            if ((s = state_of(window)))
                close_up(window, *s, index >= 0);
            return 0;
        }
        case WM_USER + 0x7F01: {
            // The mouse moves over the dropped list: the item follows it.
            const int index = static_cast<int>(static_cast<INT_PTR>(wparam));
            // Each new item under the mouse sends CBN_SELCHANGE; repeated moves over the same one
            // send nothing.
            if (index >= 0 && index != s->current)
                choose(window, *s, index);
            return 0;
        }
        case WM_UPDATEUISTATE: {
            // The focus frame shown or hidden: drawn again.
            const LRESULT answer = DefWindowProc(window, message, wparam, lparam);
            InvalidateRect(window, nullptr, FALSE);
            return answer;
        }
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

LRESULT ComboListProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The mouse over a dropped list is the combo box's to hear.
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            HWND owner = reinterpret_cast<HWND>(GetWindowLongPtr(window, GWLP_USERDATA));
            if (!owner)
                break;
            // The coordinates must be read as signed: with the capture held, a point left of or
            // above the list is negative.
            const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            RECT client{};
            GetClientRect(window, &client);
            const bool inside = PtInRect(&client, p) != FALSE;
            const int index = inside ? ListItemAt(window, p) : -1;
            if (message == WM_MOUSEMOVE) {
                // Outside the list the last highlighted item stays as it was.
                if (inside)
                    SendMessage(owner, WM_USER + 0x7F01, static_cast<WPARAM>(index), 0);
                // Returning here keeps the list box class from acting on the mouse as well.
                return 0;
            }
            if (message == WM_LBUTTONDOWN && !inside) {
                // A press outside the list (the combo box's own field included)
                // closes it keeping nothing new.
                SendMessage(owner, WM_USER + 0x7F00, static_cast<WPARAM>(-1), 0);
                return 0;
            }
            // A release outside is ignored, so letting go of the button after the press that
            // opened the list does not close it again.
            if (message == WM_LBUTTONUP && inside && index >= 0)
                SendMessage(owner, WM_USER + 0x7F00, static_cast<WPARAM>(index), 0);
            return 0;
        }
        // A click must not activate the list, since the combo box would lose the focus and cancel
        // the choice.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: break;
    }
    return ListBoxProc(window, message, wparam, lparam);
}

} // namespace platform
