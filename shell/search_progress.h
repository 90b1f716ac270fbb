// search_progress.h: the search's view in the shell. While the main command
// bar is hidden, a running search shows its counters and time estimates in
// the modeless progress dialog (template 110), whose Stop button, Escape or
// close box ends the search; while the bar shows, the bar's progress slots
// show them instead (drawn by the bars).
#pragma once

#include "platform/win_handles.h"

struct SearchJob;

inline constexpr int SearchProgressTemplate = 110;
// The counters of the dialog.
inline constexpr int ProgressCandidatesId = 51;
inline constexpr int ProgressFoundId = 52;
inline constexpr int ProgressRejectedId = 53;
inline constexpr int ProgressUnitsId = 54;
inline constexpr int ProgressFoundPercentId = 55;
inline constexpr int ProgressRejectedPercentId = 56;
inline constexpr int ProgressPercentId = 57;
inline constexpr int ProgressRateId = 58;
inline constexpr int ProgressTotalTimeId = 59;
inline constexpr int ProgressTimeLeftId = 60;
inline constexpr int ProgressHitsId = 61;
inline constexpr int ProgressAnimationId = 11;
inline constexpr int ProgressStopId = 171;

// Installs the view as the search driver's: each search opens the dialog
// (or takes the bar) and updates it.
void InstallSearchProgressView();
// Whether the running search shows in the main command bar instead of the
// dialog: the bar shows. (The bars say so; until they exist, never.)
bool SearchShowsInCommandBar();
// The dialog procedure of the progress dialog.
INT_PTR SearchProgressDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The dialog's set-up: fonts, animation, place, counters (the dialog shows
// once it is made).
void InitSearchProgressDialog(HWND dialog);
// The progress dialog of the running search, or none.
HWND SearchProgressDialog();
