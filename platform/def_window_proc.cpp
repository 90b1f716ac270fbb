// def_window_proc.cpp: the default handling of every message a window
// procedure passes on. Drawing of the frame and the background belongs to the
// drawing and non-client layers; here the window's state is kept right.
#include "platform/window_kernel.h"

#include "platform/backend.h"
#include "platform/gdi_window.h"
#include "platform/keyboard_cues.h"
#include "platform/menu_loop.h"
#include "platform/nonclient.h"
#include "platform/painting.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {
LRESULT copy_text(const std::string& text, WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return static_cast<LRESULT>(length);
}

} // namespace

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    Window* w = FindWindowRecord(window);
    if (!w)
        return 0;
    // The menus' share (platform/menu_loop.h) and the frame's
    // (platform/nonclient.h) come first.
    if (!w->is_desktop) {
        // Alt shows the mnemonics of the window's tree.
        if (message == WM_SYSKEYDOWN && wparam == static_cast<WPARAM>(VK_MENU) &&
            (w->ui_state & UISF_HIDEACCEL))
            SendMessage(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
        if (!FindWindowRecord(window))
            return 0;
        if (auto answer = MenuDefault(window, message, wparam, lparam))
            return *answer;
        if (!FindWindowRecord(window))
            return 0;
        if (auto answer = NonClientDefault(window, message, wparam, lparam))
            return *answer;
    }
    if (!(w = FindWindowRecord(window)))
        return 0;
    switch (message) {
        case WM_NCCREATE:
            // The window's title is set here, as on Windows: a procedure that
            // answers WM_NCCREATE itself starts without one.
            if (auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
                cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                w->text = cs->lpszName;
            return TRUE;
        case WM_NCCALCSIZE:
            if (!wparam && lparam) {
                auto* rect = reinterpret_cast<RECT*>(lparam);
                *rect = DefaultClientRect(*rect, w->style, w->ex_style, IsTopLevel(*w) && w->menu);
            } else if (lparam) {
                auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                params->rgrc[0] =
                    DefaultClientRect(params->rgrc[0], w->style, w->ex_style, IsTopLevel(*w) && w->menu);
            }
            return 0;
        // The frame's share answers these for every window but the desktop,
        // which is all client area and shows no cursor of its own.
        case WM_NCHITTEST: return HTCLIENT;
        case WM_SETCURSOR: return FALSE;
        case WM_SETTEXT:
            w->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
            if (IsTopLevel(*w))
                CurrentBackend().window_changed(window);
            return TRUE;
        case WM_GETTEXT: return copy_text(w->text, wparam, lparam);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_SETICON: {
            HICON& slot = wparam == ICON_BIG ? w->big_icon : w->small_icon;
            HICON old = slot;
            slot = reinterpret_cast<HICON>(lparam);
            if (old != slot)
                RedrawIconPlaces(window);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON:
            if (wparam == ICON_BIG)
                return reinterpret_cast<LRESULT>(w->big_icon);
            if (wparam == ICON_SMALL2 && !w->small_icon)
                return reinterpret_cast<LRESULT>(w->big_icon);
            return reinterpret_cast<LRESULT>(w->small_icon);
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_PAINT: {
            // A window that paints nothing still validates its update region,
            // and its background is erased on the way.
            PAINTSTRUCT paint;
            if (BeginPaint(window, &paint))
                EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: return EraseWindowBackground(window, reinterpret_cast<HDC>(wparam));
        case WM_MOUSEACTIVATE:
            if (w->style & WS_CHILD) {
                if (LRESULT answer = SendMessage(w->parent, WM_MOUSEACTIVATE, wparam, lparam))
                    return answer;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            if (LOWORD(wparam) != WA_INACTIVE && !(w->style & WS_MINIMIZE))
                SetFocus(window);
            return 0;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
            if (!pos)
                return 0;
            const RECT client = w->client;
            if (!(pos->flags & SWP_NOMOVE)) {
                const POINT origin =
                    (w->style & WS_CHILD) ? POINT{client.left, client.top} : ClientOriginOnScreen(*w);
                SendMessage(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
            }
            if (!(pos->flags & SWP_NOSIZE) && FindWindowRecord(window)) {
                const WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                                    : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                               : SIZE_RESTORED;
                SendMessage(window, WM_SIZE, kind,
                            MAKELPARAM(client.right - client.left, client.bottom - client.top));
            }
            return 0;
        }
        case WM_CANCELMODE:
            if (GetCapture() == window)
                ReleaseCapture();
            return 0;
        case WM_SYSCOMMAND:
            switch (wparam & 0xFFF0) {
                case SC_CLOSE: SendMessage(window, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
                case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
                default: break;
            }
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_CONTEXTMENU:
            // Passed up to the parent, as on Windows.
            if (w->style & WS_CHILD)
                return SendMessage(w->parent, message, wparam, lparam);
            return 0;
        case WM_CHANGEUISTATE:
        case WM_UPDATEUISTATE:
        case WM_QUERYUISTATE: return KeyboardCuesDefault(window, message, wparam);
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM: return -1; // the list box acts on the key itself
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
        case WM_NCACTIVATE: return TRUE;
        default: return 0;
    }
}
