// cquery_links.cpp: a fragment leaf linked to a tree window (the fragment
// editor that made it, or a spy window showing its matches): the link kept
// in the leaf and the two messages that keep the window informed; and the
// edits of the logic panels on a query tree: linked leaves replaced by a new
// version of the fragment (with undo records), brackets added and removed,
// branches deleted, and the current node found again.
#include "query/cquery.h"

#include "core/pool.h"
#include "core/undo_record.h"
#include "platform/win_messages.h"
#include "platform/window.h"
#include "query/query_registry.h"

HWND LinkedWindowKey = nullptr;
std::int32_t LinkedPaneKey = 0;
const QueryResult* RecordKey = nullptr;

namespace {

// The link protocol of tree windows and query windows (wParam 0 link, 2 the
// leaf goes), and the refresh of a fragment editor's tools (wParam 1).
constexpr UINT kLinkMessage = WM_USER + 66;
constexpr UINT kRefreshMessage = WM_USER + 65;
constexpr WPARAM kLinkLeaf = 0;
constexpr WPARAM kLeafGoes = 2;
constexpr WPARAM kRefreshLeaf = 1;

// Undo ops of the logic editor that a replacement pushes.
constexpr int kUndoLinkBack = 32;
constexpr int kUndoRefreshWindow = 34;
constexpr int kUndoUnlinkInserted = 37;

// Set while RefreshLinkedWindows walks a query.
bool refresh_all = false;

// A pre-order walk of its own: the windows told may start walks of theirs,
// which would take the shared visitor slots from under ABSTREE::ForEach.
// The next node is taken before the visit, which may replace the node.
void visit_preorder(ABSTREE* node, int (*visit)(ABSTREE*))
{
    while (node) {
        ABSTREE* next = node->nextSibling;
        ABSTREE* child = node->firstChild;
        visit(node);
        visit_preorder(child, visit);
        node = next;
    }
}

// The first node in pre-order that the visitor accepts.
CQUERY* find_first(CQUERY* query, int (*accept)(ABSTREE*))
{
    for (ABSTREE* node = query; node; node = ABSTREE::NextPreorder(node))
        if (accept(node))
            return static_cast<CQUERY*>(node);
    return nullptr;
}

bool is_leaf(const CQUERY* node) { return IsLeafKind(node->type); }

// The replacement walk's state.
struct Replacement {
    const CQUERY* newQuery = nullptr;
    UndoRecord** undo = nullptr;
    int count = 0;
};
Replacement replacement;

int replace_linked_leaf(ABSTREE* node)
{
    auto* leaf = static_cast<CQUERY*>(node);
    if (!CQUERY::IsLinkedTo(leaf))
        return 0;
    // The comparison is strict whatever the last registry lookup left: a
    // version of the fragment searched under other options is another query.
    const std::int32_t mode = LeafCompareStrict;
    LeafCompareStrict = 1;
    const bool same = leaf->Equals(replacement.newQuery) != 0;
    LeafCompareStrict = mode;
    if (same)
        return 0;
    CQUERY* copy = CQUERY::CopyConstruct(replacement.newQuery);
    if (!copy)
        return 0; // the pool has told the user; the old leaf stays
    CQUERY::ResetLabels(copy, false, true);
    // The copy belongs to the new query's window (a copy starts unlinked).
    copy->linkWindow = replacement.newQuery->linkWindow;
    copy->linkPane = replacement.newQuery->linkPane;
    copy->nextSibling = leaf->nextSibling;
    copy->parent = leaf->parent;
    copy->flags = leaf->flags; // negation and connective stay
    ABSTREE::Unlink(leaf);
    UndoRecord*& undo = *replacement.undo;
    PushUndoRecord(undo, kUndoLinkBack, UndoOperand(leaf), 0);
    CQUERY::DetachWindow(leaf);
    PushUndoRecord(undo, kUndoRefreshWindow, UndoOperand(leaf), 0);
    ABSTREE::LinkBeforeNext(copy);
    if (!refresh_all)
        CQUERY::RefreshLinkedWindow(copy);
    PushUndoRecord(undo, kUndoUnlinkInserted, UndoOperand(copy), 0);
    ++replacement.count;
    return 1;
}

// The undo of the logic editor's ops that need a query.
void undo_refresh(ABSTREE* node) { CQUERY::RefreshLinkedWindow(node); }
ABSTREE* undo_remove_keep_children(ABSTREE* node)
{
    return CQUERY::RemoveNodeKeepChildren(static_cast<CQUERY*>(node));
}
void undo_unlink_and_delete(ABSTREE* node) { CQUERY::UnlinkAndDelete(static_cast<CQUERY*>(node)); }
void undo_unregister(ABSTREE* query) { CQUERY::UnregisterLeaves(static_cast<CQUERY*>(query), 0); }

} // namespace

