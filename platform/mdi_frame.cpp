// mdi_frame.cpp: the default procedures of an MDI frame and of its
// documents, and the document keys of the frame's message loop.
#include "platform/mdi_state.h"

#include "platform/menu_loop.h"
#include "platform/menus.h"
#include "platform/window_kernel.h"

namespace platform {
namespace {
// Alt+- opens the active document's system menu: from the frame's bar while
// the document is maximised (it stands first there), else under its box.
void open_document_menu(MdiState& state)
{
    // The handle is copied out of the state because the menu loop below runs messages, and it may
    // be stale already, hence the IsWindow test.
    const HWND document = state.active;
    if (!document || !IsWindow(document))
        return;
    // Both halves matter. The bar is compared with the one the frame has now, so a frame given
    // another menu since it was decorated falls back to the document's own box. Title 0 is where
    // DecorateFrame inserts the system menu.
    if (state.decorated == document && GetMenu(state.frame) == state.decorated_bar)
        TrackMenuBarTitle(state.frame, 0);
    else
        TrackSystemMenu(document, true);
}

// The maximised size of a document: its client area covers the MDI
// client's, its frame lies outside.
void maximised_size(HWND document, MINMAXINFO* info)
{
    RECT area{};
    GetClientRect(GetParent(document), &area);
    // AdjustWindowRectEx grows the area outward by the document's borders and caption. With
    // borders of 4 and a caption of 18, a client area of 600 by 400 becomes (-4, -22, 604, 404),
    // giving the position (-4, -22) and the size 608 by 426.
    RECT outer = area;
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLong(document, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(document, GWL_EXSTYLE)));
    info->ptMaxPosition = {outer.left, outer.top};
    info->ptMaxSize = {outer.right - outer.left, outer.bottom - outer.top};
    // The tracking limit is raised where it is smaller, otherwise it would cut the maximised size
    // down again; a larger limit is kept.
    info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, info->ptMaxSize.x);
    info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, info->ptMaxSize.y);
}

// Keeps the frame's bar and the row of icons in step with a document's WM_SIZE; kind is that
// message's wparam. The calls here can run the program's handlers, so the state is looked up again
// by the saved client handle before it is used after one of them.
void document_sized(HWND document, WPARAM kind)
{
    MdiState* state = MdiStateOfDocument(document);
    if (!state)
        return;
    const HWND client = state->client;
    if (kind == SIZE_MAXIMIZED) {
        // Activation comes before decoration, because the frame's bar shows the active document.
        if (state->active != document)
            ActivateDocument(*state, document, true);
        // While activation ran, a handler may have destroyed the client or the document, or
        // restored the document; each is checked before the frame's bar is changed.
        if ((state = FindMdiState(client)) && IsWindow(document) && IsZoomed(document))
            DecorateFrame(*state, document);
        return;
    }
    // Restoring or minimising the document shown in the bar takes its items out; size changes of
    // other documents leave the bar alone.
    if (state->decorated == document)
        UndecorateFrame(*state);
    if (kind == SIZE_MINIMIZED && (state = FindMdiState(client))) {
        const POINT at = NextIconPlace(*state, document);
        SetWindowPos(document, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
} // namespace
} // namespace platform

using namespace platform;

// Cases that break go on to DefWindowProc, those that return have answered in full. A client
// without MDI state sends everything to the default.
LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wparam, LPARAM lparam)
{
    MdiState* state = FindMdiState(client);
    if (!state)
        return DefWindowProc(frame, message, wparam, lparam);
    switch (message) {
        case WM_COMMAND: {
            const UINT id = LOWORD(static_cast<DWORD>(wparam));
            // This test must stand before the range test below. RebuildWindowList adds a tenth id
            // only for the "More Windows" item: with first_id 100 that is 109, which the range
            // test would take for documents[9].
            if (HIWORD(static_cast<DWORD>(wparam)) == 0 && state->list_ids.size() > kListedDocuments &&
                id == state->list_ids.back()) {
                // "&More Windows..." (its id is also the tenth document's).
                const HWND document = ChooseDocument(*state);
                // The client may be gone by the time the box closes, so the state is fetched
                // afresh; a null document means the box was cancelled.
                if (document && (state = FindMdiState(client))) {
                    ActivateDocument(*state, document, true);
                    if (IsWindow(document) && IsIconic(document))
                        ShowWindow(document, SW_RESTORE);
                }
                return 0;
            }
            // With first_id 100 and three documents, ids 100 to 102 are taken here and 103 goes on
            // to the default handling.
            if (HIWORD(static_cast<DWORD>(wparam)) == 0 && id >= state->first_id &&
                id < state->first_id + state->documents.size()) {
                // A document chosen from the window list.
                const HWND document = state->documents[id - state->first_id];
                ActivateDocument(*state, document, true);
                if (IsWindow(document) && IsIconic(document))
                    ShowWindow(document, SW_RESTORE);
                return 0;
            }
            break;
        }
        case WM_SETFOCUS:
            if (IsWindowVisible(client))
                SetFocus(client);
            return 0;
        // The default draws the frame's caption first, then the active document gets the same
        // wparam so that its caption changes with the frame's.
        case WM_NCACTIVATE: {
            const LRESULT answer = DefWindowProc(frame, message, wparam, lparam);
            if ((state = FindMdiState(client)) && state->active && IsWindow(state->active))
                SendMessage(state->active, WM_NCACTIVATE, wparam, 0);
            return answer;
        }
        case WM_SIZE:
            // The client is stretched over the frame's whole client area. A frame that leaves room
            // for bars of its own must place the client itself and not pass WM_SIZE on.
            MoveWindow(client, 0, 0, LOWORD(static_cast<DWORD>(lparam)), HIWORD(static_cast<DWORD>(lparam)),
                       TRUE);
            return 0;
        case WM_SETTEXT:
            // The frame's own title; a maximised document's stays beside it.
            state->frame_title = lparam ? reinterpret_cast<const char*>(lparam) : "";
            // Returns without the default handling, which would replace the combined caption with
            // the bare title.
            ShowFrameTitle(*state);
            return TRUE;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are reserved for the system and masked off;
            // lparam carries the character typed.
            if ((wparam & 0xFFF0) == SC_KEYMENU && (lparam & 0xFF) == '-') {
                open_document_menu(*state);
                return 0;
            }
            break;
        default: break;
    }
    return DefWindowProc(frame, message, wparam, lparam);
}

