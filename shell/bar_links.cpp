// bar_links.cpp: the defaults of what the dialogs take from the button bars.
#include "shell/bar_links.h"

#include "platform/gdi.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/sys_colours.h"
#include "platform/window.h"
#include "shell/frame_window.h"

namespace {

constexpr int kSmallFaceSize = 13; // faces of bitmap 204, normal row above the disabled one
constexpr int kSmallFaceBitmap = 204;

bool prepare_combo_item(DRAWITEMSTRUCT* item)
{
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HBRUSH ground = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    FillRect(item->hDC, &item->rcItem, ground);
    SetTextColor(item->hDC, selected ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(item->hDC, TRANSPARENT);
    if (item->itemID == static_cast<UINT>(-1))
        return false;
    IntersectClipRect(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right,
                      item->rcItem.bottom);
    return true;
}

// A face of the strip on a small raised (or, pressed, sunken) button.
void draw_small_bar_face(HDC dc, int x, int y, int face, int state)
{
    const int size = kSmallFaceSize + 4;
    const RECT r{x, y, x + size, y + size};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const bool pressed = state & 1;
    HGDIOBJ old = SelectObject(dc, GetStockObject(pressed ? BLACK_PEN : WHITE_PEN));
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, GetStockObject(pressed ? WHITE_PEN : BLACK_PEN));
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    HBITMAP strip = LoadBitmap(nullptr, MAKEINTRESOURCE(kSmallFaceBitmap));
    if (!strip)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old_bitmap = SelectObject(mem, strip);
    const int shift = pressed ? 1 : 0;
    BitBlt(dc, x + 2 + shift, y + 2 + shift, kSmallFaceSize, kSmallFaceSize, mem, face * kSmallFaceSize,
           (state & 2) ? kSmallFaceSize : 0, SRCCOPY);
    SelectObject(mem, old_bitmap);
    DeleteDC(mem);
    DeleteObject(strip);
}

void show_hint(HWND, const char*, bool, UINT) {}
void no_bar_action() {}
// The main command bar shows the search while it is there (made by the bars).
bool main_bar_shown() { return MainCommandBar && IsWindowVisible(MainCommandBar); }
void no_animation(HWND) {}

} // namespace

BarLinks DefaultBarLinks()
{
    return BarLinks{prepare_combo_item, draw_small_bar_face, show_hint,    no_bar_action, no_bar_action,
                    main_bar_shown,     no_animation,        no_animation, no_animation};
}

BarLinks Bars = DefaultBarLinks();
