// tree_window.cpp: the tree window's procedure, its creation and end, taking
// a tree into its drawing, its file name and focus range, its icon, the
// toolbar's node combo box, activation and the close question.
#include "treewin/tree_window.h"
#include "shell/message_boxes.h"
#include "treewin/edited_tree_files.h"
#include "treewin/formula_menus.h"
#include "treewin/fragment_search.h"
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "core/undo_record.h"
#include "corpus/corpus_loading.h"
#include "corpus/text_codes.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_chain.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "shell/draw_resources.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/window_classes.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/query_link.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_text_pane.h"
#include "treewin/tree_thumbnail.h"
#include "treewin/tree_toolbar.h"
#include "treewin/tree_window_hooks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

// Set by activate, and cleared on deactivation or destruction only while it still names that same
// window, so a late message from one tree window cannot wipe out another's entry.
HWND ActiveTreeWindow = nullptr;

namespace {

// The tree windows alive: the drawing hooks serve a drawing only when it is
// one of them (a fragment picture is a drawing without a window).
std::vector<TreeWindow*> live_windows;

// Each window is cast up to its TreeDrawing base before the comparison, so the address test holds
// wherever the base lies in the object. Null makes the hooks below do nothing.
TreeWindow* window_of(TreeDrawing* drawing)
{
    for (TreeWindow* tree : live_windows)
        if (static_cast<TreeDrawing*>(tree) == drawing)
            return tree;
    return nullptr;
}

void hook_update_scale_items(TreeDrawing* drawing)
{
    if (TreeWindow* tree = window_of(drawing))
        UpdateScaleItems(tree);
}

void hook_update_tree_menus(TreeDrawing* drawing)
{
    if (TreeWindow* tree = window_of(drawing))
        UpdateTreeMenus(tree);
}

void hook_update_word_highlight(TreeDrawing* drawing)
{
    if (TreeWindow* tree = window_of(drawing))
        UpdateWordHighlight(tree, nullptr, nullptr);
}

// Characters of the location text, and of a file name, kept.
constexpr std::size_t kLocationLimit = 31;
// Both limits leave out the terminating zero, so buffers are passed as limit + 1. Fifteen
// characters hold "f", a ten-digit sentence number and ".int".
constexpr std::size_t kFileNameLimit = 15;

// Writes at most size - 1 characters and then a zero, so size must be at least 1; a null text
// gives an empty string. The cast to unsigned char is needed because toupper is undefined for
// negative char values.
void copy_upper(char* out, std::size_t size, const char* text)
{
    std::size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    out[i] = '\0';
}

// The close question in the shell's question box: IDYES, IDNO or IDCANCEL.
int ask_save_changes(HWND owner, const char* text)
{
    // close_question builds its text in ScratchText itself, and snprintf must not copy a buffer
    // onto itself.
    if (text != ScratchText)
        std::snprintf(ScratchText, ScratchTextSize, "%s", text);
    OwnerWindow = owner;
    // YesNoOnly is shared by the users of the box, so it is zeroed for this question only and put
    // back afterwards.
    const int saved = YesNoOnly;
    YesNoOnly = 0;
    const int answer = ShowQueryBox();
    YesNoOnly = saved;
    // An answer other than 1 or 2 counts as Cancel, so a box that ends in some other way keeps the
    // window open.
    return answer == 1 ? IDYES : answer == 2 ? IDNO : IDCANCEL;
}

LRESULT default_child(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefMDIChildProc(window, message, wparam, lparam);
}

} // namespace

// Answers null while the window has no object attached, which callers must check. The handle is
// unlocked at once; the tree is a separate pool block that lives until WM_DESTROY.
TreeWindow* GetTreeWindow(HWND window)
{
    HLOCAL handle = nullptr;
    void* object = GetWindowObject(window, &handle);
    if (handle)
        LocalUnlock(handle);
    return static_cast<TreeWindow*>(object);
}

// Run on the freshly zeroed block before Create. The member window set here is the MDI child and
// hides the one in TreeDrawing, which Create later points at the tree pane.
void TreeWindow::ClearPointers()
{
    ClearTreeDrawing(this);
    query = nullptr;
    window = nullptr;
    connectedLeaves = nullptr;
    treePane = textPane = textEditor = nullptr;
    nodePopup = nullptr;
    formulaFrames = formulaMenuNode = formulaDragSource = formulaMenuElement = formulaDragElement = nullptr;
    folder = nullptr;
    dragAnchors = nullptr;
    linkedQueryWindow = relinkQueryWindow = nullptr;
    blinkNode = secondMarkFirst = secondMarkLast = nullptr;
}

