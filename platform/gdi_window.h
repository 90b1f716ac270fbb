// gdi_window.h: device contexts of windows. GetDC draws on a window's client
// area, GetWindowDC on its whole rectangle, BeginPaint on the part of the
// client area that needs painting; each reaches only what is visible (inside
// its parents, not under siblings it clips, not over children it clips).
#pragma once

#include "platform/gdi_types.h"
#include "platform/region.h"
#include "platform/win_handles.h"

// A null window gives a context of the screen that draws nowhere but makes
// colour bitmaps and answers GetDeviceCaps.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
// 1 when the context was the window's and is now released, else 0.
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Invalidation and validation by region (client coordinates; a null region
// is the whole client area), and a copy of the update region: the region
// result, or ERROR.
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRgn(HWND window, HRGN region);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);

// Scrolling pixels in place. ScrollWindowEx moves the pixels of the client
// area (or of `scroll`, drawing only inside `clip`), moves the window's own
// update region with them, with SW_SCROLLCHILDREN the children too, and with
// SW_INVALIDATE (and SW_ERASE) invalidates what the move uncovered; that
// area goes to `update` and `update_rect` when given. Returns the region
// result of that area, or ERROR. ScrollWindow does it with SW_INVALIDATE |
// SW_ERASE, and moves the children when no rectangle is given. ScrollDC moves
// a context's pixels (logical units) and hands back what it uncovered.
inline constexpr UINT SW_SCROLLCHILDREN = 0x0001;
inline constexpr UINT SW_INVALIDATE = 0x0002;
inline constexpr UINT SW_ERASE = 0x0004;
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* update_rect, UINT flags);
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip);
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* update_rect);

// What the default handling of WM_ERASEBKGND does: fills the client area with
// the class background brush. Returns 1 when it erased, 0 without a brush.
LRESULT EraseWindowBackground(HWND window, HDC dc);
// Writes a window's client area as a PNG file.
[[nodiscard]] bool WriteWindowPng(HWND window, const char* path);

namespace platform {
// A context of the window's client area that reaches only `within` (client
// coordinates), as BeginPaint's does; release it with ReleaseDC.
HDC GetClientDcWithin(HWND window, const Region& within);
} // namespace platform
