// Pixel tests of brushes: pattern brushes follow the brush origin and map a
// monochrome pattern through the text and background colours; hatches leave
// their gaps alone with a transparent background.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/sys_colours.h"
#include "support/gdi_canvas.h"

using namespace gdi_test;

namespace {

// Collects the coordinates of every pixel that has exactly the given colour. Several tests here
// fill a small canvas and compare such a set with positions worked out by hand, or its size with
// the number of pixels expected, so both stray and missing pixels are caught. The remaining tests
// read single pixels, because they are about which colour a brush or palette entry resolves to and
// not about where a pattern falls.
std::set<std::pair<int, int>> where(const Canvas& c, COLORREF colour)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (GetPixel(c.dc(), x, y) == colour)
                out.insert({x, y});
    return out;
}

} // namespace

TEST(GdiBrush, EightByEightPatternBrushFollowsTheBrushOrigin)
{
    // A white 8 x 8 pattern with one black pixel at (0, 0): rows of 16 bits.
    BYTE bits[16];
    // Each row is one 16-bit word: the first byte holds the eight pixels, the second is padding.
    for (int i = 0; i < 16; i += 2) {
        bits[i] = 0xFF;
        bits[i + 1] = 0;
    }
    // Clears the highest bit, which is the leftmost pixel of the top row.
    bits[0] = 0x7F;
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    Canvas c(16, 16);
    // The brush holds only bits; the colours of the context are applied when it fills, so they can
    // be set after the brush is made.
    SetTextColor(c.dc(), kRed); // the pattern's 0 bits
    SetBkColor(c.dc(), kWhite); // its 1 bits
    const RECT all{0, 0, 16, 16};
    FillRect(c.dc(), &all, brush);
    EXPECT_EQ(where(c, kRed), (std::set<std::pair<int, int>>{{0, 0}, {8, 0}, {0, 8}, {8, 8}}));
    EXPECT_EQ(where(c, kWhite).size(), 16u * 16u - 4u);

    // Pattern pixel (0, 0) now falls on x = 3 and 11, y = 2 and 10. The canvas needs no clearing,
    // since this fill writes both colours and covers the old red pixels.
    SetBrushOrgEx(c.dc(), 3, 2, nullptr);
    FillRect(c.dc(), &all, brush);
    EXPECT_EQ(where(c, kRed), (std::set<std::pair<int, int>>{{3, 2}, {11, 2}, {3, 10}, {11, 10}}));
    POINT org{};
    GetBrushOrgEx(c.dc(), &org);
    EXPECT_EQ(org.x, 3);
    EXPECT_EQ(org.y, 2);
    DeleteObject(brush);
}

TEST(GdiBrush, ColourPatternBrushTilesItsBitmap)
{
    Canvas tile(8, 8, kYellow);
    SetPixel(tile.dc(), 1, 0, kBlue);
    HBRUSH brush = CreatePatternBrush(tile.bitmap());
    Canvas c(16, 8);
    SetBrushOrgEx(c.dc(), 3, 2, nullptr);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    {
        Selected b(c.dc(), brush);
        // Rectangle leaves out its right and bottom edges, and without a pen it shrinks by one
        // more pixel each way, hence 17 x 9.
        Rectangle(c.dc(), 0, 0, 17, 9); // no pen: fills 16 x 8
    }
    // The blue pixel at (1, 0) in the tile, moved by the origin (3, 2), gives (4, 2) and, eight
    // further, (12, 2). The next repeat down would be at y = 10, below the canvas.
    EXPECT_EQ(where(c, kBlue), (std::set<std::pair<int, int>>{{4, 2}, {12, 2}}));
    EXPECT_EQ(where(c, kYellow).size(), 16u * 8u - 2u);
}

