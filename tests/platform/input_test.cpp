// Input through the injection path: the window under the mouse, capture,
// activation by click, double clicks, the keyboard focus, key state and the
// wheel.
#include "platform/window.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {
// Injects mouse, keyboard and wheel input and compares the messages that recorder windows received
// with the exact sequence expected. A test usually creates its windows, pumps and clears the
// shared MessageLog to drop the messages of creation, then injects input and pumps again. Injected
// input only waits until that second pump, so window and focus changes made in between affect how
// it is delivered. A recorder's optional handler sees each message first: returning nullopt lets
// the normal handling go on, returning a value answers the message.
class InputTest : public HeadlessTest {
protected:
    // The mouse messages (client and non-client) the window received, as
    // "name x,y" with the coordinates of lParam.
    static std::vector<std::string> mouse_messages(HWND window)
    {
        std::vector<std::string> out;
        for (const LoggedMessage& e : MessageLog::instance().entries()) {
            if (e.window != window)
                continue;
            // The range ends before WM_MOUSEWHEEL, whose lParam holds screen coordinates instead
            // of client ones.
            const bool client = e.message >= WM_MOUSEFIRST && e.message <= WM_MBUTTONDBLCLK;
            const bool nonclient = e.message >= WM_NCMOUSEMOVE && e.message <= WM_NCMBUTTONDBLCLK;
            // The macros read signed 16-bit halves, so a position left of the window comes out as
            // -30 and not as 65506.
            if (client || nonclient)
                out.push_back(MessageName(e.message) + " " + std::to_string(GET_X_LPARAM(e.lparam)) + "," +
                              std::to_string(GET_Y_LPARAM(e.lparam)));
        }
        return out;
    }
};

TEST_F(InputTest, ClickGoesToTheDeepestEnabledVisibleChildUnderTheMouse)
{
    // The origins add up: the pane lies at 110,110 on the screen and the button at 130,130, so
    // 25,25 in the pane is 5,5 in the button.
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND pane = CreateRecorder("pane", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, frame, 1);
    HWND button = CreateRecorder("button", WS_CHILD | WS_VISIBLE, 20, 20, 50, 20, pane, 2);
    HWND hidden = CreateRecorder("hidden", WS_CHILD, 100, 20, 50, 20, pane, 3);
    headless().pump();
    MessageLog::instance().clear();

    headless().click(pane, {25, 25});  // on the button, 5,5 inside it
    headless().click(pane, {105, 25}); // on the hidden child: the pane takes it
    headless().pump();                 // the window is chosen when the loop takes the input
    // Has to follow the pump. Disabled any earlier, the button would already be out of the running
    // when the first click is taken, and the pane would get that click too.
    EnableWindow(button, FALSE);
    headless().click(pane, {25, 25}); // a disabled child passes the mouse to its parent
    headless().pump();
    EXPECT_THAT(mouse_messages(button),
                ElementsAre("WM_MOUSEMOVE 5,5", "WM_LBUTTONDOWN 5,5", "WM_LBUTTONUP 5,5"));
    EXPECT_THAT(mouse_messages(pane),
                ElementsAre("WM_MOUSEMOVE 105,25", "WM_LBUTTONDOWN 105,25", "WM_LBUTTONUP 105,25",
                            "WM_MOUSEMOVE 25,25", "WM_LBUTTONDOWN 25,25", "WM_LBUTTONUP 25,25"));
    EXPECT_TRUE(mouse_messages(hidden).empty());
    // The point is 135,135 on the screen, over the button that is still disabled, so the lookup
    // agrees with where the last click went.
    EXPECT_EQ(WindowFromPoint({100 + 10 + 25, 100 + 10 + 25}), pane);
}

