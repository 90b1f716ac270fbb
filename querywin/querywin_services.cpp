// querywin_services.cpp: the query windows' part of the shell's services.
#include "querywin/querywin_services.h"

#include "corpus/text_codes.h"
#include "query/cquery.h"
#include "querywin/line_layout.h"
#include "querywin/logic_edit.h"
#include "querywin/logic_panel.h"
#include "querywin/logic_panel_drag.h"
#include "querywin/match_set.h"
#include "querywin/query_commands.h"
#include "querywin/query_drag.h"
#include "querywin/query_makers.h"
#include "querywin/query_window.h"
#include "querywin/result_rows.h"
#include "querywin/results_export.h"
#include "querywin/speech_playback.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "treewin/query_link.h"

#include <cstdio>

namespace {

// Connects the query windows to the shell, the logic panels and the linked tree windows through
// tables of function pointers, which InstallQueryWindowServices fills. Entries given a window
// handle look up its QueryWindowState first and, when there is none, return null, false or zero or
// do nothing. The panel entries receive the state itself as an untyped pointer. Entries that
// change how rows look open a QueryWindowScope before laying the rows out again.
QueryWindowState* state_of(HWND window) { return QueryWindowStateOf(window); }

// LastQueryWindow is kept after deactivation and may name a window that is gone, hence the
// IsWindow test.
HWND last_active_query_window()
{
    return LastQueryWindow && IsWindow(LastQueryWindow) ? LastQueryWindow : nullptr;
}

// Hands out a copy, not the window's own query; null when the window has none.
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
    // The slot is emptied before the message is sent. SendMessage waits for the tree window, and
    // if that calls back into this window meanwhile, it already finds the link gone.
    HWND tree = state->linkedTreeWindows[slot];
    state->linkedTreeWindows[slot] = nullptr;
    if (tree && IsWindow(tree))
        SendMessage(tree, LinkMessage, 102, reinterpret_cast<LPARAM>(window));
}

// The cast limits the copy to the ViewOptions part of the state, leaving out window handles and
// rows.
void adopt_view_options(HWND window)
{
    if (QueryWindowState* state = state_of(window))
        SavedViewOptions = static_cast<const ViewOptions&>(*state);
}

// ---- what the logic panels read of their query window ----
HWND panel_window(void* object) { return static_cast<QueryWindowState*>(object)->hwnd; }

// Mode 0 reads the query as it stands in the window; every other mode reads evaluableQuery.
CQUERY* panel_query(void* object, int mode)
{
    auto* state = static_cast<QueryWindowState*>(object);
    return mode == 0 ? state->query : state->evaluableQuery;
}

// ---- what a spy tree window reads of the query window it follows ----
bool link_current_row(HWND window, char* location, std::size_t size, SentencePosition* position)
{
    QueryWindowState* state = state_of(window);
    // Without rows the answer is false and both outputs stay untouched. Either output may be null
    // when the caller does not want it.
    if (!state || !state->matchSet || state->rowCount == 0)
        return false;
    if (position)
        *position = state->currentUnit;
    if (location && size > 0) {
        char code[64] = {};
        // A failed code becomes empty text, so the sentence number is still reported. Code "AB"
        // and sentence 12 give "AB #12", cut to the caller's size if need be.
        if (!FormatTextCode(code, sizeof code, state->currentText, false))
            code[0] = '\0';
        std::snprintf(location, size, "%s #%d", code, state->currentSentence);
    }
    return true;
}

// Words 1 to 13 of the view options (the split fraction is no word to
// read). Word 0 is read for its two low bits, "matches highlighted": the rows
// mark matches whenever the query has fragment groups to match in a tree, so
// those bits answer that rather than the Parse Unit column's switch.
int link_view_option(HWND window, int index)
{
    const QueryWindowState* state = state_of(window);
    if (!state || index < 0 || index > 13)
        return 0;
    if (index == QueryViewMatchOptions)
        return state->focusGroupCount ? 3 : 0;
    // The place in this list is the index callers use, so 7 is textFlags and 13 is scale.
    // Reordering would change what they read, and a longer list needs the bound above raised.
    const std::int32_t words[] = {state->showParseUnit,  state->showSpeaker,  state->showHighlight,
                                  state->showSubtext,    state->showDividers, state->showMatches,
                                  state->parseUnitWidth, state->textFlags,    state->syntaxFocus,
                                  state->contextBefore,  state->contextAfter, state->concordance,
                                  state->showMode,       state->scale};
    return words[index];
}

void link_set_text_options(HWND window, int flags)
{
    QueryWindowState* state = state_of(window);
    // Unchanged flags return early and spare a new layout of all rows.
    if (!state || state->textFlags == flags)
        return;
    state->textFlags = flags;
    // RelayoutAllRows takes no state and works on the current query window. This call comes from a
    // tree window, so that has to be set here.
    QueryWindowScope scope(state);
    RelayoutAllRows(false, false);
    if (state->rowsView)
        InvalidateRect(state->rowsView, nullptr, FALSE);
}

void link_toggle_row_highlight(HWND window)
{
    QueryWindowState* state = state_of(window);
    if (!state)
        return;
    state->showHighlight = !state->showHighlight;
    QueryWindowScope scope(state);
    RelayoutAllRows(false, false);
    if (state->rowsView)
        InvalidateRect(state->rowsView, nullptr, FALSE);
}

} // namespace

void InstallQueryWindowServices()
{
    // Starts from the services already installed and replaces only the query window entries, so
    // what others have set survives SetShellServices.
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
    InstallSpeechServices();
    InstallQueryMakers();
    // The hook passes the state while SaveQueryResults wants the window handle, so a small adapter
    // stands between them.
    InstalledQueryWindowHooks().saveResults = [](QueryWindowState* state) { SaveQueryResults(state->hwnd); };
    InstallLayoutTokenHook();
    InstallLogicEditHooks();
    InstallLogicPanelDrags();
    InstalledQueryWindowHooks().acceptDroppedQuery = [](QueryWindowState* state, int kind, LPARAM payload,
                                                        int flags) {
        AcceptDroppedQuery(state, kind, payload, flags != 0);
    };
    // The panels read their window through these two functions, which cast the untyped object back
    // to QueryWindowState; nothing else may be passed as that object.
    PanelQueryWindowAccess access;
    access.window = panel_window;
    access.query = panel_query;
    SetPanelQueryWindowAccess(access);
    QueryLinkServices link;
    link.currentRow = link_current_row;
    link.viewOption = link_view_option;
    link.setTextOptionFlags = link_set_text_options;
    link.toggleRowHighlight = link_toggle_row_highlight;
    SetQueryLinkServices(link);
}
