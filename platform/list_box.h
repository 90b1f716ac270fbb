// list_box.h: what a combo box needs of the list box it drops: to tie the
// list to it, and to follow and move the list's highlighted item. Not for
// program code.
#pragma once

#include "platform/window.h"

namespace platform {

// Makes the list the dropped list of the combo box: its owner-drawn items
// speak for the combo box, with items of that height.
void AttachListToCombo(HWND list, HWND combo, int item_height);
// The item under a point of the list's client area, or -1.
int ListItemAt(HWND list, POINT client);
// Highlights (selects) an item of the dropped list, showing it.
void SetListHotItem(HWND list, int index);

} // namespace platform
