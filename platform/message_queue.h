// message_queue.h: the queue underneath GetMessage and PeekMessage, for the
// modal loop and the headless backend, which must tell "nothing can come"
// apart from the quit message.
#pragma once

#include "platform/window.h"

namespace platform {

// The next message within the filters in queue order (posted, input, quit,
// paint, timer), removed when asked; false when there is none.
bool NextMessage(MSG* out, HWND filter, UINT filter_min, UINT filter_max, bool remove);
// Like GetMessage, but false when the backend says nothing can ever arrive.
bool WaitForMessage(MSG* out, HWND filter, UINT filter_min, UINT filter_max);
bool QueueIsEmpty();

} // namespace platform
