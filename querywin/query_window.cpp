// query_window.cpp: the query window's state: opening a window for a query,
// making the state in its order on WM_CREATE and releasing everything it
// owns on WM_DESTROY, the evaluable copy of the query, the variable combo
// boxes and the title.
#include "querywin/query_window.h"
#include "querywin/speech_window.h"

#include "core/display_coding.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/undo_record.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/audio_tables.h"
#include "querywin/line_layout.h"
#include "querywin/match_set.h"
#include "querywin/query_menus.h"
#include "querywin/query_window_layout.h"
#include "querywin/result_rows.h"
#include "querywin/rows_paint.h"
#include "shell/font_table.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstring>
#include <new>

// Makes an MDI child window for a query, builds its state and takes it apart again.
// CreateQueryWindow parks the query in NextQueryRoot and sends WM_MDICREATE; inside that call
// MdiTMapWndProc handles WM_CREATE, and CreateQueryWindowState moves the query into the new state.
// Later messages look the state up from the window and pass it to HandleQueryWindowMessage, until
// WM_DESTROY detaches and deletes it. The evaluable copy, title, combo boxes, selection marks and
// scroll ranges are derived from the state and have functions of their own, so they can be renewed
// after a change.
ViewOptions SavedViewOptions = {0, 0, 0, 0, 0, 0, 120, 3, 64, 0, 0, 0, 4, 2, 0.5f};
CQUERY* NextQueryRoot = nullptr;
HWND ActiveQueryWindow = nullptr;
HWND LastQueryWindow = nullptr;
bool QuerySearching = false;
HWND SearchOwnerWindow = nullptr;
CQUERY* LatestEvaluableQuery = nullptr;
SentencePosition UnitToShowFirst = static_cast<SentencePosition>(-1);

