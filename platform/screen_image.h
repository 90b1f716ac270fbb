// screen_image.h: what the screen shows of a top-level window: its pixels
// with the caret over them. The display backend shows this; tests read it.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/win_handles.h"

namespace platform {

// The picture of a top-level window, the size of its window rectangle; empty
// for a window that does not exist.
PixelBuffer ComposeScreenImage(HWND top_level);

} // namespace platform
