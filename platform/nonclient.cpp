// nonclient.cpp: hit testing of frames, the default handling of the
// non-client messages, the cursor over each part, and what a press does:
// caption boxes act when released over them, the caption moves the window,
// edges size it, scroll bars scroll it, the system-menu box opens its menu.
#include "platform/nonclient.h"

#include "platform/backend.h"
#include "platform/cursors.h"
#include "platform/mouse_follow.h"
#include "platform/nonclient_state.h"
#include "platform/scrollbar.h"
#include "platform/system_menu.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {
// Finds which part of a window's frame lies under a point and carries out the default action for
// it. A press goes from NonClientDefault to button_down, which sends a WM_SYSCOMMAND for moving,
// sizing and the system menu, so the window procedure sees the command before system_command acts
// on it. Drags run inside FollowMouse, where other handlers run too, so windows are checked again
// afterwards. The pressed and active flags sit in one table keyed by window, and the frame is
// painted again when they are set. An empty optional means the message was not dealt with here.
std::map<HWND, NonClientState>& state_table()
{
    static std::map<HWND, NonClientState> table;
    return table;
}

// The frame layout is measured from the window's own top left: with the window at x = 100, screen
// x = 130 becomes 30.
POINT to_window(HWND window, POINT screen)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    return {screen.x - outer.left, screen.y - outer.top};
}

bool sizable(const Window& w)
{
    return (w.style & WS_THICKFRAME) && !(w.style & (WS_MAXIMIZE | WS_MINIMIZE));
}

// The edge or corner of a sizing frame under a window point, HTNOWHERE elsewhere.
LRESULT sizing_edge(const FrameLayout& f, POINT p)
{
    const int b = f.border;
    // A corner reaches along each edge by a caption's height, well past the border. In a 200 by
    // 200 window with a border of 4 and a caption of 20, (2, 15) is the top left corner while (2,
    // 30) is the left edge.
    const int corner = GetSystemMetrics(SM_CYCAPTION);
    const bool left = p.x < b, right = p.x >= f.window.right - b;
    const bool top = p.y < b, bottom = p.y >= f.window.bottom - b;
    const bool near_left = p.x < corner, near_right = p.x >= f.window.right - corner;
    const bool near_top = p.y < corner, near_bottom = p.y >= f.window.bottom - corner;
    // Corners are tested before plain edges, since a corner point also lies on an edge and would
    // otherwise be reported as one.
    if ((top && near_left) || (left && near_top))
        return HTTOPLEFT;
    if ((top && near_right) || (right && near_top))
        return HTTOPRIGHT;
    if ((bottom && near_left) || (left && near_bottom))
        return HTBOTTOMLEFT;
    if ((bottom && near_right) || (right && near_bottom))
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    return HTNOWHERE;
}

WPARAM command_of(LRESULT hit, const Window& w)
{
    switch (hit) {
        case HTCLOSE: return SC_CLOSE;
        case HTMINBUTTON: return SC_MINIMIZE;
        case HTMAXBUTTON: return (w.style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
        default: return 0;
    }
}

// A caption box acts only when the button is released over it; it looks
// pressed while the mouse stays on it.
void press_caption_box(HWND window, LRESULT hit)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || (hit == HTCLOSE && (w->window_class->style & CS_NOCLOSE)))
        return;
    // A greyed box (shown because the window has the other one) does nothing.
    if ((hit == HTMAXBUTTON && !(w->style & WS_MAXIMIZEBOX)) ||
        (hit == HTMINBUTTON && !(w->style & WS_MINIMIZEBOX)))
        return;
    // The state is fetched again on each call because the table can change while the mouse is
    // followed, and the frame is painted only when the look changes, not on each mouse move.
    auto set_pressed = [window, hit](bool down) {
        NonClientState& s = NonClientStateOf(window);
        const LRESULT want = down ? hit : HTNOWHERE;
        if (s.pressed != want) {
            s.pressed = want;
            PaintNonClient(window);
        }
    };
    set_pressed(true);
    // Starts true because the press was on the box. FollowMouse reports the release point as well,
    // so the last value tells whether the button came up over it.
    bool over = true;
    const FollowEnd end = FollowMouse(window, [&](POINT screen) {
        over = NonClientHitTest(window, screen) == hit;
        set_pressed(over);
    });
    if (!IsWindow(window))
        return;
    set_pressed(false);
    // The window is looked up again because its style decides the command: the maximize box gives
    // SC_RESTORE or SC_MAXIMIZE by the state at release, not at the press.
    if (end == FollowEnd::Released && over)
        if (Window* again = FindOrdinaryWindow(window))
            SendMessage(window, WM_SYSCOMMAND, command_of(hit, *again), 0);
}

