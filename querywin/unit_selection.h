// unit_selection.h: putting the units of a query window's rows into a
// selection list of its query (right-click on a row's label, the Select
// Unit command). Without a selection list the query gets one, or-ed in, so
// that the window's rows stay what they were. The operations work on the
// current query window (match_set.h).
#pragma once

#include "corpus/sentence_position.h"

class CQUERY;

// How the units between unitA and unitB change.
inline constexpr int SelectToggle = 0;
inline constexpr int SelectRemove = 1;
inline constexpr int SelectAdd = 2;

// The number of the next new selection list ("Selection #n"), one counter
// for the lists the rows make and those opened from files.
int TakeSelectionNumber();

// One unit (unitA = unitB) or every unit of the match set from the lower to
// the higher of the two changes membership in the selection list.
void SelectUnitIntoSelection(SentencePosition unitA, SentencePosition unitB, int mode);
// The selection list the rows select into: the current element when it is
// one, else the next one in the query; none when the query has none.
CQUERY* TargetSelectionLeaf();
// Select Unit (item 770, button 108) checked when the current row's unit is
// in that list.
void UpdateSelectUnitCheck();
