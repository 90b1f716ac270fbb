// images.h: the program's bitmaps and icons by resource number. A bitmap is
// a new drawing object at each load (the caller deletes it); a 1-bit picture
// loads as a monochrome bitmap, which blits take as a mask. An icon is loaded
// once and shared; its transparent pixels leave what lies below.
#pragma once

#include "platform/gdi_types.h"
#include "platform/system_bitmaps.h"
#include "platform/window.h"

#include <cstdint>
#include <vector>

inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;

// The bitmap resource, or nullptr when there is none (a missing picture is
// drawn as nothing). The name is a number (MAKEINTRESOURCE) or a text "#n"
// with the number in decimal. With a null instance an OBM_ number loads the
// system's picture of that number (platform/system_bitmaps.h).
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// The icon resource (shared; DestroyIcon leaves it), or nullptr; named as
// for LoadBitmap.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its own size (32 x 32 for ours).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Draws the icon scaled to width x height (0 and DI_DEFAULTSIZE: its own
// size). DI_IMAGE draws the picture, DI_MASK the shape in black; DI_NORMAL
// both, so the picture shows over what was there. The step and brush are
// not used (no animated icons, no flicker-free drawing needed).
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush, UINT flags);

namespace platform {

struct IconRecord {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // 0xAARRGGBB, rows top to bottom
};

// The icon behind a handle, or nullptr.
const IconRecord* FindIcon(HICON icon);
// Forgets every loaded icon (a fresh start for tests).
void ResetIcons();

} // namespace platform
