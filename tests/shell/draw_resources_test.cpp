// The shared drawing resources: colour mixing, the selection tints, the
// query colours and their names, the hatched brush, the check marks measured
// on the system check box, the bevels, edges and focus frames, the classes
// and every resource they and the views load, and a release that leaves no
// drawing object behind.
#include "corpus/tree_cache.h"
#include "platform/accelerators.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/images.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/sys_colours.h"
#include "platform/system_bitmaps.h"
#include "shell/check_marks.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/own_controls.h"
#include "shell/services.h"
#include "shell/view_resources.h"
#include "shell/window_classes.h"
#include "shell/winmain.h"
#include "support/gdi_canvas.h"
#include "support/headless_test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using gdi_test::Canvas;

namespace {

// Takes a count of live GDI objects before a test makes anything, so that a test can check that
// its releases bring the count back. Make and Release work as a pair, and made_ tells TearDown
// whether a set is still standing.
class DrawResources : public HeadlessTest {
protected:
    // The base class comes first because the module handle and the count belong to the headless
    // session it sets up. AppInstance is the handle under which the tests look up classes and load
    // resources.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        AppInstance = GetModuleHandle(nullptr);
        objects_ = GdiLiveObjectCount();
    }
    // A test may have called Release itself, so the flag guards against releasing twice. The shell
    // services are emptied so that a window procedure set by one test does not reach the next, and
    // the base class goes last.
    void TearDown() override
    {
        if (made_)
            Release();
        SetShellServices({});
        HeadlessTest::TearDown();
    }
    // The flag is set before anything is made, so a Make that is broken off by an exception is
    // still followed by Release in TearDown.
    void Make()
    {
        made_ = true;
        TakeStockObjects();
        CreateGdiResources();
        CreateAppPalette();
        CreateCheckMarkBitmaps();
    }
    // Undoes Make, the check marks first. The light grey pen is deleted here on its own and its
    // pointer cleared, so that a second Make starts without an old handle.
    void Release()
    {
        made_ = false;
        DeleteCheckMarkBitmaps();
        DestroyGdiResources();
        DeleteObject(LightGreyPen);
        LightGreyPen = nullptr;
    }
    int objects_ = 0;
    bool made_ = false;
};

