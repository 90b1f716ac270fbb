// dialog_box.cpp: the dialog objects, the one dialog procedure and the
// dispatcher that turns messages and control ids into Box operations.
#include "shell/dialog_box.h"
#include "shell/option_dialogs.h"

#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/system_menu.h"
#include "shell/dialog_seams.h"
#include "shell/own_controls.h"

#include <cstring>

// Runs modal dialogs and routes their window messages to virtual operations of the box that owns
// the window. Constructing a box makes it current, DoModal opens its window, and the first message
// that reaches ModalDialogProc stores the box in the window's user slot. Later messages find the
// box there and go through Box::DialogProc, with commands sorted further by on_command. The boxes
// form a stack through previousDialog, so they must be destroyed in the reverse order of their
// making. The outcome is left in DialogResult, which the next dialog overwrites.
Box* CurrentDialog = nullptr;
int DialogStarting = 0;
std::int32_t DialogResult = 0;
HWND OwnerWindow = nullptr;
HWND CurrentList = nullptr;
int ListSelIndex = -1;
ULONG_PTR ListSelItemData = 0;
char ListSelText[256] = {};
// Starts set, so EN_UPDATE notices are ignored until some code clears it to let the user's typing
// through.
int ProgrammaticEdit = 1;
Box* SinkDialog = nullptr;
int SinkPlainText = 0;
int TabColumnWidths[SinkColumnCount] = {};
int EditNodeWasVisible = 0;
RECT DialogCentredRect = {};

namespace {

// The dialog DoModal is starting: its window binds to it at its first message.
Box* g_starting = nullptr;

Box* bound_box(HWND window) { return reinterpret_cast<Box*>(GetWindowLongPtr(window, DWLP_USER)); }

// The object that hears the window's messages, binding a new dialog window
// to the dialog being started.
Box* box_for(HWND window)
{
    if (Box* bound = bound_box(window))
        return bound;
    // The box being started comes first, because messages such as WM_SETFONT can arrive before
    // WM_INITDIALOG. Without a starting box the current dialog answers.
    Box* box = g_starting ? g_starting : CurrentDialog;
    // A box that already has a window still hears this message but is not bound a second time, so
    // its own window stays the one on record.
    if (box && !box->dialogWindow) {
        box->dialogWindow = window;
        SetWindowLongPtr(window, DWLP_USER, reinterpret_cast<LONG_PTR>(box));
        if (box == g_starting)
            g_starting = nullptr;
    }
    return box;
}

HBRUSH light_grey_brush() { return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)); }

bool in(int id, int low, int high) { return id >= low && id <= high; }

