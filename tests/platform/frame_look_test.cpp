// The classic look of the frames, read from the pixels a window shows: the
// raised two-pixel edge, the border colour inside it, the caption's gradient,
// the small icon of the system-menu box, the caption boxes (the close box
// apart, the others touching), a pressed box sunken, and the dithered track
// of a scroll bar.
#include "platform/frame_parts.h"
#include "platform/gdi_objects.h"
#include "platform/nonclient.h"
#include "platform/nonclient_state.h"
#include "platform/screen_image.h"
#include "platform/scrollbar.h"
#include "platform/sys_colours.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <string>

using namespace platform;

namespace {

class FrameLookTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
    }
    static Pixel sys(int index) { return pixel_of(GetSysColor(index)); }
};

// A 300 x 200 sizing window with a vertical scroll bar: frame 4, caption
// rows 4 to 21, the frame's line at row 22, client from (4, 23).
TEST_F(FrameLookTest, FrameCaptionAndBoxesHaveTheClassicColours)
{
    HWND w = CreateRecorder("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
    headless().pump();
    const PixelBuffer picture = ComposeScreenImage(w);
    ASSERT_EQ(picture.width(), 300);
    const int right = 299, bottom = 199;
    // Close box 278..293, maximise 260..275, minimise 244..259; all rows 6..19.
    struct Case {
        const char* name;
        int x, y;
        Pixel expected;
    } cases[] = {
        {"outer edge top", 150, 0, sys(COLOR_3DLIGHT)},
        {"outer edge left", 0, 100, sys(COLOR_3DLIGHT)},
        {"inner edge top", 150, 1, sys(COLOR_BTNHIGHLIGHT)},
        {"inner edge left", 1, 100, sys(COLOR_BTNHIGHLIGHT)},
        {"outer edge bottom", 150, bottom, sys(COLOR_3DDKSHADOW)},
        {"outer edge right", right, 100, sys(COLOR_3DDKSHADOW)},
        {"inner edge bottom", 150, bottom - 1, sys(COLOR_BTNSHADOW)},
        {"inner edge right", right - 1, 100, sys(COLOR_BTNSHADOW)},
        {"bottom-left corner is dark", 0, bottom, sys(COLOR_3DDKSHADOW)},
        {"sizing border inside the edge", 2, 100, sys(COLOR_ACTIVEBORDER)},
        {"caption starts in the caption colour", 4, 4, sys(COLOR_ACTIVECAPTION)},
        {"line under the caption", 150, 22, sys(COLOR_BTNFACE)},
        {"icon's outline", 7, 6, pixel_of(RGB(0, 0, 0))},
        {"close box outer light", 278, 6, sys(COLOR_BTNHIGHLIGHT)},
        {"close box outer dark", 293, 19, sys(COLOR_3DDKSHADOW)},
        {"close box inner shadow", 292, 18, sys(COLOR_BTNSHADOW)},
        {"close box face", 279, 12, sys(COLOR_BTNFACE)},
        {"close cross", 282, 9, sys(COLOR_BTNTEXT)},
        {"maximise touches minimise", 260, 19, sys(COLOR_3DDKSHADOW)},
        {"minimise's right side", 259, 12, sys(COLOR_3DDKSHADOW)},
        {"maximise's left side", 260, 12, sys(COLOR_BTNHIGHLIGHT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture.at(c.x, c.y), c.expected);
    }
    // Between the close box and the maximise box the caption shows through.
    for (int x : {276, 277}) {
        SCOPED_TRACE(x);
        EXPECT_NE(picture.at(x, 12), sys(COLOR_BTNFACE));
        EXPECT_NE(picture.at(x, 12), sys(COLOR_3DDKSHADOW));
    }
}

TEST_F(FrameLookTest, CaptionIsAGradientBetweenTheTwoCaptionColours)
{
    HWND w = CreateRecorder("w", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 400, 100);
    headless().pump();
    const PixelBuffer picture = ComposeScreenImage(w);
    // A caption without boxes or icon: columns 3 to 396 of row 4 are the gradient.
    const int y = 4, first = 3, last = 396;
    auto blue = [](Pixel p) { return static_cast<int>(p & 0xFF); };
    auto red = [](Pixel p) { return static_cast<int>((p >> 16) & 0xFF); };
    EXPECT_EQ(picture.at(first, y), sys(COLOR_ACTIVECAPTION));
    EXPECT_EQ(picture.at(last, y), sys(COLOR_GRADIENTACTIVECAPTION));
    const Pixel middle = picture.at((first + last) / 2, y);
    EXPECT_NEAR(red(middle), (10 + 166) / 2, 2);
    EXPECT_NEAR(blue(middle), (106 + 240) / 2, 2);
    for (int x = first; x < last; ++x)
        ASSERT_LE(blue(picture.at(x, y)), blue(picture.at(x + 1, y))) << "at x " << x;
    EXPECT_EQ(picture.at(first, y + 10), picture.at(first, y)) << "every row of a column alike";

    SetActiveWindow(nullptr);
    SendMessage(w, WM_NCACTIVATE, FALSE, 0);
    const PixelBuffer inactive = ComposeScreenImage(w);
    EXPECT_EQ(inactive.at(first, y), sys(COLOR_INACTIVECAPTION));
    EXPECT_EQ(inactive.at(last, y), sys(COLOR_GRADIENTINACTIVECAPTION));
}

TEST_F(FrameLookTest, PressedCaptionBoxIsSunkenAndItsGlyphMoves)
{
    HWND w = CreateRecorder("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    headless().pump();
    const PixelBuffer up = ComposeScreenImage(w);
    NonClientStateOf(w).pressed = HTCLOSE;
    PaintNonClient(w);
    const PixelBuffer down = ComposeScreenImage(w);
    // Close box 278..293 x 6..19.
    EXPECT_EQ(down.at(278, 6), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(down.at(293, 19), sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(down.at(279, 7), sys(COLOR_BTNSHADOW));
    // The cross's first stroke starts at (282, 9) and one further when pressed.
    EXPECT_EQ(up.at(282, 9), sys(COLOR_BTNTEXT));
    EXPECT_EQ(down.at(282, 9), sys(COLOR_BTNFACE));
    EXPECT_EQ(down.at(283, 10), sys(COLOR_BTNTEXT));
}

TEST_F(FrameLookTest, GreyedMaximiseBoxDoesNothing)
{
    int commands = 0;
    HWND w = CreateRecorder("w", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 0, 0, 300, 200,
                            nullptr, 0, [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                                if (m == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MAXIMIZE)
                                    ++commands;
                                return std::nullopt;
                            });
    headless().pump();
    const FrameLayout f = LayoutFrame(w);
    ASSERT_FALSE(IsRectEmpty(&f.maximize)) << "the minimise box brings a greyed maximise box";
    const PixelBuffer picture = ComposeScreenImage(w);
    // Maximise box of a 300-wide dialog frame: 261..276; its window glyph's
    // top line is grey, not black.
    EXPECT_EQ(picture.at(f.maximize.left + 4, f.maximize.top + 2), sys(COLOR_GRAYTEXT));
    const POINT p{f.maximize.left + 5, f.maximize.top + 5};
    headless().mouse_move(p);
    headless().mouse_button(MouseButton::Left, true, p);
    headless().mouse_button(MouseButton::Left, false, p);
    headless().pump();
    EXPECT_EQ(commands, 0);
}

TEST_F(FrameLookTest, ScrollTrackIsACheckerboardOfHighlightAndScrollBarColour)
{
    HWND w = CreateRecorder("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 300);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    headless().pump();
    const PixelBuffer picture = ComposeScreenImage(w);
    // The bar is at x 280..295 from y 23; below the 16-pixel arrow and the
    // thumb at the top, the track runs to the lower arrow.
    const int x = 286, y = 200;
    const Pixel a = picture.at(x, y), b = picture.at(x + 1, y);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == sys(COLOR_BTNHIGHLIGHT) && b == sys(COLOR_SCROLLBAR)) ||
                (b == sys(COLOR_BTNHIGHLIGHT) && a == sys(COLOR_SCROLLBAR)));
    EXPECT_EQ(picture.at(x, y + 1), b) << "the next row is shifted by one";
    EXPECT_EQ(picture.at(x + 1, y + 1), a);
}

} // namespace
