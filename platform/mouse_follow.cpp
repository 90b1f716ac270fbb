// mouse_follow.cpp: the loop behind FollowMouse.
#include "platform/mouse_follow.h"

#include "platform/backend.h"
#include "platform/message_queue.h"
#include "platform/timers.h"
#include "platform/window_kernel.h"

namespace platform {

// Runs a nested message loop that holds the capture for one window and reports mouse positions to
// a callback. Both the callback and the dispatched handlers can destroy the window or move the
// capture, so the two are tested again before each message. Once the capture is set, all ways out
// lead to the release at the end.
FollowEnd FollowMouse(HWND window, const std::function<void(POINT)>& moved)
{
    if (!IsWindow(window))
        return FollowEnd::Lost;
    SetCapture(window);
    FollowEnd end = FollowEnd::Lost;
    for (;;) {
        if (!IsWindow(window) || GetCapture() != window)
            break;
        MSG msg;
        if (!NextMessage(&msg, nullptr, 0, 0, true)) {
            // Nothing can come any more: the press ends where it is.
            if (!CurrentBackend().wait_for_events(NextTimerDue()))
                break;
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The quit was removed from the queue when it was read, so it is put back for the loop
            // outside.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            moved(msg.pt);
        } else if (msg.message == WM_LBUTTONUP) {
            // The release point is reported too, so the caller's last state matches where the
            // button came up.
            moved(msg.pt);
            end = FollowEnd::Released;
            break;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
            end = FollowEnd::Cancelled;
            break;
        } else if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                   (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)) {
            // Held by the drag.
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // A capture that has passed to another window is not ours to release.
    if (IsWindow(window) && GetCapture() == window)
        ReleaseCapture();
    return end;
}

} // namespace platform
