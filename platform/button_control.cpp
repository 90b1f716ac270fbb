// button_control.cpp: the "Button" class: push buttons (the default one
// framed), check boxes, radio buttons, three-state boxes, group boxes and
// owner-drawn buttons. A press by mouse or space key shows the button
// pushed and, released over it, clicks it: automatic kinds change their
// check first, then BN_CLICKED goes to the parent.
#include "platform/controls.h"
#include "platform/keyboard_cues.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/sys_colours.h"
#include "platform/system_classes.h"

#include <algorithm>
#include <memory>
#include <string>

namespace platform {
namespace {
constexpr int kBoxSize = 13; // the check box and radio circle

// One per button window, made at WM_NCCREATE, kept in the window's extra bytes at offset 0 and
// deleted at WM_NCDESTROY. It holds what the style bits do not; the kind of button is read from
// the style each time.
struct ButtonState {
    HFONT font = nullptr;
    // Holds 0, 1 or 2 (unchecked, checked, indeterminate); click() counts on these values when it
    // steps through the three states.
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;   // drawn pushed in
    bool tracking = false; // the mouse button is held on it
    bool space = false;    // the space key is held on it
    bool focused = false;
};

// Null before WM_NCCREATE and after WM_NCDESTROY. Code that sends messages fetches the state again
// afterwards, since a handler may have destroyed the window and the old pointer with it.
ButtonState* state_of(HWND window) { return reinterpret_cast<ButtonState*>(GetWindowLongPtr(window, 0)); }

DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }
DWORD kind_of(HWND window) { return style_of(window) & BS_TYPEMASK; }

bool is_push(DWORD kind)
{
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON;
}
bool is_check(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool is_radio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

std::string text_of(HWND window)
{
    const int length = GetWindowTextLength(window);
    // One byte more than the text, for the terminator GetWindowText writes; the resize below cuts
    // it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowText(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    // Empty or inverted rectangles draw nothing, so callers may pass computed widths of zero.
    if (right <= left || bottom <= top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The caption: engraved when disabled.
void draw_caption(HDC dc, HWND window, RECT r, UINT format, COLORREF colour)
{
    const std::string text = text_of(window);
    if (text.empty())
        return;
    SetBkMode(dc, TRANSPARENT);
    // The "&" marks are still taken out of the caption, but no letter is underlined.
    if (HidesMnemonics(window))
        format |= DT_HIDEPREFIX;
    // The light copy goes first, one pixel right and down, and the grey text over it; the other
    // order would cover the grey. The caller's colour is dropped here.
    if (!IsWindowEnabled(window)) {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawText(dc, text.c_str(), -1, &shadow, format);
        colour = GetSysColor(COLOR_GRAYTEXT);
    }
    SetTextColor(dc, colour);
    DrawText(dc, text.c_str(), -1, &r, format);
}

// The caption's rectangle as drawn (for the focus frame).
RECT caption_extent(HDC dc, HWND window, const RECT& room, UINT format)
{
    RECT r = room;
    // DT_CALCRECT shrinks the rectangle to the text but leaves it at the top left of the room, so
    // the centring is added by hand below.
    DrawText(dc, text_of(window).c_str(), -1, &r, format | DT_CALCRECT);
    // A caption 40 wide in a room of 100 moves right by (100 - 40) / 2 = 30.
    if (format & DT_CENTER)
        OffsetRect(&r, (room.right - room.left - (r.right - r.left)) / 2, 0);
    if (format & DT_VCENTER)
        OffsetRect(&r, 0, (room.bottom - room.top - (r.bottom - r.top)) / 2);
    return r;
}

void paint_push(HWND window, HDC dc, const ButtonState& s, const RECT& client)
{
    HBRUSH back = ControlColours(window, dc, WM_CTLCOLORBTN);
    FillRect(dc, &client, back);
    RECT box = client;
    // The default button's frame takes one pixel on each side, and everything after it is laid out
    // in the smaller box.
    if (kind_of(window) == BS_DEFPUSHBUTTON) {
        DrawOutline(dc, box, GetSysColor(COLOR_WINDOWFRAME));
        InflateRect(&box, -1, -1);
    }
    DrawButtonBox(dc, box, s.pushed);
    RECT text = box;
    InflateRect(&text, -4, -2);
    // Only the caption shifts when pushed; the focus frame below is measured from `box` and stays
    // put.
    if (s.pushed)
        OffsetRect(&text, 1, 1);
    const UINT format =
        DT_CENTER | DT_VCENTER | ((style_of(window) & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    draw_caption(dc, window, text, format, GetSysColor(COLOR_BTNTEXT));
    if (s.focused && !HidesFocus(window)) {
        RECT focus = box;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
}

// The sunken white box of a check box with its tick (or the grey of the
// third state).
void draw_check_box(HDC dc, const RECT& b, WPARAM check, bool enabled, bool pushed)
{
    // The border is two pixels thick. The dark top and left lines stop one pixel short, leaving
    // the corners to the light right and bottom lines. In a box of 13 the inside then runs from 2
    // to 11, nine pixels each way.
    fill(dc, b.left, b.top, b.right - 1, b.top + 1, GetSysColor(COLOR_BTNSHADOW));
    fill(dc, b.left, b.top, b.left + 1, b.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
    fill(dc, b.left + 1, b.top + 1, b.right - 2, b.top + 2, GetSysColor(COLOR_3DDKSHADOW));
    fill(dc, b.left + 1, b.top + 1, b.left + 2, b.bottom - 2, GetSysColor(COLOR_3DDKSHADOW));
    fill(dc, b.left, b.bottom - 1, b.right, b.bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
    fill(dc, b.right - 1, b.top, b.right, b.bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
    fill(dc, b.left + 1, b.bottom - 2, b.right - 1, b.bottom - 1, GetSysColor(COLOR_3DLIGHT));
    fill(dc, b.right - 2, b.top + 1, b.right - 1, b.bottom - 1, GetSysColor(COLOR_3DLIGHT));
    // Grey inside shows a press under way as well as a disabled box or the third state.
    const bool grey_inside = !enabled || pushed || check == BST_INDETERMINATE;
    fill(dc, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2,
         GetSysColor(grey_inside ? COLOR_BTNFACE : COLOR_WINDOW));
    if (check == BST_UNCHECKED)
        return;
    const COLORREF ink =
        GetSysColor(check == BST_INDETERMINATE || !enabled ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    // A tick three pixels thick.
    const int x0 = b.left + 3, y0 = b.top + 5;
    // Each step fills a column one wide and three high. With the box at 0,0 the columns 3 to 9
    // start at rows 5, 6, 7, 6, 5, 4, 3: down for three columns, then up for four.
    for (int i = 0; i < 7; ++i) {
        const int y = i < 3 ? y0 + i : y0 + 2 - (i - 2);
        fill(dc, x0 + i, y, x0 + i + 1, y + 3, ink);
    }
}

void draw_radio(HDC dc, const RECT& b, bool checked, bool enabled, bool pushed)
{
    // Rows of the circle: the half widths of its outer ring, then inside.
    static constexpr int outer[kBoxSize - 1] = {2, 4, 5, 5, 6, 6, 6, 6, 5, 5, 4, 2};
    // The circle is 12 pixels across, centred on the boundary at `cx`, so the last row and column
    // of the 13-pixel box stay empty.
    const int cx = b.left + 6, top = b.top;
    for (int row = 0; row < kBoxSize - 1; ++row) {
        const int half = outer[row];
        // A dark upper half and a light lower half make the circle look sunken.
        const bool upper = row < 6;
        fill(dc, cx - half, top + row, cx + half, top + row + 1,
             GetSysColor(upper ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
        if (row > 0 && row < kBoxSize - 2) {
            // The inside stays one pixel within this row and may not pass either neighbouring
            // row's edge, which keeps the ring closed on the slopes. Row 1: min(4, 2 + 1, 5 + 1) -
            // 1 = 2, so four pixels are filled inside a row of eight.
            const int inner = std::max(0, std::min({half, outer[row - 1] + 1, outer[row + 1] + 1}) - 1);
            fill(dc, cx - inner, top + row, cx + inner, top + row + 1,
                 GetSysColor(!enabled || pushed ? COLOR_BTNFACE : COLOR_WINDOW));
        }
    }
    if (checked) {
        const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
        // Two crossing bars, 2 by 4 and 4 by 2, make a dot of four pixels with its corners
        // missing.
        fill(dc, cx - 1, top + 4, cx + 1, top + 8, ink);
        fill(dc, cx - 2, top + 5, cx + 2, top + 7, ink);
    }
}

void paint_check_or_radio(HWND window, HDC dc, const ButtonState& s, const RECT& client)
{
    HBRUSH back = ControlColours(window, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, back);
    // Read after ControlColours, so that a text colour set on the DC while the brush was chosen is
    // the one the caption uses.
    const COLORREF text_colour = GetTextColor(dc);
    const bool left_text = (style_of(window) & BS_LEFTTEXT) != 0;
    // Centred in height, rounding towards the top: a client 20 high puts the box at (20 - 13) / 2
    // = 3.
    const int box_top = (client.bottom - kBoxSize) / 2;
    const RECT box = left_text ? RECT{client.right - kBoxSize, box_top, client.right, box_top + kBoxSize}
                               : RECT{0, box_top, kBoxSize, box_top + kBoxSize};
    const bool enabled = IsWindowEnabled(window) != FALSE;
    if (is_radio(kind_of(window)))
        draw_radio(dc, box, s.check == BST_CHECKED, enabled, s.pushed);
    else
        draw_check_box(dc, box, s.check, enabled, s.pushed);
    // Four pixels separate box and caption: with the box on the left the text starts at 13 + 4 =
    // 17.
    RECT text = left_text ? RECT{0, 0, client.right - kBoxSize - 4, client.bottom}
                          : RECT{kBoxSize + 4, 0, client.right, client.bottom};
    const UINT format =
        DT_LEFT | DT_VCENTER | ((style_of(window) & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    draw_caption(dc, window, text, format, text_colour);
    // The focus frame surrounds the caption and not the box, so a button without a caption shows
    // none.
    if (s.focused && !HidesFocus(window) && !text_of(window).empty()) {
        RECT focus = caption_extent(dc, window, text, format);
        InflateRect(&focus, 1, 1);
        DrawFocusRect(dc, &focus);
    }
}

void paint_group(HWND window, HDC dc, const RECT& client)
{
    HBRUSH back = ControlColours(window, dc, WM_CTLCOLORSTATIC);
    const COLORREF text_colour = GetTextColor(dc);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The top line of the frame runs through the middle of the caption: with text 16 high it lies
    // at 8.
    const int y = tm.tmHeight / 2;
    // The etched frame: a dark line with a light one inside it.
    const COLORREF dark = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    RECT r{client.left, client.top + y, client.right, client.bottom};
    // The dark right and bottom lines stand one pixel in from the edge, which leaves room for the
    // light rectangle, the same shape moved one pixel right and down.
    fill(dc, r.left, r.top, r.right - 1, r.top + 1, dark);
    fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, dark);
    fill(dc, r.left, r.bottom - 2, r.right - 1, r.bottom - 1, dark);
    fill(dc, r.right - 2, r.top, r.right - 1, r.bottom - 1, dark);
    fill(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 2, light);
    fill(dc, r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, light);
    fill(dc, r.left, r.bottom - 1, r.right, r.bottom, light);
    fill(dc, r.right - 1, r.top, r.right, r.bottom, light);
    if (text_of(window).empty())
        return;
    RECT text{8, 0, client.right - 8, tm.tmHeight};
    // The caption's place is filled after the frame is drawn, which opens a gap in the top line
    // two pixels wider than the text on each side. A caption 50 wide starting at 8 clears 6 to 60.
    RECT extent = caption_extent(dc, window, text, DT_LEFT | DT_SINGLELINE);
    extent.left -= 2;
    extent.right += 2;
    FillRect(dc, &extent, back);
    draw_caption(dc, window, text, DT_LEFT | DT_SINGLELINE, text_colour);
}

// Asks the parent to draw an owner-drawn button.
void draw_owner(HWND window, HDC dc, const ButtonState& s, UINT action)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    dis.itemAction = action;
    dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(window) ? 0 : ODS_DISABLED);
    dis.hwndItem = window;
    dis.hDC = dc;
    GetClientRect(window, &dis.rcItem);
    // `dis` lives on this stack frame, so the parent has to do its drawing before the message
    // returns and must not keep the pointer.
    if (HWND parent = GetParent(window))
        SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

void paint_into(HWND window, HDC dc, UINT owner_action)
{
    ButtonState* s = state_of(window);
    if (!s)
        return;
    RECT client{};
    GetClientRect(window, &client);
    // Font, colours and background mode chosen while painting, including what a parent selects for
    // an owner-drawn button, are undone by RestoreDC.
    const int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(s->font));
    const DWORD kind = kind_of(window);
    if (kind == BS_OWNERDRAW)
        draw_owner(window, dc, *s, owner_action);
    else if (kind == BS_GROUPBOX)
        paint_group(window, dc, client);
    else if (is_check(kind) || is_radio(kind))
        paint_check_or_radio(window, dc, *s, client);
    else
        paint_push(window, dc, *s, client);
    RestoreDC(dc, saved);
}

// Redraws now: owner-drawn buttons hear what changed.
void redraw(HWND window, UINT owner_action)
{
    // A hidden button only keeps its changed state, which the next paint reads.
    if (!IsWindowVisible(window))
        return;
    // Ordinary kinds are painted through WM_PAINT before this returns. WM_PAINT always reports
    // ODA_DRAWENTIRE, so an owner-drawn button is painted directly below to pass on the real
    // action.
    if (kind_of(window) != BS_OWNERDRAW) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        return;
    }
    if (HDC dc = GetDC(window)) {
        paint_into(window, dc, owner_action);
        ReleaseDC(window, dc);
    }
}

void set_pushed(HWND window, ButtonState& s, bool pushed)
{
    // Mouse moves call this again and again; without the test each of them would redraw the
    // button.
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    redraw(window, ODA_SELECT);
}

// The other automatic radio buttons of the group lose their check.
void uncheck_group(HWND window)
{
    HWND parent = GetParent(window);
    HWND start = window;
    // Walks back to the control that opens the group, or to the first sibling when none has
    // WS_GROUP.
    while (!(GetWindowLong(start, GWL_STYLE) & WS_GROUP)) {
        HWND before = GetWindow(start, GW_HWNDPREV);
        if (!before)
            break;
        start = before;
    }
    // Runs forward to the next control with WS_GROUP. With A (group), B, C, D (group), a click on
    // B clears A and C and stops at D.
    for (HWND w = start; w && GetParent(w) == parent; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != start && (GetWindowLong(w, GWL_STYLE) & WS_GROUP))
            break;
        // The low style bits mean other things in other window classes, so the control must also
        // say it is a radio button before it is sent BM_SETCHECK.
        if (w != window && (GetWindowLong(w, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
            SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void click(HWND window)
{
    ButtonState* s = state_of(window);
    if (!s)
        return;
    // The check changes through BM_SETCHECK so that the redraw and the radio tab stop come with
    // it. Kinds that are not automatic keep their check; the parent has to set it on BN_CLICKED.
    switch (kind_of(window)) {
        case BS_AUTOCHECKBOX:
            SendMessage(window, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0);
            break;
        // Goes round 0, 1, 2 and back to 0.
        case BS_AUTO3STATE: SendMessage(window, BM_SETCHECK, (s->check + 1) % 3, 0); break;
        case BS_AUTORADIOBUTTON:
            SendMessage(window, BM_SETCHECK, BST_CHECKED, 0);
            uncheck_group(window);
            break;
        default: break;
    }
    // The messages above can run handlers that destroy the button; then there is nothing left to
    // report.
    if (IsWindow(window))
        NotifyParent(window, BN_CLICKED);
}

LRESULT dialog_code(HWND window)
{
    const DWORD kind = kind_of(window);
    if (kind == BS_GROUPBOX)
        return DLGC_STATIC;
    if (is_radio(kind))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    // Tested before is_push, which accepts the default button too and would report it as a plain
    // one.
    if (kind == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (is_push(kind) || kind == BS_OWNERDRAW)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return DLGC_BUTTON;
}

bool inside(HWND window, LPARAM lparam)
{
    RECT client{};
    GetClientRect(window, &client);
    // The coordinates are signed: while the mouse is captured they can be negative, left of or
    // above the button. The right and bottom edges count as outside, so in a client 75 wide x = 74
    // is in and 75 is out.
    const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    return PtInRect(&client, p) != FALSE;
}
} // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(new ButtonState));
        return DefWindowProc(window, message, wparam, lparam);
    }
    ButtonState* s = state_of(window);
    if (message == WM_NCDESTROY) {
        // The slot is emptied before the delete, so a message arriving later finds null and gets
        // the default handling.
        SetWindowLongPtr(window, 0, 0);
        delete s;
        return DefWindowProc(window, message, wparam, lparam);
    }
    if (!s)
        return DefWindowProc(window, message, wparam, lparam);
    // Read once per message; the cases below go on using this value even when a handler changes
    // the style meanwhile.
    const DWORD kind = kind_of(window);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(window, &ps)) {
                paint_into(window, dc, ODA_DRAWENTIRE);
                EndPaint(window, &ps);
            }
            return 0;
        }
        // Nothing is erased separately, since painting covers the background itself; doing both
        // would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_NCHITTEST:
            // A group box lets the mouse through to what it frames.
            if (kind == BS_GROUPBOX)
                return HTTRANSPARENT;
            break;
        case WM_GETDLGCODE: return dialog_code(window);
        case WM_SETFONT:
            // The font is only remembered, not owned: WM_NCDESTROY does not delete it, and it must
            // outlive its use here.
            s->font = reinterpret_cast<HFONT>(wparam);
            if (lparam)
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
        case WM_SETTEXT: {
            // The default handler stores the text first, so the repaint that follows reads the new
            // caption.
            const LRESULT answer = DefWindowProc(window, message, wparam, lparam);
            InvalidateRect(window, nullptr, TRUE);
            return answer;
        }
        case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
        case BM_GETCHECK: return static_cast<LRESULT>(s->check);
        case BM_SETCHECK: {
            if (!is_check(kind) && !is_radio(kind))
                return 0;
            // A value of 5 becomes 2 for a three-state box and 1 for the other kinds.
            const WPARAM wanted = (kind == BS_3STATE || kind == BS_AUTO3STATE) ? std::min<WPARAM>(wparam, 2)
                                                                               : (wparam ? BST_CHECKED : 0);
            if (wanted != s->check) {
                s->check = wanted;
                redraw(window, ODA_DRAWENTIRE);
            }
            // The group's tab stop follows the checked radio button.
            if (is_radio(kind)) {
                // Done even when the check itself did not change, so setting an already checked
                // radio button still restores its tab stop.
                const DWORD style = style_of(window);
                const DWORD tab = wanted ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
                if (tab != style)
                    SetWindowLong(window, GWL_STYLE, static_cast<LONG>(tab));
            }
            return 0;
        }
        case BM_GETSTATE:
            // The check fills the low two bits and the flags lie above them: checked and pushed
            // together give 1 | 4 = 5.
            return static_cast<LRESULT>(s->check) | (s->pushed ? BST_PUSHED : 0) |
                   (s->focused ? BST_FOCUS : 0);
        case BM_SETSTATE: set_pushed(window, *s, wparam != 0); return 0;
        case BM_SETSTYLE: {
            // Only the low 16 bits, the button's own styles, are replaced; visibility, tab stop
            // and the other window styles stay.
            const DWORD style = (style_of(window) & ~0xFFFFu) | (static_cast<DWORD>(wparam) & 0xFFFF);
            SetWindowLong(window, GWL_STYLE, static_cast<LONG>(style));
            if (lparam)
                redraw(window, ODA_DRAWENTIRE);
            return 0;
        }
        case BM_CLICK:
            // A full press and release at 0,0, which lies inside the client area, so the release
            // counts as a click and takes the same path as the mouse.
            if (IsWindowEnabled(window)) {
                SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                SendMessage(window, WM_LBUTTONUP, 0, 0);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            // Without BS_NOTIFY, or for other kinds, the second press of a double click is an
            // ordinary press, so fast clicking loses none.
            if ((style_of(window) & BS_NOTIFY) && (is_radio(kind) || kind == BS_OWNERDRAW)) {
                NotifyParent(window, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (kind == BS_GROUPBOX)
                return 0;
            // Moving the focus sends messages to both windows, whose handlers may destroy this
            // one; that is why the state is fetched again before it is used.
            if (GetFocus() != window)
                SetFocus(window);
            if (!(s = state_of(window)))
                return 0;
            // The capture brings the moves and the release here even when the mouse has left the
            // button.
            SetCapture(window);
            s->tracking = true;
            set_pushed(window, *s, true);
            return 0;
        case WM_MOUSEMOVE:
            // Dragging off the button lets it up and dragging back pushes it in again, while the
            // press goes on.
            if (s->tracking)
                set_pushed(window, *s, inside(window, lparam));
            return 0;
        case WM_LBUTTONUP:
            if (!s->tracking)
                return 0;
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED: with `tracking` still
            // set, that case would take the release for a cancelled press, let the button up and
            // lose the click.
            s->tracking = false;
            if (GetCapture() == window)
                ReleaseCapture();
            if ((s = state_of(window)) && s->pushed && inside(window, lparam)) {
                // The button is drawn up before the click is reported, since the parent's handler
                // may run for long or destroy the button.
                set_pushed(window, *s, false);
                click(window);
            } else if (s) {
                set_pushed(window, *s, false);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // lParam names the window that takes the capture. When it is another one, the press
            // ends without a click.
            if (s->tracking && reinterpret_cast<HWND>(lparam) != window) {
                s->tracking = false;
                set_pushed(window, *s, false);
            }
            return 0;
        case WM_KEYDOWN:
            // Bit 30 of lParam is set when the key was already down, so the repeats of a held
            // space key do not start a new press.
            if (wparam == static_cast<WPARAM>(VK_SPACE) && !(lparam & (LPARAM{1} << 30)) &&
                kind != BS_GROUPBOX) {
                s->space = true;
                set_pushed(window, *s, true);
                return 0;
            }
            break;
        case WM_KEYUP:
            // Counts only when the press began here; a space key that was already held when the
            // focus arrived clicks nothing on its release.
            if (wparam == static_cast<WPARAM>(VK_SPACE) && s->space) {
                s->space = false;
                set_pushed(window, *s, false);
                click(window);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            s->focused = true;
            redraw(window, ODA_FOCUS);
            if ((s = state_of(window)) && (style_of(window) & BS_NOTIFY))
                NotifyParent(window, BN_SETFOCUS);
            // An automatic radio button reached by the keys checks itself.
            if (IsWindow(window) && kind == BS_AUTORADIOBUTTON && !(GetKeyState(VK_LBUTTON) & 0x8000) &&
                (s = state_of(window)) && s->check != BST_CHECKED)
                click(window);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus drops a held space press without a click. `pushed` is cleared
            // directly, not through set_pushed, so that one redraw covers both changes.
            s->focused = false;
            s->space = false;
            s->pushed = false;
            redraw(window, ODA_FOCUS);
            if (IsWindow(window) && (style_of(window) & BS_NOTIFY))
                NotifyParent(window, BN_KILLFOCUS);
            return 0;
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
