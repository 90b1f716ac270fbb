// query_menus.h: the query window's menu items and bars that its searches
// and rows change: the search command (item 563: stop, continue, duplicate),
// the main command bar's search button and status, and the window's own
// toolbar in the logic area's caption row.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

struct QueryWindowState;

// String-table texts of the search command and the status button.
inline constexpr int SearchDuplicateString = 5204;
inline constexpr int SearchStartString = 5205;
inline constexpr int SearchStopString = 5206;
inline constexpr int SearchContinueString = 5207;
// The search command of menu bar 305.
inline constexpr UINT SearchCommandId = 563;

// Item 563 of the frame's menu bar: the string-table text up to its line
// end, then "\tF4"; greyed when asked.
void SetSearchCommandMenuText(int stringId, bool grayed);
// The menu and toolbar state of the active query window.
void UpdateQueryWindowMenus(QueryWindowState* state);

// The main command bar after a search stopped or ended: its status caption
// reset, the status button showing the picture of `stringId` (redrawn when
// asked), the search button released and the progress slots cleared.
void ResetCommandBarSearch(int stringId, bool redraw);
// The main command bar's search button held down (a search continues).
void PressCommandBarSearch();
// While rows are read outside a search: "\nReading" on the status button and
// one step of its figure.
void ShowReadingOnCommandBar();

// The toolbar window shows the query windows' button set while one is
// active, none after.
void ShowQueryButtonsOnToolbar(bool show);

// The window's own toolbar, made at creation and destroyed with the window.
void CreateQueryWindowToolbar(QueryWindowState* state);
void DestroyQueryWindowToolbar(QueryWindowState* state);
// Paints the window's toolbar in the logic area's caption row.
void PaintQueryWindowToolbar(QueryWindowState* state, HDC dc);
