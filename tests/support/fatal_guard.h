// fatal_guard.h: makes FatalExit throw FatalExitError for the guard's lifetime.
#pragma once

#include "core/fatal.h"

class FatalExitGuard {
public:
    FatalExitGuard() : previous_(SetFatalExitHandler(ThrowFatalExit)) {}
    ~FatalExitGuard() { SetFatalExitHandler(previous_); }
    FatalExitGuard(const FatalExitGuard&) = delete;
    FatalExitGuard& operator=(const FatalExitGuard&) = delete;

private:
    FatalExitHandler previous_;
};
