// Modal loops: scripted answers end them, other windows' messages are
// dispatched meanwhile, the owner is disabled while they run, and a modal
// window that no test expects fails the test.
#include "platform/modal_loop.h"
#include "platform/window.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

using platform::EndModalLoop;
using platform::ModalLoopOptions;
using platform::RunModalLoop;
using ::testing::ElementsAre;

namespace {
// Runs RunModalLoop() on recorder windows while headless().expect_modal() plays the user: it takes
// a template id or title to match and a callback that acts on the window once its loop runs.
// Typically the callback sends or posts WM_COMMAND, the handler from make_box() passes the id to
// EndModalLoop(), and RunModalLoop() returns it. Answers have to be queued before the loop starts,
// because the call blocks until something ends it. A result of -1 marks a loop that ended without
// EndModalLoop().
class ModalLoopTest : public HeadlessTest {
protected:
    // A box that ends its loop with the command id it receives.
    static HWND make_box(const char* title, HWND owner)
    {
        return CreateRecorder(title, WS_POPUP | WS_CAPTION, 50, 50, 200, 100, owner, 0,
                              [](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                                  if (m == WM_COMMAND) {
                                      // Only the low word of wParam is the command id; the high
                                      // word can carry a notification code.
                                      EndModalLoop(w, LOWORD(wp));
                                      return 0;
                                  }
                                  // Other messages are declined, which matters for WM_CLOSE: its
                                  // default handling destroys the box in
                                  // DestroyingTheModalWindowEndsItsLoop.
                                  return std::nullopt;
                              });
    }
};

TEST_F(ModalLoopTest, ScriptedAnswerEndsTheLoopWhileOtherWindowsKeepWorking)
{
    std::vector<std::string> frame_heard;
    HWND frame = CreateRecorder("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0,
                                [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                    // Ordinary window messages lie below WM_USER and stay out of
                                    // the list. The suffix would show that the active window was
                                    // disabled when the message arrived.
                                    if (m >= WM_USER)
                                        frame_heard.push_back(
                                            MessageName(m) +
                                            (IsWindowEnabled(GetActiveWindow()) ? "" : " (disabled)"));
                                    return std::nullopt;
                                });
    HWND box = make_box("Search Options", frame);
    bool owner_disabled_inside = false;
    headless().expect_modal({104, ""}, [&](HWND window) {
        // Read inside the callback, because the frame is enabled again once RunModalLoop() has
        // returned.
        owner_disabled_inside = !IsWindowEnabled(frame);
        EXPECT_EQ(window, box);
        PostMessage(frame, WM_USER + 53, 0, 0); // a search notice arriving meanwhile
        // Posted after the notice, so the frame hears the notice before IDOK ends the loop.
        PostMessage(window, WM_COMMAND, IDOK, 0);
    });
    ModalLoopOptions options;
    options.owner = frame;
    options.template_id = 104;
    EXPECT_EQ(RunModalLoop(box, options), IDOK);
    EXPECT_TRUE(owner_disabled_inside);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_THAT(frame_heard, ElementsAre("WM_USER+53"));
    EXPECT_EQ(headless().pending_modal_answers(), 0u);
    EXPECT_TRUE(IsWindowVisible(box)); // the box is its owner's to destroy
    DestroyWindow(box);
    // Destroying the active box hands activation to its owner, which must be enabled again by
    // then.
    EXPECT_EQ(GetActiveWindow(), frame);
}

TEST_F(ModalLoopTest, AnswersMatchByTitleAndComeInOrder)
{
    std::vector<INT_PTR> results;
    headless().expect_modal({0, "Are you sure?"}, [](HWND w) { PostMessage(w, WM_COMMAND, IDYES, 0); });
    // An empty match names neither id nor title and so accepts "Anything". SendMessage() makes
    // EndModalLoop() run while the callback is still active, and the loop must still return
    // IDCANCEL.
    headless().expect_modal({}, [](HWND w) { SendMessage(w, WM_COMMAND, IDCANCEL, 0); });
    for (const char* title : {"Are you sure?", "Anything"}) {
        HWND box = make_box(title, nullptr);
        results.push_back(RunModalLoop(box));
        DestroyWindow(box);
    }
    EXPECT_THAT(results, ElementsAre(IDYES, IDCANCEL));
}

TEST_F(ModalLoopTest, UnexpectedModalWindowFailsTheTestWithItsText)
{
    HWND box = make_box("Corpus not found!", nullptr);
    INT_PTR result = 0;
    // The macro expects exactly one non-fatal failure containing this text and absorbs it, so the
    // harness's report does not fail this test.
    EXPECT_NONFATAL_FAILURE(result = RunModalLoop(box), "unexpected modal window \"Corpus not found!\"");
    EXPECT_EQ(result, -1);
    ASSERT_EQ(headless().failures().size(), 1u);
}

TEST_F(ModalLoopTest, ModalLoopThatNothingEndsFailsInsteadOfHanging)
{
    HWND box = make_box("Stuck", nullptr);
    // The answer matches the box but does nothing, so no message is left that could end the loop.
    headless().expect_modal({0, "Stuck"}, [](HWND) {});
    INT_PTR result = 0;
    EXPECT_NONFATAL_FAILURE(result = RunModalLoop(box), "stays open");
    EXPECT_EQ(result, -1);
}

TEST_F(ModalLoopTest, TimersRunInsideTheModalLoop)
{
    // The splash box closes itself from a 5000 ms timer.
    HWND box = CreateRecorder("splash", WS_POPUP, 0, 0, 100, 100, nullptr, 0,
                              [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                  if (m == WM_TIMER) {
                                      // A window timer repeats until it is killed, so it is
                                      // stopped before the loop ends.
                                      KillTimer(w, 54);
                                      EndModalLoop(w, 1);
                                      return 0;
                                  }
                                  return std::nullopt;
                              });
    const ULONGLONG start = headless().now_ms();
    headless().expect_modal({0, "splash"}, [](HWND w) { SetTimer(w, 54, 5000, nullptr); });
    // Each idle round moves the clock by 100 ms, so the timer is due after 50 rounds, and the
    // elapsed time comes to exactly 5000.
    headless().set_idle_handler([&] { headless().advance(100); });
    EXPECT_EQ(RunModalLoop(box), 1);
    EXPECT_EQ(headless().now_ms() - start, 5000u);
}

TEST_F(ModalLoopTest, QuitInsideTheLoopEndsItAndReachesTheOuterLoop)
{
    HWND box = make_box("box", nullptr);
    headless().expect_modal({}, [](HWND) { PostQuitMessage(5); });
    EXPECT_EQ(RunModalLoop(box), -1);
    MSG msg;
    // GetMessage() returns FALSE only for WM_QUIT, so the modal loop must pass on the quit it met,
    // exit code included.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(ModalLoopTest, NestedLoopsEndInnermostFirst)
{
    HWND outer = make_box("outer", nullptr);
    HWND inner = make_box("inner", outer);
    INT_PTR inner_result = 0;
    headless().expect_modal({0, "outer"}, [&](HWND w) {
        EXPECT_EQ(platform::ModalLoopDepth(), 1);
        // The whole inner loop runs inside the outer box's callback. Passing w as owner disables
        // the outer box meanwhile, and it has to be enabled again when this call returns.
        inner_result = RunModalLoop(inner, ModalLoopOptions{w, 0, {}});
        EXPECT_TRUE(IsWindowEnabled(w));
        PostMessage(w, WM_COMMAND, 2, 0);
    });
    // Queued second because the outer loop starts first and answers are used in order.
    headless().expect_modal({0, "inner"}, [](HWND w) {
        EXPECT_EQ(platform::ModalLoopDepth(), 2);
        PostMessage(w, WM_COMMAND, 1, 0);
    });
    EXPECT_EQ(RunModalLoop(outer), 2);
    EXPECT_EQ(inner_result, 1);
    EXPECT_EQ(platform::ModalLoopDepth(), 0);
}

TEST_F(ModalLoopTest, DestroyingTheModalWindowEndsItsLoop)
{
    HWND box = make_box("box", nullptr);
    headless().expect_modal({}, [](HWND w) { PostMessage(w, WM_CLOSE, 0, 0); });
    // Nothing calls EndModalLoop() here; the loop has to notice that its window is gone.
    EXPECT_EQ(RunModalLoop(box), -1);
    EXPECT_FALSE(IsWindow(box));
}
} // namespace
