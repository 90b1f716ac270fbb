// frame_parts.h: the small drawing pieces that the window frames, the
// caption buttons and the scroll bars share, so that all of them keep the
// classic look of Windows 2000: two-pixel 3-D edges, raised and pressed
// boxes, arrow and caption-button glyphs, the caption's gradient, dithered
// scroll tracks and the small icon of the system-menu box.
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

// The two-pixel 3-D edges. Raised: the outer line light (3-D light) on top
// and left and dark (3-D dark shadow) on bottom and right, the inner line
// white (highlight) and grey (shadow); a window's frame. SoftRaised swaps
// the outer and inner light lines (white outside); a push button.
// Sunken: a pushed button, dark on top and left.
enum class Edge { Raised, SoftRaised, Sunken };

// Fills the rectangle with a system colour.
void FillWithSysColour(HDC dc, const RECT& rect, int colour_index);
// Draws the edge just inside the rectangle; the inside is left alone.
void DrawFrameEdge(HDC dc, const RECT& rect, Edge edge);
// A button face: a soft raised edge, or a flat dark outline when pressed
// (the scroll bars' arrows); the inside in the button-face colour.
void DrawButtonBox(HDC dc, const RECT& rect, bool pressed);
// A caption box (close, minimise, maximise or restore): a soft raised button,
// sunken while pressed, with its glyph.
void DrawCaptionButton(HDC dc, const RECT& rect, Glyph glyph, bool enabled, bool pressed);
// The caption's background: a gradient from `left` to `right`, column by column.
void FillGradient(HDC dc, const RECT& rect, COLORREF left, COLORREF right);
// A checkerboard of two colours, one pixel a square, aligned with the context's
// device origin so that neighbouring fills meet in step (scroll-bar tracks).
void FillDithered(HDC dc, const RECT& rect, COLORREF even, COLORREF odd);
// The 16 x 16 picture of the system-menu box: our own program icon.
void DrawSmallIcon(HDC dc, int x, int y);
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
