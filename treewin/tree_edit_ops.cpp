// tree_edit_ops.cpp: the structure edits of the tree editors: delete, insert
// a parent or children, paste a label over nodes, move and attach branches,
// shift a range among its siblings. Each checks first whether it can do
// anything, so a refused edit leaves the undo list as it was.
#include "core/pool.h"
#include "core/undo_record.h"
#include "corpus/word_chain.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"
#include "treewin/editable_node.h"
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_window.h"

#include <algorithm>
#include <vector>

namespace {

// Puts one record on the window's undo list. A caller that hands over an allocated block must test
// the result: on null the block is still the caller's to free.
UndoRecord* push(TreeWindow* t, int op, const void* a, std::intptr_t b = 0)
{
    return PushUndoRecord(t->undo, op, reinterpret_cast<std::intptr_t>(a), b);
}

// Records the selection pointers of this moment, so it must run before an edit selects anything
// else.
void push_selection(TreeWindow* t) { push(t, 3, t->selectionFirst, UndoOperand(t->selectionLast)); }

// Corpus trees keep the ditto chains' link targets (op 12), fragments the
// focus records of mark 0.
void push_word_targets(TreeWindow* t)
{
    if (t->IsFragment()) {
        PushFocusUndo(t, 0);
        return;
    }
    // A tree without ditto chains keeps none to restore: a structure edit
    // never makes one, so the record (a word each) is left out.
    bool anyChain = false;
    for (DisplayWord* w = t->words; w && !anyChain; w = w->Next())
        anyChain = w->leaf && w->leaf->link && w->leaf->link->head;
    if (!anyChain)
        return;
    // The snapshot has to be taken before the edit touches a link. It belongs to the undo record
    // once that is made, and is freed here otherwise.
    TreeNode** targets = CollectLinkTargets(t->words);
    if (targets && !push(t, 12, t->words, UndoOperand(targets)))
        FreeBlock(targets);
}

// A node with no word at all answers false, so callers that also accept inner nodes have to test
// for a missing word themselves.
bool empty_word(const TreeNode* node) { return node->word && (!node->word->text || !node->word->text[0]); }

// The selected siblings, first to last.
std::vector<EditableNode*> selected(const TreeWindow* t)
{
    // The pointers are gathered up front so that a caller can detach nodes and change their
    // sibling links while it goes through the list. selectionLast must be selectionFirst or a
    // later sibling; otherwise the list runs on to the last sibling. No selection gives an empty
    // list.
    std::vector<EditableNode*> nodes;
    for (EditableNode* n = t->selectionFirst; n; n = n->NextSibling()) {
        nodes.push_back(n);
        if (n == t->selectionLast)
            break;
    }
    return nodes;
}

// The common ending of an edit; the word chain is rebuilt only when leaves
// changed (the selection's relayout rebuilds the grid in any case).
void finish(TreeWindow* t, EditableNode* first, EditableNode* last, bool words = true)
{
    if (words)
        RelinkTreeWords(t);
    if (t->IsFragment())
        MarkFocusRange(t, true, 0);
    SelectTreeRange(t, first, last ? last : first);
    t->FillNodeCombo(t->selectionFirst);
    EndTreeEdit(t, 0);
}

// Puts the node under the target between its word-order neighbours there.
void put_by_word_order(EditableNode* node, EditableNode* target)
{
    EditableNode* before = nullptr;
    EditableNode* after = nullptr;
    FindWordOrderNeighbours(node, &before, &after, target);
    // A neighbour on the left decides the place: with children A and C and a node whose words
    // follow A's, before is A and after becomes C. The right neighbour is used only when there is
    // none on the left.
    if (before) {
        after = before->NextSibling();
    } else if (after) {
        before = static_cast<EditableNode*>(target->ChildBefore(after));
    } else {
        // No neighbour under the target: before its children when the node's
        // words come first, else after them.
        before = static_cast<EditableNode*>(target->LastChild());
        TreeNode* leaf = target->FirstLeaf();
        const WordRecord* targetWord = leaf ? leaf->word : nullptr;
        TreeNode* nodeLeaf = node->LastLeaf();
        // Looks forward from the node's last word for the target's first one. If the node ends at
        // w2 and the target starts at w4, the walk meets w4 and the node goes in front of the
        // children. If the walk ends without a match, the node goes behind the last child.
        for (WordRecord* w = nodeLeaf && nodeLeaf->word ? nodeLeaf->word->next : nullptr; w && targetWord;
             w = w->next)
            if (w == targetWord) {
                before = nullptr;
                break;
            }
        after = before ? before->NextSibling() : target->FirstChild();
    }
    // The node still carries the sibling pointer of its old place, which must not come along into
    // the new child list.
    node->nextSibling = nullptr;
    target->InsertChild(node, before, after);
}

// The node takes the source's label (a fragment node keeps its focus marks;
// a corpus node keeps its ditto links).
void take_label(TreeWindow* t, EditableNode* node, const EditableNode* source)
{
    if (t->IsFragment())
        SetNodeLabelFrom(node, source, true, true);
    else
        node->CopyLabel(source, false);
}

} // namespace

