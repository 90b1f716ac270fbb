// tree_ditto_edits.cpp: joining words of a corpus tree into ditto chains (one
// word written over several leaves, each leaf with the same label) and taking
// them out again. The chains' link targets are saved before the change and
// recorded with it, so Undo restores every chain as it was.
#include "core/errors.h"
#include "core/pool.h"
#include "core/undo_record.h"
#include "corpus/word_chain.h"
#include "corpus/word_record.h"
#include "shell/dialog_box.h"
#include "treewin/editable_node.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

#include <vector>

namespace {

// The leaves of the words first .. last (nodes' first and last words), in
// word order.
std::vector<EditableNode*> leaves_between(EditableNode* first, EditableNode* last)
{
    // A range that holds a leaf without a word at its start, or a node without a first or last
    // leaf, gives an empty list, so callers must be ready for no leaves at all.
    std::vector<EditableNode*> leaves;
    TreeNode* a = first->FirstLeaf();
    TreeNode* b = last->LastLeaf();
    if (!a || !b || !a->word)
        return leaves;
    // Whether the range was given in order is found by walking: with words w1 to w5, first at w2
    // and last at w4, the walk meets w4 and returns the leaves of w2, w3 and w4. With first at w4
    // and last at w2 it runs off the end of the list instead, and the second walk starts from w2.
    // Words without a leaf are passed over.
    for (WordRecord* w = a->word; w; w = w->next) {
        if (w->leaf)
            leaves.push_back(static_cast<EditableNode*>(w->leaf));
        if (w == b->word)
            return leaves;
    }
    // last came before first: the other way round.
    leaves.clear();
    for (WordRecord* w = b->word; w; w = w->next) {
        if (w->leaf)
            leaves.push_back(static_cast<EditableNode*>(w->leaf));
        if (w == a->word)
            break;
    }
    return leaves;
}

} // namespace

// chainNode is both input and output: it may be moved to another node of its chain, and stays
// moved even when the check fails. The caller then links to that node and takes the label from it.
// Missing nodes are refused without a message; a failed crossing test shows one.
bool CheckDittoCrossing(TreeWindow* tree, EditableNode* first, EditableNode* last, EditableNode*& chainNode)
{
    (void)tree;
    if (!chainNode || !first || !last)
        return false;
    if (TreeNode* chainLast = DittoChainLastNode(chainNode->link))
        chainNode = static_cast<EditableNode*>(chainLast);
    TreeNode* a = first->FirstLeaf();
    TreeNode* b = last->LastLeaf();
    // The words between the chain and the range may hold no other chain.
    const bool ok = chainNode->DittoChainIsContiguous(a) && b->DittoChainIsContiguous(chainNode) &&
                    chainNode->DittoChainIsContiguous(b) && a->DittoChainIsContiguous(chainNode);
    if (!ok) {
        OwnerWindow = tree ? tree->window : nullptr;
        ShowStringError(270);
    }
    return ok;
}

// Follows the chain from its head through each link's next, and gives the label of source, or of
// node when there is no source, to the other members. In a chain A, B, C with node B and no
// source, A and C take B's label. A node outside a chain is left alone.
void CopyLabelToDittoPartners(TreeWindow* tree, EditableNode* node, EditableNode* source, bool redraw)
{
    if (!node || !node->link || !node->link->head)
        return;
    const TreeNode* label = source ? source : node;
    for (TreeNode* part = node->link->head; part; part = part->link ? part->link->next : nullptr) {
        if (part == node || part == source)
            continue;
        auto* member = static_cast<EditableNode*>(part);
        EditableNode* copy = NewEditableNode();
        if (!copy)
            return;
        // The member's old label and link record must be saved before the label is overwritten.
        // The copy then goes with the undo record and is not freed here.
        copy->CopyLabel(member, false);
        copy->CopyLinkRecord(member);
        member->CopyLabel(label, false);
        member->CheckGrammar();
        PushUndoRecord(tree->undo, 7, UndoOperand(member), UndoOperand(copy));
        if (redraw && tree->treePane)
            InvalidateRect(tree->treePane, &member->box, FALSE);
    }
}

