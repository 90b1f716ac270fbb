// frame_commands.cpp: the commands the frame handles itself (arranging and
// closing the documents, opening map, tree and query windows through the
// windows' makers, the shell's dialogs, help) and what they share.
#include "shell/frame_window.h"
#include "shell/option_dialogs.h"
#include "shell/query_file_dialogs.h"

#include "core/scratch.h"
#include "corpus/corpus_loading.h"
#include "corpus/sentence_sets.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "platform/file_system.h"
#include "platform/html_help.h"
#include "query/cquery.h"
#include "shell/about_box.h"
#include "shell/fragment_wizard.h"
#include "shell/internal_clipboard.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/window_classes.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

#include <cstdio>
#include <cstring>

// Carries out the commands that belong to the frame and opens the documents they ask for.
// HandleFrameCommand turns a command id into a dialog, a query maker or a window opener, and its
// result tells the frame whether the command is used up. New tree and map windows get their
// parameters through the globals below: the opener fills them, then sends WM_MDICREATE, and the
// window takes them while it is being created. The title and help-link readers both answer in
// ScratchWork, so their result lasts only until that buffer is next written.
CQUERY* NextTreeQuery = nullptr;
TreeNode* NextTree = nullptr;
int NextTreeMode = 0;
bool NextTreeSpy[2] = {false, false};
HWND MapWindows[8] = {};
int NextMapKind = 0;
CQUERY* ContextQuery = nullptr;
int TextScope = 0;
bool RestrictToSelection = false;
MDICREATESTRUCT MdiCreateRecord{};

namespace {

// Help-link records: 16 characters and a line end.
constexpr int kHelpLinkText = 16;
constexpr long kHelpLinkRecord = 17;
// Display option bit: new query windows take the last window's view options.
constexpr int kReuseViewOptions = 8;
constexpr std::size_t kTitleLimit = 40;

// Null when there is no client or no document is active.
HWND active_document()
{
    return MdiClientWindow ? reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))
                           : nullptr;
}

// The window itself answers; a null window counts as NoProgramWindowKind, so the result of
// active_document() can be passed in unchecked.
int kind_of(HWND window)
{
    return window ? static_cast<int>(SendMessage(window, KindQueryMessage, 0, 0)) : NoProgramWindowKind;
}

// Relies on the map kinds forming one unbroken run; a map kind numbered outside it would be passed
// over by GetActiveQueryTitle and CopyContextQuery.
bool is_map_kind(int kind) { return kind >= CorpusMapKind && kind <= StructaryKind; }

// A maker's leaf into a new query window (nothing when cancelled).
void open_made(CQUERY* query) { OpenQueryWindow(query, 0); }

// No input dialog runs here, so a restriction left by an earlier one is cleared first.
// RefreshAfterNewQuery then leaves ContextQuery null and the set is not narrowed by the current
// selection.
void open_sentence_set_query(int set)
{
    RestrictToSelection = false;
    RefreshAfterNewQuery();
    open_made(CQUERY::ConstructLeaf(QuerySentenceSet, SentenceSetLabels[set], nullptr, set));
}

// A one-node fragment from an empty node line, as a new fragment leaf.
CQUERY* new_fragment_query()
{
    // The tree belongs to this function until a leaf has been made around it, which is why a
    // failed leaf has to release it below.
    TreeNode* fragment = TreeNode::NewCleared();
    if (!fragment)
        return nullptr;
    fragment->ParseFragmentLine("", false);
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryFragment, nullptr, fragment, FragmentTree);
    if (!leaf)
        TreeNode::DeleteTree(fragment);
    return leaf;
}

// The editor gets the query and, as its tree, the query's own fragment rather than a copy. A null
// query opens nothing.
void open_fragment_editor(CQUERY* query)
{
    if (query)
        OpenTreeWindow(3, query, query->fragment, false);
}

void help_command(HWND frame)
{
    (void)frame;
    // An open tip's topic goes before the active document's. Otherwise the topic is 500 plus the
    // kind, so kind 3 opens topic 503; with neither, no help opens.
    if (OpenTipHelpTopic())
        return;
    const int kind = kind_of(active_document());
    if (kind != NoProgramWindowKind)
        OpenHelpContext(500 + kind);
}

} // namespace

// Each call overwrites the one shared record, so the result has to be used before the next call.
// Only the pointers to class and title are stored; both strings must live until WM_MDICREATE
// returns.
MDICREATESTRUCT* FillMdiCreateStruct(const char* windowClass, const char* title)
{
    MdiCreateRecord = MDICREATESTRUCT{};
    MdiCreateRecord.szClass = windowClass;
    MdiCreateRecord.szTitle = title;
    MdiCreateRecord.hOwner = AppInstance;
    MdiCreateRecord.x = MdiCreateRecord.y = CW_USEDEFAULT;
    MdiCreateRecord.cx = MdiCreateRecord.cy = CW_USEDEFAULT;
    MdiCreateRecord.style = WS_CLIPCHILDREN;
    MdiCreateRecord.lParam = 0;
    return &MdiCreateRecord;
}