// A fragment's root may go only when it has exactly one child to take its place, and a corpus root
// may not go. In a corpus tree one deletable node is enough: an inner node selected together with
// two written words passes, and DeleteNodes then leaves the two words standing.
bool CanDeleteNodes(const TreeWindow* t)
{
    if (!TreeUnlocked(t) || !t->selectionFirst || !t->selectionLast)
        return false;
    EditableNode* first = t->selectionFirst;
    if (t->IsFragment())
        return first->parent || first->childCount == 1;
    if (!first->parent)
        return false;
    for (EditableNode* n : selected(t))
        if (!n->word || empty_word(n))
            return true;
    return false;
}

// Removes the selected nodes one by one, lifting the children of inner nodes to the parent. The
// link and selection records are made first, as both must show the tree before the edit.
int DeleteNodes(TreeWindow* t)
{
    if (!CanDeleteNodes(t))
        return 0;
    EditableNode* first = t->selectionFirst;
    EditableNode* next = nullptr;
    bool leaves = false;
    // After CanDeleteNodes a node without a parent has exactly one child, so it is handled in the
    // else branch.
    if (first->parent || first->childCount > 1) {
        std::vector<EditableNode*> nodes = selected(t);
        push_word_targets(t);
        push_selection(t);
        for (EditableNode* node : nodes) {
            if (node->Folded())
                HideShowBranches(node, node, false);
            if (!node->word) {
                // The node to select afterwards is chosen while the children still hang here;
                // without a suitable child it is the parent. With several nodes deleted, the last
                // one decides.
                next = FindChildNearestColumn(node);
                if (!next)
                    next = node->Parent();
                // The fragment links are passed on before the removal, because both calls need the
                // children still in place under the node.
                if (EditableNode* lastChild = static_cast<EditableNode*>(node->LastChild())) {
                    CopyFragmentLinks(t, node, lastChild, 3);
                    SetParentLinkOfChildren(t, node);
                }
                if (node->RemoveLiftingChildren())
                    push(t, 0, node);
            } else if (t->IsFragment() || empty_word(node)) {
                int flag = 0;
                // Read while the leaf is still attached, since it is selected after the removal.
                EditableNode* parent = node->Parent();
                if (node->RemoveLeaf(flag)) {
                    leaves = true;
                    // The flag can only set the changed mark, not take back one set earlier.
                    t->changed = t->changed || flag;
                    push(t, 8, node);
                    next = parent;
                }
            }
        }
        ApplyFoldStates(t->root);
    } else {
        // The root with one child: the child is the root.
        push_word_targets(t);
        push_selection(t);
        // The old root is cut off but not freed, because record 14 refers to it. No leaf changes
        // here, so the word chain is not rebuilt.
        EditableNode* child = first->FirstChild();
        child->parent = nullptr;
        child->nextSibling = nullptr;
        t->root = child;
        t->fitFirst = t->fitLast = child;
        push(t, 14, first);
        next = child;
    }
    t->selectionFirst = t->selectionLast = next;
    finish(t, next, next, leaves);
    return 1;
}

// Makes a node that is not yet in the tree and belongs to the caller; null when none could be
// made. Without a source the label stays blank. A fragment node is first built from an empty
// fragment line, so that a source's label is laid over a complete node, and it gets its view
// record last.
EditableNode* MakeNewNode(TreeWindow* t, const EditableNode* source)
{
    EditableNode* node = NewEditableNode();
    if (!node)
        return nullptr;
    if (t->IsFragment())
        ConstructEditableNodeFromText(node, "", NodeFromFragmentLine);
    node->paintState = PaintNormal;
    node->displayFlags = 0;
    node->selectedElement = nullptr;
    if (source)
        take_label(t, node, source);
    if (t->IsFragment())
        AttachNodeViewRecord(node, nullptr);
    node->CheckGrammar();
    return node;
}

