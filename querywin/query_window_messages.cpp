// query_window_messages.cpp: the messages of a query window and of its rows
// view: sizing, painting and focus, activation, the search driver's reports
// relayed by the frame, the search command, the context and concordance
// commands, and the refresh after edited trees were saved.
#include "querywin/query_window.h"

#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/painting.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/location_caret.h"
#include "querywin/match_set.h"
#include "querywin/query_commands.h"
#include "querywin/query_menus.h"
#include "querywin/query_window_layout.h"
#include "querywin/query_window_menus.h"
#include "querywin/result_rows.h"
#include "querywin/rows_paint.h"
#include "querywin/speech_window.h"
#include "querywin/view_options.h"
#include "shell/frame_window.h"
#include "shell/search_bar_view.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

namespace {

// Routes the messages of a query window and of its rows view to the layout, painting, search and
// command code. Both handlers open a QueryWindowScope, offer the message to the more specialised
// handlers, then use their own switch; what remains goes to DefMDIChildProc for the window and
// DefWindowProc for the rows view. TMapVWndProc reaches the state through the view's parent.
// Activation maintains QuerySearching, ActiveQueryWindow and LastQueryWindow, which the search
// command and the shell services rely on.
constexpr int kMinTrackWidth = 108;
constexpr int kMinTrackHeight = 107;
constexpr int kComboItemHeight = 14;
constexpr int kSaveCommand = 565;
constexpr int kSentenceOnlyCommand = 534;
constexpr int kRefreshCommand = 799;
constexpr int kContextFirst = 800;
constexpr int kContextLast = 807;

// In a switch between two MDI children the one losing activation is told first, so the menus and
// toolbar buttons set by the newly active window are the ones that remain.
void on_activate(QueryWindowState* state, HWND hwnd, bool active)
{
    // 1. The menu bar of the window kind (the empty frame's while none is active).
    const int bar = active ? QueryWindowBar : EmptyFrameBar;
    // The window list popup goes with its bar so that MDI lists the open children in the right
    // menu. The message does not redraw the bar, which is why DrawMenuBar follows at the end.
    if (MdiClientWindow && MenuBars[bar])
        SendMessage(MdiClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(MenuBars[bar]),
                    reinterpret_cast<LPARAM>(WindowListPopups[bar]));
    // 2. The options new windows take.
    if (DisplayOptions & KeepViewOptionsOption)
        SavedViewOptions = static_cast<const ViewOptions&>(*state);
    if (active) {
        // 3. The active query window: its searches drive the search command.
        QuerySearching = state->runningLeaves != nullptr;
        ActiveQueryWindow = hwnd;
        // Unlike ActiveQueryWindow, this is not cleared on deactivation, so the last used query
        // window can still be found from another kind of window.
        LastQueryWindow = hwnd;
        // The focus does not stay on the window itself: its WM_SETFOCUS passes it on to the rows
        // view.
        SetFocus(hwnd);
        ShowQueryButtonsOnToolbar(true);
        if (QuerySearching) {
            SetSearchCommandMenuText(SearchStopString, false);
            UpdateToolbarTimes();
        } else
            ResetSearchControls(1);
        // Comes after the bar was exchanged, because the parts look up popups by their place on
        // the bar.
        UpdateQueryWindowMenus(state);
    } else {
        // 4. None is active.
        QuerySearching = false;
        if (FrameWindow)
            if (HMENU menu = GetMenu(FrameWindow))
                EnableMenuItem(menu, kSaveCommand, MF_BYCOMMAND | MF_ENABLED);
        // Cleared only if it still names this window, so a late deactivation cannot wipe out
        // another window's entry.
        if (ActiveQueryWindow == hwnd)
            ActiveQueryWindow = nullptr;
        ShowQueryButtonsOnToolbar(false);
    }
    // 5. The bar drawn anew.
    if (FrameWindow)
        DrawMenuBar(FrameWindow);
}

// The search command: stop, continue, or a duplicate of the query.
void on_search_command(QueryWindowState* state)
{
    // QuerySearching is one flag for the whole program and speaks for the active window, so both
    // tests are needed before stopping this window's searches.
    if (QuerySearching && state->hwnd == ActiveQueryWindow) {
        StopQuerySearches(state);
    } else if (state->firstIncompleteLeaf) {
        // Posted, not sent: the command returns first, and the search goes on when the message
        // comes back through OnQuerySearchState.
        PostMessage(state->hwnd, SearchProgressMessage, ContinueSearchCode, 0);
    } else {
        DuplicateQuery(state);
    }
}

// The context commands: none, one less, one more, nine, before (800-803) and after (804-807).
void on_context_command(QueryWindowState* state, int id)
{
    // Each side has four ids in the same order, so the remainder picks the step. For 806 the
    // offset is 6: it is an after command, 6 % 4 is 2, and the wanted count is one more than
    // contextAfter.
    const bool after = id >= kContextFirst + 4;
    const int current = after ? state->contextAfter : state->contextBefore;
    const int step = (id - kContextFirst) % 4;
    const int wanted = step == 0 ? 0 : step == 1 ? current - 1 : step == 2 ? current + 1 : MaxContextRows;
    SetContextRows(wanted, after);
}

LRESULT on_command(QueryWindowState* state, HWND hwnd, WPARAM wparam, LPARAM lparam)
{
    const int id = LOWORD(wparam);
    // The concordance and context ranges are taken before the general command handler, which
    // therefore does not see these ids.
    if (id >= ConcordanceCommandBase && id <= ConcordanceCommandBase + ConcordanceWrap) {
        SetConcordance(id - ConcordanceCommandBase);
        UpdateConcordanceMenu(state);
        return 0;
    }
    if (id >= kContextFirst && id <= kContextLast) {
        on_context_command(state, id);
        UpdateContextMenu(state);
        return 0;
    }
    if (HandleQueryWindowCommand(state, hwnd, wparam, lparam))
        return 0;
    switch (id) {
        case SearchCommandId: on_search_command(state); return 0;
        case kSentenceOnlyCommand:
            ShowSentenceOnly();
            UpdateContextMenu(state);
            return 0;
        // Here lparam carries a text pointer, not the control handle of an ordinary WM_COMMAND.
        case kRefreshCommand: ReloadEditedRowTrees(reinterpret_cast<const char*>(lparam)); return 0;
        default: break;
    }
    return DefMDIChildProc(hwnd, WM_COMMAND, wparam, lparam);
}

} // namespace

