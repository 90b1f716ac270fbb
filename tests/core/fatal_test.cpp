/*
 * Checks that a fatal exit passes its code to the installed handler, which throws while a guard is
 * alive, and that the default handler ends the process.
 */
#include "core/fatal.h"

#include <gtest/gtest.h>

#include "support/fatal_guard.h"

TEST(FatalExit, HandlerSeesTheCodeMinusOne)
{
    FatalExitGuard guard;
    try {
        FatalExit(-1);
        FAIL() << "FatalExit returned";
    } catch (const FatalExitError& e) {
        EXPECT_EQ(e.code(), -1);
    }
}

TEST(FatalExit, DefaultHandlerExitsTheProcessWithTheCode)
{
    SetFatalExitHandler(nullptr);
    EXPECT_EXIT(FatalExit(1), testing::ExitedWithCode(1), "");
    // Only the low eight bits of the exit status survive, so -1 arrives as 255.
    EXPECT_EXIT(FatalExit(-1), testing::ExitedWithCode(255), "");
}

TEST(FatalExit, GuardRestoresThePreviousHandler)
{
    FatalExitHandler before = SetFatalExitHandler(nullptr);
    {
        FatalExitGuard guard;
        EXPECT_THROW(FatalExit(3), FatalExitError);
    }
    // Setting a handler returns the one it replaces, so this reads the current handler and
    // restores the first one together.
    FatalExitHandler after = SetFatalExitHandler(before);
    EXPECT_NE(after, &ThrowFatalExit);
}
