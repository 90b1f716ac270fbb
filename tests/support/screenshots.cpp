// screenshots.cpp: pictures of window states under VORLAN_DUMP_PNG.
#include "support/screenshots.h"

#include "platform/png_writer.h"
#include "platform/screen_image.h"
#include "platform/win_styles.h"
#include "platform/window.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

std::string ScreenshotPath(const std::string& state)
{
    // An unset variable and an empty one both mean that no pictures are wanted.
    const char* prefix = std::getenv("VORLAN_DUMP_PNG");
    if (prefix == nullptr || *prefix == '\0')
        return {};
    std::string path = prefix;
    if (path.back() == '/') {
        // A failure here is not reported at once; the write into the folder then fails and
        // SaveScreenshotPixels reports that.
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
    } else {
        path += '-';
    }
    return path + state + ".png";
}

void SaveScreenshotPixels(const platform::PixelBuffer& pixels, const std::string& state)
{
    const std::string path = ScreenshotPath(state);
    if (path.empty())
        return;
    std::string error;
    // EXPECT, not ASSERT: a failed write marks the test as failed but lets its remaining checks
    // run.
    EXPECT_TRUE(platform::write_png(pixels, path, &error)) << path << ": " << error;
}

void SaveScreenshot(HWND window, const std::string& state)
{
    // Asked first, so that a run without pictures does not pay for composing the image.
    if (ScreenshotPath(state).empty())
        return;
    HWND top = GetAncestor(window, GA_ROOT);
    SaveScreenshotPixels(platform::ComposeScreenImage(top != nullptr ? top : window), state);
}

// Popups are drawn in list order, so a later one covers an earlier one where they overlap. Null
// and hidden windows are skipped.
platform::PixelBuffer ComposeWithPopups(HWND window, std::initializer_list<HWND> popups)
{
    platform::PixelBuffer picture = platform::ComposeScreenImage(window);
    RECT under{};
    GetWindowRect(window, &under);
    for (HWND popup : popups) {
        if (!popup || !IsWindowVisible(popup))
            continue;
        const platform::PixelBuffer image = platform::ComposeScreenImage(popup);
        RECT r{};
        GetWindowRect(popup, &r);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Moves a popup pixel from screen to picture coordinates: with the window's left
                // edge at 100 and the popup's at 130, popup column 0 lands in picture column 30. A
                // popup reaching past the window's edge gives negative or too large values, which
                // the test below drops.
                const int px = r.left - under.left + x, py = r.top - under.top + y;
                if (picture.contains(px, py))
                    picture.set(px, py, image.at(x, y));
            }
    }
    return picture;
}
