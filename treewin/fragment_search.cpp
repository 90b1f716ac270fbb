// fragment_search.cpp: searching a fragment editor's fragment.
#include "treewin/fragment_search.h"

#include "core/pool.h"
#include "core/ptrlist.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/menus.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "querywin/logic_edit.h"
#include "querywin/query_makers.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/fragment_save.h"
#include "treewin/tree_window.h"

#include <cstdio>
#include <cstring>

namespace {

// The fed-leaf list is a pointer list held in the window.
DLLIST* fed(const TreeWindow* tree) { return tree->connectedLeaves; }
// The list functions change the head they are given, so each caller works on a local copy and
// stores it back here. Without that the window would keep an outdated head.
void set_fed(TreeWindow* tree, DLLIST* list) { tree->connectedLeaves = static_cast<PTRLIST*>(list); }

constexpr char kEditorCaption[] = "QTF Editor";

// The hook hands over a bare window handle. Other windows are turned away here because
// MakeLinkedQueryFromQtf uses the tree without a null check.
CQUERY* linked_query_from_tree(HWND window)
{
    TreeWindow* tree = GetTreeWindow(window);
    if (!tree || !tree->IsFragment())
        return nullptr;
    return MakeLinkedQueryFromQtf(tree);
}

} // namespace

CQUERY* MakeQueryFromQtf(TreeWindow* tree)
{
    if (!tree->IsFragment() || !tree->root)
        return nullptr;
    TreeNode* copy = TreeNode::NewCleared();
    if (!copy)
        return nullptr;
    // The query gets its own copy of the fragment, so later edits in the window do not reach it.
    copy->CopySubtree(tree->root, nullptr);
    WordRecord* last = nullptr;
    // Threads the copied leaves' words together and leaves the final one in last. Its next is then
    // cleared so that the chain ends inside the copy.
    copy->LinkLeafWords(last);
    if (last)
        last->next = nullptr;
    CQUERY* leaf = MakeFragmentQuery(copy);
    // Without a query nobody has taken the copy over, so it is freed here, children first.
    if (!leaf) {
        copy->DeleteChildren();
        copy->DestroyAndFree();
        return nullptr;
    }
    // The leaf only remembers its window here. It becomes a fed leaf when RegisterFedLeaf puts it
    // in the list.
    leaf->linkWindow = tree->window;
    return leaf;
}

CQUERY* MakeLinkedQueryFromQtf(TreeWindow* tree)
{
    CQUERY* q = MakeQueryFromQtf(tree);
    // On failure tree->query is left as it was.
    if (q)
        CQUERY::ReplaceWithCopy(q, tree->query);
    return q;
}

void RegisterFedLeaf(TreeWindow* tree, CQUERY* leaf)
{
    if (!leaf)
        return;
    // A pane number belongs to the window the leaf was linked to before, so it is dropped when
    // that window changes. The test has to come before the leaf is attached to the new one.
    if (leaf->linkWindow != tree->window)
        leaf->linkPane = 0;
    leaf->AttachWindow(tree->window, kEditorCaption);
    DLLIST* list = fed(tree);
    // Taken before the removal below: a list holding just this leaf is empty for a moment, but the
    // menu need not change for that.
    const bool wasEmpty = list == nullptr;
    RemoveFromPointerList(list, leaf); // kept once
    AddToPointerList(list, leaf);
    set_fed(tree, list);
    if (wasEmpty)
        UpdateSearchMenuState(tree);
}

void ForgetFedLeaf(TreeWindow* tree, CQUERY* leaf)
{
    DLLIST* list = fed(tree);
    RemoveFromPointerList(list, leaf);
    set_fed(tree, list);
    // The caption of 563 depends on whether the list is empty, so the menu is refreshed when no
    // fed leaf is left.
    if (!list)
        UpdateSearchMenuState(tree);
}

void UpdateSearchOutdated(TreeWindow* tree)
{
    if (!tree->IsFragment() || !tree->connectedLeaves || !tree->root) {
        tree->searchOutdated = 0;
        return;
    }
    tree->searchOutdated = LinkedFragmentDiffers(tree->window, tree->root) ? 1 : 0;
}

