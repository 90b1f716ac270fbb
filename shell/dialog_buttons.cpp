// dialog_buttons.cpp: owner-drawn items and buttons of the dialogs (list
// and combo items, tab buttons, faces of the small shared bar) and the hints
// of buttons.
#include "shell/dialog_buttons.h"

#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/images.h"
#include "platform/keyboard_cues.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "shell/bar_links.h"
#include "shell/dialog_box.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_seams.h"
#include "shell/draw_resources.h"
#include "shell/own_controls.h"

#include <cstring>

namespace {

constexpr int kHintOption = 16; // display option bit: hints over buttons
constexpr int kHintTextMax = 99;
constexpr int kTabFontHeight = 15;

} // namespace

// ---------------------------------------------------------------------------
// Owner-drawn list and combo items.

LRESULT Box::OnDrawItem(DRAWITEMSTRUCT* item)
{
    // Lists and combo boxes share one drawing path. For other control types nothing is drawn here,
    // so a dialog with owner-drawn buttons has to override this.
    if (item->CtlType == ODT_LISTBOX || item->CtlType == ODT_COMBOBOX) {
        DrawListItem(static_cast<int>(item->CtlID), item->itemAction, item->hDC, item->hwndItem,
                     static_cast<int>(item->itemID), item->itemData, item->rcItem, item->itemState);
        return 0;
    }
    return item->CtlType;
}

