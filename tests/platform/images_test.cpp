// The program's pictures: every bitmap, icon and cursor the resource script
// defines loads, at the sizes the windows that draw them expect; monochrome
// pictures load as monochrome bitmaps (masks); icons draw with their
// transparency, scaled when asked; a missing id loads as nothing and draws
// nothing.
#include "platform/cursors.h"
#include "platform/images.h"
#include "platform/png_reader.h"
#include "platform/resources.h"
#include "support/gdi_canvas.h"
#include "support/headless_test.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using gdi_test::Canvas;

namespace {

// Loads pictures by number or by name through the Win32 calls and compares what comes back with
// the expected sizes, depths and pixels. The table tests go through id_name and read a bitmap's
// header with bitmap_info, while icons and cursors are resolved to their records with FindIcon and
// FindCursor. Loaded bitmaps are deleted after use; icon and cursor handles are not freed here.
// The drawing tests paint onto a Canvas filled with one known colour and read single pixels back.
LPCSTR id_name(int id) { return MAKEINTRESOURCE(id); }

BITMAP bitmap_info(HBITMAP bitmap)
{
    // Zeroed first, so a call that writes nothing leaves a size of 0 instead of stray values.
    BITMAP b{};
    // GetObject returns the number of bytes it wrote. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(GetObject(bitmap, sizeof b, &b), static_cast<int>(sizeof b));
    return b;
}

using ImagesTest = HeadlessTest;

TEST_F(ImagesTest, EveryPictureTheWindowsUseIsDefinedAtItsSize)
{
    // Products come to plain pixel counts: 122 * 16 asks for a width of 1952, 32 * 13 for 416.
    struct Case {
        int id;
        int width, height; // 0: any
        bool mono;
    } cases[] = {
        {10, 8, 8, false},          {11, 8, 8, true},           {13, 8, 8, true},
        {14, 8, 8, true},           {30, 0, 0, false},          {110, 16, 32, false},
        {130, 16, 32, false},       {200, 0, 0, false},         {201, 0, 0, false},
        {202, 122 * 16, 32, false}, {203, 122 * 20, 40, false}, {204, 32 * 13, 26, false},
        {205, 32 * 13, 26, true},   {206, 6 * 32, 32, true},    {207, 0, 0, false},
        {208, 0, 0, true},          {209, 0, 0, true},          {210, 0, 0, false},
        {211, 12 * 40, 100, false}, {5205, 32, 32, false},      {5206, 32, 32, false},
        {6000, 128, 1, false},      {6001, 128, 1, false},      {6002, 128, 1, false},
        {6003, 128, 1, false},      {6004, 331, 20, false},     {6005, 13, 20, false},
        {6006, 20, 17, false},      {6007, 4, 27, false},       {6008, 117, 26, false},
        {6009, 65, 13, true},       {6010, 448, 32, false},     {6011, 64, 32, false},
        {6012, 144, 16, true},      {6013, 32, 32, true},       {6014, 64, 1, false},
        {6015, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HBITMAP bitmap = LoadBitmap(nullptr, id_name(c.id));
        // An ASSERT leaves the whole test, so the rows after a missing picture are not reached.
        ASSERT_NE(bitmap, nullptr);
        const BITMAP b = bitmap_info(bitmap);
        // A width of 0 skips the height as well; such a row still has to load and to match its
        // colour depth.
        if (c.width) {
            EXPECT_EQ(b.bmWidth, c.width);
            EXPECT_EQ(b.bmHeight, c.height);
        }
        // Checked in both directions: a colour picture that loads with one bit per pixel fails
        // just as a mask that loads in colour does. The depth matters because a blit from a
        // one-bit bitmap takes its colours from the target context.
        EXPECT_EQ(b.bmBitsPixel == 1, c.mono);
        DeleteObject(bitmap);
    }
    for (int id = 20; id <= 29; ++id) {
        SCOPED_TRACE(id);
        HBITMAP pattern = LoadBitmap(nullptr, id_name(id));
        ASSERT_NE(pattern, nullptr) << "a speaker's fill pattern";
        DeleteObject(pattern);
    }
    const int icons[] = {400, 401, 402, 404, 405, 407, 409, 410, 412, 414, 415, 416, 417, 418,
                         419, 420, 421, 422, 423, 424, 425, 426, 427, 428, 429, 430, 431, 432};
    for (int id : icons) {
        SCOPED_TRACE(id);
        // The size is read from the record behind the handle, since an icon handle has no BITMAP
        // header to ask for.
        const IconRecord* icon = FindIcon(LoadIcon(nullptr, id_name(id)));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width, 32);
        EXPECT_EQ(icon->height, 32);
    }
    for (int id : {101, 102, 103, 104, 105, 108, 109, 110, 111, 112, 113}) {
        SCOPED_TRACE(id);
        // The instance is non-null because LoadCursor with a null instance means the system's
        // predefined cursors, not the program's resources.
        EXPECT_NE(FindCursor(LoadCursor(reinterpret_cast<HINSTANCE>(1), id_name(id))), nullptr);
    }
}

TEST_F(ImagesTest, EveryPictureResourceLoads)
{
    // Whatever the script defines, not only what the table above names.
    for (int id : ResourceIds(ResourceType::Bitmap)) {
        SCOPED_TRACE(id);
        HBITMAP bitmap = LoadBitmap(nullptr, id_name(id));
        EXPECT_NE(bitmap, nullptr);
        DeleteObject(bitmap);
    }
    for (int id : ResourceIds(ResourceType::Icon)) {
        SCOPED_TRACE(id);
        EXPECT_NE(LoadIcon(nullptr, id_name(id)), nullptr);
    }
    for (int id : ResourceIds(ResourceType::Cursor)) {
        SCOPED_TRACE(id);
        const CursorRecord* cursor = FindCursor(LoadCursor(reinterpret_cast<HINSTANCE>(1), id_name(id)));
        // Fatal, because the record is dereferenced from here on.
        ASSERT_NE(cursor, nullptr);
        // The hot spot lies within the drawn shape's bounds, never in the empty margin.
        int left = cursor->width, top = cursor->height, right = -1, bottom = -1;
        // The bounds start inside out and close in on pixels whose alpha byte is not zero. For a
        // 32 pixel wide cursor with no such pixel, left stays 32 and right stays -1, so no hot
        // spot can pass both checks below.
        for (int y = 0; y < cursor->height; ++y)
            for (int x = 0; x < cursor->width; ++x)
                if (cursor->argb[static_cast<std::size_t>(y) * cursor->width + x] >> 24) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(cursor->hotspot.x, left);
        EXPECT_LE(cursor->hotspot.x, right);
        EXPECT_GE(cursor->hotspot.y, top);
        EXPECT_LE(cursor->hotspot.y, bottom);
    }
    // Keeps the loops above from passing on an empty or shortened list of resources.
    EXPECT_GE(ResourceIds(ResourceType::Bitmap).size(), 45u);
}

TEST_F(ImagesTest, AMissingIdLoadsAsNothingAndDrawsNothing)
{
    EXPECT_EQ(LoadBitmap(nullptr, id_name(4321)), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, id_name(4321)), nullptr);
    // A plain name without a leading hash is not turned into a number.
    EXPECT_EQ(LoadBitmap(nullptr, "NAMED"), nullptr);
    Canvas canvas(40, 40, gdi_test::kWhite);
    EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, nullptr));
    // The null handle of a failed load goes straight into the draw call, which has to report
    // FALSE.
    EXPECT_FALSE(
        DrawIconEx(canvas.dc(), 0, 0, LoadIcon(nullptr, id_name(4321)), 16, 16, 0, nullptr, DI_NORMAL));
    // ASSERT stops at the first changed pixel, so a painted canvas does not report 1600 failures.
    for (COLORREF p : canvas.pixels())
        ASSERT_EQ(p, gdi_test::kWhite);
}

