// logic_edit.cpp: the edits of a query window's logical query and their undo.
#include "querywin/logic_edit.h"

#include "core/undo_record.h"
#include "platform/cursors.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "querywin/logic_panel.h"
#include "querywin/match_set.h"
#include "querywin/query_commands.h"
#include "querywin/query_menus.h"
#include "querywin/query_window.h"
#include "querywin/result_rows.h"
#include "querywin/view_options.h"
#include "shell/frame_window.h"
#include "shell/internal_clipboard.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

#include <cstdlib>

namespace {

// Slots run from 0 to 11; commands 450 to 461 in logic_command choose one directly, and
// ColourElement wraps around this count when stepping.
constexpr int kColourSlots = 12;
constexpr int kOpenMapCommand = 541;
constexpr int kFragmentEditorCommand = 568;
// This value of a leaf's spare field means the fragment editor. It also lies inside the 0 to 7
// range of map kinds, so OpenElementSource must test for it before it treats spare as a map index.
constexpr int kFragmentEditorSource = 4;
constexpr WPARAM kLinkLeaf = 0;
constexpr WPARAM kCheckLeaf = 1;
constexpr WPARAM kLinkedQueryTaken = 99;
// PanelEditMessage codes from the left panel.
constexpr WPARAM kInsertNode = 2;
constexpr WPARAM kInsertAfterGroup = 3;
constexpr WPARAM kRemoveNode = 4;

// Callbacks supplied by the tree windows. Either may still be null, so each use below tests the
// pointer first and has a fallback.
LogicEditTreeHooks treeHooks;

CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

// Adds a record to the undo group that is still open. Edits that push several records rely on
// nobody calling close_group in between, so that they stay together as one step.
void push(QueryWindowState* state, int op, CQUERY* node)
{
    PushUndoRecord(state->logicUndo, op, UndoOperand(node), 0);
}

void close_group(QueryWindowState* state)
{
    CloseUndoGroup(state->logicUndo);
    TrimLogicUndoCache(state->logicUndo);
}

void repaint_left_rows(QueryWindowState* state)
{
    if (state->logicPanels[0])
        SendMessage(state->logicPanels[0], PanelRepaintRowsMessage, 0, 0);
}

// The current element becomes the node (none: the root), the only one marked.
void make_current(QueryWindowState* state, CQUERY* node)
{
    // The flag is cleared over the whole tree, not just on the old current element, so no stray
    // mark survives even when currentElement already points elsewhere.
    for (ABSTREE* n = state->query; n; n = ABSTREE::NextPreorder(n))
        Q(n)->flags &= ~PropCurrent;
    // With no node given the root takes over. The root may be null too, for an empty query, hence
    // the test before the flag is set.
    state->currentElement = node ? node : state->query;
    if (state->currentElement)
        state->currentElement->flags |= PropCurrent;
    UpdateSelectionColourBit(state);
}

// Where the current element goes when its node leaves the tree.
CQUERY* neighbour_of(CQUERY* node)
{
    // The order is next sibling, previous sibling, parent. Among children A, B, C, removing B
    // gives C, removing C gives B, and an only child gives its group. It reads the node's links,
    // so it has to run before the node is unlinked.
    if (node->nextSibling)
        return Q(node->nextSibling);
    if (node->parent)
        if (ABSTREE* before = ABSTREE::ChildBefore(node->parent, node))
            return Q(before);
    return Q(node->parent);
}

// A node counts as inside its own branch, and a null node is inside nothing.
bool is_inside(const ABSTREE* node, const ABSTREE* branch)
{
    for (; node; node = node->parent)
        if (node == branch)
            return true;
    return false;
}

// Every linked leaf of the branch lets its window go.
void detach_branch(CQUERY* node)
{
    // NextPreorder does not stop at the end of the branch but goes on to whatever follows it in
    // the tree. A branch is contiguous in preorder, so the first node outside it ends the walk.
    for (ABSTREE* n = node; n && is_inside(n, node); n = ABSTREE::NextPreorder(n))
        CQUERY::DetachWindow(n);
}

// Node after `after` in its parent's chain.
void link_after(CQUERY* node, ABSTREE* after)
{
    // The node copies the link of `after` before that link is overwritten, otherwise the rest of
    // the chain would be lost. A chain without a parent has no child count to keep.
    node->parent = after->parent;
    node->nextSibling = after->nextSibling;
    after->nextSibling = node;
    if (after->parent)
        ++after->parent->childCount;
}

void title_and_menus(QueryWindowState* state)
{
    SetQueryWindowTitle(state);
    UpdateQueryWindowMenus(state);
}

} // namespace

