// fatal.h: ending the program from deep inside the library.
//
// A few failures end the program at once (a required data file missing: code 1;
// no corpus description: code -1, which the shell sees as 255). Library code
// calls FatalExit; the program entry decides what that means. In the program it
// exits with the code; tests install a handler that throws FatalExitError so the
// code can be checked without losing the test process.
#pragma once

#include <stdexcept>

using FatalExitHandler = void (*)(int code);

// Ends the program with the code through the installed handler. Never returns:
// if a handler returns, the process exits with the code anyway.
[[noreturn]] void FatalExit(int code);

// Installs a handler (nullptr restores the default, which exits the process)
// and returns the one it replaces.
FatalExitHandler SetFatalExitHandler(FatalExitHandler handler);

// What the test handler throws.
class FatalExitError : public std::runtime_error {
public:
    explicit FatalExitError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// A handler that throws FatalExitError, for tests and for tools that want to
// report a fatal condition as an ordinary error.
[[noreturn]] void ThrowFatalExit(int code);