namespace {

// The title's query text is cut at this many characters.
constexpr std::size_t kTitleQueryLimit = 40;
// Room after a folder for the back slash, the text code, the point, the
// extension and the end, beyond the text code's own width.
constexpr std::size_t kPathTail = 1 + 1 + 3 + 1;
// The font-table entry of the location bar's text.
constexpr int kLocationFontEntry = 0;
// The screen-font record taken by the query windows, with its users.
int location_font_users = 0;

// The cast is unchecked, so the node must come from a query tree.
CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

// A pool array of `count` elements, zeroed; none when memory ran out.
template <typename T>
T* new_array(std::size_t count)
{
    void* block = AllocBlock(count * sizeof(T));
    // The zeroes matter to the clean-up: an array of pointers that was only partly filled shows
    // null for the rest.
    if (block)
        std::memset(block, 0, count * sizeof(T));
    return static_cast<T*>(block);
}

template <typename T>
void free_array(T*& array)
{
    // The pointer comes by reference so that the owner's field turns null with the release; tests
    // such as the one on slotSelection rely on that.
    FreeBlock(array);
    array = nullptr;
}

// A path buffer for a folder and a text code: the folder and a back slash,
// the code's place remembered; none without a folder.
char* make_path_buffer(const char* folder, char** codePlace, std::size_t* room)
{
    if (!folder)
        return nullptr;
    // At least one character is reserved for the code, even when TextCodeSize is zero.
    const std::size_t width = static_cast<std::size_t>(std::max(TextCodeSize, 1));
    const std::size_t length = std::strlen(folder);
    // With a folder of 10 characters and a code of 3, the buffer has 10 + 3 + 6 = 19 bytes; the
    // code starts at 11 and the room from there is 8, which ends exactly at 19.
    char* buffer = new_array<char>(length + width + kPathTail);
    if (!buffer)
        return nullptr;
    // No end is copied; the zeroed block already supplies it after the back slash.
    std::memcpy(buffer, folder, length);
    buffer[length] = '\\';
    *codePlace = buffer + length + 1;
    *room = width + kPathTail - 1;
    return buffer;
}

// The result is there only to fit the visitor type; VisitQueryTree ignores it.
int clear_marked(ABSTREE* node)
{
    static_cast<PROPOSITION*>(node)->flags &= ~PropMarked;
    return 0;
}

// The font the query windows share, taken once per window.
HFONT take_location_font()
{
    ++location_font_users;
    return TakeTableFont(&FontTable[kLocationFontEntry]);
}

void release_location_font()
{
    // Without an outstanding take there is nothing to give back, and the count must not fall below
    // zero.
    if (location_font_users <= 0)
        return;
    --location_font_users;
    ReleaseTableFont(&FontTable[kLocationFontEntry]);
}

// The arrays of the row cache; false when one could not be made.
bool make_row_cache(QueryWindowState* state)
{
    const auto n = static_cast<std::size_t>(RowSlotCount);
    // The caller must have set contextLineCount from the view options before this.
    const int lines = state->contextLineCount;
    state->lineTrees = new_array<TreeNode**>(static_cast<std::size_t>(lines));
    if (!state->lineTrees)
        return false;
    // Recorded before the inner arrays are made: if one of them fails, free_row_cache still walks
    // all lines, and those not reached are null.
    state->contextLinesAllocated = lines;
    for (int line = 0; line < lines; ++line)
        if (!(state->lineTrees[line] = new_array<TreeNode*>(n)))
            return false;
    state->slotPosition = new_array<SentencePosition>(n);
    state->slotMatchIndex = new_array<std::int32_t>(n);
    state->slotLayout = new_array<LineLayout*>(n);
    state->slotMatchCount = new_array<std::int32_t>(n);
    state->slotAnchor = new_array<std::int32_t>(n);
    state->slotSubtext = new_array<std::uint8_t>(n);
    state->slotSpeaker = new_array<std::uint8_t>(n);
    state->slotFlags = new_array<std::uint8_t>(n);
    state->slotLines = new_array<std::int32_t>(n);
    state->slotFirstFocus = new_array<WordRecord*>(n);
    state->slotLastFocus = new_array<WordRecord*>(n);
    if (!state->slotPosition || !state->slotMatchIndex || !state->slotLayout || !state->slotMatchCount ||
        !state->slotAnchor || !state->slotSubtext || !state->slotSpeaker || !state->slotFlags ||
        !state->slotLines || !state->slotFirstFocus || !state->slotLastFocus)
        return false;
    // Position -1 marks a slot as empty; the zero left by new_array would look like the first
    // unit.
    std::fill(state->slotPosition, state->slotPosition + n, static_cast<SentencePosition>(-1));
    std::fill(state->slotLines, state->slotLines + n, 1);
    return true;
}

// Frees only the arrays. The line layouts and trees they point to must be gone already, which
// DestroyQueryWindowState sees to. slotSelection is released here too, although
// UpdateSelectionMarks makes it.
void free_row_cache(QueryWindowState* state)
{
    if (state->lineTrees) {
        for (int line = 0; line < state->contextLinesAllocated; ++line)
            free_array(state->lineTrees[line]);
        free_array(state->lineTrees);
    }
    state->contextLinesAllocated = 0;
    free_array(state->slotPosition);
    free_array(state->slotMatchIndex);
    free_array(state->slotLayout);
    free_array(state->slotMatchCount);
    free_array(state->slotAnchor);
    free_array(state->slotSubtext);
    free_array(state->slotSpeaker);
    free_array(state->slotFlags);
    free_array(state->slotSelection);
    free_array(state->slotLines);
    free_array(state->slotFirstFocus);
    free_array(state->slotLastFocus);
}

HWND create_child(const char* className, DWORD style, int id, HWND parent)
{
    // For a child window the menu argument carries the control id. The child starts with no size
    // and without WS_VISIBLE, so it has to be placed and shown later.
    return CreateWindowEx(0, className, "", WS_CHILD | style, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AppInstance, nullptr);
}

} // namespace

