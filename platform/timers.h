// timers.h: the queue's view of the timers: the next due timer as a WM_TIMER
// message, and how many timers run (for inspection).
#pragma once

#include "platform/window.h"

#include <cstddef>
#include <optional>

namespace platform {

// The earliest due timer within the window filter (nullptr: any; -1: only
// timers without a window) as a WM_TIMER message whose lParam is the timer's
// procedure; with remove, its next period starts.
std::optional<MSG> TakeDueTimer(HWND filter, bool remove);
std::size_t TimerCount();

} // namespace platform
