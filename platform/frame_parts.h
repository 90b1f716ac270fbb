// frame_parts.h: the small drawing pieces that the window frames, the
// caption buttons and the scroll bars share, so that all of them keep one
// plain look: raised and pressed boxes, arrow and caption-button glyphs.
#pragma once

#include "platform/gdi_types.h"

namespace platform {

enum class Glyph {
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Close,
    Minimize,
    Maximize,
    Restore,
    SystemMenu
};

// Fills the rectangle with a system colour.
void FillWithSysColour(HDC dc, const RECT& rect, int colour_index);
// A button face: light top-left edge and dark bottom-right edge when raised,
// a flat dark outline when pressed; the inside in the button-face colour.
void DrawButtonBox(HDC dc, const RECT& rect, bool pressed);
// A one-pixel rectangle outline in a colour.
void DrawOutline(HDC dc, const RECT& rect, COLORREF colour);
// The glyph centred in the rectangle (moved one pixel down and right when
// the button is pressed), in the button-text colour, or grey when disabled.
void DrawGlyph(HDC dc, const RECT& rect, Glyph glyph, bool enabled, bool pressed);

// Draws a line of text (Windows-1252 bytes; "&" marks the next letter as the
// item's key and is shown as its underline) left-aligned and centred
// vertically in the rectangle, in the colour; bold for captions. Text too
// long for the rectangle ends in an ellipsis.
void DrawFrameText(HDC dc, const RECT& rect, const char* text, COLORREF colour, bool bold);
// The width the text takes when drawn so.
int FrameTextWidth(const char* text, bool bold);

} // namespace platform