// The query belongs to this function from the call on, whatever the outcome: it ends up in the
// window's state or is deleted here.
HWND CreateQueryWindow(CQUERY* query, int saveFlag)
{
    if (!query)
        return nullptr;
    // The root may be another node than the one passed in, so only the returned one is used
    // afterwards.
    auto* root = static_cast<CQUERY*>(PROPOSITION::EnsureOperatorRoot(query));
    if (!MdiClientWindow || !IsWindow(MdiClientWindow)) {
        CQUERY::Delete(root);
        return nullptr;
    }
    // SendMessage returns only after WM_CREATE has been handled, so this global and
    // ResultFilePending need to hold just for the length of the call.
    NextQueryRoot = root;
    ResultFilePending = saveFlag != 0;
    MDICREATESTRUCT create{"MdiTMap",     "Query",         AppInstance,
                           CW_USEDEFAULT, CW_USEDEFAULT,   CW_USEDEFAULT,
                           CW_USEDEFAULT, WS_CLIPCHILDREN, 0};
    auto window = reinterpret_cast<HWND>(
        SendMessage(MdiClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    // A window that could not be made left its query with us.
    if (NextQueryRoot) {
        CQUERY::Delete(NextQueryRoot);
        NextQueryRoot = nullptr;
    }
    ResultFilePending = false;
    return window;
}

QueryWindowState* QueryWindowStateOf(HWND window)
{
    // The window's kind is asked first, because the object of another kind of window must not be
    // read as a QueryWindowState.
    if (!window || !IsWindow(window) || SendMessage(window, KindQueryMessage, 0, 0) != QueryWindowKind)
        return nullptr;
    HLOCAL handle = nullptr;
    void* object = GetWindowObject(window, &handle);
    // The lock is needed only for the look-up and is not held while the caller uses the state.
    if (handle)
        LocalUnlock(handle);
    return static_cast<QueryWindowState*>(object);
}

// The values follow the field order of ViewOptions. For example, 64 in syntaxFocus is focus level
// 1 (64 >> 6) with syntax bits 0, and 3 in textFlags is the bits 1 and 2, ignored text and
// additions.
void SetDefaultViewOptions(ViewOptions* options)
{
    *options = ViewOptions{0, 0, 0, 0, 0, 0, 120, 3, 64, 0, 0, 0, 4, DefaultScale, 0.5f};
}

// Nothing is released here, so calling this on a state that already owns its queries or arrays
// would lose them.
void ClearQueryWindowState(QueryWindowState* state)
{
    state->matchSet = nullptr;
    state->currentChunk = state->topChunk = nullptr;
    state->currentElement = state->query = state->evaluableQuery = nullptr;
    state->runningLeaves = nullptr;
    state->slotPosition = nullptr;
    state->slotMatchIndex = state->slotMatchCount = state->slotAnchor = state->slotLines = nullptr;
    state->lineTrees = nullptr;
    state->slotLayout = nullptr;
    state->slotSubtext = state->slotSpeaker = state->slotFlags = nullptr;
    state->slotSelection = nullptr;
    state->slotFirstFocus = state->slotLastFocus = nullptr;
    state->cixPath = state->corPath = state->sixPath = nullptr;
    state->cixCode = state->corCode = state->sixCode = nullptr;
    state->toolbar = nullptr;
    state->variableCombos = nullptr;
    state->comboCounts = nullptr;
    state->firstIncompleteLeaf = nullptr;
    state->logicUndo = nullptr;
    state->textClip = state->parseUnitClip = nullptr;
}

// The steps depend on each other: the options give the number of context lines, the parked query
// gives the evaluable copy, and the copy gives the focus groups and combo boxes. When a step
// fails, the state is left half made and the caller must hand it to DeleteQueryWindowState.
bool CreateQueryWindowState(QueryWindowState* state, HWND hwnd)
{
    // 1. A clean record.
    std::memset(static_cast<void*>(state), 0, sizeof *state);
    ClearQueryWindowState(state);
    state->focusedItem = NoLocationItem;
    state->focusedIndex = NoLocationIndex;
    state->caretPosition = -1;
    state->connectViews = 1;
    // With -1 as the value last shown, text 0 or row 0 still counts as a change.
    state->shownText = state->shownSentence = -1;
    state->shownRow = state->shownUnitTotal = state->shownMatchTotal = -1;
    state->slotCount = RowSlotCount;
    state->slotMask = RowSlotMask;

    // 2. View options; a concordance is switched on after the first layout.
    if (DisplayOptions & KeepViewOptionsOption)
        static_cast<ViewOptions&>(*state) = SavedViewOptions;
    else
        SetDefaultViewOptions(state);
    // Only the modes 1 to 3 are held back; word wrap (4) keeps one row per unit and stays in force
    // from the start.
    const int concordanceWanted = RowPerMatch(state->concordance) ? state->concordance : 0;
    if (concordanceWanted)
        state->concordance = ConcordanceOff;

    // 3. The parked query, with a pending context query and-ed in.
    CQUERY* root = NextQueryRoot;
    // Taking the root empties the global, which tells CreateQueryWindow that the query has found
    // its owner and must not be deleted there.
    NextQueryRoot = nullptr;
    if (!root)
        return false;
    if (ContextQuery) {
        // A new node of the root's own class becomes the parent of both queries. If it cannot be
        // made, the context query is dropped and the window opens on the plain query.
        auto* both = static_cast<CQUERY*>(root->Create());
        if (both) {
            both->type = PropOperator;
            ABSTREE::AppendChild(both, root);
            ABSTREE::AppendChild(both, ContextQuery);
            // Both operands carry the flag, since it is the children that say how they are joined.
            root->flags |= PropAnd;
            ContextQuery->flags |= PropAnd;
            PROPOSITION::CollapseSingleChildOperators(both);
            root = both;
        } else {
            CQUERY::Delete(ContextQuery);
        }
        // Used up or deleted, the context query must not reach the next window as well.
        ContextQuery = nullptr;
    }

    // 4. The window; no node marked.
    state->hwnd = hwnd;
    // From here the state owns the tree, and a later failure releases it through
    // DestroyQueryWindowState.
    state->query = root;
    state->currentElement = root;
    VisitQueryTree(root, clear_marked);

    // 5. Every leaf registered, evaluated and coloured; searches start.
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Evaluating at once can take a while, hence the wait cursor around this call.
    CQUERY::RegisterLeaves(root, RegisterWantResult | RegisterEvaluateNow);
    SetCursor(previous);

    // 6. Labels and linked windows.
    CQUERY::ResetLabels(root, false, true);
    CQUERY::RefreshLinkedWindows(root);

    // 7. The evaluable copy.
    state->evaluableQuery = BuildEvaluableQuery(state);
    if (!state->evaluableQuery)
        return false;
    CQUERY::RegisterLeaves(state->evaluableQuery, RegisterEvaluateNow);
    LatestEvaluableQuery = state->evaluableQuery;
    // Modes 4 and 5 are chosen anew from this query: a saved 5 becomes 4 when there are focus
    // groups, and a saved 4 becomes 5 when there are none.
    if (state->showMode == ShowTagsAlongText || state->showMode == ShowAllTags)
        state->showMode = state->focusGroupCount ? ShowTagsAlongText : ShowAllTags;

    // 8. The row cache.
    state->contextLineCount = state->contextBefore + 1 + state->contextAfter;
    if (!make_row_cache(state))
        return false;

    // Functions below such as LayoutRowColumns, SetCurrentRow and PaintLocationField take no state
    // argument, so they must run while this scope is alive.
    QueryWindowScope scope(state);
    // 9. The scale's metrics and picture.
    SetScale(state->scale);

    // 10. The location bar's font.
    state->font = take_location_font();

    // 11. The logic panels (plain children until they get their own class procedure).
    state->panelCount = 2;
    // The panels get the ids 80 and 81. One that could not be made is left null and does not stop
    // the creation, unlike the rows view.
    for (int i = 0; i < 2; ++i) {
        state->logicPanels[i] = create_child("CQueryV", WS_VSCROLL, LeftPanelId + i, hwnd);
        if (state->logicPanels[i])
            SendMessage(state->logicPanels[i], AttachPanelMessage, 0, reinterpret_cast<LPARAM>(state));
    }

    // 12. The logic area's height.
    state->logicHeightSaved = 100;
    // With the logic area switched off the wanted height is 0, while the saved height keeps 100
    // for when it is switched on.
    state->logicHeightWanted = (DisplayOptions & ShowLogicAreaOption) ? 100 : 0;

    // 13, 14. Where the searches stand, and the match set.
    state->firstIncompleteLeaf = FindIncompleteLeaf(state);
    EvaluateMatchSet(state);

    // 15. The rows view.
    state->rowsView = create_child("TMapV", WS_VSCROLL | WS_HSCROLL, RowsViewId, hwnd);
    if (!state->rowsView)
        return false;
    ShowWindow(state->rowsView, SW_SHOW);
    LayoutRowColumns();
    // Both offsets are negative: a frame of 4 and a caption of 19 pixels give -4 across and -23
    // down.
    state->frameOffsetX = -GetSystemMetrics(SM_CXFRAME);
    state->frameOffsetY = -(GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));

    // 16. The top row and the running searches.
    state->topChunk = state->matchSet;
    RecollectRunningSearches(state);

    // 17. The title.
    SetQueryWindowTitle(state);

    // 18. The per-text file paths.
    state->cixPath = make_path_buffer(IndexFolder, &state->cixCode, &state->pathCodeRoom);
    // The room depends on the width of the code and not on the folder, so the values for the other
    // two paths are not kept.
    std::size_t room = 0;
    state->corPath = make_path_buffer(CorpusFileFolder, &state->corCode, &room);
    if (SoundIndexPresence)
        state->sixPath = make_path_buffer(IndexFolder, &state->sixCode, &room);
    // A folder that is not set is allowed and leaves its path null; only a buffer that could not
    // be made for an existing folder ends the creation.
    if ((IndexFolder && !state->cixPath) || (CorpusFileFolder && !state->corPath))
        return false;

    // 19. The first row, the combo boxes and the location field.
    state->firstLayoutPending = 1;
    SetCurrentRow(0);
    // Needs the evaluable query from step 7, whose fragment groups decide how many boxes there
    // are.
    CreateVariableCombos(state);
    PaintLocationField();
    state->linkedTreeWindows[0] = state->linkedTreeWindows[1] = nullptr;
    state->logicUndo = nullptr;
    state->selectionColourBit = 0;

    // 20. The selection marks and the colour of the current selection list.
    UpdateSelectionMarks(state);
    UpdateSelectionColourBit(state);

    // 21. The menus.
    UpdateQueryWindowMenus(state);

    // 22. The window's own toolbar.
    CreateQueryWindowToolbar(state);

    // 23. The focus, and the concordance asked for.
    SetFocus(hwnd);
    // Posted rather than sent, so the command is handled after WM_CREATE has returned. Mode 1
    // gives command 773 and mode 3 gives 775; without focus groups there are no matches to line up
    // and the wish is dropped.
    if (state->focusGroupCount && concordanceWanted)
        PostMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(772 + concordanceWanted), 0);
    return true;
}

