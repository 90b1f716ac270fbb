// modal_loop.cpp: running and ending nested modal loops.
#include "platform/modal_loop.h"

#include "platform/backend.h"
#include "platform/message_queue.h"
#include "platform/window_kernel.h"

#include <vector>

namespace platform {
namespace {
// Keeps a stack with one entry for each running RunModalLoop call, and pumps messages until the
// entry is marked ended. EndModalLoop stops nothing by itself: it stores the flag and the result,
// which the loop sees when control comes back to its test. Loops nest through the handlers they
// dispatch to, so an outer loop that has been ended still waits for the inner one to return.
struct Frame {
    HWND window;
    bool ended = false;
    INT_PTR result = -1;
};

std::vector<Frame>& frames()
{
    static std::vector<Frame> stack;
    return stack;
}

Frame* find_frame(HWND window)
{
    // The search runs from the innermost loop outwards and skips ended entries, so a second
    // EndModalLoop cannot overwrite the first result.
    auto& stack = frames();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->window == window && !it->ended)
            return &*it;
    return nullptr;
}
} // namespace

INT_PTR RunModalLoop(HWND window, const ModalLoopOptions& options)
{
    if (!IsWindow(window))
        return -1;
    // An owner that was already disabled is left out, so that it is not wrongly enabled at the
    // end.
    const bool disable_owner = options.owner && IsWindow(options.owner) && IsWindowEnabled(options.owner);
    if (disable_owner)
        EnableWindow(options.owner, FALSE);
    if (!IsWindowVisible(window))
        ShowWindow(window, SW_SHOW);

    // The entry is reached by index throughout: a nested loop pushes onto the same vector and may
    // move its storage, which would leave a pointer or reference dangling.
    const size_t depth = frames().size();
    frames().push_back(Frame{window});
    if (!CurrentBackend().modal_loop_starting(window, options.template_id))
        frames()[depth].ended = true;

    bool quit = false;
    int quit_code = 0;
    while (!frames()[depth].ended) {
        if (!IsWindow(window))
            break;
        MSG msg;
        if (!NextMessage(&msg, nullptr, 0, 0, true)) {
            // Waiting may itself end the loop (a backend's idle work can run
            // handlers), so the end is checked again before the next message.
            if (!CurrentBackend().wait_for_events(NextTimerDue())) {
                CurrentBackend().modal_loop_stuck(window);
                break;
            }
            continue;
        }
        if (msg.message == WM_QUIT) {
            quit = true;
            quit_code = static_cast<int>(msg.wParam);
            break;
        }
        if (options.prefilter && options.prefilter(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // An ended entry gives its result even if the handler also destroyed the window; the other
    // ways out give -1.
    const INT_PTR result = frames()[depth].ended ? frames()[depth].result : -1;
    frames().resize(depth);
    // The owner is enabled before the modal window goes, so that activation
    // returns to it.
    if (disable_owner && IsWindow(options.owner))
        EnableWindow(options.owner, TRUE);
    // NextMessage cleared the quit when it was taken, so it is posted again, with the same code,
    // for the outer loop.
    if (quit)
        PostQuitMessage(quit_code);
    return result;
}

bool EndModalLoop(HWND window, INT_PTR result)
{
    Frame* frame = find_frame(window);
    if (!frame)
        return false;
    frame->ended = true;
    frame->result = result;
    return true;
}

bool InModalLoop(HWND window) { return find_frame(window) != nullptr; }

int ModalLoopDepth() { return static_cast<int>(frames().size()); }

} // namespace platform
