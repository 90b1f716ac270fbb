// Window frames: where each part lies (hit testing), the close box acting on
// release, the caption moving the window and an edge sizing it, the cursor
// over the frame, the system menu with appended items, and the caption's
// colour following activation.
#include "platform/cursors.h"
#include "platform/gdi_objects.h"
#include "platform/menus.h"
#include "platform/nonclient.h"
#include "platform/screen_image.h"
#include "platform/sys_colours.h"
#include "platform/system_menu.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

#include <functional>

using namespace platform;

namespace {
// Drives recorder windows with headless mouse input and checks the outcome through window
// rectangles, the message log, the cursor or the composed screen image. The at() helper turns
// window-relative points into the screen coordinates that the mouse calls and WM_NCHITTEST take,
// so it must be asked again after a window has moved. A press on the frame can start a loop that
// waits for more input inside pump(), so drag() and the menu test feed the rest of the gesture
// from an idle handler. That handler refers to local variables and is cleared before they go out
// of scope.
constexpr DWORD kFramed = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

class NonClientTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
    }
    static POINT at(HWND w, int x, int y)
    {
        // Offsets count from the outer corner of the window, frame included, not from the client
        // area.
        RECT r{};
        GetWindowRect(w, &r);
        return {r.left + x, r.top + y};
    }
    static LRESULT hit(HWND w, int x, int y)
    {
        const POINT p = at(w, x, y);
        // The point travels as screen coordinates in the two halves of lParam: (290, 10) in a
        // window at (100, 100) is sent as (390, 110).
        return SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    }
    static bool received(HWND w, UINT message)
    {
        // This finds the message anywhere in the log for that window; it tells nothing about order
        // or count.
        const auto& entries = MessageLog::instance().entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const LoggedMessage& e) { return e.window == w && e.message == message; });
    }
    // Presses at one window point, runs `then` when the press's loop waits,
    // and releases at another.
    void drag(HWND w, POINT from, POINT to)
    {
        int step = 0;
        // The first idle call moves the mouse and the second releases the button. From the third
        // on, neither branch matches, so the release is given just once.
        headless().set_idle_handler([&] {
            if (step == 0)
                headless().mouse_move(to);
            else if (step == 1)
                headless().mouse_button(MouseButton::Left, false, to);
            ++step;
        });
        headless().mouse_move(from);
        headless().mouse_button(MouseButton::Left, true, from);
        // The press and the loop it starts both run inside this call, so the idle handler must
        // already be installed.
        headless().pump();
        headless().set_idle_handler(nullptr);
        (void)w;
    }
};

TEST_F(NonClientTest, HitTestingFindsEachPartOfTheFrame)
{
    // 300 x 200 at (100, 100): a 4-pixel sizing frame, a 19-pixel caption
    // with 16 x 14 boxes 2 pixels in, and a vertical scroll bar.
    HWND w = CreateRecorder("w", kFramed | WS_VSCROLL, 100, 100, 300, 200);
    // Points are window-relative. The right band of the frame starts at x = 296 and the bottom
    // band at y = 196, so (297, 197) lies in both and is a corner, while (298, 100) lies in the
    // right band alone. The close box ends at 300 - 4 - 2 = 294 and is 16 wide, so it takes x =
    // 278 to 293.
    struct Case {
        const char* name;
        int x, y;
        LRESULT expected;
    } cases[] = {
        {"client", 100, 100, HTCLIENT},
        {"caption", 150, 10, HTCAPTION},
        {"close box", 290, 10, HTCLOSE},
        {"maximise box", 272, 10, HTMAXBUTTON},
        {"minimise box", 256, 10, HTMINBUTTON},
        {"system menu box", 10, 10, HTSYSMENU},
        {"left edge", 1, 100, HTLEFT},
        {"right edge", 298, 100, HTRIGHT},
        {"top edge", 150, 1, HTTOP},
        {"bottom edge", 150, 198, HTBOTTOM},
        {"top-left corner", 2, 2, HTTOPLEFT},
        {"bottom-right corner", 297, 197, HTBOTTOMRIGHT},
        {"scroll bar", 285, 100, HTVSCROLL},
        {"outside", 400, 100, HTNOWHERE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hit(w, c.x, c.y), c.expected);
    }
    // This style lacks WS_THICKFRAME, so the edge answers HTBORDER instead of a sizing code.
    HWND fixed = CreateRecorder("fixed", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 80);
    EXPECT_EQ(hit(fixed, 1, 40), HTBORDER) << "a frame that does not size";
}

TEST_F(NonClientTest, CloseBoxClosesOnReleaseOverItOnly)
{
    HWND w = CreateRecorder("w", kFramed, 100, 100, 300, 200);
    headless().pump();
    drag(w, at(w, 290, 10), at(w, 150, 100)); // released away from the box
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(received(w, WM_CLOSE));
    headless().click(w, {0, 0}); // bring the mouse somewhere harmless
    headless().pump();
    const POINT box = at(w, 290, 10);
    headless().mouse_move(box);
    // Press and release are both given before pump(), so no idle handler is needed to finish the
    // click.
    headless().mouse_button(MouseButton::Left, true, box);
    headless().mouse_button(MouseButton::Left, false, box);
    headless().pump();
    EXPECT_FALSE(IsWindow(w)) << "WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE, destroyed it";
}