bool any_of(int id, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Objects.

ModalDialog::~ModalDialog()
{
    // Clears the window's pointer so that no later message reaches a destroyed object. A window
    // bound to another object is left alone.
    if (dialogWindow && IsWindow(dialogWindow) && bound_box(dialogWindow) == static_cast<void*>(this))
        SetWindowLongPtr(dialogWindow, DWLP_USER, 0);
    // Pops the stack: with B opened over A, destroying B makes A current again.
    CurrentDialog = previousDialog;
}

INT_PTR ModalDialog::DoModal()
{
    DialogStarting = 1;
    // The starting box is saved and put back after the call, so one DoModal running inside another
    // does not lose the outer one's place.
    Box* saved = g_starting;
    // Gives null for a dialog that is not a Box; its window then has no starting box to bind to.
    g_starting = dynamic_cast<Box*>(this);
    dialogWindow = nullptr;
    // Returns only after EndDialog. The procedure takes its object from g_starting, not from the
    // parameter passed here, so g_starting must be set before this call.
    DialogBoxParam(nullptr, MAKEINTRESOURCE(TemplateId()), ownerWindow, ModalDialogProc,
                   reinterpret_cast<LPARAM>(this));
    g_starting = saved;
    // WM_SHOWWINDOW normally clears this already; doing it here too covers a dialog that failed to
    // open or ended before it showed.
    DialogStarting = 0;
    dialogWindow = nullptr;
    return result;
}

INT_PTR ModalDialog::DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void ModalDialog::DestroyAndFree() { delete this; }

// The box becomes current on construction, before DoModal runs, and stays so until it is
// destroyed, even after its window has closed. Only the pointer to the caption is kept, so the
// text must live until WM_INITDIALOG has copied it into its control.
Box::Box(HWND owner, const char* text) : caption(text)
{
    // The owner lives in the virtual base, which the most derived class makes.
    ownerWindow = owner && IsWindow(owner) ? owner : FrameWindow;
    previousDialog = CurrentDialog;
    CurrentDialog = this;
}

Box::~Box() = default;

// The common way out: the default OnOK comes here with 1, the cancel button with 0 and button 7
// with 2. An override that ends the dialog itself must store DialogResult too, or the caller reads
// an older outcome.
void Box::OnCancel(HWND window, int code)
{
    DialogResult = code;
    EndDialog(window, code);
}

// By default activating an entry counts as OK. The 1 tells the WM_VKEYTOITEM case that the key was
// used, so it answers -2 to the list.
LRESULT Box::OnListActivate(HWND window, HWND, int)
{
    OnOK(window);
    return 1;
}

LRESULT Box::OnMeasureItem(MEASUREITEMSTRUCT* item)
{
    // Item -1 is the selection field of a combo box, which gets 15 pixels against 14 for a list
    // entry. The value returned also decides whether the dispatcher answers TRUE.
    if (item->itemID == static_cast<UINT>(-1)) {
        item->itemHeight = 15;
        return 1;
    }
    item->itemHeight = 14;
    return 0;
}

void Box::ShowHelp() const
{
    if (const int topic = HelpTopicId())
        OpenHelpContext(topic);
}

// ---------------------------------------------------------------------------
// The dispatcher.

INT_PTR ModalDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == KindQueryMessage) {
        // A dialog procedure hands most results to SendMessage through this slot; its own return
        // value mainly says whether the message was handled.
        SetWindowLongPtr(window, DWLP_MSGRESULT, DialogKind);
        return DialogKind;
    }
    Box* box = box_for(window);
    INT_PTR answer = box ? box->DialogProc(window, message, wparam, lparam) : FALSE;
    // The dialog is starting until it shows, with its first focus placed: a
    // key still held from the keystroke that opened it presses nothing.
    if (message == WM_SHOWWINDOW && wparam)
        DialogStarting = 0;
    // WM_NCDESTROY is the last message a window gets, so the link is cut only after the box has
    // heard it. The window test matters because an unbound window may have been answered by a box
    // that belongs to another one.
    if (message == WM_NCDESTROY && box && box->dialogWindow == window) {
        SetWindowLongPtr(window, DWLP_USER, 0);
        box->dialogWindow = nullptr;
    }
    return answer;
}

