// frame_parts.cpp: boxes and glyphs of the frames and scroll bars, drawn
// with plain fills so that every size comes out the same on any backend.
#include "platform/frame_parts.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/sys_colours.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A triangle pointing in the direction, its base `base` pixels wide (odd).
void draw_arrow(HDC dc, const RECT& r, Glyph glyph, COLORREF colour)
{
    const int extent = std::min(r.right - r.left, r.bottom - r.top);
    const int height = std::max(2, extent / 4 + 1);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < height; ++i) {
        const int half = i; // row i of the triangle from its point is 2i+1 wide
        switch (glyph) {
            case Glyph::ArrowUp:
                fill(dc, cx - half, cy - height / 2 + i, cx + half + 1, cy - height / 2 + i + 1, colour);
                break;
            case Glyph::ArrowDown:
                fill(dc, cx - half, cy + height / 2 - i, cx + half + 1, cy + height / 2 - i + 1, colour);
                break;
            case Glyph::ArrowLeft:
                fill(dc, cx - height / 2 + i, cy - half, cx - height / 2 + i + 1, cy + half + 1, colour);
                break;
            case Glyph::ArrowRight:
                fill(dc, cx + height / 2 - i, cy - half, cx + height / 2 - i + 1, cy + half + 1, colour);
                break;
            default: break;
        }
    }
}

void draw_cross(HDC dc, const RECT& r, COLORREF colour)
{
    const int size = std::max(4, std::min(r.right - r.left, r.bottom - r.top) - 8);
    const int x0 = (r.left + r.right - size) / 2, y0 = (r.top + r.bottom - size) / 2;
    // Two pixels wide, so the cross reads at small sizes.
    for (int i = 0; i < size; ++i) {
        fill(dc, x0 + i, y0 + i, x0 + i + 2, y0 + i + 1, colour);
        fill(dc, x0 + size - 2 - i, y0 + i, x0 + size - i, y0 + i + 1, colour);
    }
}
} // namespace

void FillWithSysColour(HDC dc, const RECT& rect, int colour_index)
{
    FillRect(dc, &rect, GetSysColorBrush(colour_index));
}

void DrawOutline(HDC dc, const RECT& r, COLORREF colour)
{
    fill(dc, r.left, r.top, r.right, r.top + 1, colour);
    fill(dc, r.left, r.bottom - 1, r.right, r.bottom, colour);
    fill(dc, r.left, r.top + 1, r.left + 1, r.bottom - 1, colour);
    fill(dc, r.right - 1, r.top + 1, r.right, r.bottom - 1, colour);
}

void DrawButtonBox(HDC dc, const RECT& r, bool pressed)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillWithSysColour(dc, r, COLOR_BTNFACE);
    if (pressed) {
        DrawOutline(dc, r, GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                   dark = GetSysColor(COLOR_3DDKSHADOW);
    fill(dc, r.left, r.top, r.right - 1, r.top + 1, light);
    fill(dc, r.left, r.top + 1, r.left + 1, r.bottom - 1, light);
    fill(dc, r.left, r.bottom - 1, r.right, r.bottom, dark);
    fill(dc, r.right - 1, r.top, r.right, r.bottom - 1, dark);
    fill(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, shadow);
    fill(dc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 2, shadow);
}

void DrawGlyph(HDC dc, const RECT& rect, Glyph glyph, bool enabled, bool pressed)
{
    RECT r = rect;
    if (pressed)
        OffsetRect(&r, 1, 1);
    const COLORREF colour = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const int w = r.right - r.left, h = r.bottom - r.top;
    switch (glyph) {
        case Glyph::ArrowUp:
        case Glyph::ArrowDown:
        case Glyph::ArrowLeft:
        case Glyph::ArrowRight:
            if (!enabled) {
                // A disabled arrow is grey with a white shadow, as engraved.
                RECT shadow = r;
                OffsetRect(&shadow, 1, 1);
                draw_arrow(dc, shadow, glyph, GetSysColor(COLOR_BTNHIGHLIGHT));
            }
            draw_arrow(dc, r, glyph, colour);
            break;
        case Glyph::Close: draw_cross(dc, r, colour); break;
        case Glyph::Minimize: fill(dc, r.left + 4, r.bottom - 5, r.right - 5, r.bottom - 3, colour); break;
        case Glyph::Maximize: {
            const RECT box{r.left + 3, r.top + 3, r.right - 4, r.bottom - 3};
            DrawOutline(dc, box, colour);
            fill(dc, box.left, box.top + 1, box.right, box.top + 2, colour);
            break;
        }
        case Glyph::Restore: {
            const int s = std::max(4, std::min(w, h) / 2);
            const RECT back{r.left + w - 4 - s, r.top + 3, r.left + w - 4, r.top + 3 + s};
            const RECT front{back.left - 3, back.top + 3, back.right - 3, back.bottom + 3};
            DrawOutline(dc, back, colour);
            FillWithSysColour(dc, front, COLOR_BTNFACE);
            DrawOutline(dc, front, colour);
            fill(dc, front.left, front.top + 1, front.right, front.top + 2, colour);
            break;
        }
        case Glyph::SystemMenu: {
            // A bar across a small box: the mark of the window's own menu.
            const int bar_w = std::max(6, w - 6);
            const int x = r.left + (w - bar_w) / 2, y = r.top + h / 2 - 1;
            fill(dc, x + 1, y + 1, x + bar_w + 1, y + 3, GetSysColor(COLOR_BTNSHADOW));
            fill(dc, x, y, x + bar_w, y + 2, colour);
            break;
        }
    }
}

} // namespace platform

namespace platform {
namespace {
// The frames' own fonts, made once: the sans-serif face at the size of
// Windows' caption and menu text.
HFONT frame_font(bool bold)
{
    static HFONT fonts[2] = {nullptr, nullptr};
    HFONT& font = fonts[bold ? 1 : 0];
    if (!font) {
        LOGFONT description{};
        description.lfHeight = -11;
        description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        std::strcpy(description.lfFaceName, "MS Sans Serif");
        font = CreateFontIndirect(&description);
    }
    return font;
}
} // namespace

void DrawFrameText(HDC dc, const RECT& rect, const char* text, COLORREF colour, bool bold)
{
    if (!text || !*text || IsRectEmpty(&rect))
        return;
    const int saved = SaveDC(dc);
    SelectObject(dc, frame_font(bold));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT r = rect;
    DrawText(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    RestoreDC(dc, saved);
}

int FrameTextWidth(const char* text, bool bold)
{
    if (!text || !*text)
        return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, frame_font(bold));
    RECT r{0, 0, 0, 0};
    DrawText(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    DeleteDC(dc);
    return r.right - r.left;
}

} // namespace platform