struct Limits {
    POINT min_size;
    POINT max_size;
};

Limits limits_of(HWND window)
{
    MINMAXINFO info{};
    // The defaults are filled in before the window is asked, so a procedure that ignores the
    // message still leaves usable limits. On a screen 1920 wide the largest width is 7680.
    info.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    info.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) * 4, GetSystemMetrics(SM_CYSCREEN) * 4};
    SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return {info.ptMinTrackSize, info.ptMaxTrackSize};
}

// Moves (hit HTCAPTION) or sizes (an edge or corner) the window with the mouse.
void drag_frame(HWND window, LRESULT hit, POINT start)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w || (w->style & WS_MAXIMIZE))
        return;
    // Each step is worked out from this rectangle and the whole distance from the start, so
    // clamping and rounding never add up, and a cancelled drag can return to it. Only differences
    // of screen points are applied, so the two coordinate systems do not clash.
    const RECT original = w->rect; // parent client coordinates
    const Limits limits = limits_of(window);
    const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    // The grow box counts as both right and bottom, so it sizes like the bottom right corner.
    const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    auto place = [&](const RECT& r, UINT flags) {
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     flags | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
    const FollowEnd end = FollowMouse(window, [&](POINT p) {
        const int dx = p.x - start.x, dy = p.y - start.y;
        RECT r = original;
        if (hit == HTCAPTION) {
            OffsetRect(&r, dx, dy);
            place(r, SWP_NOSIZE);
            return;
        }
        const auto clamp_size = [](int size, LONG low, LONG high) {
            // std::clamp requires low not to exceed high, and a window may answer WM_GETMINMAXINFO
            // with a maximum under its minimum. The minimum then wins: low 200 and high 100 give
            // 200.
            return std::clamp<int>(size, low, std::max(low, high));
        };
        // The clamp is on the width and the opposite edge stays fixed, so the window stops instead
        // of being pushed along. With left 100, right 400, dx 250 and a minimum of 120, the wanted
        // width of 50 becomes 120 and left stops at 280.
        if (left)
            r.left = r.right - clamp_size(r.right - (r.left + dx), limits.min_size.x, limits.max_size.x);
        if (right)
            r.right = r.left + clamp_size(r.right + dx - r.left, limits.min_size.x, limits.max_size.x);
        if (top)
            r.top = r.bottom - clamp_size(r.bottom - (r.top + dy), limits.min_size.y, limits.max_size.y);
        if (bottom)
            r.bottom = r.top + clamp_size(r.bottom + dy - r.top, limits.min_size.y, limits.max_size.y);
        place(r, 0);
    });
    // Only Escape restores the old place; when the capture is lost the window stays where the drag
    // had brought it.
    if (end == FollowEnd::Cancelled && IsWindow(window))
        place(original, 0);
    // Pairs with WM_ENTERSIZEMOVE however the drag ended, as long as the window still exists.
    if (IsWindow(window))
        SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
}

HCURSOR cursor_for(LRESULT hit, const Window& w)
{
    switch (hit) {
        case HTLEFT:
        case HTRIGHT: return SystemCursorHandle(SystemCursor::SizeWE);
        case HTTOP:
        case HTBOTTOM: return SystemCursorHandle(SystemCursor::SizeNS);
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: return SystemCursorHandle(SystemCursor::SizeNWSE);
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: return SystemCursorHandle(SystemCursor::SizeNESW);
        case HTGROWBOX:
            return sizable(w) ? SystemCursorHandle(SystemCursor::SizeNWSE)
                              : SystemCursorHandle(SystemCursor::Arrow);
        default: return SystemCursorHandle(SystemCursor::Arrow);
    }
}

