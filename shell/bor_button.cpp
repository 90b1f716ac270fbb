// bor_button.cpp: push buttons and pictures drawn from face bitmaps
// (BorBtn), check boxes and radio buttons drawn from one bitmap (BorCheck,
// BorRadio), and the window procedures that keep their objects.
#include "shell/bor_button.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "shell/dialog_box.h"

#include <cctype>
#include <new>

namespace {

// The pattern laid over a disabled face: its white dots paint white, its
// black dots leave the face (pattern OR destination).
constexpr DWORD kDisabledVeilRop = 0x00FA0089;
// The pictures of check boxes and radio buttons: unchecked above, checked below.
constexpr int kCheckBitmap = 110;
constexpr int kRadioBitmap = 130;
constexpr int kCheckPicture = 16;
constexpr int kCheckTextGap = 4;

// A missing bitmap counts as 0 by 0, so a caller can go on with the size without a test of its
// own.
SIZE bitmap_size(HBITMAP bitmap)
{
    BITMAP b{};
    if (!bitmap || !GetObject(bitmap, sizeof b, &b))
        return {0, 0};
    return {b.bmWidth, b.bmHeight};
}

void draw_bitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int src_x, int src_y)
{
    if (!bitmap)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(dc, x, y, width, height, mem, src_x, src_y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Lays the disabled pattern over a rectangle.
void veil(HDC dc, int x, int y, int width, int height)
{
    HBITMAP pattern = DisabledPatternBitmap();
    if (!pattern)
        return;
    HBRUSH brush = CreatePatternBrush(pattern);
    // A monochrome pattern brush takes its colours from the context: 0 bits the text colour, 1
    // bits the background colour. They must be exactly black and white here, as the raster
    // operation ORs them with the face.
    const COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF old_back = SetBkColor(dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, x, y, width, height, kDisabledVeilRop);
    SelectObject(dc, old);
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
    DeleteObject(brush);
}

// Returns the character after the ampersand in upper case, 'H' for "&Help", because GetKeyState
// takes virtual key codes and those of letters are the capitals. 0 means no accelerator.
int accelerator_of(HWND window)
{
    char text[128] = "";
    GetWindowText(window, text, sizeof text);
    for (const char* p = text; *p; ++p)
        if (*p == '&')
            return p[1] && p[1] != '&' ? std::toupper(static_cast<unsigned char>(p[1])) : 0;
    return 0;
}

} // namespace

// Null before WM_CREATE has stored the object and again once WM_DESTROY has cleared it. Comparing
// the result with this is therefore how the methods find out, after a call that may run other
// code, whether they still have an object. The window class must reserve extra bytes for the
// pointer at offset 0.
BorButton* BorObject(HWND window)
{
    return IsWindow(window) ? reinterpret_cast<BorButton*>(GetWindowLongPtr(window, 0)) : nullptr;
}

// Ties the life of the object to that of its window: made at WM_CREATE, deleted at WM_DESTROY.
// Messages outside that span, such as WM_NCCREATE and WM_NCDESTROY, get the default handling.
LRESULT RunBorObject(BorButton* (*make)(), HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    BorButton* object = BorObject(window);
    if (message == WM_CREATE) {
        object = make();
        if (!object)
            return -1; // no memory: no window
        // Stored before Attach, because Attach reads the window's text and so sends a message back
        // through this procedure, which should find the object.
        SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(object));
        object->Attach(window);
        return 0;
    }
    if (!object)
        return DefWindowProc(window, message, wparam, lparam);
    if (message == WM_DESTROY) {
        // Cleared before the delete, so that no later message reaches a freed object and a method
        // still running further up the stack sees that it has gone.
        SetWindowLongPtr(window, 0, 0);
        KillTimer(window, BorPressTimer);
        delete object;
        return 0;
    }
    return object->HandleMessage(window, message, wparam, lparam);
}

// ---------------------------------------------------------------------------
// BorButton.

BorButton::~BorButton()
{
    // The faces belong to the object and go with it; the font received by WM_SETFONT is not
    // deleted here.
    for (HBITMAP& face : faces)
        if (face) {
            DeleteObject(face);
            face = nullptr;
        }
}

