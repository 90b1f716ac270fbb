// dialog_box.cpp: making dialogs from templates, running them modally,
// EndDialog, the default dialog procedure and dialog units.
//
// A template is turned into windows as Windows does it: the font first (its
// size in points at 96 pixels an inch), which sets the base units; the
// dialog (its client area the template's size, placed from the owner's
// client origin unless DS_CENTER or DS_ABSALIGN say otherwise), WM_SETFONT
// to it; each control with WM_SETFONT; the keyboard cues set up for the
// tree; then WM_INITDIALOG, whose TRUE answer puts the focus on the first
// tab stop.
#include "platform/dialog_state.h"

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/menus.h"
#include "platform/modal_loop.h"
#include "platform/resources.h"
#include "platform/sys_colours.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>
#include <vector>

namespace platform {
namespace {
// Builds dialog windows from templates, runs them modally and answers the messages their
// procedures leave. create() pushes the procedure and a DialogState onto the pending stack; the
// first message to reach DefDlgProc moves them to the window and into the states table, where
// later handlers look the state up by window handle. DefDlgProc asks the dialog procedure first
// and default_message second, and drops the state at WM_NCDESTROY. EndDialog records the result in
// the state and ends the modal loop, and RunDialogFromTemplate must read that result before it
// destroys the window.
std::map<HWND, std::unique_ptr<DialogState>>& states()
{
    static std::map<HWND, std::unique_ptr<DialogState>> table;
    return table;
}

// The dialogs being made: their first message adopts the procedure and state.
struct Pending {
    DLGPROC proc;
    // Owned here until adopt() moves it into states(); if nothing adopts it, it dies when create()
    // pops the entry.
    std::unique_ptr<DialogState> state;
};
// A stack, because a dialog made while another is still being made must take its own entry: last
// pushed, first adopted.
std::vector<Pending>& pending()
{
    static std::vector<Pending> stack;
    return stack;
}

// Runs for each message DefDlgProc gets, so it returns at once when the dialog already has its
// state or nothing is pending.
void adopt(HWND dialog)
{
    if (pending().empty() || states().count(dialog))
        return;
    Pending p = std::move(pending().back());
    // The shorter stack is how create() learns that its entry was taken.
    pending().pop_back();
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(p.proc));
    states()[dialog] = std::move(p.state);
}

// The base units of a font: the average width of the letters (as Windows
// reckons it, rounded) and the character height.
SIZE base_units(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    GetTextExtentPoint32(dc, letters, 52, &extent);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    // Dividing the 52 letters' width by 26 gives twice the average, and the added 1 rounds a half
    // up: 338 / 26 = 13, (13 + 1) / 2 = 7. If measuring leaves zeros, the floor of 1 keeps the
    // dialog from collapsing to nothing.
    return {std::max<LONG>(1, (extent.cx / 26 + 1) / 2), std::max<LONG>(1, tm.tmHeight)};
}

// Rounds value * units / divisor to the nearest, halves away from zero: 50 * 7 / 4 is (350 + 2) /
// 4 = 88, and -50 gives -88. The 64-bit product keeps large values from overflowing.
int scale(int value, int units, int divisor)
{
    return static_cast<int>(
        (static_cast<long long>(value) * units + (value >= 0 ? divisor / 2 : -divisor / 2)) / divisor);
}

// Position and size are rounded separately, so equal template sizes give equal pixel sizes
// wherever a control lies. At a base width of 7, x 3 and cx 3 give left 5 and right 10, while
// MapDialogRect turns an edge at 6 into 11.
RECT to_pixels(SIZE base, int x, int y, int cx, int cy)
{
    const int left = scale(x, base.cx, 4), top = scale(y, base.cy, 8);
    return {left, top, left + scale(cx, base.cx, 4), top + scale(cy, base.cy, 8)};
}

// Null when the template sets no font; create() then measures the system font and sends no
// WM_SETFONT.
HFONT make_font(const DialogTemplate& t)
{
    if (!(t.style & DS_SETFONT) || t.font_face.empty())
        return nullptr;
    LOGFONT lf{};
    // A negative height asks for the character height without internal leading: 8 points give
    // -(768 + 36) / 72 = -11.
    lf.lfHeight = -scale(t.font_size, 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // lf starts zeroed, so the last byte stays a terminator even when a long name is cut.
    std::strncpy(lf.lfFaceName, t.font_face.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Where the dialog's window goes on the screen.
RECT place_dialog(const DialogTemplate& t, SIZE base, HWND owner, DWORD style, DWORD ex_style, bool menu)
{
    RECT r = to_pixels(base, t.x, t.y, t.cx, t.cy);
    // Just the size counts here. AdjustWindowRectEx grows the rectangle outwards, past the origin,
    // so width and height are taken as differences afterwards.
    OffsetRect(&r, -r.left, -r.top);
    AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, ex_style);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const RECT screen = CurrentBackend().screen_rect();
    POINT at{};
    if (t.style & DS_CENTER) {
        at = {screen.left + (screen.right - screen.left - width) / 2,
              screen.top + (screen.bottom - screen.top - height) / 2};
    } else {
        // The template's place counts from the owner's client area.
        const RECT corner = to_pixels(base, t.x, t.y, 0, 0);
        at = {corner.left, corner.top};
        if (owner && !(t.style & DS_ABSALIGN))
            ClientToScreen(owner, &at);
    }
    // Kept on the screen.
    at.x = std::clamp<LONG>(at.x, screen.left, std::max<LONG>(screen.left, screen.right - width));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A dialog 700 high on a screen from 0 to 600 gets top 0, not -100.
    at.y = std::clamp<LONG>(at.y, screen.top, std::max<LONG>(screen.top, screen.bottom - height));
    return {at.x, at.y, at.x + width, at.y + height};
}

// False means the dialog must be given up: it was destroyed meanwhile, or a control failed without
// DS_NOFAILCREATE. The caller destroys what is left.
bool make_controls(HWND dialog, const DialogTemplate& t, SIZE base, HFONT font)
{
    for (const DialogItemTemplate& item : t.items) {
        const RECT r = to_pixels(base, item.x, item.y, item.cx, item.cy);
        DWORD style = (item.style | WS_CHILD) & ~WS_POPUP;
        DWORD ex_style = item.ex_style | WS_EX_NOPARENTNOTIFY;
        // Dialogs have the three-dimensional look: a bordered field or list
        // is drawn sunken instead.
        if ((style & WS_BORDER) && (strcasecmp(item.class_name.c_str(), WC_EDIT) == 0 ||
                                    strcasecmp(item.class_name.c_str(), WC_LISTBOX) == 0)) {
            style &= ~WS_BORDER;
            ex_style |= WS_EX_CLIENTEDGE;
        }
        // With a text_id this is a number packed into the pointer, not a string that can be read.
        LPCSTR text = item.text_id ? MAKEINTRESOURCE(item.text_id) : item.text.c_str();
        HWND control = CreateWindowEx(
            ex_style, item.class_name.c_str(), text, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
        // Making a control sends messages whose handlers may destroy the dialog. This is tested
        // before the control, because a dead dialog ends the work even under DS_NOFAILCREATE.
        if (!IsWindow(dialog))
            return false;
        if (!control) {
            if (!(t.style & DS_NOFAILCREATE))
                return false;
            continue;
        }
        if (font)
            SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return true;
}

// The first control with DLGC_DEFPUSHBUTTON: the template's default button.
HWND first_default_button(HWND dialog)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return c;
    return nullptr;
}

// Returns null when making fails or the dialog is destroyed on the way. Many steps send messages
// that run the program's code, so the window is tested again after them and the state is looked up
// afresh instead of being kept in a pointer.
HWND create(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param)
{
    if (owner && !IsWindow(owner))
        owner = nullptr;
    auto state = std::make_unique<DialogState>();
    HFONT font = make_font(t);
    state->font = font;
    // Says who deletes the font: the dialog does, until WM_SETFONT brings a different one.
    state->own_font = font != nullptr;
    state->base_units = base_units(font);
    // Copied, because the state is moved onto the pending stack before the controls are laid out.
    const SIZE base = state->base_units;
    // Hidden until the controls exist and WM_INITDIALOG has run; t.style still holds WS_VISIBLE
    // for the end of this function.
    const DWORD style = t.style & ~WS_VISIBLE;
    const DWORD ex_style = t.ex_style | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    HMENU menu = t.menu ? LoadMenu(nullptr, MAKEINTRESOURCE(t.menu)) : nullptr;
    const RECT r = place_dialog(t, base, owner, style, ex_style, menu != nullptr);
    const std::string class_name = t.class_name.empty() ? WC_DIALOG : t.class_name;
    pending().push_back(Pending{proc, std::move(state)});
    // Counts the entry just pushed. If it is 1 here and the stack is empty after CreateWindowEx,
    // the entry was adopted; if the stack still holds 1, it was not.
    const std::size_t depth = pending().size();
    HWND dialog = CreateWindowEx(ex_style, class_name.c_str(), t.caption.c_str(), style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, owner, menu, nullptr,
                                 reinterpret_cast<LPVOID>(param));
    if (pending().size() >= depth) {
        // Nothing adopted it (no window, or a class without the dialog procedure).
        if (pending().back().state->own_font)
            DeleteObject(pending().back().state->font);
        // Popped before DestroyWindow, whose messages could otherwise reach adopt() and take a
        // state whose font is already deleted.
        pending().pop_back();
        if (dialog)
            DestroyWindow(dialog);
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    // The entry was adopted but creation failed later, so the state is no longer this function's
    // to free.
    if (!dialog)
        return nullptr;
    // The state already holds this same font, so the default handling changes nothing and own_font
    // stays true; the dialog procedure gets to see the message.
    if (font)
        SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!IsWindow(dialog) || !make_controls(dialog, t, base, font)) {
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        return nullptr;
    }
    if (DialogState* s = FindDialogState(dialog)) {
        s->default_look = first_default_button(dialog);
        // Noted before WM_INITDIALOG, so the procedure can already ask for the default id or
        // replace it with DM_SETDEFID.
        s->template_default_id = s->default_look ? GetDlgCtrlID(s->default_look) : 0;
    }
    // The controls learn whether they show their mnemonics and focus.
    SendMessage(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    if (!IsWindow(dialog))
        return nullptr;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT focus_first = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog))
        return nullptr;
    if (focus_first && first && IsWindow(first))
        SetDialogFocus(dialog, first);
    // Also catches a procedure that set the focus itself and answered FALSE: its choice is what
    // activation brings back.
    if (DialogState* s = FindDialogState(dialog); s && GetFocus() && IsChild(dialog, GetFocus()))
        s->saved_focus = GetFocus();
    // Modal dialogs skip this, as RunDialogFromTemplate clears the bit in its copy of the
    // template.
    if (t.style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

// Templates are found by number alone; a string name gives nothing, which the callers turn into -1
// or null.
std::optional<DialogTemplate> load_template(LPCSTR name)
{
    if (!IS_INTRESOURCE(name))
        return std::nullopt;
    return LoadDialogTemplate(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
}

// Asks the dialog itself for the brush, so its procedure can choose the background. The brush is
// not deleted, since it belongs to whoever answered.
LRESULT erase_background(HWND dialog, HDC dc)
{
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT client{};
    GetClientRect(dialog, &client);
    FillRect(dc, &client, brush);
    return 1;
}

// The default handling of what the dialog procedure left.
LRESULT default_message(HWND dialog, DialogState* s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_ERASEBKGND: return erase_background(dialog, reinterpret_cast<HDC>(wparam));
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_VKEYTOITEM:
        // -1 tells the list box to go on with its own action for the key.
        case WM_CHARTOITEM: return -1;
        case WM_CLOSE: {
            // As Cancel, unless the Cancel button is there and disabled.
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel))
                return 0;
            // Posted, so WM_CLOSE returns before the procedure acts on the command. Without a
            // Cancel button the command still goes out, with a null control.
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_ACTIVATE:
            if (!s)
                break;
            // The focus is noted when the dialog goes inactive and given back when it returns. If
            // the control has gone meanwhile, the first tab stop takes the focus.
            if (LOWORD(static_cast<DWORD>(wparam)) == WA_INACTIVE) {
                if (GetFocus() && IsChild(dialog, GetFocus()))
                    s->saved_focus = GetFocus();
            } else if (s->saved_focus && IsWindow(s->saved_focus) && IsChild(dialog, s->saved_focus)) {
                // Plain SetFocus, because SetDialogFocus would select the whole text of an edit
                // field and lose the user's caret or selection.
                SetFocus(s->saved_focus);
            } else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) {
                SetDialogFocus(dialog, first);
            }
            return 0;
        case WM_SETFOCUS:
            if (s && s->saved_focus && IsWindow(s->saved_focus) && IsChild(dialog, s->saved_focus))
                SetFocus(s->saved_focus);
            else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
                SetDialogFocus(dialog, first);
            return 0;
        case WM_NEXTDLGCTL: {
            // A nonzero low word in lparam means wparam is the control's handle; otherwise wparam
            // is a direction, nonzero for backwards.
            HWND target = LOWORD(static_cast<DWORD>(lparam))
                              ? reinterpret_cast<HWND>(wparam)
                              : GetNextDlgTabItem(dialog, GetFocus(), wparam != 0 ? TRUE : FALSE);
            if (target && IsChild(dialog, target))
                SetDialogFocus(dialog, target);
            return 0;
        }
        case DM_GETDEFID: {
            const int id = DialogDefaultId(dialog);
            return id ? MAKELONG(id, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (s) {
                // An id of 0 brings the template's default button back, since DialogDefaultId
                // takes 0 as not set.
                s->default_id = static_cast<int>(wparam);
                // The button drawn as default follows, unless a push button has the focus.
                HWND focus = GetFocus();
                const bool push_focused =
                    focus && IsChild(dialog, focus) &&
                    (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
                // A null control moves the default look alone and leaves the focus where it is.
                if (!push_focused)
                    SetDialogFocus(dialog, nullptr);
            }
            return TRUE;
        case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
        case WM_SETFONT:
            // Sending the font already held must not delete it. A new font stays the sender's to
            // delete, and the base units keep the values the dialog was laid out with.
            if (s && reinterpret_cast<HFONT>(wparam) != s->font) {
                if (s->own_font)
                    DeleteObject(s->font);
                s->font = reinterpret_cast<HFONT>(wparam);
                s->own_font = false;
            }
            return 0;
        default: break;
    }
    return DefWindowProc(dialog, message, wparam, lparam);
}

// The messages whose answer the dialog procedure gives itself.
bool answers_directly(UINT message)
{
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG: return true;
        default: return false;
    }
}
} // namespace

// Do not keep the pointer across a call that can destroy the dialog: WM_NCDESTROY frees the state.
DialogState* FindDialogState(HWND dialog)
{
    auto it = states().find(dialog);
    return it == states().end() ? nullptr : it->second.get();
}

HWND DialogOf(HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        if (FindDialogState(w))
            return w;
        // For a window without WS_CHILD, GetParent gives the owner, and a popup is not part of its
        // owner's dialog, so the climb ends here.
        if (!(GetWindowLong(w, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

int DialogDefaultId(HWND dialog)
{
    DialogState* s = FindDialogState(dialog);
    if (!s)
        return 0;
    return s->default_id ? s->default_id : s->template_default_id;
}

SIZE FontBaseUnits(HFONT font) { return base_units(font); }

// A window without dialog state gets the system font's units, unpacked from their two 16-bit
// halves.
SIZE DialogBaseUnits(HWND dialog)
{
    DialogState* s = FindDialogState(dialog);
    return s ? s->base_units
             : SIZE{LOWORD(static_cast<DWORD>(GetDialogBaseUnits())),
                    HIWORD(static_cast<DWORD>(GetDialogBaseUnits()))};
}

// Takes the owner as given, whereas RunDialogFromTemplate replaces a child by its top-level
// window.
HWND CreateDialogFromTemplate(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM param)
{
    return create(dialog, owner, proc, param);
}

INT_PTR RunDialogFromTemplate(const DialogTemplate& t, int template_id, HWND owner, DLGPROC proc,
                              LPARAM param)
{
    // A child can own no dialog: its top-level window does.
    if (owner && IsWindow(owner))
        owner = RootWindow(owner);
    DialogTemplate hidden = t;
    hidden.style &= ~WS_VISIBLE;
    HWND dialog = create(hidden, owner, proc, param);
    if (!dialog)
        return -1;
    INT_PTR result = -1;
    // WM_INITDIALOG may already have called EndDialog; the loop is then skipped, as nothing would
    // be left to end it.
    if (DialogState* s = FindDialogState(dialog); s && s->ended) {
        result = s->result;
    } else {
        ModalLoopOptions options;
        options.owner = owner;
        options.template_id = template_id;
        // IsDialogMessage dispatches what is not a dialog key, so true means the message is fully
        // dealt with.
        options.prefilter = [dialog](MSG& msg) { return IsDialogMessage(dialog, &msg) != FALSE; };
        result = RunModalLoop(dialog, options);
        // Looked up again, because the dialog may be gone after the loop; the loop's own result
        // then stands.
        if (DialogState* ended = FindDialogState(dialog); ended && ended->ended)
            result = ended->result;
    }
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

} // namespace platform

using namespace platform;

INT_PTR DialogBoxParam(HINSTANCE, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM param)
{
    const auto t = load_template(template_name);
    if (!t)
        return -1;
    return RunDialogFromTemplate(*t, static_cast<int>(reinterpret_cast<ULONG_PTR>(template_name)), owner,
                                 proc, param);
}

HWND CreateDialogParam(HINSTANCE, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM param)
{
    const auto t = load_template(template_name);
    return t ? create(*t, owner, proc, param) : nullptr;
}

// May be called before a loop runs, from WM_INITDIALOG; the ended flag carries the result across.
// FALSE for a window without dialog state.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* s = FindDialogState(dialog);
    if (!s)
        return FALSE;
    s->ended = true;
    s->result = result;
    EndModalLoop(dialog, result);
    return TRUE;
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Comes first, so that even the earliest message of a new window finds its procedure and
    // state.
    adopt(dialog);
    // The dialog procedure does not see this message. The state is erased after DefWindowProc, so
    // lookups made during it still succeed.
    if (message == WM_NCDESTROY) {
        if (DialogState* s = FindDialogState(dialog); s && s->own_font)
            DeleteObject(s->font);
        const LRESULT answer = DefWindowProc(dialog, message, wparam, lparam);
        states().erase(dialog);
        return answer;
    }
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC))) {
        // Cleared so that a procedure answering TRUE without setting a result returns 0, not the
        // result of an earlier message.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(dialog, message, wparam, lparam);
        if (!IsWindow(dialog))
            return 0;
        // For these messages the procedure's return value is the answer itself, such as a brush
        // for WM_CTLCOLOREDIT, and 0 falls through to the default. WM_INITDIALOG returns even 0,
        // which create() reads as leaving the focus alone.
        if (answers_directly(message)) {
            if (handled || message == WM_INITDIALOG)
                return handled;
        } else if (handled) {
            return GetWindowLongPtr(dialog, DWLP_MSGRESULT);
        }
    }
    return default_message(dialog, FindDialogState(dialog), message, wparam, lparam);
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect || !IsWindow(dialog))
        return FALSE;
    // Each edge is scaled on its own: with base units 7 by 13, right 50 becomes 88 and bottom 14
    // becomes (182 + 4) / 8 = 23.
    const SIZE base = DialogBaseUnits(dialog);
    *rect = {scale(rect->left, base.cx, 4), scale(rect->top, base.cy, 8), scale(rect->right, base.cx, 4),
             scale(rect->bottom, base.cy, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    // Measured on the first call and kept, since the system font stands for all dialogs without a
    // state.
    static const SIZE base = base_units(nullptr);
    return MAKELONG(base.cx, base.cy);
}
