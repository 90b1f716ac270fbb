// check_marks.h: the three menu check-mark pictures the node menus show in
// place of the usual tick: a cross (2), a ring (3) and a dot (4), black on
// white monochrome bitmaps of the menu check-mark size. Their strokes are as
// thick as the system check box's own mark, so they sit among its ticks.
#pragma once

#include "platform/gdi_types.h"

inline constexpr int CheckMarkCross = 2;
inline constexpr int CheckMarkRing = 3;
inline constexpr int CheckMarkDot = 4;
// By index 2 to 4 (0 and 1 stay none).
extern HBITMAP CheckMarkBitmaps[5];

// Makes the three pictures from the system check-box picture.
void CreateCheckMarkBitmaps();
// Deletes them.
void DeleteCheckMarkBitmaps();
// Shrinks the rectangle, edge by edge, to the smallest one whose outermost
// columns and rows each hold at least one black pixel of the context; an
// area without black shrinks to nothing (left = right, top = bottom).
void BuildCheckMarkBitmap(HDC dc, RECT* rect);
