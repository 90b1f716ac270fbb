// tree_resources.cpp: the drawing objects of tree painting, made once by
// InitTreeResources and deleted by FreeTreeResources.
#include "treewin/tree_resources.h"

#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/sys_colours.h"
#include "platform/win_styles.h"

namespace {

struct Resources {
    bool made = false;
    HBRUSH tint = nullptr;
    HPEN pens[12] = {};
    HBRUSH hatched = nullptr;
    COLORREF hatchedColour = 0;
    HDC imageDc = nullptr, maskDc = nullptr;
    HBITMAP image = nullptr, mask = nullptr;
    HGDIOBJ oldImage = nullptr, oldMask = nullptr;
    HPEN grey = nullptr;
};
Resources res;

// The link pens by glyph - 1: width (negative: white), 0 for none.
constexpr int kLinkPens[12] = {0, -3, 0, 3, -3, 6, -6, 6, -6, -6, 0, 6};

} // namespace

void InitTreeResources()
{
    if (res.made)
        return;
    res.made = true;
    res.tint = CreateSolidBrush(TreeSelectionTint());
    for (int i = 0; i < 12; ++i)
        if (kLinkPens[i])
            res.pens[i] = CreatePen(PS_SOLID, kLinkPens[i] < 0 ? -kLinkPens[i] : kLinkPens[i],
                                    kLinkPens[i] < 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    res.grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HDC screen = GetDC(nullptr);
    res.imageDc = CreateCompatibleDC(screen);
    res.maskDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    res.image = LoadBitmap(nullptr, MAKEINTRESOURCE(6008));
    res.mask = LoadBitmap(nullptr, MAKEINTRESOURCE(6009));
    if (res.image)
        res.oldImage = SelectObject(res.imageDc, res.image);
    if (res.mask)
        res.oldMask = SelectObject(res.maskDc, res.mask);
}

void FreeTreeResources()
{
    if (!res.made)
        return;
    if (res.oldImage)
        SelectObject(res.imageDc, res.oldImage);
    if (res.oldMask)
        SelectObject(res.maskDc, res.oldMask);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(res.image), static_cast<HGDIOBJ>(res.mask), static_cast<HGDIOBJ>(res.tint),
          static_cast<HGDIOBJ>(res.hatched), static_cast<HGDIOBJ>(res.grey)})
        if (object)
            DeleteObject(object);
    for (HPEN pen : res.pens)
        if (pen)
            DeleteObject(pen);
    DeleteDC(res.imageDc);
    DeleteDC(res.maskDc);
    res = Resources{};
}

COLORREF TreeSelectionColour() { return GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF; }

COLORREF TreeSelectionTint()
{
    const COLORREF c = TreeSelectionColour();
    return RGB((GetRValue(c) + 255) / 2, (GetGValue(c) + 255) / 2, (GetBValue(c) + 255) / 2);
}

HBRUSH TreeSelectionTintBrush() { return res.tint; }

HPEN TreeLinkPen(int glyph) { return glyph >= 1 && glyph <= 12 ? res.pens[glyph - 1] : nullptr; }

HBRUSH TreeHatchedBrush(HDC dc, COLORREF colour)
{
    if (res.hatched && res.hatchedColour == colour)
        return res.hatched;
    if (res.hatched)
        DeleteObject(res.hatched);
    // An 8 x 8 picture: the colour crossed by white backward diagonals.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(memory, x, y, ((x + y) & 7) == 7 ? RGB(255, 255, 255) : colour);
    SelectObject(memory, old);
    DeleteDC(memory);
    res.hatched = CreatePatternBrush(bitmap);
    res.hatchedColour = colour;
    DeleteObject(bitmap);
    return res.hatched;
}

void TreeBevelFrame(HDC dc, int left, int top, int right, int bottom, bool raised, int width)
{
    HGDIOBJ oldPen = SelectObject(dc, GetCurrentObject(dc, OBJ_PEN));
    Rectangle(dc, left, top, right, bottom);
    HPEN light = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    for (int i = 1; i < width; ++i) {
        SelectObject(dc, raised ? res.grey : light);
        MoveToEx(dc, left + i, bottom - 1 - i, nullptr);
        LineTo(dc, right - 1 - i, bottom - 1 - i);
        LineTo(dc, right - 1 - i, top + i - 1);
        SelectObject(dc, raised ? light : res.grey);
        MoveToEx(dc, left + i, bottom - 1 - i, nullptr);
        LineTo(dc, left + i, top + i);
        LineTo(dc, right - 1 - i, top + i);
    }
    SelectObject(dc, oldPen);
}

HDC TreeHandleImageDc() { return res.image ? res.imageDc : nullptr; }

HDC TreeHandleMaskDc() { return res.mask ? res.maskDc : nullptr; }