int InsertParent(TreeWindow* t)
{
    // A fragment's root can get a new parent, a corpus root cannot. This is tested before the node
    // is made, so a refusal leaves nothing to free.
    if (!TreeUnlocked(t) || !t->selectionFirst || (!t->IsFragment() && !t->selectionFirst->parent))
        return 0;
    EditableNode* node = MakeNewNode(t, nullptr);
    return node ? InsertNewParent(t, node) : 0;
}

int PasteNewParent(TreeWindow* t)
{
    const EditableNode* source = TreeClipboardNode();
    if (!source || !TreeUnlocked(t) || !t->selectionFirst || (!t->IsFragment() && !t->selectionFirst->parent))
        return 0;
    EditableNode* node = MakeNewNode(t, source);
    return node ? InsertNewParent(t, node) : 0;
}

// Takes over node and deletes it when the edit is refused. The new node first takes the place of
// the first selected node alone; the others follow in a second step. With siblings A, B, C, D and
// B to C selected, the parent N holds B first, then C joins it, giving A, N, D.
int InsertNewParent(TreeWindow* t, EditableNode* node)
{
    EditableNode* first = t->selectionFirst;
    EditableNode* last = t->selectionLast ? t->selectionLast : first;
    if (!node || !first || !TreeUnlocked(t)) {
        DeleteEditableNode(node);
        return 0;
    }
    push_word_targets(t);
    if (t->IsFragment())
        AdoptParentLinks(t, node, first, last);
    if (first->parent) {
        first->ReplaceInParent(node);
        CopyFragmentLinks(t, last, node, 1);
    } else {
        // Without a parent to hang it in, the new node becomes the root, and the window's root and
        // fit pointers must move to it together.
        push(t, 13, first);
        t->root = node;
        t->fitFirst = t->fitLast = node;
        node->parent = nullptr;
        node->nextSibling = nullptr;
    }
    node->firstChild = first;
    node->childCount = 1;
    first->parent = node;
    // Must be read before the next line cuts the sibling link, or the other selected nodes could
    // not be found again.
    EditableNode* rest = first != last ? first->NextSibling() : nullptr;
    first->nextSibling = nullptr;
    node->UpdateIgnoredFlag();
    push(t, 3, first, UndoOperand(last));
    push(t, 1, node);
    if (rest) {
        // The other selected nodes move under the new node, in the same group.
        RelinkTreeWords(t);
        // The words are relinked first because the attaching step looks for places by word order.
        // It works on the window's selection, so that is pointed at the remaining nodes for the
        // call.
        t->selectionFirst = rest;
        t->selectionLast = last;
        AttachSelectionToNode(t, node, first);
        // The attaching step leaves the moved nodes selected; the new parent is what the user
        // should see selected.
        SelectTreeRange(t, node, node);
        t->FillNodeCombo(node);
        return 1;
    }
    finish(t, node, node, false);
    return 1;
}

// Gives each selected node a new child of its own, all with the source's label or blank without
// one. If a node cannot be made, the loop stops and the children already inserted stay, with their
// records.
int InsertChildren(TreeWindow* t, const EditableNode* source)
{
    if (!TreeUnlocked(t) || !t->selectionFirst)
        return 0;
    if (!t->IsFragment() && !t->selectionFirst->AllHaveChildrenInRange(t->selectionLast))
        return 0;
    std::vector<EditableNode*> nodes = selected(t);
    push_word_targets(t);
    push_selection(t);
    EditableNode* made = nullptr;
    bool leaves = false;
    for (EditableNode* n : nodes) {
        EditableNode* node = MakeNewNode(t, source);
        if (!node)
            break;
        push(t, 1, node);
        CopyFragmentLinks(t, n, node, 2);
        // A zero answer is the case where the leaves change: it needs the extra record 15, and the
        // word chain is rebuilt at the end.
        if (n->InsertBelow(node) == 0) {
            push(t, 15, node, UndoOperand(n));
            leaves = true;
        }
        made = node;
    }
    // The last node made is selected; when none was made, the old selection stays.
    finish(t, made ? made : t->selectionFirst, made ? made : t->selectionLast, leaves);
    return made ? 1 : 0;
}

