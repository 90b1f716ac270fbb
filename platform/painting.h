// painting.h: the kernel's side of painting, for the drawing layer. A window's
// update region is a true region in client coordinates; BeginPaint takes it
// with TakeUpdateRegion (which validates the window) and draws through it,
// and WM_ERASEBKGND is the drawing layer's to send when erase is set.
#pragma once

#include "platform/region.h"
#include "platform/window.h"

namespace platform {

// Takes the window's update region (empty when nothing was invalid) and
// whether the background should be erased first. Afterwards the window is
// valid. False for an invalid handle.
bool TakeUpdateRegion(HWND window, Region* area, BOOL* erase);
// The window's update region as it stands (empty for a bad handle).
Region UpdateRegionOf(HWND window);

} // namespace platform
