// mdi_menus.cpp: what the documents show in their frame: the window list
// at the end of the window menu ("&1 title" and so on, the active one
// checked, "&More Windows..." past nine), and, while a document is
// maximised, its system menu first and its three buttons last in the
// frame's menu bar, and its title in the frame's caption.
#include "platform/mdi_state.h"

#include "platform/menus.h"
#include "platform/system_menu.h"
#include "platform/window_kernel.h"

#include <string>

namespace platform {
namespace {

std::string title_of(HWND window)
{
    char text[256] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

bool is_system_box(const MenuItem& item)
{
    return (item.flags & MF_BITMAP) && (item.flags & MF_POPUP) && item.bitmap == HBMMENU_SYSTEM;
}
} // namespace

void RemoveWindowList(MdiState& state)
{
    MenuRecord* menu = FindMenu(state.window_menu);
    if (menu) {
        for (UINT id : state.list_ids)
            RemoveMenu(state.window_menu, id, MF_BYCOMMAND);
        if (state.list_separator && !menu->items.empty() && (menu->items.back().flags & MF_SEPARATOR))
            menu->items.pop_back();
    }
    state.list_ids.clear();
    state.list_separator = false;
}

void RebuildWindowList(MdiState& state)
{
    RemoveWindowList(state);
    MenuRecord* menu = FindMenu(state.window_menu);
    if (!menu)
        return;
    std::vector<HWND> shown;
    for (HWND document : state.documents)
        if (GetWindowLong(document, GWL_STYLE) & WS_VISIBLE)
            shown.push_back(document);
    if (shown.empty())
        return;
    if (!menu->items.empty()) {
        AppendMenu(state.window_menu, MF_SEPARATOR, 0, nullptr);
        state.list_separator = true;
    }
    for (std::size_t i = 0; i < shown.size() && i < kListedDocuments; ++i) {
        const UINT id = static_cast<UINT>(GetDlgCtrlID(shown[i]));
        const std::string text = "&" + std::to_string(i + 1) + " " + title_of(shown[i]);
        AppendMenu(state.window_menu, MF_STRING | (shown[i] == state.active ? MF_CHECKED : 0), id,
                   text.c_str());
        state.list_ids.push_back(id);
    }
    if (shown.size() > kListedDocuments) {
        const UINT id = state.first_id + static_cast<UINT>(kListedDocuments);
        AppendMenu(state.window_menu, MF_STRING, id, "&More Windows...");
        state.list_ids.push_back(id);
    }
}

void DecorateFrame(MdiState& state, HWND document)
{
    const HMENU bar = GetMenu(state.frame);
    if (state.decorated == document && state.decorated_bar == bar)
        return;
    UndecorateFrame(state);
    Window* w = FindOrdinaryWindow(document);
    if (!w)
        return;
    HMENU system = GetSystemMenu(document, FALSE);
    if (bar && system) {
        InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, reinterpret_cast<UINT_PTR>(system),
                   reinterpret_cast<LPCSTR>(HBMMENU_SYSTEM));
        const bool can_minimize = (w->style & WS_MINIMIZEBOX) != 0;
        const bool can_close = !(w->window_class->style & CS_NOCLOSE);
        struct Button {
            UINT id;
            HBITMAP picture;
            bool enabled;
        };
        const Button buttons[] = {
            {SC_MINIMIZE, can_minimize ? HBMMENU_MBAR_MINIMIZE : HBMMENU_MBAR_MINIMIZE_D, can_minimize},
            {SC_RESTORE, HBMMENU_MBAR_RESTORE, true},
            {SC_CLOSE, can_close ? HBMMENU_MBAR_CLOSE : HBMMENU_MBAR_CLOSE_D, can_close},
        };
        bool first = true;
        for (const Button& b : buttons) {
            // The first button starts the right-hand group of the bar.
            const UINT flags = MF_BITMAP | (first ? MF_HELP : 0) | (b.enabled ? 0 : MF_GRAYED);
            AppendMenu(bar, flags, b.id, reinterpret_cast<LPCSTR>(b.picture));
            if (MenuRecord* m = FindMenu(bar))
                m->items.back().command_window = document;
            first = false;
        }
        state.decorated_bar = bar;
    }
    state.decorated = document;
    ShowFrameTitle(state);
    DrawMenuBar(state.frame);
}

void UndecorateFrame(MdiState& state)
{
    if (!state.decorated)
        return;
    if (MenuRecord* bar = FindMenu(state.decorated_bar)) {
        if (!bar->items.empty() && is_system_box(bar->items.front()))
            bar->items.erase(bar->items.begin()); // the popup stays the document's own
        std::erase_if(bar->items,
                      [&](const MenuItem& item) { return item.command_window == state.decorated; });
    }
    state.decorated = nullptr;
    state.decorated_bar = nullptr;
    ShowFrameTitle(state);
    if (IsWindow(state.frame))
        DrawMenuBar(state.frame);
}

void ShowFrameTitle(MdiState& state)
{
    if (!IsWindow(state.frame))
        return;
    std::string text = state.frame_title;
    if (state.decorated && IsWindow(state.decorated))
        text += " - [" + title_of(state.decorated) + "]";
    // Straight to the default handling: the frame's own procedure would take
    // the text for its title.
    DefWindowProc(state.frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace platform