LRESULT HandleQueryWindowMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                 LPARAM lparam)
{
    // Must be open before the calls below: LayoutQueryWindow, UpdateRowsScrollBars and others take
    // no state and work on the current query window.
    QueryWindowScope scope(state);
    if (LRESULT result = 0; HandleSpeechMessage(state, hwnd, message, wparam, lparam, result))
        return result;
    LRESULT answer = 0;
    if (HandleQueryWindowExtraMessage(state, hwnd, message, wparam, lparam, &answer))
        return answer;
    switch (message) {
        case WM_SIZE:
            // Minimising keeps the last real client size and skips the layout.
            if (wparam != SIZE_MINIMIZED) {
                state->clientWidth = LOWORD(lparam);
                state->clientHeight = HIWORD(lparam);
                LayoutQueryWindow();
            }
            // Set after the layout, so LayoutQueryWindow still sees the previous maximised state.
            // The case breaks instead of returning because DefMDIChildProc needs WM_SIZE for its
            // handling of maximised children.
            state->isMaximized = wparam == SIZE_MAXIMIZED;
            state->isMinimized = wparam == SIZE_MINIMIZED;
            break;
        case WM_SETFOCUS: {
            // A non-zero lparam names the window that is to get the focus; with zero it is the
            // rows view.
            HWND target = lparam ? reinterpret_cast<HWND>(lparam) : state->rowsView;
            if (target && IsWindow(target))
                SetFocus(target);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            PaintQueryWindowFrame(dc);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_QUERYENDSESSION: return 1;
        // Reports the background as done, which avoids flicker but leaves the painting code to
        // cover the whole area.
        case WM_ERASEBKGND: return 1;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
            return 0;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            // An item id of -1 means an empty combo box, and without item data there is nothing to
            // draw.
            if (item && item->itemData && item->itemID != static_cast<UINT>(-1))
                DrawVariableComboItem(item);
            return 1;
        }
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
            item->itemHeight = kComboItemHeight;
            // An id of -1 asks for the selection field of the combo box and is answered here. List
            // items get the same height but go on to the default procedure.
            if (item->itemID == static_cast<UINT>(-1))
                return 1;
            break;
        }
        case WM_KEYDOWN:
            if (wparam == VK_ESCAPE)
                StopQuerySearches(state);
            return 0;
        case WM_MDIACTIVATE:
            // Both windows of a switch receive this message; lparam is the one being activated, so
            // the comparison tells which side this window is on.
            on_activate(state, hwnd, reinterpret_cast<HWND>(lparam) == hwnd);
            OnQueryWindowActivated(reinterpret_cast<HWND>(lparam) == hwnd);
            return 0;
        case WM_PALETTECHANGED:
            if (state->rowsView)
                InvalidateRect(state->rowsView, nullptr, FALSE);
            RepaintLogicPanels(state);
            RepaintVariableCombos(state);
            break;
        case SearchHitMessage: OnQuerySearchHit(reinterpret_cast<QueryResult*>(lparam)); return 0;
        case SearchProgressMessage: OnQuerySearchState(state, wparam, lparam); return 0;
        case SelectionListMessage: OnSelectionUnitsChanged(reinterpret_cast<QueryResult*>(lparam)); return 0;
        case UpdateScrollBarsMessage: UpdateRowsScrollBars(); return 0;
        case WM_COMMAND: return on_command(state, hwnd, wparam, lparam);
        default: break;
    }
    return DefMDIChildProc(hwnd, message, wparam, lparam);
}

