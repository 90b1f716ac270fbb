// Leak-checker suppressions for the SDL tests: SDL's video drivers and the X
// libraries keep a few allocations for the life of the process (input
// method, keyboard map, driver tables) that no call gives back. Only those
// libraries are named, so a leak in our own code is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\n"
           "leak:libX11\n"
           "leak:libXext\n"
           "leak:libXcursor\n"
           "leak:libXi\n"
           "leak:libxkbcommon\n"
           "leak:libdbus\n";
}
