// static_control.cpp: the "Static" class: text (left, centred or right,
// wrapped unless SS_LEFTNOWORDWRAP or SS_SIMPLE, "&" marks unless
// SS_NOPREFIX), filled and framed rectangles, etched lines, and owner-drawn
// statics. The mouse passes through it unless SS_NOTIFY asks for clicks.
#include "platform/controls.h"
#include "platform/keyboard_cues.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/sys_colours.h"

#include <string>

namespace platform {
namespace {
// Draws labels, rectangles, frames and etched lines, and answers the messages of such a control.
// StaticProc() allocates this state at WM_NCCREATE, keeps its pointer in the window's extra bytes
// at index 0 and frees it at WM_NCDESTROY, so the class needs room there for a pointer. WM_PAINT
// leads to paint(), which picks the drawing by the style's type bits and sends the text kinds to
// paint_text(). Messages that change the look only store the new value and invalidate the window.
struct StaticState {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, so callers test it before use.
StaticState* state_of(HWND window) { return reinterpret_cast<StaticState*>(GetWindowLongPtr(window, 0)); }
DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    // The brush belongs to this call and is deleted after use; leaving it would leak a GDI object
    // on each paint.
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void frame(HDC dc, const RECT& r, COLORREF colour) { DrawOutline(dc, r, colour); }

// Two outlines one pixel apart look like a groove, with the shadow drawn last so that it wins
// where they cross. For a horizontal line with rectangle (0,0,100,2), the highlight takes
// (1,1,100,2) and the shadow (0,0,99,1): a dark row above a light one.
void etch(HDC dc, const RECT& r)
{
    DrawOutline(dc, {r.left + 1, r.top + 1, r.right, r.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawOutline(dc, {r.left, r.top, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNSHADOW));
}

void paint_text(HWND window, HDC dc, const StaticState& s, const RECT& client, DWORD style)
{
    HBRUSH back = ControlColours(window, dc, WM_CTLCOLORSTATIC);
    // The background is filled even when there is no text, since WM_ERASEBKGND paints nothing and
    // an old caption would otherwise remain.
    FillRect(dc, &client, back);
    const int length = GetWindowTextLength(window);
    // GetWindowText writes a terminating zero, so five characters need a buffer of six; the resize
    // then cuts the zero off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowText(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    if (text.empty())
        return;
    // The type is a number in the low style bits, not a set of flags, so it is masked out and
    // compared whole.
    const DWORD kind = style & SS_TYPEMASK;
    UINT format = DT_EXPANDTABS;
    if (kind == SS_CENTER)
        format |= DT_CENTER | DT_WORDBREAK;
    else if (kind == SS_RIGHT)
        format |= DT_RIGHT | DT_WORDBREAK;
    else if (kind == SS_LEFT)
        format |= DT_LEFT | DT_WORDBREAK;
    else
        format |= DT_LEFT | DT_SINGLELINE;
    // With SS_NOPREFIX "&" is an ordinary character. Otherwise it marks the mnemonic, and
    // DT_HIDEPREFIX drops only the underline while keyboard cues are hidden.
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    else if (HidesMnemonics(window))
        format |= DT_HIDEPREFIX;
    // DrawText centres vertically only on a single line, so word breaking has to be taken out
    // again.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    SelectObject(dc, ControlFont(s.font));
    SetBkMode(dc, TRANSPARENT);
    RECT r = client;
    // This comes after ControlColours(), so the grey of a disabled control replaces a text colour
    // chosen there.
    if (!IsWindowEnabled(window))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), -1, &r, format);
}

void paint(HWND window, HDC dc)
{
    StaticState* s = state_of(window);
    if (!s)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const DWORD style = style_of(window);
    // The font, colours and background mode set while painting, also by a parent drawing for its
    // owner-drawn static, are undone by RestoreDC() at the end.
    const int saved = SaveDC(dc);
    switch (style & SS_TYPEMASK) {
        case SS_BLACKRECT: fill(dc, client, GetSysColor(COLOR_3DDKSHADOW)); break;
        case SS_GRAYRECT: fill(dc, client, GetSysColor(COLOR_BTNSHADOW)); break;
        case SS_WHITERECT: fill(dc, client, GetSysColor(COLOR_BTNHIGHLIGHT)); break;
        case SS_BLACKFRAME: frame(dc, client, GetSysColor(COLOR_3DDKSHADOW)); break;
        case SS_GRAYFRAME: frame(dc, client, GetSysColor(COLOR_BTNSHADOW)); break;
        case SS_WHITEFRAME: frame(dc, client, GetSysColor(COLOR_BTNHIGHLIGHT)); break;
        case SS_ETCHEDFRAME: etch(dc, client); break;
        // Only a strip two pixels thick at the top is used, one for each row of the groove,
        // however tall the control is.
        case SS_ETCHEDHORZ: etch(dc, {client.left, client.top, client.right, client.top + 2}); break;
        case SS_ETCHEDVERT: etch(dc, {client.left, client.top, client.left + 2, client.bottom}); break;
        case SS_OWNERDRAW: {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = IsWindowEnabled(window) ? 0 : ODS_DISABLED;
            dis.hwndItem = window;
            dis.hDC = dc;
            dis.rcItem = client;
            // SendMessage returns only when the parent has drawn, so passing the address of a
            // local structure is fine. Without a parent nothing is drawn.
            if (HWND parent = GetParent(window))
                SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID),
                            reinterpret_cast<LPARAM>(&dis));
            break;
        }
        case SS_ICON:
        case SS_BITMAP: FillRect(dc, &client, ControlColours(window, dc, WM_CTLCOLORSTATIC)); break;
        default: paint_text(window, dc, *s, client, style); break;
    }
    RestoreDC(dc, saved);
}
} // namespace

