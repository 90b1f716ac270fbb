// querywin_services.cpp: the query windows' part of the shell's services.
#include "querywin/querywin_services.h"

#include "query/cquery.h"
#include "querywin/line_layout.h"
#include "querywin/query_window.h"
#include "querywin/result_rows.h"
#include "shell/services.h"
#include "shell/window_kinds.h"

namespace {

QueryWindowState* state_of(HWND window) { return QueryWindowStateOf(window); }

HWND last_active_query_window()
{
    return LastQueryWindow && IsWindow(LastQueryWindow) ? LastQueryWindow : nullptr;
}

CQUERY* copy_window_query(HWND window)
{
    QueryWindowState* state = state_of(window);
    return state && state->query ? CQUERY::CopyConstruct(state->query) : nullptr;
}

TreeNode* current_row_tree(HWND window)
{
    QueryWindowState* state = state_of(window);
    return state ? SlotMatchTree(state, state->currentSlot) : nullptr;
}

void unlink_tree_window(HWND window, int slot)
{
    QueryWindowState* state = state_of(window);
    if (!state || slot < 0 || slot > 1)
        return;
    HWND tree = state->linkedTreeWindows[slot];
    state->linkedTreeWindows[slot] = nullptr;
    if (tree && IsWindow(tree))
        SendMessage(tree, LinkMessage, 102, reinterpret_cast<LPARAM>(window));
}

void adopt_view_options(HWND window)
{
    if (QueryWindowState* state = state_of(window))
        SavedViewOptions = static_cast<const ViewOptions&>(*state);
}

} // namespace

void InstallQueryWindowServices()
{
    ShellServices services = InstalledShellServices();
    services.procedures.MdiTMap = MdiTMapWndProc;
    services.procedures.TMapV = TMapVWndProc;
    services.openQueryWindow = CreateQueryWindow;
    services.lastActiveQueryWindow = last_active_query_window;
    services.copyWindowQuery = copy_window_query;
    services.currentRowTree = current_row_tree;
    services.unlinkTreeWindow = unlink_tree_window;
    services.adoptViewOptions = adopt_view_options;
    SetShellServices(services);
    InstallLayoutTokenHook();
}