void InstallQueryLinkUndo()
{
    UndoHooks.refreshLinkedWindow = undo_refresh;
    UndoHooks.removeNodeKeepChildren = undo_remove_keep_children;
    UndoHooks.unlinkAndDelete = undo_unlink_and_delete;
    UndoHooks.unregisterLeaves = undo_unregister;
}

// ---- links ----

void CQUERY::AttachWindow(HWND window, const char* text)
{
    linkWindow = window;
    linkPane = 0;
    FreeBlock(title);
    title = text ? DupString(text) : nullptr;
    titleWidth = 0;
}

int CQUERY::DetachWindow(ABSTREE* node)
{
    auto* leaf = static_cast<CQUERY*>(node);
    if (!leaf->title)
        return 0;
    if (leaf->linkWindow && IsWindow(leaf->linkWindow))
        SendMessage(leaf->linkWindow, kLinkMessage, kLeafGoes, reinterpret_cast<LPARAM>(leaf));
    FreeBlock(leaf->title);
    leaf->title = nullptr;
    leaf->titleWidth = 0;
    return 1;
}

int CQUERY::IsLinkedTo(ABSTREE* node)
{
    const auto* leaf = static_cast<const CQUERY*>(node);
    return leaf->title && leaf->linkWindow == LinkedWindowKey && leaf->linkPane == LinkedPaneKey ? 1 : 0;
}

CQUERY* CQUERY::FindByWindow(CQUERY* query, HWND window, int pane)
{
    LinkedWindowKey = window;
    LinkedPaneKey = pane;
    return find_first(query, IsLinkedTo);
}

int CQUERY::ClearTitleIfLinked(ABSTREE* node)
{
    if (!IsLinkedTo(node))
        return 0;
    auto* leaf = static_cast<CQUERY*>(node);
    FreeBlock(leaf->title);
    leaf->title = nullptr;
    leaf->titleWidth = 0;
    return 1;
}

int CQUERY::ClearWindowTitles(CQUERY* query, HWND window, int pane)
{
    LinkedWindowKey = window;
    LinkedPaneKey = pane;
    int cleared = 0;
    for (ABSTREE* node = query; node; node = ABSTREE::NextPreorder(node))
        cleared += ClearTitleIfLinked(node);
    return cleared;
}

int CQUERY::RefreshLinkedWindow(ABSTREE* node)
{
    auto* leaf = static_cast<CQUERY*>(node);
    if (!leaf->linkWindow || (leaf->title != nullptr) != refresh_all)
        return 0;
    if (!IsWindow(leaf->linkWindow) || !IsWindowVisible(leaf->linkWindow))
        return 0;
    SendMessage(leaf->linkWindow, kLinkMessage, kLinkLeaf, reinterpret_cast<LPARAM>(leaf));
    SendMessage(leaf->linkWindow, kRefreshMessage, kRefreshLeaf, reinterpret_cast<LPARAM>(leaf));
    return 1;
}

void CQUERY::RefreshLinkedWindows(CQUERY* query)
{
    if (!query)
        return;
    refresh_all = true;
    RefreshLinkedWindow(query);
    visit_preorder(query->firstChild, RefreshLinkedWindow);
    refresh_all = false;
}

