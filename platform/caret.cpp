// caret.cpp: the caret's state, its blink and its overlay. The blink is
// worked out from the clock (on for one blink time, off for the next,
// counted from the last change), so it needs no timer message and shows the
// same in every run of a test.
#include "platform/caret.h"

#include "platform/backend.h"
#include "platform/gdi_objects.h"
#include "platform/window_kernel.h"

#include <algorithm>

namespace platform {
namespace {
// Keeps one caret record and one blink time for the whole process, and works out what to draw from
// them when asked. The calls that read or change the caret reach it through live_caret(), so a
// caret whose window is gone counts as no caret. Changes that can be seen on screen end in
// changed(), which invalidates the owner's top-level window. Drawing takes the other path:
// CurrentCaret gives the state, CaretOverlayOn clips it to a top-level window, and OverlayCaret
// inverts the pixels.
struct Caret {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    bool grey = false;
    POINT pos{};
    int hide_count = 1;
    ULONGLONG blink_start = 0;
};

Caret& caret()
{
    static Caret c;
    return c;
}

UINT& blink_time()
{
    static UINT ms = 530;
    return ms;
}

// The caret dies with its window.
Caret* live_caret()
{
    Caret& c = caret();
    // The whole record is reset, so the position and hide count of a dead window's caret do not
    // carry over.
    if (c.owner && !IsWindow(c.owner))
        c = Caret{};
    return c.owner ? &c : nullptr;
}

void restart_blink(Caret& c) { c.blink_start = CurrentBackend().now_ms(); }

void changed(HWND owner)
{
    if (HWND root = RootWindow(owner))
        CurrentBackend().window_invalidated(root);
}
} // namespace

void ResetCaret()
{
    caret() = Caret{};
    blink_time() = 530;
}

CaretView CurrentCaret()
{
    CaretView view;
    Caret* c = live_caret();
    if (!c)
        return view;
    view.owner = c->owner;
    view.rect = {c->pos.x, c->pos.y, c->pos.x + c->width, c->pos.y + c->height};
    view.grey = c->grey;
    // A hidden caret still reports its owner and rectangle; only view.on stays false.
    if (c->hide_count == 0) {
        const ULONGLONG elapsed = CurrentBackend().now_ms() - c->blink_start;
        // With a blink time of 530, elapsed 0 to 529 divides to 0 (on) and 530 to 1059 to 1 (off).
        view.on = (elapsed / std::max<UINT>(blink_time(), 1)) % 2 == 0;
    }
    return view;
}

std::optional<ULONGLONG> NextCaretBlink()
{
    Caret* c = live_caret();
    if (!c || c->hide_count != 0)
        return std::nullopt;
    const ULONGLONG period = std::max<UINT>(blink_time(), 1);
    const ULONGLONG elapsed = CurrentBackend().now_ms() - c->blink_start;
    // The next whole multiple of the period after now: 600 ms into a 530 ms blink gives
    // blink_start + 1060.
    return c->blink_start + (elapsed / period + 1) * period;
}

std::optional<CaretOverlay> CaretOverlayOn(HWND top_level)
{
    const CaretView view = CurrentCaret();
    if (!view.on || RootWindow(view.owner) != top_level)
        return std::nullopt;
    Window* owner = FindOrdinaryWindow(view.owner);
    Window* root = FindOrdinaryWindow(top_level);
    if (!owner || !root || !IsVisibleOnScreen(view.owner))
        return std::nullopt;
    // The caret shows only inside the owner's client area and its parents'.
    const POINT origin = ClientOriginOnScreen(*owner);
    RECT area = view.rect;
    OffsetRect(&area, origin.x, origin.y);
    // Each ancestor's client area clips the caret in turn, up to and including the top-level
    // window's.
    for (Window* w = owner; w && !w->is_desktop; w = FindWindowRecord(w->parent)) {
        const POINT o = ClientOriginOnScreen(*w);
        const RECT client{o.x, o.y, o.x + (w->client.right - w->client.left),
                          o.y + (w->client.bottom - w->client.top)};
        IntersectRect(&area, &area, &client);
        if (IsTopLevel(*w))
            break;
    }
    const RECT outer = WindowRectOnScreen(*root);
    // From screen coordinates to the picture's, whose origin is the window's outer corner, not its
    // client area.
    OffsetRect(&area, -outer.left, -outer.top);
    if (IsRectEmpty(&area))
        return std::nullopt;
    // The mask is XORed in: 0xFFFFFF flips every colour bit, 0x808080 only the top bit of each
    // channel, so 0x00 becomes 0x80.
    return CaretOverlay{area, view.grey ? Pixel{0x808080} : Pixel{0xFFFFFF}};
}

void OverlayCaret(HWND top_level, PixelBuffer& picture)
{
    const auto overlay = CaretOverlayOn(top_level);
    if (!overlay)
        return;
    const RECT& area = overlay->area;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, picture.height()); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, picture.width()); ++x)
            picture.set(x, y, picture.at(x, y) ^ overlay->mask);
}

} // namespace platform

using namespace platform;

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height)
{
    if (!FindOrdinaryWindow(window))
        return FALSE;
    // The old owner is redrawn because its caret disappears; the new one starts hidden and needs
    // no redraw.
    if (Caret* old = live_caret())
        changed(old->owner);
    Caret c;
    c.owner = window;
    c.grey = bitmap == reinterpret_cast<HBITMAP>(1);
    // The grey marker 1 is not a real handle, so it must not be looked up as a bitmap.
    if (GdiBitmap* b = c.grey ? nullptr : gdi_bitmap(bitmap)) {
        width = b->pixels.width();
        height = b->pixels.height();
    }
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    restart_blink(c);
    caret() = c;
    return TRUE;
}

BOOL DestroyCaret()
{
    Caret* c = live_caret();
    if (!c)
        return FALSE;
    // Copied first, because c points at the record that the next line clears.
    const HWND owner = c->owner;
    caret() = Caret{};
    changed(owner);
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    Caret* c = live_caret();
    // Refusing at 0 keeps the count from going negative, so surplus calls cannot cancel a later
    // HideCaret.
    if (!c || (window && window != c->owner) || c->hide_count == 0)
        return FALSE;
    if (--c->hide_count == 0) {
        restart_blink(*c);
        changed(c->owner);
    }
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    Caret* c = live_caret();
    if (!c || (window && window != c->owner))
        return FALSE;
    // Only the step from 0 to 1 changes the screen; deeper hides just count.
    if (c->hide_count++ == 0)
        changed(c->owner);
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    Caret* c = live_caret();
    if (!c)
        return FALSE;
    c->pos = {x, y};
    restart_blink(*c);
    changed(c->owner);
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    Caret* c = live_caret();
    if (!c || !point)
        return FALSE;
    *point = c->pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return blink_time(); }

BOOL SetCaretBlinkTime(UINT milliseconds)
{
    if (milliseconds == 0)
        return FALSE;
    blink_time() = milliseconds;
    return TRUE;
}