LogicEditTreeHooks& InstalledLogicEditTreeHooks() { return treeHooks; }

// The element a command acts on. A closing bracket row stands for its group, which it reaches
// through nextSibling, so commands given on that row affect the whole group. Null when nothing is
// current, which callers must check.
CQUERY* LogicElement(QueryWindowState* state)
{
    CQUERY* e = state->currentElement;
    if (e && e->IsClosingBracket() && e->nextSibling)
        return Q(e->nextSibling);
    return e;
}

// An empty query and a root holding one lone leaf count as simplified straight away, before the
// single-child test could object to them. Anything else must be in normal form and have no node
// with just one child.
bool IsQuerySimplified(const CQUERY* query)
{
    if (!query)
        return true;
    const ABSTREE* child = query->firstChild;
    if (child && !child->nextSibling && !child->firstChild)
        return true;
    if (!PROPOSITION::IsNormalForm(const_cast<CQUERY*>(query)))
        return false;
    return ABSTREE::FindSingleChildNode(const_cast<CQUERY*>(query)) == nullptr;
}

void ShowQueryInLeftPanel(QueryWindowState* state)
{
    // The panel finds its current node again from the node it had: one that
    // an edit or an undo freed is forgotten first (compared, never read).
    if (LogicPanel* panel = state->logicPanels[0] ? GetLogicPanel(state->logicPanels[0]) : nullptr) {
        bool alive = false;
        for (ABSTREE* n = state->query; n && !alive; n = ABSTREE::NextPreorder(n))
            alive = n == panel->currentNode;
        // Closing bracket rows are not part of the query tree. They form their own chain, linked
        // through firstChild, and must be searched as well or a current closing bracket would be
        // forgotten on every refresh.
        for (CQUERY* b = panel->closingRows; b && !alive; b = Q(b->firstChild))
            alive = b == panel->currentNode;
        if (!alive)
            panel->currentNode = nullptr;
    }
    if (state->logicPanels[0])
        SendMessage(state->logicPanels[0], NotifyOwnerMessage, PanelShowAndRepaint,
                    reinterpret_cast<LPARAM>(state->query));
}

// ---- after an edit ----

void RefreshAfterLogicEdit(QueryWindowState* state, bool keepEvaluable)
{
    // The common end of an edit: leaves are registered, the open undo group is closed, and with
    // connected views the evaluable copy is rebuilt. Callers push their records first, since
    // whatever is pushed after this call belongs to the next group.
    CQUERY::RegisterLeaves(state->query, RegisterEvaluateNow);
    UpdateSelectionMarks(state);
    close_group(state);
    if (state->connectViews) {
        CQUERY* fresh = BuildEvaluableQuery(state);
        // An equal copy is thrown away, so edits that do not alter the meaning leave the rows and
        // searches alone. With keepEvaluable set the comparison is skipped and the fresh copy is
        // installed even when equal. If no copy could be built, the present one stays.
        if (fresh && !keepEvaluable && state->evaluableQuery &&
            PROPOSITION::Equals(fresh, state->evaluableQuery)) {
            CQUERY::Delete(fresh);
        } else if (fresh) {
            // The old copy is kept aside while the new one is published, registered and shown. It
            // is deleted only after the running searches and the right panel have moved over to
            // the new one.
            CQUERY* old = state->evaluableQuery;
            state->evaluableQuery = fresh;
            LatestEvaluableQuery = fresh;
            CQUERY::RegisterLeaves(fresh, RegisterEvaluateNow);
            RecollectRunningSearches(state);
            // The right panel lets the old copy go before it is deleted.
            if (state->logicPanels[1])
                SendMessage(state->logicPanels[1], NotifyOwnerMessage, PanelShowAndRepaint,
                            reinterpret_cast<LPARAM>(fresh));
            CQUERY::Delete(old);
            {
                // RebuildRows and EvaluateMatchSet take no window argument; they work on the
                // current query window, which this scope sets to ours for the duration of the
                // block.
                QueryWindowScope scope(state);
                if (state->rowsView)
                    RebuildRows(true);
                else
                    EvaluateMatchSet(state);
            }
            RebuildVariableCombos(state);
        }
    }
    title_and_menus(state);
}

