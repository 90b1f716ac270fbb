// window_surface.cpp: the table of top-level window buffers and their changed
// rectangles, and the desktop's picture.
#include "platform/window_surface.h"

#include <algorithm>
#include <map>

#include "platform/backend.h"
#include "platform/win_rect.h"
#include "platform/window.h"

namespace platform {
namespace {

// The dirty rectangle is in buffer coordinates; an empty one means nothing waits to be shown.
struct Surface {
    PixelBuffer pixels;
    RECT dirty{0, 0, 0, 0};
};

// A map keeps its entries in place, so a buffer pointer handed out stays valid while other
// windows' buffers are added, until its own entry is dropped.
std::map<HWND, Surface>& surfaces()
{
    static std::map<HWND, Surface> table;
    return table;
}

} // namespace

void drop_dead_window_surfaces()
{
    std::erase_if(surfaces(), [](const auto& entry) { return !IsWindow(entry.first); });
}

PixelBuffer* window_surface(HWND top_level)
{
    RECT r{};
    if (!IsWindow(top_level) || !GetWindowRect(top_level, &r))
        return nullptr;
    // Each request also sweeps out the buffers of destroyed windows, so no separate notice is
    // needed for them.
    drop_dead_window_surfaces();
    const int width = std::max<int>(r.right - r.left, 0), height = std::max<int>(r.bottom - r.top, 0);
    Surface& surface = surfaces()[top_level];
    if (surface.pixels.width() != width || surface.pixels.height() != height) {
        PixelBuffer resized(width, height, PixelFormat::Rgb32, kPixelWhite);
        // Only the overlap is copied: going from 100 by 80 to 120 by 60 keeps 100 by 60, and the
        // 20 new columns stay white.
        const int w = std::min(width, surface.pixels.width()), h = std::min(height, surface.pixels.height());
        for (int y = 0; y < h; ++y)
            std::copy(surface.pixels.row(y), surface.pixels.row(y) + w, resized.row(y));
        surface.pixels = std::move(resized);
        surface.dirty = RECT{0, 0, width, height};
    }
    return &surface.pixels;
}

PixelBuffer* find_window_surface(HWND top_level)
{
    auto it = surfaces().find(top_level);
    return it == surfaces().end() ? nullptr : &it->second.pixels;
}

const PixelBuffer* existing_window_surface(HWND top_level) { return find_window_surface(top_level); }

void mark_window_surface_dirty(HWND top_level, const RECT& rect)
{
    auto it = surfaces().find(top_level);
    if (it == surfaces().end() || IsRectEmpty(&rect))
        return;
    RECT& dirty = it->second.dirty;
    // One rectangle stands for all changes, so it can cover untouched pixels: {0, 0, 10, 10} and
    // {20, 20, 30, 30} become {0, 0, 30, 30}.
    if (IsRectEmpty(&dirty))
        dirty = rect;
    else
        UnionRect(&dirty, &dirty, &rect);
}

RECT take_window_surface_dirty(HWND top_level)
{
    auto it = surfaces().find(top_level);
    if (it == surfaces().end())
        return RECT{0, 0, 0, 0};
    const RECT whole{0, 0, it->second.pixels.width(), it->second.pixels.height()};
    RECT out{};
    // Drawing may have been marked beyond the buffer's edges; clipping lets the caller use the
    // result as pixel bounds.
    if (!IntersectRect(&out, &it->second.dirty, &whole))
        out = RECT{0, 0, 0, 0};
    it->second.dirty = RECT{0, 0, 0, 0};
    return out;
}

// The picture is made again in white when the screen size changes, and its old content is lost.
// The reference itself stays valid.
PixelBuffer& desktop_surface()
{
    static PixelBuffer picture;
    const RECT screen = CurrentBackend().screen_rect();
    const int width = std::max<int>(screen.right - screen.left, 0),
              height = std::max<int>(screen.bottom - screen.top, 0);
    if (picture.width() != width || picture.height() != height)
        picture = PixelBuffer(width, height, PixelFormat::Rgb32, kPixelWhite);
    return picture;
}

} // namespace platform
