// sys_colours.h: the system colours (GetSysColor) and their brushes. As on
// Windows, a brush argument may also be a system colour index plus one
// ((HBRUSH)(COLOR_WINDOW + 1)), which the drawing calls accept.
#pragma once

#include "platform/gdi_types.h"

COLORREF GetSysColor(int index);
// A shared brush of the colour; it follows SetSysColors and is never deleted.
HBRUSH GetSysColorBrush(int index);
BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colours);

namespace platform {
// The brush a drawing call should use for `brush`: the system colour brush
// for the small values 1 to 31, otherwise the brush itself.
HBRUSH resolve_brush_argument(HBRUSH brush);
// Puts back the standard colours (for a fresh start in tests).
void ResetSystemColours();
} // namespace platform
