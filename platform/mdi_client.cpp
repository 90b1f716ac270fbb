// mdi_client.cpp: the "MDICLIENT" window: creating, numbering, activating
// and destroying its documents, and the WM_MDI messages.
#include "platform/mdi_state.h"

#include "platform/menus.h"
#include "platform/window_kernel.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform {
namespace {
// Holds one MdiState per client window in a table, filled on WM_CREATE and erased on WM_NCDESTROY,
// and turns the client's messages into work on that state. A document's command id is first_id
// plus its index in state.documents, so changes to that vector must keep the ids in step.
// Activating, showing or creating a window runs other window procedures, which may destroy
// documents or the client itself; code here therefore saves the client handle first and fetches
// the state again with FindMdiState before using it further.
std::map<HWND, std::unique_ptr<MdiState>>& states()
{
    static std::map<HWND, std::unique_ptr<MdiState>> table;
    return table;
}

bool visible(HWND window) { return (GetWindowLong(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The place and size of a document given CW_USEDEFAULT: each new one a
// caption's height down and right of the last, three quarters of the
// client's size.
void default_geometry(const MdiState& state, int& x, int& y, int& cx, int& cy)
{
    RECT area{};
    GetClientRect(state.client, &area);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // The width decides for both sizes: when cx is defaulted or not positive, cy is replaced too,
    // whatever it held.
    if (cx == CW_USEDEFAULT || cx <= 0) {
        cx = std::max(area.right * 3 / 4, GetSystemMetrics(SM_CXMIN));
        cy = std::max(area.bottom * 3 / 4, GetSystemMetrics(SM_CYMIN));
    }
    if (x == CW_USEDEFAULT) {
        // The places wrap round before a document would leave the client.
        const int room_x = std::max(0, static_cast<int>(area.right) - cx);
        const int room_y = std::max(0, static_cast<int>(area.bottom) - cy);
        // With an 800 by 600 client, a 600 by 450 document and a step of 23, the room is 200 by
        // 150, which gives 150 / 23 + 1 = 7 places; the eighth document starts at 0 again.
        const int places = std::max(1, std::min(room_x, room_y) / step + 1);
        const int n = static_cast<int>(state.documents.size()) % places;
        x = y = n * step;
    }
}

HWND create_document(MdiState& state, const MDICREATESTRUCT* cs)
{
    if (!cs)
        return nullptr;
    MDICREATESTRUCT create = *cs;
    DWORD style = create.style;
    // Unless the client has MDIS_ALLCHILDSTYLES, only these few caller styles survive and the
    // document always becomes a visible overlapped-style window.
    if (!(state.client_style & MDIS_ALLCHILDSTYLES))
        style = (style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN)) |
                WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    const bool wants_max = (style & WS_MAXIMIZE) != 0;
    const bool wants_min = (style & WS_MINIMIZE) != 0;
    // The minimise and maximise bits are held back and applied with ShowWindow at the end, once
    // the document is listed and active.
    style = (style & ~(WS_MAXIMIZE | WS_MINIMIZE | WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS;
    int x = create.x, y = create.y, cx = create.cx, cy = create.cy;
    default_geometry(state, x, y, cx, cy);
    // Read before the new document is activated, because activation restores the old one and
    // changes state.active.
    const bool was_maximized = state.active && IsZoomed(state.active);
    const UINT id = state.first_id + static_cast<UINT>(state.documents.size());
    const HWND client = state.client;
    // The document receives the address of the local copy as its creation parameter, so that
    // pointer is good only while the window is being created. Until this call returns the document
    // is not in the list, and IsMdiDocument is false for it.
    HWND document = CreateWindowEx(WS_EX_MDICHILD, create.szClass, create.szTitle, style, x, y, cx, cy,
                                   client, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                   static_cast<HINSTANCE>(create.hOwner), &create);
    MdiState* s = FindMdiState(client);
    if (!document || !s || !IsWindow(document))
        return nullptr;
    // Its place in the numbering may have been taken while it was made.
    s->documents.push_back(document);
    SetWindowLongPtr(document, GWLP_ID,
                     static_cast<LONG_PTR>(s->first_id + static_cast<UINT>(s->documents.size() - 1)));
    ActivateDocument(*s, document, true);
    if ((s = FindMdiState(client)) && IsWindow(document)) {
        // A request to start minimised wins over taking on the maximised state of the previous
        // document.
        if (wants_min)
            ShowWindow(document, SW_SHOWMINIMIZED);
        else if (wants_max || was_maximized)
            ShowWindow(document, SW_SHOWMAXIMIZED);
    }
    if ((s = FindMdiState(client)))
        RebuildWindowList(*s);
    return IsWindow(document) ? document : nullptr;
}

// A document is going (destroyed by WM_MDIDESTROY or otherwise): the next
// one becomes active, the numbering closes the gap and the list follows.
void document_going(MdiState& state, HWND document)
{
    auto it = std::find(state.documents.begin(), state.documents.end(), document);
    // Other children of the client, and documents that failed during creation, are not listed and
    // need no bookkeeping.
    if (it == state.documents.end())
        return;
    const HWND client = state.client;
    if (state.decorated == document)
        UndecorateFrame(state);
    if (state.active == document) {
        HWND next = nullptr;
        // The document that goes is still listed here, so it has to be skipped by hand; the
        // topmost visible one of the rest is taken.
        for (HWND other : DocumentsInZOrder(state))
            if (other != document && visible(other)) {
                next = other;
                break;
            }
        // Noted before activation moves the focus; the successor gets the focus only if the
        // closing document had it.
        const bool had_focus = GetFocus() && IsInSubtree(GetFocus(), document);
        ActivateDocument(state, next, had_focus);
        MdiState* s = FindMdiState(client);
        if (!s)
            return;
        // With no visible document left the client takes the focus, so that it does not stay in a
        // window being destroyed.
        if (!next && had_focus)
            SetFocus(client);
    }
    MdiState* s = FindMdiState(client);
    if (!s)
        return;
    // Searched again because the activation messages may have changed the vector and made the
    // earlier iterator invalid.
    it = std::find(s->documents.begin(), s->documents.end(), document);
    if (it == s->documents.end())
        return;
    // The last document takes the place (and id) of the one that goes.
    const std::size_t index = static_cast<std::size_t>(it - s->documents.begin());
    // With first_id 100 and four documents, removing the one with id 101 moves the document with
    // id 103 to index 1 and gives it id 101. If the last one goes, no id changes.
    if (index + 1 < s->documents.size()) {
        s->documents[index] = s->documents.back();
        SetWindowLongPtr(s->documents[index], GWLP_ID, static_cast<LONG_PTR>(s->first_id + index));
    }
    s->documents.pop_back();
    RebuildWindowList(*s);
}

void next_document(MdiState& state, HWND from, bool previous)
{
    const HWND reference = from ? from : state.active;
    std::vector<HWND> order;
    for (HWND d : DocumentsInZOrder(state))
        if (visible(d) && IsWindowEnabled(d))
            order.push_back(d);
    // A step needs a starting point and at least two documents that are visible and enabled.
    if (order.size() < 2 || !reference)
        return;
    if (previous) {
        // The bottom-most document comes to the top.
        ActivateDocument(state, order.back(), true);
        return;
    }
    auto it = std::find(order.begin(), order.end(), reference);
    // From the bottom-most document, or from one left out of the order, the step goes to the
    // topmost. With A, B, C from the top and A active, B is raised and A then sent down, giving B,
    // C, A, so the next step reaches C.
    const HWND next = (it == order.end() || it + 1 == order.end()) ? order.front() : *(it + 1);
    const HWND client = state.client;
    ActivateDocument(state, next, true);
    // The one that was left goes to the bottom, so that repeated steps visit
    // every document in turn.
    if (FindMdiState(client) && IsWindow(reference))
        SetWindowPos(reference, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT set_menu(MdiState& state, HMENU frame_menu, HMENU window_menu)
{
    const HMENU old = GetMenu(state.frame);
    const HWND decorated = state.decorated;
    const HWND client = state.client;
    // The list and the maximised document's additions come off while the old menu and popup are
    // still the current ones; swapping first would leave them behind in the old menu.
    RemoveWindowList(state);
    if (decorated)
        UndecorateFrame(state);
    if (frame_menu && frame_menu != old)
        SetMenu(state.frame, frame_menu);
    MdiState* s = FindMdiState(client);
    if (!s)
        return reinterpret_cast<LRESULT>(old);
    // A null popup keeps the present one, just as a null frame menu keeps the present bar.
    if (window_menu)
        s->window_menu = window_menu;
    // Uses the handle saved at the top, and only if that document is still there and still
    // maximised.
    if (decorated && IsWindow(decorated) && IsZoomed(decorated))
        DecorateFrame(*s, decorated);
    RebuildWindowList(*s);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT on_create(HWND window, const CREATESTRUCT* cs)
{
    auto state = std::make_unique<MdiState>();
    state->client = window;
    state->frame = GetParent(window);
    state->client_style = cs ? static_cast<DWORD>(cs->style) : 0;
    // Without a CLIENTCREATESTRUCT the popup and the first id keep the defaults of MdiState.
    if (cs && cs->lpCreateParams) {
        const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        state->window_menu = ccs->hWindowMenu;
        state->first_id = ccs->idFirstChild;
    }
    // The frame's title as it stands when the client is created is kept in the state, cut to 511
    // characters.
    char title[512] = "";
    GetWindowText(state->frame, title, sizeof title);
    state->frame_title = title;
    states()[window] = std::move(state);
    return 0;
}
} // namespace

// Returns nullptr for a window that is no client or no longer exists. The pointer lasts until
// WM_NCDESTROY erases the entry, so do not keep it across calls that send messages.
MdiState* FindMdiState(HWND client)
{
    auto it = states().find(client);
    return it == states().end() || !IsWindow(client) ? nullptr : it->second.get();
}

// Only the direct parent is tried, and the window must already be in that client's list.
MdiState* MdiStateOfDocument(HWND document)
{
    MdiState* state = FindMdiState(GetParent(document));
    return state && IsMdiDocument(*state, document) ? state : nullptr;
}

bool IsMdiDocument(const MdiState& state, HWND window)
{
    return window &&
           std::find(state.documents.begin(), state.documents.end(), window) != state.documents.end();
}

// Walks the client's children from the top and skips those that are not documents. The result is a
// copy, so callers may change the z-order while they go through it.
std::vector<HWND> DocumentsInZOrder(const MdiState& state)
{
    std::vector<HWND> order;
    for (HWND child = GetWindow(state.client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsMdiDocument(state, child))
            order.push_back(child);
    return order;
}

// Makes a document the active one, or none when document is null. The old one is told first, then
// the new one is raised and told; both get the old handle in wParam and the new one in lParam.
void ActivateDocument(MdiState& state, HWND document, bool focus)
{
    const HWND client = state.client, frame = state.frame;
    const HWND old = state.active;
    // The focus is moved only when the frame's root window is the active one, so activating a
    // document in a background frame does not pull the focus over.
    const bool frame_active = GetActiveWindow() && GetActiveWindow() == RootWindow(frame);
    // Activating the active document again sends no messages; at most it brings the focus back
    // when that lies outside the document.
    if (document == old) {
        if (document && focus && frame_active && !(GetFocus() && IsInSubtree(GetFocus(), document)))
            SetFocus(document);
        return;
    }
    const bool pass_maximised = old && document && IsZoomed(old);
    // Set before any message goes out, so that handlers already see the new active document and a
    // nested activation can be detected below.
    state.active = document;
    if (old && IsWindow(old)) {
        if (pass_maximised)
            ShowWindow(old, SW_RESTORE);
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(document));
    }
    MdiState* s = FindMdiState(client);
    // A handler of the old document destroyed the client or activated something else; that later
    // choice stands and this call stops.
    if (!s || s->active != document)
        return;
    if (document && IsWindow(document)) {
        SetWindowPos(document, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (pass_maximised)
            ShowWindow(document, SW_MAXIMIZE);
        SendMessage(document, WM_NCACTIVATE, frame_active ? TRUE : FALSE, 0);
        SendMessage(document, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old),
                    reinterpret_cast<LPARAM>(document));
        // A minimised document does not take the focus itself; the client holds it instead, and
        // its WM_SETFOCUS does not pass it on to an iconic document.
        if ((s = FindMdiState(client)) && s->active == document && focus && frame_active &&
            IsWindow(document) && !IsIconic(document))
            SetFocus(document);
        else if (s && s->active == document && focus && frame_active && IsIconic(document))
            SetFocus(client);
    }
    if ((s = FindMdiState(client)))
        RebuildWindowList(*s);
}

LRESULT MdiClientProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Handled ahead of the state lookup, since this message is what creates the state.
    if (message == WM_CREATE)
        return on_create(window, reinterpret_cast<const CREATESTRUCT*>(lparam));
    if (message == WM_NCDESTROY) {
        states().erase(window);
        return DefWindowProc(window, message, wparam, lparam);
    }
    MdiState* state = FindMdiState(window);
    if (!state)
        return DefWindowProc(window, message, wparam, lparam);
    switch (message) {
        case WM_MDICREATE:
            return reinterpret_cast<LRESULT>(
                create_document(*state, reinterpret_cast<const MDICREATESTRUCT*>(lparam)));
        case WM_MDIDESTROY: {
            const HWND document = reinterpret_cast<HWND>(wparam);
            // Handles that are not documents of this client are ignored. Destroying the window is
            // enough, as the numbering and the next activation follow from the WM_PARENTNOTIFY it
            // causes.
            if (IsMdiDocument(*state, document))
                DestroyWindow(document);
            return 0;
        }
        case WM_MDIACTIVATE: {
            const HWND document = reinterpret_cast<HWND>(wparam);
            if (IsMdiDocument(*state, document))
                ActivateDocument(*state, document, true);
            return 0;
        }
        case WM_MDIGETACTIVE:
            // The caller may pass a BOOL in lParam to learn whether the active document is
            // maximised.
            if (lparam)
                *reinterpret_cast<BOOL*>(lparam) = state->active && IsZoomed(state->active) ? TRUE : FALSE;
            return reinterpret_cast<LRESULT>(state->active);
        case WM_MDINEXT: next_document(*state, reinterpret_cast<HWND>(wparam), lparam != 0); return 0;
        case WM_MDIRESTORE:
            if (IsMdiDocument(*state, reinterpret_cast<HWND>(wparam)))
                ShowWindow(reinterpret_cast<HWND>(wparam), SW_RESTORE);
            return 0;
        case WM_MDIMAXIMIZE:
            if (IsMdiDocument(*state, reinterpret_cast<HWND>(wparam)))
                ShowWindow(reinterpret_cast<HWND>(wparam), SW_MAXIMIZE);
            return 0;
        case WM_MDITILE: TileDocuments(*state, wparam); return TRUE;
        case WM_MDICASCADE: CascadeDocuments(*state, wparam); return TRUE;
        case WM_MDIICONARRANGE: ArrangeIconicDocuments(*state); return 0;
        case WM_MDISETMENU:
            return set_menu(*state, reinterpret_cast<HMENU>(wparam), reinterpret_cast<HMENU>(lparam));
        case WM_MDIREFRESHMENU:
            RebuildWindowList(*state);
            return reinterpret_cast<LRESULT>(GetMenu(state->frame));
        case WM_PARENTNOTIFY:
            if (LOWORD(static_cast<DWORD>(wparam)) == WM_DESTROY)
                document_going(*state, reinterpret_cast<HWND>(lparam));
            return 0;
        case WM_SETFOCUS:
            if (state->active && IsWindow(state->active) && !IsIconic(state->active))
                SetFocus(state->active);
            return 0;
        case WM_SIZE:
            // A maximised document keeps filling the client.
            if (state->active && IsZoomed(state->active)) {
                MINMAXINFO info{};
                // The document is asked for its maximised place and size, and its handler may
                // destroy windows, so the client is looked up again before state is touched.
                SendMessage(state->active, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
                if (FindMdiState(window) && IsWindow(state->active))
                    SetWindowPos(state->active, nullptr, info.ptMaxPosition.x, info.ptMaxPosition.y,
                                 info.ptMaxSize.x, info.ptMaxSize.y, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return DefWindowProc(window, message, wparam, lparam);
        case WM_DESTROY:
            // Takes the client's additions off the frame's menu while the state still exists; the
            // table entry itself goes later, on WM_NCDESTROY.
            UndecorateFrame(*state);
            RemoveWindowList(*state);
            return 0;
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}

// Recognises a client by its entry in the table and not by class name, and looks only at direct
// children.
HWND FindMdiClient(HWND frame)
{
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (FindMdiState(child))
            return child;
    return nullptr;
}

} // namespace platform