void OpenHelpContext(int id)
{
    if (id == 0)
        HtmlHelp(nullptr, HelpFilePath, HH_DISPLAY_TOPIC, 0);
    else
        HtmlHelp(nullptr, HelpFilePath, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(id));
}

const char* ReadHelpLink(int n)
{
    if (n < 1 || !DataFolder)
        return nullptr;
    // The buffer serves twice: it holds the path until the file is open, then the record is read
    // over it.
    std::snprintf(ScratchWork, ScratchWorkSize, "%s\\helplink.cmp", DataFolder);
    // Read as bytes: the record arithmetic counts a one-byte line end.
    std::FILE* file = FileOpen(ScratchWork, "rb");
    if (!file)
        return nullptr;
    // Record 3 starts at byte (3 - 1) * 17 = 34. A short read, as past the last record, counts as
    // not found, so no partial record is returned.
    const bool found =
        std::fseek(file, (n - 1) * kHelpLinkRecord, SEEK_SET) == 0 &&
        std::fread(ScratchWork, 1, kHelpLinkText, file) == static_cast<std::size_t>(kHelpLinkText);
    std::fclose(file);
    if (!found)
        return nullptr;
    ScratchWork[kHelpLinkText] = '\0';
    return ScratchWork;
}

int OpenQueryCopyWindow(CQUERY* query)
{
    // The window gets a clone, so the caller's query, for instance the one held in ClipboardQuery,
    // stays with its holder.
    if (query)
        OpenQueryWindow(query->Clone(0), 0);
    return 1;
}

const char* GetActiveQueryTitle(bool* none)
{
    if (none)
        *none = false;
    if (HWND last = LastActiveQueryWindow(); last && IsWindow(last)) {
        // The count includes the terminator: 41 leaves room for 40 characters of title.
        GetWindowText(last, ScratchWork, static_cast<int>(kTitleLimit + 1));
        // With this option bit set the call does more than read a title: it also adopts that
        // window's view options.
        if (DisplayOptions & kReuseViewOptions)
            AdoptViewOptions(last);
        return ScratchWork;
    }
    if (HWND active = active_document();
        is_map_kind(kind_of(active)) && SelectionText(active, ScratchWork, ScratchWorkSize))
        return ScratchWork;
    if (none)
        *none = true;
    std::snprintf(ScratchWork, ScratchWorkSize, "<none>");
    return ScratchWork;
}

// Tries the same sources in the same order as GetActiveQueryTitle, so that the title shown to the
// user names the query copied here. A change of order in one has to be made in the other.
CQUERY* CopyContextQuery()
{
    if (HWND last = LastActiveQueryWindow(); last && IsWindow(last))
        return CopyWindowQuery(last);
    if (HWND active = active_document(); is_map_kind(kind_of(active)))
        return BuildQueryFromSelection(active);
    return nullptr;
}

void RefreshAfterNewQuery()
{
    // A context query no window took is not kept for ever.
    DeleteUnusedQuery(ContextQuery);
    // This has to happen before the new query window is opened, because that window takes
    // ContextQuery.
    ContextQuery = RestrictToSelection ? CopyContextQuery() : nullptr;
    UpdateWindow(GetDesktopWindow());
    if (FrameWindow)
        UpdateWindow(FrameWindow);
    TextScope = 0;
}

void OpenMapWindow(int kind, bool fromMenu)
{
    // MapWindows has eight entries, so only kinds 0 to 7 may index it.
    if (kind < 0 || kind >= 8)
        return;
    // A reference to the entry, so that the handle the new window stores during WM_MDICREATE is
    // seen by the test at the end.
    HWND& open = MapWindows[kind];
    if (open && !IsWindow(open))
        open = nullptr;
    if (!open) {
        if (!WindowClassHasProcedure(MapWindowClass) || !MdiClientWindow)
            return; // no map windows yet: nothing opens
        NextMapKind = kind;
        // The map window records itself in MapWindows while it is created.
        SendMessage(MdiClientWindow, WM_MDICREATE, 0,
                    reinterpret_cast<LPARAM>(FillMdiCreateStruct(MapWindowClass, "")));
    } else {
        SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(open), 0);
    }
    // If creation failed the entry is still null and nothing is maximised.
    if (fromMenu && open && IsWindow(open)) {
        UpdateWindow(open);
        SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(open), 0);
    }
}

HWND OpenTreeWindow(int mode, CQUERY* query, TreeNode* tree, bool spy)
{
    if (!WindowClassHasProcedure(TreeWindowClass) || !MdiClientWindow) {
        DeleteUnusedQuery(query); // no tree window to take it
        return nullptr;
    }
    // WM_MDICREATE builds the window before it returns, so all these must be set first.
    NextTreeQuery = query;
    NextTree = tree;
    NextTreeMode = mode;
    NextTreeSpy[0] = NextTreeSpy[1] = spy;
    auto window = reinterpret_cast<HWND>(
        SendMessage(MdiClientWindow, WM_MDICREATE, 0,
                    reinterpret_cast<LPARAM>(FillMdiCreateStruct(TreeWindowClass, ""))));
    // Only the spy flags are put back, so they cannot carry over to a tree window opened later by
    // other means.
    NextTreeSpy[0] = NextTreeSpy[1] = false;
    return window;
}

