// rows_input.h: the keyboard and mouse of a query window: its rows view
// (moving the current row, scrolling by drags, the location caret,
// selecting units, the Parse Unit column's width, the popup menu, tips) and
// its own client area (the location bar, the logic area's height and panel
// split, double clicks on the totals). The operations work on the current
// query window (match_set.h).
#pragma once

#include "platform/window.h"

#include <cstddef>

class TreeNode;

// Drag zones of the query window.
inline constexpr int RowsDragText = 5;     // scrolls by x and y
inline constexpr int RowsDragLabels = 6;   // scrolls by y
inline constexpr int RowsDragOutside = 7;  // nothing
inline constexpr int ParseUnitDrag = 12;   // the Parse Unit column's width
inline constexpr int LogicHeightDrag = 13; // the logic area's height
inline constexpr int PanelSplitDrag = 14;  // the split between the logic panels

// The tallest the logic area is dragged to.
inline constexpr int MaxDraggedLogicHeight = 400;

// WM_KEYDOWN of the rows view.
void HandleResultsViewInput(int virtualKey);
// Mouse messages of the rows view (point in its client area).
void HandleResultsViewMouse(HWND view, UINT message, WPARAM keys, POINT point);
// Mouse messages of the query window's own client area.
void HandleQueryWindowMouse(HWND window, UINT message, WPARAM keys, POINT point);
// WM_SETCURSOR of the rows view; true when a cursor was set.
bool SetResultsViewCursor();

// The Browse popup (enabled as the window allows) tracked at a screen point.
void ShowRowsPopupMenu(int screenX, int screenY);
HMENU UpdateBrowseMenu();

// Tips over the rows, the query window's combo boxes and location bar.
bool ShowQueryWindowTip(HWND window, int x, int y);
bool ShowTagTip(int x, int y);
// In CD mode, over the speaker box of a row: "No audio" or the recording state.
bool ShowSoundTip(int x, int y);
// The label of a node for a tip: function (parts 1; the match group top's,
// "(inherited)", when another node heads the group), category (2) and
// features (4); the first byte (0 for an empty label).
int FormatNodeTipLabel(char* buffer, std::size_t size, TreeNode* node, int parts);
void HideQueryWindowTips();

// WM_MOVE of the query window: a minimised window lying wholly on another
// query window is dropped into it.
void OnQueryWindowMoved(POINT point);

// The XOR line of a drag (zones 12 to 14) where it stands now.
int DragLinePosition();