// Also runs on a state whose creation broke off, so fields may still be null. Whatever needs the
// queries, the row positions or the window handle comes before their release.
void DestroyQueryWindowState(QueryWindowState* state)
{
    QueryWindowScope scope(state);
    // The linked windows hear of the end while the handle still names this window.
    for (HWND& tree : state->linkedTreeWindows) {
        if (tree && IsWindow(tree))
            SendMessage(tree, LinkMessage, 102, reinterpret_cast<LPARAM>(state->hwnd));
        tree = nullptr;
    }
    // Must come before the query is deleted, as it visits each of its nodes.
    VisitQueryTree(state->query, CQUERY::DetachWindow);
    ForgetPlayingWindow(state->hwnd);
    if (FrameWindow && IsWindow(FrameWindow))
        SendMessage(FrameWindow, WM_COMMAND, 794, reinterpret_cast<LPARAM>(state->hwnd));

    // free_row_cache releases only the array of pointers, so the layouts have to go first.
    if (state->slotLayout)
        for (int slot = 0; slot < RowSlotCount; ++slot) {
            DeleteLineLayout(state->slotLayout[slot]);
            state->slotLayout[slot] = nullptr;
        }
    // The trees are handed to the tree cache under their unit, which is worked out from
    // slotPosition; this therefore precedes free_row_cache.
    if (state->lineTrees)
        for (int line = 0; line < state->contextLinesAllocated; ++line)
            FreeContextLineTrees(state, line);

    // Cleared before the copy is deleted, so the global does not point to a freed tree. If a newer
    // window has set it since, it is left alone.
    if (LatestEvaluableQuery == state->evaluableQuery)
        LatestEvaluableQuery = nullptr;
    CQUERY::Delete(state->query);
    // currentElement points into the deleted tree. Both fields are null before the panel is
    // destroyed, so messages handled meanwhile find no query instead of a freed one.
    state->query = state->currentElement = nullptr;
    if (state->logicPanels[0] && IsWindow(state->logicPanels[0]))
        DestroyWindow(state->logicPanels[0]);
    CQUERY::Delete(state->evaluableQuery);
    state->evaluableQuery = nullptr;
    if (state->logicPanels[1] && IsWindow(state->logicPanels[1]))
        DestroyWindow(state->logicPanels[1]);
    state->logicPanels[0] = state->logicPanels[1] = nullptr;
    // Not deleted: the field owns nothing and may hold SearchStartedMarker, which is no node at
    // all.
    state->firstIncompleteLeaf = nullptr;

    state->logicUndo = FreeUndoList(state->logicUndo);
    // Only the list itself is deleted; the leaves in it belonged to the evaluable query, which is
    // already gone.
    delete state->runningLeaves;
    state->runningLeaves = nullptr;
    DeleteHitSet(state->matchSet);
    // The current and top chunks are places inside the match set and end with it.
    state->matchSet = state->currentChunk = state->topChunk = nullptr;
    DestroyQueryWindowToolbar(state);
    DestroyVariableCombos(state);
    free_row_cache(state);
    free_array(state->cixPath);
    free_array(state->corPath);
    free_array(state->sixPath);
    ReleaseScalePicture(state);
    if (state->textClip)
        DeleteObject(state->textClip);
    if (state->parseUnitClip)
        DeleteObject(state->parseUnitClip);
    state->textClip = state->parseUnitClip = nullptr;
    if (state->font) {
        // The font is shared through the font table, so it is given back there and not passed to
        // DeleteObject like the regions.
        release_location_font();
        state->font = nullptr;
    }

    ForgetLayoutOwner(state->hwnd);
    // The program-wide handles are cleared only when they name this window; another query window
    // may have taken them over. QuerySearching describes the active window and is reset along with
    // it.
    if (ActiveQueryWindow == state->hwnd) {
        ActiveQueryWindow = nullptr;
        QuerySearching = false;
    }
    if (LastQueryWindow == state->hwnd)
        LastQueryWindow = nullptr;
    if (SearchOwnerWindow == state->hwnd)
        SearchOwnerWindow = nullptr;
}

