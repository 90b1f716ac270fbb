// Memory metafiles and window icons: what is drawn into a metafile context
// plays back the same into a bitmap, the window extent is the picture's size,
// the clipboard offers a metafile picture to the desktop as PNG and frees it
// with itself; WM_SETICON keeps icons that WM_GETICON answers and captions show.
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/images.h"
#include "platform/metafile.h"
#include "platform/nonclient.h"
#include "platform/png_reader.h"
#include "platform/window.h"
#include "support/headless_test.h"

using namespace platform;

namespace {

// Records a small picture through a metafile context and checks it along two paths: played into a
// 32-bit bitmap and read back with GetPixel(), or put on the clipboard, fetched as PNG and
// decoded. Both paths start from record_picture(), and expected_pixels() describes the same
// drawing as an array, so the two helpers must change together. Both tests compare live object and
// metafile counts at the end, so a leaked handle fails them. The last test needs no metafile and
// covers window icons.
class MetaFileTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first; resetting the desktop clipboard after it gives each
        // test the same starting state.
        HeadlessTest::SetUp();
        ResetDesktopClipboard();
        SetDesktopClipboardText("");
    }

    // A 6 x 4 recording: white, a red pixel at (1, 0), a blue bar from (2, 3).
    static HMETAFILE record_picture()
    {
        HDC dc = CreateMetaFile(nullptr);
        if (!dc)
            return nullptr;
        SetMapMode(dc, MM_TEXT);
        // The extent gives the picture its size: MetaFileSize() later reports this 6 x 4.
        SetWindowExtEx(dc, 6, 4, nullptr);
        SetPixel(dc, 1, 0, RGB(255, 0, 0));
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        // Right and bottom are exclusive, so the bar inks x = 2, 3 and 4 on row 3 alone.
        RECT bar{2, 3, 5, 4};
        FillRect(dc, &bar, blue);
        DeleteObject(blue);
        // Drawn outside the extent: not part of the picture.
        SetPixel(dc, 7, 1, RGB(0, 255, 0));
        // Closing ends the recording and uses up the context. The caller gets the metafile and
        // must delete it or hand it to an owner such as the clipboard.
        return CloseMetaFile(dc);
    }

    // Pixels are 0xAARRGGBB words in row order, six to a row. Pixel (x, y) has index y * 6 + x, so
    // the bar takes 20, 21 and 22.
    static std::vector<std::uint32_t> expected_pixels()
    {
        std::vector<std::uint32_t> p(24, 0xFFFFFFFF);
        p[1] = 0xFFFF0000;
        for (int x = 2; x < 5; ++x)
            p[3 * 6 + x] = 0xFF0000FF;
        return p;
    }
};

TEST_F(MetaFileTest, RecordingPlaysBackIntoABitmapAtTheSizeOfItsExtent)
{
    const int objects_before = GdiLiveObjectCount();
    HMETAFILE metafile = record_picture();
    ASSERT_TRUE(metafile);
    SIZE size{};
    ASSERT_TRUE(MetaFileSize(metafile, &size));
    EXPECT_EQ(size.cx, 6);
    EXPECT_EQ(size.cy, 4);

    HDC dc = CreateCompatibleDC(nullptr);
    // The target is larger than the picture and painted black first, so columns 6 and 7 show
    // whether playback stayed inside the extent.
    HBITMAP target = CreateBitmap(8, 5, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    PatBlt(dc, 0, 0, 8, 5, BLACKNESS);
    EXPECT_TRUE(PlayMetaFile(dc, metafile));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 6, 1), RGB(0, 0, 0)) << "the picture ends at its extent";
    EXPECT_EQ(GetPixel(dc, 7, 1), RGB(0, 0, 0));
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);

    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_FALSE(DeleteMetaFile(metafile)) << "a metafile is deleted once";
    EXPECT_EQ(LiveMetaFileCount(), 0);
    EXPECT_EQ(GdiLiveObjectCount(), objects_before);
}

TEST_F(MetaFileTest, OnlyMemoryMetafilesAndOnlyRecordingContextsClose)
{
    EXPECT_EQ(CreateMetaFile("picture.wmf"), nullptr);
    HDC plain = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CloseMetaFile(plain), nullptr) << "a memory context records nothing";
    SIZE old{};
    EXPECT_TRUE(SetWindowExtEx(plain, 10, 10, &old)) << "MM_TEXT ignores extents, as before";
    DeleteDC(plain);
    EXPECT_FALSE(PlayMetaFile(nullptr, nullptr));
    EXPECT_EQ(LiveMetaFileCount(), 0);
}

TEST_F(MetaFileTest, MetafilePictureGoesToTheDesktopAsPngAndIsFreedWithTheClipboard)
{
    const int objects_before = GdiLiveObjectCount();
    // The format is a movable block that holds a METAFILEPICT, which in turn holds the metafile
    // handle.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pict = static_cast<METAFILEPICT*>(GlobalLock(block));
    pict->mm = MM_TEXT;
    pict->xExt = 6;
    pict->yExt = 4;
    pict->hMF = record_picture();
    ASSERT_TRUE(pict->hMF);
    GlobalUnlock(block);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // On success the clipboard owns the block and the metafile in it, so the test deletes neither.
    EXPECT_EQ(SetClipboardData(CF_METAFILEPICT, block), block);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    const auto png = DesktopClipboardPicture();
    ASSERT_TRUE(png);
    const auto decoded = DecodePng(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 6);
    EXPECT_EQ(decoded->height, 4);
    EXPECT_EQ(decoded->argb, expected_pixels());
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(LiveMetaFileCount(), 0) << "emptying deleted the metafile";
    EXPECT_EQ(GdiLiveObjectCount(), objects_before);
}

TEST_F(MetaFileTest, WindowKeepsItsIconsAndTheCaptionShowsTheSmallOneElseTheBig)
{
    HWND window = CreateWindowEx(0, "STATIC", "Tree", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    HICON first = LoadIcon(nullptr, MAKEINTRESOURCE(420));
    HICON second = LoadIcon(nullptr, MAKEINTRESOURCE(421));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_SMALL2, 0), 0);
    // WM_SETICON answers the icon it replaces; 0 means the big slot was empty.
    EXPECT_EQ(SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(first)), 0);
    // ICON_SMALL reports its own slot only, whereas ICON_SMALL2 falls back on the big icon.
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(WindowCaptionIcon(window), first);
    EXPECT_EQ(SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(second)), 0);
    EXPECT_EQ(SendMessage(window, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(WindowCaptionIcon(window), second);
    DestroyWindow(window);
}

} // namespace
