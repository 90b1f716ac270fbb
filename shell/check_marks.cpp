// check_marks.cpp: the cross, ring and dot check marks, measured on the
// system check box's own mark.
#include "shell/check_marks.h"

#include "platform/gdi.h"
#include "platform/images.h"
#include "platform/menus.h"
#include "platform/win_geometry.h"
#include "shell/draw_resources.h"

#include <algorithm>

HBITMAP CheckMarkBitmaps[5];

namespace {

bool is_black(HDC dc, int x, int y) { return (GetPixel(dc, x, y) & 0xFFFFFF) == 0; }

bool column_has_black(HDC dc, int x, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        if (is_black(dc, x, y))
            return true;
    return false;
}

bool row_has_black(HDC dc, int y, int left, int right)
{
    for (int x = left; x < right; ++x)
        if (is_black(dc, x, y))
            return true;
    return false;
}

int count_black(HDC dc, int x, int top, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        n += is_black(dc, x, y) ? 1 : 0;
    return n;
}

// A white monochrome bitmap selected into a memory context, black pen and
// brush ready; `draw` paints on it.
template <typename Draw>
HBITMAP make_mark(int width, int height, Draw draw)
{
    HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    draw(dc);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    return bitmap;
}

} // namespace

void BuildCheckMarkBitmap(HDC dc, RECT* rect)
{
    if (!dc || !rect)
        return;
    RECT& r = *rect;
    while (r.left < r.right && !column_has_black(dc, r.left, r.top, r.bottom))
        ++r.left;
    while (r.right > r.left && !column_has_black(dc, r.right - 1, r.top, r.bottom))
        --r.right;
    while (r.top < r.bottom && !row_has_black(dc, r.top, r.left, r.right))
        ++r.top;
    while (r.bottom > r.top && !row_has_black(dc, r.bottom - 1, r.left, r.right))
        --r.bottom;
    if (r.left == r.right || r.top == r.bottom) {
        r.right = r.left;
        r.bottom = r.top;
    }
}

void CreateCheckMarkBitmaps()
{
    DeleteCheckMarkBitmaps();
    const LONG size = GetMenuCheckMarkDimensions();
    const int width = LOWORD(size), height = HIWORD(size);

    // The checked box (the second cell) holds the system's mark: its black area.
    HBITMAP boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, boxes);
    const int cell_left = platform::CheckBoxCellSize;
    RECT area{cell_left, 0, cell_left + width, height};
    BuildCheckMarkBitmap(dc, &area);
    int rising = 1, falling = 1;
    if (area.right - area.left >= 3) {
        rising = std::max(1, count_black(dc, area.right - 3, area.top, area.bottom));
        falling = std::max(1, count_black(dc, area.left + 1, area.top, area.bottom));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    if (boxes)
        DeleteObject(boxes);

    // The area inside a check-mark picture; without a mark to measure, the
    // whole picture less a border.
    RECT mark = area;
    OffsetRect(&mark, -cell_left, 0);
    if (IsRectEmpty(&mark))
        mark = {2, 2, width - 2, height - 2};
    // Systems with a minor version above 90 draw their mark 4 pixels further right.
    if (((SystemVersion >> 8) & 0xFF) > 90)
        OffsetRect(&mark, 4, 0);
    const int w = mark.right - mark.left, h = mark.bottom - mark.top;
    const int side = std::min(w, h);

    CheckMarkBitmaps[CheckMarkCross] = make_mark(width, height, [&](HDC mono) {
        // One stroke a counted pixel, each one pixel below the last.
        for (int i = 0; i < rising; ++i) {
            const int d = i - rising / 2;
            MoveToEx(mono, mark.left, mark.bottom - 1 + d, nullptr);
            LineTo(mono, mark.left + side, mark.bottom - 1 - side + d);
        }
        for (int i = 0; i < falling; ++i) {
            const int d = i - falling / 2;
            MoveToEx(mono, mark.left, mark.top + d, nullptr);
            LineTo(mono, mark.left + side, mark.top + side + d);
        }
    });
    CheckMarkBitmaps[CheckMarkRing] = make_mark(width, height, [&](HDC mono) {
        const int inset = w / 6;
        SelectObject(mono, GetStockObject(HOLLOW_BRUSH));
        Ellipse(mono, mark.left + inset, mark.top + inset, mark.right - inset, mark.bottom - inset);
    });
    CheckMarkBitmaps[CheckMarkDot] = make_mark(width, height, [&](HDC mono) {
        const int inset = w / 3;
        Ellipse(mono, mark.left + inset, mark.top + inset, mark.right - inset, mark.bottom - inset);
    });
}

void DeleteCheckMarkBitmaps()
{
    for (HBITMAP& bitmap : CheckMarkBitmaps) {
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = nullptr;
    }
}
