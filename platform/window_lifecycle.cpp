// window_lifecycle.cpp: creating and destroying windows, with the messages in
// the order Windows sends them. Creation: WM_GETMINMAXINFO (framed top-level
// windows), WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, then
// WM_PARENTNOTIFY to the parents and, for WS_VISIBLE, the showing. Destruction:
// owned windows first, WM_DESTROY from the window down to its children, then
// WM_NCDESTROY from the children up to the window.
#include "platform/window_kernel.h"

#include "platform/backend.h"
#include "platform/handle_table.h"

#include <algorithm>

namespace platform {
namespace {

void link_into_parent(Window& window, bool at_top)
{
    Window* parent = FindWindowRecord(window.parent);
    if (!parent)
        return;
    if (at_top)
        parent->children.insert(parent->children.begin(), window.handle);
    else
        parent->children.push_back(window.handle);
}

void unlink_from_parent(Window& window)
{
    if (Window* parent = FindWindowRecord(window.parent))
        std::erase(parent->children, window.handle);
}

// Frees the record once WM_NCDESTROY has been sent: the handle is dead from here.
void free_window(HWND handle)
{
    Window* w = FindWindowRecord(handle);
    if (!w)
        return;
    unlink_from_parent(*w);
    if (w->window_class)
        --w->window_class->window_count;
    RemoveHandle(HandleValue(handle)); // the table owns the record
}

// Default position and size of overlapped windows: cascading, three quarters
// of the screen.
void apply_default_geometry(int& x, int& y, int& width, int& height, DWORD style)
{
    const bool overlapped = !(style & (WS_POPUP | WS_CHILD));
    const RECT screen = CurrentBackend().screen_rect();
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            const int n = Kernel().default_position_count++ % 8;
            x = screen.left + step * n;
            y = screen.top + step * n;
        } else {
            x = y = 0;
        }
    }
    if (width == CW_USEDEFAULT) {
        if (overlapped) {
            width = (screen.right - screen.left) * 3 / 4;
            height = (screen.bottom - screen.top) * 3 / 4;
        } else {
            width = height = 0;
        }
    }
}