// The arithmetic per channel, rounded down: halfway between 10 and 21 hex is 49 / 2 = 24, or 18
// hex. With weight n the first colour counts n times and the second once, so n = 3 gives 3 * 255 /
// 4 = 191, or BF. At n = -1 the divisor n + 1 would be zero, and the first colour comes back
// instead. A ratio of 1 : 3 gives 255 / 4 = 63, or 3F.
TEST(ColourMixing, AveragesByWeightAndKeepsEqualColoursWhole)
{
    struct Case {
        const char* name;
        std::uint32_t got;
        std::uint32_t expected;
    };
    // The outer channels are exchanged between the two colours, so a result that takes the wrong
    // one of the pair shows up.
    const std::uint32_t a = 0x102030, b = 0x302010;
    const Case cases[] = {
        {"self-mix keeps the high byte", MixColours(0xFF123456, 0xFF123456), 0xFF123456},
        {"halfway", MixColours(0x000010, 0x000021), 0x000018},
        {"weighted self keeps the high byte", MixColoursWeighted(0x01ABCDEF, 0x01ABCDEF, 5), 0x01ABCDEF},
        {"weighted n = 1 is the plain mix", MixColoursWeighted(a, b, 1), MixColours(a, b)},
        {"weighted n = 3", MixColoursWeighted(0x0000FF, 0x000000, 3), 0x0000BF},
        {"weighted n = -1 gives a", MixColoursWeighted(a, b, -1), a},
        {"weighted n = 0 gives b", MixColoursWeighted(a, b, 0), b},
        {"ratio self keeps the high byte", MixColoursRatio(0x02FFFFFF, 0x02FFFFFF, 3, 4), 0x02FFFFFF},
        {"ratio with wb = 1 is weighted", MixColoursRatio(0x0000FF, 0, 3, 1), 0x0000BF},
        {"ratio 1 : 3", MixColoursRatio(0x0000FF, 0x000000, 1, 3), 0x00003F},
        {"ratio of no weight gives a", MixColoursRatio(a, b, 0, 0), a},
        {"the tint of a colour is half white", MixColoursWeighted(0xFFFFFF, 0x000080, 1), 0x7F7FBF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// The second tint is the first one mixed with white again: for navy, blue goes from 128 to (128 +
// 255) / 2 = 191 and then to (191 + 255) / 2 = 223, while red and green go from 0 to 127 and then
// to 191.
TEST_F(DrawResources, SelectionTintsGoHalfwayToWhiteAndAWhiteHighlightStaysWhite)
{
    const INT index = COLOR_HIGHLIGHT;
    const COLORREF navy = RGB(0, 0, 128);
    // The highlight is set before Make, and the first set is released before the highlight
    // changes, so each set of resources is made under one system colour.
    SetSysColors(1, &index, &navy);
    Make();
    EXPECT_EQ(SelectionColour, navy);
    EXPECT_EQ(SelectionTint1, RGB(127, 127, 191));
    EXPECT_EQ(SelectionTint2, RGB(191, 191, 223));
    EXPECT_EQ(TextColours[TextColourSelection], navy);
    EXPECT_EQ(TextColours[TextColourTint1], SelectionTint1);
    EXPECT_EQ(TextColours[0], RGB(127, 0, 0));
    EXPECT_EQ(TextColours[TextColourBrightGreen], RGB(0, 192, 0));
    Release();

    const COLORREF white = RGB(255, 255, 255);
    SetSysColors(1, &index, &white);
    Make();
    EXPECT_EQ(SelectionTint1, white);
    EXPECT_EQ(SelectionTint2, white);
    // The canvas starts black, so a white pixel can only come from the highlight brush.
    Canvas canvas(2, 2, RGB(0, 0, 0));
    RECT all{0, 0, 2, 2};
    FillRect(canvas.dc(), &all, HighlightBrush);
    EXPECT_EQ(canvas.at(1, 1), white);
}

TEST_F(DrawResources, QueryColoursAndTheirNamesComeFromThePaletteAndTheStrings)
{
    Make();
    const char* names[] = {"brown", "blue-green", "dark green",  "purple", "mid blue",  "tangerine",
                           "red",   "aquamarine", "light green", "pink",   "deep blue", "olive"};
    // The loop reads `names` by slot number, so the list needs an entry for each query colour
    // slot; a slot added without a name here would read past its end.
    for (int i = 0; i < QueryColourSlots; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QueryColours[i], PaletteColours[i]);
        ASSERT_NE(QueryColourNames[i], nullptr);
        EXPECT_STREQ(QueryColourNames[i], names[i]);
    }
    EXPECT_EQ(QueryColours[3], RGB(145, 0, 255));
    EXPECT_EQ(PaleBackgrounds[1], RGB(255, 251, 128));
    EXPECT_EQ(PaleBackgrounds[7], RGB(255, 255, 223));
    // A true-colour display: no palette, the colour as it is.
    EXPECT_TRUE(TrueColourDisplay);
    EXPECT_EQ(AppPalette, nullptr);
    EXPECT_TRUE(WideScreen);
    EXPECT_EQ(SystemVersion, GetVersion());
    Canvas canvas(4, 3);
    // Right and bottom are exclusive, so the fills cover columns 1 and 2 of rows 0 and 1, and
    // pixel (0, 0) keeps the canvas's white.
    RECT r{1, 0, 3, 2};
    // Slot 4 is the colour called "mid blue" in the list above, which is pure blue.
    FillWithPaletteColour(canvas.dc(), &r, 4);
    EXPECT_EQ(canvas.at(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(0, 0), RGB(255, 255, 255));
    // This brush belongs to the caller, who deletes it below. The rectangle is blue from the fill
    // before, so the new colour at (2, 1) proves that the brush painted.
    HBRUSH brush = CreateColourBrush(RGB(1, 2, 3), canvas.dc(), 0, 0, true, 10);
    FillRect(canvas.dc(), &r, brush);
    EXPECT_EQ(canvas.at(2, 1), RGB(1, 2, 3)) << "solid on true colour, whatever the bitmap";
    DeleteObject(brush);
}

// Asking again for the same colour must return the same handle. The cache owns these brushes, so
// the test does not delete them; Release does.
TEST_F(DrawResources, HatchedBrushIsOnePerColourAndShowsWhiteDiagonals)
{
    Make();
    Canvas canvas(8, 8);
    HBRUSH red = GetHatchedBrush(canvas.dc(), RGB(255, 0, 0));
    EXPECT_EQ(GetHatchedBrush(canvas.dc(), RGB(255, 0, 0)), red);
    HBRUSH blue = GetHatchedBrush(canvas.dc(), RGB(0, 0, 255));
    EXPECT_NE(blue, nullptr);
    EXPECT_EQ(GetHatchedBrush(canvas.dc(), RGB(0, 0, 255)), blue);
    RECT all{0, 0, 8, 8};
    FillRect(canvas.dc(), &all, blue);
    int white = 0, coloured = 0;
    for (COLORREF p : canvas.pixels()) {
        white += p == RGB(255, 255, 255);
        coloured += p == RGB(0, 0, 255);
    }
    // No third colour may appear: 8 white pixels and 56 blue ones make up the 64.
    EXPECT_EQ(white + coloured, 64);
    EXPECT_EQ(white, 8) << "one diagonal of white in every 8 x 8";
    // The white runs from the lower left to the upper right.
    const COLORREF corner = canvas.at(0, 7);
    // Both corners lie on the rising diagonal x + y = 7, so they match wherever the white line
    // falls in the pattern.
    EXPECT_EQ(canvas.at(7, 0), corner);
    // Counted while both brushes are cached. Release also drops the other shared objects, so the
    // check asks only for a smaller number.
    const int live = GdiLiveObjectCount();
    Release();
    EXPECT_LT(GdiLiveObjectCount(), live) << "the cached brush goes at shut-down";
}

// Turns a one-bit bitmap into text, "." for a set bit and "#" for a clear one, so that a failed
// comparison can be read as a picture.
std::vector<std::string> mono_rows(HBITMAP bitmap)
{
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    // The rows are padded to whole 16-bit words, so the stride comes from bmWidthBytes and not
    // from the width: 13 pixels take 2 bytes, and 13 such rows take 26.
    std::vector<BYTE> bits(static_cast<std::size_t>(info.bmWidthBytes) * info.bmHeight);
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    std::vector<std::string> rows;
    for (int y = 0; y < info.bmHeight; ++y) {
        std::string row;
        for (int x = 0; x < info.bmWidth; ++x) {
            // The highest bit is the leftmost pixel. Column 3 is in byte 0 and is shifted down by
            // 4; column 9 is in byte 1 and is shifted down by 6.
            const BYTE byte = bits[static_cast<std::size_t>(y) * info.bmWidthBytes + x / 8];
            row += (byte >> (7 - x % 8)) & 1 ? '.' : '#';
        }
        rows.push_back(row);
    }
    return rows;
}

// The golden pictures are 13 by 13, so they hold only while the system's menu check size is 13.
// The three marks share the centre (6, 6): the cross spans columns 3 to 9, the ring 4 to 8 and the
// dot 5 to 7.
TEST_F(DrawResources, CheckMarksAreACrossARingAndADotOfTheSystemMarksWeight)
{
    Make();
    for (int i : {CheckMarkCross, CheckMarkRing, CheckMarkDot}) {
        SCOPED_TRACE(i);
        ASSERT_NE(CheckMarkBitmaps[i], nullptr);
        BITMAP info{};
        GetObject(CheckMarkBitmaps[i], sizeof info, &info);
        EXPECT_EQ(info.bmWidth, GetSystemMetrics(SM_CXMENUCHECK));
        EXPECT_EQ(info.bmHeight, GetSystemMetrics(SM_CYMENUCHECK));
        EXPECT_EQ(info.bmBitsPixel, 1);
    }
    // Golden pictures against our check-box picture, whose mark is seven
    // columns wide and three pixels thick.
    const std::vector<std::string> cross = {
        ".............", ".............", "...#.....#...", "...##...##...", "...###.###...",
        "....#####....", ".....###.....", "....#####....", "...###.###...", "...##...##...",
        "...#.....#...", ".............", ".............",
    };
    const std::vector<std::string> ring = {
        ".............", ".............", ".............", ".............", ".....###.....",
        "....#...#....", "....#...#....", "....#...#....", ".....###.....", ".............",
        ".............", ".............", ".............",
    };
    const std::vector<std::string> dot = {
        ".............", ".............", ".............", ".............", ".............",
        ".....###.....", ".....###.....", ".....###.....", ".............", ".............",
        ".............", ".............", ".............",
    };
    EXPECT_EQ(mono_rows(CheckMarkBitmaps[CheckMarkCross]), cross);
    EXPECT_EQ(mono_rows(CheckMarkBitmaps[CheckMarkRing]), ring);
    EXPECT_EQ(mono_rows(CheckMarkBitmaps[CheckMarkDot]), dot);
}

// BuildCheckMarkBitmap is used here for what it does to the rectangle passed in: it shrinks it in
// place to the bounds of the black pixels in that cell, with right and bottom exclusive.
TEST_F(DrawResources, TheMarksBlackAreaIsFoundEdgeByEdge)
{
    HBITMAP boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
    ASSERT_NE(boxes, nullptr);
    BITMAP info{};
    GetObject(boxes, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4 * platform::CheckBoxCellSize);
    EXPECT_EQ(info.bmHeight, 3 * platform::CheckBoxCellSize);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, boxes);
    // The second cell of the top row. Its mark runs from 16 up to but not including 23, which is
    // seven columns, three pixels in from the cell's left edge.
    RECT checked{13, 0, 26, 13};
    BuildCheckMarkBitmap(dc, &checked);
    EXPECT_EQ(checked.left, 16);
    EXPECT_EQ(checked.right, 23);
    EXPECT_EQ(checked.top, 3);
    EXPECT_EQ(checked.bottom, 10);
    RECT clear{0, 0, 13, 13}; // the unchecked box has no black at all
    BuildCheckMarkBitmap(dc, &clear);
    EXPECT_TRUE(IsRectEmpty(&clear));
    // The bitmap has to leave the context before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(boxes);
}

TEST_F(DrawResources, BevelsEdgesAndFocusFramesDrawTheirPixels)
{
    Make();
    RegisterBorControlClasses();
    // Red is used by none of the drawing routines under test, so an "r" in a picture marks a pixel
    // that was left alone.
    Canvas canvas(10, 8, RGB(255, 0, 0));
    HGDIOBJ old_pen = SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(canvas.dc(), GetStockObject(LTGRAY_BRUSH));
    DrawBevelFrame(canvas.dc(), 0, 0, 10, 8, true, 3);
    SelectObject(canvas.dc(), old_brush);
    SelectObject(canvas.dc(), old_pen);
    const std::map<COLORREF, char> legend{{RGB(0, 0, 0), '#'},
                                          {RGB(255, 255, 255), 'w'},
                                          {RGB(128, 128, 128), 'd'},
                                          {RGB(192, 192, 192), 'l'},
                                          {RGB(255, 0, 0), 'r'}};
    // One black line surrounds two bevel lines, white at the top and left and dark grey at the
    // bottom and right. Light grey fills the middle and the diagonal where the two shades meet, as
    // well as the upper right and lower left corners.
    const std::vector<std::string> raised = {
        "#########l", "#wwwwwwwl#", "#wwwwwwld#", "#wwlllldd#",
        "#wwlllldd#", "#wldddddd#", "#lddddddd#", "l#########",
    };
    EXPECT_EQ(canvas.picture(legend), raised);

    canvas.clear(RGB(255, 0, 0));
    // Draw3DEdge takes no rectangle; it reads the shared ScratchRect, which must therefore be set
    // right before the call. The edge lies one pixel inside it: a rectangle 6 wide and 5 high
    // gives columns 1 to 4 and rows 1 to 3.
    ScratchRect = {0, 0, 6, 5};
    Draw3DEdge(canvas.dc());
    const std::vector<std::string> edge = {
        "rrrrrrrrrr", "rdddlrrrrr", "rdrrwrrrrr", "rlwwwrrrrr",
        "rrrrrrrrrr", "rrrrrrrrrr", "rrrrrrrrrr", "rrrrrrrrrr",
    };
    EXPECT_EQ(canvas.picture(legend), edge);

    // The focus frame: dots of the selection colour on light grey, one pixel wide.
    canvas.clear(RGB(255, 0, 0));
    // The frame's top row is 1 and its bottom row is 6, because 7 is exclusive. Eight columns on
    // two rows give the 16 pixels counted below.
    const RECT box{1, 1, 9, 7};
    DrawFocusFrame(canvas.dc(), &box);
    int dots = 0, grey = 0;
    for (int x = 1; x < 9; ++x) {
        for (COLORREF p : {canvas.at(x, 1), canvas.at(x, 6)}) {
            dots += p == SelectionColour;
            grey += p == RGB(192, 192, 192);
        }
    }
    EXPECT_GT(dots, 0);
    EXPECT_GT(grey, 0);
    EXPECT_EQ(dots + grey, 16) << "nothing else on the frame's rows";
    EXPECT_EQ(canvas.at(4, 3), RGB(255, 0, 0)) << "the inside is left alone";
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0)) << "colours restored";
    FreeBorControlResources();
}

