// window_kernel.h: the records behind window handles and the kernel's state,
// shared by the files that implement the window functions. Not for program
// code: it uses the Windows-shaped calls of platform/window.h.
//
// Lifetime rule: a window procedure may destroy any window, so code that calls
// out (SendMessage, a window procedure) looks a window up again by its handle
// afterwards instead of keeping the record.
#pragma once

#include "platform/region.h"
#include "platform/window.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LONG_PTR menu_name = 0; // a numeric resource name, or a pointer into menu_name_text
    std::string menu_name_text;
    std::vector<BYTE> extra; // class extra bytes
    int window_extra = 0;    // window extra bytes, rounded up to whole pointers
    int window_count = 0;
};

struct Window {
    HWND handle = nullptr;
    WindowClass* window_class = nullptr;
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;      // the desktop for top-level windows
    HWND owner = nullptr;       // top-level windows only
    std::vector<HWND> children; // z-order, topmost first
    LONG_PTR id = 0;            // child windows: the control id
    HMENU menu = nullptr;       // top-level windows: the menu bar
    HINSTANCE instance = nullptr;
    LONG_PTR user_data = 0;
    std::vector<BYTE> extra;    // window extra bytes
    WORD ui_state = 0;          // UISF_ flags: the keyboard cues it hides
    HICON big_icon = nullptr;   // WM_SETICON: shown in the caption and a maximised
    HICON small_icon = nullptr; // document's box in its frame's menu bar
    RECT rect{};                // window rectangle in the parent's client coordinates
    RECT client{};              // client rectangle, same coordinates
    RECT normal_rect{};         // the rectangle to restore after minimise or maximise
    Region update;              // update region, client coordinates
    bool erase_pending = false;
    bool internal_paint = false;
    bool destroying = false;
    bool is_desktop = false;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    ULONGLONG due = 0;
    std::uint64_t order = 0; // creation order, for timers due at the same moment
};

// A raw input event as it waits in the input queue. Which window it goes to,
// and as what message, is decided when it is taken, as on Windows.
struct InputEvent {
    enum class Kind { MouseMove, MouseButton, MouseWheel, Key } kind = Kind::MouseMove;
    POINT point{};  // screen position of the mouse
    int button = 0; // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON; or the virtual key
    bool down = false;
    bool repeat = false; // key already down (auto-repeat)
    int wheel_delta = 0;
    bool horizontal = false;
    WPARAM mouse_keys = 0; // MK_ flags at the time of the event
    bool alt = false;      // Alt and Ctrl held when the event arrived
    bool control = false;
    DWORD time = 0;
};

struct KernelState {
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM next_atom = 0xC000;
    HWND desktop = nullptr;
    std::unique_ptr<Window> desktop_record; // the desktop lives as long as the process
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    std::vector<Timer> timers;
    std::uint64_t next_timer_order = 0;
    UINT_PTR next_windowless_timer = 0x7FF0;
    bool quit_posted = false;
    int quit_code = 0;
    BYTE key_state[256]{};       // as of the last message taken from the queue
    BYTE async_key_state[256]{}; // as the input arrived
    POINT cursor{};
    std::optional<RECT> cursor_clip; // ClipCursor's rectangle, screen coordinates
    HCURSOR cursor_shown = nullptr;
    DWORD message_time = 0;
    POINT message_point{};
    // Double-click detection: the last button press.
    HWND last_click_window = nullptr;
    int last_click_button = 0;
    DWORD last_click_time = 0;
    POINT last_click_point{};
    int default_position_count = 0;
};

KernelState& Kernel();

// The record behind a handle (nullptr for a stale or foreign handle).
Window* FindWindowRecord(HWND window);
// Like FindWindowRecord but also refuses the desktop window.
Window* FindOrdinaryWindow(HWND window);
WindowClass* FindClass(LPCSTR class_name, HINSTANCE instance);
// Bounded reads and writes of class and window extra bytes; false when the
// index and size do not fit.
bool ReadExtraBytes(const std::vector<BYTE>& bytes, int index, void* value, int size);
bool WriteExtraBytes(std::vector<BYTE>& bytes, int index, const void* value, int size);

// Geometry helpers.
POINT ClientOriginOnScreen(const Window& window);
RECT WindowRectOnScreen(const Window& window);
// The client rectangle that the default non-client area leaves inside a window
// rectangle of that style.
RECT DefaultClientRect(const RECT& window_rect, DWORD style, DWORD ex_style, bool has_menu);
bool IsTopLevel(const Window& window);
// The top-level window that holds the window (itself when it is top-level).
HWND RootWindow(HWND window);
bool IsVisibleOnScreen(HWND window);
bool IsInSubtree(HWND window, HWND root);
// Child windows first-to-last in z-order, then each one's own, depth first.
std::vector<HWND> Descendants(HWND window);

// Painting: invalidates part of a window (client coordinates; nullptr for
// the whole client area), with children when the rules say so.
void InvalidateWindowArea(HWND window, const RECT* rect, bool erase, bool children);
void InvalidateWindowRegion(HWND window, const Region* region, bool erase, bool children);
// Takes part of a window's update region away (nullptr: all of it).
void ValidateWindowRegion(HWND window, const Region* region);
// The first visible window whose update region is not empty, within the filter.
HWND FindWindowToPaint(HWND filter);

// Timers.
void KillWindowTimers(HWND window);
// The next time a timer falls due, if any.
std::optional<ULONGLONG> NextTimerDue();

// Activation and focus helpers used by show and destroy.
void ActivateWindow(HWND window, WORD how);
void ActivateSomeOtherWindow(HWND leaving);

// Sends WM_PARENTNOTIFY up the ancestors of a child window.
void NotifyParents(HWND child, UINT event);

// Clears every window, class, timer, queued message and input state, for a
// fresh start in tests; the desktop window stays.
void ResetWindowKernel();

} // namespace platform
