// input.cpp: the input queue, the key-state tables, and the turning of raw
// mouse and key events into messages: capture, hit testing, activation by
// click, WM_SETCURSOR, double clicks, and WM_CHAR from key messages.
#include "platform/input.h"

#include "platform/backend.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Turns raw mouse and key events into window messages in two stages. The Inject functions update
// the cursor and the immediate key table, then queue a timestamped event. TakeInput later walks
// that queue, converts each event against the windows, focus and capture as they are at that
// moment, filters it, and on removal updates the second key table and runs click effects.
// TranslateMessage reads that second table, so characters follow the keys as the program has taken
// them, not as they are physically held. Both stages share the kernel state.
bool is_down(const BYTE* state, int vk) { return (state[vk & 0xFF] & 0x80) != 0; }

// Sets a key's down bit; a press flips its toggle bit. The left and right
// modifier keys keep their common key in step.
void set_key(BYTE* state, int vk, bool down)
{
    // The toggle bit flips on the change from up to down, so repeats of a held key leave it alone.
    // The order matters: the old down bit must be read before it is overwritten.
    auto set_one = [state](int key, bool pressed) {
        BYTE& s = state[key & 0xFF];
        if (pressed && !(s & 0x80))
            s ^= 0x01;
        s = static_cast<BYTE>(pressed ? (s | 0x80) : (s & ~0x80));
    };
    set_one(vk, down);
    // A common key such as VK_SHIFT is mirrored onto its left key. A left or right key sets the
    // common key to the OR of both, so releasing left Shift while right Shift is held keeps
    // VK_SHIFT down.
    auto pair = [&](int common, int left, int right) {
        if (vk == common)
            set_one(left, down);
        else if (vk == left || vk == right)
            set_one(common, is_down(state, left) || is_down(state, right));
    };
    pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    pair(VK_MENU, VK_LMENU, VK_RMENU);
}

