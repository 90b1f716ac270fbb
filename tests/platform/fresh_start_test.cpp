// StartHeadless gives every test the same fresh layer, whatever the test
// before it left behind: drawing objects and contexts, the caret, menus,
// cursors, system colours, private fonts and the font cache, the clipboard
// and memory blocks.
#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/cursors.h"
#include "platform/font_cache.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"
#include "platform/menus.h"
#include "platform/sys_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace platform;

namespace {

// Takes a baseline of live counts from one fresh layer, leaks one of nearly everything the layer
// hands out, starts the layer again and compares. The stale handles are kept so that they can be
// queried after the second start, when each lookup has to fail. Two checks between the leaks and
// the restart prove that something was really left behind; without them, the equal counts at the
// end could mean that nothing was ever created.
TEST(FreshStartTest, StartHeadlessClearsEveryTableALeakyTestLeaves)
{
    StartHeadless();
    const int objects = GdiLiveObjectCount();
    const int contexts = GdiLiveDcCount();
    const std::size_t handles = Headless()->live_handles();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);

    // What a careless test leaves behind.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, pen);
    HDC text = CreateCompatibleDC(nullptr);
    SelectObject(text, font);
    SIZE extent{};
    // Measuring needs the selected font, and the check further down relies on the font cache no
    // longer being empty.
    GetTextExtentPoint32(text, "x", 1, &extent);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FreshStartTest";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "FreshStartTest", "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    CreateCaret(window, nullptr, 2, 10);
    ShowCaret(window);
    SetCaretBlinkTime(99);
    HMENU menu = CreateMenu();
    AppendMenu(menu, MF_STRING, 1, "&Item");
    // Sixteen rows of 16 one-bit pixels take 2 bytes each, 32 in all; the same array serves as
    // both the AND and the XOR plane.
    const BYTE planes[2 * 16] = {};
    HCURSOR cursor = CreateCursor(nullptr, 0, 0, 16, 16, planes, planes);
    const INT index = COLOR_BTNFACE;
    const COLORREF pink = RGB(255, 0, 255);
    SetSysColors(1, &index, &pink);
    OpenClipboard(nullptr);
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "abc", 4);
    GlobalUnlock(block);
    // From here the clipboard owns the block, so the second allocation below covers memory that
    // nothing but the test refers to. The clipboard is deliberately left open.
    SetClipboardData(CF_TEXT, block);
    HGLOBAL loose = GlobalAlloc(GMEM_MOVEABLE, 16);
    const std::string fon =
        (std::filesystem::path(VORLAN_PROGRAM).parent_path() / "fonts" / "VORLTEST.FON").string();
    const bool have_fon = std::filesystem::exists(fon);
    if (have_fon) {
        EXPECT_GT(AddFontResourceEx(fon.c_str(), FR_PRIVATE, nullptr), 0);
    }
    EXPECT_GT(GdiLiveObjectCount(), objects);
    EXPECT_GT(FontCacheSize(), 0);

    StartHeadless();
    EXPECT_EQ(GdiLiveObjectCount(), objects) << "drawing objects";
    EXPECT_EQ(GdiLiveDcCount(), contexts) << "device contexts";
    EXPECT_EQ(Headless()->live_handles(), handles) << "every handle: windows, menus, cursors, memory";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(FindCursor(cursor), nullptr);
    EXPECT_EQ(CurrentCaret().owner, nullptr);
    // The leaky part set 99, so reading the default of 530 shows that the blink time was reset.
    EXPECT_EQ(GetCaretBlinkTime(), 530u);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
    EXPECT_EQ(FontCacheSize(), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(OpenClipboard(nullptr)) << "the clipboard is closed again";
    // Undoes the successful open just above, so that this check leaves nothing open.
    CloseClipboard();
    EXPECT_EQ(GlobalSize(loose), 0u) << "the loose block is gone";
    if (have_fon) {
        EXPECT_FALSE(RemoveFontResourceEx(fon.c_str(), FR_PRIVATE, nullptr)) << "the private font is gone";
    }
    (void)dc;
    (void)text;
}

} // namespace
