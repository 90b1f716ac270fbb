// window_list.h: a window's direct children in one call (our own addition:
// callers that walk them often, such as the frame relaying each search hit
// to its documents, would otherwise look every sibling up twice).
#pragma once

#include "platform/win_handles.h"

#include <vector>

namespace platform {

// The window's children, top of the z-order first (as GW_CHILD and
// GW_HWNDNEXT walk them); empty for no such window.
std::vector<HWND> ChildWindows(HWND parent);

} // namespace platform
