// The program's message loop, headless: it steps the running search only
// while a job exists and no message waits, ends and frees a finished job
// once, ends on the quit message even while a search runs, and offers each
// message to the progress dialog, the document keys, the frame's
// accelerators and the Edit Node dialog before dispatching it.
#include "shell_program.h"

#include "platform/accelerators.h"
#include "platform/dialogs.h"
#include "platform/resource_format.h"
#include "query/search_job.h"
#include "shell/winmain.h"
#include "support/message_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> g_answers; // what the fake step answers, in turn
int g_steps = 0;
int g_ends = 0;
bool g_delete_in_step = false;
bool g_quit_in_step = false;

int fake_step()
{
    const int answer =
        g_steps < static_cast<int>(g_answers.size()) ? g_answers[static_cast<std::size_t>(g_steps)] : 0;
    ++g_steps;
    if (g_delete_in_step) {
        // A handler of the step's reports deletes the job (the stop button).
        DeleteSearchJob(SearchJobPointer);
        return 1;
    }
    if (g_quit_in_step)
        PostQuitMessage(5);
    return answer;
}

void count_end(SearchJob*) { ++g_ends; }

class MessageLoop : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        g_answers.clear();
        g_steps = g_ends = 0;
        g_delete_in_step = g_quit_in_step = false;
        old_step_ = SetSearchStepFunction(fake_step);
        SearchJobView view{};
        view.closed = count_end;
        old_view_ = SetSearchJobView(&view);
    }
    void TearDown() override
    {
        delete SearchJobPointer;
        SearchJobPointer = nullptr;
        SetSearchStepFunction(old_step_);
        SetSearchJobView(&old_view_);
        ProgressDialog = EditNodeDialog = nullptr;
        FrameWindow = MdiClientWindow = nullptr;
        FrameAccelerators = nullptr;
        HeadlessTest::TearDown();
    }

    // When the loop would wait in GetMessage, the test ends it.
    void QuitWhenIdle()
    {
        headless().set_idle_handler([this] {
            ++idle_;
            PostQuitMessage(0);
        });
    }

    SearchStepFunction old_step_ = nullptr;
    SearchJobView old_view_{};
    int idle_ = 0;
};

TEST_F(MessageLoop, AJobSteppingZeroZeroOneGetsThreeStepsOneEndThenTheLoopWaits)
{
    g_answers = {0, 0, 1};
    SearchJobPointer = new SearchJob{};
    QuitWhenIdle();
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(g_steps, 3);
    EXPECT_EQ(g_ends, 1);
    EXPECT_EQ(SearchJobPointer, nullptr);
    EXPECT_EQ(idle_, 1) << "after the end the loop waits for messages instead of polling";
}

TEST_F(MessageLoop, NoJobMeansNoStepAndTheLoopWaits)
{
    QuitWhenIdle();
    RunMessageLoop();
    EXPECT_EQ(g_steps, 0);
    EXPECT_EQ(idle_, 1);
}

TEST_F(MessageLoop, MessagesWaitingGoBeforeTheNextStep)
{
    g_answers = {0, 1};
    SearchJobPointer = new SearchJob{};
    RegisterRecorderClasses();
    int seen_at_step = -1;
    RecorderHandler handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 1)
            seen_at_step = g_steps;
        return std::nullopt;
    };
    HWND window = CreateRecorder("target", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, handler);
    PostMessage(window, WM_USER + 1, 0, 0);
    QuitWhenIdle();
    RunMessageLoop();
    EXPECT_EQ(seen_at_step, 0) << "the posted message came before any step";
    EXPECT_EQ(g_steps, 2);
}

TEST_F(MessageLoop, QuitEndsTheLoopWhileASearchRuns)
{
    SearchJobPointer = new SearchJob{};
    PostQuitMessage(3);
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_EQ(g_steps, 0);
    // Posted from within a step, it ends the loop at the next look.
    g_quit_in_step = true;
    EXPECT_EQ(RunMessageLoop(), 5);
    EXPECT_EQ(g_steps, 1);
    EXPECT_EQ(g_ends, 0) << "the job stays for its owner to end";
}

TEST_F(MessageLoop, AJobDeletedInItsOwnStepIsNotEndedTwice)
{
    g_delete_in_step = true;
    SearchJobPointer = new SearchJob{};
    QuitWhenIdle();
    RunMessageLoop();
    EXPECT_EQ(g_steps, 1);
    EXPECT_EQ(g_ends, 1);
    EXPECT_EQ(SearchJobPointer, nullptr);
}

// A modeless dialog that takes every key aimed at it.
INT_PTR progress_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(MessageLoop, WhatTheProgressDialogTakesNeverReachesTheAccelerators)
{
    RegisterRecorderClasses();
    HWND frame = CreateRecorder("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
    FrameWindow = frame;
    FrameAccelerators = LoadAccelerators(GetModuleHandle(nullptr), MAKEINTRESOURCE(4));
    ASSERT_NE(FrameAccelerators, nullptr);
    platform::DialogTemplate progress;
    progress.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    progress.caption = "QTF Search Progress";
    progress.cx = 100;
    progress.cy = 40;
    ProgressDialog = platform::CreateDialogFromTemplate(progress, frame, progress_proc, 0);
    ASSERT_NE(ProgressDialog, nullptr);

    // F5 on the progress dialog: the dialog takes it.
    SetFocus(ProgressDialog);
    headless().press_key(VK_F5);
    MessageLog::instance().clear();
    QuitWhenIdle();
    RunMessageLoop();
    for (const LoggedMessage& m : MessageLog::instance().entries())
        EXPECT_FALSE(m.message == WM_COMMAND && LOWORD(m.wparam) == 797) << "the accelerator ran";

    // F5 on the frame: command 797 (Refresh All).
    DestroyWindow(ProgressDialog);
    ProgressDialog = nullptr;
    SetFocus(frame);
    headless().press_key(VK_F5);
    MessageLog::instance().clear();
    RunMessageLoop();
    bool refreshed = false;
    for (const LoggedMessage& m : MessageLog::instance().entries())
        refreshed = refreshed || (m.window == frame && m.message == WM_COMMAND && LOWORD(m.wparam) == 797);
    EXPECT_TRUE(refreshed);
    DestroyAcceleratorTable(FrameAccelerators);
}

} // namespace
