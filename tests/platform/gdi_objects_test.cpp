// Drawing objects: the live object count, selection and deletion rules,
// stock objects, bitmap bits, object descriptions and device capabilities.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "support/gdi_canvas.h"
#include "support/headless_test.h"

using namespace gdi_test;

// Follows GDI handles from creation to deletion and checks what the objects report about
// themselves. Lifetimes are checked through the live object and context counts, compared with
// values read at the start of a test, so objects that were already alive do not matter. The other
// tests look at the formats bitmaps get, the bytes they hold, the descriptions GetObject returns
// and the capabilities of a display context. A selected object is in use by its context, which
// decides when a deletion takes effect and in what order the tests clean up.
TEST(GdiObjects, LiveObjectCountReturnsToItsStartAfterCreateSelectAndDelete)
{
    const int objects = GdiLiveObjectCount();
    const int contexts = GdiLiveDcCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_DASH, 1, kRed);
    HBRUSH brush = CreateHatchBrush(HS_CROSS, kBlue);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 16, 16);
    HRGN region = CreateRectRgn(0, 0, 5, 5);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Pen, brush, bitmap and region make four; the stock font adds nothing, and contexts are
    // counted apart from objects.
    EXPECT_EQ(GdiLiveObjectCount(), objects + 4);
    EXPECT_EQ(GdiLiveDcCount(), contexts + 1);

    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_font = SelectObject(dc, font);
    EXPECT_EQ(old_pen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(old_brush, GetStockObject(WHITE_BRUSH));
    // For a region SelectObject returns the kind of the clip, not a previous handle, so there is
    // nothing to select back later.
    EXPECT_EQ(SelectObject(dc, region), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));
    Rectangle(dc, 0, 0, 10, 10);

    // A selected bitmap cannot be deleted; a selected pen goes when it is let go.
    EXPECT_FALSE(DeleteObject(bitmap));
    // The deletion succeeds but is put off: the count stays at four until the old pen is selected,
    // then drops to three and the handle has no type any more.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GdiLiveObjectCount(), objects + 4);
    EXPECT_EQ(SelectObject(dc, old_pen), pen);
    EXPECT_EQ(GdiLiveObjectCount(), objects + 3);
    EXPECT_EQ(GetObjectType(pen), 0u);

    // The old objects go back first, since DeleteObject refuses a bitmap that is still selected.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_bitmap);
    SelectObject(dc, old_font);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(region));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(GdiLiveDcCount(), contexts);
    // Stale handles are refused, not followed.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_FALSE(DeleteDC(dc));
    // The context is gone, so selecting even a valid stock pen into it gives null.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
}

TEST(GdiObjects, DeletingAContextReleasesWhatItHeld)
{
    const int objects = GdiLiveObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(kGreen);
    SelectObject(dc, brush);
    // The saved state is a second holder of the brush, so deleting the context has to let go of
    // both before the count can fall.
    SaveDC(dc);
    DeleteObject(brush); // still held by the context and its saved state
    EXPECT_EQ(GdiLiveObjectCount(), objects + 1);
    DeleteDC(dc);
    EXPECT_EQ(GdiLiveObjectCount(), objects);
}

TEST(GdiObjects, StockObjectsSurviveDeletion)
{
    const int objects = GdiLiveObjectCount();
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    // Deleting a stock object reports success but changes nothing: the same handle comes back and
    // keeps its type.
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(GetStockObject(NULL_PEN)), OBJ_PEN);
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), OBJ_PAL);
    // Index 9 is an unused gap in the stock object numbers, and -1 is below the range.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GdiLiveObjectCount(), objects);
}

