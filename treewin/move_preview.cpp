// move_preview.cpp: the Preview Move marks of a tree editor: the nodes under
// which the selected branch may be moved are marked (paint state 1), and the
// nodes a move would leave without children are marked crossed (state 2). In
// a corpus tree a branch may only go where the word order stays: along the
// paths from its neighbouring words up to their common ancestor with it.
#include "treewin/editable_node.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_window.h"

namespace {

struct Marker {
    TreeWindow* tree;
    int state;
    bool immediate;
    void set(TreeNode* n, int value) const
    {
        auto* node = static_cast<EditableNode*>(n);
        if (!node || node->paintState == value)
            return;
        node->paintState = value;
        if (tree->treePane && !node->Hidden())
            InvalidateRect(tree->treePane, &node->box, TRUE);
    }
};

bool in_selection(const TreeWindow* t, const TreeNode* node)
{
    for (TreeNode* n = t->selectionFirst; n; n = n->nextSibling) {
        if (node == n || node->IsDescendantOf(n))
            return true;
        if (n == t->selectionLast)
            break;
    }
    return false;
}

void mark_all_but_selection(const Marker& m, TreeNode* node)
{
    if (in_selection(m.tree, node))
        return;
    m.set(node, m.state);
    for (TreeNode* c = node->firstChild; c; c = c->nextSibling)
        mark_all_but_selection(m, c);
}

// The lowest common ancestor of two nodes of one tree.
TreeNode* common_ancestor(TreeNode* a, TreeNode* b)
{
    for (TreeNode* x = a; x; x = x->parent)
        if (b == x || b->IsDescendantOf(x))
            return x;
    return nullptr;
}

// One side: the words from `word` on (backwards or forwards) up to and
// including the first with text. The last ancestor found, or none.
TreeNode* mark_side(const Marker& m, TreeNode* end, WordRecord* word, bool forward, bool whole)
{
    TreeNode* found = nullptr;
    for (; word; word = forward ? word->next : word->previous) {
        TreeNode* leaf = word->leaf;
        if (!leaf)
            continue;
        TreeNode* a = common_ancestor(leaf, end);
        if (!a)
            break;
        const bool hasText = word->text && word->text[0];
        for (TreeNode* n = hasText ? leaf->parent : leaf; n && n != a; n = n->parent)
            m.set(n, m.state);
        if (!whole || m.state == 0) {
            for (TreeNode* n = end->parent; n && n != a; n = n->parent)
                m.set(n, m.state);
        } else {
            // The branch's own parents would be left without children up to
            // the first with others: crossed.
            bool crossed = true;
            for (TreeNode* n = end->parent; n && n != a; n = n->parent) {
                if (n != end->parent && n->childCount > 1)
                    crossed = false;
                m.set(n, crossed ? PaintPathCross : PaintPathMark);
            }
        }
        m.set(a, m.state ? PaintPathMark : 0);
        found = a;
        if (hasText)
            break;
    }
    return found;
}

} // namespace

void MarkMovePreview(TreeWindow* tree, EditableNode* first, EditableNode* last, int state, bool immediate)
{
    if (!first || !first->parent || tree->textMode)
        return;
    if (!last)
        last = first;
    Marker m{tree, state, immediate};
    if (tree->IsFragment()) {
        mark_all_but_selection(m, tree->root);
    } else {
        const bool whole = first->parent->firstChild == first && !last->nextSibling;
        TreeNode* leftLeaf = first->FirstLeaf();
        TreeNode* rightLeaf = last->LastLeaf();
        WordRecord* before = leftLeaf && leftLeaf->word ? leftLeaf->word->previous : nullptr;
        WordRecord* after = rightLeaf && rightLeaf->word ? rightLeaf->word->next : nullptr;
        TreeNode* left = mark_side(m, first, before, false, whole);
        TreeNode* right = mark_side(m, last, after, true, whole);
        // A side without a word: the ancestors of the last one found go up
        // to the root's children.
        if (!left || !right) {
            TreeNode* from = right ? right : left ? left : first;
            for (TreeNode* n = from->parent; n && n->parent; n = n->parent)
                m.set(n, state);
        }
    }
    if (immediate && tree->treePane)
        UpdateWindow(tree->treePane);
}

void ClearMovePreview(TreeWindow* tree)
{
    if (!tree->root)
        return;
    ClearPaintStates(tree->root);
    SetRangePaintState(tree->selectionFirst, nullptr, nullptr, true, tree->selectionLast);
    if (tree->treePane)
        InvalidateRect(tree->treePane, &tree->treeArea, TRUE);
}
