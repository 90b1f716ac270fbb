// rows_navigation.h: moving the current row of a query window and scrolling
// its rows view: going to a row (clamped to the rows there are), keeping the
// current row in view, scrolling by rows, by pixels and by the scroll bars,
// and the row under a point. The operations work on the current query
// window (match_set.h).
#pragma once

#include <cstdint>

// Makes the row current (clamped to 0 .. rowCount - 1) and scrolls it into
// view; true when the current row changed.
bool GoToRow(std::int32_t row);
void EnsureCurrentRowVisible();
// Puts rows top .. bottom into view (aligned at the top or the bottom), fills
// them and scrolls the window's pixels; past the last row the last row stands
// at the bottom of the view.
void ScrollToRow(std::int32_t top, std::int32_t bottom, bool alignBottom);
// Scrolls the rows by pixels: the content follows dx and dy (a drag); the
// last row never leaves the bottom of the view, row 0 never the top.
void ScrollRowsBy(std::int32_t dx, std::int32_t dy);
void OnRowsVScroll(int code, int position);
void OnRowsHScroll(int code, int position);
// The row at y of the rows view (may be rowCount or more below the rows).
std::int32_t RowAtY(std::int32_t y);
