// xvfb_display.h: a private X display for tests: starts Xvfb on a display
// number it picks itself, with one 1024x768 screen of 24-bit colour,
// points DISPLAY at it, reads its pixels back, and kills it at the end.
#pragma once

#include "platform/pixel_buffer.h"

#include <functional>
#include <string>
#include <sys/types.h>

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts the server and waits until it answers; false, with the reason
    // in `error`, when Xvfb is missing or does not come up.
    bool start(std::string* error);
    void stop();
    const std::string& name() const { return name_; }

    // The pixels of a rectangle of the screen, as 0x00RRGGBB.
    platform::PixelBuffer read(int x, int y, int width, int height) const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string old_display_;
    bool had_display_ = false;
};

// How many pixels of two pictures of one size differ, and the first of them
// ("x,y") when asked; -1 when the sizes differ.
int DifferingPixels(const platform::PixelBuffer& a, const platform::PixelBuffer& b, std::string* first);

// Turns the program's loop (`turn`: dispatch, wait a little, present) until
// the display shows `picture` at (x, y), or 300 turns have passed: the
// pixels last read back there.
platform::PixelBuffer WaitForPicture(const XvfbDisplay& display, int x, int y,
                                     const platform::PixelBuffer& picture, const std::function<void()>& turn);
