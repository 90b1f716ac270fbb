// owner_draw_items.h: drawing the items of owner-drawn lists the way the
// toolbar's lists draw them (the ground by selection, the item clipped to
// its rectangle), the query names of the variable list, and the redraw of
// an area a drag image covered.
#pragma once

#include "platform/controls.h"
#include "platform/gdi_types.h"
#include "platform/window.h"

// For a focus-only action: the focus rectangle, and 0. Otherwise the item's
// ground (the selection brush with white text when selected, else the given
// brush with black text), the context clipped to the item through a new
// region handed out in `clip`, and 1.
int BeginOwnerDrawItem(UINT action, HDC dc, const RECT* rect, UINT state, HRGN* clip, HBRUSH background);
// Takes the item's clip away again and deletes its region.
void EndOwnerDrawItem(HDC dc, HRGN clip);
// An item whose data is a query or a variable (a tree node): its label in the program's screen font, 2
// pixels right and 1 down of the corner, and the focus rectangle when focused.
void DrawComboQueryItem(const DRAWITEMSTRUCT* item);
// Redraws at once the area of the window (its children and frames too).
void RedrawChildArea(const RECT* area, HWND window);
