// window.h: the Windows-shaped window interface: classes, windows, window
// words, messages, the queue, timers, focus, capture, painting and geometry.
// Everything runs on the one thread of the program; the window kernel behind
// these calls is platform-independent, and a backend (platform/backend.h)
// supplies the clock, real input and the screen.
#pragma once

#include "platform/win_geometry.h"
#include "platform/win_handles.h"
#include "platform/win_messages.h"
#include "platform/win_rect.h"
#include "platform/win_styles.h"
#include "platform/win_types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// A resource or class named by a number instead of a string.
inline LPSTR MAKEINTRESOURCE(int id)
{
    return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
using WNDCLASSA = WNDCLASS;

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCTA = CREATESTRUCT;
using LPCREATESTRUCT = CREATESTRUCT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// What WM_STYLECHANGING and WM_STYLECHANGED carry in lParam.
struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

// WM_NCCALCSIZE with wParam FALSE: lParam points at one RECT, the window's
// rectangle in its parent's client coordinates, which the answer turns into
// the client rectangle.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

// Classes.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc);
int GetClassName(HWND window, LPSTR buffer, int size);
ULONG_PTR GetClassLongPtr(HWND window, int index);
ULONG_PTR SetClassLongPtr(HWND window, int index, LONG_PTR value);

// Creation and destruction.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, class_name, window_name, style, x, y, width, height, parent, menu, instance,
                          param);
}
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Window procedures and words. GetWindowLongPtr index 0 and up reads the
// window's extra bytes; the negative indexes are the GWLP_ and GWL_ words.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);
BOOL SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, LPSTR buffer, int size);
int GetWindowTextLength(HWND window);

// Messages and the queue.
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL GetMessage(MSG* msg, HWND window, UINT filter_min, UINT filter_max);
BOOL PeekMessage(MSG* msg, HWND window, UINT filter_min, UINT filter_max, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exit_code);
BOOL WaitMessage();
LONG GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();

// Timers and the tick count (milliseconds since start-up; the 32-bit count
// wraps after 49.7 days).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// Show, enable, focus, activation and capture.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// The window tree.
HWND GetParent(HWND window);
HWND SetParent(HWND window, HWND new_parent);
HWND GetWindow(HWND window, UINT relation);
HWND GetAncestor(HWND window, UINT kind);
HWND GetTopWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam);
HWND GetDesktopWindow();
int GetDlgCtrlID(HWND window);
HWND GetDlgItem(HWND dialog, int id);
HWND FindWindow(LPCSTR class_name, LPCSTR window_name);

// Geometry. Window rectangles are in screen coordinates; client rectangles
// start at (0, 0).
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND window);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// Invalidation. The update region is kept as one bounding rectangle; WM_PAINT
// comes for a window whose update region is not empty. BeginPaint and EndPaint
// belong to the drawing layer, which takes the region with
// platform::TakeUpdateRegion (platform/painting.h).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE region, UINT flags);

// Keyboard and mouse state. GetKeyState follows the messages taken from the
// queue; GetAsyncKeyState the input as it arrives.
SHORT GetKeyState(int virtual_key);
SHORT GetAsyncKeyState(int virtual_key);
BOOL GetKeyboardState(BYTE* state);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
// Keeps the cursor inside a screen rectangle (nullptr frees it); the mouse's
// position, real or injected, is held inside it.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
HCURSOR GetCursor();
UINT GetDoubleClickTime();

// System metrics of our own window look and of the backend's screen.
int GetSystemMetrics(int index);
// The system's version as Windows 2000 gives it: major version in the low
// byte, minor in the next, the build number in the high word (bit 31 clear).
DWORD GetVersion();
// The program's own module for a null name (there is one module, and its
// handle is never null); nullptr for any other name.
HMODULE GetModuleHandle(LPCSTR module_name);