void DeleteQueryWindowState(QueryWindowState* state)
{
    // WM_DESTROY passes on whatever the look-up gave, which can be null.
    if (!state)
        return;
    DestroyQueryWindowState(state);
    FreeBlock(state);
}

// Handles creation, the kind question, closing and destruction itself. For the rest the state must
// exist, and HandleQueryWindowMessage does the work.
LRESULT MdiTMapWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: {
            auto* state = static_cast<QueryWindowState*>(AllocBlock(sizeof(QueryWindowState)));
            if (!state) {
                CQUERY::Delete(NextQueryRoot);
                NextQueryRoot = nullptr;
                return -1;
            }
            std::memset(static_cast<void*>(state), 0, sizeof *state);
            // The state is made presentable before it is attached, since messages that arrive
            // during creation already find it.
            ClearQueryWindowState(state);
            SetDefaultViewOptions(state);
            if (!SetWindowObject(hwnd, state)) {
                // Nothing hangs on the record yet, so freeing the block is enough. The parked
                // query is deleted and its global emptied, so that CreateQueryWindow does not
                // delete it a second time.
                FreeBlock(state);
                CQUERY::Delete(NextQueryRoot);
                NextQueryRoot = nullptr;
                return -1;
            }
            if (!CreateQueryWindowState(state, hwnd)) {
                // Whatever was made goes with the state; the window is not made.
                if (!state->query) {
                    CQUERY::Delete(NextQueryRoot);
                    NextQueryRoot = nullptr;
                }
                // Detached first: destroying the child windows sends messages to this window, and
                // they must not find a state that is being taken apart.
                ReleaseWindowObject(hwnd);
                DeleteQueryWindowState(state);
                // The result -1 makes the system destroy the window, and WM_MDICREATE then returns
                // null.
                return -1;
            }
            return 0;
        }
        // Answered without the state, so QueryWindowStateOf can put the question at any time.
        case KindQueryMessage: return QueryWindowKind;
        case WM_CLOSE:
            // The window asks itself whether it may end; an answer of zero keeps it open.
            // Otherwise the MDI client, its parent, is asked by a posted message, so the window is
            // destroyed after this handler has returned.
            if (SendMessage(hwnd, WM_QUERYENDSESSION, 0, 0))
                PostMessage(GetParent(hwnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
            return 0;
        case WM_DESTROY: {
            HLOCAL handle = nullptr;
            auto* state = static_cast<QueryWindowState*>(GetWindowObject(hwnd, &handle));
            if (handle)
                LocalUnlock(handle);
            // Detached before the deletion for the same reason as after a failed creation.
            ReleaseWindowObject(hwnd);
            DeleteQueryWindowState(state);
            return 0;
        }
        default: break;
    }
    HLOCAL handle = nullptr;
    auto* state = static_cast<QueryWindowState*>(GetWindowObject(hwnd, &handle));
    // Some messages arrive before WM_CREATE, when no object is attached yet; they get the default
    // MDI handling. A handle without an object is answered with 0.
    if (!state)
        return handle ? 0 : DefMDIChildProc(hwnd, message, wparam, lparam);
    // Released before the handler runs, so the lock is not held through nested messages or the end
    // of the window.
    LocalUnlock(handle);
    return HandleQueryWindowMessage(state, hwnd, message, wparam, lparam);
}

