// xvfb_display.h: a private X display for tests: starts Xvfb on a display
// number it picks itself, with one 1024x768 screen of 24-bit colour,
// points DISPLAY at it, reads its pixels back, and kills it at the end.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/win_geometry.h"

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

namespace platform {
class SdlBackend;
}

// What the display showed of a rectangle, and how many of its pixels differ
// from the picture expected (-1: the sizes never matched), the first of them
// as "x,y".
struct DisplayMatch {
    platform::PixelBuffer shown;
    int differing = -1;
    std::string first;
};
// Lets the program run (`dispatch` its messages, wait for the display's
// events, present) until the display shows the expected picture in the
// rectangle of the screen, or 300 rounds pass.
DisplayMatch WaitForPicture(const XvfbDisplay& xvfb, platform::SdlBackend& sdl,
                            const platform::PixelBuffer& expected, const RECT& rect,
                            const std::function<void()>& dispatch);