// Takes over targets: the undo record keeps the block, or it is freed here when no record could be
// made, so the caller must not touch it afterwards. The links must already be changed, while
// targets holds them as they were before.
void CommitDittoChainEdit(TreeWindow* tree, TreeNode** targets, EditableNode* chainNode, EditableNode* copy,
                          bool redraw)
{
    // The window's selection is still the one from before the edit, which is why callers select
    // the new range only after this call.
    PushUndoRecord(tree->undo, 3, UndoOperand(tree->selectionFirst), UndoOperand(tree->selectionLast));
    if (!PushUndoRecord(tree->undo, 12, UndoOperand(tree->words), UndoOperand(targets)))
        FreeBlock(targets);
    tree->root->CheckDittoChains();
    if (chainNode)
        CopyLabelToDittoPartners(tree, chainNode, copy, redraw);
    CloseUndoGroup(tree->undo);
}

// Links the leaves of the range to chainNode, which must itself be a leaf that is not ignored.
// Returns 1 when at least one leaf was linked; leaves that are ignored or that LinkDitto refuses
// are passed over.
int TagAsDittoWord(TreeWindow* tree, EditableNode* first, EditableNode* last, EditableNode* chainNode)
{
    if (!TreeUnlocked(tree) || tree->IsFragment() || !first || !last || !chainNode || chainNode->firstChild)
        return 0;
    if (chainNode->ignored >= 1 || !CheckDittoCrossing(tree, first, last, chainNode))
        return 0;
    std::vector<EditableNode*> leaves = leaves_between(first, last);
    // Both the link targets and the label are saved before LinkDitto runs, as they have to show
    // the state before the change.
    TreeNode** targets = CollectLinkTargets(tree->words);
    EditableNode* copy = NewEditableNode();
    if (!targets || !copy) {
        FreeBlock(targets);
        DeleteEditableNode(copy);
        return 0;
    }
    copy->CopyLabel(chainNode, false);
    int linked = 0;
    for (EditableNode* leaf : leaves)
        if (leaf->ignored < 1 && leaf->LinkDitto(chainNode))
            ++linked;
    if (linked) {
        ChainLinkedWords(tree->words);
        CommitDittoChainEdit(tree, targets, chainNode, copy, false);
        SelectTreeRange(tree, leaves.front(), leaves.back());
    } else {
        // Nothing was linked, so no record will take the block and it is released here.
        FreeBlock(targets);
    }
    DeleteEditableNode(copy);
    tree->FillNodeCombo(tree->selectionFirst);
    EndTreeEdit(tree, 0);
    return linked ? 1 : 0;
}

int UnlinkDittoRange(TreeWindow* tree, EditableNode* first, EditableNode* last, int flag)
{
    (void)flag;
    if (!TreeUnlocked(tree) || tree->IsFragment() || !first || !last)
        return 0;
    std::vector<EditableNode*> leaves = leaves_between(first, last);
    // The targets are collected before the first link is cut; afterwards the old chains could no
    // longer be recorded.
    TreeNode** targets = CollectLinkTargets(tree->words);
    if (!targets)
        return 0;
    int unlinked = 0;
    for (EditableNode* leaf : leaves)
        if (leaf->UnlinkDitto())
            ++unlinked;
    // A range without ditto links leaves the undo list, the selection and the word chain as they
    // were.
    if (!unlinked) {
        FreeBlock(targets);
        return 0;
    }
    ChainLinkedWords(tree->words);
    PushUndoRecord(tree->undo, 3, UndoOperand(tree->selectionFirst), UndoOperand(tree->selectionLast));
    if (!PushUndoRecord(tree->undo, 12, UndoOperand(tree->words), UndoOperand(targets)))
        FreeBlock(targets);
    SelectTreeRange(tree, first, last);
    EndTreeEdit(tree, 0);
    return 1;
}
