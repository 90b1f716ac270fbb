// cursors.h: mouse cursors. The standard shapes (IDC_ARROW, IDC_IBEAM, ...)
// stand for the desktop's own cursors; the program's cursor resources are
// pictures with a hot spot. A display backend shows either kind.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <optional>
#include <vector>

// Standard cursors come with a null instance (LoadCursor(nullptr, IDC_ARROW));
// any other instance loads the program's cursor resource of that number. A
// cursor is loaded once and shared; a missing resource gives nullptr.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// A cursor from AND and XOR planes (rows of `width` bits padded to 16 bits,
// most significant bit first): AND 1 and XOR 0 is transparent, AND 0 gives
// the XOR bit's black or white, AND 1 and XOR 1 inverts (shown as black).
HCURSOR CreateCursor(HINSTANCE instance, int hot_x, int hot_y, int width, int height, const void* and_plane,
                     const void* xor_plane);
// Destroys a cursor made by CreateCursor; shared cursors stay.
BOOL DestroyCursor(HCURSOR cursor);

namespace platform {

enum class SystemCursor {
    Arrow,
    IBeam,
    Wait,
    Cross,
    UpArrow,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
    AppStarting,
    Help,
};

struct CursorRecord {
    std::optional<SystemCursor> system; // a standard shape, or else the picture
    int width = 0;
    int height = 0;
    POINT hotspot{};
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, rows top to bottom
    bool shared = true;              // loaded once and never destroyed
};

// The cursor behind a handle, or nullptr.
const CursorRecord* FindCursor(HCURSOR cursor);
// The shared handle of a standard shape.
HCURSOR SystemCursorHandle(SystemCursor shape);

} // namespace platform
