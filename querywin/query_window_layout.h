// query_window_layout.h: the layout of a query window's client area (logic
// area, location bar, variable combo boxes, rows view), the columns of its
// rows and its scale, and moving the top row. The operations work on the
// current query window (match_set.h).
#pragma once

#include "platform/controls.h"
#include "platform/gdi_types.h"
#include "platform/window.h"

#include <cstdint>

struct QueryWindowState;

// The scale tables, by scale 0 to 7.
extern const std::int32_t ScaleRowHeights[8];
extern const std::int32_t ScaleBaseWidths[8];
extern const std::int32_t ScaleUnitWidths[8];

// A new scale: the window's share of the old scale picture goes, the metrics
// and columns follow, and the new scale picture is taken.
void SetScale(std::int32_t scale);
// Takes (making it when this window is the first of its scale) the shared
// picture of the scale's row labels.
void MakeScalePicture();
// Drops the window's share of its scale picture.
void ReleaseScalePicture(QueryWindowState* state);
// The picture's memory context of a scale, none when no window holds it.
HDC ScalePictureDc(std::int32_t scale);

void LayoutQueryWindow();
void SizeRowsView(std::int32_t width, std::int32_t height);
void LayoutRowColumns();
void PlaceVariableCombos();
// The window's toolbar in the logic area's caption row, right-aligned at the
// end of the left panel's caption; out of view without the left panel.
void PlaceQueryToolbar(std::int32_t leftWidth);
// WM_DRAWITEM of a variable combo box.
void DrawVariableComboItem(const DRAWITEMSTRUCT* item);
void DrawComboProgress(HDC dc, const RECT* rect, int percent, COLORREF colour, HBRUSH background);

// Fills the rows from the top; when the last row is within the view it
// stands at the bottom.
void RefillVisibleRows();
void CentreAnchorColumn();
// Puts the top row for rows top .. bottom, aligned at the top or the bottom;
// the number of rows (or lines, with word wrap) the view moved.
std::int32_t SetTopRow(std::int32_t top, std::int32_t bottom, bool alignBottom);
// From a row, the heights of it and the rows above it taken from the view's
// height while they fit; the pixels left. The row comes back as the topmost fitted.
std::int32_t BackUpRows(std::int32_t* row, std::int32_t* height);
void FillAroundTop(std::int32_t row);

// Both scroll bars of the rows view, or the vertical one.
void UpdateRowsScrollBars();
void UpdateVerticalScrollBar();
