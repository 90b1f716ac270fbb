// control_support.cpp: what every standard control shares: the colours its
// parent chooses for it, its font, and notifications to the parent.
#include "platform/controls.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/sys_colours.h"

namespace platform {

HBRUSH ControlColours(HWND control, HDC dc, UINT message)
{
    // The standard colours first, so that a parent that sets only some of
    // them (or none) leaves the rest as the control would have them.
    const bool window_like = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(window_like ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(window_like ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(control);
    if (parent) {
        const auto answer = reinterpret_cast<HBRUSH>(
            SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
        if (answer)
            return answer;
    }
    return GetSysColorBrush(window_like ? COLOR_WINDOW : COLOR_BTNFACE);
}

HFONT ControlFont(HFONT given)
{
    return given ? given : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void NotifyParent(HWND control, WORD code)
{
    const int id = GetDlgCtrlID(control);
    if (HWND parent = GetParent(control))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

} // namespace platform
