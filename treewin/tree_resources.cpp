// tree_resources.cpp: the tree painters' names for the shell's shared
// drawing objects.
#include "treewin/tree_resources.h"

#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/view_resources.h"

// Forwards each request from the tree painters to a shared shell colour, brush, pen, bitmap
// context or drawing routine, creating and owning nothing itself.
COLORREF TreeSelectionColour() { return SelectionColour; }

COLORREF TreeSelectionTint() { return SelectionTint1; }

HBRUSH TreeSelectionTintBrush() { return HighlightBrush; }

HPEN TreeLinkPen(int glyph)
{
    // Glyphs count from 1 but the array from 0, so glyph 1 takes TreeLinkPens[0] and glyph 0 gives
    // null.
    return glyph >= 1 && glyph <= TreeLinkPenCount ? TreeLinkPens[glyph - 1] : nullptr;
}

HBRUSH TreeHatchedBrush(HDC dc, COLORREF colour) { return GetHatchedBrush(dc, colour); }

void TreeBevelFrame(HDC dc, int left, int top, int right, int bottom, bool raised, int width)
{
    DrawBevelFrame(dc, left, top, right, bottom, raised, width);
}

HDC TreeHandleImageDc()
{
    return SharedBitmaps[LinkHandleBitmap].bitmap ? SharedBitmaps[LinkHandleBitmap].dc : nullptr;
}

HDC TreeHandleMaskDc()
{
    return SharedBitmaps[LinkHandleMaskBitmap].bitmap ? SharedBitmaps[LinkHandleMaskBitmap].dc : nullptr;
}