void send_min_max_info(HWND handle, int& width, int& height)
{
    const RECT screen = CurrentBackend().screen_rect();
    MINMAXINFO info{};
    info.ptMaxSize = {screen.right - screen.left, screen.bottom - screen.top};
    info.ptMaxPosition = {0, 0};
    info.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    info.ptMaxTrackSize = info.ptMaxSize;
    SendMessage(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    width = std::clamp<int>(width, 0, std::max<LONG>(info.ptMaxTrackSize.x, 0));
    height = std::clamp<int>(height, 0, std::max<LONG>(info.ptMaxTrackSize.y, 0));
}

// The client rectangle as the window's WM_NCCALCSIZE answers it.
void calc_client(HWND handle)
{
    Window* w = FindWindowRecord(handle);
    if (!w)
        return;
    RECT rect = w->rect;
    SendMessage(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
    if ((w = FindWindowRecord(handle)))
        w->client = rect;
}

void send_size_and_move(HWND handle)
{
    Window* w = FindWindowRecord(handle);
    if (!w)
        return;
    const RECT client = w->client;
    const bool child = (w->style & WS_CHILD) != 0;
    const POINT origin = child ? POINT{client.left, client.top} : ClientOriginOnScreen(*w);
    SendMessage(handle, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessage(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

void send_destroy(HWND handle)
{
    if (!FindWindowRecord(handle))
        return;
    SendMessage(handle, WM_DESTROY, 0, 0);
    if (Window* w = FindWindowRecord(handle)) {
        const std::vector<HWND> children = w->children;
        for (HWND child : children)
            send_destroy(child);
    }
}

void send_nc_destroy_and_free(HWND handle)
{
    Window* w = FindWindowRecord(handle);
    if (!w)
        return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        send_nc_destroy_and_free(child);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    free_window(handle);
}

void forget_queued_messages(HWND handle)
{
    KernelState& kernel = Kernel();
    std::erase_if(kernel.posted, [handle](const MSG& msg) { return msg.hwnd == handle; });
    if (kernel.last_click_window == handle)
        kernel.last_click_window = nullptr;
}

} // namespace
} // namespace platform

using namespace platform;

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    KernelState& kernel = Kernel();
    WindowClass* cls = FindClass(class_name, instance);
    if (!cls)
        return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    HWND owner = nullptr;
    if (child) {
        if (!FindWindowRecord(parent))
            return nullptr;
    } else {
        // An owned window's owner is always a top-level window.
        if (parent && !FindWindowRecord(parent))
            return nullptr;
        owner = parent && parent != kernel.desktop ? RootWindow(parent) : nullptr;
        parent = kernel.desktop;
        if (!(style & WS_POPUP))
            style |= WS_CAPTION | WS_CLIPSIBLINGS;
    }
    apply_default_geometry(x, y, width, height, style);

    auto record = std::make_unique<Window>();
    Window* w = record.get();
    w->window_class = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->parent = parent;
    w->owner = owner;
    w->instance = instance;
    if (child)
        w->id = reinterpret_cast<LONG_PTR>(menu);
    else
        w->menu = menu;
    w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
    // A child starts with the keyboard cues of its tree.
    if (const Window* p = child ? FindOrdinaryWindow(parent) : nullptr)
        w->ui_state = p->ui_state;
    w->handle = MakeHandle<HWND>(AddOwnedHandle(HandleKind::Window, std::move(record)));
    ++cls->window_count;
    const HWND handle = w->handle;
    // New child windows go to the bottom of their siblings (so that creation
    // order is tab order); new top-level windows to the top.
    link_into_parent(*w, !child);

    if (!child && ((style & WS_THICKFRAME) || !(style & WS_POPUP)))
        send_min_max_info(handle, width, height);
    if ((w = FindWindowRecord(handle))) {
        w->rect = {x, y, x + width, y + height};
        w->client = DefaultClientRect(w->rect, w->style, w->ex_style, !child && w->menu);
        w->normal_rect = w->rect;
    }

    CREATESTRUCT cs{param,      instance, menu, child ? parent : owner,   height,
                    width,      y,        x,    static_cast<LONG>(style), window_name,
                    class_name, ex_style};
    if (!SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        // Refused: the procedure still hears WM_NCDESTROY so it can free what
        // it set up.
        forget_queued_messages(handle);
        send_nc_destroy_and_free(handle);
        return nullptr;
    }
    calc_client(handle);
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!FindWindowRecord(handle))
        return nullptr;
    send_size_and_move(handle);
    if (child)
        NotifyParents(handle, WM_CREATE);
    if (!FindWindowRecord(handle))
        return nullptr;
    if (!child)
        CurrentBackend().window_created(handle);
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return FindWindowRecord(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return FALSE;
    if (w->destroying)
        return TRUE;
    KernelState& kernel = Kernel();
    const bool child = (w->style & WS_CHILD) != 0;
    if (child)
        NotifyParents(window, WM_DESTROY);
    if (!(w = FindOrdinaryWindow(window)) || w->destroying)
        return TRUE;

    // Mark the whole subtree so that nested calls leave it to this one.
    w->destroying = true;
    for (HWND below : Descendants(window))
        if (Window* d = FindWindowRecord(below))
            d->destroying = true;

    // Owned windows go first, each completely.
    if (!child) {
        Window* desktop = FindWindowRecord(kernel.desktop);
        const std::vector<HWND> top_level = desktop ? desktop->children : std::vector<HWND>{};
        for (HWND other : top_level)
            if (Window* o = FindOrdinaryWindow(other); o && o->owner == window)
                DestroyWindow(other);
    }

    // Hide it: the parent repaints where it was, and activation and focus leave.
    if ((w = FindOrdinaryWindow(window)) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        RECT area = w->rect;
        InvalidateWindowArea(w->parent, &area, true, true);
    }
    if (kernel.active && IsInSubtree(kernel.active, window))
        ActivateSomeOtherWindow(window);
    if (kernel.focus && IsInSubtree(kernel.focus, window)) {
        const HWND old = kernel.focus;
        kernel.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (kernel.capture && IsInSubtree(kernel.capture, window))
        ReleaseCapture();

    send_destroy(window);
    std::vector<HWND> subtree = Descendants(window);
    subtree.push_back(window);
    for (HWND handle : subtree) {
        KillWindowTimers(handle);
        forget_queued_messages(handle);
    }
    if (!child)
        CurrentBackend().window_destroyed(window);
    send_nc_destroy_and_free(window);
    // Windows made or timers set by WM_DESTROY handlers of the subtree die too.
    for (HWND handle : subtree) {
        KillWindowTimers(handle);
        forget_queued_messages(handle);
    }
    if (kernel.focus && !FindWindowRecord(kernel.focus))
        kernel.focus = nullptr;
    if (kernel.capture && !FindWindowRecord(kernel.capture))
        kernel.capture = nullptr;
    if (kernel.active && !FindWindowRecord(kernel.active))
        kernel.active = nullptr;
    return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }
