// window_kernel.cpp: the kernel's state, handle lookups, the desktop window,
// the window-tree helpers and the reset used between tests.
#include "platform/window_kernel.h"

#include "platform/backend.h"
#include "platform/handle_table.h"

#include <algorithm>

namespace platform {
namespace {
LRESULT desktop_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProc(window, message, wparam, lparam);
}

// The desktop is made on first use; its client area is the screen.
void make_desktop(KernelState& kernel)
{
    // Nothing here may call Kernel() or FindWindowRecord: until kernel.desktop is set on the last
    // line, they would start making the desktop again.
    kernel.desktop_record = std::make_unique<Window>();
    Window* desktop = kernel.desktop_record.get();
    desktop->is_desktop = true;
    desktop->proc = desktop_proc;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->text = "";
    // The handle refers to a record that desktop_record owns, unlike ordinary windows, whose
    // records belong to the handle table.
    desktop->handle = MakeHandle<HWND>(AddHandle(HandleKind::Window, desktop));
    kernel.desktop = desktop->handle;
}
} // namespace

KernelState& Kernel()
{
    static KernelState kernel;
    if (!kernel.desktop)
        make_desktop(kernel);
    return kernel;
}

Window* FindWindowRecord(HWND window)
{
    if (!window)
        return nullptr;
    // Called for its side effect: the desktop must exist before the lookup.
    Kernel();
    return static_cast<Window*>(FindHandle(HandleValue(window), HandleKind::Window));
}

Window* FindOrdinaryWindow(HWND window)
{
    Window* w = FindWindowRecord(window);
    return w && !w->is_desktop ? w : nullptr;
}

// The parent decides this, not the style bits. The desktop has no parent, so it is not top-level
// itself.
bool IsTopLevel(const Window& window) { return window.parent == Kernel().desktop; }

POINT ClientOriginOnScreen(const Window& window)
{
    if (window.is_desktop) {
        const RECT screen = CurrentBackend().screen_rect();
        return {screen.left, screen.top};
    }
    // Each client rectangle is relative to its parent's client area, so the origins add up along
    // the chain. On a screen starting at (0, 0), a top-level client at (108, 130) with a child
    // client at (10, 20) gives (118, 150).
    POINT origin{window.client.left, window.client.top};
    if (const Window* parent = FindWindowRecord(window.parent)) {
        const POINT parent_origin = ClientOriginOnScreen(*parent);
        origin.x += parent_origin.x;
        origin.y += parent_origin.y;
    }
    return origin;
}

RECT WindowRectOnScreen(const Window& window)
{
    if (window.is_desktop)
        return CurrentBackend().screen_rect();
    RECT rect = window.rect;
    // The offset is the parent's client origin, not its window corner, because that is what the
    // stored rectangle is measured from.
    if (const Window* parent = FindWindowRecord(window.parent)) {
        const POINT origin = ClientOriginOnScreen(*parent);
        OffsetRect(&rect, origin.x, origin.y);
    }
    return rect;
}

