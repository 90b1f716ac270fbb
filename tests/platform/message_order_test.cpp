// Order of the message queue: posted messages first in, first out, then
// input, then the quit message, then WM_PAINT, then WM_TIMER; sent messages
// delivered at once; the would-block report.
#include "platform/message_queue.h"
#include "platform/window.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

using ::testing::ElementsAre;

namespace {
// Fills the message queue by posting, key input, timers and invalidation, then checks which
// message comes out next and what reaches the window procedures. Recorder windows take a handler
// that can answer a message or pass on it, and drain empties the queue into a list of names that
// can be compared in one step. Time and keys come from the headless backend, so a test decides
// when a timer is due or a wait would block. Tests that look at a state between two messages take
// single messages instead of draining.
class MessageOrderTest : public HeadlessTest {};

// Takes and dispatches every message the queue gives now, naming each.
std::vector<std::string> drain()
{
    std::vector<std::string> names;
    MSG msg;
    // The loop ends only when the queue has nothing ready, so messages posted by handlers during
    // the drain are collected too.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        names.push_back(MessageName(msg.message));
        // The quit message belongs to no window, so it is named but not dispatched. The loop goes
        // on after it because paint and timer messages come later.
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return names;
}

TEST_F(MessageOrderTest, PostedThenInputThenQuitThenPaintThenTimer)
{
    HWND window = CreateRecorder("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    ASSERT_TRUE(window);
    // Key input goes to the window with the focus, so the key press below depends on this.
    ASSERT_EQ(GetFocus(), window);
    drain(); // the first paint of the new window

    // Everything becomes ready in the reverse of its priority.
    SetTimer(window, 7, 100, nullptr);
    // Moving the clock by the timer's full 100 ms makes it due without any real waiting.
    headless().set_clock(headless().now_ms() + 100);
    InvalidateRect(window, nullptr, TRUE);
    PostQuitMessage(3);
    // Only the press is sent, and F5 makes no character, so exactly one key message is expected.
    headless().key(VK_F5, true);
    PostMessage(window, WM_USER + 1, 0, 0);
    PostMessage(window, WM_USER + 2, 0, 0);
    PostMessage(nullptr, WM_USER + 3, 0, 0);

    // The message posted to no window keeps its place among those posted to the window.
    EXPECT_THAT(drain(), ElementsAre("WM_USER+1", "WM_USER+2", "WM_USER+3", "WM_KEYDOWN", "WM_QUIT",
                                     "WM_PAINT", "WM_TIMER"));
}

TEST_F(MessageOrderTest, MessagesPostedWhileDispatchingKeepTheirOrder)
{
    HWND window = CreateRecorder("main", WS_POPUP, 0, 0, 50, 50, nullptr, 0,
                                 [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                     // This post happens while message 1 is being dispatched and
                                     // message 2 is already waiting, so 9 goes behind 2.
                                     if (m == WM_USER + 1)
                                         PostMessage(w, WM_USER + 9, 0, 0);
                                     return std::nullopt;
                                 });
    PostMessage(window, WM_USER + 1, 0, 0);
    PostMessage(window, WM_USER + 2, 0, 0);
    EXPECT_THAT(drain(), ElementsAre("WM_USER+1", "WM_USER+2", "WM_USER+9"));
}

TEST_F(MessageOrderTest, SentMessageFromAHandlerIsDeliveredAtOnce)
{
    HWND other = CreateRecorder("other", WS_POPUP, 0, 0, 50, 50, nullptr, 0,
                                [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                                    // The value returned here becomes the sender's result: 4 sent
                                    // gives 40.
                                    if (m == WM_USER + 2)
                                        return static_cast<LRESULT>(w * 10);
                                    return std::nullopt;
                                });
    LRESULT answer = 0;
    HWND first = CreateRecorder("first", WS_POPUP, 0, 0, 50, 50, nullptr, 0,
                                [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                    if (m == WM_USER + 1) {
                                        // The send returns only after the other window has
                                        // answered, whereas the post below merely joins the queue.
                                        answer = SendMessage(other, WM_USER + 2, 4, 0);
                                        PostMessage(other, WM_USER + 3, 0, 0);
                                        return 1;
                                    }
                                    return std::nullopt;
                                });
    // Messages from creating the windows are dropped, so the log starts with the exchange under
    // test.
    MessageLog::instance().clear();
    PostMessage(first, WM_USER + 1, 0, 0);
    MSG msg;
    // One message is taken instead of draining, so that the posted one can be shown to be still
    // waiting.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessage(&msg), 1);
    EXPECT_EQ(answer, 40);
    // The sent message arrived inside the handler; the posted one is still queued.
    EXPECT_THAT(MessageLog::instance().tagged({WM_USER + 1, WM_USER + 2, WM_USER + 3}),
                ElementsAre("WM_USER+1@first", "WM_USER+2@other"));
    EXPECT_THAT(drain(), ElementsAre("WM_USER+3"));
}

TEST_F(MessageOrderTest, PeekOnAnEmptyQueueReturnsZeroAndReportsThatTheLoopWouldBlock)
{
    MSG msg;
    EXPECT_EQ(headless().would_block_count(), 0);
    // An empty queue alone is not reported; the report comes once the loop has asked and found
    // nothing.
    EXPECT_FALSE(headless().loop_would_block_now());
    EXPECT_EQ(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE), 0);
    EXPECT_TRUE(headless().loop_would_block_now());
    EXPECT_EQ(headless().would_block_count(), 1);

    headless().clear_would_block();
    PostMessage(nullptr, WM_USER, 0, 0);
    EXPECT_NE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE), 0);
    // Finding a message does not raise the report again after it was cleared.
    EXPECT_FALSE(headless().loop_would_block_now());
}