void ReregisterQuery(QueryWindowState* state)
{
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Unlike RefreshAfterLogicEdit, this registration also asks for results, hence the wait cursor
    // around it.
    CQUERY::RegisterLeaves(state->query, RegisterWantResult | RegisterEvaluateNow);
    SetCursor(previous);
    CQUERY::ResetLabels(state->query, false, true);
    // An incomplete leaf switches the connected views on and makes the refresh below install the
    // new evaluable copy without comparing it to the old one.
    if (state->firstIncompleteLeaf)
        state->connectViews = 1;
    RefreshAfterLogicEdit(state, state->firstIncompleteLeaf != nullptr);
    ShowQueryInLeftPanel(state);
}

// ---- connectives, negation, brackets ----

int SetLogicConnective(QueryWindowState* state, int request)
{
    CQUERY* e = LogicElement(state);
    if (!e)
        return 0;
    // Request 0 asks for And, 1 for Or, and 2 for the opposite of the present connective. Request
    // 1 on an And element gives wantAnd false and flips it; on an Or element nothing changes and
    // no undo record is made.
    const bool isAnd = (e->flags & PropAnd) != 0;
    const bool wantAnd = request == 2 ? !isAnd : request == 0;
    if (isAnd == wantAnd)
        return 0;
    // The element's first-child chain takes the connective too; each node
    // changed has its own record, so Undo gives back exactly what was.
    for (CQUERY* n = e; n && ((n->flags & PropAnd) != 0) != wantAnd; n = Q(n->firstChild)) {
        push(state, LogicUndoConnective, n);
        n->flags ^= PropAnd;
    }
    RefreshAfterLogicEdit(state, false);
    repaint_left_rows(state);
    return 1;
}

int NegateElement(QueryWindowState* state)
{
    CQUERY* e = LogicElement(state);
    if (!e)
        return 0;
    // Negation is a toggle: negating the same element twice restores it, though each time leaves
    // its own undo record.
    push(state, LogicUndoNegation, e);
    e->flags ^= PropNegated;
    RefreshAfterLogicEdit(state, false);
    repaint_left_rows(state);
    return 1;
}

int BracketElement(QueryWindowState* state)
{
    CQUERY* e = LogicElement(state);
    if (!e)
        return 0;
    CQUERY* group = CQUERY::AddBracket(e, state->query);
    if (!group)
        return 0;
    // The bracket is closed off as its own undo step. The current element stays the bracketed one,
    // not the new group, so a following command still acts on what the user had chosen.
    push(state, LogicUndoBracket, group);
    close_group(state);
    make_current(state, e);
    // A bracket alone leaves the evaluable copy equal: the comparison keeps
    // the rows as they are.
    RefreshAfterLogicEdit(state, false);
    ShowQueryInLeftPanel(state);
    return 1;
}

// ---- removing ----

int RemoveBranchWithUndo(QueryWindowState* state, CQUERY* node)
{
    // The branch is taken out but not deleted, because the undo record now refers to it. Its
    // leaves are detached so that source windows no longer link to nodes outside the query. The
    // result is 0 in either case: this edit does not replace the root. Closing the undo group is
    // left to the caller.
    if (!node || !ABSTREE::Unlink(node))
        return 0;
    detach_branch(node);
    push(state, LogicUndoRemovedBranch, node);
    return 0;
}

int RemoveElementWithUndo(QueryWindowState* state, CQUERY* node)
{
    if (!node)
        return 0;
    // The node's children stay in the tree, so just the node itself lets its window go. A non-null
    // result is a new root; it is stored in the state and reported with 1 so that the caller knows
    // its old root pointer is out of date.
    auto* root = Q(ABSTREE::RemoveKeepChildren(node));
    CQUERY::DetachWindow(node);
    push(state, LogicUndoRemovedNode, node);
    if (root) {
        state->query = root;
        return 1;
    }
    return 0;
}

int RemoveBranch(QueryWindowState* state)
{
    CQUERY* e = LogicElement(state);
    // The root and an only child are refused, so a group is not left empty by this command.
    if (!e || !e->parent || e->parent->childCount < 2)
        return 0;
    CQUERY* next = neighbour_of(e);
    RemoveBranchWithUndo(state, e);
    make_current(state, next);
    RefreshAfterLogicEdit(state, false);
    ShowQueryInLeftPanel(state);
    return 1;
}