INT_PTR Box::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_INITDIALOG: {
            dialogFont = CreateDialogFont();
            EnumChildWindows(window, SetFontEnumProc, reinterpret_cast<LPARAM>(dialogFont));
            if (caption)
                SetDlgItemText(window, CaptionTextId, caption);
            CentreOnDesktop(window, &DialogCentredRect);
            // The rectangle holds x, y, width and height, not four edges, which is why it fits the
            // arguments as it stands.
            MoveWindow(window, DialogCentredRect.left, DialogCentredRect.top, DialogCentredRect.right,
                       DialogCentredRect.bottom, FALSE);
            dialogFlag = 0;
            arrowCursor = LoadCursor(nullptr, IDC_ARROW);
            if (HMENU menu = GetSystemMenu(window, FALSE))
                AppendMenu(menu, MF_STRING, HelpSysCommand, "&Help\tF1");
            HWND focus_before = GetFocus();
            // Runs after the font, caption and position are set, so an override can measure the
            // controls in their final state and may replace the caption.
            OnInitDialog(window);
            // A dialog that put the focus on a control itself keeps it there;
            // otherwise the first control that takes the keyboard gets it.
            HWND focus_after = GetFocus();
            const bool placed_focus =
                focus_after != focus_before && focus_after && IsChild(window, focus_after);
            if (EditNodeDialog && IsWindow(EditNodeDialog)) {
                EditNodeWasVisible = IsWindowVisible(EditNodeDialog) ? 1 : 0;
                // Only the box that found the dialog visible remembers it. An outer box stores
                // true and hides it; an inner box then finds it hidden, stores false, and leaves
                // it hidden when it closes.
                editNodeHidden_ = EditNodeWasVisible != 0;
                ShowWindow(EditNodeDialog, SW_HIDE);
            }
            return placed_focus ? FALSE : TRUE;
        }
        case WM_DESTROY:
            // Each box shows again what it hid, so nested boxes give the
            // Edit Node dialog back when the outermost one closes.
            if (EditNodeDialog && IsWindow(EditNodeDialog)) {
                // Shown without activation, so the returning dialog does not take the focus from
                // the window that is about to get it.
                ShowWindow(EditNodeDialog, editNodeHidden_ ? SW_SHOWNOACTIVATE : SW_HIDE);
                EditNodeWasVisible = IsWindowVisible(EditNodeDialog) ? 1 : 0;
            }
            editNodeHidden_ = false;
            if (dialogFont) {
                DeleteObject(dialogFont);
                dialogFont = nullptr;
            }
            return FALSE;
        case WM_COMMAND: return on_command(window, wparam, lparam);
        case WM_SYSCOMMAND:
            if (wparam == HelpSysCommand) {
                ShowHelp();
                return TRUE;
            }
            return FALSE;
        case WM_TIMER: OnTimer(window, wparam); return FALSE;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // The position is read as a signed 16-bit number, so 0xFFFF arrives as -1. The control
            // handle is null for the window's own scroll bars.
            OnScroll(window, reinterpret_cast<HWND>(lparam), LOWORD(static_cast<DWORD>(wparam)),
                     static_cast<SHORT>(HIWORD(static_cast<DWORD>(wparam))));
            return FALSE;
        case WM_LBUTTONDOWN: OnLButtonDown(window, WM_LBUTTONDOWN, lparam); return FALSE;
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wparam);
            // Colour messages are an exception to the result slot: the brush itself is the return
            // value. A null brush from the override means the default, transparent text on light
            // grey.
            if (HBRUSH brush = OnCtlColor(dc, reinterpret_cast<HWND>(lparam), message))
                return reinterpret_cast<INT_PTR>(brush);
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(light_grey_brush());
        }
        case WM_CTLCOLORBTN: return reinterpret_cast<INT_PTR>(light_grey_brush());
        case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(DialogBackgroundBrush());
        case WM_MEASUREITEM: {
            const LRESULT answer = OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lparam));
            SetWindowLongPtr(window, DWLP_MSGRESULT, answer);
            return answer ? TRUE : FALSE;
        }
        case WM_DRAWITEM: OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lparam)); return TRUE;
        case WM_COMPAREITEM: return 0;
        // The answer also goes straight back to the list: -2 means the key is dealt with, -1
        // leaves the default action to the list, and 0 or more names an entry to act on.
        case WM_VKEYTOITEM:
            // The space key with the caret on the first entry activates the list.
            if (wparam == 32)
                return OnListActivate(window, reinterpret_cast<HWND>(lparam), 1) ? -2 : -1;
            return OnVKeyToItem(window, wparam, lparam);
        case TrelEdContextReport: {
            const LRESULT answer = OnEditorState(window, wparam, lparam);
            SetWindowLongPtr(window, DWLP_MSGRESULT, answer);
            return TRUE;
        }
        case SpinMessage: OnSpinKey(reinterpret_cast<HWND>(lparam), static_cast<int>(wparam)); return TRUE;
        default: return FALSE;
    }
}

