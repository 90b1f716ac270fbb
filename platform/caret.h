// caret.h: the one caret of the program: a blinking block inverted over the
// pixels of the window that owns it. It is drawn over the window's picture
// when the screen is shown (ComposeScreenImage), never into the window's own
// pixels, so painting under it needs no hiding and showing.
#pragma once

#include "platform/gdi_types.h"
#include "platform/pixel_buffer.h"
#include "platform/window.h"

#include <optional>

// bitmap: nullptr for a solid caret, (HBITMAP)1 for a grey one, or a bitmap
// whose size gives the caret's; width or height 0 means the border width.
// A new caret replaces the old one; it starts hidden.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Each HideCaret needs one ShowCaret before the caret shows again. The window
// must own the caret (nullptr: whichever window does).
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
// In the owner's client coordinates; the caret shows at once in its new place.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);

namespace platform {

// The caret as the screen shows it now: owner, rectangle in the owner's
// client coordinates, and whether it is on (shown and in the on half of its
// blink). No owner when there is no caret.
struct CaretView {
    HWND owner = nullptr;
    RECT rect{};
    bool on = false;
    bool grey = false;
};
CaretView CurrentCaret();
// No caret, and the standard blink time (a fresh start in tests).
void ResetCaret();
// When the caret next blinks, if it is shown.
std::optional<ULONGLONG> NextCaretBlink();
// Inverts the caret's pixels in the picture of a top-level window (window
// coordinates), when the caret is on and belongs to that window or a child.
void OverlayCaret(HWND top_level, PixelBuffer& picture);
// Where the caret shows on a top-level window now (window coordinates) and
// the bits it inverts; nothing when it is off or elsewhere.
struct CaretOverlay {
    RECT area;
    Pixel mask;
};
std::optional<CaretOverlay> CaretOverlayOn(HWND top_level);

} // namespace platform
