// mouse_follow.h: the small loop that follows the mouse while a button is
// held on a part of a frame (a caption box, the caption, an edge): it takes
// the mouse and key messages itself and dispatches everything else, so the
// window procedure under the mouse never sees the drag.
#pragma once

#include "platform/window.h"

#include <functional>

namespace platform {

enum class FollowEnd { Released, Cancelled, Lost };

// Captures the mouse for the window and calls `moved` with each new screen
// position until the left button comes up (Released), Escape is pressed
// (Cancelled), or the capture or the window is lost (Lost).
FollowEnd FollowMouse(HWND window, const std::function<void(POINT)>& moved);

} // namespace platform
