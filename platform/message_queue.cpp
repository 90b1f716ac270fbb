// message_queue.cpp: sending, posting and taking messages. The queue gives,
// in this order: posted messages (first in, first out), then input, then the
// quit message, then WM_PAINT, then WM_TIMER; paint and timer messages are
// made when asked for, never stored.
#include "platform/message_queue.h"

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/timers.h"
#include "platform/window_kernel.h"

namespace platform {

// Picks the next message by trying one source after another, and hands messages to window
// procedures. GetMessage blocks through WaitForMessage while PeekMessage looks once, and both end
// in NextMessage, which polls the backend and then tries each source under the caller's filters.
// SendMessage and DispatchMessage call a window procedure directly; PostMessage and
// PostQuitMessage only leave something in the kernel state for a later NextMessage. That shared
// state also keeps the time and point of the last message removed, which GetMessageTime and
// GetMessagePos read.
bool MessageMatches(HWND message_window, UINT message, HWND filter, UINT filter_min, UINT filter_max)
{
    // A range of 0 to 0 means no range. With 0x100 and 0 nothing passes: 0 is below the minimum
    // and everything else is above the maximum.
    if (filter_min || filter_max)
        if (message < filter_min || message > filter_max)
            return false;
    if (!filter)
        return true;
    // A filter of -1 asks for messages that belong to no window, such as those posted with a null
    // window.
    if (filter == reinterpret_cast<HWND>(-1))
        return message_window == nullptr;
    return message_window == filter || IsChild(filter, message_window);
}

bool NextMessage(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove)
{
    KernelState& kernel = Kernel();
    CurrentBackend().poll_events();
    std::optional<MSG> found;
    for (auto it = kernel.posted.begin(); it != kernel.posted.end(); ++it) {
        if (MessageMatches(it->hwnd, it->message, filter, filter_min, filter_max)) {
            found = *it;
            if (remove)
                kernel.posted.erase(it);
            // Stopping at the first match keeps the posting order, and it is required after erase,
            // which leaves the iterator unusable.
            break;
        }
    }
    if (!found)
        found = TakeInput(filter, filter_min, filter_max, remove);
    // A filter naming a window holds the quit back, and the flag stays set until a call with a
    // null or -1 filter removes it. Being a flag, it gives one WM_QUIT for two PostQuitMessage
    // calls, with the later code.
    if (!found && kernel.quit_posted && (!filter || filter == reinterpret_cast<HWND>(-1))) {
        // WM_QUIT comes whatever the range, once the queue holds nothing else.
        found =
            MSG{nullptr, WM_QUIT, static_cast<WPARAM>(kernel.quit_code), 0, GetTickCount(), kernel.cursor};
        if (remove)
            kernel.quit_posted = false;
    }
    // With a null window and a null filter this tests the range alone; the window filter is left
    // to FindWindowToPaint.
    if (!found && MessageMatches(nullptr, WM_PAINT, nullptr, filter_min, filter_max))
        if (HWND window = FindWindowToPaint(filter))
            found = MSG{window, WM_PAINT, 0, 0, GetTickCount(), kernel.cursor};
    if (!found && MessageMatches(nullptr, WM_TIMER, nullptr, filter_min, filter_max))
        found = TakeDueTimer(filter, remove);
    if (!found)
        return false;
    *out = *found;
    // A peek that leaves the message in place must not change what GetMessageTime and
    // GetMessagePos report.
    if (remove) {
        kernel.message_time = out->time;
        kernel.message_point = out->pt;
    }
    return true;
}

bool WaitForMessage(MSG* out, HWND filter, UINT filter_min, UINT filter_max)
{
    for (;;) {
        if (NextMessage(out, filter, filter_min, filter_max, true))
            return true;
        // Timer messages are made only inside NextMessage, so the wait is given the time of the
        // next one. A true answer only means "look again": what arrived may not pass the filters.
        if (!CurrentBackend().wait_for_events(NextTimerDue()))
            return false;
    }
}

bool QueueIsEmpty()
{
    MSG msg;
    return !NextMessage(&msg, nullptr, 0, 0, false);
}

} // namespace platform

using namespace platform;

LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (window == HWND_BROADCAST) {
        // The handlers may create or destroy windows, so the loop walks its own list and looks
        // each handle up again before its turn.
        const std::vector<HWND> top_level = Descendants(Kernel().desktop);
        for (HWND top : top_level)
            if (Window* w = FindOrdinaryWindow(top); w && IsTopLevel(*w))
                SendMessage(top, message, wparam, lparam);
        return 0;
    }
    Window* w = FindWindowRecord(window);
    if (!w || !w->proc)
        return 0;
    // Same thread: the window procedure runs at once, however deep the caller.
    return w->proc(window, message, wparam, lparam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    KernelState& kernel = Kernel();
    if (window == HWND_BROADCAST) {
        Window* desktop = FindWindowRecord(kernel.desktop);
        for (HWND top : desktop->children)
            PostMessage(top, message, wparam, lparam);
        return TRUE;
    }
    if (window && !FindOrdinaryWindow(window))
        return FALSE;
    kernel.posted.push_back(MSG{window, message, wparam, lparam, GetTickCount(), kernel.cursor});
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT filter_min, UINT filter_max)
{
    if (!msg)
        return FALSE;
    if (!WaitForMessage(msg, window, filter_min, filter_max)) {
        // Nothing can ever come (the headless backend said so): the loop ends
        // as if it had been told to quit.
        *msg = MSG{nullptr, WM_QUIT, 0, 0, GetTickCount(), Kernel().cursor};
        return FALSE;
    }
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filter_min, UINT filter_max, UINT remove)
{
    MSG scratch;
    if (NextMessage(msg ? msg : &scratch, window, filter_min, filter_max, (remove & PM_REMOVE) != 0))
        return TRUE;
    CurrentBackend().loop_would_block();
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer message with a procedure in lParam goes to that procedure and bypasses the window's
    // own.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    Window* w = FindWindowRecord(msg->hwnd);
    if (!w || !w->proc)
        return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exit_code)
{
    KernelState& kernel = Kernel();
    kernel.quit_posted = true;
    kernel.quit_code = exit_code;
}

BOOL WaitMessage()
{
    if (QueueIsEmpty())
        CurrentBackend().wait_for_events(NextTimerDue());
    return TRUE;
}

LONG GetMessageTime() { return static_cast<LONG>(Kernel().message_time); }

DWORD GetMessagePos()
{
    const POINT pt = Kernel().message_point;
    // Each coordinate is cut to 16 bits: x = -5 is stored as 0xFFFB, so callers must read the
    // halves back as signed values.
    return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

BOOL InSendMessage() { return FALSE; }
