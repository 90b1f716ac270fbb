// draw_routines.cpp: focus frames, bevels, edges and embossed text.
#include "shell/draw_routines.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/images.h"
#include "platform/sys_colours.h"
#include "shell/draw_resources.h"
#include "shell/winmain.h"

// Draws frames, edges, embossed text and background fills straight into the caller's context.
// Draw3DEdge takes its rectangle from this shared variable, so callers fill it just before the
// call. Pens come from the shared set where made, with PenOf supplying temporary ones, and changed
// pens, colours and modes are put back before returning.
RECT ScratchRect{};

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);

// LineTo leaves out the end pixel, so callers pass an end one step beyond the last pixel wanted.
void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A pen of the shared set, or a temporary one of the colour when the shared
// one is not made; deleted again by the destructor when temporary.
class PenOf {
public:
    PenOf(HPEN shared, COLORREF colour)
        : pen_(shared ? shared : CreatePen(PS_SOLID, 1, colour)), owned_(!shared)
    {
    }
    ~PenOf()
    {
        if (owned_ && pen_)
            DeleteObject(pen_);
    }
    // A copy would delete the same temporary pen twice.
    PenOf(const PenOf&) = delete;
    PenOf& operator=(const PenOf&) = delete;
    HPEN get() const { return pen_; }

private:
    HPEN pen_;
    bool owned_;
};

} // namespace

void DrawFocusFrame(HDC dc, const RECT* rect)
{
    if (!dc || !rect)
        return;
    HBITMAP dots = LoadBitmap(AppInstance, MAKEINTRESOURCE(11));
    HBRUSH brush = dots ? CreatePatternBrush(dots) : CreateSolidBrush(SelectionColour);
    // A monochrome pattern brush takes its two colours from the context's text and background
    // colours.
    const COLORREF old_text = SetTextColor(dc, SelectionColour);
    const COLORREF old_back = SetBkColor(dc, kLightGrey);
    POINT old_origin{};
    SetBrushOrgEx(dc, rect->left, rect->top, &old_origin);
    FrameRect(dc, rect, brush);
    SetBrushOrgEx(dc, old_origin.x, old_origin.y, nullptr);
    SetTextColor(dc, old_text);
    SetBkColor(dc, old_back);
    DeleteObject(brush);
    if (dots)
        DeleteObject(dots);
}

void DrawBevelFrame(HDC dc, int left, int top, int right, int bottom, bool raised, int width)
{
    if (!dc)
        return;
    // The outline and the filling use the pen and brush the caller has selected.
    Rectangle(dc, left, top, right, bottom);
    const PenOf dark(DarkGreyPen, kDarkGrey);
    const PenOf light(LightGreyPen, kLightGrey);
    HPEN lit = raised ? WhitePen : dark.get();
    HPEN shaded = raised ? dark.get() : WhitePen;
    if (!lit || !shaded)
        return; // before the stock pens are taken there is nothing to draw with
    HGDIOBJ old_pen = SelectObject(dc, lit);
    // The outline counts as the first pixel of the width, so width 2 adds one ring. For (0, 0, 20,
    // 10) that ring spans (1, 1) to (18, 8), and the shaded lines, drawn last, cover the two
    // corners they share with the lit ones.
    for (int i = 1; i < width; ++i) {
        SelectObject(dc, lit);
        line(dc, left + i, bottom - 1 - i, left + i, top + i); // left, upwards
        line(dc, left + i, top + i, right - i, top + i);       // top
        SelectObject(dc, shaded);
        line(dc, right - 1 - i, top + i, right - 1 - i, bottom - i);   // right
        line(dc, left + i, bottom - 1 - i, right - i, bottom - 1 - i); // bottom
    }
    // Light grey diagonals soften the two corners where lit and shaded sides meet.
    SelectObject(dc, light.get());
    line(dc, left, bottom - 1, left + width, bottom - 1 - width);
    line(dc, right - 1, top, right - 1 - width, top + width);
    SelectObject(dc, old_pen);
}

void Draw3DEdge(HDC dc)
{
    if (!dc)
        return;
    const RECT& r = ScratchRect;
    // One pixel inside the rectangle: (0, 0, 20, 10) gives 1, 1, 18 and 8.
    const int l = r.left + 1, t = r.top + 1, rr = r.right - 2, b = r.bottom - 2;
    if (rr <= l || b <= t)
        return;
    const PenOf dark(DarkGreyPen, kDarkGrey);
    HGDIOBJ old_pen = SelectObject(dc, dark.get());
    line(dc, l, b, l, t);  // left, up to the corner
    line(dc, l, t, rr, t); // top
    SetPixel(dc, rr, t, kLightGrey);
    SelectObject(dc, WhitePen ? WhitePen : GetStockObject(WHITE_PEN));
    line(dc, rr, t + 1, rr, b); // right
    line(dc, rr, b, l, b);      // bottom
    SetPixel(dc, l, b, kLightGrey);
    SelectObject(dc, old_pen);
}

void DrawEmbossedText(HDC dc, int x, int y, const char* text, int length)
{
    if (!dc || !text || length <= 0)
        return;
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = SetTextColor(dc, RGB(255, 255, 255));
    // The order matters: white below right, grey above left, then the caller's own colour on top
    // of both.
    TextOut(dc, x + 1, y + 1, text, length);
    SetTextColor(dc, RGB(128, 128, 128));
    TextOut(dc, x - 1, y - 1, text, length);
    SetTextColor(dc, colour);
    TextOut(dc, x, y, text, length);
    SetBkMode(dc, old_mode);
}

void FillClientWithSysColour(HWND window, HDC dc, int systemColour)
{
    RECT client{};
    if (!dc || !GetClientRect(window, &client))
        return;
    // System colour brushes belong to the system and are not deleted.
    FillRect(dc, &client, GetSysColorBrush(systemColour));
}
