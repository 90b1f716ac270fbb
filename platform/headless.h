// headless.h: the backend without a display, for tests and VORLAN_HEADLESS=1.
// It keeps a virtual clock that only moves when told, takes input injected
// through the same path as real input, reports when the program's loop would
// block, answers modal loops from a script, and shows the window tree.
#pragma once

#include "platform/backend.h"
#include "platform/input.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// One window as the inspection sees it.
struct WindowInfo {
    HWND handle = nullptr;
    HWND parent = nullptr; // nullptr for top-level windows
    HWND owner = nullptr;
    int depth = 0; // 0 for top-level windows
    std::string class_name;
    int id = 0;
    std::string text;
    DWORD style = 0;
    DWORD ex_style = 0;
    RECT rect{}; // on the screen
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    bool captured = false;
    bool active = false;
};

// Which modal window a scripted answer is for: by dialog template, by title,
// or (both empty) the next one whatever it is.
struct ModalMatch {
    int template_id = 0;
    std::string title;
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    // Backend.
    ULONGLONG now_ms() override { return clock_; }
    bool wait_for_events(std::optional<ULONGLONG> deadline) override;
    void loop_would_block() override;
    RECT screen_rect() override { return screen_; }
    bool modal_loop_starting(HWND window, int template_id) override;
    void modal_loop_stuck(HWND window) override;

    // The clock. advance moves it to each timer due on the way in turn and
    // runs the queue at each, so due timers fire in order; then to the end.
    void advance(ULONGLONG milliseconds);
    void set_clock(ULONGLONG milliseconds) { clock_ = milliseconds; }
    void set_screen(RECT screen) { screen_ = screen; }

    // Dispatches everything the queue holds now (posted, input, paint, due
    // timers) as the program's loop would, until it is empty. Returns the
    // number of messages dispatched; a WM_QUIT stops it and stays pending.
    int pump();
    bool quit_pending() const;

    // Input, in screen coordinates or in a window's client coordinates. It
    // waits in the input queue until the loop (or pump) takes it.
    void mouse_move(POINT screen);
    void mouse_button(MouseButton button, bool down, POINT screen);
    void click(HWND window, POINT client, MouseButton button = MouseButton::Left);
    void double_click(HWND window, POINT client);
    void wheel(HWND window, POINT client, int delta, bool horizontal = false);
    void key(int virtual_key, bool down) { InjectKey(virtual_key, down); }
    void press_key(int virtual_key);
    // Presses the keys that type the text (with Shift where needed).
    void type_text(const std::string& text);
    static POINT to_screen(HWND window, POINT client);

    // The report. A Peek that found nothing or a GetMessage that would wait
    // counts as "the loop would block".
    int would_block_count() const { return would_block_count_; }
    bool loop_would_block_now() const { return would_block_now_; }
    void clear_would_block() { would_block_now_ = false; }
    const std::vector<std::string>& failures() const { return failures_; }
    void clear_failures() { failures_.clear(); }
    // Called with the text of each failure (an unexpected modal window, a
    // modal loop or GetMessage that nothing would end); tests make it fail
    // the test. The failure is also kept in failures().
    void set_failure_handler(std::function<void(const std::string&)> handler)
    {
        failure_handler_ = std::move(handler);
    }

    // When set, a GetMessage or modal loop with nothing to do calls this
    // instead of failing (it may inject input, post messages or advance the
    // clock). When clear and auto_advance is on, the clock jumps to the next
    // timer due.
    void set_idle_handler(std::function<void()> handler) { idle_handler_ = std::move(handler); }
    void set_auto_advance(bool on) { auto_advance_ = on; }
    // For the program run without a display (not for tests): a modal window
    // no answer is scripted for is answered as the Enter key would answer a
    // dialog (WM_COMMAND IDOK, behind what is already queued for it), and a
    // modal loop nothing ends ends quietly.
    void set_answer_unscripted_modals(bool on) { answer_unscripted_modals_ = on; }

    // Scripted answers for modal loops: when a modal window matching the
    // entry opens, the action runs (with the window) inside its loop. Each
    // answer is used once, in the order given. A modal window with no answer
    // is a failure, and its loop ends at once with -1.
    void expect_modal(ModalMatch match, std::function<void(HWND)> action);
    std::size_t pending_modal_answers() const { return modal_answers_.size(); }

    // Inspection.
    static std::vector<WindowInfo> window_tree();
    static WindowInfo info(HWND window);
    // The first window (depth first) with the class (if given) and text (if given).
    static HWND find_window(const std::string& class_name, const std::string& text = {});
    // One line a window, indented by depth: class, id, text, style, rect, states.
    static std::string describe_tree();
    static std::size_t live_handles();
    static std::size_t timer_count();

private:
    void fail(const std::string& text);

    ULONGLONG clock_ = 0x10000;
    RECT screen_{0, 0, 1024, 768};
    int would_block_count_ = 0;
    bool would_block_now_ = false;
    int idle_calls_without_progress_ = 0;
    bool auto_advance_ = false;
    bool answer_unscripted_modals_ = false;
    std::vector<std::string> failures_;
    std::function<void(const std::string&)> failure_handler_;
    std::function<void()> idle_handler_;
    struct ModalAnswer {
        ModalMatch match;
        std::function<void(HWND)> action;
    };
    std::deque<ModalAnswer> modal_answers_;
};

// The installed backend when it is the headless one, else nullptr.
HeadlessBackend* Headless();
// Clears every process-wide table of the layer (windows, classes, timers,
// messages and input state; device contexts and drawing objects; the caret;
// menus and cursors the program made; system colours; private fonts and
// the font cache; the clipboard; memory blocks) and installs a fresh
// headless backend; for the start of each test, so that no test depends on
// what ran before it.
HeadlessBackend& StartHeadless();

} // namespace platform