// Takes its parameters from the NextTree globals, which the opener must fill before the window is
// created. The steps depend on each other: the position comes before the file name, the font slots
// before SetTree, and the tree before the combo and the panes.
bool TreeWindow::Create(HWND hwnd)
{
    // 1. The tree and the creation parameters.
    EditableNode* copy = nullptr;
    if (NextTree) {
        // The window works on its own deep copy, so NextTree stays with its owner. If the copy
        // fails the partial tree is deleted and the window opens with a null root, which the later
        // steps test for.
        copy = NewEditableNode();
        if (copy && !CopyEditableTree(copy, NextTree, nullptr, true)) {
            DeleteEditableNode(copy);
            copy = nullptr;
        }
    }
    // The query passes to this window, which deletes it in Destroy; clearing the global keeps the
    // next window from taking the same one.
    query = NextTreeQuery;
    NextTreeQuery = nullptr;
    mode = NextTreeMode;
    locked = mode == CorpusTreeMode ? 1 : 0;
    root = copy;
    window = hwnd;
    changed = 0;
    speakerHighlight = 1;
    textPaneFlags = 7;
    textPaneMode = 1;
    stripWidth = 96;
    stripHeight = 40;
    blinkHandle = -1;
    showScrollBars = true;

    // 2. A fragment's logic and focus; a corpus tree's query window.
    if (IsFragment()) {
        if (root) {
            PrepareFragmentLogic(root);
            FindFocusRange();
        }
        logicIsNormal = 0;
        logicNormalStale = 1;
    } else if (NextTreeSpy[0]) {
        HWND queryWindow = LastActiveQueryWindow();
        SentencePosition row = 0;
        if (queryWindow && QueryWindowCurrentRow(queryWindow, location, kLocationLimit + 1, &row)) {
            // SetFileName below derives the folder and name from position, so it has to be stored
            // first. Without a query window it stays 0 and the name stays empty.
            position = row;
            LinkToQueryWindow(queryWindow);
        }
    }
    // 3. The file name, and the time of the sentence's edited tree.
    SetFileName(nullptr, nullptr);
    fileTime = 0;
    if (!IsFragment())
        NoteEditedTreeTime(this);
    // 4. Fonts, the problem state, the tree and the title.
    textMode = 0;
    // SetTree builds the font block, so the slots must be taken before it runs.
    TakeDrawingFontSlots(this);
    problemStateAtLoad = root ? GetProblemCommentState(root) : 0;
    // With newTree true the zoom argument is not looked at; the tree starts autoscaled instead.
    SetTree(true, false);
    UpdateTreeWindowTitle(this);
    // 5. The tree pane, the node combo, the menus.
    treePane =
        CreateWindowEx(0, TreePaneClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0,
                       hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(TreePaneId)), AppInstance, nullptr);
    // The drawing paints in the pane, while the unqualified window remains the MDI child. SetTree
    // above ran before the pane existed.
    TreeDrawing::window = treePane;
    // Fills the combo and selects selectionFirst, which SetTree has set to the root.
    EnableNodeCombo();
    ResetPaneModifierState();
    // 6. The text pane, owned by this window, with the selection's words.
    textPane = CreateTreeTextPane(this);
    RefreshTextPaneHighlight(this, false);
    if (treePane)
        SetFocus(treePane);
    // 7. The icon.
    SendMessage(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon()));
    return true;
}

