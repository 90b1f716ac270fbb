// frame_parts.cpp: boxes and glyphs of the frames and scroll bars, drawn
// with plain fills so that every size comes out the same on any backend.
#include "platform/frame_parts.h"

#include "platform/gdi.h"
#include "platform/gdi_objects.h"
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

// One line of an edge, one pixel in from the rectangle per `inset`: the top
// and left sides stop one pixel short of the far corners, which the bottom
// and right sides fill.
void edge_line(HDC dc, const RECT& r, int inset, COLORREF top_left, COLORREF bottom_right)
{
    const int l = r.left + inset, t = r.top + inset, rt = r.right - inset, b = r.bottom - inset;
    if (rt <= l || b <= t)
        return;
    fill(dc, l, t, rt - 1, t + 1, top_left);
    fill(dc, l, t + 1, l + 1, b - 1, top_left);
    fill(dc, l, b - 1, rt, b, bottom_right);
    fill(dc, rt - 1, t, rt, b - 1, bottom_right);
}

// A triangle pointing in the direction: `height` rows, the widest 2 *
// height - 1 pixels, centred in the rectangle (7 x 4 in a 16-pixel box).
void draw_arrow(HDC dc, const RECT& r, Glyph glyph, COLORREF colour)
{
    const int extent = std::min(r.right - r.left, r.bottom - r.top);
    const int height = std::max(2, (extent + 1) / 4);
    const int cx = r.left + (r.right - r.left - 1) / 2, cy = r.top + (r.bottom - r.top - 1) / 2;
    const int start = height / 2; // rows above (or left of) the centre
    for (int i = 0; i < height; ++i) {
        const int half = i; // row i from the point is 2i + 1 wide
        switch (glyph) {
            case Glyph::ArrowUp:
                fill(dc, cx - half, cy - start + i, cx + half + 1, cy - start + i + 1, colour);
                break;
            case Glyph::ArrowDown:
                fill(dc, cx - half, cy + start - i, cx + half + 1, cy + start - i + 1, colour);
                break;
            case Glyph::ArrowLeft:
                fill(dc, cx - start + i, cy - half, cx - start + i + 1, cy + half + 1, colour);
                break;
            case Glyph::ArrowRight:
                fill(dc, cx + start - i, cy - half, cx + start - i + 1, cy + half + 1, colour);
                break;
            default: break;
        }
    }
}

// The caption glyphs, drawn for a box of 16 x 14 and centred in larger ones:
// an 8 x 7 cross of two-pixel strokes, a 6 x 2 bar, a 9 x 9 window with a
// thick top, and two 6 x 6 windows for restore.
void draw_caption_glyph(HDC dc, const RECT& r, Glyph glyph, COLORREF colour)
{
    const int x = r.left + (r.right - r.left - 16) / 2, y = r.top + (r.bottom - r.top - 14) / 2;
    auto window_box = [&](int left, int top, int size) {
        const RECT box{left, top, left + size, top + size};
        DrawOutline(dc, box, colour);
        fill(dc, box.left, box.top + 1, box.right, box.top + 2, colour);
    };
    switch (glyph) {
        case Glyph::Close:
            for (int i = 0; i < 7; ++i) {
                fill(dc, x + 4 + i, y + 3 + i, x + 6 + i, y + 4 + i, colour);
                fill(dc, x + 10 - i, y + 3 + i, x + 12 - i, y + 4 + i, colour);
            }
            break;
        case Glyph::Minimize: fill(dc, x + 4, y + 9, x + 10, y + 11, colour); break;
        case Glyph::Maximize: window_box(x + 3, y + 2, 9); break;
        case Glyph::Restore:
            window_box(x + 5, y + 2, 6);
            fill(dc, x + 3, y + 5, x + 9, y + 11, GetSysColor(COLOR_BTNFACE));
            window_box(x + 3, y + 5, 6);
            break;
        default: break;
    }
}

// Our program icon at 16 x 16: a small tree of nodes on a white page.
// Letters are colours; a space is transparent.
constexpr const char* kSmallIcon[16] = {
    "                ", " kkkkkkkkkkkkk  ", " kwwwwwwwwwwwkk ", " kwwwwwrrwwwwkwk",
    " kwwwwwrrwwwwkkk", " kwwwwkwwkwwwwgk", " kwwwkwwwwkwwwgk", " kwwbbwwwwbbwwgk",
    " kwwbbwwwwbbwwgk", " kwkwwkwwkwwkwgk", " kwkwwkwwkwwkwgk", " kGGwGGwwGGwGGgk",
    " kGGwGGwwGGwGGgk", " kwwwwwwwwwwwwgk", " kgggggggggggggk", " kkkkkkkkkkkkkkk",
};

