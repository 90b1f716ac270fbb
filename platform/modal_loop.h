// modal_loop.h: the nested message loop of modal windows (dialog boxes,
// message boxes). It runs until EndModalLoop names its window, dispatching
// every window's messages meanwhile, with the owner disabled; a WM_QUIT seen
// inside ends it and is posted again for the outer loop.
#pragma once

#include "platform/window.h"

#include <functional>

namespace platform {

struct ModalLoopOptions {
    // Disabled while the loop runs and enabled again before it returns.
    HWND owner = nullptr;
    // The dialog template the window was made from (0 when none); the
    // headless backend matches scripted answers by it.
    int template_id = 0;
    // Offered each message first (IsDialogMessage, for instance); true when
    // it took the message.
    std::function<bool(MSG&)> prefilter;
};

// Shows the window when hidden and runs the loop; returns the result given to
// EndModalLoop, or -1 when the window was destroyed, the backend refused the
// loop, or nothing could ever end it.
INT_PTR RunModalLoop(HWND window, const ModalLoopOptions& options = {});
// Ends the innermost loop running for the window; false when none runs.
bool EndModalLoop(HWND window, INT_PTR result);
bool InModalLoop(HWND window);
// How many modal loops are running (nested).
int ModalLoopDepth();

} // namespace platform
