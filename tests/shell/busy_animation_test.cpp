// The busy figure: its scroll, colours and frames step by step, its
// pictures in pixels, the logo walking to and fro, and nothing left behind.
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "shell/busy_animation.h"
#include "shell/screen_fonts.h"
#include "shell/winmain.h"
#include "support/gdi_canvas.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"
#include "support/screenshots.h"
#include "support/shell_drawing_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// The suite shares its name with the record it tests: the record is ::BusyAnimation here.
class BusyAnimation : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        LoadScreenFonts(); // the logo's caption is drawn in a size font of the font table
        MakeShellDrawingResources();
        // The fixed seed makes steps and colours repeat from run to run. TearDown hands over
        // nullopt, so the seed does not stay set for later tests.
        SetBusyAnimationSeed(1234);
        // The counts are taken after the fonts and shared resources are made, so they cover what a
        // test adds on top. TearDown must compare them before it releases those resources, or the
        // numbers would differ without a leak.
        objects_ = GdiLiveObjectCount();
        dcs_ = GdiLiveDcCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(GdiLiveObjectCount(), objects_);
        EXPECT_EQ(GdiLiveDcCount(), dcs_);
        SetBusyAnimationSeed(std::nullopt);
        ReleaseShellDrawingResources();
        FreeScreenFonts();
        HeadlessTest::TearDown();
    }
    int objects_ = 0;
    int dcs_ = 0;
};

// The largest of the three channels, so one comparison bounds them all.
int channel_max(COLORREF c) { return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}); }

TEST_F(BusyAnimation, ThirtyTwoStepsOfOneBringTheNextFigureInInItsColour)
{
    gdi_test::Canvas face(32, 32);
    ::BusyAnimation a;
    InitBusyAnimationOnContext(&a, face.dc());
    ASSERT_NE(a.spriteDc, nullptr);
    EXPECT_EQ(a.frameWidth, 32);
    EXPECT_EQ(a.frameHeight, 32);
    const COLORREF next = a.nextColour;
    const int next_step = a.nextStep;
    // Over 31 steps the offset runs from -1 to -31. The 32nd brings it back to 0, and at that
    // moment the next figure's colour and step become the current ones.
    for (int i = 1; i <= 31; ++i) {
        StepBusyAnimation(&a, 1);
        EXPECT_EQ(a.offset, -i);
    }
    EXPECT_NE(a.colour, next);
    StepBusyAnimation(&a, 1);
    EXPECT_EQ(a.offset, 0);
    EXPECT_EQ(a.colour, next);
    EXPECT_EQ(a.step, next_step);
    EXPECT_EQ(a.nextFrame, 0);
    FreeBusyAnimation(&a);
}

TEST_F(BusyAnimation, StepZeroKeepsOffsetZeroAndBlackButTheFrameMovesOn)
{
    gdi_test::Canvas face(32, 32);
    ::BusyAnimation a;
    InitBusyAnimationOnContext(&a, face.dc());
    // Two steps of one leave the offset at -2, so the zeros below show that a step of 0 resets it
    // and does not merely keep a starting value.
    StepBusyAnimation(&a, 1);
    StepBusyAnimation(&a, 1);
    const COLORREF next = a.nextColour;
    const int next_frame = a.nextFrame;
    for (int i = 0; i < 7; ++i) {
        const int frame = a.frame;
        StepBusyAnimation(&a, 0);
        EXPECT_EQ(a.offset, 0);
        EXPECT_EQ(a.colour, RGB(0, 0, 0));
        // The 6 added before the remainder keeps it from going negative when the step is -1: frame
        // 0 gives (0 - 1 + 6) % 6 = 5.
        EXPECT_EQ(a.frame, (frame + a.step + 6) % 6);
        EXPECT_EQ(a.nextColour, next);
        EXPECT_EQ(a.nextFrame, next_frame);
    }
    // The tile is black and the figure white where the glass does not hang.
    int black = 0, white = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 32; ++x) {
            const COLORREF p = GetPixel(face.dc(), x, y);
            black += p == RGB(0, 0, 0);
            white += p == RGB(255, 255, 255);
        }
    // Ten rows of 32 pixels are 320, so the sum leaves no room for a third colour.
    EXPECT_EQ(black + white, 320);
    EXPECT_GT(white, 0);
    FreeBusyAnimation(&a);
}

TEST_F(BusyAnimation, RandomColoursKeepEveryChannelAtMost127)
{
    RandomGenerator random(99);
    std::set<COLORREF> seen;
    for (int i = 0; i < 2000; ++i) {
        const COLORREF c = RandomBusyColour(random);
        EXPECT_LE(channel_max(c), 127);
        seen.insert(c);
    }
    // Over 1900 different values in 2000 draws allows at most 99 repeats, which a generator stuck
    // in a short cycle would exceed.
    EXPECT_GT(seen.size(), 1900u);
    // Steps are +1 or -1.
    gdi_test::Canvas face(32, 32);
    ::BusyAnimation a;
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        SetBusyAnimationSeed(seed);
        InitBusyAnimationOnContext(&a, face.dc());
        EXPECT_TRUE(a.step == 1 || a.step == -1);
        EXPECT_TRUE(a.nextStep == 1 || a.nextStep == -1);
        EXPECT_LE(channel_max(a.colour), 127);
        FreeBusyAnimation(&a);
    }
}

