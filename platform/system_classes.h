// system_classes.h: the window classes every program finds ready made (the
// scroll-bar control and, later, the other standard controls). Each is
// registered the first time a window of it is asked for, so that a kernel
// reset in tests brings them back without any start-up call.
#pragma once

#include "platform/win_types.h"

namespace platform {

// Registers the system class of that name (compared without regard to
// case); false when there is none, or it is already being registered.
bool RegisterSystemClass(LPCSTR class_name);

} // namespace platform
