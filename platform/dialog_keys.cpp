// dialog_keys.cpp: the keyboard of dialogs and the order of their
// controls. Tab and Shift+Tab move through the visible, enabled controls
// with WS_TABSTOP in creation order; the arrows move within a group (from a
// WS_GROUP control to the next one); Enter presses the focused push button
// or else the default one; Escape presses Cancel; a mnemonic ("&x" in a
// control's text, with Alt, or alone when the focused control takes no
// characters) moves to its control, or past a static text to the next tab
// stop, and clicks a button. A control keeps a key it asks for through
// WM_GETDLGCODE. The push button with the focus is drawn as the default
// one; away from push buttons the default button is drawn so again. Tab and
// the arrows show the focus where the keyboard cues hid it.
#include "platform/dialog_state.h"

#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/window_kernel.h"

#include <cctype>
#include <string>
#include <vector>

namespace platform {
namespace {
DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }

bool usable(HWND window)
{
    const DWORD style = style_of(window);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

std::vector<HWND> controls_of(HWND dialog)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

LRESULT code_of(HWND control, const MSG* msg = nullptr)
{
    return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

std::string text_of(HWND window)
{
    char text[256] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

// The control whose mnemonic is the character, searching from the one after
// `from` round the dialog; nullptr when none has it.
HWND mnemonic_control(HWND dialog, HWND from, int character)
{
    const std::vector<HWND> all = controls_of(dialog);
    if (all.empty())
        return nullptr;
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == from)
            start = i + 1;
    const int wanted = std::tolower(character);
    for (std::size_t n = 0; n < all.size(); ++n) {
        HWND c = all[(start + n) % all.size()];
        if (!usable(c))
            continue;
        const LRESULT code = code_of(c);
        // Statics that show "&" as it is have no mnemonic.
        if ((code & DLGC_STATIC) && (style_of(c) & SS_NOPREFIX) && !(code & DLGC_BUTTON))
            continue;
        if (MenuMnemonic(text_of(c)) == wanted)
            return c;
    }
    return nullptr;
}

// Acts on a mnemonic; false when no control has it.
bool press_mnemonic(HWND dialog, HWND focus, int character)
{
    HWND found = mnemonic_control(dialog, focus, character);
    if (!found)
        return false;
    const LRESULT code = code_of(found);
    if (code & DLGC_STATIC) {
        // A label: the focus goes to the next tab stop after it.
        const std::vector<HWND> all = controls_of(dialog);
        bool after = false;
        for (HWND c : all) {
            if (c == found) {
                after = true;
                continue;
            }
            if (after && usable(c) && (style_of(c) & WS_TABSTOP) && !(code_of(c) & DLGC_STATIC)) {
                SetDialogFocus(dialog, c);
                return true;
            }
        }
        return true;
    }
    const bool had_focus = GetFocus() == found;
    SetDialogFocus(dialog, found);
    // A button is clicked too, unless it is a radio button that the focus
    // itself has checked (an automatic one). A push button of the program's
    // own that presses itself when its mnemonic brings it the focus (and so
    // does not answer as a button) is clicked when it had the focus already.
    const bool checked_by_focus =
        (code & DLGC_RADIOBUTTON) && SendMessage(found, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool own_push_button = had_focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    if (((code & DLGC_BUTTON) || own_push_button) && IsWindow(found) && !checked_by_focus)
        SendMessage(found, BM_CLICK, 0, 0);
    return true;
}

// Presses a button by id as the dialog keys do: WM_COMMAND to the dialog,
// unless that control is there and disabled.
void press_id(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control))
        return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Moving the focus by keys shows where it is.
void show_focus(HWND dialog)
{
    SendMessage(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

bool key_down(HWND dialog, MSG* msg)
{
    HWND focus = GetFocus();
    const LRESULT code = focus && IsChild(dialog, focus) ? code_of(msg->hwnd, msg) : 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return false;
    switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                return false;
            show_focus(dialog);
            SendMessage(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, FALSE);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                return false;
            show_focus(dialog);
            const bool back =
                msg->wParam == static_cast<WPARAM>(VK_LEFT) || msg->wParam == static_cast<WPARAM>(VK_UP);
            if (HWND next = GetNextDlgGroupItem(dialog, focus, back ? TRUE : FALSE); next && next != focus)
                SetDialogFocus(dialog, next);
            return true;
        }
        case VK_RETURN: {
            // The focused push button, or else the default one (IDOK when none).
            if (focus && IsChild(dialog, focus) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                press_id(dialog, GetDlgCtrlID(focus));
                return true;
            }
            const int id = DialogDefaultId(dialog);
            press_id(dialog, id ? id : IDOK);
            return true;
        }
        case VK_ESCAPE: press_id(dialog, IDCANCEL); return true;
        default: return false;
    }
}

// The controls of a group: from its WS_GROUP control up to the next one.
std::vector<HWND> group_of(HWND dialog, HWND control)
{
    const std::vector<HWND> all = controls_of(dialog);
    std::size_t at = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == control)
            at = i;
    std::size_t start = at;
    while (start > 0 && !(style_of(all[start]) & WS_GROUP))
        --start;
    std::vector<HWND> group;
    for (std::size_t i = start; i < all.size(); ++i) {
        if (i != start && (style_of(all[i]) & WS_GROUP))
            break;
        group.push_back(all[i]);
    }
    return group;
}
} // namespace

void SetDialogFocus(HWND dialog, HWND control)
{
    DialogState* s = FindDialogState(dialog);
    if (!s)
        return;
    const LRESULT code = control ? code_of(control) : 0;
    // The default look: on a push button that takes the focus, else back on
    // the dialog's default button.
    HWND wanted = nullptr;
    if (code & (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON))
        wanted = control;
    else if (const int id = DialogDefaultId(dialog))
        wanted = GetDlgItem(dialog, id);
    if (wanted != s->default_look) {
        if (s->default_look && IsWindow(s->default_look) && (code_of(s->default_look) & DLGC_DEFPUSHBUTTON))
            SendMessage(s->default_look, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (wanted && (code_of(wanted) & DLGC_UNDEFPUSHBUTTON))
            SendMessage(wanted, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        if ((s = FindDialogState(dialog)))
            s->default_look = wanted;
    }
    if (!control || !IsWindow(control))
        return;
    SetFocus(control);
    if ((code & DLGC_HASSETSEL) && GetFocus() == control)
        SendMessage(control, EM_SETSEL, 0, -1);
    if ((s = FindDialogState(dialog)) && GetFocus() == control)
        s->saved_focus = control;
}

} // namespace platform

using namespace platform;

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog) || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    HWND focus = GetFocus();
    switch (msg->message) {
        case WM_KEYDOWN:
            if (key_down(dialog, msg))
                return TRUE;
            break;
        case WM_SYSCHAR:
            if (press_mnemonic(dialog, focus, static_cast<int>(msg->wParam)))
                return TRUE;
            break;
        case WM_CHAR: {
            const LRESULT code = focus && IsChild(dialog, focus) ? code_of(msg->hwnd, msg) : 0;
            if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) && msg->wParam > ' ' &&
                press_mnemonic(dialog, focus, static_cast<int>(msg->wParam)))
                return TRUE;
            // The characters of keys the dialog took are not typed.
            if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) {
                if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) &&
                    !(msg->wParam == '\t' && (code & DLGC_WANTTAB)))
                    return TRUE;
            }
            break;
        }
        default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> all = controls_of(dialog);
    if (all.empty())
        return nullptr;
    const int n = static_cast<int>(all.size());
    int at = previous ? n : -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<std::size_t>(i)] == control)
            at = i;
    for (int step = 1; step <= n; ++step) {
        const int i = ((at + (previous ? -step : step)) % n + n) % n;
        HWND c = all[static_cast<std::size_t>(i)];
        if (usable(c) && (style_of(c) & WS_TABSTOP))
            return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!control || !IsChild(dialog, control))
        return GetNextDlgTabItem(dialog, nullptr, FALSE);
    const std::vector<HWND> group = group_of(dialog, control);
    const int n = static_cast<int>(group.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (group[static_cast<std::size_t>(i)] == control)
            at = i;
    for (int step = 1; step < n; ++step) {
        HWND c = group[static_cast<std::size_t>(((at + (previous ? -step : step)) % n + n) % n)];
        if (usable(c))
            return c;
    }
    return control;
}