// Works on a copy, so the tree the user edits keeps its shape. The caller stores the result, which
// is null if copying failed, and registers its leaves; the view options in the state may change on
// the way.
CQUERY* BuildEvaluableQuery(QueryWindowState* state)
{
    CQUERY* copy = CQUERY::CopySimplified(state->query);
    if (!copy)
        return nullptr;
    copy = static_cast<CQUERY*>(PROPOSITION::EnsureOperatorRoot(copy));
    CQUERY::ResetLabels(copy, true, true);
    CQUERY::ChooseCountingLeaves(copy);
    // The count decides which options make sense, so it is taken after the labels and counting
    // leaves are settled.
    state->focusGroupCount = CQUERY::PrepareLeavesForMatching(copy);
    if (!state->focusGroupCount) {
        state->showMatches = 0;
        if (RowPerMatch(state->concordance))
            state->concordance = ConcordanceOff;
        // Modes 1 to 3 need a focus group and fall back to 5. Mode 0 stays, and mode 4 is left for
        // the creation step to turn into 5.
        if (state->showMode >= 1 && state->showMode <= 3)
            state->showMode = ShowAllTags;
    }
    return copy;
}

// Composes the title in the shared ScratchText, so nothing called on the way may use that buffer
// for itself.
void SetQueryWindowTitle(QueryWindowState* state)
{
    char* title = ScratchText;
    std::snprintf(title, ScratchTextSize, "Query: ");
    ExpressionBuffer = title;
    ExpressionBufferSize = ScratchTextSize;
    // "Query: " has 7 characters, so the expression text may run up to character 47.
    ExpressionLengthLimit = std::strlen(title) + kTitleQueryLimit;
    if (state->query)
        state->query->AppendExpressionText(1);
    // The expression writer works through these globals; they are released so that later output
    // does not land in the title.
    ExpressionBuffer = nullptr;
    ExpressionBufferSize = 0;
    std::size_t length = strnlen(title, ScratchTextSize);
    auto append = [&](const char* text) {
        // Stops when only the end still fits. The length is measured again after each piece,
        // because snprintf returns the uncut length.
        if (length + 1 >= ScratchTextSize)
            return;
        std::snprintf(title + length, ScratchTextSize - length, "%s", text);
        length = strnlen(title, ScratchTextSize);
    };
    // Running searches take precedence over an incomplete one. Leaves labelled A and C would give
    // " - searching: (A, C)".
    if (state->runningLeaves && !state->runningLeaves->empty()) {
        append(" - searching: (");
        bool first = true;
        for (CQUERY* leaf : *state->runningLeaves) {
            if (!first)
                append(", ");
            append(leaf->label ? leaf->label : "");
            first = false;
        }
        append(")");
    } else if (state->firstIncompleteLeaf) {
        append(" - search");
        append(" incomplete");
    }
    if (IsPlayingWindow(state->hwnd))
        append(" - playing");
    // Converts the whole title in place, so it has to follow the last append.
    DisplayToPlainText(title, ScratchTextSize);
    SetWindowText(state->hwnd, title);
}