TEST_F(ImagesTest, ANameOfHashAndDigitsLoadsThatNumber)
{
    // A control's text names its picture this way.
    EXPECT_EQ(LoadIcon(nullptr, "#402"), LoadIcon(nullptr, id_name(402)));
    HBITMAP by_name = LoadBitmap(nullptr, "#209");
    ASSERT_NE(by_name, nullptr);
    // The size table leaves 209 open, so its width is pinned here.
    EXPECT_EQ(bitmap_info(by_name).bmWidth, 16);
    DeleteObject(by_name);
    // In order: no digits, a letter after the digits, a space before them, no hash, a well-formed
    // number with no picture, and a number too large for 32 bits, which must not wrap round to
    // some existing id.
    for (const char* name : {"#", "#4x", "# 402", "402", "#4321", "#99999999999"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadIcon(nullptr, name), nullptr);
        EXPECT_EQ(LoadBitmap(nullptr, name), nullptr);
    }
}

TEST_F(ImagesTest, MonochromePicturesBlitAsMasksInTheContextsColours)
{
    // The lens mask: white inside the lens (kept by an AND), black around it.
    HBITMAP lens = LoadBitmap(nullptr, id_name(209));
    ASSERT_NE(lens, nullptr);
    const BITMAP b = bitmap_info(lens);
    HDC source = CreateCompatibleDC(nullptr);
    // The former bitmap is kept so that it can be selected back; a bitmap still selected into a
    // context cannot be deleted.
    HGDIOBJ old = SelectObject(source, lens);
    Canvas canvas(b.bmWidth, b.bmHeight, gdi_test::kYellow);
    SetTextColor(canvas.dc(), gdi_test::kRed); // for black
    SetBkColor(canvas.dc(), gdi_test::kBlue);  // for white
    // A one-bit source has no colours of its own: 0 bits take the target's text colour and 1 bits
    // its background colour. The yellow ground would show through if nothing were copied.
    BitBlt(canvas.dc(), 0, 0, b.bmWidth, b.bmHeight, source, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.at(b.bmWidth / 2, b.bmHeight / 2), gdi_test::kBlue);
    EXPECT_EQ(canvas.at(0, 0), gdi_test::kRed);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(lens);
}

