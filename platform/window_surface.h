// window_surface.h: the pixels of top-level windows. Each top-level window
// owns one buffer the size of its window rectangle, which its own drawing
// and its children's fills and a display backend shows. Buffers are made
// and resized when drawing asks for them and dropped with their windows.
// Each keeps the rectangle drawn since the display last took it, so that
// only what changed is shown again.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/win_geometry.h"
#include "platform/win_handles.h"

namespace platform {

// The buffer of a top-level window, sized to its window rectangle now (a
// resize keeps what fits and counts the whole buffer as changed); null for a
// window that does not exist.
PixelBuffer* window_surface(HWND top_level);
// The buffer as it stands, without resizing or making one; null when there is none.
PixelBuffer* find_window_surface(HWND top_level);
const PixelBuffer* existing_window_surface(HWND top_level);
// Forgets the buffers of windows that no longer exist.
void drop_dead_window_surfaces();

// Adds a rectangle (buffer coordinates) to what changed in the buffer.
void mark_window_surface_dirty(HWND top_level, const RECT& rect);
// What changed since the last call, clipped to the buffer; empty when nothing did.
RECT take_window_surface_dirty(HWND top_level);

// The desktop's own picture, the size of the screen: what a screen context
// draws where no window covers the screen.
PixelBuffer& desktop_surface();

} // namespace platform
