// view_options.h: the view options of a query window that change how its
// rows are counted and built: the concordance mode (a row per unit or per
// match) and the rebuild of the rows that a change of counting needs. The
// operations work on the current query window (match_set.h).
#pragma once

#include <cstdint>

// Commands of the concordance modes: 772 + mode.
inline constexpr int ConcordanceCommandBase = 772;

void SetConcordance(std::int32_t mode);
// The rows counted and laid out anew (the match set evaluated again when
// asked), the current unit and the top row's unit kept in view.
void RebuildRows(bool reevaluate);
