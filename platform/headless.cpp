// headless.cpp: the backend without a display: virtual clock, input
// injection helpers, the would-block report, scripted modal answers and the
// inspection of the window tree.
#include "platform/headless.h"

#include "platform/audio_sink.h"
#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/cursors.h"
#include "platform/desktop_open.h"
#include "platform/device_context.h"
#include "platform/font_cache.h"
#include "platform/handle_table.h"
#include "platform/images.h"
#include "platform/mci.h"
#include "platform/menus.h"
#include "platform/message_queue.h"
#include "platform/modal_loop.h"
#include "platform/private_fonts.h"
#include "platform/sdl_backend.h"
#include "platform/sys_colours.h"
#include "platform/timers.h"
#include "platform/window_kernel.h"
#include "platform/window_surface.h"

#include <cstdio>

namespace platform {
namespace {
// A loop that an idle handler keeps feeding nothing would spin for ever.
constexpr int kIdleCallsWithoutProgress = 10000;
// pump counts the messages it has dispatched against this limit, so a queue that refills itself
// ends in a reported failure instead of a hang.
constexpr int kPumpLimit = 100000;

// Names a window for the failure texts. A handle with no ordinary window behind it gives an empty
// string, and a long title is cut to fit the buffer.
std::string window_label(HWND window)
{
    char text[256] = "";
    if (Window* w = FindOrdinaryWindow(window))
        std::snprintf(text, sizeof text, "\"%s\" (class %s)", w->text.c_str(), w->window_class->name.c_str());
    return text;
}
} // namespace

HeadlessBackend::HeadlessBackend() = default;

// Keeps the text before the handler runs, so failures() already holds it if the handler looks
// there or throws.
void HeadlessBackend::fail(const std::string& text)
{
    failures_.push_back(text);
    if (failure_handler_)
        failure_handler_(text);
    else
        std::fprintf(stderr, "headless: %s\n", text.c_str());
}

// Tries three ways on in a fixed order: the idle handler, the jump of the clock, then giving up.
// True sends the loop back to look again; false tells it that nothing will come.
bool HeadlessBackend::wait_for_events(std::optional<ULONGLONG> deadline)
{
    ++would_block_count_;
    would_block_now_ = true;
    // A handler that is set shuts out auto advance: each path in this block returns before the
    // deadline is looked at.
    if (idle_handler_) {
        idle_handler_();
        if (!QueueIsEmpty()) {
            idle_calls_without_progress_ = 0;
            return true;
        }
        // An empty queue is no proof of a useless call, since the handler may have moved the
        // clock. Calls 1 to 9999 in a row without a message are let through; the 10000th fails and
        // starts the count anew.
        if (++idle_calls_without_progress_ < kIdleCallsWithoutProgress)
            return true;
        idle_calls_without_progress_ = 0;
        fail("the idle handler ran " + std::to_string(kIdleCallsWithoutProgress) +
             " times without giving the loop anything to do");
        return false;
    }
    if (auto_advance_ && deadline) {
        // A deadline already past leaves the clock alone, because virtual time must not run
        // backwards here.
        if (*deadline > clock_)
            clock_ = *deadline;
        return true;
    }
    // Inside a modal loop no failure is reported here; modal_loop_stuck has its own report, which
    // names the window.
    if (ModalLoopDepth() == 0)
        fail("GetMessage would wait for ever: nothing is queued and nothing will arrive");
    return false;
}

void HeadlessBackend::loop_would_block()
{
    ++would_block_count_;
    would_block_now_ = true;
}

bool HeadlessBackend::modal_loop_starting(HWND window, int template_id)
{
    const std::string title = FindOrdinaryWindow(window) ? FindOrdinaryWindow(window)->text : std::string{};
    // The first entry that fits wins, and entries that do not fit stay for later windows. With
    // answers for template 5 and then for anything, a window from template 7 takes the second and
    // leaves the first waiting.
    for (auto it = modal_answers_.begin(); it != modal_answers_.end(); ++it) {
        const ModalMatch& m = it->match;
        const bool matches =
            (m.template_id == 0 || m.template_id == template_id) && (m.title.empty() || m.title == title);
        if (!matches)
            continue;
        // The action is moved out and its entry erased before it runs. It may open another modal
        // window or call expect_modal, and either changes the deque, which would leave the
        // iterator invalid or use this answer twice.
        auto action = std::move(it->action);
        modal_answers_.erase(it);
        // An entry with an empty action still counts as the answer: the window is expected, but
        // nothing is done to it here.
        if (action)
            action(window);
        return true;
    }
    if (answer_unscripted_modals_) {
        PostMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return true;
    }
    fail("unexpected modal window " + window_label(window) +
         (template_id ? " from template " + std::to_string(template_id) : std::string{}));
    return false;
}

void HeadlessBackend::modal_loop_stuck(HWND window)
{
    if (answer_unscripted_modals_)
        return;
    fail("modal window " + window_label(window) + " stays open: nothing the test scripted ends it");
}

int HeadlessBackend::pump()
{
    int count = 0;
    MSG msg;
    while (NextMessage(&msg, nullptr, 0, 0, true)) {
        if (msg.message == WM_QUIT) {
            // Puts the quit back with its exit code, so quit_pending still sees it and the
            // program's own loop can end on it. It is not counted as dispatched.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Must come before the dispatch: it turns key presses into character messages, without
        // which typed text would not reach the windows as WM_CHAR.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (++count >= kPumpLimit) {
            fail("the queue never empties (a WM_PAINT handler that does not validate?)");
            break;
        }
    }
    return count;
}

bool HeadlessBackend::quit_pending() const { return Kernel().quit_posted; }

void HeadlessBackend::advance(ULONGLONG milliseconds)
{
    // The end is fixed before any handler runs. From 1000, advance(100) with timers due at 1030
    // and 1090 stops at 1030, then at 1090, and finishes at 1100.
    const ULONGLONG end = clock_ + milliseconds;
    // Messages already waiting are handled at the old time, and may set or stop timers before the
    // first due time is read.
    pump();
    for (;;) {
        const auto due = NextTimerDue();
        if (!due || *due > end)
            break;
        // A timer may be overdue already; it is then run at the present time.
        if (*due > clock_)
            clock_ = *due;
        const int dispatched = pump();
        // A quit, or a due timer that the queue will not give (filtered out),
        // would hold the clock here for ever.
        const auto next = NextTimerDue();
        if (quit_pending() || (dispatched == 0 && next && *next <= clock_))
            break;
    }
    // A handler may have moved the clock beyond the end itself, so it is only ever raised here.
    // After a quit the clock still goes to the end.
    if (end > clock_)
        clock_ = end;
    pump();
}

void HeadlessBackend::mouse_move(POINT screen) { InjectMouseMove(screen); }

void HeadlessBackend::mouse_button(MouseButton button, bool down, POINT screen)
{
    InjectMouseButton(button, down, screen);
}

POINT HeadlessBackend::to_screen(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return client;
}

// The point is converted now, not when the queue is pumped, so a window that moves in between is
// clicked at its old place. The move goes first to bring the mouse there before the button.
void HeadlessBackend::click(HWND window, POINT client, MouseButton button)
{
    const POINT screen = to_screen(window, client);
    InjectMouseMove(screen);
    InjectMouseButton(button, true, screen);
    InjectMouseButton(button, false, screen);
}

// The clock is not advanced between the clicks, so no virtual time separates them.
void HeadlessBackend::double_click(HWND window, POINT client)
{
    click(window, client);
    click(window, client);
}

void HeadlessBackend::wheel(HWND window, POINT client, int delta, bool horizontal)
{
    const POINT screen = to_screen(window, client);
    InjectMouseMove(screen);
    InjectMouseWheel(delta, horizontal, screen);
}

void HeadlessBackend::press_key(int virtual_key)
{
    InjectKey(virtual_key, true);
    InjectKey(virtual_key, false);
}

void HeadlessBackend::type_text(const std::string& text)
{
    for (char c : text) {
        int vk = 0;
        bool shift = false;
        // A character without a key is reported and skipped; the rest of the text is still typed.
        if (!CharToKey(c, &vk, &shift)) {
            fail(std::string("type_text: no key types the character '") + c + "'");
            continue;
        }
        // Shift is held for one character at a time, so it never stays down for the next one or
        // after the text.
        if (shift)
            InjectKey(VK_SHIFT, true);
        press_key(vk);
        if (shift)
            InjectKey(VK_SHIFT, false);
    }
}

void HeadlessBackend::expect_modal(ModalMatch match, std::function<void(HWND)> action)
{
    modal_answers_.push_back(ModalAnswer{std::move(match), std::move(action)});
}

WindowInfo HeadlessBackend::info(HWND window)
{
    WindowInfo result;
    Window* w = FindOrdinaryWindow(window);
    // An unknown window gives a default record, whose null handle tells it apart from a real one.
    if (!w)
        return result;
    KernelState& kernel = Kernel();
    result.handle = window;
    result.parent = IsTopLevel(*w) ? nullptr : w->parent;
    result.owner = w->owner;
    // Counts the ordinary windows above this one: a button in a panel of a top-level window has
    // depth 2.
    for (Window* p = FindOrdinaryWindow(w->parent); p; p = FindOrdinaryWindow(p->parent))
        ++result.depth;
    result.class_name = w->window_class->name;
    result.id = (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
    result.text = w->text;
    result.style = w->style;
    result.ex_style = w->ex_style;
    result.rect = WindowRectOnScreen(*w);
    result.visible = IsWindowVisible(window);
    result.enabled = IsWindowEnabled(window);
    result.focused = kernel.focus == window;
    result.captured = kernel.capture == window;
    result.active = kernel.active == window;
    return result;
}

std::vector<WindowInfo> HeadlessBackend::window_tree()
{
    std::vector<WindowInfo> tree;
    for (HWND window : Descendants(Kernel().desktop))
        tree.push_back(info(window));
    return tree;
}

// An empty class or text matches anything, so with both empty the first window of the tree is
// returned.
HWND HeadlessBackend::find_window(const std::string& class_name, const std::string& text)
{
    for (const WindowInfo& w : window_tree())
        if ((class_name.empty() || w.class_name == class_name) && (text.empty() || w.text == text))
            return w.handle;
    return nullptr;
}

std::string HeadlessBackend::describe_tree()
{
    std::string out;
    for (const WindowInfo& w : window_tree()) {
        char line[512];
        // The width of the empty first string makes the indent: depth 2 gives four spaces.
        std::snprintf(line, sizeof line, "%*s%s id=%d \"%s\" style=0x%08X (%d,%d)-(%d,%d)%s%s%s%s%s\n",
                      w.depth * 2, "", w.class_name.c_str(), w.id, w.text.c_str(),
                      static_cast<unsigned>(w.style), w.rect.left, w.rect.top, w.rect.right, w.rect.bottom,
                      w.visible ? " visible" : " hidden", w.enabled ? "" : " disabled",
                      w.focused ? " focus" : "", w.captured ? " capture" : "", w.active ? " active" : "");
        out += line;
    }
    return out;
}

std::size_t HeadlessBackend::live_handles()
{
    // Needs its own statement ahead of the count. Were the stock made after counting, the
    // subtraction could drop below zero and wrap to a huge unsigned number.
    const auto lasting = static_cast<std::size_t>(GdiObjectTable::stock_count()); // makes the stock first
    return LiveHandleCount() - lasting;
}

std::size_t HeadlessBackend::timer_count() { return TimerCount(); }

HeadlessBackend* Headless() { return dynamic_cast<HeadlessBackend*>(&CurrentBackend()); }

HeadlessBackend& StartHeadless()
{
    Kernel();
    ResetWindowKernel();
    // The old backend goes before the tables it may still use.
    RemoveHandles(HandleKind::Accelerator);
    InstallBackend(std::make_unique<HeadlessBackend>());
    drop_dead_window_surfaces();
    ResetCaret();
    ResetClipboard();
    // LiveHandles returns a copy, so menus can leave the table during the loop. Values are not
    // reused, so a stale one cannot hit a newer menu.
    for (std::uintptr_t menu : LiveHandles(HandleKind::Menu))
        DestroyMenu(MakeHandle<HMENU>(menu));
    // Shared cursors stay; the current cursor is then cleared, as it may be one of those just
    // removed.
    RemoveHandles(HandleKind::Cursor, [](void* c) { return static_cast<CursorRecord*>(c)->shared; });
    SetCursor(nullptr);
    ResetIcons();
    // Device contexts go before the drawing objects that may still be selected into them.
    delete_every_dc();
    GdiObjectTable::reset();
    ResetSystemColours();
    RemoveAllPrivateFontFiles();
    ClearFontCache();
    RemoveHandles(HandleKind::Memory);
    SetHorizontalWheelMessages(true);
    // Links and help pages are remembered, never handed to a real browser.
    ResetDesktopOpener({DesktopOpener::Kind::Record, {}});
    // Recordings are timed on the virtual clock and heard nowhere.
    ResetMediaDevices();
    InstallAudioSink(nullptr);
    return *Headless();
}

} // namespace platform
