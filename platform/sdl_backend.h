// sdl_backend.h: the backend for a real display. Each visible top-level
// window of ours is a borderless SDL window showing the window's picture
// (we draw the frames ourselves); SDL's events become our input. Waiting
// blocks in SDL's wait call until input comes or the next timer (or caret
// blink) falls due; it never spins.
#pragma once

#include "platform/backend.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace platform {

class X11Clipboard;

// The virtual key of an SDL key code (SDL_Keycode), 0 for keys we do not know.
int VirtualKeyFromSdl(int sdl_keycode);

class SdlBackend : public Backend {
public:
    // Starts SDL's video; nullptr with the reason in `error` when no display
    // can be opened.
    static std::unique_ptr<SdlBackend> Create(std::string* error);
    ~SdlBackend() override;

    ULONGLONG now_ms() override;
    void poll_events() override;
    bool wait_for_events(std::optional<ULONGLONG> deadline) override;
    // The program's loop found nothing to do (it may go on with a search
    // step): the screen catches up, at most about sixty times a second.
    void loop_would_block() override;
    void flush() override { present(); }
    RECT screen_rect() override;

    void window_created(HWND window) override { sync(window); }
    void window_changed(HWND window) override { sync(window); }
    void window_invalidated(HWND window) override { (void)window; }
    void window_destroyed(HWND window) override;
    void cursor_changed(HCURSOR cursor) override;
    void cursor_clip_changed(std::optional<RECT> clip) override;

    // Shows what changed in each window's picture since it was last shown:
    // the rectangle drawn on its surface and the caret's old and new places.
    void present();
    // Pixels copied to the display so far (a measure for tests).
    std::uint64_t presented_pixels() const { return presented_pixels_; }
    // Turns one SDL event into input or window changes.
    void handle(const SDL_Event& event);
    // The SDL window showing a top-level window (nullptr when none).
    SDL_Window* sdl_window(HWND window) const;
    HWND window_of(std::uint32_t sdl_window_id) const;

private:
    SdlBackend() = default;
    struct Shown {
        SDL_Window* window = nullptr;
        bool whole = true; // the display lost the picture (new, resized, exposed): show all of it
        int width = 0;     // the size last shown
        int height = 0;
        RECT caret{}; // where the caret was shown (window coordinates), empty when it was not
        bool raised_active = false;
    };
    void sync(HWND window);
    void connect_clipboard();
    void present_one(HWND window, Shown& shown);
    void handle_window_event(const SDL_Event& event);
    POINT to_screen(std::uint32_t sdl_window_id, int x, int y) const;

    ULONGLONG start_ticks_ = 0;
    ULONGLONG last_present_ = 0;
    std::map<HWND, Shown> shown_;
    std::map<HCURSOR, SDL_Cursor*> cursors_;
    bool syncing_ = false;
    std::uint64_t presented_pixels_ = 0;
    std::unique_ptr<X11Clipboard> clipboard_; // the X11 desktop's clipboard, when SDL runs on X11
};

} // namespace platform
