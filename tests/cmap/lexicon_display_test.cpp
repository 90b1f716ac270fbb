// The Lexicon in the program as scripts/run.sh starts it, on a private X
// display: Corpus > Lexicon chosen with the keyboard opens the Lexicon, which
// the frame's title then names (it opens maximised, as the Corpus Map did),
// and its picture is kept. Skipped when Xvfb cannot start or the sample
// corpus is not built.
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

TEST(LexiconDisplay, CorpusLexiconOpensTheLexiconOnTheDisplay)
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
    Window frame = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !frame && std::chrono::steady_clock::now() < deadline;) {
        frame = FindTitledWindow(display, DefaultRootWindow(display), "VORLAN III");
        if (!frame)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool opened = false;
    if (frame) {
        // Alt+C opens &Corpus; "l" chooses &Lexicon. Typed again when a slow
        // start let the keys pass unheard.
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            SendKey(display, frame, XK_Alt_L, true, 0);
            TapKey(display, frame, XK_c, Mod1Mask);
            SendKey(display, frame, XK_Alt_L, false, Mod1Mask);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            TapKey(display, frame, XK_l);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!opened && std::chrono::steady_clock::now() < deadline) {
                char* name = nullptr;
                if (XFetchName(display, frame, &name) && name) {
                    opened = std::string(name).find("Lexicon") != std::string::npos;
                    XFree(name);
                }
                if (!opened)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, frame, &attributes);
        int x = 0, y = 0;
        Window ignored = 0;
        XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &x, &y, &ignored);
        SaveScreenshotPixels(xvfb.read(x, y, attributes.width, attributes.height),
                             "lexicon-opened-on-display");
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    ASSERT_NE(frame, 0u) << "no window titled \"VORLAN III\"";
    EXPECT_TRUE(opened) << "the frame never named the Lexicon";
#endif
}

} // namespace
