// The program as scripts/run.sh starts it, on a private X display: its frame
// "VORLAN III" comes up on the sample corpus, and choosing Exit from the
// &Corpus menu with the keyboard ends it with status 0 after writing the
// per-user settings. Skipped when Xvfb cannot start or the sample corpus is
// not built.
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
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Waits for the child's end; its exit status, or nothing when it does not end in time.
std::optional<int> wait_for(pid_t child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

TEST(ProgramWindow, OpensTheFrameOnTheSampleCorpusAndExitEndsItWithZero)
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
    // Windows come and go while the program runs: a request about one that
    // has just gone is not an error of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window frame = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!frame && std::chrono::steady_clock::now() < deadline) {
        frame = FindTitledWindow(display, DefaultRootWindow(display), "VORLAN III");
        int status = 0;
        if (!frame && waitpid(child, &status, WNOHANG) == child)
            FAIL() << "the program ended before its frame showed";
        if (!frame)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!frame) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        XCloseDisplay(display);
        FAIL() << "no window titled \"VORLAN III\"";
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, frame, &attributes);
    int x = 0, y = 0;
    Window ignored = 0;
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), 0, 0, &x, &y, &ignored);
    EXPECT_GT(attributes.width, 300);
    EXPECT_GT(attributes.height, 200);
    // Let the first paint reach the screen, then keep the picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveScreenshotPixels(xvfb.read(x, y, attributes.width, attributes.height), "frame-on-display");

    // Alt+C opens &Corpus; "x" chooses E&xit.
    SendKey(display, frame, XK_Alt_L, true, 0);
    TapKey(display, frame, XK_c, Mod1Mask);
    SendKey(display, frame, XK_Alt_L, false, Mod1Mask);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TapKey(display, frame, XK_x);
    const std::optional<int> status = wait_for(child, std::chrono::seconds(30));
    if (!status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    XCloseDisplay(display);
    ASSERT_TRUE(status.has_value()) << "Exit did not end the program";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(fs::exists(corpus / "vorlan3.cfg")) << "the per-user settings are written at exit";
#endif
}

} // namespace