LRESULT set_cursor(HWND window, WPARAM wparam, LPARAM lparam)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    // A parent may choose the cursor over its children first.
    if ((w->style & WS_CHILD) && SendMessage(w->parent, WM_SETCURSOR, wparam, lparam))
        return TRUE;
    // The parent's handler may have destroyed this window, so the earlier pointer cannot be used.
    if (!(w = FindOrdinaryWindow(window)))
        return FALSE;
    // The hit code is a signed 16-bit value: HTERROR is -2 and arrives as 0xFFFE, which would not
    // compare equal without the cast.
    const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lparam)));
    if (hit == HTCLIENT) {
        // With no class cursor the answer is FALSE and the cursor is left as it is.
        if (!w->window_class->cursor)
            return FALSE;
        SetCursor(w->window_class->cursor);
        return TRUE;
    }
    if (hit == HTERROR || hit == HTNOWHERE)
        return FALSE;
    SetCursor(cursor_for(hit, *w));
    return TRUE;
}

LRESULT button_down(HWND window, WPARAM hit, LPARAM lparam)
{
    const POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (static_cast<LRESULT>(hit)) {
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON: press_caption_box(window, static_cast<LRESULT>(hit)); break;
        case HTSYSMENU: SendMessage(window, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lparam); break;
        // The low four bits of a system command are free for details, so the hit code is added
        // there; system_command masks it off again.
        case HTCAPTION: SendMessage(window, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lparam); break;
        case HTVSCROLL: TrackScrollBar(window, SB_VERT, screen); break;
        case HTHSCROLL: TrackScrollBar(window, SB_HORZ, screen); break;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
        case HTGROWBOX:
            // The sizing commands carry the edge as 1 (left) to 8 (bottom right).
            SendMessage(window, WM_SYSCOMMAND, SC_SIZE + (hit == HTGROWBOX ? 8 : hit - HTLEFT + 1), lparam);
            break;
        default: break;
    }
    return 0;
}

std::optional<LRESULT> system_command(HWND window, WPARAM wparam, LPARAM lparam)
{
    // Drops the detail in the low four bits, so that SC_MOVE + HTCAPTION, 0xF012, is recognised as
    // SC_MOVE, 0xF010.
    const WPARAM command = wparam & 0xFFF0;
    const POINT screen{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (command) {
        case SC_MOVE: drag_frame(window, HTCAPTION, screen); return 0;
        case SC_SIZE: {
            // The order must match the numbers button_down sends: HTBOTTOMRIGHT is 17 and HTLEFT
            // 10, so it sends 8, and edges[7] gives HTBOTTOMRIGHT back.
            static constexpr LRESULT edges[] = {HTLEFT,     HTRIGHT,  HTTOP,        HTTOPLEFT,
                                                HTTOPRIGHT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
            const WPARAM edge = wparam & 0x0F;
            if (edge >= 1 && edge <= 8)
                drag_frame(window, edges[edge - 1], screen);
            return 0;
        }
        case SC_MOUSEMENU:
        case SC_KEYMENU:
            if (command == SC_KEYMENU && (lparam & 0xFF) != ' ')
                return std::nullopt; // the menu bar's keys belong to the menu layer
            ShowSystemMenu(window);
            return 0;
        case SC_CLOSE:
            // For a class without a close command the message is swallowed here; otherwise it is
            // left to the caller.
            if (Window* w = FindOrdinaryWindow(window); w && (w->window_class->style & CS_NOCLOSE))
                return 0;
            return std::nullopt;
        default: return std::nullopt;
    }
}
} // namespace

NonClientState& NonClientStateOf(HWND window)
{
    auto& table = state_table();
    // A handle that is no window gets a shared blank state, reset on each call, so callers can
    // write to it without adding a table entry. Nothing written there lasts.
    if (!IsWindow(window)) {
        static NonClientState scratch;
        scratch = {};
        return scratch;
    }
    // Entries of destroyed windows are swept out only once the table has grown past 64. References
    // to the entries that stay remain valid, as std::map does not move them.
    if (table.size() > 64)
        std::erase_if(table, [](const auto& entry) { return !IsWindow(entry.first); });
    return table[window];
}

LRESULT NonClientHitTest(HWND window, POINT screen)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return HTNOWHERE;
    const FrameLayout f = LayoutFrame(window);
    const POINT p = to_window(window, screen);
    if (!PtInRect(&f.window, p))
        return HTNOWHERE;
    // The client area is tested first, so the frame parts below are considered only for points
    // outside it.
    if (PtInRect(&f.client, p))
        return HTCLIENT;
    const RECT vbar = WindowScrollBarRect(window, SB_VERT), hbar = WindowScrollBarRect(window, SB_HORZ);
    if (PtInRect(&vbar, p))
        return HTVSCROLL;
    if (PtInRect(&hbar, p))
        return HTHSCROLL;
    const RECT corner = ScrollBarCornerRect(window);
    if (PtInRect(&corner, p))
        return sizable(*w) ? HTGROWBOX : HTBORDER;
    // Sizing edges come before the caption, so where the two overlap the press sizes the window
    // instead of moving it.
    if (sizable(*w))
        if (const LRESULT edge = sizing_edge(f, p); edge != HTNOWHERE)
            return edge;
    if (PtInRect(&f.caption, p)) {
        // The boxes lie within the caption, so they are tried before it is reported as a whole.
        if (PtInRect(&f.close, p))
            return HTCLOSE;
        if (PtInRect(&f.maximize, p))
            return HTMAXBUTTON;
        if (PtInRect(&f.minimize, p))
            return HTMINBUTTON;
        if (PtInRect(&f.system_menu, p))
            return HTSYSMENU;
        return HTCAPTION;
    }
    if (PtInRect(&f.menu_bar, p))
        return HTMENU;
    return HTBORDER;
}

