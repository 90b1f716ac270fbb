// The clipboard: text set by the program is Windows-1252 inside and UTF-8 on
// the desktop; text the desktop holds reads back as Windows-1252 with CR LF
// line ends; a bitmap goes to the desktop as PNG beside the text; the
// clipboard owns what it is given and must be open to use.
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/png_reader.h"
#include "support/headless_test.h"

#include <cstring>

using namespace platform;

namespace {
// Exercises the clipboard from both ends: the Win32 calls the program makes, and the text and
// picture the desktop sees. SetUp clears both so that one test's contents don't reach the next.
// Most tests open, empty, set and close, then look at the desktop side or reopen to read back. A
// block or bitmap that SetClipboardData accepts belongs to the clipboard, so the tests free only
// what it refused.
class ClipboardTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ResetDesktopClipboard();
        SetDesktopClipboardText("");
    }

    // The extra byte carries the terminating zero into the block. The caller owns the result until
    // SetClipboardData accepts it.
    static HANDLE text_block(const char* bytes)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(bytes) + 1);
        std::memcpy(GlobalLock(block), bytes, std::strlen(bytes) + 1);
        GlobalUnlock(block);
        return block;
    }
    static std::string read_text()
    {
        HANDLE data = GetClipboardData(CF_TEXT);
        if (!data)
            return "<none>";
        std::string text(static_cast<const char*>(GlobalLock(data)));
        GlobalUnlock(data);
        return text;
    }
};

TEST_F(ClipboardTest, CafeWithByteE9ReadsBackTheSameBytesAndIsUtf8OnTheDesktop)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // E9 is one byte in Windows-1252; the same letter, U+00E9, takes the two bytes C3 A9 in UTF-8.
    const char cafe[] = "caf\xE9";
    HANDLE block = text_block(cafe);
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_TRUE(CloseClipboard());

    EXPECT_EQ(DesktopClipboardText(), std::string("caf\xC3\xA9")) << "the desktop sees caf\xC3\xA9";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(read_text(), cafe);
    CloseClipboard();
}

TEST_F(ClipboardTest, DesktopTextReadsAsWindows1252WithCrLf)
{
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "5" would join \xAC.
    SetDesktopClipboardText("\xE2\x82\xAC"
                            "5 na\xC3\xAFve\nline two \xE2\x98\x83");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // The euro sign is byte 0x80; a snowman has no byte and becomes "?".
    EXPECT_EQ(read_text(), "\x80"
                           "5 na\xEFve\r\nline two ?");
    CloseClipboard();
}

TEST_F(ClipboardTest, LineEndsBecomeLfOnTheDesktopAndCrLfBack)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text_block("one\r\ntwo\r\n"));
    CloseClipboard();
    EXPECT_EQ(DesktopClipboardText(), std::string("one\ntwo\n"));
    SetDesktopClipboardText("three\nfour");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(read_text(), "three\r\nfour") << "new desktop text replaces our own";
    CloseClipboard();
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenAndOnlyOneOpenerAtATime)
{
    HANDLE block = text_block("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    // The refused block still belongs to the test, so it is freed here.
    GlobalFree(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, TextWithoutItsZeroIsReadOnlyToTheBlockEnd)
{
    // The block is exactly as long as its text, so a reader that looked for a zero would run past
    // its end.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(block), "abc", 3); // no terminating zero
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    EXPECT_EQ(DesktopClipboardText(), std::string("abc"));
}

TEST_F(ClipboardTest, OtherFormatsStayInTheProgramAndEmptyingFreesThem)
{
    HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_METAFILEPICT, picture);
    EXPECT_EQ(GetClipboardData(CF_METAFILEPICT), picture);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    EmptyClipboard();
    // GlobalSize gives 0 for a handle that is no longer valid, which is how the freeing shows.
    EXPECT_EQ(GlobalSize(picture), 0u) << "the clipboard freed what it owned";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT));
    CloseClipboard();
}

TEST_F(ClipboardTest, BitmapGoesToTheDesktopAsPngBesideTheTextAndIsDeletedWithTheClipboard)
{
    // Counted before the DC and the bitmap exist, so the final comparison covers both.
    const int objects_before = GdiLiveObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 3, 2, WHITENESS);
    SetPixel(dc, 1, 0, RGB(255, 0, 0));
    SetPixel(dc, 2, 1, RGB(0, 0, 255));
    // The bitmap must leave the DC before it is handed over, since a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, text_block("tree"));
    EXPECT_FALSE(DesktopClipboardPicture()) << "text alone so far";
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap) << "our own windows read the bitmap itself";
    EXPECT_EQ(DesktopClipboardText(), std::string("tree")) << "the text stays beside the picture";
    const auto png = DesktopClipboardPicture();
    ASSERT_TRUE(png);
    const auto decoded = DecodePng(*png);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 3);
    ASSERT_EQ(decoded->height, 2);
    // Rows run from the top, three pixels each: (1, 0) is entry 1, red, and (2, 1) is entry 1 * 3
    // + 2 = 5, blue. The alpha byte is FF throughout.
    const std::vector<std::uint32_t> expected{0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF,
                                              0xFFFFFFFF, 0xFFFFFFFF, 0xFF0000FF};
    EXPECT_EQ(decoded->argb, expected);

    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(GdiLiveObjectCount(), objects_before) << "emptying deleted the bitmap";
}

} // namespace