int InsertChildrenAfter(TreeWindow* t, const EditableNode* source)
{
    if (!TreeUnlocked(t) || !t->IsFragment() || !t->selectionFirst)
        return 0;
    std::vector<EditableNode*> nodes = selected(t);
    EditableNode* first = t->selectionFirst;
    EditableNode* last = t->selectionLast;
    PushFocusUndo(t, 0);
    push_selection(t);
    int added = 0;
    for (EditableNode* n : nodes) {
        EditableNode* node = MakeNewNode(t, source);
        if (!node)
            break;
        if (EditableNode* oldLast = static_cast<EditableNode*>(n->LastChild())) {
            // Runs before the insertion, while oldLast is still the last child.
            ClearLinksForNewLastChild(t, oldLast, node);
            DisplayWord* after = static_cast<DisplayWord*>(oldLast->LastLeaf()->word);
            n->InsertChild(node, oldLast, nullptr);
            push(t, 1, node);
            DisplayWord* word = NewDisplayWord();
            if (word) {
                word->leaf = node;
                node->word = word;
                // The new word is spliced in behind the last word of the old last child: with
                // words w1, w2, w3 and that child ending at w2, the order becomes w1, w2, new, w3.
                // after->next is changed last because the lines above still read the old follower
                // from it.
                if (after) {
                    word->previous = after;
                    word->next = after->next;
                    if (after->next)
                        after->next->previous = word;
                    after->next = word;
                }
                push(t, 17, word);
                ++added;
            }
        } else {
            push(t, 1, node);
            if (n->InsertBelow(node) == 0)
                push(t, 15, node, UndoOperand(n));
        }
        CopyFragmentLinks(t, n, node, 2);
    }
    finish(t, first, last);
    return added ? 1 : 0;
}

// Changes labels only and keeps the shape of the tree. The source is read but not taken over, so
// one node can serve for the whole selection.
int PasteOverNodes(TreeWindow* t, const EditableNode* source)
{
    if (!TreeUnlocked(t) || !t->selectionFirst || !source)
        return 0;
    if (t->IsFragment())
        PushFocusUndo(t, 0);
    for (EditableNode* n : selected(t)) {
        EditableNode* copy = NewEditableNode();
        if (!copy)
            break;
        // The old label is saved before the new one is laid over it; the undo record made below
        // keeps this copy.
        CopyNodeLabel(copy, n, true);
        take_label(t, n, source);
        n->CheckGrammar();
        if (n->view)
            MeasureNodeLabels(n, t->treePane);
        push(t, 6, n, UndoOperand(copy));
        // All words of a ditto chain share one label, so the other members follow, each with an
        // undo record of its own.
        if (n->link && n->link->length > 1)
            CopyLabelToDittoPartners(t, n, n, false);
    }
    EditableNode* first = t->selectionFirst;
    EditableNode* last = t->selectionLast;
    // This edit does not go through finish: no word moved, so the chain needs no rebuilding, but
    // new labels call for a new layout at the same scale.
    SetTreeDrawingGlobals(t);
    RebuildLayoutKeepingScale(t, t->treePane);
    if (t->IsFragment())
        MarkFocusRange(t, true, 0);
    SelectTreeRange(t, first, last);
    t->FillNodeCombo(first);
    EndTreeEdit(t, 0);
    return 1;
}

// Works in a locked tree as well, since nothing in the tree changes.
int CopyNodes(TreeWindow* t)
{
    if (!t->selectionFirst)
        return 0;
    CopyNodeToClipboard(t->selectionFirst);
    UpdateTreeMenus(t);
    return 1;
}

int CutNodes(TreeWindow* t)
{
    // All refusals come before the clipboard is touched, so a cut that cannot delete leaves the
    // earlier clipboard content alone. A root is refused even where DeleteNodes would accept it.
    if (!TreeUnlocked(t) || !t->selectionFirst || !t->selectionFirst->parent || !CanDeleteNodes(t))
        return 0;
    CopyNodeToClipboard(t->selectionFirst);
    UpdateTreeMenus(t);
    return DeleteNodes(t);
}

