// search_bar_view.h: the running search as the main command bar shows it.
// While the bar is there, the search button stays pressed and reads "Stop",
// the busy figure turns in it one frame a search step, and the two progress
// slots beside it show the estimated whole time and the time left; while it
// is hidden the progress dialog shows the search instead. One function,
// SearchShownInCommandBar, decides which.
#pragma once

struct SearchJob;
struct SearchFigures;

// Whether the running search shows in the main command bar (which exists)
// rather than in the progress dialog.
bool SearchShownInCommandBar();

// The bar's part of the search driver's view. Each does nothing without the bar.
// The search began: the button held down, its caption "Stop" (string 5206).
void CommandBarSearchOpened(SearchJob* job);
// One idle step: one frame of the figure while the active query window searches.
void CommandBarSearchStepped(SearchJob* job);
// A refresh: slot 0 the estimated whole time, slot 1 the time left.
void CommandBarSearchRefreshed(SearchJob* job, const SearchFigures& figures);
// The search ended: the button idle again, the slots empty, a "Stop" caption
// back to "Start".
void CommandBarSearchClosed(SearchJob* job);

// The times of the running search in the slots again (a query window that
// becomes active while it searches), and the search button's state.
void UpdateToolbarTimes();
// A time for a slot of that width: under 100 pixels "m:ss", from 180 the
// long form and the suffix, between them the short form. In ScratchWork.
char* FormatToolbarTime(int seconds, int width, const char* suffix);

// Installs the search driver's view of the bar alone (the program without
// the progress dialog, and tests).
void InstallCommandBarSearchView();