TEST_F(ImagesTest, IconsDrawOverWhatIsThereAtTheirSizeOrScaled)
{
    HICON icon = LoadIcon(nullptr, id_name(400));
    const IconRecord* record = FindIcon(icon);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(LoadIcon(nullptr, id_name(400)), icon) << "loaded once, shared";
    // A transparent corner pixel and an opaque inner one of the picture.
    const std::uint32_t corner = record->argb[31 * 32 + 0];
    // The index is y * 32 + x, so this is the pixel at 2,15 and the one before it is at 0,31.
    const std::uint32_t inner = record->argb[15 * 32 + 2];
    // These two hold the picture itself to what the pixel checks below rely on.
    ASSERT_EQ(corner >> 24, 0u);
    ASSERT_EQ(inner >> 24, 0xFFu);
    // The record keeps red in bits 16 to 23, but a COLORREF keeps it in the lowest byte, so the
    // channels are taken apart: 0xFF102030 becomes RGB(0x10, 0x20, 0x30).
    const COLORREF inner_colour = RGB((inner >> 16) & 0xFF, (inner >> 8) & 0xFF, inner & 0xFF);

    Canvas canvas(80, 40, gdi_test::kGreen);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 4, 4, icon));
    EXPECT_EQ(canvas.at(4 + 0, 4 + 31), gdi_test::kGreen) << "transparent: the ground shows";
    EXPECT_EQ(canvas.at(4 + 2, 4 + 15), inner_colour);
    EXPECT_EQ(canvas.at(4 + 32, 4 + 15), gdi_test::kGreen) << "nothing past its width";

    // Half size: every second pixel of the picture.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 50, 4, icon, 16, 16, 0, nullptr, DI_NORMAL));
    // The inner pixel 2,15 halves to 1,7, the corner 0,31 to 0,15, and column 16 is the first one
    // past the scaled icon.
    EXPECT_EQ(canvas.at(50 + 1, 4 + 7), inner_colour);
    EXPECT_EQ(canvas.at(50 + 16, 4 + 7), gdi_test::kGreen);
    EXPECT_EQ(canvas.at(50 + 0, 4 + 15), gdi_test::kGreen);
    // The mask alone is the shape in black.
    Canvas mask(32, 32, gdi_test::kWhite);
    // A width and height of 0 stand for the icon's own size, so the same pixel positions apply as
    // at full scale.
    ASSERT_TRUE(DrawIconEx(mask.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(mask.at(2, 15), gdi_test::kBlack);
    EXPECT_EQ(mask.at(0, 31), gdi_test::kWhite);
    // A fresh start forgets loaded icons.
    RestartHeadless();
    // A handle kept across the restart no longer resolves to a record.
    EXPECT_EQ(FindIcon(icon), nullptr);
}

} // namespace
