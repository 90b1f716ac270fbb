// sdl_events.cpp: SDL's events as our input. Mouse positions become screen
// positions through our own record of where each window stands; keys become
// virtual keys (their characters come from TranslateMessage, as on Windows);
// wheel notches become multiples of WHEEL_DELTA; window events become
// invalidation, moves, sizes, activation and close requests.
#include "platform/sdl_backend.h"

#include "platform/input.h"
#include "platform/window_kernel.h"

#include <SDL2/SDL.h>

namespace platform {
namespace {
// Feeds desktop input and window changes into the window kernel. The backend's polling and waiting
// pass events to handle(), which injects mouse and key input, posts WM_CHAR for accented letters
// and hands window events to handle_window_event(). VirtualKeyFromSdl() works out contiguous key
// ranges by arithmetic and leaves the rest to the table here, where 0 means the key is dropped.
// Mouse events go through to_screen() first, because SDL reports positions relative to a window.
int vk_of_named(SDL_Keycode key)
{
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_END: return VK_END;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_UP: return VK_UP;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        // Keypad 0 stands alone because SDL numbers it after keypad 9; 1 to 9 are handled as a
        // range in VirtualKeyFromSdl().
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_APPLICATION: return VK_APPS;
        case SDLK_HELP: return VK_HELP;
        // Either Shift, Ctrl or Alt is the one key Windows programs see; the
        // kernel keeps the left and right states beside it.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_LGUI: return VK_LWIN;
        case SDLK_RGUI: return VK_RWIN;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

// The next code point of UTF-8 text, or -1 for a broken sequence.
long next_code_point(const unsigned char*& p)
{
    // The caller must not be at the terminating zero, since one byte is always consumed. That also
    // guarantees progress through the text.
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    // The lead byte tells how many bytes follow. A byte from 0x80 to 0xBF can only continue a
    // sequence, so in this place it is an error.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return -1;
    // The mask keeps the lead byte's payload bits: five for one following byte, four for two,
    // three for three. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9, the letter é.
    long value = c & (0x3F >> extra);
    while (extra-- > 0) {
        // The terminating zero fails this test too, so a sequence cut short at the end of the text
        // never reads past it.
        if ((*p & 0xC0) != 0x80)
            return -1;
        value = (value << 6) | (*p++ & 0x3F);
    }
    return value;
}
} // namespace

int VirtualKeyFromSdl(int sdl_keycode)
{
    const SDL_Keycode key = sdl_keycode;
    // SDL's letter codes are lower-case characters, while virtual keys for letters are the
    // upper-case ones: SDLK_c becomes 'C', with or without Shift.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    // Keypad 7 lies 6 after keypad 1, so it gives VK_NUMPAD0 + 1 + 6, which is VK_NUMPAD7.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    return vk_of_named(key);
}

POINT SdlBackend::to_screen(std::uint32_t sdl_window_id, int x, int y) const
{
    // With the window recorded at left 200, top 100, a mouse at (15, 40) becomes (215, 140).
    if (HWND window = window_of(sdl_window_id)) {
        RECT r{};
        GetWindowRect(window, &r);
        return {r.left + x, r.top + y};
    }
    // For an SDL window not in shown_, SDL's own position is used. If SDL does not know the id
    // either, the offset stays 0 and the coordinates pass unchanged.
    int wx = 0, wy = 0;
    if (SDL_Window* sw = SDL_GetWindowFromID(sdl_window_id))
        SDL_GetWindowPosition(sw, &wx, &wy);
    return {wx + x, wy + y};
}

// Event types not listed, SDL_QUIT among them, are ignored; closing arrives per window as
// SDL_WINDOWEVENT_CLOSE.
void SdlBackend::handle(const SDL_Event& e)
{
    switch (e.type) {
        case SDL_MOUSEMOTION: InjectMouseMove(to_screen(e.motion.windowID, e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseButton button = MouseButton::Left;
            // Left is the starting value, so the last test only filters: its break leaves the
            // whole switch and drops extra buttons such as back and forward.
            if (e.button.button == SDL_BUTTON_RIGHT)
                button = MouseButton::Right;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                button = MouseButton::Middle;
            else if (e.button.button != SDL_BUTTON_LEFT)
                break;
            const POINT at = to_screen(e.button.windowID, e.button.x, e.button.y);
            // A click can arrive without a motion event before it. The move is injected first so
            // that the kernel's cursor is at the click when the button goes down or up.
            if (at.x != Kernel().cursor.x || at.y != Kernel().cursor.y)
                InjectMouseMove(at);
            InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN, at);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // With a flipped (natural scrolling) wheel SDL reports reversed amounts, and the sign
            // turns them back. A y of -2 then gives -1 * -2 * 120 = 240, two notches away from the
            // user.
            const int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            const POINT at = to_screen(e.wheel.windowID, e.wheel.mouseX, e.wheel.mouseY);
            // One notch is WHEEL_DELTA; away from the user and to the right are positive.
            if (e.wheel.y)
                InjectMouseWheel(sign * e.wheel.y * WHEEL_DELTA, false, at);
            if (e.wheel.x && HorizontalWheelMessages())
                InjectMouseWheel(sign * e.wheel.x * WHEEL_DELTA, true, at);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The repeat flag is not looked at, so a held key injects a key-down for each of SDL's
            // repeats.
            if (const int vk = VirtualKeyFromSdl(e.key.keysym.sym))
                InjectKey(vk, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT: {
            // ASCII comes from the keys through TranslateMessage; letters beyond
            // it (typed with dead keys or a national layout) come from here.
            // Latin-1 letters have the same byte in Windows-1252.
            HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
            for (auto* p = reinterpret_cast<const unsigned char*>(e.text.text); *p;) {
                const long c = next_code_point(p);
                // Codes 0x80 to 0x9F are left out because Windows-1252 gives those bytes other
                // characters. The final 1 is the message's repeat count.
                if (c >= 0xA0 && c <= 0xFF && target)
                    PostMessage(target, WM_CHAR, static_cast<WPARAM>(c), 1);
                // After a broken sequence the pointer may stand in the middle of a character, so
                // the rest of the text is dropped.
                if (c < 0)
                    break;
            }
            break;
        }
        case SDL_WINDOWEVENT: handle_window_event(e); break;
        default: break;
    }
}

void SdlBackend::handle_window_event(const SDL_Event& e)
{
    const HWND window = window_of(e.window.windowID);
    // Events for an SDL window without a record, for instance one still queued after
    // window_destroyed(), end here.
    if (!window)
        return;
    RECT r{};
    GetWindowRect(window, &r);
    switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            // The desktop lost what it showed: the window paints again, frame and all.
            if (auto it = shown_.find(window); it != shown_.end())
                it->second.whole = true;
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
            break;
        case SDL_WINDOWEVENT_MOVED:
            // A move requested by sync() comes back as this event with the position already
            // recorded. The comparison drops it, so the two sides do not keep answering each
            // other; sizes below work the same way.
            if (e.window.data1 != r.left || e.window.data2 != r.top)
                SetWindowPos(window, nullptr, e.window.data1, e.window.data2, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (e.window.data1 != r.right - r.left || e.window.data2 != r.bottom - r.top)
                SetWindowPos(window, nullptr, 0, 0, e.window.data1, e.window.data2,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        // Focus given by the desktop makes the window active unless it is disabled, as an owner is
        // behind a modal dialog, or refuses activation by style.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (GetActiveWindow() != window && IsWindowEnabled(window) &&
                !(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
                SetActiveWindow(window);
            break;
        // Closing is posted as the system command, so the window's own procedure decides whether
        // it really closes.
        case SDL_WINDOWEVENT_CLOSE: PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // IsIconic() filters out the echo of a minimize that sync() asked for. The command
            // used here minimizes without activating the window.
            if (!IsIconic(window))
                ShowWindow(window, SW_SHOWMINNOACTIVE);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (IsIconic(window))
                ShowWindow(window, SW_RESTORE);
            break;
        default: break;
    }
}

} // namespace platform
