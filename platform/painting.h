// painting.h: the kernel's side of painting, for the drawing layer. A window's
// update region is kept as one bounding rectangle in client coordinates;
// BeginPaint takes it with TakeUpdateRegion (which validates the window), and
// WM_ERASEBKGND is the drawing layer's to send when erase is set.
#pragma once

#include "platform/window.h"

namespace platform {

// Takes the window's update region: its bounding rectangle (empty when
// nothing was invalid) and whether the background should be erased first.
// Afterwards the window is valid. False for an invalid handle.
bool TakeUpdateRegion(HWND window, RECT* area, BOOL* erase);

} // namespace platform
