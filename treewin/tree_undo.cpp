// tree_undo.cpp: the tree editor's undo (the action of each record, Undo
// itself), the common ending of every edit, selecting a range after an edit
// and rebuilding the word chain after the leaves changed.
#include "core/pool.h"
#include "core/undo_record.h"
#include "corpus/word_chain.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"
#include "treewin/editable_node.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_window.h"

namespace {

EditableNode* as_node(void* p) { return static_cast<EditableNode*>(p); }

// The tree window whose undo is running: op 12 needs its word chain.
TreeWindow* UndoingWindow = nullptr;

// Puts the node back under the parent after `previous` (none: first),
// detaching it from wherever it is now.
void put_back_after(TreeNode* node, TreeNode* parent, TreeNode* previous)
{
    if (node->parent)
        node->RemoveFromParent();
    node->nextSibling = nullptr;
    if (previous && previous->parent != parent)
        previous = nullptr;
    TreeNode* next = previous ? previous->nextSibling : parent->firstChild;
    parent->InsertChild(node, previous, next);
}

void clear_marks(TreeNode* node, std::uint8_t bits)
{
    if (node->spec)
        node->spec->linkByte = static_cast<std::uint8_t>(node->spec->linkByte & ~bits);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        clear_marks(child, bits);
}

void apply_tree_op(const UndoRecord& r, TreeUndoOutput& out)
{
    EditableNode* node = r.pointer1<EditableNode>();
    switch (r.code()) {
        case 0: // the node takes its children back (the words keep their order)
            if (node && node->ReparentSiblingRange())
                out.first = node;
            break;
        case 1: // the inserted node goes, its children lifted into its place
            if (!node)
                break;
            if (node->parent) {
                out.first = FindChildNearestColumn(node);
                if (!out.first)
                    out.first = node->parent;
                node->RemoveLiftingChildren();
            }
            // A root's children are given back to the former root by op 13.
            if (node->word)
                out.relayout = 1; // its word leaves the chain
            node->firstChild = nullptr;
            node->childCount = 0;
            DeleteEditableNode(node);
            if (out.first == node)
                out.first = nullptr;
            break;
        case 2: { // back under the former parent, by word order
            auto* parent = r.pointer2<EditableNode>();
            if (!node || !parent)
                break;
            if (node->parent)
                node->RemoveFromParent();
            EditableNode* before = nullptr;
            EditableNode* after = nullptr;
            FindWordOrderNeighbours(node, &before, &after, parent);
            if (!before && after)
                before = static_cast<EditableNode*>(parent->ChildBefore(after));
            else if (before)
                after = before->NextSibling();
            else
                before = static_cast<EditableNode*>(parent->LastChild());
            parent->InsertChild(node, before, after);
            out.relayout = 1;
            break;
        }
        case 4:
        case 5: // the shifted range goes back
            if (node)
                node->MoveAmongSiblings(r.pointer2<TreeNode>(), r.code() == 4 ? 1 : 0);
            out.relayout = 1;
            break;
        case 6:
        case 7: { // the label comes back from the copy
            auto* copy = r.pointer2<EditableNode>();
            if (!node || !copy)
                break;
            // A label edit never changes a ditto chain: the node keeps its
            // place in one (a copied link record holds numbers, not places).
            TreeNode* head = node->link ? node->link->head : nullptr;
            TreeNode* next = node->link ? node->link->next : nullptr;
            if (r.code() == 6) {
                CopyNodeLabel(node, copy, true);
            } else {
                node->CopyLabel(copy, false);
                node->CopyLinkRecord(copy);
            }
            if (head) {
                if (!node->link)
                    node->link = new LinkRecord;
                if (node->link) {
                    node->link->head = head;
                    node->link->next = next;
                }
            }
            node->CheckGrammar();
            if (node->view)
                MeasureNodeLabels(node, nullptr);
            DeleteEditableNode(copy); // the copy has served
            break;
        }
        case 8: { // the removed leaf is attached again
            int flag = 0;
            if (node && node->ReattachLeaf(flag))
                out.first = node;
            out.relayout = 1;
            break;
        }
        case 9: { // the target leaf gets its word back
            auto* word = r.pointer2<DisplayWord>();
            if (node && word && !node->word) {
                node->word = word;
                word->leaf = node;
            }
            out.first = node;
            out.relayout = 1;
            break;
        }
        case 10: { // the word goes back to its leaf
            auto* word = r.pointer1<DisplayWord>();
            if (word && word->leaf && !word->leaf->word)
                word->leaf->word = word;
            out.relayout = 1;
            break;
        }
        case 12: { // the ditto chains as they were, over the words in their old order
            auto* root = out.root ? as_node(out.root) : UndoingWindow ? UndoingWindow->root : nullptr;
            if (!root || !UndoingWindow) {
                FreeBlock(r.pointer2<void>());
                break;
            }
            DisplayWord* last = nullptr;
            DisplayWord* first = BuildDisplayWordChain(root, &last);
            if (first)
                first->previous = nullptr;
            if (last)
                last->next = nullptr;
            UndoingWindow->words = first;
            RestoreLinkTargets(first, r.pointer2<TreeNode*>());
            break;
        }
        case 13: // the former root is the root again
            if (node) {
                node->parent = nullptr;
                node->nextSibling = nullptr;
                out.root = node;
            }
            break;
        case 14: // the removed root is the root again
            if (node) {
                if (node->firstChild)
                    node->firstChild->parent = node;
                out.root = node;
                out.first = node;
            }
            break;
        case 15: { // the word moves back from the new child to the node
            auto* owner = r.pointer2<EditableNode>();
            if (node && owner && node->word) {
                owner->word = node->word;
                owner->word->leaf = owner;
                node->word = nullptr;
            }
            out.relayout = 1;
            break;
        }
        case 16:
        case 21: // the link bytes come back
            if (node)
                SetLinkWord(node, static_cast<std::uint32_t>(r.operand2));
            break;
        case 17: { // the inserted word goes
            auto* word = r.pointer1<DisplayWord>();
            if (!word)
                break;
            UnlinkWord(word);
            if (word->leaf && word->leaf->word == word)
                word->leaf->word = nullptr;
            word->leaf = nullptr;
            DeleteWordRecord(word);
            out.relayout = 1;
            break;
        }
        case 18: { // the texts swapped back
            auto* word = r.pointer1<DisplayWord>();
            auto* holder = r.pointer2<DisplayWord>();
            if (word && holder)
                SwapWordRecordTexts(word, holder);
            DeleteWordRecord(holder);
            out.relayout = 1;
            break;
        }
        case 20: { // the moved node goes back after its former previous sibling
            auto** block = r.pointer2<TreeNode*>();
            if (node && block && block[0])
                put_back_after(node, block[0], block[1]);
            FreeBlock(block);
            out.relayout = 1;
            break;
        }
        case 22:
            if (node)
                clear_marks(node, static_cast<std::uint8_t>(r.operand2));
            break;
        default: break;
    }
}

void delete_editable(void* node) { DeleteEditableNode(static_cast<EditableNode*>(node)); }

void free_word(void* word) { FreeWord(static_cast<WordRecord*>(word)); }

} // namespace

