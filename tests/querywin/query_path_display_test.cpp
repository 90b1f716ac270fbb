// The path from the Exact Nodal box to the rows, in the program as
// scripts/run.sh starts it, on a private X display: Query > Exact Nodal
// chosen with the keyboard, "nphd,np" typed into the box, Enter, and the
// query window's rows on the screen. Skipped when Xvfb cannot start or the
// sample corpus is not built.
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

// The window's pixels as the screen shows them.
platform::PixelBuffer Shown(Display* display, const XvfbDisplay& xvfb, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window ignored = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &ignored);
    return xvfb.read(x, y, attributes.width, attributes.height);
}

std::string Name(Display* display, Window window)
{
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

TEST(QueryPathDisplay, ExactNodalOpensAWindowOfRowsOnTheDisplay)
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
    auto wait_for = [&](const std::string& title, int seconds) {
        Window found = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!found && std::chrono::steady_clock::now() < deadline) {
            found = FindTitledWindow(display, DefaultRootWindow(display), title);
            if (!found)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return found;
    };
    const Window frame = wait_for("VORLAN III", 60);
    Window box = 0;
    bool opened = false;
    std::string frameTitle;
    if (frame) {
        // Alt+Q opens &Query; "e" chooses &Exact Nodal. Typed again if a slow
        // start let the keys pass unheard.
        for (int attempt = 0; attempt < 3 && !box; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            SendKey(display, frame, XK_Alt_L, true, 0);
            TapKey(display, frame, XK_q, Mod1Mask);
            SendKey(display, frame, XK_Alt_L, false, Mod1Mask);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            TapKey(display, frame, XK_e);
            box = wait_for("Tree Node search", 10);
        }
    }
    if (box) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Names are read in any case; the query shows them as the grammar has them.
        for (KeySym key : {XK_n, XK_p, XK_h, XK_d, XK_comma, XK_n, XK_p})
            TapKey(display, box, key);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        SaveScreenshotPixels(Shown(display, xvfb, box), "path-nodal-box-on-display");
        TapKey(display, box, XK_Return);
        // The new window is maximised like the Corpus Map before it, so the
        // frame's title names its query.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!opened && std::chrono::steady_clock::now() < deadline) {
            frameTitle = Name(display, frame);
            opened = frameTitle.find("Query:") != std::string::npos;
            if (!opened)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The search and the rows' paint reach the screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        SaveScreenshotPixels(Shown(display, xvfb, frame), "path-rows-end-on-display");
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    ASSERT_NE(frame, 0u) << "no window titled \"VORLAN III\"";
    ASSERT_NE(box, 0u) << "the Exact Nodal box never opened";
    EXPECT_TRUE(opened) << "no query window: the frame is titled \"" << frameTitle << "\"";
    EXPECT_NE(frameTitle.find("NPHD,NP"), std::string::npos) << frameTitle;
#endif
}

} // namespace