TEST(GdiBrush, HatchGapsTakeTheBackgroundOnlyWhenOpaque)
{
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, kRed);
    const RECT r{0, 0, 8, 8};
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode == OPAQUE ? "opaque" : "transparent");
        Canvas c(8, 8);
        SetBkColor(c.dc(), kBlue);
        SetBkMode(c.dc(), mode);
        FillRect(c.dc(), &r, hatch);
        const auto red = where(c, kRed);
        EXPECT_EQ(red.size(), 8u);
        for (const auto& [x, y] : red)
            EXPECT_EQ(x + y, 7) << x << "," << y; // one backward diagonal
        // The other 64 - 8 = 56 pixels are the gaps: blue when opaque, the untouched white of the
        // canvas when transparent.
        EXPECT_EQ(where(c, mode == OPAQUE ? kBlue : kWhite).size(), 56u);
    }
    DeleteObject(hatch);
}

TEST(GdiBrush, NullBrushFillsNothing)
{
    Canvas c(4, 4);
    SelectObject(c.dc(), GetStockObject(HOLLOW_BRUSH));
    // The pen is still the default black one, so the outline is drawn and only the inside stays as
    // it was.
    Rectangle(c.dc(), 0, 0, 4, 4);
    EXPECT_EQ(GetPixel(c.dc(), 1, 1), kWhite);
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), kBlack);
}

TEST(GdiBrush, PaletteIndexColoursResolveThroughTheSelectedPalette)
{
    // LOGPALETTE already contains one entry, so two more make room for three. The alignment is
    // needed because the raw bytes are used as that structure.
    alignas(LOGPALETTE) BYTE storage[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)];
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage);
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    PALETTEENTRY* e = lp->palPalEntry;
    e[0] = {10, 20, 30, PC_NOCOLLAPSE};
    e[1] = {255, 0, 0, PC_NOCOLLAPSE};
    e[2] = {0, 0, 255, PC_NOCOLLAPSE};
    HPALETTE pal = CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    // The asked colours are not in the palette. (250, 10, 10) is off by only 5, 10 and 10 from
    // entry 1, far nearer than the others.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(250, 10, 10)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 200)), 2u);
    PALETTEENTRY back[3];
    EXPECT_EQ(GetPaletteEntries(pal, 0, 3, back), 3u);
    EXPECT_EQ(back[0].peBlue, 30);
    Canvas c(2, 1);
    HPALETTE old = SelectPalette(c.dc(), pal, FALSE);
    RealizePalette(c.dc());
    SetPixel(c.dc(), 0, 0, PALETTEINDEX(2));
    // An explicit colour is kept on this canvas, although the palette has no such entry.
    SetPixel(c.dc(), 1, 0, PALETTERGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), kBlue);
    EXPECT_EQ(GetPixel(c.dc(), 1, 0), RGB(1, 2, 3));
    // The old palette goes back first, because a palette that is still selected cannot be deleted.
    SelectPalette(c.dc(), old, FALSE);
    EXPECT_TRUE(DeleteObject(pal));
}

TEST(GdiBrush, SystemColourIndexPlusOneServesAsABrush)
{
    constexpr int kWindow = 5, kHighlight = 13;
    Canvas c(3, 1, kBlack);
    const RECT r{0, 0, 2, 1};
    // The plus one keeps colour index 0 from looking like a null brush. The rectangle ends before
    // x = 2, so the last pixel stays black.
    EXPECT_TRUE(FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(kWindow + 1))));
    EXPECT_EQ(c.at(0, 0), GetSysColor(kWindow));
    EXPECT_EQ(c.at(2, 0), kBlack);

    // The shared brush follows a change of the colour and survives deletion.
    const int objects = GdiLiveObjectCount();
    HBRUSH highlight = GetSysColorBrush(kHighlight);
    const COLORREF old = GetSysColor(kHighlight);
    const INT index = kHighlight;
    const COLORREF white = kWhite;
    SetSysColors(1, &index, &white);
    EXPECT_EQ(GetSysColor(kHighlight), kWhite);
    // Deleting the shared brush reports success but has no effect: the next fill still uses the
    // handle, and with the new colour.
    EXPECT_TRUE(DeleteObject(highlight));
    FillRect(c.dc(), &r, highlight);
    EXPECT_EQ(c.at(1, 0), kWhite);
    // Puts the colour back, since system colours are shared and would otherwise leak out of this
    // test.
    SetSysColors(1, &index, &old);
    EXPECT_EQ(GetSysColorBrush(kHighlight), highlight);
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    // An index outside the table gives black and no brush.
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}
