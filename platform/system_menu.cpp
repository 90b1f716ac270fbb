// system_menu.cpp: the per-window system menus and the popup window that
// shows one menu at a time. The popup follows the mouse and the keys in its
// own loop and answers with the id chosen.
#include "platform/system_menu.h"

#include "platform/backend.h"
#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/menus.h"
#include "platform/message_queue.h"
#include "platform/nonclient.h"
#include "platform/sys_colours.h"
#include "platform/timers.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace platform {
namespace {
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kTextInset = 18; // room for a check mark on the left
constexpr int kMinimumWidth = 140;

std::map<HWND, HMENU>& system_menus()
{
    static std::map<HWND, HMENU> table;
    return table;
}

void drop_dead_menus()
{
    auto& table = system_menus();
    for (auto it = table.begin(); it != table.end();) {
        if (!IsWindow(it->first)) {
            DestroyMenu(it->second);
            it = table.erase(it);
        } else {
            ++it;
        }
    }
}

HMENU make_standard(HWND window)
{
    const DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    if (style & WS_MINIMIZEBOX)
        AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    if (style & WS_MAXIMIZEBOX)
        AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return menu;
}

// The standard items follow the window's state each time the menu opens.
void update_standard(HWND window, HMENU menu)
{
    const bool iconic = IsIconic(window), zoomed = IsZoomed(window);
    Window* w = FindOrdinaryWindow(window);
    const bool no_close = w && (w->window_class->style & CS_NOCLOSE);
    EnableMenuItem(menu, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MINIMIZE, iconic ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, SC_MAXIMIZE, zoomed ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, SC_CLOSE, no_close ? MF_GRAYED : MF_ENABLED);
}

struct Popup {
    HWND window = nullptr;
    HMENU menu = nullptr;
    int hot = -1;
};

Popup& shown()
{
    static Popup popup;
    return popup;
}

int item_top(const MenuRecord& m, int index)
{
    int y = 1;
    for (int i = 0; i < index; ++i)
        y += (m.items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    return y;
}

SIZE popup_size(const MenuRecord& m)
{
    int width = kMinimumWidth;
    for (const MenuItem& item : m.items) {
        const std::string text = item.text.substr(0, item.text.find('\t'));
        width = std::max(width, kTextInset * 2 + FrameTextWidth(text.c_str(), false) + 60);
    }
    return {width, item_top(m, static_cast<int>(m.items.size())) + 1};
}

bool selectable(const MenuItem& item)
{
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

// The item under a screen point, or -1.
int item_at(HWND popup, const MenuRecord& m, POINT screen)
{
    ScreenToClient(popup, &screen);
    RECT client{};
    GetClientRect(popup, &client);
    if (!PtInRect(&client, screen))
        return -1;
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        const int top = item_top(m, i);
        const int height =
            (m.items[static_cast<std::size_t>(i)].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        if (screen.y >= top && screen.y < top + height)
            return i;
    }
    return -1;
}

void paint_popup(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(window, &client);
    FillWithSysColour(dc, client, COLOR_MENU);
    const Popup& p = shown();
    if (MenuRecord* m = p.window == window ? FindMenu(p.menu) : nullptr) {
        for (int i = 0; i < static_cast<int>(m->items.size()); ++i) {
            const MenuItem& item = m->items[static_cast<std::size_t>(i)];
            const int top = item_top(*m, i);
            if (item.flags & MF_SEPARATOR) {
                const RECT line{client.left + 2, top + kSeparatorHeight / 2 - 1, client.right - 2,
                                top + kSeparatorHeight / 2};
                FillWithSysColour(dc, line, COLOR_BTNSHADOW);
                const RECT light{line.left, line.bottom, line.right, line.bottom + 1};
                FillWithSysColour(dc, light, COLOR_BTNHIGHLIGHT);
                continue;
            }
            const RECT row{client.left + 1, top, client.right - 1, top + kItemHeight};
            const bool hot = i == p.hot && selectable(item);
            if (hot)
                FillWithSysColour(dc, row, COLOR_HIGHLIGHT);
            const bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            const COLORREF colour = GetSysColor(grey  ? COLOR_GRAYTEXT
                                                : hot ? COLOR_HIGHLIGHTTEXT
                                                      : COLOR_MENUTEXT);
            const std::size_t tab = item.text.find('\t');
            const RECT text_rect{row.left + kTextInset, row.top, row.right - kTextInset, row.bottom};
            DrawFrameText(dc, text_rect, item.text.substr(0, tab).c_str(), colour, false);
            if (tab != std::string::npos) {
                const std::string key = item.text.substr(tab + 1);
                const RECT key_rect{row.right - kTextInset - FrameTextWidth(key.c_str(), false), row.top,
                                    row.right, row.bottom};
                DrawFrameText(dc, key_rect, key.c_str(), colour, false);
            }
        }
    }
    EndPaint(window, &ps);
}

void set_hot(int index)
{
    Popup& p = shown();
    if (p.hot == index)
        return;
    p.hot = index;
    InvalidateRect(p.window, nullptr, FALSE);
    UpdateWindow(p.window);
}

// The next selectable item from `from` in the direction, wrapping round.
int step(const MenuRecord& m, int from, int direction)
{
    const int count = static_cast<int>(m.items.size());
    for (int n = 1; n <= count; ++n) {
        const int i =
            from < 0 ? (direction > 0 ? n - 1 : count - n) : ((from + direction * n) % count + count) % count;
        if (selectable(m.items[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

int mnemonic_item(const MenuRecord& m, int character)
{
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        const std::string& text = m.items[static_cast<std::size_t>(i)].text;
        const std::size_t amp = text.find('&');
        if (amp != std::string::npos && amp + 1 < text.size() &&
            std::tolower(static_cast<unsigned char>(text[amp + 1])) == std::tolower(character))
            return i;
    }
    return -1;
}

// The popup's loop: the id chosen, or 0.
UINT_PTR follow(HWND popup, HMENU menu)
{
    SetCapture(popup);
    UINT_PTR chosen = 0;
    bool done = false;
    auto choose = [&](int index) {
        MenuRecord* m = FindMenu(menu);
        if (!m || index < 0 || index >= static_cast<int>(m->items.size()) ||
            !selectable(m->items[static_cast<std::size_t>(index)]))
            return;
        chosen = m->items[static_cast<std::size_t>(index)].id;
        done = true;
    };
    while (!done) {
        MenuRecord* m = FindMenu(menu);
        if (!m || !IsWindow(popup) || GetCapture() != popup)
            break;
        MSG msg;
        if (!NextMessage(&msg, nullptr, 0, 0, true)) {
            if (!CurrentBackend().wait_for_events(NextTimerDue()))
                break;
            continue;
        }
        switch (msg.message) {
            case WM_QUIT:
                PostQuitMessage(static_cast<int>(msg.wParam));
                done = true;
                break;
            case WM_MOUSEMOVE: set_hot(item_at(popup, *m, msg.pt)); break;
            case WM_LBUTTONUP: choose(item_at(popup, *m, msg.pt)); break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                // A press outside the menu dismisses it.
                if (item_at(popup, *m, msg.pt) < 0) {
                    RECT r{};
                    GetWindowRect(popup, &r);
                    if (!PtInRect(&r, msg.pt))
                        done = true;
                }
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                switch (msg.wParam) {
                    case VK_UP: set_hot(step(*m, shown().hot, -1)); break;
                    case VK_DOWN: set_hot(step(*m, shown().hot, 1)); break;
                    case VK_RETURN: choose(shown().hot); break;
                    case VK_ESCAPE:
                    case VK_MENU:
                    case VK_F10: done = true; break;
                    default: TranslateMessage(&msg); break;
                }
                break;
            case WM_CHAR:
            case WM_SYSCHAR: choose(mnemonic_item(*m, static_cast<int>(msg.wParam))); break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
            case WM_MOUSEWHEEL:
            case WM_MOUSEHWHEEL: break;
            default:
                TranslateMessage(&msg);
                DispatchMessage(&msg);
                break;
        }
    }
    if (IsWindow(popup) && GetCapture() == popup)
        ReleaseCapture();
    return chosen;
}
} // namespace

HWND ShownMenuPopup() { return shown().window; }
int ShownMenuItem() { return shown().hot; }

LRESULT MenuPopupProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_PAINT: paint_popup(window); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}

UINT_PTR TrackMenuPopup(HMENU menu, HWND owner, POINT screen, bool system_menu)
{
    if (!FindMenu(menu) || shown().window)
        return 0;
    if (owner)
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                    MAKELPARAM(0, system_menu ? 1 : 0));
    MenuRecord* m = FindMenu(menu);
    if (!m || m->items.empty())
        return 0;
    const SIZE size = popup_size(*m);
    // Kept on the screen.
    const RECT screen_rect = CurrentBackend().screen_rect();
    screen.x = std::clamp<LONG>(screen.x, screen_rect.left,
                                std::max<LONG>(screen_rect.left, screen_rect.right - size.cx));
    screen.y = std::clamp<LONG>(screen.y, screen_rect.top,
                                std::max<LONG>(screen_rect.top, screen_rect.bottom - size.cy));
    HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuPopupClass, "",
                                WS_POPUP | WS_BORDER, screen.x, screen.y, size.cx, size.cy, owner, nullptr,
                                nullptr, nullptr);
    if (!popup)
        return 0;
    shown() = Popup{popup, menu, -1};
    ShowWindow(popup, SW_SHOWNA);
    UpdateWindow(popup);
    const UINT_PTR chosen = follow(popup, menu);
    shown() = Popup{};
    DestroyWindow(popup);
    return chosen;
}

void ShowSystemMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu)
        return;
    const FrameLayout f = LayoutFrame(window);
    RECT outer{};
    GetWindowRect(window, &outer);
    const RECT& box = IsRectEmpty(&f.system_menu) ? f.caption : f.system_menu;
    const POINT at{outer.left + box.left, outer.top + box.bottom};
    if (const UINT_PTR id = TrackMenuPopup(menu, window, at, true); id && IsWindow(window))
        SendMessage(window, WM_SYSCOMMAND, id, 0);
}

} // namespace platform

using namespace platform;

HMENU GetSystemMenu(HWND window, BOOL revert)
{
    if (!FindOrdinaryWindow(window))
        return nullptr;
    auto& table = system_menus();
    if (table.size() > 32)
        drop_dead_menus();
    auto it = table.find(window);
    if (revert) {
        if (it != table.end()) {
            DestroyMenu(it->second);
            table.erase(it);
        }
        return nullptr;
    }
    if (it == table.end())
        it = table.emplace(window, make_standard(window)).first;
    update_standard(window, it->second);
    return it->second;
}
