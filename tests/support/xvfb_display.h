// xvfb_display.h: a private X display for tests: starts Xvfb on a display
// number it picks itself, with one 1024x768 screen of 24-bit colour,
// points DISPLAY at it, reads its pixels back, and kills it at the end.
#pragma once

#include "platform/pixel_buffer.h"
#include "platform/win_handles.h"
#include "platform/win_rect.h"

#include <string>
#include <sys/types.h>

namespace platform {
class SdlBackend;
}

class XvfbDisplay;

// What the display showed of a rectangle of the screen, and how many of its
// pixels differ from the picture expected there (the first of them at `first`,
// "x,y").
struct DisplayMatch {
    platform::PixelBuffer shown;
    int differing = -1;
    std::string first;
};

// Runs the dialog's messages (through IsDialogMessage) and lets the backend
// show its windows, reading the rectangle back, until the display shows the
// expected picture or about five seconds of rounds have passed.
DisplayMatch WaitForDisplay(const XvfbDisplay& display, platform::SdlBackend& backend, HWND dialog,
                            const RECT& rect, const platform::PixelBuffer& expected);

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
