// The caret: shown at a position it inverts the pixels there in the screen
// picture, blinks with the clock, needs a ShowCaret for each HideCaret, and
// is gone after DestroyCaret or with its window.
#include "platform/caret.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/screen_image.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

using namespace platform;

namespace {
// Drives the caret calls against a headless window and judges them by pixels: inverted() composes
// the screen picture and compares one point with the window's own pixel there. SetUp fixes the
// blink time before any caret exists, and the blink test's clock steps depend on that value. The
// window is created and pumped first, so the tests start from a window that is already up.
class CaretTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
        SetCaretBlinkTime(500);
        window_ = CreateRecorder("w", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60);
        headless().pump();
    }
    // Whether the picture at client (x, y) differs from the window's own pixel.
    bool inverted(int x, int y)
    {
        const PixelBuffer picture = ComposeScreenImage(window_);
        HDC dc = GetDC(window_);
        const COLORREF own = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        // COLORREF keeps red in the low byte and Pixel keeps it in the high one, so the outer
        // bytes swap: 0x030201 becomes 0x010203. The comparison then flips all 24 colour bits.
        const Pixel under = ((own & 0xFF) << 16) | (own & 0xFF00) | ((own >> 16) & 0xFF);
        return picture.at(x, y) == (under ^ 0xFFFFFF);
    }
    HWND window_ = nullptr;
};

TEST_F(CaretTest, ShownCaretAppearsAtItsPositionAndIsGoneAfterDestroyCaret)
{
    ASSERT_TRUE(CreateCaret(window_, nullptr, 2, 12));
    ASSERT_TRUE(SetCaretPos(30, 20));
    EXPECT_FALSE(inverted(30, 20)) << "a new caret starts hidden";
    ASSERT_TRUE(ShowCaret(window_));
    EXPECT_TRUE(inverted(30, 20));
    // A 2 by 12 caret at (30, 20) covers x 30 to 31 and y 20 to 31, so this is its last pixel.
    EXPECT_TRUE(inverted(31, 31));
    EXPECT_FALSE(inverted(32, 20)) << "two pixels wide";
    EXPECT_FALSE(inverted(30, 32)) << "twelve pixels high";
    POINT at{};
    EXPECT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, 30);
    ASSERT_TRUE(DestroyCaret());
    EXPECT_FALSE(inverted(30, 20));
    EXPECT_FALSE(DestroyCaret());
}

TEST_F(CaretTest, CaretBlinksWithTheClockAndMovingItShowsItAtOnce)
{
    CreateCaret(window_, nullptr, 1, 10);
    SetCaretPos(5, 5);
    ShowCaret(window_);
    EXPECT_TRUE(inverted(5, 5));
    headless().advance(500);
    EXPECT_FALSE(inverted(5, 5)) << "the off half of the blink";
    ASSERT_TRUE(NextCaretBlink().has_value());
    headless().advance(500);
    EXPECT_TRUE(inverted(5, 5));
    // 600 ms runs past the next 500 ms switch into the off half, so only the move can explain a
    // visible caret.
    headless().advance(600);
    SetCaretPos(8, 5);
    EXPECT_TRUE(inverted(8, 5)) << "a moved caret shows at once";
}

TEST_F(CaretTest, EachHideNeedsAShowAndOnlyTheOwnerMayShowIt)
{
    HWND other = CreateRecorder("other", WS_POPUP | WS_VISIBLE, 200, 10, 50, 50);
    CreateCaret(window_, nullptr, 2, 8);
    // The hide count starts at 1 for a new caret, then goes 0, 1, 2, 1 over the next four calls.
    ShowCaret(window_);
    HideCaret(window_);
    HideCaret(window_);
    ShowCaret(window_);
    EXPECT_FALSE(inverted(0, 0)) << "still hidden once";
    EXPECT_FALSE(ShowCaret(other));
    ShowCaret(window_);
    EXPECT_TRUE(inverted(0, 0));
    EXPECT_FALSE(ShowCaret(window_)) << "showing a shown caret does nothing";
}

TEST_F(CaretTest, CaretDiesWithItsWindowAndANewCaretReplacesTheOld)
{
    HWND other = CreateRecorder("other", WS_POPUP | WS_VISIBLE, 200, 10, 50, 50);
    CreateCaret(window_, nullptr, 2, 8);
    CreateCaret(other, nullptr, 2, 8);
    EXPECT_EQ(CurrentCaret().owner, other);
    DestroyWindow(other);
    EXPECT_EQ(CurrentCaret().owner, nullptr);
    EXPECT_FALSE(SetCaretPos(1, 1));
}

} // namespace