// The counterpart of DefFrameProc for document windows. The client handle is saved up front
// because the state may not outlive a call that sends messages.
LRESULT DefMDIChildProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    MdiState* state = MdiStateOfDocument(window);
    if (!state)
        return DefWindowProc(window, message, wparam, lparam);
    const HWND client = state->client;
    switch (message) {
        case WM_CHILDACTIVATE: ActivateDocument(*state, window, true); return 0;
        // The focus is already here, so activation is asked not to move it; the test keeps an
        // active document from being activated again.
        case WM_SETFOCUS:
            if (state->active != window)
                ActivateDocument(*state, window, false);
            break;
        case WM_GETMINMAXINFO: {
            // The default goes first, so that the MDI size replaces its answer and not the
            // reverse.
            const LRESULT answer = DefWindowProc(window, message, wparam, lparam);
            if (auto* info = reinterpret_cast<MINMAXINFO*>(lparam))
                maximised_size(window, info);
            return answer;
        }
        case WM_SIZE: document_sized(window, wparam); break;
        case WM_SYSCOMMAND:
            switch (wparam & 0xFFF0) {
                case SC_NEXTWINDOW:
                    SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(window), 0);
                    return 0;
                case SC_PREVWINDOW:
                    SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(window), 1);
                    return 0;
                case SC_KEYMENU:
                    // The maximised document's system menu is the first title of the frame's bar,
                    // so it opens there; otherwise the default handling opens it under the
                    // document's own box.
                    if ((lparam & 0xFF) == '-' && state->decorated == window) {
                        TrackMenuBarTitle(state->frame, 0);
                        return 0;
                    }
                    break;
                default: break;
            }
            break;
        // Closing goes through the client, which does the destroying, and not through the default,
        // which would destroy the window directly.
        case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0); return 0;
        case WM_SETTEXT: {
            // The new text must be stored first: the window list and the frame's caption read it
            // back from the window.
            const LRESULT answer = DefWindowProc(window, message, wparam, lparam);
            if ((state = FindMdiState(client))) {
                RebuildWindowList(*state);
                if (state->decorated == window)
                    ShowFrameTitle(*state);
            }
            return answer;
        }
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg)
{
    MdiState* state = FindMdiState(client);
    if (!state || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Ctrl must be down, and bit 29 of lParam, set while Alt is down, must be clear, so Ctrl+Alt
    // combinations stay with the program.
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (msg->lParam & (LPARAM{1} << 29)))
        return FALSE;
    // Only keys meant for the frame's own windows.
    if (!msg->hwnd || RootWindow(msg->hwnd) != RootWindow(client))
        return FALSE;
    // Zero stands for a key that is not a document key. Ctrl+F4 closes, Ctrl+F6 goes to the next
    // document and Ctrl+Shift+F6 to the previous one.
    WPARAM command = 0;
    if (msg->wParam == static_cast<WPARAM>(VK_F4))
        command = SC_CLOSE;
    else if (msg->wParam == static_cast<WPARAM>(VK_F6))
        command = (GetKeyState(VK_SHIFT) & 0x8000) ? SC_PREVWINDOW : SC_NEXTWINDOW;
    if (!command || !state->active || !IsWindowEnabled(state->active))
        return FALSE;
    // The command goes through the document's own procedure, which may handle or refuse it;
    // DefMDIChildProc turns the two F6 commands into WM_MDINEXT. TRUE tells the message loop not
    // to translate or dispatch the key.
    SendMessage(state->active, WM_SYSCOMMAND, command, MAKELPARAM(static_cast<int>(msg->wParam), 0));
    return TRUE;
}
