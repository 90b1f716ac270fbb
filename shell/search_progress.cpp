// search_progress.cpp: the progress dialog of the running search, the view
// the search driver reports to.
#include "shell/search_progress.h"

#include "core/format.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "query/search_job.h"
#include "shell/bar_links.h"
#include "shell/dialog_box.h"
#include "shell/dialog_seams.h"
#include "shell/own_controls.h"
#include "shell/search_bar_view.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstdio>

namespace {

// Shows a running search to the user, in the command bar or in a modeless dialog whose counters it
// fills. InstallSearchProgressView hands five callbacks to the search driver: opened binds the one
// static state to a job, and the dialog's set-up then fills in the window handles. Later callbacks
// touch the dialog only for that job and while it exists, and closed tears it down and empties the
// state. A close request from the user runs the other way, from the dialog to DeleteSearchJob.
constexpr int kFirstCounter = ProgressCandidatesId;
constexpr int kCounterCount = 11; // controls 51 to 61
constexpr UINT kToolbarTimesMessage = WM_USER + 52;

// What the view keeps of the dialog beside the job.
struct ProgressState {
    SearchJob* job = nullptr;
    HWND dialog = nullptr;
    // Indexed by control id less kFirstCounter, so id 58 sits at 7; null until the dialog's set-up
    // has run.
    HWND controls[kCounterCount] = {};
    HFONT font = nullptr;
    // -1 means nothing shown yet, so even a first figure of 0 differs and is written.
    int shownPercent = -1;
};
ProgressState g;

// Does no range check: the id must be 51 to 61. The animation's id 11 would give index -40.
HWND counter(int id) { return g.controls[id - kFirstCounter]; }

void set_counter(int id, const char* text)
{
    if (HWND control = counter(id))
        SetWindowText(control, text);
}

void show_thousands(int id, unsigned long n) { set_counter(id, FormatThousands(n)); }

void close_dialog()
{
    if (g.dialog && IsWindow(g.dialog)) {
        // The animation goes first, while its control can still be looked up; the font goes after
        // the window that draws with it.
        Bars.freeBusyAnimation(GetDlgItem(g.dialog, ProgressAnimationId));
        DestroyWindow(g.dialog);
    }
    if (g.font)
        DeleteObject(g.font);
    g = ProgressState{};
    ProgressDialog = nullptr;
}

// ---- the search driver's view ----

void opened(SearchJob* job)
{
    g = ProgressState{};
    // Set before CreateDialogParam, because WM_INITDIALOG runs inside that call and reads g.job.
    // With the bar showing, g.dialog stays null and the dialog half of each callback is skipped.
    g.job = job;
    if (SearchShowsInCommandBar()) {
        CommandBarSearchOpened(job);
        return;
    }
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(SearchProgressTemplate), FrameWindow,
                                    SearchProgressDlgProc, reinterpret_cast<LPARAM>(job));
    // Shown once it is whole (showing it half made costs a second paint),
    // without taking the activation from the window the user works in.
    if (dialog)
        ShowWindow(dialog, SW_SHOWNA);
}

void total_changed(SearchJob* job)
{
    if (job == g.job && g.dialog)
        show_thousands(ProgressCandidatesId, job->candidateTotal);
}

void stepped(SearchJob* job)
{
    CommandBarSearchStepped(job); // each bar call does nothing without the bar
    if (job == g.job && g.dialog)
        Bars.stepBusyAnimation(GetDlgItem(g.dialog, ProgressAnimationId));
}

