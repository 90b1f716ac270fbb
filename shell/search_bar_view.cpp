// search_bar_view.cpp: the search button, the busy figure and the progress
// slots of the main command bar while a search runs.
#include "shell/search_bar_view.h"

#include "core/format.h"
#include "core/scratch.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "query/search_job.h"
#include "shell/button_bar.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/winmain.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

namespace {

// Shows a running search in the main command bar through callbacks for its opening, steps,
// refreshes and closing. Opening gives the button its stop caption and restarts the figure's
// timing, steps turn the figure, refreshes write the total and remaining time into two slots, and
// closing undoes all of this. UpdateToolbarTimes fills the slots outside that sequence. Each path
// gives up when the bar is missing.
constexpr int kStopCaption = 5206; // "Stop &QTF Search\nStop!"
constexpr int kShortSlot = 100;
constexpr int kLongSlot = 180;

ButtonBar* bar() { return MainCommandButtonBar; }

// A step takes microseconds now: the figure turns a frame a step, but no
// faster than the eye follows, so that drawing it does not slow the search.
constexpr auto kFigureFrame = std::chrono::milliseconds(30);
// Time of the last frame drawn, shared by all searches; the zero value lets the next step draw.
std::chrono::steady_clock::time_point g_lastFigureFrame{};

int slot_width(int slot)
{
    const RECT r = ButtonBar::SlotRect(bar(), slot);
    return r.right - r.left;
}

int seconds(std::int64_t value)
{
    // Limits the value to what an int can hold; a negative time becomes 0.
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

void show_times(std::uint64_t estimate, std::uint64_t elapsed)
{
    // Signed, because a search can outlast its estimate: 100 estimated and 120 elapsed gives -20,
    // which is shown as 0.
    const std::int64_t left = static_cast<std::int64_t>(estimate) - static_cast<std::int64_t>(elapsed);
    ButtonBar::SetSlotText(
        bar(), FormatToolbarTime(seconds(static_cast<std::int64_t>(estimate)), slot_width(0), " total"), 0);
    ButtonBar::SetSlotText(bar(), FormatToolbarTime(seconds(left), slot_width(1), " left"), 1);
}

// The caption the search gave the button: it goes when the search does.
bool shows_stop_caption()
{
    char stop[41] = {};
    LoadString(AppInstance, kStopCaption, stop, sizeof stop);
    // Compares the caption itself, so that closing a search leaves any other caption on the button
    // alone.
    return bar() && bar()->status && std::strncmp(bar()->caption, stop, ButtonCaptionLimit) == 0;
}

} // namespace

bool SearchShownInCommandBar()
{
    // IsWindowVisible is also false when a parent window is hidden, not only the bar itself.
    return bar() != nullptr && MainCommandBar && IsWindowVisible(MainCommandBar);
}

char* FormatToolbarTime(int seconds, int width, const char* suffix)
{
    // A slot 99 wide gets minutes and seconds, 100 to 179 the short form, 180 and up the long one.
    // The suffix is used only in the long form.
    if (width < kShortSlot)
        return FormatMinSec(seconds);
    if (width < kLongSlot)
        return FormatDurationShort(seconds);
    char* text = FormatDurationLong(seconds);
    const std::size_t length = std::strlen(text);
    // The test keeps the unsigned subtraction below from wrapping; the 1 leaves room for the
    // closing zero.
    if (suffix && length < ScratchWorkSize - 1) {
        std::strncat(text, suffix, ScratchWorkSize - 1 - length);
    }
    return text;
}

void CommandBarSearchOpened(SearchJob* job)
{
    (void)job;
    if (!bar())
        return;
    SetSearchButtonState(false);
    ButtonBar::SetStatusCaptionFromResource(bar(), kStopCaption);
    // Lets the first step of this search draw at once instead of waiting out the last search's
    // frame time.
    g_lastFigureFrame = {};
}

void CommandBarSearchStepped(SearchJob* job)
{
    (void)job;
    if (!bar() || !ActiveWindowSearching())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - g_lastFigureFrame < kFigureFrame)
        return;
    // Moved on only when a frame is drawn. With steps at 0, 10, 20 and 30 ms the figure turns at 0
    // and 30; noting every step would keep fast steps from ever drawing.
    g_lastFigureFrame = now;
    AnimateStatusButton(1);
}

void CommandBarSearchRefreshed(SearchJob* job, const SearchFigures& figures)
{
    if (!bar() || !job || !ActiveWindowSearching())
        return;
    show_times(job->estimate, figures.elapsed);
}

void CommandBarSearchClosed(SearchJob* job)
{
    (void)job;
    if (!bar())
        return;
    SetSearchButtonState(true);
    ClearProgressSlots();
    // Checked before the reset because something else may have changed the caption during the
    // search.
    if (shows_stop_caption())
        ButtonBar::ResetStatusButton(bar(), false);
}

void UpdateToolbarTimes()
{
    SearchJob* job = SearchJobPointer;
    if (!bar() || !job)
        return;
    const SearchFigures f = ComputeSearchFigures(job, GetTickCount64());
    show_times(f.estimate, f.elapsed);
    // The button follows the active window: held down if that window is searching, idle if not,
    // even while a search runs elsewhere.
    SetSearchButtonState(!ActiveWindowSearching());
}

void InstallCommandBarSearchView()
{
    SearchJobView view{};
    // Only the opening asks whether the bar is visible; the other callbacks test just that it
    // exists.
    view.opened = [](SearchJob* job) {
        if (SearchShownInCommandBar())
            CommandBarSearchOpened(job);
    };
    view.stepped = CommandBarSearchStepped;
    view.refreshed = CommandBarSearchRefreshed;
    view.closed = CommandBarSearchClosed;
    SetSearchJobView(&view);
}