void BeforeClientPaint(HWND window, const RECT& update)
{
    PaintNonClient(window);
    Window* w = FindOrdinaryWindow(window);
    if (!w || (w->style & WS_CLIPCHILDREN) || IsRectEmpty(&update))
        return;
    // Painting this window may cover the frames of children it does not clip;
    // those whose client area the update misses would never paint again.
    const std::vector<HWND> children = w->children;
    for (HWND child : children) {
        Window* c = FindOrdinaryWindow(child);
        // Equal window and client rectangles mean the child has no frame that could have been
        // covered.
        if (!c || !(c->style & WS_VISIBLE) || EqualRect(&c->rect, &c->client))
            continue;
        RECT over;
        // Only children whose frame is touched and whose client area is missed go on. With a
        // window from x = 10 to 110 and a client from 14 to 106, an update ending at x = 12 is
        // such a case.
        if (!IntersectRect(&over, &c->rect, &update) || IntersectRect(&over, &c->client, &update))
            continue;
        // The empty rectangle adds nothing to the child's update area; RDW_INTERNALPAINT is what
        // asks for a WM_PAINT all the same.
        const RECT nothing{0, 0, 0, 0};
        RedrawWindow(child, &nothing, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_NOCHILDREN);
    }
}

std::optional<LRESULT> NonClientDefault(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_NCHITTEST: return NonClientHitTest(window, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        case WM_NCPAINT: PaintNonClient(window); return 0;
        case WM_NCACTIVATE:
            NonClientStateOf(window).active = wparam != 0;
            PaintNonClient(window);
            return TRUE;
        case WM_SETTEXT: {
            Window* w = FindOrdinaryWindow(window);
            if (!w)
                return 0;
            // A null pointer sets an empty title. The text is copied into the window, so the
            // caller's buffer need not outlive the message.
            w->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
            if (IsTopLevel(*w))
                CurrentBackend().window_changed(window);
            PaintNonClient(window);
            return TRUE;
        }
        case WM_WINDOWPOSCHANGED:
            // The frame is drawn again at a new size or place (a window's
            // pixels do not move with it); the default handling goes on to
            // send WM_MOVE and WM_SIZE.
            if (auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
                pos &&
                (!(pos->flags & SWP_NOSIZE) || !(pos->flags & SWP_NOMOVE) || (pos->flags & SWP_FRAMECHANGED)))
                PaintNonClient(window);
            return std::nullopt;
        case WM_SETCURSOR: return set_cursor(window, wparam, lparam);
        case WM_NCLBUTTONDOWN: return button_down(window, wparam, lparam);
        case WM_SYSCOMMAND: return system_command(window, wparam, lparam);
        case WM_SYSKEYDOWN:
            // Bit 29 of lParam is set while Alt is down. The close is posted, not sent, so this
            // key message is finished before the window starts to close.
            if (wparam == static_cast<WPARAM>(VK_F4) && (lparam & (LPARAM{1} << 29))) {
                // Alt+F4 closes the top-level window that has the key.
                if (HWND root = RootWindow(window))
                    PostMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
                return 0;
            }
            // Alt+Space is passed on with a space in lParam, the one SC_KEYMENU key that
            // system_command answers with the system menu.
            if (wparam == static_cast<WPARAM>(VK_SPACE) && (lparam & (LPARAM{1} << 29))) {
                if (HWND root = RootWindow(window))
                    SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, ' ');
                return 0;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

} // namespace platform
