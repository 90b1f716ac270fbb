// tree_toolbar.cpp: the tree windows' use of the frame's toolbar window.
#include "treewin/tree_toolbar.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/sys_colours.h"
#include "platform/win_styles.h"
#include "shell/display_text.h"
#include "shell/frame_window.h"
#include "shell/winmain.h"
#include "treewin/tree_window.h"
#include "treewin/tree_window_hooks.h"

#include <string>

namespace {
bool combo_driving = false;
std::string tip_text;
bool tip_shown = false;

// The tip over a node: a small popup of the frame with the text in the
// program's own font on the tip colour.
constexpr const char* kTipClass = "VorlanTreeTip";
HWND tip_window = nullptr;

LRESULT tip_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        RECT r{};
        GetClientRect(window, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawDisplayText(dc, 4, 2, tip_text.c_str(), -1);
        SelectObject(dc, old);
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_NCDESTROY && window == tip_window)
        tip_window = nullptr;
    return DefWindowProc(window, message, wparam, lparam);
}

HWND make_tip_window()
{
    // Registered on first use (again after the window system started anew).
    WNDCLASS known{};
    if (!GetClassInfo(AppInstance, kTipClass, &known)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = tip_proc;
        wc.hInstance = AppInstance;
        wc.lpszClassName = kTipClass;
        RegisterClass(&wc);
    }
    return CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTipClass, "", WS_POPUP, 0, 0, 1, 1, FrameWindow,
                          nullptr, AppInstance, nullptr);
}
} // namespace

void SelectNodeInCombo(EditableNode* node)
{
    HWND combo = TreeNodeCombo();
    if (!combo || !node || NodeComboDrivesSelection())
        return;
    const LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            reinterpret_cast<LRESULT>(node)) {
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
}

void EnableTreeToolbar(bool) {}

void ShowTreeToolbar(TreeWindow*, bool) {}

void SyncTreeToolbar() {}

void SetTreeButton(int, bool, bool) {}

void ShowTreeTip(HWND pane, const char* text, int x, int y)
{
    tip_text = text ? text : "";
    tip_shown = true;
    if (!tip_window || !IsWindow(tip_window))
        tip_window = make_tip_window();
    if (!tip_window)
        return;
    HDC dc = GetDC(tip_window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const DWORD size = MeasureDisplayText(dc, tip_text.c_str(), -1);
    SelectObject(dc, old);
    ReleaseDC(tip_window, dc);
    // Below the pointer, as a tooltip stands.
    POINT at{x, y + 20};
    ClientToScreen(pane, &at);
    SetWindowPos(tip_window, nullptr, at.x, at.y, DisplayTextWidth(size) + 10, DisplayTextHeight(size) + 6,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip_window, nullptr, TRUE);
}

void HideTreeTip(bool destroy)
{
    tip_shown = false;
    tip_text.clear();
    if (tip_window && IsWindow(tip_window)) {
        if (destroy)
            DestroyWindow(tip_window);
        else
            ShowWindow(tip_window, SW_HIDE);
    }
}

const char* TreeTipText() { return tip_shown ? tip_text.c_str() : nullptr; }

void SetNodeComboDriving(bool driving) { combo_driving = driving; }

bool TreeComboDriving() { return combo_driving; }
