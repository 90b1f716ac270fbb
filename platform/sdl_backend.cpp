// sdl_backend.cpp: top-level windows as SDL windows, their pictures shown
// through each window's SDL surface, the clock, the wait for input, and the
// desktop's cursors. The translation of SDL's events is in sdl_events.cpp.
#include "platform/sdl_backend.h"

#include "platform/audio_sink.h"
#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/cp1252.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/screen_image.h"
#include "platform/system_menu.h"
#include "platform/window_kernel.h"
#include "platform/window_surface.h"
#include "platform/x11_clipboard.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {
// Window titles are Windows-1252 bytes; SDL wants UTF-8.
std::string title_utf8(const std::string& text) { return Cp1252ToUtf8(text); }

// SDL has no up-arrow or help shape, so both become the plain arrow. The switch has no default;
// the last return catches values outside the enumeration.
SDL_SystemCursor sdl_shape(SystemCursor shape)
{
    switch (shape) {
        case SystemCursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
        case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
        case SystemCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case SystemCursor::UpArrow: return SDL_SYSTEM_CURSOR_ARROW;
        case SystemCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case SystemCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
        case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
        case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
        case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
        case SystemCursor::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
        case SystemCursor::Help: return SDL_SYSTEM_CURSOR_ARROW;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// The flags are read only when sync() creates the SDL window, so a later change of these styles
// does not reach a window that already exists. It starts hidden because sync() shows or minimizes
// it once its place and title are set.
Uint32 window_flags(const Window& w)
{
    // We draw every frame ourselves.
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    // Menu popups are told apart by class before the style test, so a menu that is also a tool
    // window still gets the popup-menu type.
    if (w.window_class->name == kMenuPopupClass)
        flags |= SDL_WINDOW_POPUP_MENU;
    else if ((w.style & WS_POPUP) && (w.ex_style & WS_EX_TOOLWINDOW))
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (w.ex_style & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

} // namespace

// The order matters: the hints come before video starts, and the clipboard after it because
// connect_clipboard() asks which video driver is running. On failure nothing has been installed,
// and the caller gets null.
std::unique_ptr<SdlBackend> SdlBackend::Create(std::string* error)
{
    // SDL otherwise turns SIGINT and SIGTERM into SDL_QUIT events, which handle() ignores. With
    // this hint the signals keep their usual effect on the process.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The first click on an inactive window reaches it, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL normally asks an X11 compositor to step aside for its windows, which suits full-screen
    // games; "0" leaves compositing on for the desktop.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Our pictures go straight to the window system; no GPU renderer is made.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend);
    backend->start_ticks_ = SDL_GetTicks64();
    // Without text input started, SDL sends no SDL_TEXTINPUT events, and handle() would get no
    // accented letters.
    SDL_StartTextInput();
    backend->connect_clipboard();
    InstallAudioSink(MakeSdlAudioSink());
    return backend;
}

void SdlBackend::connect_clipboard()
{
    // On X11 our own selection owner offers text and pictures; SDL's
    // clipboard elsewhere carries the text alone.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        std::string error;
        clipboard_ = X11Clipboard::Open(nullptr, &error);
        if (!clipboard_)
            std::fprintf(stderr, "VORLAN III: the clipboard has text only (%s).\n", error.c_str());
    }
    if (X11Clipboard* x11 = clipboard_.get()) {
        // Both functions hold a plain pointer to the object clipboard_ owns. They must be taken
        // out with ResetDesktopClipboard() before clipboard_ is reset, as the destructor does.
        SetDesktopClipboard(DesktopClipboard{[x11](const std::optional<std::string>& text,
                                                   const std::optional<std::vector<std::uint8_t>>& png) {
                                                 x11->offer(ClipboardOffer{text, png});
                                             },
                                             [x11]() { return x11->text(); }});
        return;
    }
    SetDesktopClipboard(DesktopClipboard{
        [](const std::optional<std::string>& text, const std::optional<std::vector<std::uint8_t>>&) {
            if (text)
                SDL_SetClipboardText(text->c_str());
        },
        []() -> std::optional<std::string> {
            if (!SDL_HasClipboardText())
                return std::nullopt;
            // SDL returns a string the caller must release with SDL_free, so it is copied first. A
            // null result becomes an empty string.
            char* text = SDL_GetClipboardText();
            std::string copy = text ? text : "";
            SDL_free(text);
            return copy;
        }});
}

SdlBackend::~SdlBackend()
{
    // SDL windows and cursors go first, while the video subsystem still runs; quitting it comes
    // last. An entry may hold a null window when its top-level window was never visible or could
    // not be opened.
    for (auto& [window, shown] : shown_)
        if (shown.window)
            SDL_DestroyWindow(shown.window);
    for (auto& [handle, cursor] : cursors_)
        SDL_FreeCursor(cursor);
    ResetDesktopClipboard();
    clipboard_.reset();
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ULONGLONG SdlBackend::now_ms() { return SDL_GetTicks64(); }

RECT SdlBackend::screen_rect()
{
    // This 1024 by 768 rectangle stands when SDL cannot report the first display's bounds.
    SDL_Rect r{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &r);
    // SDL gives a corner and a size, while RECT wants exclusive right and bottom edges: x 1920
    // with width 1280 becomes left 1920, right 3200.
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

void SdlBackend::poll_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

// Pictures are brought up to date before blocking, since nothing would be drawn during the sleep.
// The result is true after a timeout as well as after an event, so callers cannot tell the two
// apart by it.
bool SdlBackend::wait_for_events(std::optional<ULONGLONG> deadline)
{
    present();
    // The earlier of the caller's deadline and the next caret blink ends the wait. With neither,
    // SDL_WaitEvent blocks until input comes.
    if (const auto blink = NextCaretBlink())
        deadline = deadline ? std::min(*deadline, *blink) : *blink;
    SDL_Event event;
    int got = 0;
    if (deadline) {
        const ULONGLONG now = now_ms();
        // The times are unsigned, so a deadline already past must be caught before subtracting:
        // deadline 5000 at time 5020 gives a wait of 0, not a huge number.
        const ULONGLONG wait = *deadline > now ? *deadline - now : 0;
        // SDL takes an int of milliseconds; a longer wait is cut to INT_MAX and simply returns
        // early.
        got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<ULONGLONG>(wait, INT_MAX)));
    } else {
        got = SDL_WaitEvent(&event);
    }
    if (got) {
        // The wait removes one event from the queue, so it is handled here before poll_events()
        // drains the rest in order.
        handle(event);
        poll_events();
    }
    return true;
}

SDL_Window* SdlBackend::sdl_window(HWND window) const
{
    auto it = shown_.find(window);
    return it == shown_.end() ? nullptr : it->second.window;
}

HWND SdlBackend::window_of(std::uint32_t sdl_window_id) const
{
    // Entries are searched one by one because the map is keyed by our handle, not SDL's id.
    // Unknown ids give null, which callers must check.
    for (const auto& [window, shown] : shown_)
        if (shown.window && SDL_GetWindowID(shown.window) == sdl_window_id)
            return window;
    return nullptr;
}

// Brings the SDL window in line with the kernel's record of rectangle, title, visibility and
// activation. Creation and every reported change come through here, and SDL is called only where
// the two differ.
void SdlBackend::sync(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    // Child windows have no SDL window of their own. The syncing_ flag drops nested calls, so a
    // change set off by the SDL calls below cannot re-enter this method.
    if (!w || !IsTopLevel(*w) || syncing_)
        return;
    syncing_ = true;
    const RECT r = WindowRectOnScreen(*w);
    // An empty or inverted rectangle is raised to 1 by 1, as SDL does not open or size windows
    // without area.
    const int width = std::max<int>(1, r.right - r.left), height = std::max<int>(1, r.bottom - r.top);
    const bool visible = (w->style & WS_VISIBLE) != 0;
    Shown& shown = shown_[window];
    // The SDL window is made the first time the window is visible. Hiding it later keeps it for
    // reuse, and a failed creation is tried again at the next sync while visible.
    if (!shown.window && visible) {
        shown.window =
            SDL_CreateWindow(title_utf8(w->text).c_str(), r.left, r.top, width, height, window_flags(*w));
        if (!shown.window)
            std::fprintf(stderr, "VORLAN III: cannot open a window: %s\n", SDL_GetError());
    }
    if (SDL_Window* sw = shown.window) {
        int x = 0, y = 0, cw = 0, ch = 0;
        SDL_GetWindowPosition(sw, &x, &y);
        SDL_GetWindowSize(sw, &cw, &ch);
        // SDL's actual size and position are compared first. When the user moved the window and
        // the kernel has just recorded it, nothing is sent back to the desktop.
        if (cw != width || ch != height)
            SDL_SetWindowSize(sw, width, height);
        if (x != r.left || y != r.top)
            SDL_SetWindowPosition(sw, r.left, r.top);
        const std::string title = title_utf8(w->text);
        if (title != SDL_GetWindowTitle(sw))
            SDL_SetWindowTitle(sw, title.c_str());
        const Uint32 state = SDL_GetWindowFlags(sw);
        if (!visible) {
            if (state & SDL_WINDOW_SHOWN)
                SDL_HideWindow(sw);
        } else if (w->style & WS_MINIMIZE) {
            if (!(state & SDL_WINDOW_MINIMIZED))
                SDL_MinimizeWindow(sw);
        } else {
            if (!(state & SDL_WINDOW_SHOWN))
                SDL_ShowWindow(sw);
            else if (state & SDL_WINDOW_MINIMIZED)
                SDL_RestoreWindow(sw);
        }
        // The window the kernel makes active gets the desktop's keyboard focus.
        const bool active = GetActiveWindow() == window && visible;
        // Raising happens only on the change from inactive to active. Without raised_active, each
        // title or size change of the active window would pull it to the front again.
        if (active && !shown.raised_active && !(w->ex_style & WS_EX_NOACTIVATE))
            SDL_RaiseWindow(sw);
        shown.raised_active = active;
    }
    syncing_ = false;
}

void SdlBackend::window_destroyed(HWND window)
{
    auto it = shown_.find(window);
    if (it == shown_.end())
        return;
    if (it->second.window)
        SDL_DestroyWindow(it->second.window);
    shown_.erase(it);
}

// SDL cursors are made once per handle, kept in cursors_ and freed by the destructor. A handle
// with no record, such as none at all, hides the pointer.
void SdlBackend::cursor_changed(HCURSOR cursor)
{
    const CursorRecord* record = FindCursor(cursor);
    if (!record) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor*& sdl = cursors_[cursor];
    if (!sdl) {
        if (record->system) {
            sdl = SDL_CreateSystemCursor(sdl_shape(*record->system));
        } else if (!record->argb.empty()) {
            // The surface borrows the record's pixels instead of copying them, and is used only as
            // the source of the cursor. Rows are width * 4 bytes apart, one 32-bit ARGB value per
            // pixel.
            SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(record->argb.data()), record->width, record->height, 32,
                record->width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (picture) {
                sdl = SDL_CreateColorCursor(picture, record->hotspot.x, record->hotspot.y);
                SDL_FreeSurface(picture);
            }
        }
    }
    // If no cursor could be made, the pointer stays as it was; the null entry means the next
    // change to this handle tries again.
    if (sdl) {
        SDL_SetCursor(sdl);
        SDL_ShowCursor(SDL_ENABLE);
    }
}

void SdlBackend::cursor_clip_changed(std::optional<RECT> clip)
{
    // The desktop holds the pointer inside one window at a time: the active
    // one's part of the rectangle.
    for (auto& [window, shown] : shown_) {
        if (!shown.window)
            continue;
        RECT r{}, part{};
        GetWindowRect(window, &r);
        // The test for a clip comes first because the rectangle is dereferenced right after it.
        // Inactive windows, and an active one outside the clip, have their limit lifted.
        if (clip && window == GetActiveWindow() && IntersectRect(&part, &*clip, &r)) {
            // SDL wants the rectangle relative to the window. With a clip from x 100 to 300 and a
            // window starting at 150, the part is 150 to 300, so x is 0 and the width 150.
            const SDL_Rect inside{part.left - r.left, part.top - r.top, part.right - part.left,
                                  part.bottom - part.top};
            SDL_SetWindowMouseRect(shown.window, &inside);
        } else {
            SDL_SetWindowMouseRect(shown.window, nullptr);
        }
    }
}

void SdlBackend::loop_would_block()
{
    constexpr ULONGLONG kFrameInterval = 15;
    // present() stamps last_present_ whoever calls it, so a recent wait or flush also counts
    // against the interval. Those two present without this limit.
    if (now_ms() - last_present_ >= kFrameInterval)
        present();
}

void SdlBackend::present()
{
    last_present_ = now_ms();
    // The handles are copied and looked up again one by one, so an entry added or removed while
    // presenting cannot break the loop.
    std::vector<HWND> windows;
    for (const auto& [window, shown] : shown_)
        windows.push_back(window);
    for (HWND window : windows) {
        auto it = shown_.find(window);
        if (it != shown_.end() && it->second.window && IsWindowVisible(window))
            present_one(window, it->second);
    }
}

// Copies the damaged part of the picture to the window's surface, with the caret laid over it, and
// asks SDL to show just that rectangle. The picture itself is never altered.
void SdlBackend::present_one(HWND window, Shown& shown)
{
    const PixelBuffer* picture = window_surface(window);
    if (!picture || picture->is_empty())
        return;
    // The surface is fetched on each call because SDL replaces it when the window changes size; an
    // old pointer must not be kept.
    SDL_Surface* surface = SDL_GetWindowSurface(shown.window);
    if (!surface)
        return;
    RECT dirty = take_window_surface_dirty(window);
    // Grows the damage to one rectangle covering both. Joining (0,0,10,10) with (50,0,52,16) gives
    // (0,0,52,16), so pixels between them are copied too.
    auto add = [&dirty](const RECT& r) {
        if (IsRectEmpty(&r))
            return;
        if (IsRectEmpty(&dirty))
            dirty = r;
        else
            UnionRect(&dirty, &dirty, &r);
    };
    // The caret lies over the picture: where it was and where it is now.
    const std::optional<CaretOverlay> caret = CaretOverlayOn(window);
    const RECT caret_now = caret ? caret->area : RECT{0, 0, 0, 0};
    // A caret that moved, appeared or vanished damages both places. Redrawing the old one from the
    // picture without the mask is what erases it.
    if (!EqualRect(&caret_now, &shown.caret)) {
        add(shown.caret);
        add(caret_now);
    }
    // A surface of another size does not hold what was shown before, so the damage alone would
    // leave the rest undefined.
    if (shown.whole || shown.width != surface->w || shown.height != surface->h)
        dirty = RECT{0, 0, picture->width(), picture->height()};
    // During a resize the picture and the surface can differ in size. Clipping to the smaller of
    // each dimension keeps the row copies inside both buffers.
    const RECT bounds{0, 0, std::min(surface->w, picture->width()), std::min(surface->h, picture->height())};
    if (!IntersectRect(&dirty, &dirty, &bounds))
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    const int width = dirty.right - dirty.left;
    const Uint32 format = surface->format->format;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int y = dirty.top; y < dirty.bottom; ++y) {
        // The row is copied out first so that the caret's XOR changes only this copy. A mask of
        // 0x00FFFFFF over a white pixel, 0x00FFFFFF, shows black, and the stored pixel stays
        // white.
        std::copy(picture->row(y) + dirty.left, picture->row(y) + dirty.right, row.begin());
        if (caret && y >= caret->area.top && y < caret->area.bottom)
            for (int x = std::max(dirty.left, caret->area.left); x < std::min(dirty.right, caret->area.right);
                 ++x)
                row[x - dirty.left] ^= caret->mask;
        // The pitch counts bytes and may exceed the visible width, so the row is found with a byte
        // pointer before the cast to pixels.
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              std::size_t(y) * surface->pitch) +
                    dirty.left;
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            // The top byte is set so the pixel is opaque where the surface has alpha; without
            // alpha that byte is ignored.
            for (int x = 0; x < width; ++x)
                out[x] = row[x] | 0xFF000000u;
        } else {
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, row.data(), width * 4, format, out,
                              surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    const SDL_Rect changed{dirty.left, dirty.top, width, dirty.bottom - dirty.top};
    SDL_UpdateWindowSurfaceRects(shown.window, &changed, 1);
    presented_pixels_ += static_cast<std::uint64_t>(width) * (dirty.bottom - dirty.top);
    // These are recorded only once the picture has been shown. An early return above leaves the
    // full-repaint flag and the old caret place standing for the next present().
    shown.whole = false;
    shown.width = surface->w;
    shown.height = surface->h;
    shown.caret = caret_now;
}

// The null from a failed Create() is passed on, so the caller must be ready to run without a
// display backend.
std::unique_ptr<Backend> MakeDisplayBackend()
{
    std::string error;
    auto backend = SdlBackend::Create(&error);
    if (!backend)
        std::fprintf(stderr, "VORLAN III: no display (%s); windows are kept in memory only.\n",
                     error.c_str());
    return backend;
}

} // namespace platform
