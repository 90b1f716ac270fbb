// The search progress dialog: opened for a running search while the main
// command bar is hidden, showing the driver's counters, and ending the search
// with its Stop button.
#include "dialog_fixture.h"

#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "query/search_job.h"
#include "shell/bar_links.h"
#include "shell/search_progress.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the text exactly as displayed, with thousands separators and units, so the tests cover
// the formatting as well as the number. A field without text gives an empty string.
std::string counter(HWND dialog, int id)
{
    char text[64] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class SearchProgress : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        make_frame();
        InstallSearchProgressView();
        // The view the driver reports to, called here as the driver would.
        view_ = SetSearchJobView(nullptr);
        // The call above took the installed view out and kept a copy of it. Installing that copy
        // lets the driver and the tests use the same callbacks, and its address must stay valid
        // until TearDown removes it.
        SetSearchJobView(&view_);
    }
    void TearDown() override
    {
        // Left over only when a test stopped early. It is deleted while the view is still
        // installed.
        if (SearchJobPointer)
            DeleteSearchJob(SearchJobPointer);
        // view_ goes away with the fixture, so the driver must not keep its address.
        SetSearchJobView(nullptr);
        DialogTest::TearDown();
    }
    SearchJobView view_{};
};

TEST_F(SearchProgress, ARunningSearchShowsItsCountersInTheDialog)
{
    // This job lives on the stack and SearchJobPointer stays null, so TearDown does not try to
    // delete it.
    SearchJob job{};
    job.candidateTotal = 12345;
    view_.opened(&job);
    HWND dialog = SearchProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(job.dialog, dialog);
    EXPECT_TRUE(IsWindowVisible(dialog));
    // The dialog answers the same message that document_proc in shell_program.cpp answers with the
    // kind of its window.
    EXPECT_EQ(SendMessage(dialog, WM_USER + 51, 0, 0), 16);
    EXPECT_EQ(counter(dialog, ProgressCandidatesId), "12,345");
    // Nothing evaluated yet: the shares are left as they are.
    SearchFigures none{};
    // A share of -1 means there is none yet, and its field stays empty instead of showing 0%.
    none.foundPercent = none.rejectedPercent = -1;
    none.percent = 0;
    view_.refreshed(&job, none);
    EXPECT_EQ(counter(dialog, ProgressFoundPercentId), "");
    EXPECT_EQ(counter(dialog, ProgressRateId), ""); // before a second has passed

    job.candidateTotal = 12500;
    // A new total reaches the dialog through this callback alone, without a refresh.
    view_.totalChanged(&job);
    EXPECT_EQ(counter(dialog, ProgressCandidatesId), "12,500");
    // The numbers fit together: 1,250 found and 3,750 rejected make 5,000 units, of which 25% and
    // 75%, and 40% of 12,500. In 50 seconds that is a rate of 100. The estimate of 125 seconds
    // reads 2 minutes and 5 seconds, and less the 50 elapsed leaves 75, or 1 minute and 15
    // seconds.
    job.found = 1250;
    job.rejected = 3750;
    job.unitsDoneShown = 5000;
    job.estimate = 125;
    SearchFigures f{};
    f.elapsed = 50;
    f.percent = 40;
    f.foundPercent = 25;
    f.rejectedPercent = 75;
    f.rate = 100;
    f.hits = 1873;
    view_.refreshed(&job, f);
    headless().pump();
    EXPECT_EQ(counter(dialog, ProgressFoundId), "1,250");
    EXPECT_EQ(counter(dialog, ProgressRejectedId), "3,750");
    EXPECT_EQ(counter(dialog, ProgressUnitsId), "5,000");
    EXPECT_EQ(counter(dialog, ProgressFoundPercentId), "25%");
    EXPECT_EQ(counter(dialog, ProgressRejectedPercentId), "75%");
    EXPECT_EQ(counter(dialog, ProgressPercentId), "40%");
    EXPECT_EQ(counter(dialog, ProgressRateId), "100");
    EXPECT_EQ(counter(dialog, ProgressHitsId), "1,873");
    EXPECT_EQ(counter(dialog, ProgressTotalTimeId), "2 minutes and 5 seconds");
    EXPECT_EQ(counter(dialog, ProgressTimeLeftId), "1 minute and 15 seconds");
    SaveScreenshot(dialog, "dialogs-progress-mid-search");
    view_.closed(&job);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(SearchProgressDialog(), nullptr);
}

TEST_F(SearchProgress, StopEndsTheSearchAndClosesTheDialog)
{
    // Stop ends the search through this global pointer and leaves it null, so the job is allocated
    // with new and not placed on the stack.
    SearchJobPointer = new SearchJob{};
    SearchJobPointer->candidateTotal = 10;
    view_.opened(SearchJobPointer);
    HWND dialog = SearchProgressDialog();
    ASSERT_NE(dialog, nullptr);
    click(GetDlgItem(dialog, ProgressStopId));
    headless().pump();
    EXPECT_EQ(SearchJobPointer, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(SearchProgress, EscapeAndTheCloseBoxStopTheSearchToo)
{
    // Way 0 is the Escape key, way 1 the close box. Each round needs a fresh job because the one
    // before has ended.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        SearchJobPointer = new SearchJob{};
        view_.opened(SearchJobPointer);
        HWND dialog = SearchProgressDialog();
        ASSERT_NE(dialog, nullptr);
        if (way == 0) {
            // As the program's loop offers every message to the dialog first.
            SetFocus(GetDlgItem(dialog, ProgressStopId));
            headless().press_key(VK_ESCAPE);
            MSG msg;
            // IsDialogMessage is what turns Escape into a cancel command; dispatched directly, the
            // key would only reach the Stop button.
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                if (!IsDialogMessage(dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
        } else {
            SendMessage(dialog, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(SearchJobPointer, nullptr);
        EXPECT_FALSE(IsWindow(dialog));
    }
}

TEST_F(SearchProgress, WhileTheCommandBarShowsNoDialogOpens)
{
    Bars.mainCommandBarShown = [] { return true; };
    EXPECT_TRUE(SearchShowsInCommandBar());
    SearchJob job{};
    view_.opened(&job);
    EXPECT_EQ(SearchProgressDialog(), nullptr);
    // The job keeps a null dialog, so the refresh and the close below must cope with a search that
    // has no window.
    EXPECT_EQ(job.dialog, nullptr);
    SearchFigures f{};
    view_.refreshed(&job, f); // nothing to show, and nothing goes wrong
    view_.closed(&job);
    // Looks for the window itself by dialog class and title, which would also find one that
    // SearchProgressDialog does not report.
    EXPECT_EQ(platform::HeadlessBackend::find_window("#32770", "QTF Search Progress"), nullptr);
}

} // namespace