void refreshed(SearchJob* job, const SearchFigures& f)
{
    CommandBarSearchRefreshed(job, f);
    if (job != g.job || !g.dialog)
        return;
    // Capped at 2^30 before the narrowing to int, so that a huge estimate cannot turn negative.
    set_counter(ProgressTotalTimeId,
                FormatDurationLong(static_cast<int>(std::min<std::uint64_t>(job->estimate, 1u << 30))));
    // A negative percent leaves the last one standing; an unchanged one is not written again,
    // which saves a repaint.
    if (f.percent >= 0 && f.percent != g.shownPercent) {
        set_counter(ProgressPercentId, FormatPercent(static_cast<unsigned long>(f.percent)));
        g.shownPercent = f.percent;
    }
    show_thousands(ProgressFoundId, job->found);
    show_thousands(ProgressRejectedId, job->rejected);
    show_thousands(ProgressUnitsId, job->unitsDoneShown);
    // With nothing evaluated yet the shares are left as they are.
    if (f.foundPercent >= 0) {
        char text[24];
        std::snprintf(text, sizeof text, "%lu%c", static_cast<unsigned long>(f.foundPercent), '%');
        set_counter(ProgressFoundPercentId, text);
        std::snprintf(text, sizeof text, "%lu%c", static_cast<unsigned long>(f.rejectedPercent), '%');
        set_counter(ProgressRejectedPercentId, text);
    }
    show_thousands(ProgressHitsId, f.hits);
    // Signed, since a search may outrun its estimate: estimate 100 and elapsed 130 give -30, which
    // the clamp below shows as 0.
    const std::int64_t left = static_cast<std::int64_t>(job->estimate) - static_cast<std::int64_t>(f.elapsed);
    set_counter(ProgressTimeLeftId,
                FormatDurationLong(static_cast<int>(std::clamp<std::int64_t>(left, 0, 1 << 30))));
    if (f.elapsed > 0)
        show_thousands(ProgressRateId, static_cast<unsigned long>(std::max<std::int64_t>(f.rate, 0)));
}

void closed(SearchJob* job)
{
    // The bar hears of each job that closes; the dialog goes only with its own.
    CommandBarSearchClosed(job);
    if (job == g.job)
        close_dialog();
}

} // namespace

void InstallSearchProgressView()
{
    const SearchJobView view{opened, total_changed, stepped, refreshed, closed};
    SetSearchJobView(&view);
}

bool SearchShowsInCommandBar() { return Bars.mainCommandBarShown(); }

HWND SearchProgressDialog() { return g.dialog && IsWindow(g.dialog) ? g.dialog : nullptr; }

void InitSearchProgressDialog(HWND dialog)
{
    g.dialog = dialog;
    ProgressDialog = dialog; // the message loop offers it every message first
    if (g.job)
        g.job->dialog = dialog;
    g.font = CreateDialogFont();
    EnumChildWindows(dialog, SetFontEnumProc, reinterpret_cast<LPARAM>(g.font));
    Bars.initBusyAnimation(GetDlgItem(dialog, ProgressAnimationId));
    RECT place{};
    CentreOnDesktop(dialog, &place);
    // MoveWindow reads its last two numbers as width and height, so place.right and place.bottom
    // serve as a size here, not as edges.
    MoveWindow(dialog, place.left, place.top, place.right, place.bottom, FALSE);
    for (int i = 0; i < kCounterCount; ++i)
        g.controls[i] = GetDlgItem(dialog, kFirstCounter + i);
    // total_changed skips a job that has no dialog yet, so a total known by now is written here,
    // after the handles are filled.
    if (g.job)
        show_thousands(ProgressCandidatesId, g.job->candidateTotal);
}

INT_PTR SearchProgressDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_INITDIALOG:
            if (!g.job)
                g.job = reinterpret_cast<SearchJob*>(lparam);
            InitSearchProgressDialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(static_cast<DWORD>(wparam));
            // Posted, not sent, so this command is finished before the dialog is destroyed.
            if (id == IDOK || id == IDCANCEL || id == ProgressStopId)
                PostMessage(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        }
        // With a job running, only the job is deleted here; the window goes when the driver calls
        // closed. Without one, the dialog is closed directly.
        case WM_CLOSE:
            // Every query keeps what it found and can go on later.
            if (SearchJobPointer)
                DeleteSearchJob(SearchJobPointer);
            else if (dialog == g.dialog)
                close_dialog();
            return TRUE;
        case kToolbarTimesMessage:
            UpdateToolbarTimes(); // the bar's slots, when it shows
            return TRUE;
        // The WM_CTLCOLOR messages hand their brush back as the return value itself, unlike
        // KindQueryMessage below, whose answer must go through DWLP_MSGRESULT.
        case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(DialogBackgroundBrush());
        case WM_CTLCOLORSTATIC:
            SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(ControlBackgroundBrush());
        case WM_CTLCOLORBTN: return reinterpret_cast<INT_PTR>(ControlBackgroundBrush());
        case KindQueryMessage: SetWindowLongPtr(dialog, DWLP_MSGRESULT, DialogKind); return TRUE;
        default: return FALSE;
    }
}