LRESULT StaticProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The state must exist before other messages need it, so this is handled ahead of the null
    // test below.
    if (message == WM_NCCREATE) {
        SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(new StaticState));
        return DefWindowProc(window, message, wparam, lparam);
    }
    StaticState* s = state_of(window);
    if (message == WM_NCDESTROY) {
        // The pointer is cleared before the delete, so a message arriving during or after
        // DefWindowProc() finds null instead of freed memory.
        SetWindowLongPtr(window, 0, 0);
        delete s;
        return DefWindowProc(window, message, wparam, lparam);
    }
    // Windows can receive messages, such as WM_GETMINMAXINFO, before WM_NCCREATE; these get the
    // default handling.
    if (!s)
        return DefWindowProc(window, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(window, &ps)) {
                paint(window, dc);
                EndPaint(window, &ps);
            }
            return 0;
        }
        // Saying the background is erased avoids a flash between erasing and painting.
        case WM_ERASEBKGND: return 1;
        case WM_NCHITTEST:
            if (!(style_of(window) & SS_NOTIFY))
                return HTTRANSPARENT;
            break;
        case WM_LBUTTONDOWN:
            // Tested again because a button message can be sent straight to the control without a
            // hit test.
            if (style_of(window) & SS_NOTIFY)
                NotifyParent(window, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (style_of(window) & SS_NOTIFY)
                NotifyParent(window, STN_DBLCLK);
            return 0;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_SETFONT:
            // The font stays the property of whoever set it; it is not deleted with the state. A
            // nonzero lparam asks for an immediate redraw.
            s->font = reinterpret_cast<HFONT>(wparam);
            if (lparam)
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
        case WM_SETTEXT: {
            // The default procedure stores the text first; paint_text() later reads it back with
            // GetWindowText().
            const LRESULT answer = DefWindowProc(window, message, wparam, lparam);
            InvalidateRect(window, nullptr, TRUE);
            return answer;
        }
        case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
        case STM_SETICON: {
            // The previous icon is returned, as the message requires, so the sender can destroy
            // it; this control never does.
            const HICON old = s->icon;
            s->icon = reinterpret_cast<HICON>(wparam);
            InvalidateRect(window, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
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
