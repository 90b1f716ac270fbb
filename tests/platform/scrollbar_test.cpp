// Scroll bars: the values SetScrollInfo keeps, bars that show and hide with
// their range, and the mouse on a window's bar and on a scroll-bar control
// sending the scroll codes in Windows' order.
#include "platform/nonclient.h"
#include "platform/scrollbar.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

#include <functional>

using namespace platform;
using ::testing::ElementsAre;

namespace {
// These tests set scroll bar values through the API and work the bars with a simulated mouse, on
// recorder windows whose messages go into the shared MessageLog. Mouse input is given through
// headless(), and pump() then runs the messages it causes. The log is cleared after the set-up, so
// that what remains belongs to the action under test. Scroll messages are compared as text, in the
// order they came. Points on a bar assume 16-pixel arrows.
class ScrollBarTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
    }
    // The scroll messages a window received, as "WM_VSCROLL code pos".
    static std::vector<std::string> scrolls(HWND window)
    {
        std::vector<std::string> out;
        // The log is shared by all windows, hence the test on the window. The low word of wparam
        // is the scroll code and the high word the position, which only the thumb codes fill in.
        for (const LoggedMessage& e : MessageLog::instance().entries())
            if (e.window == window && (e.message == WM_VSCROLL || e.message == WM_HSCROLL))
                out.push_back(std::string(e.message == WM_VSCROLL ? "WM_VSCROLL " : "WM_HSCROLL ") +
                              std::to_string(LOWORD(e.wparam)) + " " +
                              std::to_string(HIWORD(static_cast<DWORD>(e.wparam))));
        return out;
    }
    // A point of a window's own vertical bar, on the screen.
    static POINT on_bar(HWND window, int dx, int dy)
    {
        RECT outer{};
        GetWindowRect(window, &outer);
        // This rectangle is relative to the window's outer corner, not the client area, so the
        // window's screen position is added.
        const RECT bar = WindowScrollBarRect(window, SB_VERT);
        return {outer.left + bar.left + dx, outer.top + bar.top + dy};
    }
};

TEST_F(ScrollBarTest, SetScrollInfoClampsThePositionToTheLastPage)
{
    HWND w = CreateRecorder("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 200);
    // The last position is max - page + 1: for 0 to 99 with a page of 10 it is 90, so 95 becomes
    // 90. A page of 0 allows max itself, and a page larger than the range leaves only the minimum.
    struct Case {
        const char* name;
        int min, max;
        UINT page;
        int pos, expected;
    } cases[] = {
        {"inside", 0, 99, 10, 50, 50},           {"past the last page", 0, 99, 10, 95, 90},
        {"below the minimum", 10, 20, 0, 3, 10}, {"no page", 0, 9, 0, 9, 9},
        {"page over the range", 0, 9, 50, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, c.min, c.max, c.page, c.pos, 0};
        // The return value is the position after clamping, not the one asked for.
        EXPECT_EQ(SetScrollInfo(w, SB_VERT, &info, TRUE), c.expected);
        SCROLLINFO back{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &back));
        EXPECT_EQ(back.nPos, c.expected);
        EXPECT_EQ(GetScrollPos(w, SB_VERT), c.expected);
    }
    // Neither start value is a valid answer here, so both must be written by the call.
    int minimum = -1, maximum = -1;
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 5, 30, FALSE));
    EXPECT_TRUE(GetScrollRange(w, SB_VERT, &minimum, &maximum));
    EXPECT_EQ(minimum, 5);
    EXPECT_EQ(maximum, 30);
    // The last case left the position at 0; the new range 5 to 30 raised it to its minimum, so 5
    // is the old position.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 12, TRUE), 5) << "SetScrollPos gives the old position";
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 12);
}

