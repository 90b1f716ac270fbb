// search_messages.h: the search driver's reports to the frame window, sent
// synchronously so that the windows see each hit before the next unit is read.
#pragma once

#include "platform/win_messages.h"

#include <cstdint>

inline constexpr UINT SearchStateMessage = WM_USER + 53; // lParam: the SearchCell
inline constexpr UINT SearchHitMessage = WM_USER + 54;   // lParam: the QueryResult
// States of a cell's WM_USER+53 reports.
inline constexpr std::int32_t SearchCellStarted = 0;
inline constexpr std::int32_t SearchCellFinished = 3;
inline constexpr std::int32_t SearchCellProgress = 5;