// True means the id belongs to the frame, even if nothing could be done, for instance without a
// client window or value sets. False makes the frame pass the command to the active document.
bool HandleFrameCommand(HWND frame, int id, LPARAM lparam)
{
    switch (id) {
        case 29:
        case 33: CloseAllDocuments(); return true;
        case 30:
        case 34:
            if (MdiClientWindow)
                SendMessage(MdiClientWindow, WM_MDITILE, id == 30 ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
            return true;
        case 31:
            if (MdiClientWindow)
                SendMessage(MdiClientWindow, WM_MDICASCADE, 0, 0);
            return true;
        case 32:
            if (MdiClientWindow)
                SendMessage(MdiClientWindow, WM_MDIICONARRANGE, 0, 0);
            return true;
        case 529: SendMessage(frame, WM_CLOSE, 0, 0); return true;
        case 540: RunAboutBox(frame); return true;
        case 541:
            // An lparam of 0 is what a menu choice sends, and it makes OpenMapWindow maximise the
            // window.
            if (HasValueSets)
                OpenMapWindow(0, lparam == 0);
            return true;
        case 543:
        // Id 543 gives map kind 2 and 544 gives kind 3.
        case 544: OpenMapWindow(id - 541, lparam == 0); return true;
        case 545:
            RunDisplayOptionsBox(frame);
            // Toggles only when the option and the existing bar disagree, since ToggleQueryToolbar
            // also tiles the documents again.
            if (((DisplayOptions & 1) != 0) != (MainCommandBar != nullptr))
                ToggleQueryToolbar((DisplayOptions & 1) != 0);
            return true;
        case 547: open_sentence_set_query(RedSentenceSet); return true;
        case 548: open_sentence_set_query(GreenSentenceSet); return true;
        case 549: open_made(MakeCorpusTextQuery(frame, nullptr, 0)); return true;
        case 550: open_made(MakeTextFragmentQuery(frame, nullptr, 0)); return true;
        case 551:
        case 552: open_made(MakeNodalQuery(frame, id == 552, nullptr, 0, 1)); return true;
        case 553: open_fragment_editor(OpenQueryFile(frame)); return true;
        case 554: open_made(MakeMarkupQuery(frame, nullptr, 0)); return true;
        case 561:
            if (TreeNode* tree = CurrentRowTree(LastActiveQueryWindow()))
                OpenTreeWindow(0, nullptr, tree, true);
            return true;
        case 562: UnlinkTreeWindow(LastActiveQueryWindow(), 0); return true;
        case 564:
            // Tested before the leaf is built, so no fragment is made when no tree window can take
            // it.
            if (WindowClassHasProcedure(TreeWindowClass)) {
                if (CQUERY* leaf = new_fragment_query()) {
                    ResetFileDialogState();
                    OpenTreeWindow(2, leaf, leaf->fragment, false);
                }
            }
            return true;
        case 566:
            if (HasValueSets) {
                ClearVariableSelection();
                open_made(MakeVariableQuery(frame, 0, nullptr, NoRangeBound, NoRangeBound));
            }
            return true;
        // The lparam is a query pointer, so the sender must pass a live query or null.
        case 568: open_fragment_editor(reinterpret_cast<CQUERY*>(lparam)); return true;
        case 569: open_made(MakeRandomSampleQuery(frame, 0, 0)); return true;
        case 570: RunSearchOptionsBox(frame); return true;
        case 583:
            WizardVersionII = true;
            RunWizardOptionsBox(frame);
            return true;
        case 586:
            if (CQUERY* held = ClipboardQuery)
                OpenQueryCopyWindow(held);
            return true;
        case 591:
            if (HWND active = active_document()) {
                if (auto* query =
                        reinterpret_cast<CQUERY*>(SendMessage(active, FragmentQueryMessage, 0, 0))) {
                    ResetFileDialogState();
                    OpenTreeWindow(2, query, query->fragment, false);
                }
            }
            return true;
        case 764:
            RescanAudio();
            HideAllPopups();
            // Posted, so the query windows hear of it only after this command has returned.
            PostMessage(frame, SpeechStateMessage, 0, 0);
            return true;
        case 900: help_command(frame); return true;
        case 901: OpenHelpContext(0); return true;
        case 920:
            // The lparam is the record number. The link text lies in ScratchWork, and a missing
            // record passes null.
            open_made(MakeNodalQuery(frame, 1, ReadHelpLink(static_cast<int>(lparam)), 0, 0));
            return true;
        default:
            // These command ids are themselves the help context ids.
            if (id >= 902 && id <= 915) {
                OpenHelpContext(id);
                return true;
            }
            return false;
    }
}
