// screen_image.cpp: the window's buffer with the caret laid over a copy.
#include "platform/screen_image.h"

#include "platform/caret.h"
#include "platform/window_surface.h"

namespace platform {

PixelBuffer ComposeScreenImage(HWND top_level)
{
    PixelBuffer* surface = window_surface(top_level);
    if (!surface)
        return {};
    PixelBuffer picture = *surface;
    OverlayCaret(top_level, picture);
    return picture;
}

} // namespace platform