// Three copies of the text lie over one another, so each must be drawn without a background or it
// would wipe out the one before. The counts only have to be above zero, since the letter's shape
// depends on the font. The text colour and background mode must be as before afterwards.
TEST_F(DrawResources, EmbossedTextShowsWhiteBelowGreyAboveAndTheColourOnTop)
{
    Canvas canvas(40, 20, RGB(192, 192, 192));
    SetTextColor(canvas.dc(), RGB(0, 0, 255));
    DrawEmbossedText(canvas.dc(), 10, 2, "I", 1);
    int white = 0, grey = 0, blue = 0;
    for (COLORREF p : canvas.pixels()) {
        white += p == RGB(255, 255, 255);
        grey += p == RGB(128, 128, 128);
        blue += p == RGB(0, 0, 255);
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(grey, 0);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 255));
    EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
}

// Passes each message on to the default MDI child procedure. The test creates no window, so what
// counts is that the class has a procedure.
LRESULT own_query_window(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefMDIChildProc(w, m, wp, lp); }

TEST_F(DrawResources, EveryClassIsRegisteredWithItsStyleIconAndCursor)
{
    ShellServices services;
    services.procedures.MdiTMap = own_query_window;
    // The services must be in place before the classes are registered, for the procedure of
    // MdiTMap comes from them.
    SetShellServices(services);
    ASSERT_TRUE(RegisterWindowClasses());
    struct Case {
        const char* name;
        UINT style;
        bool icon;
        bool background;
        bool ibeam;
    };
    constexpr UINT redraw = CS_HREDRAW | CS_VREDRAW;
    // Windows sends double-click messages only to classes with CS_DBLCLKS, and CS_NOCLOSE disables
    // the Close command.
    constexpr UINT pane = redraw | CS_DBLCLKS | CS_NOCLOSE;
    // Only MdiCMap has a background brush; windows of the other classes have to paint their own
    // background. TrelEd alone shows the text cursor.
    const Case cases[] = {
        {"VORLAN31", redraw, true, false, false},
        {"MdiTMap", pane, true, false, false},
        {"TMapV", pane, false, false, false},
        {"MdiTree", redraw, false, false, false},
        {"TreeV", pane, false, false, false},
        {"MdiCMap", pane, true, true, false},
        {"CMapP", pane, false, false, false},
        {"CMapV", pane, false, false, false},
        {"CQueryV", pane, false, false, false},
        {"TextV", pane, false, false, false},
        {"VN3TBar", 0, false, false, false},
        {"VN3MTBar", 0, false, false, false},
        {"DTBar", 0, false, false, false},
        {"FltLBox", 0, false, false, false},
        {"wmark", 0, false, false, false},
        {"VN3QIcon", 0, false, false, false},
        {"VN3Pop", 0, false, false, false},
        {"NodeV", 0, false, false, false},
        {"VN3TPop", CS_NOCLOSE, false, false, false},
        {"TrelEd", redraw, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WNDCLASS wc{};
        ASSERT_TRUE(GetClassInfo(AppInstance, c.name, &wc));
        EXPECT_EQ(wc.style, c.style);
        EXPECT_EQ(wc.hIcon != nullptr, c.icon);
        EXPECT_EQ(wc.hbrBackground != nullptr, c.background);
        EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, c.ibeam ? IDC_IBEAM : IDC_ARROW));
        // The windows need extra bytes for at least one pointer-sized value of their own.
        EXPECT_GE(wc.cbWndExtra, static_cast<int>(sizeof(LONG_PTR)));
    }
    EXPECT_TRUE(WindowClassHasProcedure("MdiTMap"));
    // A class can be registered and still have no procedure, so the GetClassInfo checks above are
    // not enough to tell the two apart.
    EXPECT_FALSE(WindowClassHasProcedure("MdiTree"));
    EXPECT_TRUE(WindowClassHasProcedure("VORLAN31"));
    EXPECT_TRUE(WindowClassHasProcedure("VN3TBar"));
    EXPECT_TRUE(WindowClassHasProcedure("VN3MTBar"));
    EXPECT_TRUE(WindowClassHasProcedure("VN3QIcon"));
    UnregisterWindowClasses();
}