TEST(GdiObjects, AFreshMemoryContextMakesMonochromeCompatibleBitmaps)
{
    HDC screen = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // A new memory context holds a one-pixel monochrome bitmap, whatever context it was made from,
    // and compatible bitmaps take their format from it.
    HDC mem = CreateCompatibleDC(screen);
    BITMAP info{};
    HBITMAP from_mem = CreateCompatibleBitmap(mem, 5, 3);
    ASSERT_EQ(GetObject(from_mem, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    // Five 1-bit pixels fit in one byte, but rows are padded to 16 bits, hence 2; at 32 bits a row
    // is 5 x 4 = 20 bytes.
    EXPECT_EQ(info.bmWidthBytes, 2);
    HBITMAP from_screen = CreateCompatibleBitmap(screen, 5, 3);
    GetObject(from_screen, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, 20);
    // Once it holds a colour bitmap, the memory context makes colour bitmaps.
    HGDIOBJ old = SelectObject(mem, from_screen);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
    HBITMAP colour = CreateCompatibleBitmap(mem, 2, 2);
    GetObject(colour, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // A bitmap sits in one memory context at a time.
    HDC other = CreateCompatibleDC(nullptr);
    // The refused selection returns null and leaves the bitmap in mem; once mem lets it go, the
    // same call works.
    EXPECT_EQ(SelectObject(other, from_screen), nullptr);
    SelectObject(mem, old);
    EXPECT_NE(SelectObject(other, from_screen), nullptr);
    // This context still holds from_screen, so it has to go before the loop can delete that
    // bitmap.
    DeleteDC(other);
    for (HBITMAP b : {from_mem, from_screen, colour})
        EXPECT_TRUE(DeleteObject(b));
    DeleteDC(mem);
    DeleteDC(screen);
}

TEST(GdiObjects, BitmapBitsRoundTripInWindowsRowLayout)
{
    const BYTE mono[] = {0xA0, 0x00, 0x5F, 0x00}; // 3 x 2, rows padded to 16 bits
    HBITMAP b = CreateBitmap(3, 2, 1, 1, mono);
    BYTE back[4] = {};
    // Two rows of 2 bytes each are copied, padding included.
    EXPECT_EQ(GetBitmapBits(b, sizeof back, back), 4);
    EXPECT_EQ(back[0], 0xA0);
    // 0x5F is 0101 1111; its top three bits 010, with the rest cleared, give 0100 0000.
    EXPECT_EQ(back[2], 0x40); // only the three pixels of the row are kept
    DeleteObject(b);

    const BYTE colour[] = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}; // blue, green, red, unused
    HBITMAP c = CreateBitmap(2, 1, 1, 32, colour);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, c);
    // The bytes are stored blue first while RGB takes red first, so 0x10, 0x20, 0x30 reads back in
    // reverse order.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x30, 0x20, 0x10));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x60, 0x50, 0x40));
    EXPECT_EQ(GetPixel(dc, 2, 0), CLR_INVALID);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(c);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 4, 1, 1, nullptr), nullptr);
}

TEST(GdiObjects, GetObjectDescribesPensAndBrushes)
{
    HPEN pen = CreatePen(PS_DOT, 3, kRed);
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, kRed);
    HBRUSH brush = CreateHatchBrush(HS_BDIAGONAL, kBlue);
    LOGBRUSH lb{};
    GetObject(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_BDIAGONAL));
    // With no buffer GetObject returns the size the caller has to provide.
    EXPECT_EQ(GetObject(pen, 0, nullptr), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_TRUE(UnrealizeObject(brush));
    EXPECT_EQ(CreateHatchBrush(9, kBlue), nullptr);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Adds nothing to the base fixture; it gives these tests headless(), through which the screen size
// is set.
class GdiDisplayTest : public HeadlessTest {};

TEST_F(GdiDisplayTest, InformationContextDescribesTheDisplayAndDrawsNothing)
{
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    // The size is set after the context was created, so the capabilities must come from the
    // current screen and not from a copy made at creation.
    headless().set_screen(RECT{0, 0, 1280, 1024});
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 1280);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 1024);
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(ic, SIZEPALETTE), 0);
    EXPECT_EQ(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
    EXPECT_EQ(GetObjectType(ic), OBJ_DC);
    // Drawing on an information context reports success, yet there are no pixels behind it to read
    // back.
    EXPECT_TRUE(Rectangle(ic, 0, 0, 10, 10));
    EXPECT_EQ(GetPixel(ic, 1, 1), CLR_INVALID);
    EXPECT_EQ(CreateIC("PRINTER", nullptr, nullptr, nullptr), nullptr);
    DeleteDC(ic);
}