int RemoveElement(QueryWindowState* state)
{
    CQUERY* e = LogicElement(state);
    if (!e || !ABSTREE::CanRemove(e))
        return 0;
    // The children outlive their node here, so the first child becomes current. Only a childless
    // node falls back to a neighbour. The choice is made while the links are still intact.
    CQUERY* next = e->firstChild ? Q(e->firstChild) : neighbour_of(e);
    RemoveElementWithUndo(state, e);
    make_current(state, next);
    RefreshAfterLogicEdit(state, false);
    ShowQueryInLeftPanel(state);
    return 1;
}

// ---- inserting ----

int InsertElementWithUndo(QueryWindowState* state, CQUERY* node)
{
    if (!node)
        return 0;
    // The place depends on the raw current element, not on LogicElement, because a closing bracket
    // row means "after the group" while the group's own row means "inside it, first". The result
    // is 1 when the query got a new root and 0 otherwise.
    CQUERY* e = state->currentElement ? state->currentElement : state->query;
    int rootChanged = 0;
    if (!e) {
        state->query = node;
        push(state, LogicUndoInserted, node);
        return 1;
    }
    // After a closing bracket the node follows the group as its sibling. The root group cannot
    // have siblings, so there the node becomes its last child instead.
    if (e->IsClosingBracket() && e->nextSibling) {
        CQUERY* group = Q(e->nextSibling);
        if (!group->parent)
            ABSTREE::AppendChild(group, node);
        else
            link_after(node, group);
    } else if (e->firstChild) {
        // On the row of a group the node goes in front of the present children: with A and B in
        // the group, the order becomes node, A, B.
        node->parent = e;
        node->nextSibling = e->firstChild;
        e->firstChild = node;
        ++e->childCount;
    } else {
        if (!e->parent) {
            // A lone leaf as the root: it goes into a group first.
            CQUERY* group = CQUERY::AddBracket(e, state->query);
            if (!group)
                return 0;
            push(state, LogicUndoBracket, group);
            rootChanged = 1;
        }
        link_after(node, e);
    }
    // A node that comes from elsewhere may still carry these marks, and only one node of the query
    // may be current.
    node->flags &= ~(PropMarked | PropCurrent);
    // A new first child gives its connective to the sibling it displaced.
    const bool first = !node->parent || node->parent->firstChild == node;
    auto* next = Q(node->nextSibling);
    if (first && next && ((next->flags ^ node->flags) & PropAnd)) {
        const bool wantAnd = (node->flags & PropAnd) != 0;
        // Putting an Or node before an And sibling turns that sibling to Or, and the change runs
        // down its first children until one already has the wanted connective. Each flipped node
        // is recorded, as in SetLogicConnective.
        for (CQUERY* n = next; n && ((n->flags & PropAnd) != 0) != wantAnd; n = Q(n->firstChild)) {
            push(state, LogicUndoConnective, n);
            n->flags ^= PropAnd;
        }
    }
    push(state, LogicUndoInserted, node);
    return rootChanged;
}

// ---- the clipboard ----

int CopyLogicElement(QueryWindowState* state, CQUERY* node)
{
    // A null node means the current element. The clipboard column is freed before the query is put
    // in its place.
    CQUERY* e = node ? node : LogicElement(state);
    if (!e)
        return 0;
    FreeClipboardColumn();
    SetClipboardQuery(e, true);
    return 1;
}

int CutLogicElement(QueryWindowState* state)
{
    CQUERY* e = LogicElement(state);
    // The same conditions as in RemoveBranch, tested before copying so that a refused cut leaves
    // the clipboard as it was.
    if (!e || !e->parent || e->parent->childCount < 2)
        return 0;
    CopyLogicElement(state, e);
    return RemoveBranch(state);
}

int PasteLogicElement(QueryWindowState* state)
{
    if (!ClipboardQuery)
        return 0;
    CQUERY* node = PasteClipboardQuery(state->logicPanels[0], state->currentElement);
    if (!node)
        return 0;
    InsertElementWithUndo(state, node);
    make_current(state, node);
    RefreshAfterLogicEdit(state, false);
    ShowQueryInLeftPanel(state);
    return 1;
}

// ---- whole queries ----

void ReplaceQueryByCopy(QueryWindowState* state)
{
    CQUERY* copy = CQUERY::CopyConstruct(state->query);
    if (!copy)
        return;
    // The original tree itself goes into the undo record and the copy becomes the live query, so
    // later edits do not touch what Undo will bring back.
    push(state, LogicUndoWholeQuery, state->query);
    close_group(state);
    state->query = copy;
    CQUERY::ResetLabels(copy, false, true);
}

