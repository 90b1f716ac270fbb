// draw_routines.h: small drawing routines every painter uses: the dotted
// focus frame, bevelled frames and edges, embossed text and a client area
// filled with a system colour. Each leaves the context's pen, brush and
// colours as it found them.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

// The shared scratch rectangle Draw3DEdge draws on.
extern RECT ScratchRect;

// Frames the rectangle one pixel wide with the 8 x 8 dotted pattern of
// bitmap 11: its dots in the selection colour on light grey, the pattern
// starting at the rectangle's top-left corner.
void DrawFocusFrame(HDC dc, const RECT* rect);
// The rectangle (outline with the selected pen, inside with the selected
// brush), then width - 1 lines inside each side, each one pixel further in:
// white above and to the left and dark grey below and to the right when
// raised, the other way round when sunk; then a light-grey stroke inward
// from the lower-left and the upper-right outer corners.
void DrawBevelFrame(HDC dc, int left, int top, int right, int bottom, bool raised, int width);
// One pixel inside ScratchRect: a dark-grey left and top edge, a light-grey
// corner, a white right and bottom edge and a light-grey closing corner.
void Draw3DEdge(HDC dc);
// The text in white one pixel down and right, in grey one pixel up and left,
// then in the current text colour at (x, y); transparent throughout.
void DrawEmbossedText(HDC dc, int x, int y, const char* text, int length);
// Fills the window's client area with a system colour.
void FillClientWithSysColour(HWND window, HDC dc, int systemColour);
