// menu_bar.h: a top-level window's menu bar in its frame: where each title
// lies (titles from the first MF_HELP one on stand at the right end), how
// the bar is drawn with the title the menu loop has selected, and which
// title is under a point.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

#include <vector>

namespace platform {

// The titles' rectangles in window coordinates (from the top-left corner of
// the window rectangle), one per item of the bar.
std::vector<RECT> LayoutMenuBar(HWND window);
// Draws the bar into a context of the whole window (GetWindowDC).
void PaintMenuBar(HDC window_dc, HWND window, const RECT& bar);
// The title under a screen point, or -1.
int MenuBarItemAt(HWND window, POINT screen);
RECT MenuBarItemRectOnScreen(HWND window, int index);
// The bar's rectangle on the screen (empty without a bar).
RECT MenuBarRectOnScreen(HWND window);

} // namespace platform
