// nonclient_state.h: what the frame of each window remembers between
// paints: whether it shows the window active, and which caption box is held
// down by the mouse.
#pragma once

#include "platform/window.h"

namespace platform {

struct NonClientState {
    bool active = false;
    LRESULT pressed = HTNOWHERE; // HTCLOSE, HTMINBUTTON, HTMAXBUTTON or HTSYSMENU while held
};

// The window's record, made on first use (the value for a bad handle is
// thrown away).
NonClientState& NonClientStateOf(HWND window);

} // namespace platform
