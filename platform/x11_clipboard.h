// x11_clipboard.h: the desktop's clipboard on an X display, through a
// selection owner of our own: the program's text (UTF-8, and Latin-1 for old
// clients) and its picture (image/png) are offered on CLIPBOARD together,
// large pictures in increments, and the text other programs offer is read.
// SDL's clipboard carries text only, so pictures need this. A thread of its
// own holds the connection and answers other programs at once, whatever the
// program's loop is doing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the program's clipboard gives the desktop: either part may be missing.
struct ClipboardOffer {
    std::optional<std::string> text; // UTF-8
    std::optional<std::vector<std::uint8_t>> png;
};

class X11Clipboard {
public:
    // Connects to the display (null: $DISPLAY); null, with the reason in
    // `error`, when it cannot.
    static std::unique_ptr<X11Clipboard> Open(const char* display_name, std::string* error);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Takes CLIPBOARD with this content (an empty offer changes nothing).
    // Returns once the display has made us the owner, or refused.
    void offer(ClipboardOffer content);
    // Whether we own CLIPBOARD now (another program may take it any time).
    bool owns() const;
    // The clipboard's text as UTF-8: ours while we own it, else asked of
    // its owner; nothing when there is none or no answer comes in time.
    std::optional<std::string> text(int timeout_ms = 1000);

    // Content larger than this goes in increments of this size.
    static constexpr std::size_t kIncrementBytes = 64 * 1024;

private:
    struct Impl;
    explicit X11Clipboard(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
