// sdl_leak_suppressions.h: leak-checker suppressions for the test programs
// that start SDL on a display; included by exactly one source file of each
// such program (it defines the checker's hook). SDL's X11 driver and the
// libraries it opens keep a few allocations for the life of the process
// (input method, keyboard map, D-Bus connection) that no call gives back.
// SDL opens those libraries at run time and closes them when its video
// stops, after which the leak checker cannot name them; so this test program
// opens them once itself and keeps them, and only they are suppressed: a
// leak in our own code is still reported.
#pragma once

#include <dlfcn.h>

#include <initializer_list>

namespace {
const bool kept_open = [] {
    for (const char* library :
         {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2", "libXss.so.1",
          "libXfixes.so.3", "libdbus-1.so.3", "libxkbcommon.so.0"})
        dlopen(library, RTLD_NOW | RTLD_GLOBAL);
    return true;
}();
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\n"
           "leak:libX11\n"
           "leak:libXext\n"
           "leak:libXcursor\n"
           "leak:libXi\n"
           "leak:libXrandr\n"
           "leak:libXss\n"
           "leak:libXfixes\n"
           "leak:libxkbcommon\n"
           "leak:libdbus\n";
}