void BorButton::Attach(HWND w)
{
    // The id, the style and staticFace must be known before LoadBitmaps, which chooses the bitmaps
    // and the dialog code by them.
    window = w;
    controlId = GetDlgCtrlID(w);
    style = static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
    parent = GetParent(w);
    enabled = !(style & WS_DISABLED);
    staticFace = (style & BorStaticFace) != 0;
    LoadBitmaps();
    accelerator = accelerator_of(w);
}

void BorButton::LoadBitmaps()
{
    // The control's id selects its pictures: each face is the resource numbered by that face's
    // base plus the id. A static picture has the normal face alone.
    faces[0] = LoadBitmap(nullptr, MAKEINTRESOURCE(BorNormalFaceBase + controlId));
    faceCount = 1;
    if (!staticFace) {
        faces[1] = LoadBitmap(nullptr, MAKEINTRESOURCE(BorPressedFaceBase + controlId));
        faces[2] = LoadBitmap(nullptr, MAKEINTRESOURCE(BorFocusedFaceBase + controlId));
        faceCount = 3;
    }
    dialogCode = (style & BS_DEFPUSHBUTTON) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
}

// The pressed and focused faces show only while the button has the focus, and a face that failed
// to load falls back to the normal one. The picture sits at (1, 1) to leave room for the default
// button's frame: a face of 60 by 40 gets a frame of 62 by 42.
void BorButton::Paint(HWND w)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBITMAP face = faces[0];
    if (focused && pressed && faces[1])
        face = faces[1];
    else if (focused && !pressed && faces[2])
        face = faces[2];
    const SIZE size = bitmap_size(face);
    if (dialogCode == DLGC_DEFPUSHBUTTON) {
        const RECT frame{0, 0, size.cx + 2, size.cy + 2};
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    draw_bitmap(dc, face, 1, 1, size.cx, size.cy, 0, 0);
    if (!enabled && !staticFace)
        veil(dc, 1, 1, size.cx, size.cy);
    EndPaint(w, &ps);
}

// Returns false when the notification has destroyed the control. The object is then deleted, so a
// caller must not touch its members afterwards.
bool BorButton::press_look_and_notify(bool silent)
{
    // A copy on the stack, still usable for the test below when the object itself has been freed.
    HWND w = window;
    pressed = true;
    InvalidateRect(w, nullptr, FALSE);
    // Paints the pressed face at once; otherwise it would wait until the parent's handler, which
    // may take long, had returned.
    UpdateWindow(w);
    if (!silent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(controlId, 0), reinterpret_cast<LPARAM>(w));
    // The parent may have closed the dialog and so this control.
    if (!IsWindow(w) || BorObject(w) != this)
        return false;
    // A press by key or BM_CLICK is followed by no WM_LBUTTONUP, so the timer is what ends the
    // pressed look then.
    if (pressTimer)
        SetTimer(w, BorPressTimer, BorPressMilliseconds, nullptr);
    return true;
}

// Reached from both the mouse button's release and the timer; whichever comes second finds pressed
// false and repaints nothing. Killing the timer first makes it fire once, as a window timer
// otherwise repeats.
void BorButton::end_press_look()
{
    KillTimer(window, BorPressTimer);
    if (!pressed)
        return;
    pressed = false;
    InvalidateRect(window, nullptr, FALSE);
}

// The first argument matters only to BorCheck. A static picture neither changes its look nor
// notifies the parent.
void BorButton::Press(bool, bool silent)
{
    if (staticFace)
        return;
    press_look_and_notify(silent);
}