void Box::DrawListItem(int id, UINT action, HDC dc, HWND control, int item, ULONG_PTR data, const RECT& rect,
                       UINT state)
{
    // The record is built again from the plain arguments because the bar code takes a whole one.
    // It names the list type for combo boxes too.
    DRAWITEMSTRUCT record{};
    record.CtlType = ODT_LISTBOX;
    record.CtlID = static_cast<UINT>(id);
    record.itemID = static_cast<UINT>(item);
    record.itemAction = action;
    record.itemState = state;
    record.hwndItem = control;
    record.hDC = dc;
    record.rcItem = rect;
    record.itemData = data;
    // Saved before the preparation, which changes the context, so that clip and colours do not
    // leak into the next item.
    const int saved = SaveDC(dc);
    if (Bars.prepareComboItem(&record)) {
        // An override that returns nonzero has drawn the item. Otherwise the item data is taken as
        // a pointer to NUL-ended text, with 0 and -1 meaning no text. A list that keeps plain
        // numbers as item data must therefore draw its items in DrawOwnerControl, or the number
        // would be read as an address.
        if (!DrawOwnerControl(id, dc, control, item, data, rect, state) && data != 0 &&
            data != static_cast<ULONG_PTR>(-1)) {
            const char* text = reinterpret_cast<const char*>(data);
            DrawProgramText(dc, rect.left + 2, rect.top, text, static_cast<int>(std::strlen(text)));
        }
        if (state & ODS_FOCUS)
            DrawFocusRect(dc, &rect);
    }
    // The clip the preparation set goes with the saved state.
    RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------
// Tab buttons and small bar faces.

void AlignTabButtons(HWND dialog, int last_id)
{
    HWND line = GetDlgItem(dialog, TabLineControl);
    if (!line)
        return;
    RECT line_rect{};
    GetRectInParent(line, &line_rect);
    BITMAP ground{};
    HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(TabGroundBitmap));
    if (bitmap) {
        GetObject(bitmap, sizeof ground, &ground);
        DeleteObject(bitmap);
    }
    // Puts the last row of the tab ground on the first row of the line. With the line at 40 and a
    // ground 24 high, top is 40 + 1 - 24 = 17, and the ground covers rows 17 to 40. If the bitmap
    // does not load, the height stays 0 and the tabs start just under the line.
    const int top = line_rect.top + 1 - ground.bmHeight;
    for (int id = FirstTabButton; id <= last_id; ++id) {
        HWND tab = GetDlgItem(dialog, id);
        if (!tab)
            continue;
        RECT r{};
        GetRectInParent(tab, &r);
        // Tabs already in place are not moved, which spares them a repaint.
        if (r.top != top)
            MoveWindow(tab, r.left, top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

// Paints the whole tab into a memory bitmap and copies it over in one go, so no half-drawn state
// shows. Which tab is selected comes from the caller's id, not from the item's state, since a push
// button keeps no such state after the click.
void DrawTabButton(const DRAWITEMSTRUCT* item, int selected_tab)
{
    const RECT& r = item->rcItem;
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC mem = CreateCompatibleDC(item->hDC);
    HBITMAP canvas = CreateCompatibleBitmap(item->hDC, width, height);
    HGDIOBJ old_canvas = SelectObject(mem, canvas);
    // The ground: bitmap 30 (tiled when the button is wider).
    if (HBITMAP ground = LoadBitmap(nullptr, MAKEINTRESOURCE(TabGroundBitmap))) {
        HBRUSH brush = CreatePatternBrush(ground);
        const RECT all{0, 0, width, height};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        DeleteObject(ground);
    }
    const bool selected = static_cast<int>(item->CtlID) == selected_tab;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    HFONT font = CreateFont(kTabFontHeight, 0, 0, 0, selected ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0,
                            0, 0, 0, "MS Sans Serif");
    // The font has to be in place before the text is measured: the selected tab is bold and so
    // wider, and the centring depends on its own width.
    HGDIOBJ old_font = SelectObject(mem, font);
    char caption[128] = "";
    GetWindowText(item->hwndItem, caption, sizeof caption);
    const int text_width = AcceleratorTextWidth(mem, caption, static_cast<int>(std::strlen(caption)));
    TEXTMETRIC tm{};
    GetTextMetrics(mem, &tm);
    const int x = (width - text_width) / 2, y = (height - tm.tmHeight) / 2;
    SetTextColor(mem, disabled ? RGB(128, 128, 128) : RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    // Drawn plainly in the grey or black; the accelerator underlined in the same colour.
    char plain[128];
    // The underline position is an index into the stripped text, not the caption: "Save &As" gives
    // "Save As" with underline 5, and -1 means there is no accelerator.
    int n = 0, underline = -1;
    // One byte is left unused at the end of the buffer; the text is passed on with its length, so
    // it needs no terminator.
    for (const char* p = caption; *p && n < static_cast<int>(sizeof plain) - 1; ++p) {
        if (*p == '&' && underline < 0 && p[1]) {
            if (p[1] == '&')
                plain[n++] = *++p;
            else
                underline = n;
            continue;
        }
        plain[n++] = *p;
    }
    TextOut(mem, x, y, plain, n);
    if (underline >= 0 && !platform::HidesMnemonics(item->hwndItem)) {
        SIZE before{}, letter{};
        // The width of the text before the letter gives the start of the line, and the letter's
        // own width its length.
        GetTextExtentPoint32(mem, plain, underline, &before);
        GetTextExtentPoint32(mem, plain + underline, 1, &letter);
        HGDIOBJ old_pen = SelectObject(mem, disabled ? DarkGreyPen : GetStockObject(BLACK_PEN));
        MoveToEx(mem, x + before.cx, y + tm.tmAscent + 1, nullptr);
        LineTo(mem, x + before.cx + letter.cx, y + tm.tmAscent + 1);
        SelectObject(mem, old_pen);
    }
    if (item->itemState & ODS_FOCUS) {
        const RECT focus{x - 2, y - 1, x + text_width + 2, y + tm.tmHeight + 1};
        DrawFocusRect(mem, &focus);
    }
    BitBlt(item->hDC, r.left, r.top, width, height, mem, 0, 0, SRCCOPY);
    // An unselected tab gets a white bottom row, the row AlignTabButtons lays over the line. The
    // selected tab goes without it.
    if (!selected) {
        HGDIOBJ old_pen = SelectObject(item->hDC, GetStockObject(WHITE_PEN));
        MoveToEx(item->hDC, r.left, r.bottom - 1, nullptr);
        LineTo(item->hDC, r.right, r.bottom - 1);
        SelectObject(item->hDC, old_pen);
    }
    // A font or bitmap cannot be properly deleted while a context still holds it, so the old ones
    // go back in first.
    SelectObject(mem, old_font);
    DeleteObject(font);
    SelectObject(mem, old_canvas);
    DeleteObject(canvas);
    DeleteDC(mem);
}

void DrawSmallBarFace(const DRAWITEMSTRUCT* item, int pressed)
{
    // Two neighbouring ids share a face: 115 and 116 give 0, 117 and 118 give 1, by whole-number
    // division.
    const int face = (static_cast<int>(item->CtlID) - 115) / 2;
    // A value of 2 leaves the choice to the button's own state; otherwise zero means up and other
    // values mean down.
    const bool down = pressed == 2 ? (item->itemState & ODS_SELECTED) != 0 : pressed != 0;
    int state = down ? SmallFacePressed : 0;
    if (item->itemState & ODS_DISABLED)
        state |= SmallFaceDisabled;
    Bars.drawSmallBarFace(item->hDC, item->rcItem.left, item->rcItem.top, face, state);
}

// ---------------------------------------------------------------------------
// Hints.

void SubclassHintButtons(HWND dialog, int first_id, int last_id)
{
    for (int id = first_id; id <= last_id; ++id)
        if (HWND control = GetDlgItem(dialog, id))
            SubclassControl(control, ButtonHintSubclassProc);
}

// F1 is posted to the parent as the same command its system menu sends, so both end in ShowHelp.
// Each message still goes on to the button's previous procedure, which keeps its normal behaviour.
LRESULT ButtonHintSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_KEYUP && wparam == VK_F1)
        PostMessage(GetParent(window), WM_SYSCOMMAND, HelpSysCommand, 0);
    else if (message == WM_MOUSEMOVE)
        ShowControlHint(window);
    return CallPreviousWindowProc(window, message, wparam, lparam);
}

// Uses the control's window text as its hint, so a button with a picture can carry its hint as its
// caption. Text beyond 99 bytes is cut off.
void ShowControlHint(HWND control)
{
    if (!(DisplayOptions & kHintOption) || !control)
        return;
    char text[kHintTextMax + 1] = "";
    GetWindowText(control, text, sizeof text);
    // "&1One missing word" shows "One missing word": the accelerator and its
    // letter go, when there are two characters to drop.
    const char* hint = text;
    // Drops exactly two bytes, so the character after the ampersand must be a key added for the
    // hint: "&Open" would show as "pen".
    if (text[0] == '&' && text[1])
        hint = text + 2;
    Bars.showHint(control, hint, !IsWindowEnabled(control), HintDelay);
}

// Serves disabled buttons as well, which get no mouse messages of their own and so never reach the
// subclass procedure. The point is in the dialog's client coordinates.
void ShowHintAtPoint(HWND dialog, POINT point)
{
    HWND child = ChildWindowFromPoint(dialog, point);
    // Over bare ground the search returns the dialog itself, and outside it null.
    if (!child || child == dialog)
        return;
    const int id = GetDlgCtrlID(child);
    if (id >= FirstHintControl && id <= LastHintControl)
        ShowControlHint(child);
}