// Rebuilds everything derived from root in order of need: word chain, ditto chains, display words,
// fonts, leaf count, layout grid, then selection and view. A null root gets only a font block and
// the resets at the end. With newTree false the current autoscale setting is kept and ShowMatch
// chooses the view.
void TreeWindow::SetTree(bool newTree, bool zoom)
{
    SetTreeDrawingGlobals(this);
    if (!root)
        MakeFontBlock(this);
    if (root) {
        CursorBeforeDrag = nullptr;
        // The records are not released here, only forgotten; FreeUndoAndFonts is the method that
        // frees them.
        undo = nullptr;
        inspectorListState = 1;
        DisplayWord* last = nullptr;
        words = BuildDisplayWordChain(root, &last);
        // Both ends of the chain are closed so that a walk in either direction stops at this
        // tree's own words.
        if (words)
            words->previous = nullptr;
        if (last)
            last->next = nullptr;
        // RebuildDittoChains reports through this global, so it is cleared first to make the test
        // below speak of this tree alone.
        DittoLoadFlags = 0;
        root->RebuildDittoChains();
        if (DittoLoadFlags & DittoLoadDiscontinuous) {
            // Records each word's place in the chain as built, before the linking: three words get
            // 0, 1 and 2.
            int n = 0;
            for (DisplayWord* w = words; w; w = w->Next())
                w->index = n++;
            LinkWordsByDiscontinuity(words);
            ChainLinkedWords(words);
        }
        // Create has done this for its first tree already; a root put in place later gets its
        // logic and focus range here.
        if (IsFragment()) {
            PrepareFragmentLogic(root);
            FindFocusRange();
        }
        PrepareDisplayWords(words);
        // The font block measures the display words: made once they exist.
        MakeFontBlock(this);
        // Set again because the word chain and the font block are new since the call at the top,
        // and the layout steps that follow work with them.
        SetTreeDrawingGlobals(this);
        SetBoxSizeFractions(TreeBoxes);
        leafCount = words ? CountLeafColumns(words) : 0;
        BuildLayoutGrid(this);
        firstDepth = firstColumn = 0;
        depthOffset = columnOffset = 0;
        fitFirstColumn = fitLastColumn = 0;
        selectionFirst = selectionLast = root;
        if (!newTree) {
            RefreshTextPaneHighlight(this, true);
            ShowMatch(zoom);
        } else {
            autoscale = 1;
            previewMove = 0;
            fitFirst = fitLast = root;
            UpdateWordHighlight(this, nullptr, nullptr);
        }
        RepaintTreeRange(this, true, false);
    }
    // These point into the former tree, so they are dropped even when there is no new root.
    formulaMenuNode = formulaMenuElement = nullptr;
    helpTerms[0] = helpTerms[1] = helpTerms[2] = nullptr;
    blinkTimer = 0;
    blinkHandle = -1;
}

// Called from WM_DESTROY while the tree is still among the live windows. The link, panes, menus
// and search that refer to the tree are let go before FreeTreeDrawing frees it. The TreeWindow
// block itself is freed by the window procedure.
void TreeWindow::Destroy()
{
    Unlink();
    ReleaseTreeTextPane(this);
    if (ActiveTreeWindow == window)
        ActiveTreeWindow = nullptr;
    HideHoverTip(this, true);
    // The timer belongs to the MDI child and not to the pane, which is why its WM_TIMER arrives in
    // HandleTreeWindowMessage.
    if (treePane)
        KillTimerSafe(window, &autoscrollTimer);
    PoolFree(dragAnchors);
    dragAnchors = nullptr;
    ReleaseFormulaMenus(this);
    ReleaseFragmentSearch(this);
    FreeTreeDrawing(this);
    FreeBlock(folder);
    folder = nullptr;
    CQUERY::Delete(query);
    query = nullptr;
}

// Does nothing in text mode. Otherwise the window has no font block afterwards until SetTree or
// RelinkTreeWords makes one.
void TreeWindow::FreeUndoAndFonts()
{
    if (textMode)
        return;
    undo = FreeUndoList(undo);
    ReleaseFontBlock(this);
}

// A new fragment is nameless whatever is passed, so the mode must change before a name can be
// given. Other fragments take the name and path, a null leaving that part as it was. A corpus tree
// ignores both arguments and derives them from its position.
void TreeWindow::SetFileName(const char* path, const char* name)
{
    if (mode == NewFragmentMode) {
        FreeBlock(folder);
        folder = nullptr;
        fileName[0] = '\0';
        return;
    }
    if (IsFragment()) {
        // A fragment file's path and name keep their case: on this system
        // another case names another file.
        if (name)
            std::snprintf(fileName, kFileNameLimit + 1, "%s", name);
        // The old folder is freed before the new path is copied, so path must not point to this
        // window's own folder.
        if (path) {
            FreeBlock(folder);
            folder = DupString(path);
        }
        return;
    }
    FreeBlock(folder);
    folder = nullptr;
    fileName[0] = '\0';
    // Position 0 stands for no sentence, and folder and name then stay empty.
    if (!position)
        return;
    folder = GetTextFilePath(position); // a new pool text, now the window's
    char name_text[32];
    // Four digits are the minimum, not a limit: sentence 12 gives "f0012.int", stored as
    // "F0012.INT", and sentence 12345 gives "F12345.INT".
    std::snprintf(name_text, sizeof name_text, "f%04u.int", SentenceOfPosition(position));
    copy_upper(fileName, kFileNameLimit + 1, name_text);
}