// Loads by number straight from the module, so Make is not needed. The checks go on after a
// failure, and the message names the number that is absent.
TEST_F(DrawResources, EveryResourceTheShellLoadsIsThere)
{
    for (int id : {10, 11, 13, 14, 20, 29, 30, 110, 130})
        EXPECT_NE(LoadBitmap(AppInstance, MAKEINTRESOURCE(id)), nullptr) << "bitmap " << id;
    for (int id : {400, 401, 402, 404, 405, 409, 410, 412, 414, 420, 421, 425, 426, 428, 429, 430})
        EXPECT_NE(LoadIcon(AppInstance, MAKEINTRESOURCE(id)), nullptr) << "icon " << id;
    for (int id : {101, 102, 103, 104, 105, 108, 109, 110, 111, 112, 113})
        EXPECT_NE(LoadCursor(AppInstance, MAKEINTRESOURCE(id)), nullptr) << "cursor " << id;
    for (int id = 301; id <= 310; ++id) {
        HMENU menu = LoadMenu(AppInstance, MAKEINTRESOURCE(id));
        EXPECT_NE(menu, nullptr) << "menu " << id;
        DestroyMenu(menu);
    }
    HACCEL keys = LoadAccelerators(AppInstance, MAKEINTRESOURCE(4));
    ASSERT_NE(keys, nullptr);
    // With no buffer, CopyAcceleratorTable only returns the number of entries. The 59 has to
    // change along with the accelerator table.
    EXPECT_EQ(CopyAcceleratorTable(keys, nullptr, 0), 59);
    DestroyAcceleratorTable(keys);
    for (int id = 300; id <= 311; ++id) {
        char text[32] = {};
        // LoadString returns the number of characters copied, and 0 when the string does not
        // exist; a text longer than the buffer is cut and still passes.
        EXPECT_GT(LoadString(AppInstance, static_cast<UINT>(id), text, sizeof text), 0) << "string " << id;
    }
}

