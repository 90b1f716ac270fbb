// sdl_leak_suppressions.cpp: this test program starts SDL on a display; the
// leak checker leaves the allocations SDL's libraries keep for good.
#include "support/sdl_leak_suppressions.h"
