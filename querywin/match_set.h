// match_set.h: what a query window does while the query engine searches:
// which of its leaves still search, how a hit on one leaf decides whether
// (and how often) the sentence satisfies the window's whole query, how the
// sentence enters, changes in or leaves the window's match set with the rows
// on screen kept in place, and stopping and continuing the searches.
#pragma once

#include "corpus/sentence_position.h"
#include "platform/window.h"

#include <cstddef>
#include <cstdint>

class CQUERY;
struct QueryResult;
struct QueryWindowState;
struct SearchCell;

// The window whose state the operations below work on while a message is
// handled (the Parts' operations take no window).
extern QueryWindowState* CurrentQueryWindow;
// Makes the window current for the life of the scope; the one before comes back.
class QueryWindowScope {
public:
    explicit QueryWindowScope(QueryWindowState* state);
    ~QueryWindowScope();
    QueryWindowScope(const QueryWindowScope&) = delete;
    QueryWindowScope& operator=(const QueryWindowScope&) = delete;

private:
    QueryWindowState* saved_;
};

// wParam of the search-state message the window posts itself to continue.
inline constexpr WPARAM ContinueSearchCode = 6;

// ---- the messages ----
void OnQuerySearchStarted(const SearchCell* cell);
void OnQuerySearchProgress(const QueryResult* record);
void OnQuerySearchFinished(QueryWindowState* state);
void OnQuerySearchHit(QueryResult* record);
void OnSelectionUnitsChanged(QueryResult* record);
// The search-state message (wParam 7 with the cell, or the state itself).
void OnQuerySearchState(QueryWindowState* state, WPARAM code, LPARAM cell);

// ---- the match set ----
// Evaluates the evaluable query into the match set, with its counts.
void EvaluateMatchSet(QueryWindowState* state);
// The unit's count for the whole query is now `count`: it enters, changes or
// leaves the match set and the rows follow; 1 when something changed.
int AddUnitToMatchSet(SentencePosition unit, std::uint32_t count);
// The row of the unit's match (the place it would take when absent); 0
// without a match set, never past the last row.
std::int32_t RowOfUnit(SentencePosition unit, std::uint32_t matchIndex);

// ---- the searches ----
void RecollectRunningSearches(QueryWindowState* state);
// The first leaf whose search did not come to its end (the root first), or none.
CQUERY* FindIncompleteLeaf(QueryWindowState* state);
void ContinueQuerySearches(QueryWindowState* state);
void StopQuerySearches(QueryWindowState* state);
// The search command's text and the command bar's search state for the
// active query window (mode 1 redraws the status button).
void ResetSearchControls(int enable);
void RepaintVariableCombos(QueryWindowState* state);
void RepaintLogicPanels(QueryWindowState* state);

// ---- the row cache ----
void ClearRowCache(QueryWindowState* state);
// Rotates every per-slot array of the cache by n slots and moves the top row
// with it; a shift of a whole cache or more empties the cache instead.
void ShiftRowCache(std::int32_t n);
// Moves every element n places up (down for negative n), those pushed past
// one end coming in at the other.
void RotateArray(void* array, std::int32_t n, std::size_t size, std::int32_t count);