void UpdateSearchMenuState(TreeWindow* tree)
{
    // The frame has one menu bar for its windows, so a tree that is not active must not write its
    // state there.
    if (!tree->IsFragment() || ActiveTreeWindow != tree->window)
        return;
    HMENU bar = ::FrameWindow ? GetMenu(::FrameWindow) : nullptr;
    if (!bar)
        return;
    if (tree->connectedLeaves) {
        // ModifyMenu also resets the item's state, so the greying has to follow it.
        ModifyMenu(bar, 563, MF_BYCOMMAND | MF_STRING, 563, "Update from &QTF\tF4");
        EnableMenuItem(bar, 563,
                       MF_BYCOMMAND | (tree->root && tree->searchOutdated ? MF_ENABLED : MF_GRAYED));
    } else {
        ModifyMenu(bar, 563, MF_BYCOMMAND | MF_STRING, 563, "Start &QTF Search\tF4");
        EnableMenuItem(bar, 563, MF_BYCOMMAND | (tree->root ? MF_ENABLED : MF_GRAYED));
    }
    EnableMenuItem(bar, 632, MF_BYCOMMAND | (tree->connectedLeaves ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(bar, 633, MF_BYCOMMAND | (tree->autoconnect ? MF_CHECKED : MF_UNCHECKED));
}

void StartFragmentSearch(TreeWindow* tree)
{
    if (!tree->IsFragment() || !tree->root)
        return;
    // Fed leaves that are outdated are updated in place. With none, or with all of them current,
    // F4 opens a new query window.
    if (!tree->connectedLeaves || !tree->searchOutdated) {
        CQUERY* q = MakeLinkedQueryFromQtf(tree);
        if (!q)
            return;
        // Without Autoconnect the new query stays outside the list, and later edits do not mark it
        // outdated.
        if (tree->autoconnect)
            RegisterFedLeaf(tree, q);
        OpenQueryWindow(q, 0);
    } else {
        UpdateTreeMenus(tree);
        // Sent, not posted, so the frame has handled it before the outdated mark is cleared below.
        if (::FrameWindow)
            SendMessage(::FrameWindow, SelectionChangedMessage, 0, reinterpret_cast<LPARAM>(tree->window));
    }
    tree->searchOutdated = 0;
    UpdateSearchMenuState(tree);
}

bool HandleFragmentSearchCommand(TreeWindow* tree, int id)
{
    if (!tree->IsFragment())
        return false;
    switch (id) {
        case 563: StartFragmentSearch(tree); return true;
        case 557: SaveFragment(tree, false); return true;
        case 565: SaveFragment(tree, true); return true;
        case 632:
            // The pointer is cleared before the message goes out, so a handler that looks at the
            // window finds no fed leaves.
            if (tree->connectedLeaves) {
                DLLIST::DeleteList(fed(tree));
                set_fed(tree, nullptr);
                if (::FrameWindow)
                    SendMessage(::FrameWindow, SelectionChangedMessage, 0,
                                reinterpret_cast<LPARAM>(tree->window));
                UpdateSearchMenuState(tree);
            }
            return true;
        case 633:
            // Affects later searches only; leaves already in the list stay fed.
            tree->autoconnect = !tree->autoconnect;
            UpdateSearchMenuState(tree);
            return true;
        default: return false;
    }
}

LRESULT HandleFragmentLinkMessage(TreeWindow* tree, UINT message, WPARAM code, LPARAM argument)
{
    // Code 0 gives a plain query, any other code a linked one. The pointer travels as the result,
    // 0 when no query could be made.
    if (message == FragmentQueryMessage)
        return reinterpret_cast<LRESULT>(code == 0 ? MakeQueryFromQtf(tree) : MakeLinkedQueryFromQtf(tree));
    switch (code) {
        case 0: RegisterFedLeaf(tree, reinterpret_cast<CQUERY*>(argument)); return 0;
        case 2: ForgetFedLeaf(tree, reinterpret_cast<CQUERY*>(argument)); return 0;
        // Makes a query just to read its label, then deletes it. The buffer must hold 100 bytes:
        // at most 99 characters and the end mark are written, and it is left empty when there is
        // no label.
        case 4: {
            char* buffer = reinterpret_cast<char*>(argument);
            CQUERY* q = MakeQueryFromQtf(tree);
            if (buffer) {
                buffer[0] = 0;
                if (q && q->label)
                    std::snprintf(buffer, 100, "%s", q->label);
            }
            if (q)
                CQUERY::Delete(q);
            return 0;
        }
        default: return 0;
    }
}

void ReleaseFragmentSearch(TreeWindow* tree)
{
    // Query windows are notified only when leaves were fed.
    if (!fed(tree))
        return;
    DLLIST::DeleteList(fed(tree));
    set_fed(tree, nullptr);
    // The query windows drop their links once this window is gone.
    if (::FrameWindow)
        PostMessage(::FrameWindow, SelectionChangedMessage, 0, reinterpret_cast<LPARAM>(tree->window));
}

void InstallFragmentSearchHooks()
{
    InstalledLogicEditTreeHooks().linkedQueryFromTree = linked_query_from_tree;
}
