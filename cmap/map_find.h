// map_find.h: finding rows of a map's outline: the walk in pre-order from
// a start row, forwards or backwards, wrapping at either end, over every
// row or only the rows open to view, ending at the first row a predicate
// accepts or, when none does, back at the start.
#pragma once

#include <functional>
#include <vector>

class VAR_V;
class WILD_PROP;

// The rows of the walk: pre-order from the root, children of collapsed
// rows too when `everyRow`.
void CollectWalkRows(VAR_V* root, bool everyRow, std::vector<VAR_V*>& rows);
// The first row after `start` (before it, backwards) that `match` accepts,
// wrapping from the last row to the root (from the root to the last row);
// none when the walk comes back to the start without a match.
VAR_V* FindInMap(VAR_V* root, VAR_V* start, bool forward, bool everyRow,
                 const std::function<bool(const VAR_V*)>& match);
// Whether the row's label (display bits cleared) matches the wildcard pattern.
bool MatchRowLabel(const VAR_V* row, const WILD_PROP* pattern);
