// backend.h: what the window kernel needs from the machine it runs on: a
// clock, a way to wait for input, the screen, and notice of the windows it
// should mirror. The headless backend (platform/headless.h) serves tests and
// VORLAN_HEADLESS=1; a display backend implements the same interface.
#pragma once

#include "platform/window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;

    // Milliseconds since start-up.
    virtual ULONGLONG now_ms() = 0;
    // Moves pending native input into the input queue (platform/input.h);
    // never waits.
    virtual void poll_events() {}
    // Called when the queue holds nothing for the caller: waits until input
    // may have arrived or the clock reaches the deadline (when there is one).
    // False when nothing can ever arrive, so the waiting loop must give up.
    virtual bool wait_for_events(std::optional<ULONGLONG> deadline) = 0;
    // Told when PeekMessage finds nothing: the program's loop would block here.
    virtual void loop_would_block() {}
    // Shows now what the windows have drawn (GdiFlush): for work that keeps
    // the loop from running for a while after a window was painted.
    virtual void flush() {}
    virtual RECT screen_rect() = 0;

    // A modal loop for the window is about to run (template_id is 0 for a
    // window not made from a dialog template). False refuses it: the loop
    // then ends at once with -1.
    virtual bool modal_loop_starting(HWND /*window*/, int /*template_id*/) { return true; }
    // The running modal loop has nothing left to do and nothing ended it.
    virtual void modal_loop_stuck(HWND /*window*/) {}

    // Top-level windows to mirror: created, shown or hidden, moved, retitled,
    // invalidated, destroyed.
    virtual void window_created(HWND) {}
    virtual void window_changed(HWND) {}
    virtual void window_invalidated(HWND) {}
    virtual void window_destroyed(HWND) {}
    virtual void cursor_changed(HCURSOR) {}
    virtual void cursor_moved(POINT) {}
    // The cursor is to stay inside the screen rectangle (none: anywhere).
    virtual void cursor_clip_changed(std::optional<RECT>) {}
};

// The installed backend; the first call chooses one when none is installed
// (headless when VORLAN_HEADLESS=1 or when no display backend is registered).
Backend& CurrentBackend();
// Installs a backend (replacing the current one) and returns it.
Backend& InstallBackend(std::unique_ptr<Backend> backend);
// Registers the maker of the display backend (the real screen): the program
// registers MakeDisplayBackend; a tool that registers none runs headless and
// links no display library.
void SetDisplayBackendFactory(std::function<std::unique_ptr<Backend>()> factory);
// The SDL display backend, or nullptr (with a message) when no display opens
// (sdl_backend.cpp).
std::unique_ptr<Backend> MakeDisplayBackend();
// True when VORLAN_HEADLESS is set to 1.
bool HeadlessRequested();
// The XP build has no horizontal wheel message; its program entry turns them
// off before the first window shows (the display backend reads this).
void SetHorizontalWheelMessages(bool enabled);
bool HorizontalWheelMessages();

} // namespace platform
