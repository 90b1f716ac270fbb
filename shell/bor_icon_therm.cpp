// bor_icon_therm.cpp: the icon control (VN3Icon) and the progress bar
// (BorTherm) of the dialogs.
#include "shell/bor_button.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Drives two dialog controls, a picture that shows an icon and a bar that shows progress, both fed
// by messages through RunBorObject. A message changes the object's fields and invalidates some or
// all of the window, and the drawing waits for Paint. For the bar, fill_end turns position and
// range into a pixel, Paint records that pixel in lastFill, and moved compares against it to
// repaint only what changed. What a control does not handle itself goes on to BorButton.
constexpr int kIconNameMax = 19; // characters of a window text that name an icon
constexpr COLORREF kBarColour = RGB(50, 255, 50);

HICON icon_named(const char* name) { return LoadIcon(nullptr, name); }

// The frame of a progress bar: the kinds of BorShade frames (sunken or
// raised); the inside is what the bar fills.
RECT draw_therm_frame(HDC dc, const RECT& client, DWORD kind)
{
    if (kind == 0)
        return client;
    // Odd kinds pass true to DrawShadeEdges, even ones false. The inside loses one pixel on each
    // side; moved works out the same inside without drawing, so the two must change together.
    DrawShadeEdges(dc, client, kind % 2 == 1);
    return RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
}

} // namespace

// ---------------------------------------------------------------------------
// BorIcon.

void BorIcon::Attach(HWND w)
{
    BorButton::Attach(w);
    char name[kIconNameMax + 1] = "";
    GetWindowText(w, name, sizeof name);
    if (name[0]) {
        icon = icon_named(name);
    } else {
        // With no text, the control id serves as the icon's resource number. It has to be read
        // before the id is replaced below, in the window and in the object.
        icon = LoadIcon(nullptr, MAKEINTRESOURCE(controlId));
        SetWindowLong(w, GWL_ID, IconControlId);
        controlId = IconControlId;
    }
}

void BorIcon::Paint(HWND w)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (icon)
        DrawIcon(dc, 0, 0, icon);
    EndPaint(w, &ps);
}

LRESULT BorIcon::HandleMessage(HWND w, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_SETTEXT) {
        const LRESULT answer = DefWindowProc(w, message, wparam, lparam);
        char name[kIconNameMax + 1] = "";
        GetWindowText(w, name, sizeof name);
        // LoadIcon hands out shared icons, so the one replaced here is not destroyed.
        icon = icon_named(name);
        InvalidateRect(w, nullptr, TRUE);
        return answer;
    }
    return BorButton::HandleMessage(w, message, wparam, lparam);
}

// ---------------------------------------------------------------------------
// BorTherm.

BorTherm::~BorTherm()
{
    if (barBrush)
        DeleteObject(barBrush);
}

void BorTherm::Attach(HWND w)
{
    BorButton::Attach(w);
    range = 1000;
    position = 0;
    barBrush = CreateSolidBrush(kBarColour);
    label[0] = '\0';
    labelLength = 0;
    EnableWindow(w, FALSE);
}

int BorTherm::fill_end(const RECT& inside) const
{
    if (range <= 0)
        return inside.left;
    // A position beyond the range (or below nothing) is shown at its end.
    const long long held = std::clamp(position, 0, range);
    // The 64-bit held keeps the product from overflowing int. With an inside from 1 to 101, range
    // 1000 and position 250, the end is 1 + 100 * 250 / 1000 = 26.
    return inside.left + static_cast<int>((inside.right - inside.left) * held / range);
}

void BorTherm::Paint(HWND w)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client{};
    GetClientRect(w, &client);
    // BeginPaint and EndPaint run even when there is nothing to draw, because they validate the
    // window; otherwise WM_PAINT would keep coming.
    if (range > 0) {
        const RECT inside = draw_therm_frame(dc, client, style & 7);
        const int end = fill_end(inside);
        const RECT bar{inside.left, inside.top, end, inside.bottom};
        const RECT rest{end, inside.top, inside.right, inside.bottom};
        if (barBrush)
            FillRect(dc, &bar, barBrush);
        FillRect(dc, &rest,
                 ControlBackgroundBrush() ? ControlBackgroundBrush()
                                          : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        if (labelLength > 0) {
            HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
            SIZE size{};
            GetTextExtentPoint32(dc, label, labelLength, &size);
            const int old_mode = SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0, 0, 0));
            // Centred: a 40-pixel label in an inside from 1 to 101 starts at 1 + 60 / 2 = 31. A
            // label wider than the inside gets a negative offset and loses both ends to the
            // clipping.
            ExtTextOut(dc, inside.left + (inside.right - inside.left - size.cx) / 2, inside.top, ETO_CLIPPED,
                       &inside, label, static_cast<UINT>(labelLength), nullptr);
            SetBkMode(dc, old_mode);
            if (old_font)
                SelectObject(dc, old_font);
        }
        lastFill = end;
    }
    EndPaint(w, &ps);
}

void BorTherm::moved(HWND w)
{
    RECT client{};
    GetClientRect(w, &client);
    const RECT inside = (style & 7) ? RECT{1, 1, client.right - 1, client.bottom - 1} : client;
    const int end = fill_end(inside);
    // lastFill changes only in Paint, so several moves before a repaint are each measured from the
    // end last drawn.
    if (end == lastFill)
        return;
    // Only the strip between the old and the new end of the bar.
    const RECT strip{std::min(end, lastFill), inside.top, std::max(end, lastFill), inside.bottom};
    InvalidateRect(w, &strip, FALSE);
}

LRESULT BorTherm::HandleMessage(HWND w, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case BorThermStep:
            // The position is not held to the range here. fill_end does that for the drawing only,
            // so steps past the end must be stepped back before the bar moves again.
            position += lparam ? -1 : 1;
            moved(w);
            return 0;
        case BorThermSet:
            if (lparam == 0) {
                range = static_cast<int>(wparam);
                position = 0;
            } else {
                position = static_cast<int>(wparam);
                range = wparam ? static_cast<int>(wparam) : 1000;
            }
            InvalidateRect(w, nullptr, FALSE);
            return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lparam);
            // A null text leaves an empty label. At most 127 characters are kept, so that one byte
            // stays free for the terminator.
            labelLength = 0;
            for (; text && text[labelLength] && labelLength < static_cast<int>(sizeof label) - 1;
                 ++labelLength)
                label[labelLength] = text[labelLength];
            label[labelLength] = '\0';
            DefWindowProc(w, message, wparam, lparam);
            InvalidateRect(w, nullptr, FALSE);
            return TRUE;
        }
        case WM_TIMER:
            if (wparam == BorThermTimer) {
                position = ThermSharedPosition;
                moved(w);
                return 0;
            }
            break;
        default: break;
    }
    return BorButton::HandleMessage(w, message, wparam, lparam);
}

// ---------------------------------------------------------------------------
// Window procedures.

namespace {
// With nothrow, a lack of memory gives nullptr instead of an exception thrown through the window
// procedure.
BorButton* make_icon() { return new (std::nothrow) BorIcon(); }
BorButton* make_therm() { return new (std::nothrow) BorTherm(); }
} // namespace

LRESULT VN3IconProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunBorObject(make_icon, window, message, wparam, lparam);
}

LRESULT BorThermProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunBorObject(make_therm, window, message, wparam, lparam);
}