COLORREF icon_colour(char c)
{
    switch (c) {
        case 'k': return RGB(0, 0, 0);
        case 'w': return RGB(255, 255, 255);
        case 'g': return RGB(128, 128, 128);
        case 'r': return RGB(192, 0, 0);
        case 'b': return RGB(10, 36, 106);
        case 'G': return RGB(0, 128, 0);
        default: return CLR_INVALID;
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

void DrawFrameEdge(HDC dc, const RECT& r, Edge edge)
{
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), white = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    switch (edge) {
        case Edge::Raised:
            edge_line(dc, r, 0, light, dark);
            edge_line(dc, r, 1, white, shadow);
            break;
        case Edge::SoftRaised:
            edge_line(dc, r, 0, white, dark);
            edge_line(dc, r, 1, light, shadow);
            break;
        case Edge::Sunken:
            edge_line(dc, r, 0, dark, white);
            edge_line(dc, r, 1, shadow, light);
            break;
    }
}

void DrawButtonBox(HDC dc, const RECT& r, bool pressed)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillWithSysColour(dc, r, COLOR_BTNFACE);
    if (pressed)
        DrawOutline(dc, r, GetSysColor(COLOR_BTNSHADOW));
    else
        DrawFrameEdge(dc, r, Edge::SoftRaised);
}

void DrawCaptionButton(HDC dc, const RECT& rect, Glyph glyph, bool enabled, bool pressed)
{
    if (IsRectEmpty(&rect))
        return;
    FillWithSysColour(dc, rect, COLOR_BTNFACE);
    DrawFrameEdge(dc, rect, pressed ? Edge::Sunken : Edge::SoftRaised);
    DrawGlyph(dc, rect, glyph, enabled, pressed);
}

void DrawGlyph(HDC dc, const RECT& rect, Glyph glyph, bool enabled, bool pressed)
{
    RECT r = rect;
    if (pressed)
        OffsetRect(&r, 1, 1);
    const COLORREF colour = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    switch (glyph) {
        case Glyph::ArrowUp:
        case Glyph::ArrowDown:
        case Glyph::ArrowLeft:
        case Glyph::ArrowRight:
            if (!enabled) {
                // A disabled glyph is grey with a white shadow, as engraved.
                RECT shadow = r;
                OffsetRect(&shadow, 1, 1);
                draw_arrow(dc, shadow, glyph, GetSysColor(COLOR_BTNHIGHLIGHT));
            }
            draw_arrow(dc, r, glyph, colour);
            break;
        case Glyph::Close:
        case Glyph::Minimize:
        case Glyph::Maximize:
        case Glyph::Restore:
            if (!enabled) {
                RECT shadow = r;
                OffsetRect(&shadow, 1, 1);
                draw_caption_glyph(dc, shadow, glyph, GetSysColor(COLOR_BTNHIGHLIGHT));
            }
            draw_caption_glyph(dc, r, glyph, colour);
            break;
        case Glyph::SystemMenu: DrawSmallIcon(dc, r.left, r.top); break;
    }
}

void FillGradient(HDC dc, const RECT& r, COLORREF left, COLORREF right)
{
    const int width = r.right - r.left;
    if (width <= 0 || r.bottom <= r.top)
        return;
    auto channel = [&](BYTE a, BYTE b, int i) {
        return width == 1 ? a : a + (static_cast<int>(b) - a) * i / (width - 1);
    };
    for (int i = 0; i < width; ++i) {
        const COLORREF c =
            RGB(channel(GetRValue(left), GetRValue(right), i), channel(GetGValue(left), GetGValue(right), i),
                channel(GetBValue(left), GetBValue(right), i));
        fill(dc, r.left + i, r.top, r.left + i + 1, r.bottom, c);
    }
}

void FillDithered(HDC dc, const RECT& r, COLORREF even, COLORREF odd)
{
    // A monochrome pattern paints its black pixels in the text colour and its
    // white ones in the background colour.
    static constexpr WORD kChecks[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP checks = CreateBitmap(8, 8, 1, 1, kChecks);
    HBRUSH brush = CreatePatternBrush(checks);
    const COLORREF old_text = SetTextColor(dc, even), old_back = SetBkColor(dc, odd);
    POINT old_origin{};
    SetBrushOrgEx(dc, 0, 0, &old_origin);
    FillRect(dc, &r, brush);
    SetBrushOrgEx(dc, old_origin.x, old_origin.y, nullptr);
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
    DeleteObject(brush);
    DeleteObject(checks);
}

void DrawSmallIcon(HDC dc, int x, int y)
{
    for (int row = 0; row < 16; ++row) {
        const char* line = kSmallIcon[row];
        for (int col = 0; col < 16;) {
            const COLORREF c = icon_colour(line[col]);
            int end = col + 1;
            while (end < 16 && line[end] == line[col])
                ++end;
            if (c != CLR_INVALID)
                fill(dc, x + col, y + row, x + end, y + row + 1, c);
            col = end;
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
        GdiObjectTable::keep_for_process(font);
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
