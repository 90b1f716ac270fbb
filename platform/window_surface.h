// window_surface.h: the pixels of top-level windows. Each top-level window
// owns one buffer the size of its window rectangle, which its own drawing
// and its children's fills and a display backend shows. Buffers are made
// and resized when drawing asks for them and dropped with their windows.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/win_handles.h"

namespace platform {

// The buffer of a top-level window, sized to its window rectangle now (a
// resize keeps what fits); null for a window that does not exist.
PixelBuffer* window_surface(HWND top_level);
// The buffer as it stands, without resizing or making one; for backends.
const PixelBuffer* existing_window_surface(HWND top_level);
// Forgets the buffers of windows that no longer exist.
void drop_dead_window_surfaces();

} // namespace platform