TEST_F(InputTest, CaptureRoutesMouseMessagesToTheCapturingWindowOutsideItsRectangle)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400);
    HWND left = CreateRecorder("left", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 1,
                               [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                   // Capture is taken and given up inside the handler, as a
                                   // control that drags would do it; nullopt leaves the rest of
                                   // the handling in place.
                                   if (m == WM_LBUTTONDOWN)
                                       SetCapture(w);
                                   if (m == WM_LBUTTONUP)
                                       ReleaseCapture();
                                   return std::nullopt;
                               });
    HWND right = CreateRecorder("right", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, frame, 2);
    headless().pump();
    MessageLog::instance().clear();

    headless().mouse_move({50, 50});
    headless().mouse_button(platform::MouseButton::Left, true, {50, 50});
    // The handler calls SetCapture while this pump delivers the button press, so GetCapture would
    // still be null without it.
    headless().pump();
    ASSERT_EQ(GetCapture(), left);
    headless().mouse_move({250, 50}); // over the right pane
    headless().pump();
    headless().mouse_move({-30, 500}); // off the frame altogether
    headless().pump();
    // Released over the right pane, yet the message still belongs to the left one, because capture
    // ends only in its handler.
    headless().mouse_button(platform::MouseButton::Left, false, {250, 60});
    headless().pump();
    EXPECT_EQ(GetCapture(), nullptr);
    headless().mouse_move({251, 50});
    headless().pump();

    // Frame and left pane both start at 0,0, so these client coordinates equal the screen's,
    // negative ones included. The right pane starts at x 200, which turns the last move to 251
    // into 51.
    EXPECT_THAT(mouse_messages(left),
                ElementsAre("WM_MOUSEMOVE 50,50", "WM_LBUTTONDOWN 50,50", "WM_MOUSEMOVE 250,50",
                            "WM_MOUSEMOVE -30,500", "WM_LBUTTONUP 250,60"));
    EXPECT_THAT(mouse_messages(right), ElementsAre("WM_MOUSEMOVE 51,50"));
    // The loss of capture is the last thing the left pane hears; the move after it went to the
    // right pane.
    EXPECT_THAT(MessageLog::instance().names(left, {}).back(), "WM_CAPTURECHANGED");
}