RECT DefaultClientRect(const RECT& window_rect, DWORD style, DWORD ex_style, bool has_menu)
{
    RECT client = window_rect;
    // Only the first matching style sets the frame width. WS_CAPTION contains the WS_DLGFRAME bit,
    // so a captioned window without a thick frame gets the dialog frame.
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    // The sunken edge comes on top of whichever frame was chosen, even none.
    if (ex_style & WS_EX_CLIENTEDGE)
        frame += GetSystemMetrics(SM_CXEDGE);
    InflateRect(&client, -frame, -frame);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; a plain bit test would give a caption to
    // a window with only a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        client.top += GetSystemMetrics(SM_CYCAPTION);
    if (has_menu)
        client.top += GetSystemMetrics(SM_CYMENU);
    if (style & WS_VSCROLL)
        client.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        client.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame has an empty client area, not a negative one.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

HWND RootWindow(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    // The desktop is refused by the lookup, so asking for its root, or following a broken parent
    // chain, ends in nullptr.
    while (w && !IsTopLevel(*w))
        w = FindOrdinaryWindow(w->parent);
    return w ? w->handle : nullptr;
}

bool IsVisibleOnScreen(HWND window)
{
    // Every window on the way up must have WS_VISIBLE, and the walk must reach the desktop; a
    // chain that breaks off earlier counts as not visible.
    for (Window* w = FindWindowRecord(window); w; w = FindWindowRecord(w->parent)) {
        if (w->is_desktop)
            return true;
        if (!(w->style & WS_VISIBLE))
            return false;
    }
    return false;
}

bool IsInSubtree(HWND window, HWND root)
{
    // The walk starts at the window itself, so a window is in its own subtree. DestroyWindow
    // depends on this when the focused window is the one being destroyed.
    for (Window* w = FindWindowRecord(window); w; w = FindWindowRecord(w->parent))
        if (w->handle == root)
            return true;
    return false;
}

std::vector<HWND> Descendants(HWND window)
{
    std::vector<HWND> result;
    if (Window* w = FindWindowRecord(window)) {
        // A window comes just before its own descendants: children A (holding A1) and B give A,
        // A1, B. The starting window is not included, so DestroyWindow adds it itself.
        for (HWND child : w->children) {
            result.push_back(child);
            auto below = Descendants(child);
            result.insert(result.end(), below.begin(), below.end());
        }
    }
    return result;
}

void NotifyParents(HWND child, UINT event)
{
    Window* w = FindOrdinaryWindow(child);
    if (!w || !(w->style & WS_CHILD) || (w->ex_style & WS_EX_NOPARENTNOTIFY))
        return;
    // The event goes in the low word and the control id in the high word, so only 16 bits of the
    // id are passed on. It is built once, before a handler can destroy the child.
    const WPARAM wparam = MAKEWPARAM(static_cast<int>(event), static_cast<int>(w->id));
    // Each ancestor hears of it, up to the first that is not a child window or
    // that asked not to pass notices on.
    HWND parent = w->parent;
    while (Window* p = FindOrdinaryWindow(parent)) {
        SendMessage(parent, WM_PARENTNOTIFY, wparam, reinterpret_cast<LPARAM>(child));
        // The handler may have destroyed this parent, so it is looked up again before its style
        // and parent are read.
        p = FindOrdinaryWindow(parent);
        if (!p || !(p->style & WS_CHILD) || (p->ex_style & WS_EX_NOPARENTNOTIFY))
            break;
        parent = p->parent;
    }
}

void ResetWindowKernel()
{
    KernelState& kernel = Kernel();
    // Handlers run by DestroyWindow can create new top-level windows, so the list is taken afresh
    // each round; the limit keeps a handler that always makes another from looping forever.
    for (int round = 0; round < 8; ++round) {
        Window* desktop = FindWindowRecord(kernel.desktop);
        if (!desktop || desktop->children.empty())
            break;
        // A copy is needed because DestroyWindow removes entries from the desktop's list during
        // the loop.
        const std::vector<HWND> top_level = desktop->children;
        for (HWND window : top_level)
            DestroyWindow(window);
    }
    // Classes go after the windows, since each record points to its class and freeing it lowers
    // that class's window count.
    kernel.classes.clear();
    kernel.posted.clear();
    kernel.input.clear();
    kernel.timers.clear();
    kernel.quit_posted = false;
    kernel.quit_code = 0;
    std::fill(std::begin(kernel.key_state), std::end(kernel.key_state), BYTE{0});
    std::fill(std::begin(kernel.async_key_state), std::end(kernel.async_key_state), BYTE{0});
    kernel.focus = kernel.active = kernel.capture = nullptr;
    kernel.cursor = {};
    kernel.cursor_clip.reset();
    kernel.cursor_shown = nullptr;
    kernel.message_time = 0;
    kernel.message_point = {};
    kernel.last_click_window = nullptr;
    kernel.last_click_button = 0;
    // The next overlapped window with a default position starts the cascade at step 0 again.
    kernel.default_position_count = 0;
}

} // namespace platform
