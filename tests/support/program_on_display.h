// program_on_display.h: the whole program started as scripts/run.sh starts
// it (the program and the corpus folder after a minus sign) in a child
// process, on the X display the environment names, for the tests that drive
// it there through Xlib.
#pragma once

#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The child's id, or -1 when it cannot be made. Its per-user settings go to
// `config`; `folder` keeps the sanitizer build's leak suppressions.
inline pid_t StartProgramOnDisplay(const char* program, const std::filesystem::path& corpus,
                                   const TempFolder& folder, const TempFolder& config)
{
    // In the sanitizer build: what SDL's X11 driver and the libraries it opens
    // keep for the life of the process is not ours (see the SDL tests).
    const std::filesystem::path suppressions = folder.write(
        "lsan.supp", "leak:libSDL2\nleak:libX11\nleak:libXext\nleak:libXcursor\nleak:libXi\nleak:libXrandr\n"
                     "leak:libXss\nleak:libXfixes\nleak:libxkbcommon\nleak:libdbus\n");
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("VORLAN_HEADLESS");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("LSAN_OPTIONS", ("print_suppressions=0:suppressions=" + suppressions.string()).c_str(), 1);
        const std::string argument = "-" + corpus.string();
        execl(program, program, argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}