void InstallTreeUndoHooks()
{
    UndoHooks.applyTreeOp = apply_tree_op;
    UndoHooks.deleteEditableNode = delete_editable;
    UndoHooks.freeWord = free_word;
}

bool TreeUnlocked(const TreeWindow* tree) { return tree && tree->root && !tree->textMode && !tree->locked; }

int CountUndoGroups(const TreeWindow* tree)
{
    int n = 0;
    for (UndoRecord* r = tree->undo; r; r = r->link)
        if (r->op & UndoGroupEnd)
            ++n;
    return n;
}

void RelinkTreeWords(TreeWindow* tree)
{
    if (!tree->root)
        return;
    DisplayWord* last = nullptr;
    tree->words = BuildDisplayWordChain(tree->root, &last);
    if (tree->words)
        tree->words->previous = nullptr;
    if (last)
        last->next = nullptr;
    PrepareDisplayWords(tree->words);
    tree->selectedWordFirst = tree->selectedWordLast = nullptr;
    SetTreeDrawingGlobals(tree);
    tree->leafCount = tree->words ? CountLeafColumns(tree->words) : 0;
    // Every font slot measures the new words.
    MakeFontBlock(tree);
    SetTreeDrawingGlobals(tree);
    RebuildLayoutKeepingScale(tree, tree->treePane);
    BuildMarkShapes(tree);
    RefreshTextPaneHighlight(tree, true);
}

void SelectTreeRange(TreeWindow* tree, EditableNode* first, EditableNode* last)
{
    if (!tree->root)
        return;
    if (!first)
        first = tree->root;
    if (!last || last->parent != first->parent)
        last = first;
    SetTreeDrawingGlobals(tree);
    UnfoldPathTo(tree, first->Parent());
    // The old selection may have left the tree: every paint state starts
    // afresh and the new range is painted selected.
    ClearPaintStates(tree->root);
    tree->selectionFirst = first;
    tree->selectionLast = last;
    SetRangePaintState(first, nullptr, nullptr, true, last);
    if (tree->previewMove)
        MarkMovePreview(tree, first, last, PaintPathMark, false);
    tree->fitFirst = tree->fitLast = tree->root;
    RebuildLayoutKeepingScale(tree, tree->treePane);
    tree->fitFirstColumn = first->column;
    tree->fitLastColumn = last->column;
    UpdateWordHighlight(tree, first, last);
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, TRUE);
    UpdateTreeMenus(tree);
}

void EndTreeEdit(TreeWindow* tree, int keepDialog)
{
    (void)keepDialog; // the Edit Node dialog follows the selection once it exists
    CloseUndoGroup(tree->undo);
    if (tree->IsFragment())
        tree->searchOutdated = 1;
    UpdateTreeMenus(tree);
    RefreshTextPaneHighlight(tree, true);
}

void UndoTreeEdit(TreeWindow* tree)
{
    if (!tree->undo || !tree->root)
        return;
    TreeUndoOutput out;
    UndoingWindow = tree;
    tree->undo = ApplyTreeUndo(tree->undo, out);
    UndoingWindow = nullptr;
    if (out.root) {
        tree->root = as_node(out.root);
        tree->fitFirst = tree->fitLast = tree->root;
    }
    // Pointers into the tree may name nodes the undo deleted.
    tree->selectionFirst = tree->selectionLast = tree->root;
    if (out.relayout)
        RelinkTreeWords(tree);
    else
        RefreshTextPaneHighlight(tree, true);
    ClearPaintStates(tree->root);
    if (tree->IsFragment())
        MarkFocusRange(tree, false, 0);
    SelectTreeRange(tree, as_node(out.first), as_node(out.last));
    tree->FillNodeCombo(tree->selectionFirst);
    EndTreeEdit(tree, 0);
}