LRESULT HandleResultsViewMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                 LPARAM lparam)
{
    QueryWindowScope scope(state);
    LRESULT answer = 0;
    // Input messages are handled first, so the switch below gets only what that handler did not
    // claim.
    if (HandleResultsViewInputMessage(state, hwnd, message, wparam, lparam, &answer))
        return answer;
    switch (message) {
        case WM_SIZE: SizeRowsView(LOWORD(lparam), HIWORD(lparam)); break;
        // Gaining and losing the focus share the flag update, but the location caret is refreshed
        // only on gaining it.
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            SetRowsViewFocus(message == WM_SETFOCUS);
            if (message == WM_SETFOCUS)
                RefreshLocationCaret();
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            PaintResultRows(dc, true);
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_KEYDOWN:
            if (wparam == VK_ESCAPE)
                StopQuerySearches(state);
            return 0;
        default: break;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT TMapVWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Answered before the parent is asked for its state, so creation and teardown do not depend on
    // it. Returning 0 for WM_CLOSE also keeps the view from being destroyed on its own.
    switch (message) {
        case WM_CREATE:
        case WM_DESTROY:
        case WM_CLOSE:
        case WM_NCDESTROY: return 0;
        default: break;
    }
    // The rows view's parent is always its query window.
    HLOCAL handle = nullptr;
    auto* state = static_cast<QueryWindowState*>(GetWindowObject(GetParent(hwnd), &handle));
    if (handle)
        LocalUnlock(handle);
    // A parent without a state leaves the view with default handling only.
    if (!state)
        return DefWindowProc(hwnd, message, wparam, lparam);
    return HandleResultsViewMessage(state, hwnd, message, wparam, lparam);
}
