// fatal.cpp: the installable fatal-exit handler.
#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
[[noreturn]] void exit_process(int code)
{
    std::fflush(nullptr);
    std::exit(code);
}

FatalExitHandler g_fatal_handler = exit_process;
} // namespace

void FatalExit(int code)
{
    g_fatal_handler(code);
    // Reached only when the handler returns; it keeps the [[noreturn]] promise. A handler that
    // throws leaves before this line.
    exit_process(code);
}

FatalExitHandler SetFatalExitHandler(FatalExitHandler handler)
{
    FatalExitHandler old = g_fatal_handler;
    // Storing exit_process in place of nullptr means FatalExit can call the pointer without
    // checking it.
    g_fatal_handler = handler ? handler : exit_process;
    return old;
}

FatalExitError::FatalExitError(int code)
    : std::runtime_error("fatal exit with code " + std::to_string(code)), code_(code)
{
}

void ThrowFatalExit(int code) { throw FatalExitError(code); }