void CreateVariableCombos(QueryWindowState* state)
{
    state->variableComboCount = CQUERY::CountFragmentGroups(state->evaluableQuery);
    if (state->variableComboCount <= 0) {
        // Stored as zero even if the count came back negative, so that later loops and sizes can
        // rely on it.
        state->variableComboCount = 0;
        return;
    }
    const auto n = static_cast<std::size_t>(state->variableComboCount);
    state->variableCombos = new_array<HWND>(n);
    state->comboCounts = new_array<std::int32_t>(n);
    if (!state->variableCombos || !state->comboCounts) {
        // The handles and the counts are used together, so if one array is missing the other is
        // given up and the window goes without combo boxes.
        free_array(state->variableCombos);
        free_array(state->comboCounts);
        state->variableComboCount = 0;
        return;
    }
    // The ids run on from FirstComboId: three boxes get 10, 11 and 12.
    for (int i = 0; i < state->variableComboCount; ++i)
        state->variableCombos[i] =
            create_child("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL | WS_VSCROLL,
                         FirstComboId + i, state->hwnd);
    CQUERY::FillFragmentCombos(state->evaluableQuery, state->variableCombos, state->comboCounts,
                               state->variableComboCount);
}

void DestroyVariableCombos(QueryWindowState* state)
{
    // The count is trusted only while the array exists, and a box that has already gone with its
    // parent is skipped.
    for (int i = 0; state->variableCombos && i < state->variableComboCount; ++i)
        if (state->variableCombos[i] && IsWindow(state->variableCombos[i]))
            DestroyWindow(state->variableCombos[i]);
    free_array(state->variableCombos);
    free_array(state->comboCounts);
    state->variableComboCount = 0;
}

// To be called once evaluableQuery is up to date, since the number and contents of the boxes come
// from it. The scope is needed for PlaceVariableCombos, which takes no state.
void RebuildVariableCombos(QueryWindowState* state)
{
    DestroyVariableCombos(state);
    CreateVariableCombos(state);
    QueryWindowScope scope(state);
    PlaceVariableCombos();
    HideAllPopups();
    UpdateQueryWindowMenus(state);
}

void UpdateSelectionMarks(QueryWindowState* state)
{
    // Permission to edit is enough by itself; otherwise the walk stops at the first selection list
    // it finds.
    bool wanted = EditAllowed;
    for (ABSTREE* node = state->query; node && !wanted; node = ABSTREE::NextPreorder(node))
        wanted = Q(node)->IsSelectionList();
    // An existing array is kept, so its marks survive a repeated call. When neither reason holds
    // any more it is freed, and the null pointer says that there are no marks.
    if (wanted && !state->slotSelection)
        state->slotSelection = new_array<std::uint32_t>(RowSlotCount);
    else if (!wanted)
        free_array(state->slotSelection);
}

