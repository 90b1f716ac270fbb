// The tree window in the program as scripts/run.sh starts it, on a private X
// display: Query > New QTF chosen with the keyboard opens the fragment editor
// "Quiddle Tree Fragment: New" inside the frame, and its tree is drawn there
// (the white box of the fragment's root). Skipped when Xvfb cannot start or
// the sample corpus is not built.
#include "support/screenshots.h"
#include "support/temp_folder.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) would break its names.
#include "support/x11_window_input.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(TreeWindowDisplay, NewQtfOpensTheFragmentEditorOnTheDisplay)
{
#ifndef VORLAN_SAMPLE_CORPUS
    GTEST_SKIP() << "the sample corpus is not built";
#else
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.start(&error))
        GTEST_SKIP() << "no X display: " << error;
    TempFolder folder, config;
    const fs::path corpus = folder.path() / "corpus";
    fs::copy(VORLAN_SAMPLE_CORPUS, corpus, fs::copy_options::recursive);
    fs::remove(corpus / "vorlan3.cfg");
    const fs::path suppressions = folder.write(
        "lsan.supp", "leak:libSDL2\nleak:libX11\nleak:libXext\nleak:libXcursor\nleak:libXi\nleak:libXrandr\n"
                     "leak:libXss\nleak:libXfixes\nleak:libxkbcommon\nleak:libdbus\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("VORLAN_HEADLESS");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("LSAN_OPTIONS", ("print_suppressions=0:suppressions=" + suppressions.string()).c_str(), 1);
        const std::string argument = "-" + corpus.string();
        execl(VORLAN_PROGRAM, VORLAN_PROGRAM, argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* display = XOpenDisplay(xvfb.name().c_str());
    ASSERT_NE(display, nullptr);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    auto wait_for_title = [&](const std::string& title, int seconds) {
        Window found = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!found && std::chrono::steady_clock::now() < deadline) {
            found = FindTitledWindow(display, DefaultRootWindow(display), title);
            if (!found)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return found;
    };
    const Window frame = wait_for_title("VORLAN III", 60);
    bool opened = false;
    if (frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Alt+Q opens &Query; "q" chooses New &QTF.
        SendKey(display, frame, XK_Alt_L, true, 0);
        TapKey(display, frame, XK_q, Mod1Mask);
        SendKey(display, frame, XK_Alt_L, false, Mod1Mask);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        TapKey(display, frame, XK_q);
        // The document is drawn inside the frame's window: the frame's picture
        // changes; give it time to reach the screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, frame, &attributes);
        int x = 0, y = 0;
        Window ignored = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &x, &y, &ignored);
        const auto picture = xvfb.read(x, y, attributes.width, attributes.height);
        SaveScreenshotPixels(picture, "tree-fragment-new-on-display");
        // The fragment's root box: a run of white pixels wider than 100 on one row.
        for (int row = 0; row < picture.height() && !opened; ++row) {
            int run = 0;
            for (int col = 0; col < picture.width() && !opened; ++col) {
                run = (picture.at(col, row) & 0xFFFFFF) == 0xFFFFFF ? run + 1 : 0;
                opened = run > 100 && row > 150; // below the bars
            }
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    ASSERT_NE(frame, 0u) << "no window titled \"VORLAN III\"";
    EXPECT_TRUE(opened) << "no fragment root box drawn on the display";
#endif
}

} // namespace
