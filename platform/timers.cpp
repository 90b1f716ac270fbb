// timers.cpp: window timers and timers without a window (with a TIMERPROC),
// and the tick counts. A due timer is not queued: WM_TIMER is made when the
// queue is read and holds nothing more urgent, as on Windows, so a timer that
// fell due several times while the program was busy fires once.
#include "platform/window_kernel.h"

#include "platform/backend.h"
#include "platform/timers.h"

#include <algorithm>

namespace platform {
namespace {
// Windows clamps the period to 10 ms .. 0x7FFFFFFF ms.
constexpr UINT kMinimumElapse = 10;
constexpr UINT kMaximumElapse = 0x7FFFFFFF;
} // namespace

void KillWindowTimers(HWND window)
{
    std::erase_if(Kernel().timers, [window](const Timer& t) { return t.window == window; });
}

std::optional<ULONGLONG> NextTimerDue()
{
    const auto& timers = Kernel().timers;
    if (timers.empty())
        return std::nullopt;
    ULONGLONG due = timers.front().due;
    for (const Timer& t : timers)
        due = std::min(due, t.due);
    return due;
}

std::optional<MSG> TakeDueTimer(HWND filter, bool remove)
{
    KernelState& kernel = Kernel();
    const ULONGLONG now = CurrentBackend().now_ms();
    Timer* best = nullptr;
    for (Timer& t : kernel.timers) {
        if (t.due > now)
            continue;
        if (filter == reinterpret_cast<HWND>(-1)
                ? t.window != nullptr
                : (filter && t.window != filter && !IsChild(filter, t.window)))
            continue;
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order))
            best = &t;
    }
    if (!best)
        return std::nullopt;
    MSG msg{best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
            kernel.cursor};
    if (remove) {
        // The next period counts from this one's due time; when the program
        // fell behind by a whole period or more, it counts from now.
        best->due += best->elapse;
        if (best->due <= now)
            best->due = now + best->elapse;
    }
    return msg;
}

std::size_t TimerCount() { return Kernel().timers.size(); }

} // namespace platform

using namespace platform;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    KernelState& kernel = Kernel();
    if (window && !FindOrdinaryWindow(window))
        return 0;
    elapse = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
    if (!window) {
        // Without a window the id names an existing timer to reset; any other
        // id is replaced by a new one, which the caller must keep.
        const bool exists = std::any_of(kernel.timers.begin(), kernel.timers.end(),
                                        [id](const Timer& t) { return !t.window && t.id == id; });
        if (!exists || id == 0) {
            do
                id = kernel.next_windowless_timer++;
            while (std::any_of(kernel.timers.begin(), kernel.timers.end(),
                               [id](const Timer& t) { return !t.window && t.id == id; }));
        }
    }
    const ULONGLONG due = CurrentBackend().now_ms() + elapse;
    for (Timer& t : kernel.timers) {
        if (t.window == window && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            t.order = kernel.next_timer_order++;
            return window ? (id ? id : 1) : id;
        }
    }
    kernel.timers.push_back(Timer{window, id, elapse, proc, due, kernel.next_timer_order++});
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    auto& timers = Kernel().timers;
    const auto removed =
        std::erase_if(timers, [window, id](const Timer& t) { return t.window == window && t.id == id; });
    return removed > 0;
}

DWORD GetTickCount() { return static_cast<DWORD>(CurrentBackend().now_ms()); }

ULONGLONG GetTickCount64() { return CurrentBackend().now_ms(); }