void UpdateSelectionColourBit(QueryWindowState* state)
{
    // Zero means no colour and remains the result whenever no list, record or fitting slot is
    // found below.
    state->selectionColourBit = 0;
    CQUERY* start = state->currentElement;
    // A closing bracket row stands for the group it closes.
    if (start && start->type == PropOperator && start->optionField == 1 && start->nextSibling)
        start = Q(start->nextSibling);
    // If the selected node is not a selection list itself, the search goes on from it to the next
    // user leaf.
    CQUERY* list = start && start->IsSelectionList()
                       ? start
                       : static_cast<CQUERY*>(PROPOSITION::NextUserLeaf(state->query, start));
    if (!list || !list->record)
        return;
    // The record's colour is read only when it is found in the registry. Slot 5 gives the bit 1 <<
    // 5 = 32; a slot below 0 or above 31 has no bit in the 32-bit word and leaves 0.
    for (QueryResult* record = ResultRegistry; record; record = record->next)
        if (record == list->record && record->colourSlot >= 0 && record->colourSlot < 32)
            state->selectionColourBit = 1u << record->colourSlot;
}

void UpdateVerticalScrollRange(QueryWindowState* state)
{
    // Computed in 64 bits because rowCount is unsigned: 100 rows with 30 in view give 70, while 20
    // rows give -10, which is clamped to 0 instead of wrapping round.
    const std::int64_t maximum = static_cast<std::int64_t>(state->rowCount) - state->rowsInView;
    state->vscrollUnshifted = static_cast<std::int32_t>(std::clamp<std::int64_t>(maximum, 0, INT32_MAX));
    state->vscrollMax = state->vscrollUnshifted;
    state->vscrollShift = 0;
}

void UpdateHorizontalScrollRange(QueryWindowState* state)
{
    // Wrapped text fits the width, and without a match set there is nothing to move, so the view
    // also returns to the left edge.
    if (!state->matchSet || state->concordance == ConcordanceWrap) {
        state->hscrollMax = state->hscrollExtent = state->scrollX = 0;
        return;
    }
    // With 900 pixels right of the anchor, 100 left of it and a width of 600, 400 remain to
    // scroll; content that fits gives 0.
    const std::int64_t extent =
        static_cast<std::int64_t>(state->contentRight) - state->wrapWidth + state->contentLeft;
    state->hscrollExtent = static_cast<std::int32_t>(std::clamp<std::int64_t>(extent, 0, INT32_MAX));
    state->hscrollMax = state->hscrollExtent;
    state->hscrollShift = 0;
}

// Must run while slotPosition and contextBefore still have the values the trees were read with, or
// the trees would be cached under the wrong units. A line that is out of range or already freed is
// ignored.
void FreeContextLineTrees(QueryWindowState* state, int line)
{
    if (!state->lineTrees || line < 0 || line >= state->contextLinesAllocated || !state->lineTrees[line])
        return;
    TreeNode** trees = state->lineTrees[line];
    for (int slot = 0; slot < RowSlotCount; ++slot) {
        TreeNode* tree = trees[slot];
        if (!tree)
            continue;
        // The slot lets go before the cache takes the tree, so the two do not hold it at once.
        trees[slot] = nullptr;
        InsertIntoTreeCache(tree, ContextLineUnit(state, slot, line));
    }
    // The line's array goes too and its entry turns null; the outer array stays until
    // free_row_cache.
    free_array(state->lineTrees[line]);
}

HWND FindMdiChildAncestor(HWND hwnd)
{
    for (HWND window = hwnd; window; window = GetParent(window)) {
        HWND parent = GetParent(window);
        // The test for a parent keeps a top-level window from matching while MdiClientWindow is
        // still null. A direct child of the MDI client is returned itself, and a window outside it
        // gives null.
        if (parent && parent == MdiClientWindow)
            return window;
    }
    return nullptr;
}

// The next sibling is read only after the visit, so a visitor must not free or unlink its node.
// Its result is ignored and cannot stop the walk.
void VisitQueryTree(ABSTREE* root, int (*visit)(ABSTREE*))
{
    if (!root)
        return;
    visit(root);
    for (ABSTREE* child = root->firstChild; child; child = child->nextSibling)
        VisitQueryTree(child, visit);
}