TEST_F(MessageOrderTest, PeekWithoutRemoveLeavesTheMessage)
{
    PostMessage(nullptr, WM_USER + 4, 1, 2);
    MSG msg;
    // The first look leaves the message in place and the second takes it. The final look finds
    // nothing, so there was one message and not a copy.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 4u);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageOrderTest, FiltersPickMatchingMessagesOutOfOrder)
{
    HWND a = CreateRecorder("a", WS_POPUP, 0, 0, 50, 50);
    HWND b = CreateRecorder("b", WS_POPUP, 0, 0, 50, 50);
    HWND b_child = CreateRecorder("b1", WS_CHILD, 0, 0, 10, 10, b, 5);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b_child, WM_USER + 2, 0, 0);
    PostMessage(nullptr, WM_USER + 3, 0, 0);
    PostMessage(a, WM_USER + 50, 0, 0);

    MSG msg;
    struct Case {
        const char* name;
        HWND filter;
        UINT low, high;
        UINT expected;
    };
    // The order of the cases matters, because each takes its message out of the queue. The range
    // picks 50 from the very end, the window filter reaches 2 through the child of b, and the
    // handle -1 matches only the message without a window. That leaves 1 for the unfiltered look.
    // Low and high both 0 mean no range.
    const Case cases[] = {
        {"range", nullptr, WM_USER + 40, WM_USER + 60, WM_USER + 50},
        {"window and its children", b, 0, 0, WM_USER + 2},
        {"thread messages only", reinterpret_cast<HWND>(-1), 0, 0, WM_USER + 3},
        {"the rest", nullptr, 0, 0, WM_USER + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PeekMessage(&msg, c.filter, c.low, c.high, PM_REMOVE));
        EXPECT_EQ(msg.message, c.expected);
    }
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageOrderTest, GetMessageEndsWithTheQuitCodeAfterThePostedMessages)
{
    PostMessage(nullptr, WM_USER + 1, 0, 0);
    PostQuitMessage(42);
    MSG msg;
    // The quit request is already pending here, yet the posted message still comes first.
    EXPECT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    // The exit code travels in wParam.
    EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(MessageOrderTest, GetMessageThatWouldWaitForEverFailsTheTestAndEndsTheLoop)
{
    MSG msg;
    // Starting from TRUE shows that the call itself produced the FALSE checked below.
    BOOL result = TRUE;
    // The failure raised by the call is caught and matched by its text, so it does not fail this
    // test. The call still returns, with a quit message, so a program loop would end instead of
    // hanging.
    EXPECT_NONFATAL_FAILURE(result = GetMessage(&msg, nullptr, 0, 0), "would wait for ever");
    EXPECT_FALSE(result);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_TRUE(headless().loop_would_block_now());
}

TEST_F(MessageOrderTest, TheProgramLoopRunsOnWhatTheIdleHandlerFeedsIt)
{
    // The shape of the program's own loop: GetMessage until WM_QUIT.
    HWND window = CreateRecorder("main", WS_POPUP, 0, 0, 50, 50, nullptr, 0,
                                 [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                                     if (m == WM_USER + 1 && w == 3)
                                         PostQuitMessage(0);
                                     return std::nullopt;
                                 });
    int fed = 0;
    // The handler runs when GetMessage finds the queue empty, and each run posts one message
    // carrying the next number.
    headless().set_idle_handler([&] { PostMessage(window, WM_USER + 1, ++fed, 0); });
    MSG msg;
    int dispatched = 0;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        DispatchMessage(&msg);
        ++dispatched;
    }
    EXPECT_EQ(fed, 3);
    EXPECT_EQ(dispatched, 3);
    // The waits are fed with 1, 2 and 3. Handling 3 posts the quit message, which the next call
    // finds without waiting, so there is no fourth.
    EXPECT_EQ(headless().would_block_count(), 3);
}

TEST_F(MessageOrderTest, TranslateMessageMakesCharactersFromKeys)
{
    std::string typed;
    HWND window = CreateRecorder("edit", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0,
                                 [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                                     if (m == WM_CHAR)
                                         typed += static_cast<char>(w);
                                     return std::nullopt;
                                 });
    // Typed keys reach the window that has the focus.
    ASSERT_EQ(GetFocus(), window);
    headless().type_text("aB1!?\r");
    // Control is held down around the C press, which turns the character into code 3, C being the
    // third letter. Control on its own adds nothing to the text.
    headless().key(VK_CONTROL, true);
    headless().press_key('C');
    headless().key(VK_CONTROL, false);
    headless().pump();
    EXPECT_EQ(typed, std::string("aB1!?\r\x03"));
}

TEST_F(MessageOrderTest, MessagesForADestroyedWindowAreDropped)
{
    HWND window = CreateRecorder("gone", WS_POPUP, 0, 0, 50, 50);
    PostMessage(window, WM_USER + 1, 0, 0);
    // Destroying the window also discards the message already queued for it, as the empty queue at
    // the end shows.
    DestroyWindow(window);
    // Posting to the dead handle is refused, and sending to it returns 0.
    EXPECT_FALSE(PostMessage(window, WM_USER + 2, 0, 0));
    EXPECT_EQ(SendMessage(window, WM_USER + 3, 0, 0), 0);
    EXPECT_TRUE(platform::QueueIsEmpty());
}
} // namespace