TEST_F(NonClientTest, CaptionDragMovesAndEdgeDragSizes)
{
    HWND w = CreateRecorder("w", kFramed, 100, 100, 300, 200);
    headless().pump();
    // The mouse travels (30, 40), which takes the window's corner from (100, 100) to (130, 140)
    // and leaves its size alone.
    drag(w, at(w, 150, 10), at(w, 180, 50));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 140);
    EXPECT_EQ(r.right - r.left, 300);
    // Here at() reads the moved rectangle, so the press lands at x = 130 + 298 = 428, on the
    // edge's new place. Fifty pixels of travel widen 300 to 350.
    drag(w, at(w, 298, 100), at(w, 348, 100));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 350);
    EXPECT_EQ(r.left, 130);
    EXPECT_TRUE(received(w, WM_SIZE));
}

TEST_F(NonClientTest, CursorFollowsThePartOfTheFrame)
{
    HWND w = CreateRecorder("w", kFramed, 100, 100, 300, 200);
    headless().pump();
    struct Case {
        const char* name;
        int x, y;
        SystemCursor shape;
    } cases[] = {{"left edge", 1, 100, SystemCursor::SizeWE},
                 {"bottom edge", 150, 198, SystemCursor::SizeNS},
                 {"corner", 297, 197, SystemCursor::SizeNWSE},
                 {"caption", 150, 10, SystemCursor::Arrow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless().mouse_move(at(w, c.x, c.y));
        // The cursor changes when the move is handled, so it can be read only after pumping.
        headless().pump();
        EXPECT_EQ(GetCursor(), SystemCursorHandle(c.shape));
    }
    // Loading the same shape by its resource number must give the same handle, since cursors are
    // compared by handle.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(32644)), SystemCursorHandle(SystemCursor::SizeWE));
}

TEST_F(NonClientTest, AppendedSystemMenuItemArrivesAsItsSystemCommand)
{
    std::vector<WPARAM> commands;
    HWND w = CreateRecorder("w", kFramed, 100, 100, 300, 200, nullptr, 0,
                            [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                                // Only the appended command is taken; the standard ones go on to
                                // default handling.
                                if (m == WM_SYSCOMMAND && wp == 900) {
                                    commands.push_back(wp);
                                    return 0;
                                }
                                return std::nullopt;
                            });
    // FALSE asks for the window's own copy of the menu, which may be changed; TRUE would put the
    // standard menu back.
    HMENU menu = GetSystemMenu(w, FALSE);
    ASSERT_NE(menu, nullptr);
    // Counted before appending, so the test does not depend on how many standard items there are.
    const int standard = GetMenuItemCount(menu);
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 900, "&Help\tF1"));
    EXPECT_EQ(GetMenuItemCount(menu), standard + 1);
    EXPECT_EQ(GetSystemMenu(w, FALSE), menu) << "the same copy each time";
    EXPECT_EQ(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "not maximised";
    headless().pump();

    // Open the menu from its box and pick the last item.
    int step = 0;
    // Idle calls before the popup is shown do nothing and use up no step. After that, the first
    // call moves onto the last item and the next releases the button there, which picks it.
    headless().set_idle_handler([&] {
        HWND popup = ShownMenuPopup();
        if (!popup)
            return;
        RECT r{};
        GetWindowRect(popup, &r);
        const POINT last{r.left + 20, r.bottom - 10};
        if (step++ == 0)
            headless().mouse_move(last);
        else
            headless().mouse_button(MouseButton::Left, false, last);
    });
    headless().mouse_move(at(w, 10, 10));
    headless().mouse_button(MouseButton::Left, true, at(w, 10, 10));
    headless().mouse_button(MouseButton::Left, false, at(w, 10, 10));
    // The menu runs its own loop inside this call; when it returns, the item has been picked and
    // the popup is gone.
    headless().pump();
    headless().set_idle_handler(nullptr);
    EXPECT_THAT(commands, ::testing::ElementsAre(WPARAM{900}));
    EXPECT_EQ(ShownMenuPopup(), nullptr);
    EXPECT_TRUE(received(w, WM_INITMENUPOPUP));
}

TEST_F(NonClientTest, CaptionColourFollowsActivation)
{
    HWND first = CreateRecorder("first", kFramed, 0, 0, 200, 100);
    // Created last, this window becomes the active one, which the first two colour checks rely on.
    HWND second = CreateRecorder("second", kFramed, 300, 0, 200, 100);
    headless().pump();
    // The caption's first column (left of the icon) holds the caption colour itself.
    const Pixel active = pixel_of(GetSysColor(COLOR_ACTIVECAPTION));
    const Pixel inactive = pixel_of(GetSysColor(COLOR_INACTIVECAPTION));
    // The point is relative to the window: the same (4, 10) serves both, although this one stands
    // at x = 300. Column 4 is the first one past the sizing frame.
    EXPECT_EQ(ComposeScreenImage(second).at(4, 10), active);
    EXPECT_EQ(ComposeScreenImage(first).at(4, 10), inactive);
    // Activation changes two captions, the one that gains it and the one that loses it, so both
    // are checked again.
    SetActiveWindow(first);
    EXPECT_EQ(ComposeScreenImage(first).at(4, 10), active);
    EXPECT_EQ(ComposeScreenImage(second).at(4, 10), inactive);
}

} // namespace