TEST_F(InputTest, TakingCaptureTellsTheWindowThatLosesIt)
{
    HWND a = CreateRecorder("a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND b = CreateRecorder("b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetCapture(a);
    // Cleared after the first SetCapture, so that only the handover is in the log.
    MessageLog::instance().clear();
    // SetCapture returns the window that held the capture before.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_THAT(MessageLog::instance().tagged({WM_CAPTURECHANGED}), ElementsAre("WM_CAPTURECHANGED@a"));
    // Destroying the window that holds the capture must not leave a dead handle behind as its
    // owner.
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, ClickInAnInactiveWindowActivatesItFirst)
{
    HWND first = CreateRecorder("first", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND second = CreateRecorder("second", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    // The window created last is the active one, which makes the first window the inactive target
    // of the click.
    ASSERT_EQ(GetActiveWindow(), second);
    headless().pump();
    MessageLog::instance().clear();
    headless().click(first, {10, 10});
    headless().pump();
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    // The move brings the first WM_SETCURSOR. The press then asks WM_MOUSEACTIVATE, deactivates
    // the old window before it activates the new one, and only after that sets the cursor and
    // delivers the button. The release sets the cursor once more.
    EXPECT_THAT(MessageLog::instance().tagged({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
                ElementsAre("WM_SETCURSOR@first", "WM_MOUSEACTIVATE@first", "WM_ACTIVATE@second",
                            "WM_ACTIVATE@first", "WM_SETCURSOR@first", "WM_LBUTTONDOWN@first",
                            "WM_SETCURSOR@first"));
    const auto& entries = MessageLog::instance().entries();
    auto activate = std::find_if(entries.begin(), entries.end(), [&](const LoggedMessage& e) {
        return e.window == first && e.message == WM_ACTIVATE;
    });
    // The low word holds the kind of activation, the high word whether the window is minimised.
    // WA_CLICKACTIVE tells a click from an activation by other means.
    EXPECT_EQ(LOWORD(activate->wparam), WA_CLICKACTIVE);
}

TEST_F(InputTest, ClickOnAWindowDisabledByAModalBoxIsDropped)
{
    HWND owner = CreateRecorder("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Unlike a disabled child, this window has no parent that could take the click in its place.
    EnableWindow(owner, FALSE);
    headless().pump();
    MessageLog::instance().clear();
    headless().click(owner, {10, 10});
    headless().pump();
    EXPECT_TRUE(mouse_messages(owner).empty());
}

TEST_F(InputTest, DoubleClickNeedsTheClassStyleAndComesWithinTheTime)
{
    HWND plain = CreateRecorder("plain", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND dbl = CreateRecorder("dbl", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, 0, {}, 0,
                              kRecorderDblClkClass);
    headless().pump();
    MessageLog::instance().clear();
    // Without the class style the second press of the pair stays an ordinary WM_LBUTTONDOWN.
    headless().double_click(plain, {5, 5});
    headless().double_click(dbl, {5, 5});
    headless().pump();
    // The clock has not moved since the double click, yet this press counts as a new first one: a
    // press that completed a pair does not start another.
    headless().click(dbl, {5, 5});
    headless().pump();
    // One millisecond past the limit, so the next press falls just outside it.
    headless().advance(GetDoubleClickTime() + 1);
    headless().click(dbl, {5, 5}); // too late to pair with the one before
    headless().pump();
    const std::vector<UINT> buttons = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    EXPECT_THAT(MessageLog::instance().tagged(buttons),
                ElementsAre("WM_LBUTTONDOWN@plain", "WM_LBUTTONDOWN@plain", "WM_LBUTTONDOWN@dbl",
                            "WM_LBUTTONDBLCLK@dbl", "WM_LBUTTONDOWN@dbl", "WM_LBUTTONDOWN@dbl"));
}

TEST_F(InputTest, KeysGoToTheFocusAndKeyStateFollowsTheMessagesTaken)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND edit = CreateRecorder("edit", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame, 1);
    MessageLog::instance().clear();
    // SetFocus returns the former focus, which shows that the frame had it from its creation. The
    // log then has the loser told before the winner.
    EXPECT_EQ(SetFocus(edit), frame);
    EXPECT_THAT(MessageLog::instance().tagged({WM_KILLFOCUS, WM_SETFOCUS}),
                ElementsAre("WM_KILLFOCUS@frame", "WM_SETFOCUS@edit"));

    headless().key(VK_SHIFT, true);
    // The top bit of the result marks a key as down, so a held key reads as negative.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0); // as it arrives
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);      // not taken yet
    headless().pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // The general shift code marks the left shift key as down as well.
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    headless().key(VK_SHIFT, false);
    headless().press_key(VK_CAPITAL);
    headless().pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // Only the lowest bit, the toggle, is set; the top bit is clear because the key was released
    // again.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1); // up, toggled on

    EXPECT_THAT(MessageLog::instance().tagged({WM_KEYDOWN, WM_KEYUP}),
                ElementsAre("WM_KEYDOWN@edit", "WM_KEYUP@edit", "WM_KEYDOWN@edit", "WM_KEYUP@edit"));
}

TEST_F(InputTest, AltKeysAndKeysWithoutFocusAreSystemKeys)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    headless().pump();
    MessageLog::instance().clear();
    headless().key(VK_MENU, true);
    headless().press_key('F');
    headless().key(VK_MENU, false);
    // Runs before the pump, so the focus is already gone when the waiting keys are taken.
    SetFocus(nullptr);
    // Alt is up by now; the key still arrives as WM_SYSKEYDOWN and WM_SYSKEYUP because no window
    // has the focus, and it goes to the active frame.
    headless().press_key(VK_F1);
    headless().pump();
    // The default handling of Alt+F asks the window for its menu (SC_KEYMENU).
    EXPECT_THAT(MessageLog::instance().names(frame, {WM_GETTEXT, WM_KILLFOCUS}),
                ElementsAre("WM_SYSKEYDOWN", "WM_SYSKEYDOWN", "WM_SYSCHAR", "WM_SYSCOMMAND", "WM_SYSKEYUP",
                            "WM_SYSKEYUP", "WM_SYSKEYDOWN", "WM_SYSKEYUP"));
}

TEST_F(InputTest, ModifiersAreThoseHeldWhenTheKeyArrivedNotWhenItIsRead)
{
    // Every key is queued before the loop runs, modifier released at the end:
    // the messages still carry the modifier, and GetKeyState answers as of
    // the message being handled.
    struct Case {
        const char* name;
        int modifier;
        std::vector<std::string> expected; // messages of the letter A, with their characters
        bool shift_seen;                   // GetKeyState(VK_SHIFT) down while WM_KEYDOWN 'A' is handled
    } cases[] = {
        {"alt", VK_MENU, {"WM_SYSKEYDOWN", "WM_SYSCHAR a", "WM_SYSKEYUP"}, false},
        {"control", VK_CONTROL, {"WM_KEYDOWN", "WM_CHAR 1", "WM_KEYUP"}, false},
        {"shift", VK_SHIFT, {"WM_KEYDOWN", "WM_CHAR A", "WM_KEYUP"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        bool shift_down = false;
        HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        HWND edit =
            CreateRecorder("edit", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame, 1,
                           [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                               const bool key =
                                   m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
                               // Looks only at the letter, so the modifier's own key messages stay
                               // out of the list.
                               if (key && wp == 'A') {
                                   seen.push_back(MessageName(m));
                                   // Read inside the handler, because the key state follows the
                                   // message being handled; after the pump the modifier is up
                                   // again.
                                   if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)
                                       shift_down = GetKeyState(VK_SHIFT) < 0;
                               }
                               if (m == WM_CHAR || m == WM_SYSCHAR) {
                                   const int ch = static_cast<int>(wp);
                                   // Characters below 32 are written as numbers: Control+A arrives
                                   // as character 1 and is noted as "WM_CHAR 1", while Shift+A is
                                   // noted as "WM_CHAR A".
                                   seen.push_back(MessageName(m) + " " +
                                                  (ch < 32 ? std::to_string(ch) : std::string(1, char(ch))));
                               }
                               if (m == WM_SYSKEYDOWN || m == WM_SYSCHAR || m == WM_SYSKEYUP)
                                   return 0; // no menu loop for Alt
                               return std::nullopt;
                           });
        headless().pump();
        SetFocus(edit);
        headless().key(c.modifier, true);
        headless().press_key('A');
        // The release waits in the queue behind the letter, so a character worked out from the
        // keys held at pump time would come out as a plain "a" in each case.
        headless().key(c.modifier, false);
        EXPECT_GE(GetAsyncKeyState(c.modifier), 0) << "released before the loop runs";
        headless().pump();
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(shift_down, c.shift_seen);
        EXPECT_GE(GetKeyState(c.modifier), 0) << "after the release was taken";
        // The handler refers to this round's seen and shift_down, so the windows have to go before
        // those variables do. Destroying the frame takes its child along.
        DestroyWindow(frame);
    }
}

TEST_F(InputTest, WheelGoesToTheFocusAndUpToItsParent)
{
    int parent_delta = 0;
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, 0,
                                [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                                    if (m == WM_MOUSEHWHEEL)
                                        parent_delta = GET_WHEEL_DELTA_WPARAM(w);
                                    return std::nullopt;
                                });
    HWND pane = CreateRecorder("pane", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 1);
    HWND other = CreateRecorder("other", WS_CHILD | WS_VISIBLE, 100, 100, 100, 100, frame, 2);
    SetFocus(pane);
    headless().pump();
    MessageLog::instance().clear();
    // The last argument asks for the horizontal wheel, hence WM_MOUSEHWHEEL below.
    headless().wheel(other, {5, 5}, -WHEEL_DELTA, true); // the mouse is over the other pane
    headless().pump();
    // The pane has no handler of its own, so the default handling passes the message on to its
    // parent. The pane under the mouse gets nothing.
    EXPECT_THAT(MessageLog::instance().tagged({WM_MOUSEHWHEEL}),
                ElementsAre("WM_MOUSEHWHEEL@pane", "WM_MOUSEHWHEEL@frame"));
    // The delta is a signed high word; it has to reach the parent with its sign intact.
    EXPECT_EQ(parent_delta, -WHEEL_DELTA);
}

TEST_F(InputTest, HidingOrDisablingTheFocusWindowTakesTheFocusAway)
{
    HWND frame = CreateRecorder("frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND edit = CreateRecorder("edit", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame, 1);
    SetFocus(edit);
    ShowWindow(edit, SW_HIDE);
    // Hiding hands the focus to the parent, whereas disabling, tested below, leaves no window with
    // the focus.
    EXPECT_EQ(GetFocus(), frame);
    ShowWindow(edit, SW_SHOW);
    // The focus is set again by hand, so the second half does not depend on showing the window to
    // bring it back.
    SetFocus(edit);
    EnableWindow(edit, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
}
} // namespace