void TreeWindow::FindFocusRange()
{
    if (root)
        FindFragmentFocusRange(this);
}

// Create asks for the icon only after linking, so a corpus tree opened from a query window shows
// the linked one from the start.
HICON TreeWindow::Icon() const
{
    if (IsFragment())
        return MoreIcons[2];
    return MoreIcons[linkedQueryWindow ? 1 : 0];
}

void TreeWindow::FillNodeCombo(EditableNode* select)
{
    HWND combo = TreeNodeCombo();
    if (!combo)
        return;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    // The root, then every child's subtree, in pre-order.
    for (EditableNode* node = root; node;) {
        // With root A, its children B and D, and C under B, the items come out as A, B, C, D.
        // After C the walk climbs to B and steps to D; after D it climbs to the root and ends.
        // Stopping at the root keeps it inside this tree.
        AddNodeToCombo(node);
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node && node != root && !node->NextSibling())
            node = node->Parent();
        node = node && node != root ? node->NextSibling() : nullptr;
    }
    const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    RECT place{};
    GetWindowRect(combo, &place);
    // GetWindowRect answers in screen coordinates, while MoveWindow expects those of the parent's
    // client area.
    MapWindowPoints(nullptr, GetParent(combo), reinterpret_cast<POINT*>(&place), 2);
    // A combo box's height includes its dropped list, so this sizes the list: 3 nodes give 15 * 3
    // + 23 = 68 pixels, and 10 or more give 173.
    MoveWindow(combo, place.left, place.top, place.right - place.left, 15 * std::min(count, 10) + 23, FALSE);
    if (select && !NodeComboDrivesSelection())
        SelectNodeInCombo(select);
}

void TreeWindow::EnableNodeCombo()
{
    HWND combo = TreeNodeCombo();
    if (!combo)
        return;
    EnableWindow(combo, TRUE);
    EnableTreeToolbar(true);
    FillNodeCombo(selectionFirst);
}

// The items hold raw node pointers, so the list is emptied as well as greyed and no node can be
// picked from it in text mode.
void TreeWindow::DisableNodeCombo()
{
    HWND combo = TreeNodeCombo();
    if (!combo)
        return;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    EnableTreeToolbar(false);
    EnableWindow(combo, FALSE);
}

namespace {

void activate(TreeWindow* tree, HWND window, bool activated)
{
    // 1. The frame's menu bar.
    if (MdiClientWindow) {
        // A window losing activation puts up the empty frame's bar; if another child takes over,
        // its own activation follows and sets the right one.
        int bar = EmptyFrameBar;
        if (activated)
            bar = tree->IsFragment() ? FragmentEditorBar : (tree->locked ? TreeViewerBar : TreeEditorBar);
        // Menu bar and window list popup share one index, so the frame adds its list of children
        // to a popup of the same bar.
        SendMessage(MdiClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(MenuBars[bar]),
                    reinterpret_cast<LPARAM>(WindowListPopups[bar]));
    }
    // 2. The pane's timers and tip.
    StopPaneTimers(tree);
    HideHoverTip(tree, true);
    if (activated) {
        ActiveTreeWindow = window;
        // Text mode shows no tree, so the node list is emptied rather than filled.
        if (tree->textMode)
            tree->DisableNodeCombo();
        else
            tree->EnableNodeCombo();
        ShowTreeToolbar(tree, true);
        EnableEditViewPopups(tree);
        RefreshTreeMenus(tree);
    } else {
        if (ActiveTreeWindow == window)
            ActiveTreeWindow = nullptr;
        ShowTreeToolbar(tree, false);
    }
    SyncTreeToolbar();
    // WM_MDISETMENU does not redraw the bar by itself.
    if (FrameWindow)
        DrawMenuBar(FrameWindow);
}

// Answers 0 to keep the window.
LRESULT close_question(TreeWindow* tree, HWND window, LPARAM lparam)
{
    // A request with lparam 1 is refused without asking; WM_CLOSE sends 0 and so reaches the
    // question.
    if (lparam == 1)
        return 0;
    const bool editing = !tree->IsFragment() && !tree->locked;
    // Either sign of change is enough to ask: a pending undo record or the changed flag.
    if (!tree->undo && !tree->changed) {
        // A viewer has no lock to give back; an editor gives its lock back
        // (and an empty file it made goes); an unchanged fragment goes.
        if (editing)
            StopEditing(tree, false);
        return 1;
    }
    char* text = ScratchText;
    if (tree->IsFragment()) {
        if (tree->fileName[0])
            std::snprintf(text, ScratchTextSize, "QTF \"%s\"", tree->fileName);
        else
            std::snprintf(text, ScratchTextSize, "The Quiddle Tree Fragment");
    } else {
        std::snprintf(text, ScratchTextSize, "File %s", tree->fileName);
    }
    char tail[128] = {};
    LoadString(AppInstance, 264, tail, sizeof tail);
    // The resource text is appended within the space left: after "File F0012.INT" it starts at
    // offset 14, and whatever does not fit is cut.
    const std::size_t used = std::strlen(text);
    std::snprintf(text + used, ScratchTextSize - used, "%s", tail);
    switch (ask_save_changes(window, text)) {
        case IDCANCEL: return 0;
        // A save that does not succeed answers 0, so the window stays and the edits are not lost.
        case IDYES: return SaveTreeWindow(tree) ? 1 : 0;
        default:
            if (editing)
                StopEditing(tree, false);
            return 1;
    }
}

} // namespace

