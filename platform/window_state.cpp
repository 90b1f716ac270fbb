// window_state.cpp: visibility, enabled state, activation, keyboard focus and
// mouse capture, with the notices Windows sends on each change.
#include "platform/window_kernel.h"

#include "platform/backend.h"

namespace platform {

// Activation moves between top-level windows: the old one hears WM_NCACTIVATE
// and WM_ACTIVATE (inactive), then the new one WM_ACTIVATEAPP (when the
// program had no active window), WM_NCACTIVATE and WM_ACTIVATE, whose default
// handling gives it the focus.
void ActivateWindow(HWND window, WORD how)
{
    KernelState& kernel = Kernel();
    // Activation belongs to top-level windows, so a child is replaced by the top-level window
    // above it; null passes through and asks for no active window at all.
    if (window)
        window = RootWindow(window);
    const HWND old = kernel.active;
    if (old == window)
        return;
    // The old handle may name a window that is already gone, in which case there is nobody to
    // tell.
    if (old && FindWindowRecord(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
        // Sent just when nothing takes over; a switch between two windows of the program sends no
        // WM_ACTIVATEAPP.
        if (!window)
            SendMessage(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    // The handlers above run program code that may destroy the new window, so its record is looked
    // up again before it is stored as active.
    kernel.active = window && FindWindowRecord(window) ? window : nullptr;
    if (!kernel.active) {
        if (kernel.focus) {
            const HWND lost = kernel.focus;
            // Cleared before the message, so that a handler calling GetFocus already sees no
            // focus.
            kernel.focus = nullptr;
            SendMessage(lost, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    // Bring it to the top of the top-level windows.
    if (Window* desktop = FindWindowRecord(kernel.desktop)) {
        // The front of the list is the top of the z-order; erasing the handle first keeps it from
        // standing in the list twice.
        std::erase(desktop->children, window);
        desktop->children.insert(desktop->children.begin(), window);
    }
    if (!old)
        SendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
    SendMessage(window, WM_NCACTIVATE, TRUE, 0);
    Window* w = FindWindowRecord(window);
    // The high word of WM_ACTIVATE's wParam tells the window whether it is minimised.
    const bool minimized = w && (w->style & WS_MINIMIZE);
    SendMessage(window, WM_ACTIVATE, MAKEWPARAM(how, minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
    // A focus left in another top-level window does not stay there.
    if (kernel.active == window && kernel.focus && RootWindow(kernel.focus) != window) {
        // The test comes after WM_ACTIVATE because its handler may have moved the focus itself, or
        // activated yet another window, whose focus must then be left alone.
        const HWND lost = kernel.focus;
        kernel.focus = nullptr;
        SendMessage(lost, WM_KILLFOCUS, 0, 0);
    }
    CurrentBackend().window_changed(window);
}

// The window that becomes active when this one leaves: its owner when that can
// take it, else the topmost other visible, enabled top-level window.
void ActivateSomeOtherWindow(HWND leaving)
{
    KernelState& kernel = Kernel();
    Window* w = FindWindowRecord(leaving);
    HWND next = nullptr;
    // An owner inside the leaving window's own subtree would go away with it, so it is passed
    // over.
    if (w && w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner) &&
        !IsInSubtree(w->owner, leaving))
        next = w->owner;
    if (!next) {
        if (Window* desktop = FindWindowRecord(kernel.desktop)) {
            for (HWND other : desktop->children) {
                Window* o = FindWindowRecord(other);
                // The list runs from the top down, so the first window that passes is the topmost.
                // One being destroyed is skipped although it still has a record.
                if (other != leaving && o && !o->destroying && (o->style & WS_VISIBLE) &&
                    !(o->style & WS_DISABLED) && !(o->ex_style & WS_EX_NOACTIVATE)) {
                    next = other;
                    break;
                }
            }
        }
    }
    // Without a candidate this passes null, which deactivates the old window and drops the focus.
    ActivateWindow(next, WA_ACTIVE);
}

} // namespace platform

using namespace platform;

namespace {
// SW_MINIMIZE, SW_SHOWMINNOACTIVE, SW_SHOWNOACTIVATE and SW_SHOWNA are left out, so ShowWindow
// carries them out without activating. SW_MAXIMIZE has the same value as SW_SHOWMAXIMIZED and
// therefore counts.
bool activating_command(int command)
{
    return command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT ||
           command == SW_SHOWMAXIMIZED || command == SW_RESTORE || command == SW_SHOWMINIMIZED;
}

// Moves and sizes a window to a rectangle in its parent's client
// coordinates, keeping the z-order and activation.
void place(HWND window, const RECT& rect)
{
    // SetWindowPos wants a size, not a far corner: {10, 20, 110, 70} becomes position 10, 20 and
    // size 100 by 50.
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

// Works in three stages: placement, then visibility, then activation. Messages sent in between can
// destroy the window, so the record is looked up again after them. The result is whether the
// window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND window, int command)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    KernelState& kernel = Kernel();
    const bool was_visible = (w->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;

    // Minimise, maximise and restore change the placement first.
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
        if (!(w->style & WS_MINIMIZE)) {
            // A maximised window's rectangle is not its normal one; the normal one was saved when
            // it was maximised and must not be overwritten, or a later restore would keep the
            // maximised size.
            if (!(w->style & WS_MAXIMIZE))
                w->normal_rect = w->rect;
            // The two state bits exclude each other, so setting one clears the other.
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            const int width = GetSystemMetrics(SM_CXMIN), height = GetSystemMetrics(SM_CYMIN);
            place(window, {w->rect.left, w->rect.top, w->rect.left + width, w->rect.top + height});
        }
    } else if (command == SW_MAXIMIZE) {
        if (!(w->style & WS_MAXIMIZE)) {
            if (!(w->style & WS_MINIMIZE))
                w->normal_rect = w->rect;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            RECT area;
            // A child fills its parent's client area, moved to the origin because child positions
            // count from there: a client rectangle {4, 23, 204, 123} gives {0, 0, 200, 100}. A
            // top-level window fills the screen.
            if (Window* parent = FindWindowRecord(w->parent); parent && !parent->is_desktop)
                area = {0, 0, parent->client.right - parent->client.left,
                        parent->client.bottom - parent->client.top};
            else
                area = CurrentBackend().screen_rect();
            // The window may choose its maximised place and size (a document
            // window keeps its frame outside its parent's client area).
            MINMAXINFO info{};
            info.ptMaxPosition = {area.left, area.top};
            info.ptMaxSize = {area.right - area.left, area.bottom - area.top};
            info.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
            info.ptMaxTrackSize = info.ptMaxSize;
            // The structure is filled with defaults first, so a handler that leaves it alone gets
            // the whole area.
            SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            if (!FindOrdinaryWindow(window))
                return FALSE;
            // Turns the position and size back into the corner form that place expects.
            place(window, {info.ptMaxPosition.x, info.ptMaxPosition.y,
                           info.ptMaxPosition.x + info.ptMaxSize.x, info.ptMaxPosition.y + info.ptMaxSize.y});
        }
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            // The state bits go before the move, so that messages sent by it find the window in
            // its normal state.
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            place(window, w->normal_rect);
        }
    }
    if (!(w = FindOrdinaryWindow(window)))
        return FALSE;

    // A window already in the wanted state gets no WM_SHOWWINDOW and no repaint, though it may
    // still be activated below.
    if (show != was_visible) {
        SendMessage(window, WM_SHOWWINDOW, show, 0);
        if (!(w = FindOrdinaryWindow(window)))
            return was_visible;
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateWindowArea(window, nullptr, true, true);
        } else {
            // The bit is cleared before the parent is invalidated and another window is chosen, so
            // both steps see this window as hidden.
            w->style &= ~WS_VISIBLE;
            RECT area = w->rect;
            InvalidateWindowArea(w->parent, &area, true, true);
            if (kernel.active == window)
                ActivateSomeOtherWindow(window);
            if (kernel.focus && IsInSubtree(kernel.focus, window)) {
                // Focus in a hidden child goes back to the top-level window.
                const HWND root = RootWindow(window);
                // Hiding a child gives the focus to its top-level window if that is active. Hiding
                // the top-level window itself makes root equal window, and the focus is dropped.
                SetFocus(root != window && kernel.active == root ? root : nullptr);
            }
            if (kernel.capture && IsInSubtree(kernel.capture, window))
                ReleaseCapture();
        }
        if (IsTopLevel(*FindOrdinaryWindow(window)))
            CurrentBackend().window_changed(window);
    }
    // This runs even when visibility did not change, so SW_SHOW on a visible window still brings
    // it forward.
    if ((w = FindOrdinaryWindow(window)) && show && IsTopLevel(*w) && activating_command(command) &&
        !(w->ex_style & WS_EX_NOACTIVATE) && !(w->style & WS_DISABLED))
        ActivateWindow(window, WA_ACTIVE);
    return was_visible;
}

BOOL IsWindowVisible(HWND window) { return FindOrdinaryWindow(window) && IsVisibleOnScreen(window); }

// Returns whether the window was disabled before, so enabling a disabled window gives TRUE and
// enabling an enabled one gives FALSE.
BOOL EnableWindow(HWND window, BOOL enable)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // No change means no messages: enabling a window that is not disabled compares true with true
    // and leaves here.
    if (bool(enable) == !was_disabled)
        return was_disabled;
    KernelState& kernel = Kernel();
    if (!enable) {
        // Sent while the window is still enabled, so that it can end a drag or menu first; its
        // handler may destroy the window.
        SendMessage(window, WM_CANCELMODE, 0, 0);
        if (!(w = FindOrdinaryWindow(window)))
            return was_disabled;
        w->style |= WS_DISABLED;
        // Input must not stay in a disabled subtree, so a focus or capture held by the window or
        // by a child of it is given up.
        if (kernel.focus && IsInSubtree(kernel.focus, window))
            SetFocus(nullptr);
        if (kernel.capture && IsInSubtree(kernel.capture, window))
            ReleaseCapture();
    } else {
        w->style &= ~WS_DISABLED;
    }
    SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    return w && (w->style & WS_MAXIMIZE);
}

// Returns the window that had the focus before, or null when the request is refused. A null window
// is valid and takes the focus from everyone.
HWND SetFocus(HWND window)
{
    KernelState& kernel = Kernel();
    const HWND old = kernel.focus;
    if (window && !FindOrdinaryWindow(window))
        return nullptr;
    if (window == old)
        return old;
    if (window) {
        // Focus goes only into the active top-level window; asking for it
        // elsewhere activates that window first.
        if (IsWindowEnabled(RootWindow(window)) == FALSE)
            return nullptr;
        if (RootWindow(window) != kernel.active) {
            ActivateWindow(window, WA_ACTIVE);
            // Activation sends messages whose handlers may destroy the window or activate another
            // one; the focus is then not forced in.
            if (!FindOrdinaryWindow(window) || RootWindow(window) != kernel.active)
                return nullptr;
            // The default handling of WM_ACTIVATE may already have focused this very window, with
            // its messages sent.
            if (kernel.focus == window)
                return old;
        }
    }
    // Read again, because activation may have moved the focus since old was taken; WM_KILLFOCUS
    // must go to the present holder.
    const HWND losing = kernel.focus;
    kernel.focus = window;
    if (losing && FindWindowRecord(losing))
        SendMessage(losing, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The loser's handler may have moved the focus on, in which case this window must not be told
    // that it has it.
    if (window && kernel.focus == window && FindWindowRecord(window))
        SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
    return old;
}

HWND GetFocus() { return Kernel().focus; }

HWND SetActiveWindow(HWND window)
{
    KernelState& kernel = Kernel();
    const HWND old = kernel.active;
    Window* w = FindOrdinaryWindow(window);
    // A child cannot be active by itself, so it is refused here, while SetForegroundWindow accepts
    // it and activates its top-level window.
    if (!w || (w->style & WS_CHILD))
        return nullptr;
    ActivateWindow(window, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return Kernel().active; }

BOOL SetForegroundWindow(HWND window)
{
    if (!FindOrdinaryWindow(window))
        return FALSE;
    ActivateWindow(window, WA_ACTIVE);
    return TRUE;
}

// Foreground and active are the same state here; no separate foreground window is kept.
HWND GetForegroundWindow() { return Kernel().active; }

HWND SetCapture(HWND window)
{
    KernelState& kernel = Kernel();
    const HWND old = kernel.capture;
    if (!FindOrdinaryWindow(window))
        return nullptr;
    // Stored before the old holder is told, so its WM_CAPTURECHANGED handler already finds the new
    // one through GetCapture. Capturing again for the same window sends nothing.
    kernel.capture = window;
    if (old && old != window && FindWindowRecord(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture()
{
    KernelState& kernel = Kernel();
    const HWND old = kernel.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no holder and
    // the calls do not recurse.
    kernel.capture = nullptr;
    if (old && FindWindowRecord(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Kernel().capture; }
