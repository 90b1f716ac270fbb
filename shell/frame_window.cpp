// frame_window.cpp: the frame's procedure: its creation (which loads the
// corpus), layout, painting, closing, palette and the relays of messages to
// its documents by their kind.
#include "shell/frame_window.h"

#include "corpus/corpus_loading.h"
#include "corpus/sentence_sets.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/html_help.h"
#include "platform/sys_colours.h"
#include "platform/window_list.h"
#include "query/search_job.h"
#include "query/search_manager.h"
#include "shell/about_box.h"
#include "shell/button_bar.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/menu_bars.h"
#include "shell/tip_popups.h"
#include "shell/toolbar_windows.h"
#include "shell/window_classes.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

#include <vector>

// Runs the frame from creation to destruction: builds the client and the bars, places them, and
// passes messages on to the documents. Broadcasts go through RelayToDocuments, which takes a list
// of the documents first and picks them by a remembered kind. A command is tried against the
// frame's own relays, then HandleFrameCommand, then the active document. Closing takes two steps:
// WM_CLOSE posts CloseAllMessage, and the frame is destroyed only when no document is left. The
// window handles kept here are valid between WM_CREATE and WM_NCDESTROY.
int FrameWidth = 0;
int FrameHeight = 0;
HWND MainCommandBar = nullptr;
HWND ToolbarWindow = nullptr;
bool ProgramActive = false;

namespace {

// Display option bits the frame reads.
constexpr int kShowMainBar = 1;
constexpr int kOpenCorpusMap = 2;

// The kinds documents answered. A window's kind never changes while it lives
// and handles are never given out again, so each document is asked once; a
// window that answered 0 (foreign, or asked before its state existed) is
// asked again each time. Only windows without an owner are kept here.
struct KnownKind {
    HWND window;
    int kind;
};
// As only windows without an owner get in, documents() also takes an entry here as proof that a
// window has none. Emptied when a frame is created and when it is gone.
std::vector<KnownKind> g_kinds;

// The documents come back in the same order relay after relay, so the entry
// at the same place is tried first.
const KnownKind* known(HWND window, std::size_t place = 0)
{
    // The pointer returned leads into the vector, so it must be read before anything is added or
    // erased.
    if (place < g_kinds.size() && g_kinds[place].window == window)
        return &g_kinds[place];
    // Needed once places have shifted: with A, B and C remembered and B closed, C is asked for at
    // place 1 and found here at place 2.
    for (const KnownKind& k : g_kinds)
        if (k.window == window)
            return &k;
    return nullptr;
}

int kind_of(HWND window, std::size_t place = 0)
{
    if (const KnownKind* k = known(window, place))
        return k->kind;
    const int kind = static_cast<int>(SendMessage(window, KindQueryMessage, 0, 0));
    // The window is tested again because its handler ran during the SendMessage and may have
    // destroyed it.
    if (kind != NoProgramWindowKind && IsWindow(window) && !GetWindow(window, GW_OWNER)) {
        // Windows gone since are forgotten before the list grows.
        if (g_kinds.size() >= 64)
            std::erase_if(g_kinds, [](const KnownKind& k) { return !IsWindow(k.window); });
        // The 64 only starts a clean-up and is no upper limit: with 64 live documents nothing is
        // erased and the list grows to 65.
        g_kinds.push_back({window, kind});
    }
    return kind;
}

// These are plain functions so that they can be passed as the filter of RelayToDocuments.
bool search_window(int kind) { return IsSearchWindowKind(kind); }
bool editor_window(int kind) { return IsEditorWindowKind(kind); }
bool query_window(int kind) { return kind == QueryWindowKind; }
bool query_or_project(int kind) { return kind == QueryWindowKind || kind == ProjectKind; }
bool tree_or_query(int kind) { return kind == CorpusTreeKind || kind == QueryWindowKind; }
bool corpus_tree(int kind) { return kind == CorpusTreeKind; }

// The documents of the client: its children without an owner, collected
// before anything is sent to them (a handler may close one; a message sent
// to a window that is gone reaches nobody).
std::vector<HWND> documents()
{
    std::vector<HWND> list = platform::ChildWindows(MdiClientWindow);
    // The list is compacted in place. kept never runs ahead of i, so no entry is overwritten
    // before it is read, and it is also the place at which the window is expected in g_kinds.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (known(list[i], kept) || !GetWindow(list[i], GW_OWNER))
            list[kept++] = list[i];
    list.resize(kept);
    return list;
}

// Every window under the client at any depth, collected first.
BOOL collect_any(HWND window, LPARAM list)
{
    // The LPARAM carries the address of the caller's vector, and TRUE keeps the enumeration going.
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

void on_create(HWND frame, const CREATESTRUCT*)
{
    // Must come before the bars are made, because CreateQueryToolbar uses FrameWindow as the
    // parent.
    FrameWindow = frame;
    g_kinds.clear();
    SearchFrameWindow = frame;
    // The client lists its documents in this popup and numbers their commands from
    // FirstDocumentId, so the frame's own commands must stay below 1500.
    CLIENTCREATESTRUCT client{WindowListPopups[EmptyFrameBar], FirstDocumentId};
    // The client and the bars start with no size; LayoutFrameBars gives them their places on
    // WM_SIZE.
    MdiClientWindow =
        CreateWindow(platform::kMdiClientClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0, 0,
                     frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(MdiClientId)), AppInstance, &client);
    if ((DisplayOptions & kShowMainBar) != 0)
        CreateQueryToolbar();
    if (ToolbarWindowsAvailable())
        ToolbarWindow =
            CreateWindow(ToolbarClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, frame,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(BarChildId)), AppInstance, nullptr);
    RunStartupBox(frame);
    // The corpus's name is known now: the toolbar shows it beside the title.
    if (ToolbarButtonBar)
        ButtonBar::SetTitleText(ToolbarButtonBar);
    // The editor's items can only be known now that the corpus has loaded.
    if (EditAllowed)
        AddEditorMenuItems();
    // Posted, so the map opens after WM_CREATE has returned. The lparam of 0 makes it open
    // maximised, as from the menu.
    if ((DisplayOptions & kOpenCorpusMap) != 0)
        PostMessage(frame, WM_COMMAND, 541, 0);
}

