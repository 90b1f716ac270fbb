// window_surface.cpp: the table of top-level window buffers.
#include "platform/window_surface.h"

#include <algorithm>
#include <map>

#include "platform/window.h"

namespace platform {

namespace {

std::map<HWND, PixelBuffer>& surfaces()
{
    static std::map<HWND, PixelBuffer> table;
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
    drop_dead_window_surfaces();
    const int width = std::max<int>(r.right - r.left, 0), height = std::max<int>(r.bottom - r.top, 0);
    PixelBuffer& surface = surfaces()[top_level];
    if (surface.width() != width || surface.height() != height) {
        PixelBuffer resized(width, height, PixelFormat::Rgb32, kPixelWhite);
        const int w = std::min(width, surface.width()), h = std::min(height, surface.height());
        for (int y = 0; y < h; ++y)
            std::copy(surface.row(y), surface.row(y) + w, resized.row(y));
        surface = std::move(resized);
    }
    return &surface;
}

const PixelBuffer* existing_window_surface(HWND top_level)
{
    auto it = surfaces().find(top_level);
    return it == surfaces().end() ? nullptr : &it->second;
}

} // namespace platform