int CQUERY::ReplaceLinkedLeaves(CQUERY* query, HWND window, int pane, const CQUERY* newQuery,
                                UndoRecord*& undo)
{
    if (!query || !newQuery)
        return 0;
    LinkedWindowKey = window;
    LinkedPaneKey = pane;
    const Replacement saved = replacement;
    replacement = Replacement{newQuery, &undo, 0};
    // The root itself is never replaced in place (it has no parent to take
    // the copy), only the nodes below it.
    visit_preorder(query->firstChild, replace_linked_leaf);
    const int count = replacement.count;
    replacement = saved;
    return count;
}

void CQUERY::ReplaceWithCopy(const CQUERY* newQuery, CQUERY*& slot)
{
    // A whole copy, standing alone: no links to the source's parent or
    // siblings come with it.
    CQUERY* copy = CopyConstruct(newQuery);
    if (!copy)
        return; // the pool has told the user; the slot keeps its query
    RegisterLeaves(copy, RegisterEvaluateNow);
    if (slot)
        Delete(slot);
    slot = copy;
}

// ---- the current node ----

int CQUERY::IsNodeOfRecord(ABSTREE* node)
{
    return static_cast<const CQUERY*>(node)->record == RecordKey ? 1 : 0;
}

CQUERY* CQUERY::LocateNode(CQUERY* query, CQUERY* node, CQUERY* bracketRows)
{
    RecordKey = node ? node->record : nullptr;
    CQUERY* current = nullptr;
    for (ABSTREE* n = query; n && !current; n = ABSTREE::NextPreorder(n))
        if (static_cast<PROPOSITION*>(n)->flags & PropCurrent)
            current = static_cast<CQUERY*>(n);
    if (!current && RecordKey)
        current = find_first(query, IsNodeOfRecord);
    for (CQUERY* b = bracketRows; b && !current; b = static_cast<CQUERY*>(b->firstChild))
        if (b->flags & PropCurrent)
            current = b;
    if (!current)
        current = query;
    for (ABSTREE* n = query; n; n = ABSTREE::NextPreorder(n))
        static_cast<PROPOSITION*>(n)->flags &= ~PropCurrent;
    for (CQUERY* b = bracketRows; b; b = static_cast<CQUERY*>(b->firstChild))
        b->flags &= ~PropCurrent;
    if (current)
        current->flags |= PropCurrent;
    return current;
}

// ---- edits ----

CQUERY* CQUERY::AddBracket(CQUERY* node, CQUERY*& root)
{
    if (!node)
        return nullptr;
    auto* group = static_cast<CQUERY*>(PROPOSITION::WrapInOperator(node));
    if (!group)
        return nullptr;
    ResetLabels(group, false, false);
    if (!group->parent)
        root = group;
    return group;
}

CQUERY* CQUERY::RemoveNodeKeepChildren(CQUERY* node)
{
    if (!node)
        return nullptr;
    // A window linked to a node that goes must not keep it.
    DetachWindow(node);
    auto* newRoot = static_cast<CQUERY*>(ABSTREE::RemoveKeepChildren(node));
    if (ResultRegistry && is_leaf(node))
        UnregisterQueryResult(node);
    node->firstChild = node->parent = node->nextSibling = nullptr;
    node->childCount = 0;
    ABSTREE::DeleteNode(node);
    return newRoot;
}

void CQUERY::UnlinkAndDelete(CQUERY* node)
{
    if (!node)
        return;
    ABSTREE::Unlink(node);
    node->parent = node->nextSibling = nullptr;
    // Every linked leaf of the branch lets its window go, not only the node:
    // a window must not keep a leaf that is freed.
    DetachWindow(node);
    visit_preorder(node->firstChild, DetachWindow);
    if (ResultRegistry)
        UnregisterLeaves(node, 0);
    ABSTREE::DeleteTree(node);
}

int CQUERY::CanDeleteBranch(const CQUERY* node)
{
    if (node && node->IsClosingBracket())
        node = static_cast<const CQUERY*>(node->nextSibling);
    if (!node)
        return 0;
    if (!node->parent)
        return node->childCount == 1 && node->firstChild && node->firstChild->firstChild ? 1 : 0;
    if (!node->firstChild)
        return node->parent->childCount >= 2 ? 1 : 0;
    return 1;
}
