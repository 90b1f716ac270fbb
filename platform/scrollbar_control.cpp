// scrollbar_control.cpp: the "SCROLLBAR" control: a window that is all bar,
// vertical with SBS_VERT, telling its parent WM_HSCROLL or WM_VSCROLL with
// its own handle in lParam. It answers the arrow keys when it has the focus.
#include "platform/scrollbar.h"

#include "platform/gdi.h"
#include "platform/gdi_window.h"

namespace platform {
namespace {
void paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(window, &client);
    if (ScrollBarState* s = FindScrollBarState(window, SB_CTL))
        DrawScrollBar(dc, client, (GetWindowLong(window, GWL_STYLE) & SBS_VERT) != 0, *s,
                      IsWindowEnabled(window) && s->disabled_arrows != ESB_DISABLE_BOTH, s->pressed);
    EndPaint(window, &ps);
}

// The keys of a focused bar scroll as the mouse would; the release ends it.
void key(HWND window, WPARAM vk, bool down)
{
    const bool vertical = (GetWindowLong(window, GWL_STYLE) & SBS_VERT) != 0;
    int code = -1;
    switch (vk) {
        case VK_UP: code = vertical ? SB_LINEUP : -1; break;
        case VK_DOWN: code = vertical ? SB_LINEDOWN : -1; break;
        case VK_LEFT: code = vertical ? -1 : SB_LINELEFT; break;
        case VK_RIGHT: code = vertical ? -1 : SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
    }
    if (code < 0)
        return;
    SendMessage(GetParent(window), vertical ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(down ? code : SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(window));
}
} // namespace

LRESULT ScrollBarControlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_PAINT: paint(window); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
            ClientToScreen(window, &p);
            TrackScrollBar(window, SB_CTL, p);
            return 0;
        }
        case WM_KEYDOWN: key(window, wparam, true); return 0;
        case WM_KEYUP: key(window, wparam, false); return 0;
        case WM_ENABLE: InvalidateRect(window, nullptr, FALSE); return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case SBM_SETPOS:
        case SBM_GETPOS:
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW:
        case SBM_GETRANGE:
        case SBM_ENABLE_ARROWS:
        case SBM_SETSCROLLINFO:
        case SBM_GETSCROLLINFO: return ScrollBarMessage(window, message, wparam, lparam);
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}

} // namespace platform
