// sys_colours.cpp: the system colour table (the standard scheme of Windows
// 2000's classic look) and its stock-like brushes, made on first use.
#include "platform/sys_colours.h"

#include <array>

#include "platform/gdi_objects.h"

using namespace platform;

namespace {

constexpr int kColourCount = 31;

constexpr std::array<COLORREF, kColourCount> kDefaultColours{
    RGB(212, 208, 200), // 0 scroll bar
    RGB(58, 110, 165),  // 1 desktop
    RGB(10, 36, 106),   // 2 active caption
    RGB(128, 128, 128), // 3 inactive caption
    RGB(212, 208, 200), // 4 menu
    RGB(255, 255, 255), // 5 window
    RGB(0, 0, 0),       // 6 window frame
    RGB(0, 0, 0),       // 7 menu text
    RGB(0, 0, 0),       // 8 window text
    RGB(255, 255, 255), // 9 caption text
    RGB(212, 208, 200), // 10 active border
    RGB(212, 208, 200), // 11 inactive border
    RGB(128, 128, 128), // 12 application workspace
    RGB(10, 36, 106),   // 13 highlight
    RGB(255, 255, 255), // 14 highlight text
    RGB(212, 208, 200), // 15 button face
    RGB(128, 128, 128), // 16 button shadow
    RGB(128, 128, 128), // 17 grey text
    RGB(0, 0, 0),       // 18 button text
    RGB(212, 208, 200), // 19 inactive caption text
    RGB(255, 255, 255), // 20 button highlight
    RGB(64, 64, 64),    // 21 3-D dark shadow
    RGB(212, 208, 200), // 22 3-D light
    RGB(0, 0, 0),       // 23 tooltip text
    RGB(255, 255, 225), // 24 tooltip background
    RGB(181, 181, 181), // 25 (unused)
    RGB(0, 0, 128),     // 26 hot-tracked item
    RGB(166, 202, 240), // 27 gradient of the active caption
    RGB(192, 192, 192), // 28 gradient of the inactive caption
    RGB(10, 36, 106),   // 29 menu highlight
    RGB(212, 208, 200), // 30 menu bar
};

std::array<COLORREF, kColourCount>& colours()
{
    static std::array<COLORREF, kColourCount> table = kDefaultColours;
    return table;
}

std::array<HBRUSH, kColourCount>& brushes()
{
    static std::array<HBRUSH, kColourCount> table{};
    return table;
}

} // namespace

COLORREF GetSysColor(int index) { return index >= 0 && index < kColourCount ? colours()[index] : 0; }

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= kColourCount)
        return nullptr;
    HBRUSH& b = brushes()[index];
    if (!b)
        b = static_cast<HBRUSH>(
            GdiObjectTable::add_stock(std::make_unique<GdiBrush>(BS_SOLID, colours()[index], 0)));
    return b;
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* values)
{
    if (count < 0 || (count > 0 && (!indexes || !values)))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const int index = indexes[i];
        if (index < 0 || index >= kColourCount)
            continue;
        colours()[index] = values[i] & 0xFFFFFF;
        if (GdiBrush* b = gdi_brush(brushes()[index]))
            b->colour = colours()[index];
    }
    return TRUE;
}

void platform::ResetSystemColours()
{
    colours() = kDefaultColours;
    for (int i = 0; i < kColourCount; ++i)
        if (GdiBrush* b = gdi_brush(brushes()[i]))
            b->colour = colours()[i];
}

HBRUSH platform::resolve_brush_argument(HBRUSH brush)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value >= 1 && value <= kColourCount)
        return GetSysColorBrush(static_cast<int>(value) - 1);
    return brush;
}
