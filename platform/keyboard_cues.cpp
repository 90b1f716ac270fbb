// keyboard_cues.cpp: keyboard cues kept per window, changed for a whole
// window tree at once.
#include "platform/keyboard_cues.h"

#include "platform/input.h"
#include "platform/window_kernel.h"

#include <vector>

namespace platform {
namespace {
constexpr WORD kKnownFlags = UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE;

bool& always_shown()
{
    static bool shown = true;
    return shown;
}

WORD applied(WORD state, WORD action, WORD flags)
{
    return action == UIS_SET ? static_cast<WORD>(state | flags) : static_cast<WORD>(state & ~flags);
}
} // namespace

void SetKeyboardCuesAlwaysShown(bool shown) { always_shown() = shown; }
bool KeyboardCuesAlwaysShown() { return always_shown(); }

LRESULT KeyboardCuesDefault(HWND window, UINT message, WPARAM wparam)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return 0;
    if (message == WM_QUERYUISTATE)
        return w->ui_state;
    WORD action = LOWORD(static_cast<DWORD>(wparam));
    const WORD flags = HIWORD(static_cast<DWORD>(wparam));
    if (action < UIS_SET || action > UIS_INITIALIZE || !flags || (flags & ~kKnownFlags))
        return 0;
    if (message == WM_CHANGEUISTATE) {
        if ((w->style & WS_CHILD) && FindOrdinaryWindow(w->parent))
            return SendMessage(w->parent, WM_CHANGEUISTATE, wparam, 0);
        const bool initialize = action == UIS_INITIALIZE;
        if (initialize) {
            // Shown when the setting says so or a key brought the window;
            // hidden after the mouse.
            action = KeyboardCuesAlwaysShown() || LastKeyPressTaken() != 0 ? UIS_CLEAR : UIS_SET;
        }
        // A change that changes nothing goes no further, unless it sets
        // the tree's cues up (its windows may not know them yet).
        if (!initialize && applied(w->ui_state, action, flags) == w->ui_state)
            return 0;
        SendMessage(window, WM_UPDATEUISTATE, MAKEWPARAM(action, flags), 0);
        return 0;
    }
    if (message != WM_UPDATEUISTATE || action == UIS_INITIALIZE)
        return 0;
    w->ui_state = applied(w->ui_state, action, flags);
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        if (IsWindow(child))
            SendMessage(child, WM_UPDATEUISTATE, wparam, 0);
    return 0;
}

bool HidesMnemonics(HWND window)
{
    const Window* w = FindOrdinaryWindow(window);
    return w && (w->ui_state & UISF_HIDEACCEL);
}

bool HidesFocus(HWND window)
{
    const Window* w = FindOrdinaryWindow(window);
    return w && (w->ui_state & UISF_HIDEFOCUS);
}

} // namespace platform