// Press can end with this object deleted, so every case that calls it returns straight after
// without using a member.
LRESULT BorButton::HandleMessage(HWND w, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_SETFOCUS:
            focused = true;
            InvalidateRect(w, nullptr, FALSE);
            // Focus that came with the accelerator's key down (Alt and the
            // letter) presses the button; focus from Tab or a click does not.
            if (!DialogStarting && type != BorCheckType && accelerator && (GetKeyState(accelerator) & 0x8000))
                Press(true, false);
            return 0;
        case WM_KILLFOCUS:
            focused = false;
            InvalidateRect(w, nullptr, FALSE);
            return 0;
        case WM_ENABLE:
            enabled = wparam != 0;
            RedrawBehind(w);
            return 0;
        case WM_PAINT: Paint(w); return 0;
        case WM_SETFONT:
            font = reinterpret_cast<HFONT>(wparam);
            if (lparam)
                InvalidateRect(w, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(font);
        case WM_GETDLGCODE: return dialogCode;
        case BM_CLICK: Press(true, false); return 0;
        case WM_KEYDOWN:
            if (wparam == VK_SPACE) {
                Press(true, false);
                return 0;
            }
            break;
        case WM_KEYUP:
            if (wparam == VK_F1) {
                // Posted rather than sent, so this handler has finished before the parent acts on
                // the help command.
                PostMessage(parent, WM_COMMAND, MAKEWPARAM(HelpButtonId, 0), 0);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wparam == ' ')
                return 0; // pressed on the key's way down
            break;
        case WM_LBUTTONDOWN:
        // In a class that asks for double clicks, the second of two quick clicks arrives as this
        // message and would otherwise be lost.
        case WM_LBUTTONDBLCLK:
            // The focus comes first because Paint shows the pressed face only on a focused button.
            // Moving it runs other windows' handlers, hence the test that the object is still
            // there.
            SetFocus(w);
            if (BorObject(w) == this)
                Press(true, false);
            return 0;
        case WM_LBUTTONUP: end_press_look(); return 0;
        case WM_TIMER:
            if (wparam == BorPressTimer) {
                end_press_look();
                return 0;
            }
            break;
        // A radio button sends this to its neighbours to uncheck them. It is not silent, so the
        // parent gets a WM_COMMAND from each neighbour cleared, unless that one has the static
        // style.
        case WM_CLEAR: Press(false, false); return 0;
        case KindQueryMessage: return type;
        default: break;
    }
    return DefWindowProc(w, message, wparam, lparam);
}

// ---------------------------------------------------------------------------
// BorCheck.

void BorCheck::LoadBitmaps()
{
    // Both states are in one bitmap, so faces[1] and faces[2] are not loaded; Paint picks the half
    // by checked.
    faces[0] = LoadBitmap(nullptr, MAKEINTRESOURCE(radio ? kRadioBitmap : kCheckBitmap));
    faceCount = 1;
    dialogCode = radio ? DLGC_RADIOBUTTON : DLGC_BUTTON;
}

void BorCheck::Paint(HWND w)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client{};
    GetClientRect(w, &client);
    draw_bitmap(dc, faces[0], 0, 0, kCheckPicture, kCheckPicture, 0, checked ? kCheckPicture : 0);
    HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
    GetWindowText(w, ControlTextBuffer, sizeof ControlTextBuffer);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int text_x = kCheckPicture + kCheckTextGap;
    // Centres text lower than the picture: a height of 13 gives (16 - 13) / 2 = 1. Taller text
    // starts at the top.
    const int text_y = tm.tmHeight < kCheckPicture ? (kCheckPicture - tm.tmHeight) / 2 : 0;
    POINT old_origin{};
    SetViewportOrgEx(dc, text_x, text_y, &old_origin);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawControlText(dc, ControlTextBuffer, client.right - text_x, 0, enabled, keyboardCues);
    // The origin must be back before the focus frame is drawn, since its rectangle already
    // includes text_x and text_y.
    SetViewportOrgEx(dc, old_origin.x, old_origin.y, nullptr);
    if (focused && ControlTextBuffer[0]) {
        const int width =
            AcceleratorTextWidth(dc, ControlTextBuffer, static_cast<int>(sizeof ControlTextBuffer));
        // With a text 50 wide and 13 high at (20, 1) the frame runs from (18, 0) to (72, 15).
        const RECT frame{text_x - 2, text_y - 1, text_x + width + 2, text_y + tm.tmHeight + 1};
        const COLORREF old_text = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF old_back = SetBkColor(dc, RGB(192, 192, 192));
        if (HBRUSH brush = CheckFocusBrush())
            FrameRect(dc, &frame, brush);
        SetTextColor(dc, old_text);
        SetBkColor(dc, old_back);
    }
    if (old_font)
        SelectObject(dc, old_font);
    // The veil covers the picture only; the text was given the enabled state when it was drawn.
    if (!enabled)
        veil(dc, 0, 0, kCheckPicture, kCheckPicture);
    EndPaint(w, &ps);
}

