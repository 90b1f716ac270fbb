// screenshots.h: pictures of the states a window test checks, for a person to
// look at. With VORLAN_DUMP_PNG=<prefix> set, each state is written as
// <prefix>-<state>.png, or <prefix><state>.png when the prefix ends in "/"
// (a folder, made when missing); without it nothing is written.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/win_handles.h"

#include <initializer_list>
#include <string>

// Where a state's picture goes; empty when pictures are not wanted.
std::string ScreenshotPath(const std::string& state);
// Writes what the screen shows of the window's top-level window (its whole
// window rectangle, frame included). A failed write fails the test.
void SaveScreenshot(HWND window, const std::string& state);
// Writes the pixels as they are (a test's own canvas, a display's read-back).
void SaveScreenshotPixels(const platform::PixelBuffer& pixels, const std::string& state);
// What the screen shows of a top-level window with the visible popups
// (tooltips, drop-downs) that stand over it drawn on top, clipped to it.
platform::PixelBuffer ComposeWithPopups(HWND window, std::initializer_list<HWND> popups);