void on_paint(HWND frame)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    FillClientWithSysColour(frame, dc, COLOR_APPWORKSPACE);
    EndPaint(frame, &ps);
}

// The palette messages: realise ours and tell the documents when entries changed.
LRESULT realise_palette(HWND frame)
{
    if (!AppPalette)
        return 0;
    HDC dc = GetDC(frame);
    HPALETTE old = SelectPalette(dc, AppPalette, FALSE);
    const UINT changed = RealizePalette(dc);
    // The old palette has to go back into the device context before that is released.
    SelectPalette(dc, old, FALSE);
    ReleaseDC(frame, dc);
    // Documents are told only when entries really changed; otherwise their colours still hold.
    if (changed)
        RelayToDocuments(WM_PALETTECHANGED, 0, 0, nullptr);
    return static_cast<LRESULT>(changed);
}

} // namespace

// Documents beyond the capacity are left out, and count gives the number stored, not the number
// open: five documents and a capacity of 3 give 3.
void CollectDocuments(HWND* out, int capacity, int* count)
{
    const std::vector<HWND> list = documents();
    int n = 0;
    for (HWND w : list)
        if (n < capacity)
            out[n++] = w;
    if (count)
        *count = n;
}

void RelayToDocuments(UINT message, WPARAM wparam, LPARAM lparam, bool (*filter)(int kind))
{
    const std::vector<HWND> list = documents();
    // The index doubles as the place hint for kind_of. Without a filter no window is asked for its
    // kind.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!filter || filter(kind_of(list[i], i)))
            SendMessage(list[i], message, wparam, lparam);
}