int SimplifyQuery(QueryWindowState* state)
{
    if (!state->query || IsQuerySimplified(state->query))
        return 0;
    // Simplify works on a copy because the present tree is handed to the undo record and has to
    // stay as it is.
    CQUERY* copy = CQUERY::CopyConstruct(state->query);
    if (!copy)
        return 0;
    push(state, LogicUndoWholeQuery, state->query);
    close_group(state);
    auto* simple = Q(PROPOSITION::Simplify(copy));
    if (!simple)
        return 0;
    state->query = Q(PROPOSITION::EnsureOperatorRoot(simple));
    CQUERY::ResetLabels(state->query, false, true);
    state->isSimplified = 1;
    // The current element still points into the saved tree, so it is reset to the new root before
    // anything uses it.
    make_current(state, nullptr);
    CQUERY::RegisterLeaves(state->query, RegisterEvaluateNow);
    ShowQueryInLeftPanel(state);
    RefreshAfterLogicEdit(state, false);
    return 1;
}

int UndoLogicEdit(QueryWindowState* state)
{
    if (!state->logicUndo)
        return 0;
    ABSTREE* root = nullptr;
    int whole = 1;
    CQUERY* before = state->query;
    state->logicUndo = ApplyLogicUndo(state->logicUndo, root, whole);
    // Two outcomes carry a root: a whole saved query that replaces the present one, or the present
    // tree with a different root after a node was put back or taken out. Only the first leaves a
    // tree to delete.
    if (root && whole && root != before) {
        // A saved query comes back: the left panel shows it before the
        // present one goes.
        state->query = Q(root);
        CQUERY::RegisterLeaves(state->query, RegisterEvaluateNow);
        CQUERY::ResetLabels(state->query, false, true);
        ShowQueryInLeftPanel(state);
        CQUERY::Delete(before);
    } else if (root) {
        state->query = Q(root);
    }
    // The node that was current may have gone with the undone edit, so it is looked up again in
    // the resulting tree before the refresh reads it.
    state->currentElement = CQUERY::LocateNode(state->query, nullptr, nullptr);
    UpdateSelectionColourBit(state);
    state->isSimplified = IsQuerySimplified(state->query);
    // Also after a remove or bracket that changed the root: the evaluable
    // copy is compared, and rebuilt only when it differs.
    RefreshAfterLogicEdit(state, false);
    ShowQueryInLeftPanel(state);
    return 1;
}

// ---- leaves and their sources ----

int ReplaceElement(QueryWindowState* state, CQUERY* old, CQUERY* fresh)
{
    if (!fresh || !old)
        return 0;
    // This function takes over the fresh node: it is deleted when it equals the old one, otherwise
    // it joins the query. A null fresh node, as from a cancelled dialog, changes nothing.
    if (fresh->Equals(old)) {
        CQUERY::Delete(fresh);
        return 0;
    }
    CQUERY::ResetLabels(fresh, false, true);
    const bool wasCurrent = state->currentElement == old;
    // The replacement inherits the old leaf's connective and negation, but not its marks;
    // make_current sets those again below if the old leaf was current.
    fresh->flags = old->flags & ~(PropCurrent | PropMarked);
    if (!old->parent) {
        // The leaf is the whole query: the query itself is saved.
        push(state, LogicUndoWholeQuery, old);
        CQUERY::DetachWindow(old);
        state->query = fresh;
    } else {
        // The links are copied while the old leaf still has them. In the chain A, old, C the new
        // leaf notes C as its next sibling, the old one is removed, and LinkBeforeNext then places
        // the new leaf between A and C. Removal and insertion share one undo group, so a single
        // Undo reverses both.
        fresh->parent = old->parent;
        fresh->nextSibling = old->nextSibling;
        RemoveElementWithUndo(state, old);
        ABSTREE::LinkBeforeNext(fresh);
        push(state, LogicUndoInserted, fresh);
    }
    close_group(state);
    if (wasCurrent)
        make_current(state, fresh);
    ReregisterQuery(state);
    UpdateSelectionColourBit(state);
    return 1;
}

bool ElementWindowShowsLeaf(HWND window, const CQUERY* leaf)
{
    // A map window shows the leaf as soon as it exists and is visible. An editor can hold some
    // other fragment by now, so it is asked through the hook.
    if (!window || !IsWindow(window) || !IsWindowVisible(window))
        return false;
    if (leaf->spare != kFragmentEditorSource)
        return true;
    // Until the tree windows can tell, an editor still open shows its leaf.
    return !treeHooks.treeShowsFragment || treeHooks.treeShowsFragment(window, leaf);
}

