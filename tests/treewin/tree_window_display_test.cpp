// The tree window in the program as scripts/run.sh starts it, on a private X
// display: Query > New QTF chosen with the keyboard opens the fragment editor
// "Quiddle Tree Fragment: New" inside the frame, whose title then names it.
// Skipped when Xvfb cannot start or the sample corpus is not built.
#include "support/program_on_display.h"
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
    const pid_t child = StartProgramOnDisplay(VORLAN_PROGRAM, corpus, folder, config);
    ASSERT_GE(child, 0);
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
        // The Corpus Map opens maximised at start-up, so the new fragment
        // opens maximised too and the frame's title names it. The keys are
        // typed again if a slow start let them pass unheard.
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // Alt+Q opens &Query; "q" chooses New &QTF.
            SendKey(display, frame, XK_Alt_L, true, 0);
            TapKey(display, frame, XK_q, Mod1Mask);
            SendKey(display, frame, XK_Alt_L, false, Mod1Mask);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            TapKey(display, frame, XK_q);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!opened && std::chrono::steady_clock::now() < deadline) {
                char* name = nullptr;
                if (XFetchName(display, frame, &name) && name) {
                    opened = std::string(name).find("Quiddle Tree Fragment: New") != std::string::npos;
                    XFree(name);
                }
                if (!opened)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // Give the fragment's tree time to reach the screen for the picture.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, frame, &attributes);
        int x = 0, y = 0;
        Window ignored = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &x, &y, &ignored);
        SaveScreenshotPixels(xvfb.read(x, y, attributes.width, attributes.height),
                             "tree-fragment-new-on-display");
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    ASSERT_NE(frame, 0u) << "no window titled \"VORLAN III\"";
    EXPECT_TRUE(opened) << "the frame never named the new fragment";
#endif
}

} // namespace