// Changes the mark, then notifies as a button does. Off clears it, a radio button clears its group
// and then checks itself, and a check box toggles when the user presses it but takes the given
// value when silent.
void BorCheck::Press(bool on, bool silent)
{
    HWND w = window;
    if (!on) {
        checked = false;
    } else if (radio) {
        // The group: the neighbours on either side that are radio buttons too.
        HWND first = w, last = w;
        // The group is the unbroken run of radio buttons in window order, whatever their WS_GROUP
        // styles. For label, A, B, C, label a press on B finds first = A and last = C, so two
        // groups need some other control between them.
        for (HWND p = GetWindow(first, GW_HWNDPREV);
             p && SendMessage(p, KindQueryMessage, 0, 0) == BorRadioType; p = GetWindow(p, GW_HWNDPREV))
            first = p;
        for (HWND n = GetWindow(last, GW_HWNDNEXT);
             n && SendMessage(n, KindQueryMessage, 0, 0) == BorRadioType; n = GetWindow(n, GW_HWNDNEXT))
            last = n;
        for (HWND c = first; c;) {
            // Fetched before the message goes out, because the parent's handler may destroy c.
            HWND next = c == last ? nullptr : GetWindow(c, GW_HWNDNEXT);
            if (c != w)
                SendMessage(c, WM_CLEAR, 0, 0);
            c = next;
        }
        // Any of the notifications sent by the neighbours may have closed the dialog, and with it
        // this object.
        if (BorObject(w) != this)
            return;
        checked = true;
    } else {
        // On a checked box BM_SETCHECK with BST_CHECKED leaves the mark, while a click removes it.
        checked = silent ? on : !checked;
    }
    InvalidateRect(w, nullptr, FALSE);
    if (staticFace)
        return;
    // Must stay the last step, as the object may be gone when it returns.
    press_look_and_notify(silent);
}

LRESULT BorCheck::HandleMessage(HWND w, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case BM_GETCHECK: return checked ? BST_CHECKED : BST_UNCHECKED;
        // Silent, so this control sends the parent no WM_COMMAND. Values other than BST_CHECKED
        // uncheck.
        case BM_SETCHECK: Press(wparam == BST_CHECKED, true); return 0;
        case WM_UPDATEUISTATE:
            if (HIWORD(static_cast<DWORD>(wparam)) & UISF_HIDEACCEL) {
                // The low word is the action and the high word the flags it applies to. Clearing
                // UISF_HIDEACCEL turns the cues on and setting it turns them off; UIS_INITIALIZE
                // changes nothing here.
                const WORD action = LOWORD(static_cast<DWORD>(wparam));
                if (action == UIS_CLEAR || action == UIS_SET) {
                    keyboardCues = action == UIS_CLEAR;
                    InvalidateRect(w, nullptr, TRUE);
                }
            }
            // Passed on as well, so that Windows updates its own record of the window's state.
            return DefWindowProc(w, message, wparam, lparam);
        case WM_ENABLE:
            enabled = wparam != 0;
            InvalidateRect(w, nullptr, TRUE);
            RedrawBehind(w);
            return 0;
        // The shared handling of keys, mouse and focus then works on this class's own Paint and
        // Press.
        default: return BorButton::HandleMessage(w, message, wparam, lparam);
    }
}

// ---------------------------------------------------------------------------
// Window procedures.

namespace {
// With nothrow a lack of memory gives null, which RunBorObject turns into a failed WM_CREATE,
// instead of an exception passing through a window procedure.
BorButton* make_button() { return new (std::nothrow) BorButton(); }
BorButton* make_check() { return new (std::nothrow) BorCheck(false); }
BorButton* make_radio() { return new (std::nothrow) BorCheck(true); }
} // namespace

// The three procedures differ only in the maker they hand over, which is called at WM_CREATE
// alone; after that the object stored in the window decides the behaviour.
LRESULT BorBtnProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunBorObject(make_button, window, message, wparam, lparam);
}

LRESULT BorCheckProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunBorObject(make_check, window, message, wparam, lparam);
}

LRESULT BorRadioProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunBorObject(make_radio, window, message, wparam, lparam);
}
