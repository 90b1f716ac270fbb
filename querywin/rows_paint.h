// rows_paint.h: painting a query window: the rows view (each row's label
// column, the Parse Unit column and the row text), the window's frame around
// it (the logic area's captions and splitter, the toolbar row) and the
// location bar, which shows where the current row is and the totals. The
// operations work on the current query window (match_set.h).
#pragma once

#include "corpus/sentence_position.h"
#include "platform/gdi_types.h"

#include <cstdint>

// WM_PAINT of the rows view; through a memory context a line at a time.
void PaintResultRows(HDC dc, bool useMemoryDc);
void PaintRowLines(HDC dc, std::int32_t y, std::int32_t slot, SentencePosition position, bool isCurrent,
                   HBRUSH continuationBrush, HDC memoryDc);
void PaintResultRow(HDC dc, std::int32_t y, std::int32_t slot, bool isCurrent, HBRUSH continuationBrush,
                    std::int32_t line);
// The row's label pictures; whether a selection fill was drawn.
bool PaintRowLabel(HDC dc, std::int32_t y, std::int32_t slot, bool isCurrent);
// A row's divider strip (shared bitmap 6000 to 6003) tiled along y.
void PaintDividerStrip(HDC dc, int bitmap, std::int32_t left, std::int32_t right, std::int32_t y);
// The colours of the selection lists (and problem comments) a unit belongs
// to, averaged; lightened by the number of lists unless asked not to.
COLORREF MixSelectionColours(std::uint32_t bits, bool lighten);
// The mapped name of the position's text (at most 13 characters), or none.
const char* FetchMappedTextName(SentencePosition position);
// The speaker letter of a code: blank, "?", A-Z, then a-z.
char SpeakerLetter(int code);

// Invalidates the current row's label (updated at once when asked); whether
// it was in view.
bool InvalidateCurrentRowLabel(bool updateNow);
bool IsPositionInView(SentencePosition position);

// WM_PAINT of the query window itself.
void PaintQueryWindowFrame(HDC dc);
// The location bar's fields from the current row, redrawn where they changed.
void PaintLocationField();
// The totals of the location bar redrawn where they changed; while the
// window's search runs, no more often than the eye follows unless `now`.
void UpdateLocationTotals(bool now = false);
void PaintLocationBar(HDC dc);
void SetRowsViewFocus(bool focused);