TEST_F(ScrollBarTest, BarShowsWithSomethingToScrollAndHidesWithout)
{
    HWND w = CreateRecorder("w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    headless().pump();
    // Drops the WM_SIZE of the creation, so that one found below comes from the bar appearing.
    MessageLog::instance().clear();
    RECT client{};
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    const auto names = MessageLog::instance().names(w);
    EXPECT_NE(std::find(names.begin(), names.end(), "WM_SIZE"), names.end()) << "the client area shrank";

    // Positions 0 to 5 are six units, fewer than the page of 10, so there is nothing to scroll.
    info.nMax = 5; // the page covers it all
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 200);

    info.fMask |= SIF_DISABLENOSCROLL; // kept, disabled
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    // The call before had hidden the bar, so this flag also has to bring it back.
    EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ScrollBarTest, DraggingTheThumbSendsTrackThenPositionThenEnd)
{
    HWND w = CreateRecorder("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 50, 50, 200, 216);
    // A page of 0 gives the thumb its fixed size, and position 0 puts it at the top of the track.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 0, 0, 0};
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    headless().pump();
    MessageLog::instance().clear();
    // Track from 16 to 200: 184 pixels, a 16-pixel thumb, 168 pixels of travel.
    const POINT grab = on_bar(w, 8, 16 + 8);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), HTVSCROLL);
    // Each step comes when the bar's loop waits for the mouse, as a hand would.
    std::vector<std::function<void()>> steps = {
        [&] {
            // 84 of 168 pixels of travel over a range of 99 is 49.5, reported as 50.
            headless().mouse_move({grab.x, grab.y + 84});
        }, // half way
        [&] {
            // Far beyond the track, the thumb stops at its end and reports 99.
            headless().mouse_move({grab.x, grab.y + 500});
        }, // past the end
        [&] {
            headless().mouse_button(MouseButton::Left, false, {grab.x, grab.y + 500});
        },
    };
    std::size_t next = 0;
    // The drag loop runs inside the single pump() below and ends only with the button's release,
    // so the later mouse input has to come from this handler. It may be called more often than
    // there are steps, hence the bound.
    headless().set_idle_handler([&] {
        if (next < steps.size())
            steps[next++]();
    });
    headless().mouse_move(grab);
    headless().mouse_button(MouseButton::Left, true, grab);
    headless().pump();
    // The handler refers to local variables, so it must be removed before they go out of scope.
    headless().set_idle_handler(nullptr);
    EXPECT_EQ(next, steps.size());
    // Code 5 is SB_THUMBTRACK, 4 is SB_THUMBPOSITION and 8 is SB_ENDSCROLL.
    EXPECT_THAT(scrolls(w),
                ElementsAre("WM_VSCROLL 5 50", "WM_VSCROLL 5 99", "WM_VSCROLL 4 99", "WM_VSCROLL 8 0"));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0) << "the program moves the position itself";
}

TEST_F(ScrollBarTest, ArrowAndPageClicksSendTheirCodeThenEnd)
{
    HWND w = CreateRecorder("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 216);
    // Position 10 leaves some track above the thumb; at 0 the thumb would start at y = 16 and the
    // click at 18 would hit it.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 20, 10, 0};
    SetScrollInfo(w, SB_VERT, &info, TRUE);
    headless().pump();
    struct Case {
        const char* name;
        int y;
        WORD code;
    } cases[] = {{"up arrow", 5, SB_LINEUP},
                 {"down arrow", 210, SB_LINEDOWN},
                 {"above the thumb", 18, SB_PAGEUP},
                 {"below the thumb", 190, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog::instance().clear();
        const POINT p = on_bar(w, 8, c.y);
        headless().mouse_move(p);
        // Press and release are both given before the pump, so the button is not held long enough
        // to repeat the scroll code. The window leaves its position alone, so the thumb stays put
        // for the next case.
        headless().mouse_button(MouseButton::Left, true, p);
        headless().mouse_button(MouseButton::Left, false, p);
        headless().pump();
        EXPECT_THAT(scrolls(w), ElementsAre("WM_VSCROLL " + std::to_string(c.code) + " 0", "WM_VSCROLL 8 0"));
    }
}

TEST_F(ScrollBarTest, ScrollBarControlTellsItsParentWithItsHandle)
{
    HWND parent = CreateRecorder("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100);
    // For a child window the menu argument carries the control's number.
    HWND bar = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 16, parent,
                              reinterpret_cast<HMENU>(294), nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 10, TRUE));
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 4, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 4);
    headless().pump();
    MessageLog::instance().clear();
    // The bar is 200 wide, so its right arrow covers x from 184 to 199.
    headless().click(bar, {195, 8}); // the right arrow
    headless().pump();
    std::vector<std::string> seen;
    for (const LoggedMessage& e : MessageLog::instance().entries())
        if (e.window == parent && e.message == WM_HSCROLL) {
            // A control names itself in lparam, which lets a parent tell several bars apart.
            EXPECT_EQ(reinterpret_cast<HWND>(e.lparam), bar);
            seen.push_back(std::to_string(LOWORD(e.wparam)));
        }
    // Code 1 is SB_LINERIGHT and 8 is SB_ENDSCROLL.
    EXPECT_THAT(seen, ElementsAre("1", "8"));
}

} // namespace