// Handles the messages of a window that has its object attached. Messages that the MDI child
// procedure also needs, such as WM_SIZE, are passed on after the tree's own work.
LRESULT HandleTreeWindowMessage(TreeWindow* tree, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_SIZE:
            // Stored before the panes are arranged, and read later by WM_PAINT and WM_SETCURSOR.
            tree->maximized = wparam == SIZE_MAXIMIZED;
            tree->minimized = wparam == SIZE_MINIMIZED;
            ArrangeTreePanes(tree);
            return default_child(window, message, wparam, lparam);
        // The MDI child keeps no focus of its own but hands it to the editor in text mode, else to
        // the tree pane.
        case WM_SETFOCUS:
            if (tree->textMode && tree->textEditor)
                SetFocus(tree->textEditor);
            else if (tree->treePane)
                SetFocus(tree->treePane);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            // BeginPaint and EndPaint run even when nothing is drawn, because they validate the
            // window; otherwise WM_PAINT would keep coming.
            HDC dc = BeginPaint(window, &ps);
            if (tree->minimized) {
                SetMapMode(dc, MM_TEXT);
                SetBkMode(dc, TRANSPARENT);
                DrawIcon(dc, 0, 0, tree->Icon());
            }
            EndPaint(window, &ps);
            return 0;
        }
        case WM_CLOSE:
            // The window asks itself the close question. The destroy request is posted, not sent,
            // so this handler has returned before the window and its tree go.
            if (SendMessage(window, WM_QUERYENDSESSION, 0, 0))
                PostMessage(MdiClientWindow ? MdiClientWindow : GetParent(window), WM_MDIDESTROY,
                            reinterpret_cast<WPARAM>(window), 0);
            return 0;
        case WM_QUERYENDSESSION: return close_question(tree, window, lparam);
        // Reports the background as erased, so it is not filled before the panes paint and does
        // not flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            if (!tree->textMode && !tree->minimized) {
                if (RestoreDragCursor())
                    return 1;
                POINT p{};
                GetCursorPos(&p);
                // treeArea is in pane pixels, so the pointer is converted before the test. During
                // a drag the arrow is set even outside that area.
                if (tree->treePane)
                    ScreenToClient(tree->treePane, &p);
                if (DragMode != 0 || PtInRect(&tree->treeArea, p)) {
                    SetCursor(ArrowCursor);
                    return 1;
                }
            }
            return default_child(window, message, wparam, lparam);
        case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(tree->Icon());
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (tree->treePane)
                SendMessage(tree->treePane, message, wparam, lparam);
            return 0;
        case WM_COMMAND:
        case WM_SYSCOMMAND: return HandleTreeCommand(tree, window, message, wparam, lparam);
        case WM_TIMER:
            if (wparam == AutoscrollTimerId)
                TreePaneTimer(tree, tree->treePane, static_cast<UINT_PTR>(wparam));
            return default_child(window, message, wparam, lparam);
        case WM_INITMENUPOPUP:
            if (!tree->textMode)
                HideHoverTip(tree, false);
            InitTreeMenuPopup(tree, reinterpret_cast<HMENU>(wparam));
            return default_child(window, message, wparam, lparam);
        // For the child, lparam names the window being activated, so one comparison tells gaining
        // from losing.
        case WM_MDIACTIVATE: activate(tree, window, reinterpret_cast<HWND>(lparam) == window); return 0;
        case WM_PALETTECHANGED:
            if (tree->treePane)
                InvalidateRect(tree->treePane, &tree->treeArea, FALSE);
            // The text pane is a separate window owned by this one and may already be destroyed,
            // hence the IsWindow test.
            if (tree->textPane && IsWindow(tree->textPane))
                InvalidateRect(tree->textPane, nullptr, FALSE);
            return default_child(window, message, wparam, lparam);
        case KindQueryMessage: return tree->IsFragment() ? FragmentEditorKind : CorpusTreeKind;
        case LinkMessage: return HandleTreeLinkMessage(tree, window, wparam, lparam);
        case FragmentQueryMessage: return HandleFragmentLinkMessage(tree, message, wparam, lparam);
        case SelectionChangedMessage:
            UpdateSearchOutdated(tree);
            UpdateSearchMenuState(tree);
            return 0;
        default:
            // The private messages named above are picked out first; the rest from WM_USER upwards
            // are treated as commands.
            if (message >= WM_USER)
                return HandleTreeCommand(tree, window, message, wparam, lparam);
            return default_child(window, message, wparam, lparam);
    }
}

