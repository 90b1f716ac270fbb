// tree_resources.h: the shared drawing objects tree painting uses, by what it
// uses them for: the selection colours, the pens of link lines, the hatched
// brush, the bevel frame and the two pictures of link handles. They are the
// shell's shared resources; painters select them and never delete them.
#pragma once

#include "platform/gdi_types.h"

// The system highlight colour and its tint halfway to white.
COLORREF TreeSelectionColour();
COLORREF TreeSelectionTint();
// A solid brush of the tint (the band of a selected picture).
HBRUSH TreeSelectionTintBrush();
// The pen of a link whose handle has glyph g (1 to 12); null where none is drawn.
HPEN TreeLinkPen(int glyph);
// The colour crossed by white backward-diagonal hatching (cached; not deleted by callers).
HBRUSH TreeHatchedBrush(HDC dc, COLORREF colour);
// The rectangle outlined (and filled with the context's brush), then
// width - 1 further lines inside, light from the top left when raised.
void TreeBevelFrame(HDC dc, int left, int top, int right, int bottom, bool raised, int width);
// Memory contexts holding the handle pictures (13 x 13 cells; two rows, on
// and off) and their masks; null when the pictures are not loaded.
HDC TreeHandleImageDc();
HDC TreeHandleMaskDc();
