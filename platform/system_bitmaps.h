// system_bitmaps.h: the system's own bitmaps, loaded with a null instance
// (LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_...))). Only the check-box
// picture is offered: our own drawing of the classic layout, twelve 13 x 13
// cells in four columns and three rows: check boxes (clear, checked,
// pressed, pressed and checked), radio buttons in the same four states, and
// three-state boxes (clear, grey mark, pressed, pressed with grey mark).
// The frames are greys; only a check mark, a radio dot and nothing else is
// pure black, so a program can find the mark by its black pixels.
#pragma once

#include "platform/gdi_types.h"

inline constexpr int OBM_CHECKBOXES = 32759;

namespace platform {

inline constexpr int CheckBoxCellSize = 13;
inline constexpr int CheckBoxColumns = 4;
inline constexpr int CheckBoxRows = 3;

// A new bitmap of the system picture, or nullptr for an id it does not know.
HBITMAP LoadSystemBitmap(int id);

} // namespace platform