// Builds the MK_ flags from whichever key table is passed in. Queued events use the immediate
// table, so the flags describe the moment of the event and not the moment the message is taken.
WPARAM mouse_keys(const BYTE* state)
{
    WPARAM keys = 0;
    if (is_down(state, VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (is_down(state, VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (is_down(state, VK_MBUTTON))
        keys |= MK_MBUTTON;
    if (is_down(state, VK_SHIFT))
        keys |= MK_SHIFT;
    if (is_down(state, VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

// The result serves both as an index into the key tables and as the button number of the queued
// event. A value outside the enumeration counts as the left button.
int button_key(MouseButton button)
{
    switch (button) {
        case MouseButton::Left: return VK_LBUTTON;
        case MouseButton::Right: return VK_RBUTTON;
        case MouseButton::Middle: return VK_MBUTTON;
    }
    return VK_LBUTTON;
}

// The client message of a button event: down, up or double click.
UINT button_message(int vk, bool down, bool double_click)
{
    // Each button's three messages are consecutive: down, up, double click. For the left button
    // that is 0x201, 0x202 and 0x203, hence base + 1 for a release and base + 2 for a double
    // click.
    const UINT base = vk == VK_LBUTTON ? WM_LBUTTONDOWN : vk == VK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    return down ? (double_click ? base + 2 : base) : base + 1;
}

// An event as convert makes it, with what apply_mouse_effects needs besides the message: the
// window, the hit-test code and whether the press was a double click. Key events leave hit and
// double_click at their defaults.
struct Converted {
    MSG msg{};
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    bool double_click = false;
};

bool is_double_click(const InputEvent& event, HWND target)
{
    const KernelState& kernel = Kernel();
    Window* w = FindOrdinaryWindow(target);
    // Windows whose class lacks CS_DBLCLKS get a second plain press instead of a double click.
    if (!w || !(w->window_class->style & CS_DBLCLKS))
        return false;
    // Window, button, time and place must all fit the remembered click. The time limit is
    // inclusive: after a click at 1000, a press at 1500 still counts and one at 1501 does not. The
    // system metrics give a whole width and height, so half is allowed on each side.
    return kernel.last_click_window == target && kernel.last_click_button == event.button &&
           event.time - kernel.last_click_time <= GetDoubleClickTime() &&
           std::abs(event.point.x - kernel.last_click_point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(event.point.y - kernel.last_click_point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

// The window under a screen point below `above`: a later sibling that holds
// the point (and its deepest child there), else the parent.
HWND window_below(HWND above, POINT screen)
{
    Window* w = FindOrdinaryWindow(above);
    // A top-level window has no siblings to fall through to here, so the mouse input is dropped by
    // the caller.
    if (!w || !(w->style & WS_CHILD))
        return nullptr;
    Window* parent = FindOrdinaryWindow(w->parent);
    if (!parent)
        return nullptr;
    POINT local = screen;
    ScreenToClient(parent->handle, &local);
    // The search begins just after `above` in the parent's child list. If `above` is not in that
    // list, no sibling is looked at and the parent is the answer.
    const std::vector<HWND> siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), above);
    for (it = it == siblings.end() ? it : it + 1; it != siblings.end(); ++it) {
        Window* s = FindOrdinaryWindow(*it);
        if (!s || !(s->style & WS_VISIBLE) || (s->style & WS_DISABLED) || !PtInRect(&s->rect, local))
            continue;
        HWND found = *it;
        // Goes down one level a turn until a window has no visible, enabled child at the point.
        // The point is converted from screen coordinates anew for each level.
        for (;;) {
            POINT inner = screen;
            ScreenToClient(found, &inner);
            HWND child = ChildWindowFromPointEx(found, inner, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
            if (!child || child == found)
                return found;
            found = child;
        }
    }
    return parent->handle;
}

// Finds the window and message for a mouse event, or nothing when no window can take it. It sends
// WM_NCHITTEST, so window code runs here even when TakeInput is only peeking.
std::optional<Converted> convert_mouse(const InputEvent& event)
{
    KernelState& kernel = Kernel();
    Converted c;
    const POINT pt = event.point;
    if (event.kind == InputEvent::Kind::MouseWheel) {
        // The wheel turns the focus window's contents, not the one under the mouse.
        c.target = kernel.focus ? kernel.focus : kernel.active;
        if (!c.target)
            return std::nullopt;
        const WPARAM keys = event.mouse_keys;
        // A wheel message carries the screen position, the held keys in the low word and the delta
        // in the high word of wParam.
        c.msg = MSG{c.target,
                    event.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                    MAKEWPARAM(static_cast<int>(keys), event.wheel_delta),
                    MAKELPARAM(pt.x, pt.y),
                    event.time,
                    pt};
        return c;
    }
    if (kernel.capture) {
        // The capturing window gets every mouse message, wherever the mouse is.
        c.target = kernel.capture;
        // Captured input counts as client input, so the capturing window gets client coordinates,
        // which may be negative or beyond its size.
        c.hit = HTCLIENT;
    } else {
        c.target = WindowFromPoint(pt);
        // Disabling a top-level window, as a modal dialog does to its owner, stops mouse input for
        // everything inside it.
        if (!c.target || !IsWindowEnabled(RootWindow(c.target)))
            return std::nullopt;
        c.hit = SendMessage(c.target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        // A window that calls itself transparent there (a group box's inside)
        // passes the mouse to the window below it.
        for (int depth = 0; c.hit == HTTRANSPARENT && depth < 16; ++depth) {
            c.target = window_below(c.target, pt);
            if (!c.target)
                return std::nullopt;
            c.hit = SendMessage(c.target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        }
        // The hit tests ran window code, so the target may be gone by now. The depth limit can
        // also end the loop with a window that still answers HTTRANSPARENT.
        if (!FindOrdinaryWindow(c.target) || c.hit == HTNOWHERE || c.hit == HTERROR || c.hit == HTTRANSPARENT)
            return std::nullopt;
    }
    UINT message = WM_MOUSEMOVE;
    if (event.kind == InputEvent::Kind::MouseButton) {
        // Double clicks are recognised in the client area; a second press on a caption or border
        // stays a plain press.
        c.double_click = event.down && c.hit == HTCLIENT && is_double_click(event, c.target);
        message = button_message(event.button, event.down, c.double_click);
    }
    if (c.hit == HTCLIENT) {
        POINT local = pt;
        ScreenToClient(c.target, &local);
        c.msg = MSG{c.target, message, event.mouse_keys, MAKELPARAM(local.x, local.y), event.time, pt};
    } else {
        // The non-client messages lie in the same order as the client ones, so a fixed shift maps
        // them: 0x201 becomes 0x0A1. They carry the hit code in wParam and the position in screen
        // coordinates.
        c.msg = MSG{c.target,
                    message - WM_MOUSEMOVE + WM_NCMOUSEMOVE,
                    static_cast<WPARAM>(c.hit),
                    MAKELPARAM(pt.x, pt.y),
                    event.time,
                    pt};
    }
    return c;
}

std::optional<Converted> convert_key(const InputEvent& event)
{
    KernelState& kernel = Kernel();
    Converted c;
    // The modifiers as they were when the key arrived, not as they are now:
    // Alt+F typed before the loop runs is still Alt+F.
    const bool alt = event.alt || event.button == VK_MENU;
    const bool control = event.control;
    // Ctrl with Alt does not make a system key, so such combinations arrive as WM_KEYDOWN. F10 is
    // a system key even without Alt.
    bool system = (alt && !control) || event.button == VK_F10;
    c.target = kernel.focus;
    if (!c.target) {
        // With no focus the active window hears the keys as system keys.
        c.target = kernel.active;
        system = true;
    }
    if (!c.target)
        return std::nullopt;
    UINT message = event.down ? WM_KEYDOWN : WM_KEYUP;
    // The system messages keep the order of the plain ones, so one offset serves for press and
    // release.
    if (system)
        message += WM_SYSKEYDOWN - WM_KEYDOWN;
    // The low word is a repeat count of 1. Bit 29 says Alt is held, bit 30 that the key was
    // already down, and bit 31 that it is being released; a release sets both 30 and 31.
    LPARAM lparam = 1;
    if (alt)
        lparam |= LPARAM{1} << 29;
    if (event.repeat || !event.down)
        lparam |= LPARAM{1} << 30;
    if (!event.down)
        lparam |= LPARAM{1} << 31;
    c.msg = MSG{c.target, message, static_cast<WPARAM>(event.button), lparam, event.time, kernel.cursor};
    return c;
}

// The result holds for this moment only: focus, capture and windows can change while an event
// waits, so TakeInput converts an event again each time it looks at it.
std::optional<Converted> convert(const InputEvent& event)
{
    return event.kind == InputEvent::Kind::Key ? convert_key(event) : convert_mouse(event);
}

// What taking a mouse message does before the window sees it: a click in an
// inactive window activates it (unless the window says not to, or to eat the
// click), and the window under the mouse sets the cursor. False when the
// click is eaten.
bool apply_mouse_effects(const InputEvent& event, const Converted& c)
{
    KernelState& kernel = Kernel();
    // Just a press activates windows and counts towards double clicks; moves and releases go
    // straight to the cursor step.
    const bool button_down = event.kind == InputEvent::Kind::MouseButton && event.down;
    if (button_down) {
        if (c.hit == HTCLIENT) {
            if (c.double_click) {
                // A finished double click is forgotten, so a third quick press starts a new click
                // instead of making another double click.
                kernel.last_click_window = nullptr;
            } else {
                kernel.last_click_window = c.target;
                kernel.last_click_button = event.button;
                kernel.last_click_time = event.time;
                kernel.last_click_point = event.point;
            }
        }
        // Activation concerns the top-level window, but the question goes to the window that was
        // hit. During a capture nothing is activated.
        const HWND root = RootWindow(c.target);
        Window* r = FindOrdinaryWindow(root);
        if (!kernel.capture && r && root != kernel.active && !(r->ex_style & WS_EX_NOACTIVATE)) {
            const LRESULT answer =
                SendMessage(c.target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                            MAKELPARAM(static_cast<int>(c.hit), static_cast<int>(c.msg.message)));
            if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT)
                ActivateWindow(root, WA_CLICKACTIVE);
            // The two eating answers differ in whether the window was activated above; in both the
            // press never reaches the program's loop.
            if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
                return false;
        }
        // A press inside a document window of an MDI client activates that document.
        for (Window* w = FindOrdinaryWindow(c.target); !kernel.capture && w && (w->style & WS_CHILD);) {
            // The parent is read before the message is sent, since the handler may destroy this
            // window and make w unusable.
            const HWND parent = w->parent;
            if (w->ex_style & WS_EX_MDICHILD)
                SendMessage(w->handle, WM_CHILDACTIVATE, 0, 0);
            w = FindOrdinaryWindow(parent);
        }
        // Activation handlers may have destroyed the target, and then there is nobody to deliver
        // the press to.
        if (!FindOrdinaryWindow(c.target))
            return false;
    }
    if (!kernel.capture && event.kind != InputEvent::Kind::MouseWheel && FindOrdinaryWindow(c.target))
        SendMessage(c.target, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.target),
                    MAKELPARAM(static_cast<int>(c.hit), static_cast<int>(c.msg.message)));
    return FindOrdinaryWindow(c.target) != nullptr;
}

// A mouse event of `kind` at `screen` (where the cursor now is), with the
// mouse keys held as it happens.
InputEvent mouse_event(InputEvent::Kind kind, POINT screen)
{
    InputEvent event;
    event.kind = kind;
    event.point = screen;
    event.mouse_keys = mouse_keys(Kernel().async_key_state);
    return event;
}

// Stamps the event and queues it. A move replaces just the last entry, so moves on either side of
// a press stay apart: move, press, move, move leaves three events.
void push_event(InputEvent event)
{
    KernelState& kernel = Kernel();
    event.time = GetTickCount();
    // Moves not yet taken merge into the latest, as on Windows.
    if (event.kind == InputEvent::Kind::MouseMove && !kernel.input.empty() &&
        kernel.input.back().kind == InputEvent::Kind::MouseMove)
        kernel.input.back() = event;
    else
        kernel.input.push_back(event);
}

// A position held inside ClipCursor's rectangle.
POINT clipped_to_cursor_clip(POINT p)
{
    const std::optional<RECT>& clip = Kernel().cursor_clip;
    if (!clip)
        return p;
    // The right and bottom edges are outside the rectangle: with left 10 and right 20, x = 25
    // becomes 19. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    return POINT{std::clamp<LONG>(p.x, clip->left, std::max(clip->left, clip->right - 1)),
                 std::clamp<LONG>(p.y, clip->top, std::max(clip->top, clip->bottom - 1))};
}

} // namespace

// The position is clipped first, so the kernel, the backend and the queued event agree on it. The
// event is queued last.
void InjectMouseMove(POINT screen)
{
    screen = clipped_to_cursor_clip(screen);
    Kernel().cursor = screen;
    CurrentBackend().cursor_moved(screen);
    push_event(mouse_event(InputEvent::Kind::MouseMove, screen));
}

// The immediate key table is changed before the event is built, so a press of the left button
// carries MK_LBUTTON and its release does not.
void InjectMouseButton(MouseButton button, bool down, POINT screen)
{
    screen = clipped_to_cursor_clip(screen);
    KernelState& kernel = Kernel();
    kernel.cursor = screen;
    const int vk = button_key(button);
    set_key(kernel.async_key_state, vk, down);
    InputEvent event = mouse_event(InputEvent::Kind::MouseButton, screen);
    event.button = vk;
    event.down = down;
    push_event(event);
}

// The delta travels unscaled. The position moves the cursor and is reported in the message, but
// convert_mouse chooses the receiver by focus.
void InjectMouseWheel(int delta, bool horizontal, POINT screen)
{
    screen = clipped_to_cursor_clip(screen);
    Kernel().cursor = screen;
    InputEvent event = mouse_event(InputEvent::Kind::MouseWheel, screen);
    event.wheel_delta = delta;
    event.horizontal = horizontal;
    push_event(event);
}

void InjectKey(int virtual_key, bool down)
{
    KernelState& kernel = Kernel();
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.button = virtual_key & 0xFF;
    event.down = down;
    // Read before set_key overwrites the table, as afterwards every press would look like a
    // repeat.
    event.repeat = down && is_down(kernel.async_key_state, virtual_key);
    set_key(kernel.async_key_state, virtual_key, down);
    // Read after set_key, so the modifier's own press counts as held and its release does not.
    // convert_key therefore tests for VK_MENU itself to keep the release of Alt a system key.
    event.alt = is_down(kernel.async_key_state, VK_MENU);
    event.control = is_down(kernel.async_key_state, VK_CONTROL);
    push_event(event);
}

namespace {
// Starts at 0, so before any press it reads as it does after a mouse press.
int& last_press_taken()
{
    static int key = 0;
    return key;
}
} // namespace

// Scans from the oldest event; i advances past events that are kept, while an erased one leaves i
// on its successor. Without remove, the matching event stays queued and its key state and click
// effects wait until it is really taken.
std::optional<MSG> TakeInput(HWND filter, UINT filter_min, UINT filter_max, bool remove)
{
    KernelState& kernel = Kernel();
    for (size_t i = 0; i < kernel.input.size();) {
        const InputEvent event = kernel.input[i];
        std::optional<Converted> c = convert(event);
        if (!c) {
            // Input that no window can take is dropped, but its key state still counts.
            if (remove || i == 0) {
                if (event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::MouseButton)
                    set_key(kernel.key_state, event.button, event.down);
                kernel.input.erase(kernel.input.begin() + static_cast<long>(i));
                continue;
            }
            ++i;
            continue;
        }
        // The filter is tested on the finished message, because window and message number are
        // unknown until the event is converted.
        if (!MessageMatches(c->msg.hwnd, c->msg.message, filter, filter_min, filter_max)) {
            ++i;
            continue;
        }
        if (!remove)
            return c->msg;
        // The event leaves the queue before its effects run, since those send messages whose
        // handlers may themselves ask for input and must not find it again. The key state is set
        // first too, so the handlers see the button as down.
        kernel.input.erase(kernel.input.begin() + static_cast<long>(i));
        if (event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::MouseButton)
            set_key(kernel.key_state, event.button, event.down);
        if ((event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::MouseButton) &&
            event.down)
            last_press_taken() = event.kind == InputEvent::Kind::Key ? event.button : 0;
        // An eaten click, or one whose window vanished, is already out of the queue, so the scan
        // goes on with the event now at i.
        if (event.kind != InputEvent::Kind::Key && !apply_mouse_effects(event, *c))
            continue;
        return c->msg;
    }
    return std::nullopt;
}

// Reports raw events, including ones that match no filter or that no window will take.
bool InputPending() { return !Kernel().input.empty(); }

int LastKeyPressTaken() { return last_press_taken(); }

int KeyToChar(int vk, bool shift, bool caps_lock, bool control)
{
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the codes 1 to 26, so Ctrl+C is 3.
        if (control)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other: either alone gives a capital, both together a
        // small letter.
        return (shift != caps_lock) ? vk : vk - 'A' + 'a';
    }
    if (vk >= '0' && vk <= '9') {
        if (control)
            return 0;
        // Indexed by the digit: Shift+2 takes entry 2, '@'.
        static constexpr char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return control ? 0 : '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return control ? '\n' : '\r';
        case VK_BACK: return control ? 127 : 8;
        case VK_TAB: return control ? 0 : '\t';
        case VK_ESCAPE: return 27;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        default: break;
    }
    struct Oem {
        int vk;
        char plain, shifted, control;
    };
    // The columns are the key, then its character plain, with Shift and with Ctrl; a 0 in the last
    // column means Ctrl gives none.
    static constexpr Oem oem[] = {
        {VK_OEM_1, ';', ':', 0},      {VK_OEM_PLUS, '=', '+', 0},   {VK_OEM_COMMA, ',', '<', 0},
        {VK_OEM_MINUS, '-', '_', 31}, {VK_OEM_PERIOD, '.', '>', 0}, {VK_OEM_2, '/', '?', 0},
        {VK_OEM_3, '`', '~', 0},      {VK_OEM_4, '[', '{', 27},     {VK_OEM_5, '\\', '|', 28},
        {VK_OEM_6, ']', '}', 29},     {VK_OEM_7, '\'', '"', 0},
    };
    for (const Oem& key : oem)
        if (key.vk == vk)
            return control ? key.control : (shift ? key.shifted : key.plain);
    return 0;
}

// Inverts KeyToChar by trying keys, without Caps Lock and Ctrl. Main-row digits come first and the
// numeric pad is not tried, so '*' gives Shift+8. A character that needs Ctrl, such as '\n', is
// not found, and then the outputs stay untouched.
bool CharToKey(char character, int* virtual_key, bool* shift)
{
    static constexpr int candidates[] = {
        VK_SPACE,     VK_RETURN,     VK_TAB,   VK_BACK,  VK_ESCAPE, VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA,
        VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4,  VK_OEM_5, VK_OEM_6,    VK_OEM_7};
    auto try_key = [&](int vk) {
        for (bool shifted : {false, true}) {
            if (KeyToChar(vk, shifted, false, false) == static_cast<unsigned char>(character)) {
                *virtual_key = vk;
                *shift = shifted;
                return true;
            }
        }
        return false;
    };
    for (int vk = '0'; vk <= '9'; ++vk)
        if (try_key(vk))
            return true;
    for (int vk = 'A'; vk <= 'Z'; ++vk)
        if (try_key(vk))
            return true;
    for (int vk : candidates)
        if (try_key(vk))
            return true;
    return false;
}

} // namespace platform

using namespace platform;

// Posts the character of a key press to the same window, as WM_CHAR or WM_SYSCHAR. Releases return
// TRUE but post nothing.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    const KernelState& kernel = Kernel();
    const bool shift = is_down(kernel.key_state, VK_SHIFT);
    const bool caps = (kernel.key_state[VK_CAPITAL] & 0x01) != 0;
    // With Alt also held, Ctrl does not turn letters into control codes: Ctrl+Alt+E yields the
    // letter.
    const bool control = is_down(kernel.key_state, VK_CONTROL) && !is_down(kernel.key_state, VK_MENU);
    const int character = KeyToChar(static_cast<int>(msg->wParam), shift, caps, control);
    if (character)
        PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                    static_cast<WPARAM>(character), msg->lParam);
    return TRUE;
}

// Reads the table that TakeInput updates, so the answer fits the message being handled. A down key
// gives a negative value; down and toggled together give 0x8001.
SHORT GetKeyState(int virtual_key)
{
    const BYTE state = Kernel().key_state[virtual_key & 0xFF];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// Reads the table changed at injection, so it can be ahead of GetKeyState while events wait in the
// queue. No toggle bit is returned.
SHORT GetAsyncKeyState(int virtual_key)
{
    return static_cast<SHORT>((Kernel().async_key_state[virtual_key & 0xFF] & 0x80) ? 0x8000 : 0);
}

// The buffer must have room for 256 bytes; they come from the same table that GetKeyState reads.
BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    std::memcpy(state, Kernel().key_state, 256);
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = Kernel().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Moving the pointer is input like any other: the window under it hears of it.
    InjectMouseMove(POINT{x, y});
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    KernelState& kernel = Kernel();
    const HCURSOR old = kernel.cursor_shown;
    // The backend hears of real changes only, so setting the same cursor on every mouse move costs
    // nothing there.
    if (cursor != old) {
        kernel.cursor_shown = cursor;
        CurrentBackend().cursor_changed(cursor);
    }
    return old;
}

HCURSOR GetCursor() { return Kernel().cursor_shown; }

BOOL ClipCursor(const RECT* rect)
{
    KernelState& kernel = Kernel();
    if (!rect) {
        kernel.cursor_clip.reset();
    } else {
        // Corners may come in any order; they are sorted before the intersection.
        RECT r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
               std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
        // Held inside the screen, as the pointer is.
        const RECT screen = CurrentBackend().screen_rect();
        // A rectangle wholly off the screen shrinks to the one pixel at the screen's top left, so
        // the stored clip is never empty.
        if (!IntersectRect(&r, &r, &screen))
            r = RECT{screen.left, screen.top, screen.left + 1, screen.top + 1};
        // Must be stored before the next step, since clipped_to_cursor_clip reads the stored clip.
        kernel.cursor_clip = r;
        // The cursor moves inside at once.
        const POINT inside = clipped_to_cursor_clip(kernel.cursor);
        if (inside.x != kernel.cursor.x || inside.y != kernel.cursor.y)
            InjectMouseMove(inside);
    }
    CurrentBackend().cursor_clip_changed(kernel.cursor_clip);
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    if (!rect)
        return FALSE;
    // Without a clip the cursor may go anywhere on the screen.
    *rect = Kernel().cursor_clip.value_or(CurrentBackend().screen_rect());
    return TRUE;
}

// In milliseconds, compared in is_double_click with the GetTickCount stamps that push_event puts
// on events.
UINT GetDoubleClickTime() { return 500; }