HWND OpenElementSource(CQUERY* leaf)
{
    if (!FrameWindow)
        return nullptr;
    if (leaf->spare == kFragmentEditorSource) {
        // The command gives back no window handle, so a newly opened editor is recognised by the
        // active MDI child being different afterwards. If it is the same, nothing was opened and
        // the result is null.
        HWND before = MdiClientWindow
                          ? reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))
                          : nullptr;
        // The editor is given a copy, while the leaf itself stays in the query.
        if (CQUERY* copy = CQUERY::CopyConstruct(leaf))
            SendMessage(FrameWindow, WM_COMMAND, kFragmentEditorCommand, reinterpret_cast<LPARAM>(copy));
        HWND after = MdiClientWindow
                         ? reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))
                         : nullptr;
        return after != before ? after : nullptr;
    }
    const int kind = leaf->spare;
    if (kind < 0 || kind > 7)
        return nullptr;
    // Map kinds 0 to 7 map to commands 541 to 548; kind 2, for example, sends 543 and then finds
    // its window in MapWindows[2].
    SendMessage(FrameWindow, WM_COMMAND, kOpenMapCommand + kind, 1);
    HWND map = MapWindows[kind];
    if (map && IsWindow(map))
        PostMessage(map, ShowValueMessage, 0, reinterpret_cast<LPARAM>(leaf->label));
    return map;
}

void ConnectElementWindow(CQUERY* leaf, HWND owner, HWND panel, int noActivate)
{
    if (!leaf)
        return;
    // The title tells whether the leaf is linked, which makes this a toggle: an untitled leaf is
    // connected to its source, a titled one is detached.
    if (!leaf->title) {
        HWND source = leaf->linkWindow;
        if (source && ElementWindowShowsLeaf(source, leaf)) {
            if (!noActivate && MdiClientWindow)
                SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(source), 0);
        } else {
            source = OpenElementSource(leaf);
            // Opening a source may move the focus to it, so the owner is told to take it back for
            // its panel when the caller asked for no activation.
            if (noActivate && owner)
                SendMessage(owner, WM_SETFOCUS, 0, reinterpret_cast<LPARAM>(panel));
        }
        if (source && IsWindow(source)) {
            SendMessage(source, LinkMessage, kLinkLeaf, reinterpret_cast<LPARAM>(leaf));
            SendMessage(source, ShowValueMessage, kCheckLeaf, reinterpret_cast<LPARAM>(leaf));
        }
    } else {
        CQUERY::DetachWindow(leaf);
    }
    if (panel)
        SendMessage(panel, PanelRepaintRowsMessage, 1, 0);
}

void ConnectElement(QueryWindowState* state, CQUERY* leaf, int noActivate)
{
    ConnectElementWindow(leaf, state->hwnd, state->logicPanels[0], noActivate);
    UpdateQueryWindowMenus(state);
}

namespace {

HWND active_document()
{
    return MdiClientWindow ? reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0))
                           : nullptr;
}

// The leaf's dialog in modify mode with its stored text.
CQUERY* run_leaf_dialog(HWND owner, CQUERY* leaf)
{
    // The full text is preferred, since the dialog has to start from the complete stored value;
    // the label serves when there is none.
    const char* text = leaf->fullLabel ? leaf->fullLabel : leaf->label;
    switch (leaf->type) {
        case QueryVariable:
            return MakeVariableQuery(owner, 0, leaf->variable, leaf->rangeLow, leaf->rangeHigh);
        case QueryMapUnit: return MakeCorpusTextQuery(owner, text, 1);
        case QueryMarkup: return MakeMarkupQuery(owner, text, 1);
        case QueryRandom: return MakeRandomSampleQuery(owner, text ? std::atoi(text) : 0, 1);
        case QueryFragment:
            if (leaf->optionField == FragmentOneNode)
                return MakeNodalQuery(owner, 0, text, 1, 1);
            return MakeTextFragmentQuery(owner, text, 1);
        default: return nullptr;
    }
}

} // namespace