// Sorts a command in three steps: id ranges that report options, then the notification code, then,
// for code 0 alone, the id. The order matters, since the same id can mean different things with
// different codes.
LRESULT Box::on_command(HWND window, WPARAM wparam, LPARAM lparam)
{
    const int id = LOWORD(static_cast<DWORD>(wparam));
    const int code = HIWORD(static_cast<DWORD>(wparam));
    HWND control = reinterpret_cast<HWND>(lparam);
    // Id 42 with code 1, a changed selection, goes to OnOption here; with code 0, a click, it
    // passes on and ends at OnChoiceButton.
    if ((in(id, 30, 39) && code == 0) || (in(id, 40, 47) && code == 1)) {
        OnOption(window, id);
        return TRUE;
    }
    if (in(id, 80, 88)) {
        OnOption(window, id);
        return TRUE;
    }
    switch (code) {
        case EN_UPDATE:
            // Text the program sets itself also raises this notice, and the flag keeps it from
            // being taken for the user's input.
            if (!ProgrammaticEdit)
                OnOption(window, id);
            return FALSE;
        case EN_KILLFOCUS: OnFocusChange(window, wparam, lparam); return TRUE;
        case 1: OnControl(window, control); return TRUE;
        case 2:
            // Code 2 is a double click in a list. It activates only these lists; in others it is
            // swallowed. The 0 passed on says that no key was used.
            if (any_of(id, {12, 14, 17, 18, 19, 1120, 1121}))
                OnListActivate(window, control, 0);
            return TRUE;
        // In a list box 4 and 5 mean focus gained and lost, but in a combo box 4 is focus lost and
        // 5 a change of its edit text. An override must tell them apart by the control.
        case 4:
        case 5: OnFocusChange(window, wparam, lparam); return TRUE;
        case 7:
            if (in(id, 40, 47)) {
                OnCheckGroupNotify(window, control);
                return FALSE;
            }
            return FALSE;
        case 0: break;
        default: return FALSE;
    }
    // Code 0: a click, a menu item or an accelerator.
    if (in(id, 51, 55))
        OnControl(window, control);
    // Ids 51 to 55 have reached OnControl just above without returning, so 53 and 54 go on to
    // OnChoiceButton as well. Above 400 each id except the help button counts as OK.
    if (id > 400) {
        if (id == HelpButtonId)
            ShowHelp();
        else
            OnOK(window);
        return FALSE;
    }
    // Ids 1 and 2 are the standard OK and Cancel, which the dialog manager also sends for Enter
    // and Esc.
    if (any_of(id, {1, 6, 164, 166}))
        OnOK(window);
    else if (id == 2)
        OnCancel(window, 0);
    else if (id == 7)
        OnCancel(window, 2);
    else if (id == 10)
        ShowHelp();
    else if (any_of(id, {15, 16, 23, 24, 90, 103, 120, 177}))
        OnControl(window, control);
    else if (in(id, 35, 38) || id == 63 || in(id, 115, 124))
        OnControl(window, GetDlgItem(window, id));
    else if (in(id, 100, 102))
        OnControl(window, nullptr);
    else if (any_of(id, {41, 162, 163}))
        OnToggleButton(window);
    else if (in(id, 42, 47) || any_of(id, {53, 54, 153, 154}))
        OnChoiceButton(window);
    else if (any_of(id, {65, 150, 158, 165, 176}))
        OnActionButton(window);
    else if (id == 155)
        OnGapsButton(window);
    else if (id == 157)
        OnNonLexicalButton(window);
    else if (id == 159)
        OnSpecialCharButton(window);
    else if (id == 161)
        OnNodeTagButton(window);
    else if (id == 178)
        OnEditButton(window);
    else if (id == 179)
        RunSearchOptionsBox(window); // owned by this dialog
    return FALSE;
}

// ---------------------------------------------------------------------------
// Window and layout functions.

void CentreOnDesktop(HWND window, RECT* out)
{
    RECT r{}, desktop{};
    GetWindowRect(window, &r);
    GetWindowRect(GetDesktopWindow(), &desktop);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // A window 400 wide on a desktop 1920 wide starting at 0 gets x = (1920 - 400) / 2 = 760.
    out->left = desktop.left + (desktop.right - desktop.left - width) / 2;
    out->top = desktop.top + (desktop.bottom - desktop.top - height) / 2;
    out->right = width;
    out->bottom = height;
}

void GetRectInParent(HWND window, RECT* out)
{
    GetWindowRect(window, out);
    // The rectangle is converted as two corner points. A window without a parent keeps its screen
    // coordinates.
    if (HWND parent = GetParent(window))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(out), 2);
}

BOOL SetFontEnumProc(HWND child, LPARAM font)
{
    SendMessage(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

HFONT CreateDialogFont()
{
    // The height comes to (8 * 96 + 36) / 72 = 804 / 72 = 11 in whole numbers, the 36 being there
    // for rounding. The minus sign asks for the height of the characters without the internal
    // leading.
    LOGFONT lf{};
    // Eight points on the 96-pixel inch the program draws for.
    lf.lfHeight = -(8 * 96 + 36) / 72;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    // The copy stops one byte short of the array, whose last byte is already zero, so the name
    // stays terminated.
    std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}