TEST_F(BusyAnimation, TheSameSeedDrawsTheSameFigures)
{
    gdi_test::Canvas one(32, 32), two(32, 32);
    ::BusyAnimation a, b;
    // The seed is set once, in SetUp, yet both figures must start alike. The test therefore needs
    // each set-up to begin the seeded sequence afresh, not to draw on from where the other
    // stopped.
    InitBusyAnimationOnContext(&a, one.dc());
    InitBusyAnimationOnContext(&b, two.dc());
    // Forty steps go past the change of figure at the 32nd, so the second figure is compared as
    // well as the first.
    for (int i = 0; i < 40; ++i) {
        StepBusyAnimation(&a, 1);
        StepBusyAnimation(&b, 1);
    }
    EXPECT_EQ(one.pixels(), two.pixels());
    FreeBusyAnimation(&a);
    FreeBusyAnimation(&b);
}

TEST_F(BusyAnimation, TheGlassEnlargesWhatIsUnderItsLens)
{
    gdi_test::Canvas face(32, 32);
    ::BusyAnimation a;
    InitBusyAnimationOnContext(&a, face.dc());
    StepBusyAnimation(&a, 0);
    // The lens's centre shows the pixel at the centre of the 8 x 8 square
    // under it, enlarged: a 2 x 2 block of one colour.
    const COLORREF c = GetPixel(face.dc(), 20, 20);
    EXPECT_EQ(GetPixel(face.dc(), 21, 20), c);
    EXPECT_EQ(GetPixel(face.dc(), 20, 21), c);
    EXPECT_EQ(GetPixel(face.dc(), 21, 21), c);
    FreeBusyAnimation(&a);
}

TEST_F(BusyAnimation, AWindowsFigureIsCopiedToItAndFreedWithIt)
{
    RegisterRecorderClasses();
    HWND window = CreateRecorder("busy", WS_POPUP | WS_VISIBLE, 10, 10, 40, 40);
    ::BusyAnimation* a = NewBusyAnimation();
    ASSERT_NE(a, nullptr);
    InitBusyAnimation(a, window);
    EXPECT_EQ(a->rect.right, 40);
    ASSERT_NE(a->surfaceBitmap, nullptr);
    StepBusyAnimation(a, 1);
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 3, 3), GetPixel(a->surface, 3, 3));
    ReleaseDC(window, dc);
    // This record came from NewBusyAnimation, so it goes back through FreeBusyAnimationRecord; the
    // tests with a record on the stack use FreeBusyAnimation. It is freed while its window still
    // exists.
    FreeBusyAnimationRecord(a);
    DestroyWindow(window);
}

TEST_F(BusyAnimation, TheLogoWalksToAndFroTurningAtBothEdges)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = WmarkWndProc;
    wc.lpszClassName = "wmark";
    wc.hInstance = AppInstance;
    RegisterClass(&wc);
    constexpr int kWidth = 260;
    HWND logo = CreateWindow("wmark", "VORLAN 3.1", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, 64, nullptr, nullptr,
                             AppInstance, nullptr);
    ASSERT_NE(Logo, nullptr);
    EXPECT_STREQ(Logo->text, "VORLAN 3.1");
    EXPECT_EQ(platform::HeadlessBackend::timer_count(), 1u);
    // The figure goes right until x >= width - 32, then left until x < 1, then right again.
    std::vector<int> xs{Logo->x};
    // The edges are 228 pixels apart, so a whole trip to and fro takes 456 periods at one pixel
    // each. The 520 periods here leave enough over to see the walk set off again after the second
    // turn.
    for (int i = 0; i < 2 * kWidth; ++i) {
        headless().advance(LogoPeriod);
        xs.push_back(Logo->x);
    }
    const auto peak = std::max_element(xs.begin(), xs.end());
    EXPECT_EQ(*peak, kWidth - 32);
    ASSERT_NE(peak + 1, xs.end());
    EXPECT_EQ(*(peak + 1), kWidth - 33); // turned at the right edge
    // The search starts at the peak, because a low place from before the first turn would not show
    // the turn at the left edge.
    const auto low = std::min_element(peak, xs.end());
    EXPECT_EQ(*low, 0);
    ASSERT_NE(low + 1, xs.end());
    EXPECT_EQ(*(low + 1), 1); // and at the left
    // The figure moves by one pixel in every period, so it neither pauses nor jumps at the turns.
    for (std::size_t i = 1; i < xs.size(); ++i)
        EXPECT_EQ(std::abs(xs[i] - xs[i - 1]), 1);
    // Back to the middle for the picture.
    while (Logo->x < 150)
        headless().advance(LogoPeriod);
    headless().pump();
    SaveScreenshot(logo, "bars-logo");
    DestroyWindow(logo);
    // Destroying the window must also clear the global Logo and stop the timer counted above.
    EXPECT_EQ(Logo, nullptr);
    EXPECT_EQ(platform::HeadlessBackend::timer_count(), 0u);
    UnregisterClass("wmark", AppInstance);
}

} // namespace