int EditElement(QueryWindowState* state, int reuse)
{
    CQUERY* leaf = LogicElement(state);
    // Only plain leaves can be edited: groups, closing brackets, operators and selection lists
    // have no dialog or source of their own.
    if (!leaf || leaf->firstChild || leaf->IsClosingBracket() || leaf->type == PropOperator ||
        leaf->IsSelectionList())
        return 0;
    // A spare value of zero or more means the leaf comes from a window, which is brought forward
    // or connected instead of running a dialog. The query text does not change, so the result is
    // 0.
    if (leaf->spare >= 0) {
        if (leaf->title && ElementWindowShowsLeaf(leaf->linkWindow, leaf)) {
            if (MdiClientWindow)
                SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(leaf->linkWindow), 0);
        } else {
            ConnectElementWindow(leaf, state->hwnd, state->logicPanels[0], reuse);
            UpdateQueryWindowMenus(state);
        }
        return 0;
    }
    HWND before = active_document();
    CQUERY* fresh = run_leaf_dialog(state->hwnd, leaf);
    HWND after = active_document();
    // No query came back, yet another document became active that is neither this window nor a
    // query window. This tells the switch to an editor apart from a plain cancel, which falls
    // through to ReplaceElement with null.
    if (!fresh && after && after != before && after != state->hwnd &&
        SendMessage(after, KindQueryMessage, 0, 0) != QueryWindowKind) {
        // The user chose to edit the fragment: the leaf is linked to the
        // editor and the query stays as it is.
        leaf->linkWindow = after;
        leaf->spare = kFragmentEditorSource;
        if (leaf->optionField == FragmentOneNode)
            leaf->optionField = FragmentTree;
        ConnectElement(state, leaf, 0);
        return 0;
    }
    return ReplaceElement(state, leaf, fresh);
}

CQUERY* QueryFromWindow(HWND window)
{
    if (!window || !IsWindow(window))
        return nullptr;
    // The window reports its own kind: trees and editors answer through the hook, maps and the
    // other selection windows build a query from their selection, and the rest give null. The
    // caller owns the query and deletes it, as RefreshLinkedLeaves does.
    const auto kind = static_cast<int>(SendMessage(window, KindQueryMessage, 0, 0));
    if (kind == CorpusTreeKind || kind == FragmentEditorKind)
        return treeHooks.linkedQueryFromTree ? treeHooks.linkedQueryFromTree(window) : nullptr;
    if (kind >= MapWindowKindBase && kind <= StructaryKind)
        return BuildQueryFromSelection(window);
    return nullptr;
}

void RefreshLinkedLeaves(QueryWindowState* state, HWND window, int pane)
{
    if (!CQUERY::FindByWindow(state->query, window, pane))
        return;
    CQUERY* q = QueryFromWindow(window);
    if (!q) {
        // The window has nothing to offer at the moment, so the leaves only lose their titles and
        // the panel is repainted; no undo record is made.
        CQUERY::ClearWindowTitles(state->query, window, pane);
        if (state->logicPanels[0])
            InvalidateRect(state->logicPanels[0], nullptr, FALSE);
        return;
    }
    // The window hears of the query while it lives.
    SendMessage(window, DropMessage, kLinkedQueryTaken, reinterpret_cast<LPARAM>(q));
    // Replacing leaves can remove the current node, so its row number is remembered instead of its
    // pointer. The row is looked up afterwards, and make_current falls back to the root when it is
    // not found.
    const int currentRow = state->currentElement ? state->currentElement->row : -1;
    if (CQUERY::ReplaceLinkedLeaves(state->query, window, pane, q, state->logicUndo) > 0) {
        close_group(state);
        SetQueryWindowTitle(state);
    }
    ReregisterQuery(state);
    CQUERY::Delete(q);
    CQUERY* current = currentRow >= 0 ? CQUERY::FindByRowIndex(state->query, currentRow) : nullptr;
    make_current(state, current);
}

// ---- colours ----

void ColourElement(QueryWindowState* state, int slot, bool previous)
{
    CQUERY* e = LogicElement(state);
    if (!e)
        return;
    CQUERY* leaf = nullptr;
    // A group is coloured through the first fragment or selection leaf of its branch, in preorder.
    for (ABSTREE* n = e; n && !leaf && is_inside(n, e); n = ABSTREE::NextPreorder(n))
        if (CQUERY::IsFragmentOrSelectionLeaf(n))
            leaf = Q(n);
    if (!leaf || !leaf->record)
        return;
    QueryResult* record = leaf->record;
    int next = slot;
    if (slot < 0) {
        // A negative slot asks for a step. Going back adds 11 instead of subtracting 1, which
        // keeps the remainder from turning negative: from slot 0 back gives 11 % 12 = 11, from
        // slot 11 forward gives 12 % 12 = 0. A record without a colour counts as slot 0.
        const int present = record->colourSlot < 0 ? 0 : record->colourSlot;
        next = (present + (previous ? kColourSlots - 1 : 1)) % kColourSlots;
    }
    if (next == record->colourSlot)
        return;
    record->colourSlot = next;
    // Nothing is repainted here; the posted message leads to OnRecordColourChanged, which does
    // that work.
    PostMessage(FrameWindow ? FrameWindow : state->hwnd, RecordColourMessage, 0,
                reinterpret_cast<LPARAM>(record));
}