// Owns the life of the TreeWindow: allocated and attached in WM_CREATE, released in WM_DESTROY,
// and looked up for the messages in between.
LRESULT MdiTreeWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: {
            MdiClientWindow = GetParent(window);
            FrameWindow = GetParent(MdiClientWindow);
            auto* tree = static_cast<TreeWindow*>(PoolAlloc(sizeof(TreeWindow)));
            // Answering -1 to WM_CREATE makes the creation of the window fail.
            if (!tree)
                return -1;
            // The block comes raw from the pool and no constructor runs, so zeroing is the only
            // initialisation. A member that needs construction would not get it here.
            std::memset(static_cast<void*>(tree), 0, sizeof(TreeWindow));
            tree->ClearPointers();
            // Attached before Create runs, because Create makes child windows and sends messages
            // that come back to this procedure and look the tree up.
            if (!SetWindowObject(window, tree)) {
                PoolFree(tree);
                return -1;
            }
            // Registered before Create so that the drawing hooks already recognise this window
            // while its tree is being set.
            live_windows.push_back(tree);
            tree->Create(window);
            return 0;
        }
        case WM_DESTROY: {
            if (TreeWindow* tree = GetTreeWindow(window)) {
                tree->Destroy();
                // Taken off the list after Destroy but before the memory is freed, so window_of
                // never compares against a released block.
                std::erase(live_windows, tree);
                ReleaseWindowObject(window);
                PoolFree(tree);
            }
            return default_child(window, message, wparam, lparam);
        }
        default: break;
    }
    TreeWindow* tree = GetTreeWindow(window);
    // Windows sends some messages before WM_CREATE and after WM_DESTROY, when no tree is attached.
    if (!tree)
        return default_child(window, message, wparam, lparam);
    return HandleTreeWindowMessage(tree, window, message, wparam, lparam);
}

void InstallTreeWindowServices(ShellServices& services)
{
    services.procedures.MdiTree = MdiTreeWndProc;
    services.procedures.TreeV = TreeVWndProc;
    services.drawNodeComboItem = DrawNodeComboItemAsNode;
    InstallTreeClipboardServices(services);
    InstallFragmentSearchHooks();
    // The internal clipboard's fragment node is one of ours.
    services.newEditableNode = []() -> TreeNode* {
        EditableNode* node = NewEditableNode();
        if (node)
            InitEditableNode(node);
        return node;
    };
    services.deleteEditableNode = [](TreeNode* node) {
        // The cast is unchecked, so the caller must pass a node that really is an EditableNode, as
        // newEditableNode makes them.
        DeleteEditableNode(static_cast<EditableNode*>(node));
    };
    services.attachNodeViewRecord = [](TreeNode* node) {
        AttachNodeViewRecord(static_cast<EditableNode*>(node), nullptr);
    };
    // Starts from the hooks already installed, so entries not set below keep their values when the
    // table is written back.
    TreeWindowHooks hooks = InstalledTreeWindowHooks();
    hooks.updateScaleItems = hook_update_scale_items;
    hooks.updateTreeMenus = hook_update_tree_menus;
    hooks.updateWordHighlight = hook_update_word_highlight;
    hooks.nodeCombo = TreeToolbarNodeCombo;
    InstallTreeTextPaneOwners();
    hooks.comboDrivingSelection = TreeComboDriving;
    SetTreeWindowHooks(hooks);
    InstallTreeUndoHooks();
}
