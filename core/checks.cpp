// checks.cpp: the end of a failed internal check.
#include "core/checks.h"

#include <cstdio>
#include <cstdlib>

void AssertionFailed(const char* condition, const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: internal check failed: %s (%s)\n", file, line, what ? what : "", condition);
    std::fflush(stderr);
    std::abort();
}