void OnRecordColourChanged(QueryWindowState* state, QueryResult* record)
{
    // Both trees are searched because the evaluable copy has leaves of its own, and a record used
    // by either one affects what this window shows.
    if (!record || (!CQUERY::FindLeafByRecord(state->query, record) &&
                    !CQUERY::FindLeafByRecord(state->evaluableQuery, record)))
        return;
    {
        QueryWindowScope scope(state);
        if (state->rowsView)
            RelayoutAllRows(true, false);
        OnQuerySearchProgress(record);
    }
    if (HWND tree = state->linkedTreeWindows[0]; tree && IsWindow(tree))
        PostMessage(tree, LinkMessage, 108, 0);
    RepaintLogicPanels(state);
    UpdateSelectionColourBit(state);
    UpdateQueryWindowMenus(state);
}

// ---- commands ----

void ExecuteLogicCommand(QueryWindowState* state, int id)
{
    switch (id) {
        case 571:
        case 572:
        case 573: SetLogicConnective(state, id - 571); break;
        case 574: NegateElement(state); break;
        case 575:
        case 576: BracketElement(state); break;
        case 577: EditElement(state, 0); break;
        case 578: RemoveElement(state); break;
        case 579: RemoveBranch(state); break;
        case 580: SimplifyQuery(state); break;
        case 581:
            // Switching the views on makes the refresh build the evaluable copy; after switching
            // them off, the refresh leaves the last copy in place.
            state->connectViews = state->connectViews ? 0 : 1;
            RefreshAfterLogicEdit(state, false);
            break;
        default: return;
    }
    UpdateQueryWindowMenus(state);
    if (state->logicHeightWanted && state->logicPanels[0])
        SetFocus(state->logicPanels[0]);
}

namespace {

void logic_command(QueryWindowState* state, int id, LPARAM)
{
    // These commands return early because ExecuteLogicCommand already updates the menus.
    if (id >= 571 && id <= 581) {
        ExecuteLogicCommand(state, id);
        return;
    }
    if (id >= 450 && id <= 461) {
        ColourElement(state, id - 450, false);
        return;
    }
    switch (id) {
        case 470: ColourElement(state, -1, true); break;
        case 471: ColourElement(state, -1, false); break;
        case 584: ConnectElement(state, LogicElement(state), 0); break;
        case 600: UndoLogicEdit(state); break;
        case 619: PasteLogicElement(state); break;
        case 620: CutLogicElement(state); break;
        case 621: CopyLogicElement(state, nullptr); break;
        default: return;
    }
    UpdateQueryWindowMenus(state);
}

LRESULT logic_message(QueryWindowState* state, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case PanelQueryChangedMessage:
            // The left panel edits in two stages: PanelEditMessage changes the tree and pushes
            // records without closing the group, then this message closes it and refreshes the
            // window, so a removal and an insertion can form one undo step.
            RefreshAfterLogicEdit(state, false);
            ShowQueryInLeftPanel(state);
            return 0;
        case PanelEditMessage: {
            auto* node = reinterpret_cast<CQUERY*>(lparam);
            // The return value goes back to the panel and is 1 when the root was replaced, so the
            // panel can tell that its root pointer is out of date.
            if ((wparam == kInsertNode || wparam == kInsertAfterGroup) && node)
                return InsertElementWithUndo(state, node);
            if (wparam == kRemoveNode && node)
                return RemoveBranchWithUndo(state, node);
            return 0;
        }
        case SelectionChangedMessage: RefreshLinkedLeaves(state, reinterpret_cast<HWND>(lparam), 0); return 0;
        case RecordColourMessage:
            OnRecordColourChanged(state, reinterpret_cast<QueryResult*>(lparam));
            return 0;
        default: return 0;
    }
}

} // namespace

void InstallLogicEditHooks()
{
    // Both handlers are local to this file, so the query window reaches them only through these
    // pointers.
    QueryWindowHooks& hooks = InstalledQueryWindowHooks();
    hooks.logicCommand = logic_command;
    hooks.logicMessage = logic_message;
    // Undoing an insertion or a bracket needs the query engine.
    InstallQueryLinkUndo();
}