TEST_F(DrawResources, ViewBitmapsHaveTheirSizesAndMetrics)
{
    InitViewResources();
    struct Case {
        int n, width, height;
    };
    const Case cases[] = {{0, 128, 1},   {1, 128, 1},  {2, 128, 1},  {3, 128, 1}, {4, 331, 20},  {5, 13, 20},
                          {6, 20, 17},   {7, 4, 27},   {8, 117, 26}, {9, 65, 13}, {10, 448, 32}, {11, 64, 32},
                          {12, 144, 16}, {13, 32, 32}, {14, 64, 1},  {15, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const SharedBitmap& s = SharedBitmaps[c.n];
        ASSERT_NE(s.bitmap, nullptr);
        ASSERT_NE(s.dc, nullptr);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        // The bitmap stays selected in its own context between uses, so drawing code can copy from
        // the context directly.
        EXPECT_EQ(GetCurrentObject(s.dc, OBJ_BITMAP), s.bitmap);
    }
    // One-bit bitmaps take the text and background colours of the target when copied to a colour
    // context, so their depth matters to the code that draws them.
    for (int mono : {9, 12, 13}) {
        BITMAP info{};
        GetObject(SharedBitmaps[mono].bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmBitsPixel, 1) << mono;
    }
    // The first three values equal widths in the table above, 128 for slots 0 to 3, 331 for slot 4
    // and 13 for slot 5, and the marker's 4 is the width of slot 7.
    EXPECT_EQ(RowStripWidth, 128);
    EXPECT_EQ(CaptionBarWidth, 331);
    EXPECT_EQ(CaptionEndWidth, 13);
    EXPECT_EQ(SplitBoxOffset, 8);
    EXPECT_EQ(MarkerWidth, 4);
    EXPECT_EQ(QueryIconSize, 16);
    EXPECT_EQ(IconWidth, 16);
    EXPECT_EQ(OutlineRowHeight, 18);
    EXPECT_EQ(VScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_NE(TreeCache, nullptr);
    for (unsigned char* block : QueryWorkBlocks)
        ASSERT_NE(block, nullptr);
    FreeViewResources();
    EXPECT_EQ(TreeCache, nullptr);
    // This test never calls Make, so the count can return to the value from SetUp only if the view
    // resources are gone completely.
    EXPECT_EQ(GdiLiveObjectCount(), objects_);
}

TEST_F(DrawResources, EverythingMadeIsReleased)
{
    // The fixture counts objects only, so the device contexts are counted here, before anything is
    // made.
    const int contexts = GdiLiveDcCount();
    Make();
    LoadSharedIcons();
    InitViewResources();
    // Shows that the counter moves at all; without this the equality at the end would prove
    // nothing.
    EXPECT_GT(GdiLiveObjectCount(), objects_);
    // The release runs in the reverse order of the making. Release is called here and not left to
    // TearDown because the counts have to be checked afterwards.
    FreeViewResources();
    DestroySharedIcons();
    Release();
    EXPECT_EQ(GdiLiveObjectCount(), objects_);
    EXPECT_EQ(GdiLiveDcCount(), contexts);
    // The name pointers must be cleared as well as freed, so that nothing can read an old string
    // after shut-down.
    for (char* name : QueryColourNames)
        EXPECT_EQ(name, nullptr);
}

} // namespace
