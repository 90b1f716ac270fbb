// bar_links.cpp: the defaults of what the dialogs take from the button bars.
#include "shell/bar_links.h"

#include "platform/gdi.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/sys_colours.h"
#include "platform/window.h"
#include "shell/busy_animation.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/search_bar_view.h"
#include "shell/tip_popups.h"

#include <algorithm>

namespace {

constexpr int kSmallFaceSize = 13; // faces of bitmap 204, normal row above the disabled one
constexpr int kSmallFaceBitmap = 204;

// The ground, text colour and background mode are set before the item is tested, so an empty combo
// box (itemID -1) still gets its background painted; only then does false tell the caller to draw
// no text.
bool prepare_combo_item(DRAWITEMSTRUCT* item)
{
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HBRUSH ground = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    FillRect(item->hDC, &item->rcItem, ground);
    SetTextColor(item->hDC, selected ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(item->hDC, TRANSPARENT);
    if (item->itemID == static_cast<UINT>(-1))
        return false;
    // The narrowed clip region stays in the context when this returns, as do the colours set
    // above, so the caller draws with them and nothing here puts them back.
    IntersectClipRect(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right,
                      item->rcItem.bottom);
    return true;
}

// A face of the strip on a small raised (or, pressed, sunken) button.
void draw_small_bar_face(HDC dc, int x, int y, int face, int state)
{
    // The button is 13 + 4 = 17 pixels square: the face at offset 2 has two pixels around it, and
    // the pressed shift of 1 makes that three at the left and top, one at the right and bottom.
    const int size = kSmallFaceSize + 4;
    const RECT r{x, y, x + size, y + size};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const bool pressed = state & 1;
    HGDIOBJ old = SelectObject(dc, GetStockObject(pressed ? BLACK_PEN : WHITE_PEN));
    // One unbroken path: up the left side and along the top in the first pen, then down the right
    // and back along the bottom in the second. Selecting a pen keeps the current position, so the
    // second half starts where the first ended.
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
    // Face 3 in state 0 comes from (39, 0) of the strip, and in state 2 from (39, 13).
    BitBlt(dc, x + 2 + shift, y + 2 + shift, kSmallFaceSize, kSmallFaceSize, mem, face * kSmallFaceSize,
           (state & 2) ? kSmallFaceSize : 0, SRCCOPY);
    // The strip must leave the memory context before it is deleted, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(mem, old_bitmap);
    DeleteDC(mem);
    DeleteObject(strip);
}

void show_hint(HWND control, const char* text, bool greyed, UINT delay)
{
    ShowPopupTip(control, false, text, nullptr, !greyed, delay);
}
void set_title_text()
{
    if (ToolbarButtonBar)
        ButtonBar::SetTitleText(ToolbarButtonBar);
}

// The figure of the progress dialog turns in a window of its own inside the
// control's well, so that the well's bevel stays whole.
struct ControlAnimation {
    HWND control = nullptr;
    HWND surface = nullptr;
    BusyAnimation* figure = nullptr;
};
// There is one record, so one control at a time has a figure; a null control means none.
ControlAnimation g_animation;

void free_animation(HWND control)
{
    if (control != g_animation.control)
        return;
    if (g_animation.figure)
        FreeBusyAnimationRecord(g_animation.figure);
    // The surface is a child of the control and may have been destroyed along with it, hence the
    // test.
    if (g_animation.surface && IsWindow(g_animation.surface))
        DestroyWindow(g_animation.surface);
    g_animation = ControlAnimation{};
}

void init_animation(HWND control)
{
    if (!control)
        return;
    // Frees whatever is kept, for whichever control, before the record is overwritten. With an
    // empty record null matches null and nothing is freed.
    free_animation(g_animation.control);
    RECT r{};
    GetClientRect(control, &r);
    // In a control smaller than the figure the offset would be negative; 0 keeps the figure's top
    // left corner in sight.
    const int x = std::max(0, (r.right - BusySquare) / 2);
    const int y = std::max(0, (r.bottom - BusySquare) / 2);
    HWND surface = CreateWindow("STATIC", nullptr, WS_CHILD | WS_VISIBLE, x, y, BusySquare, BusySquare,
                                control, nullptr, nullptr, nullptr);
    BusyAnimation* figure = surface ? NewBusyAnimation() : nullptr;
    if (!figure) {
        if (surface)
            DestroyWindow(surface);
        return;
    }
    InitBusyAnimation(figure, surface);
    g_animation = ControlAnimation{control, surface, figure};
}

void step_animation(HWND control)
{
    if (control == g_animation.control && g_animation.figure)
        StepBusyAnimation(g_animation.figure, 1);
}

} // namespace

BarLinks DefaultBarLinks()
{
    // The order must be that of the fields of BarLinks. The three animation functions share one
    // signature, so the compiler would not notice them swapped.
    return BarLinks{prepare_combo_item,     draw_small_bar_face, show_hint,
                    RemoveExtraMainButtons, set_title_text,      SearchShownInCommandBar,
                    init_animation,         step_animation,      free_animation};
}

BarLinks Bars = DefaultBarLinks();