// Appends the selected branches, in their order, behind the target's last child.
// AttachSelectionToNode places them by word order instead.
int MoveSelectionUnderNode(TreeWindow* t, EditableNode* target)
{
    EditableNode* first = t->selectionFirst;
    EditableNode* last = t->selectionLast;
    if (!TreeUnlocked(t) || !target || !last || !first || !first->parent)
        return 0;
    std::vector<EditableNode*> nodes = selected(t);
    for (EditableNode* n : nodes)
        if (target == n || target->IsDescendantOf(n))
            return 0; // a branch cannot go under itself
    // A corpus word is never dropped by a move: only a leaf with an empty
    // word takes branches.
    if (!t->IsFragment() && target->word && !empty_word(target))
        return 0;
    ClearPaintStates(t->root);
    push_selection(t);
    push_word_targets(t);
    // A node with children carries no word, so the target's word is recorded and unlinked before
    // the first branch arrives.
    if (target->word) {
        push(t, 10, target->word);
        UnlinkWord(target->word);
        target->word = nullptr;
    }
    for (EditableNode* n : nodes) {
        auto** block = static_cast<TreeNode**>(PoolAlloc(2 * sizeof(TreeNode*)));
        if (!block)
            break;
        // The old parent and the sibling in front are read before Detach loses them. Moving B and
        // C out of A, B, C stores A as the sibling in front for both, since B has already left
        // when C is read; put back in reverse order, C and then B behind A, they give A, B, C
        // again.
        block[0] = n->parent;
        block[1] = n->parent->ChildBefore(n);
        n->Detach();
        target->InsertChild(n, target->LastChild(), nullptr);
        if (!push(t, 20, n, UndoOperand(block)))
            FreeBlock(block);
    }
    finish(t, first, last);
    return 1;
}

// Moves the selected branches under the target by word order. selectFirst lets InsertNewParent
// select from the node it had already placed; without it the selection starts at the first node
// moved.
int AttachSelectionToNode(TreeWindow* t, EditableNode* target, EditableNode* selectFirst)
{
    EditableNode* first = t->selectionFirst;
    EditableNode* last = t->selectionLast;
    if (!TreeUnlocked(t) || !target || !first || !last || !first->parent || first->parent == target)
        return 0;
    // A target without children must have an empty word to give up; a written word is not dropped.
    if (!target->firstChild && !empty_word(target))
        return 0;
    std::vector<EditableNode*> nodes = selected(t);
    for (EditableNode* n : nodes)
        if (target == n || target->IsDescendantOf(n))
            return 0;
    ClearPaintStates(t->root);
    const bool forward = nodes.size() == 1 || (target->paintState & PaintPathMark);
    if (!forward)
        std::reverse(nodes.begin(), nodes.end());
    push_selection(t);
    push_word_targets(t);
    for (EditableNode* n : nodes) {
        // Holds at most for the first branch, as the target has a child from then on.
        if (!target->firstChild && target->word) {
            push(t, 9, target, UndoOperand(target->word));
            UnlinkWord(target->word);
            target->word = nullptr;
        }
        // The list head is passed by address and stored back, so that the window's list goes on
        // from wherever the call leaves it.
        UndoRecord* undo = t->undo;
        RemoveSingleParentChain(n, target, &undo);
        t->undo = undo;
        put_by_word_order(n, target);
    }
    t->selectionFirst = t->selectionLast = nullptr;
    finish(t, selectFirst ? selectFirst : first, last);
    return 1;
}

int ShiftChild(TreeWindow* t, bool forward)
{
    EditableNode* first = t->selectionFirst;
    EditableNode* last = t->selectionLast;
    if (!TreeUnlocked(t) || !t->IsFragment() || !first || !last || !first->parent)
        return 0;
    ClearPaintStates(first);
    auto* passed = static_cast<EditableNode*>(first->MoveAmongSiblings(last, forward ? 1 : 0));
    // Null means the range did not move, so the edit ends before the links are swapped or anything
    // is recorded.
    if (!passed)
        return 0;
    // The sibling that was passed is needed here: its links and those of the range's last node are
    // exchanged to match the new order.
    SwapFragmentLinks(t, passed, last);
    push(t, forward ? 5 : 4, first, UndoOperand(last));
    finish(t, first, last);
    return 1;
}
