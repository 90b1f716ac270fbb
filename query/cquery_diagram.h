// cquery_diagram.h: drawing of the logic diagram of a query that the map's
// outline shares: the cross-out over the icon of a marked node.
#pragma once

#include "platform/gdi_types.h"

// Two diagonals over the 16-pixel icon whose top left is (x, y), in the
// cross-out pen; `iconHeight` is the height of the icon strip's rows.
void DrawQueryCrossOut(HDC dc, int x, int y, int iconHeight = 16);