// A bar that does not exist takes no room, since top grows only by the bars that are there.
void LayoutFrameBars()
{
    int top = 0;
    if (MainCommandBar) {
        MoveWindow(MainCommandBar, 0, 0, FrameWidth, MainCommandBarHeight, TRUE);
        top = MainCommandBarHeight;
    }
    if (ToolbarWindow) {
        const int height = ToolbarWindowHeight(ToolbarWindow);
        MoveWindow(ToolbarWindow, 0, top, FrameWidth, height, TRUE);
        top += height;
    }
    // With the 61-pixel bar and a toolbar 30 high, a frame 600 high gives the client top 91 and
    // height 509. A frame lower than its bars gives height 0, not a negative one.
    if (MdiClientWindow)
        MoveWindow(MdiClientWindow, 0, top, FrameWidth, FrameHeight > top ? FrameHeight - top : 0, TRUE);
}

// Does nothing if the bar exists. The new bar has no size, so the caller has to lay the frame out
// afterwards.
void CreateQueryToolbar()
{
    if (MainCommandBar || !ToolbarWindowsAvailable())
        return;
    MainCommandBar =
        CreateWindow(MainBarClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, FrameWindow,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(BarChildId)), AppInstance, nullptr);
}

void ToggleQueryToolbar(bool show)
{
    if (show && !MainCommandBar) {
        CreateQueryToolbar();
    } else if (!show && MainCommandBar) {
        DestroyWindow(MainCommandBar);
        // Cleared before the layout below, which would otherwise move a destroyed window.
        MainCommandBar = nullptr;
    }
    LayoutFrameBars();
    if (MdiClientWindow)
        PostMessage(MdiClientWindow, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    InvalidateRect(FrameWindow, nullptr, TRUE);
}

bool CloseAllDocuments()
{
    for (HWND w : documents()) {
        if (!IsWindow(w))
            continue; // closed by an earlier one
        SendMessage(MdiClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(w), 0);
        // A document refuses by answering 0 and then stays open. Its handler may also have
        // destroyed the window, hence the second test.
        if (SendMessage(w, WM_QUERYENDSESSION, 0, 0) && IsWindow(w))
            SendMessage(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
    }
    // Collected afresh, so a document that refused makes the result false.
    return documents().empty();
}

// Cases that return end the message here; those that break also pass it to DefFrameProc, which
// does the multiple-document part of the work.
LRESULT VORLAN31WndProc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: on_create(frame, reinterpret_cast<const CREATESTRUCT*>(lparam)); return 0;
        case WM_DESTROY:
            HtmlHelp(nullptr, HelpFilePath, HH_CLOSE_ALL, 0);
            SearchFrameWindow = nullptr;
            PostQuitMessage(0);
            return 0;
        // Child windows are destroyed between WM_DESTROY and WM_NCDESTROY and may still use these
        // handles, so they are cleared only now.
        case WM_NCDESTROY:
            g_kinds.clear();
            MainCommandBar = ToolbarWindow = nullptr;
            MdiClientWindow = nullptr;
            FrameWindow = nullptr;
            return 0;
        case WM_MOVE:
            if (ToolbarWindow)
                SendMessage(ToolbarWindow, WM_MOVE, wparam, lparam);
            break;
        case WM_SIZE:
            FrameWidth = LOWORD(lparam);
            FrameHeight = HIWORD(lparam);
            LayoutFrameBars();
            // DefFrameProc must not see this message: it would stretch the client over the whole
            // frame and cover the bars.
            return 0;
        case WM_PAINT: on_paint(frame); return 0;
        case WM_CLOSE:
            // The running search is deleted before any document is asked to close.
            if (SearchJobPointer) {
                DeleteSearchJob(SearchJobPointer);
                SearchJobPointer = nullptr;
            }
            PostMessage(frame, CloseAllMessage, 0, 0);
            return 0;
        case CloseAllMessage:
            SendMessage(frame, WM_COMMAND, 33, 0);
            // One document that refuses keeps the frame open.
            if (documents().empty())
                DestroyWindow(frame);
            return 0;
        case WM_ACTIVATEAPP: ProgramActive = wparam != 0; break;
        case WM_INITMENUPOPUP:
            HideAllPopups();
            // The active document gets the message too, before the menu appears, so it can set the
            // state of its items.
            if (HWND active = reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0)))
                SendMessage(active, WM_INITMENUPOPUP, wparam, lparam);
            break;
        case WM_QUERYNEWPALETTE: return realise_palette(frame);
        case WM_PALETTECHANGED:
            // The frame's own realisation also comes back as this message; answering it would
            // start the cycle again.
            if (reinterpret_cast<HWND>(wparam) == frame)
                return 0;
            return realise_palette(frame);
        case SearchStateMessage:
            RelayToDocuments(SearchProgressMessage, SearchProgressCode, lparam, search_window);
            return 0;
        case SearchHitMessage: RelayToDocuments(SearchHitMessage, 0, lparam, search_window); return 0;
        case SearchOptionsMessage: RelayToDocuments(SearchOptionsMessage, 0, lparam, editor_window); return 0;
        case ResultFileWrittenMessage:
            RelayToDocuments(ResultFileWrittenMessage, 0, lparam, nullptr);
            return 0;
        case SelectionChangedMessage:
            RelayToDocuments(SelectionChangedMessage, 0, lparam, query_or_project);
            return 0;
        case SpeechStateMessage:
            RelayToDocuments(SpeechStateMessage, LOWORD(lparam), 0, query_window);
            return 0;
        case SelectionListMessage: RelayToDocuments(SelectionListMessage, 0, lparam, search_window); return 0;
        case RecordColourMessage: RelayToDocuments(RecordColourMessage, 0, lparam, tree_or_query); return 0;
        case DropMessage:
            // Only a wparam with its low four bits clear opens a window, and the query dropped is
            // cloned, not taken over.
            if ((wparam & 15) == 0 && lparam)
                OpenQueryCopyWindow(reinterpret_cast<CQUERY*>(lparam));
            return 0;
        case SentenceSetMessage:
            // The wparam packs two things: the set number in its low seven bits (0 to 127) and the
            // SentenceSetAdded flag.
            ChangeSentenceSet(static_cast<int>(wparam & 127), static_cast<SentencePosition>(lparam),
                              (wparam & SentenceSetAdded) != 0);
            break;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == 794) {
                RelayToDocuments(WM_COMMAND, 795, lparam, corpus_tree);
                return 0;
            }
            if (id == 796) {
                // The dialog is told separately because the relay below reaches only the client's
                // documents.
                if (EditNodeDialog && IsWindow(EditNodeDialog))
                    PostMessage(EditNodeDialog, NotifyOwnerMessage, DisplayChangedCode, 0);
                RelayToDocuments(NotifyOwnerMessage, DisplayChangedCode, lparam, nullptr);
                return 0;
            }
            if (id == 797 || id == 798) {
                // Unlike RelayToDocuments this reaches windows nested inside documents. They are
                // collected first because a handler may destroy some of them.
                std::vector<HWND> all;
                if (MdiClientWindow)
                    EnumChildWindows(MdiClientWindow, collect_any, reinterpret_cast<LPARAM>(&all));
                // 798 names the sentence whose edited tree was written.
                for (HWND w : all)
                    if (IsWindow(w))
                        SendMessage(w, WM_COMMAND, 799, id == 798 ? lparam : 0);
                return 0;
            }
            if (HandleFrameCommand(frame, id, lparam))
                return 0;
            if (HWND active = MdiClientWindow ? reinterpret_cast<HWND>(
                                                    SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))
                                              : nullptr)
                SendMessage(active, WM_COMMAND, wparam, lparam);
            // The command still goes on to DefFrameProc, which activates a document when its
            // window-list id is chosen.
            break;
        }
        default: break;
    }
    return DefFrameProc(frame, MdiClientWindow, message, wparam, lparam);
}
