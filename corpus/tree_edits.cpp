// tree_edits.cpp: sibling-chain navigation and range tests, structure edits
// that keep childCount and the ignored state right, numbering passes, the
// word chain of the leaves and moving text down to the leaves.
#include "core/charlist.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/word_chain.h"
#include "corpus/word_record.h"

#include <algorithm>

namespace {

// The node whose next sibling is `node` in the parent's chain, or nullptr
// when `node` is first or not in the chain.
TreeNode* previous_in_chain(const TreeNode* parent, const TreeNode* node)
{
    if (!parent)
        return nullptr;
    // A null `node` matches the end of the chain, so the last child comes back;
    // RemoveLiftingChildren relies on this when the removed node was the last one.
    for (TreeNode* child = parent->firstChild; child; child = child->nextSibling)
        if (child->nextSibling == node)
            return child;
    return nullptr;
}

// Takes the node out of its parent's chain; its own links stay as they were.
// False when the parent does not hold it.
bool unlink_from_chain(TreeNode* node)
{
    // childCount is left to the caller. The node's own parent and nextSibling survive, and
    // RemoveLiftingChildren, RemoveLeaf and ReattachLeaf read them afterwards to find the old
    // place.
    TreeNode* parent = node->parent;
    if (!parent)
        return false;
    if (parent->firstChild == node) {
        parent->firstChild = node->nextSibling;
        return true;
    }
    if (TreeNode* before = previous_in_chain(parent, node)) {
        before->nextSibling = node->nextSibling;
        return true;
    }
    return false;
}

// Links the node into the parent's chain after `previous` (first when none).
void link_after(TreeNode* parent, TreeNode* node, TreeNode* previous)
{
    // `previous` must already be a child of `parent`; this is not checked. childCount is not
    // changed, so MoveAmongSiblings can relink a child without counting it twice, while
    // AttachAfter adds the one itself.
    if (previous) {
        node->nextSibling = previous->nextSibling;
        previous->nextSibling = node;
    } else {
        node->nextSibling = parent->firstChild;
        parent->firstChild = node;
    }
    node->parent = parent;
}

// Carries the node's three-way ignored value over to its label: 0 is not ignored, positive is
// wholly ignored, negative is partly ignored.
void set_ignored_flag_bits(TreeNode* node)
{
    if (!node->label)
        return;
    if (node->ignored == 0) {
        ClearLabelFlagBits(node->label, LabelBitIgnored | LabelBitPartIgnored);
    } else if (node->ignored > 0) {
        SetLabelFlagBits(node->label, LabelBitIgnored);
    } else {
        SetLabelFlagBits(node->label, LabelBitPartIgnored);
    }
}

// Walks the leaves from left to right and appends each word to the chain; `first` and `last` are
// shared by the whole recursion. Leaves A, B, C end as A-B-C with `first` at A and `last` at C.
void link_leaf_words(TreeNode* node, WordRecord*& first, WordRecord*& last)
{
    if (!node->firstChild) {
        // A leaf without a word gets a fresh record, so that it has a place in the chain. If none
        // can be made, the leaf is passed over and the next one joins directly to the word before
        // it.
        if (!node->word) {
            node->word = NewWordRecord();
            if (!node->word)
                return;
            node->word->leaf = node;
        }
        if (last) {
            last->next = node->word;
            node->word->previous = last;
        } else {
            first = node->word;
        }
        last = node->word;
        return;
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        link_leaf_words(child, first, last);
}

} // namespace

// ---------------------------------------------------------------------------
// Navigation and tests

TreeNode* TreeNode::LastChild() const
{
    TreeNode* child = firstChild;
    while (child && child->nextSibling)
        child = child->nextSibling;
    return child;
}

TreeNode* TreeNode::ChildBefore(const TreeNode* child) const
{
    if (!child || firstChild == child)
        return nullptr;
    return previous_in_chain(this, child);
}

TreeNode* TreeNode::PrevSibling() const { return parent ? parent->ChildBefore(this) : nullptr; }

// Both ends belong to the range, and a null `last` means up to the end of the chain. `last` must
// not stand before `first`: the walk would not meet it and would run to the end as well.
bool TreeNode::InSiblingRange(const TreeNode* first, const TreeNode* last) const
{
    if (!first || first->parent != parent || (last && last->parent != parent))
        return false;
    for (const TreeNode* node = first; node; node = node->nextSibling) {
        if (node == this)
            return true;
        if (node == last)
            break;
    }
    return false;
}

// True when `sibling` stands at or before this node; a node counts as preceding itself. Nodes with
// different parents give false, which FindCommonAncestorChildren depends on.
bool TreeNode::SiblingPrecedes(const TreeNode* sibling) const
{
    if (!sibling || sibling->parent != parent)
        return false;
    for (const TreeNode* node = sibling; node; node = node->nextSibling)
        if (node == this)
            return true;
    return false;
}

// The mirror of SiblingPrecedes: true when `other` stands at or after this node, itself included.
bool TreeNode::PrecedesSibling(const TreeNode* other) const
{
    if (!other || other->parent != parent)
        return false;
    for (const TreeNode* node = this; node; node = node->nextSibling)
        if (node == other)
            return true;
    return false;
}

// The climb starts at the node itself, so a node counts as its own descendant. The search for a
// common ancestor needs that when one node contains the other.
bool TreeNode::IsDescendantOf(const TreeNode* node) const
{
    for (const TreeNode* up = this; up; up = up->parent)
        if (up == node)
            return true;
    return false;
}

// Counted in nodes, not edges: a leaf has height 1, and a node with only leaves below it has
// height 2.
int TreeNode::Height() const
{
    int most = 0;
    for (const TreeNode* child = firstChild; child; child = child->nextSibling)
        most = std::max(most, child->Height());
    return 1 + most;
}

TreeNode* TreeNode::FirstLeaf()
{
    TreeNode* node = this;
    while (node->firstChild)
        node = node->firstChild;
    return node;
}

TreeNode* TreeNode::LastLeaf()
{
    TreeNode* node = this;
    while (node->firstChild)
        node = node->LastChild();
    return node;
}

// Gives the child of `ancestor` whose subtree holds this node, possibly the node itself. Null when
// `ancestor` is this node or is not above it.
TreeNode* TreeNode::ChildOnPathTo(const TreeNode* ancestor)
{
    if (!ancestor || ancestor == this)
        return nullptr;
    TreeNode* node = this;
    while (node->parent && node->parent != ancestor)
        node = node->parent;
    return node->parent == ancestor ? node : nullptr;
}

TreeNode* TreeNode::FindCommonAncestorChildren(TreeNode*& other)
{
    if (!other)
        return nullptr;
    // Climbs from this node until the subtree also holds `other`, which makes `common` the lowest
    // such node.
    TreeNode* common = this;
    while (common && !other->IsDescendantOf(common))
        common = common->parent;
    if (!common)
        return nullptr; // two trees
    // Each side becomes the child of `common` above it, or `common` itself when that side is the
    // common node. They can be equal only if both started as the same node.
    TreeNode* a = this == common ? common : ChildOnPathTo(common);
    TreeNode* b = other == common ? common : other->ChildOnPathTo(common);
    if (a == b) {
        other = common;
        return common;
    }
    // The earlier child is returned and `other` gets the later one: with this node under the third
    // child and `other` under the first, the first is returned and `other` becomes the third. If
    // one side is `common` itself, the parents differ, the test fails and the sides stay
    // unswapped.
    if (a->SiblingPrecedes(b)) {
        other = a;
        return b;
    }
    other = b;
    return a;
}

int TreeNode::IndexAmongSiblings(const TreeNode* sibling) const
{
    if (!sibling)
        return 0;
    if (sibling == this)
        return 1;
    // This node counts as 1, the next sibling as 2 and the one after it as 3. A node that is not
    // met also gives 2, so the result is a position only for siblings from this node onward.
    int k = 0;
    for (const TreeNode* node = nextSibling; node; node = node->nextSibling, ++k)
        if (node == sibling)
            return 2 + k;
    return 2;
}

int TreeNode::AllHaveChildrenInRange(const TreeNode* last) const
{
    // Without `last` the question is about this node's own children, and their number serves as
    // the answer. With it, the nodes from this one through `last` are tested and the answer is 1
    // or 0.
    if (!last)
        return childCount;
    for (const TreeNode* node = this; node; node = node->nextSibling) {
        if (!node->firstChild)
            return 0;
        if (node == last)
            break;
    }
    return 1;
}

char* TreeNode::LeafRangeText(TreeNode* last, int textOptions)
{
    // The stretch is taken from the word chain and not from the tree, so the words of the leaves
    // must be linked in order beforehand. `stop` is the word after the last leaf's word, or null
    // at the end of the chain.
    WordRecord* first = FirstLeaf()->word;
    TreeNode* end = (last ? last : this)->LastLeaf();
    WordRecord* stop = end->word ? end->word->next : nullptr;
    return WordsToText(first, 2047, stop, textOptions, false, false);
}

// ---------------------------------------------------------------------------
// Structure edits

void TreeNode::ReplaceInParent(TreeNode* replacement)
{
    if (!parent)
        return;
    // A null `before` can mean either first child or not in the chain at all; the next test tells
    // the two apart before anything is changed.
    TreeNode* before = parent->firstChild == this ? nullptr : previous_in_chain(parent, this);
    if (!before && parent->firstChild != this)
        return; // not in the chain
    TreeNode* after = nextSibling;
    if (replacement) {
        replacement->nextSibling = after;
        replacement->parent = parent;
    }
    // With no replacement the following sibling closes the gap. The parent's childCount and
    // ignored state are not touched here.
    TreeNode* put = replacement ? replacement : after;
    if (before)
        before->nextSibling = put;
    else
        parent->firstChild = put;
}

int TreeNode::InsertBelow(TreeNode* newNode)
{
    if (!newNode)
        return 1;
    // The new node takes over the whole child chain and its count, and then becomes this node's
    // only child. Whatever children it had before are overwritten.
    newNode->firstChild = firstChild;
    newNode->childCount = childCount;
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        child->parent = newNode;
    // The new node's state has to be settled before this node's, because UpdateIgnoredFlag reads
    // the ignored values of the direct children.
    newNode->UpdateIgnoredFlag();
    firstChild = newNode;
    childCount = 1;
    newNode->parent = this;
    newNode->nextSibling = nullptr;
    int result = 1;
    // A node with a word hands it down, since the new node is now the one at the bottom, and the
    // word's back pointer must follow. The result is 0 when a word moved and 1 otherwise.
    if (word) {
        newNode->word = word;
        word->leaf = newNode;
        word = nullptr;
        result = 0;
    }
    UpdateIgnoredFlag();
    return result;
}

bool TreeNode::RemoveLiftingChildren()
{
    if (!parent || !unlink_from_chain(this))
        return false;
    // The node is already out of the chain, so the child that now leads to its old nextSibling is
    // the one that stood before it. The lifted children go in after that child.
    TreeNode* before = previous_in_chain(parent, nextSibling);
    if (parent->firstChild == nextSibling)
        before = nullptr;
    if (firstChild) {
        TreeNode* last = firstChild;
        for (TreeNode* child = firstChild; child; child = child->nextSibling) {
            child->parent = parent;
            last = child;
        }
        last->nextSibling = nextSibling;
        if (before)
            before->nextSibling = firstChild;
        else
            parent->firstChild = firstChild;
    }
    // One node goes and its children come: a parent of 3 losing a node with 2 children has 3 + 2 -
    // 1 = 4. The removed node's own firstChild and childCount still refer to the lifted children.
    parent->childCount += childCount - 1;
    parent->UpdateIgnoredFlag();
    return true;
}

bool TreeNode::Detach()
{
    if (!parent || !unlink_from_chain(this))
        return false;
    // Only the sibling link is cut; the parent pointer stays, although the parent no longer holds
    // the node.
    nextSibling = nullptr;
    --parent->childCount;
    parent->UpdateIgnoredFlag();
    return true;
}

bool TreeNode::AttachAfter(TreeNode* parentNode, TreeNode* previous)
{
    if (!parentNode)
        return false;
    link_after(parentNode, this, previous);
    ++parentNode->childCount;
    parentNode->UpdateIgnoredFlag();
    return true;
}

void TreeNode::InsertChild(TreeNode* child, TreeNode* previous, TreeNode* next)
{
    if (!child)
        return;
    // The caller names both neighbours, and they must be adjacent in this node's chain, as neither
    // is checked. A null `previous` makes the child the first one.
    if (previous)
        previous->nextSibling = child;
    else
        firstChild = child;
    child->nextSibling = next;
    child->parent = this;
    ++childCount;
    UpdateIgnoredFlag();
}

void TreeNode::RemoveFromParent()
{
    if (!parent || !unlink_from_chain(this))
        return;
    // Unlike Detach, this leaves nextSibling pointing at the old neighbour.
    --parent->childCount;
    parent->UpdateIgnoredFlag();
}

bool TreeNode::ReparentSiblingRange()
{
    if (!parent || !firstChild)
        return false;
    // Before the call, firstChild must name the first of the parent's children to take over,
    // nextSibling the first one beyond them (or null), and childCount their number. For children A
    // B C D with firstChild B, nextSibling D and childCount 2, the parent ends with A, this node,
    // D.
    TreeNode* first = firstChild;
    TreeNode* before = parent->firstChild == first ? nullptr : previous_in_chain(parent, first);
    if (before)
        before->nextSibling = this;
    else
        parent->firstChild = this;
    TreeNode* last = nullptr;
    for (TreeNode* node = first; node && node != nextSibling; node = node->nextSibling) {
        node->parent = this;
        last = node;
    }
    // Without this cut the new child chain would run on into the siblings that stay with the
    // parent.
    if (last)
        last->nextSibling = nullptr;
    // The node itself is added and the children it took are subtracted: in the example above 4 + 1
    // - 2 = 3.
    parent->childCount += 1 - childCount;
    UpdateIgnoredFlag();
    parent->UpdateIgnoredFlag();
    return true;
}

bool TreeNode::RemoveLeaf(int& flag)
{
    if (!parent || !word || firstChild)
        return false;
    // Must be asked before the unlinking, after which the parent's firstChild is no longer this
    // node.
    const bool onlyChild = parent->firstChild == this && !nextSibling;
    if (!unlink_from_chain(this))
        return false;
    --parent->childCount;
    parent->UpdateIgnoredFlag();
    // An only child passes its word up, so the parent becomes the leaf, and `flag` is 0. Otherwise
    // the word leaves the word chain and `flag` is 1. The node keeps parent and nextSibling in
    // both cases.
    if (onlyChild) {
        parent->word = word;
        word->leaf = parent;
        word = nullptr;
        flag = 0;
    } else {
        UnlinkWord(word); // the word keeps its neighbours for ReattachLeaf
        flag = 1;
    }
    return true;
}

bool TreeNode::ReattachLeaf(int& flag)
{
    if (!parent)
        return false;
    // Undoes RemoveLeaf from the links the leaf kept. Whether the parent has children now decides
    // if the word goes back into the chain or is fetched from the parent.
    const bool hadChildren = parent->firstChild != nullptr;
    ++parent->childCount;
    if (hadChildren && word) {
        // The word still knows its old neighbours, so pointing them back at it is enough. They
        // must be in the chain again by now, so several removals are undone in reverse order.
        if (word->previous)
            word->previous->next = word;
        if (word->next)
            word->next->previous = word;
        flag = 1;
    } else {
        if (parent->word) {
            word = parent->word;
            word->leaf = this;
            parent->word = nullptr;
        }
        flag = 0;
    }
    if (!hadChildren) {
        parent->firstChild = this;
        // The place comes from the remembered nextSibling: null means last, the present first
        // child means first, and otherwise the leaf goes just before that sibling.
        nextSibling = nullptr;
    } else if (!nextSibling) {
        parent->LastChild()->nextSibling = this;
    } else if (parent->firstChild == nextSibling) {
        parent->firstChild = this;
    } else if (TreeNode* before = previous_in_chain(parent, nextSibling)) {
        before->nextSibling = this;
    } else {
        // The remembered sibling has gone: the leaf goes to the end.
        nextSibling = nullptr;
        parent->LastChild()->nextSibling = this;
    }
    parent->UpdateIgnoredFlag();
    return true;
}

bool TreeNode::ReinsertLeafByWord()
{
    // Only a leaf whose word has no text is taken; its place is found from the word's neighbours
    // and not from nextSibling.
    if (!parent || firstChild || !word || word->text)
        return false;
    if (word->previous)
        word->previous->next = word;
    if (word->next)
        word->next->previous = word;
    // A neighbouring word may hang deeper, so its leaf is raised to the child of `parent` above
    // it; null if it lies outside. If both neighbours lie under the same child X, `before` is X
    // and the leaf goes after X. With neither under the parent, it goes last.
    TreeNode* before =
        word->previous && word->previous->leaf ? word->previous->leaf->ChildOnPathTo(parent) : nullptr;
    TreeNode* after = word->next && word->next->leaf ? word->next->leaf->ChildOnPathTo(parent) : nullptr;
    // The two neighbours must be adjacent in the chain, or the children
    // between them would be lost: one found gives the other.
    if (before)
        after = before->nextSibling;
    else if (after)
        before = parent->ChildBefore(after);
    else
        before = parent->LastChild();
    parent->InsertChild(this, before, after);
    return true;
}

TreeNode* TreeNode::MoveAmongSiblings(TreeNode* last, int direction)
{
    // Shifts the block from this node through `last` by one place, by moving the neighbour across
    // it. With A B C D and the block B C, direction 0 gives B C A D and any other value A D B C.
    // The moved neighbour is returned, or null at the edge. The parent keeps the same children, so
    // its count needs no change.
    if (!parent || !last)
        return nullptr;
    if (direction == 0) {
        TreeNode* moved = PrevSibling();
        if (!moved)
            return nullptr;
        unlink_from_chain(moved);
        link_after(parent, moved, last);
        return moved;
    }
    TreeNode* moved = last->nextSibling;
    if (!moved)
        return nullptr;
    unlink_from_chain(moved);
    link_after(parent, moved, PrevSibling());
    return moved;
}

// ---------------------------------------------------------------------------
// Ignored state

void TreeNode::UpdateIgnoredFlag()
{
    // Looks one level down only, so the children must be up to date, and nodes further up are not
    // refreshed. A partly ignored child (-1) counts as not ignored. A leaf keeps its value and
    // just has its label brought in line.
    if (firstChild) {
        ignored = 1;
        for (TreeNode* child = firstChild; child; child = child->nextSibling)
            if (child->ignored < 1)
                ignored = 0;
    }
    set_ignored_flag_bits(this);
}

bool TreeNode::UpdateIgnoredState()
{
    // Recomputes the whole subtree from the leaves up; the leaves' own values are the source and
    // those of inner nodes are overwritten.
    if (firstChild) {
        bool any = false;
        ignored = 1;
        for (TreeNode* child = firstChild; child; child = child->nextSibling) {
            // Every child is visited even when the answer is already known, because the call also
            // updates the child's subtree.
            if (child->UpdateIgnoredState())
                any = true;
            else
                ignored = 0;
        }
        // Children 1 and 0 give -1, 1 and 1 give 1, 0 and 0 give 0. A child that is itself -1
        // reports false, so it alone does not make its parent partly ignored.
        if (any && ignored == 0) {
            ignored = -1;
            SetLabelFlagBits(label, LabelBitPartIgnored);
            ClearLabelFlagBits(label, LabelBitIgnored);
        } else {
            // A partly ignored mark from before must not stay beside the new state.
            ClearLabelFlagBits(label, LabelBitPartIgnored);
        }
    } else {
        ClearLabelFlagBits(label, LabelBitPartIgnored);
    }
    const bool result = ignored > 0;
    if (result)
        SetLabelFlagBits(label, LabelBitIgnored);
    else
        ClearLabelFlagBits(label, LabelBitIgnored);
    return result;
}

void TreeNode::SetIgnoredOverRange(TreeNode* last, bool on)
{
    // Marks only the siblings themselves, through `last` or to the end of the chain when it is
    // null. Their children and the parent are not touched, and a later UpdateIgnoredState computes
    // inner nodes anew from their leaves.
    for (TreeNode* node = this; node; node = node->nextSibling) {
        node->ignored = on ? 1 : 0;
        if (on)
            SetLabelFlagBits(node->label, LabelBitIgnored);
        else
            ClearLabelFlagBits(node->label, LabelBitIgnored);
        if (node == last)
            break;
    }
}

// ---------------------------------------------------------------------------
// Numbers and words

int TreeNode::SetMinLeafDepth()
{
    if (!firstChild) {
        number = 1;
        return 1;
    }
    // Only a starting value above ordinary depths; the smallest child result replaces it. A node
    // with one leaf child and one deeper child gets 1 + 1 = 2.
    int least = 10000;
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        least = std::min(least, child->SetMinLeafDepth());
    number = 1 + least;
    return number;
}

void TreeNode::ClearNumbers()
{
    number = 0;
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        child->ClearNumbers();
}

WordRecord* TreeNode::LinkLeafWords(WordRecord*& lastWord)
{
    // Only links between the words of this subtree are written: the first word's `previous` and
    // the last word's `next` stay as they were.
    WordRecord* first = nullptr;
    WordRecord* last = nullptr;
    link_leaf_words(this, first, last);
    lastWord = last;
    return first;
}

void TreeNode::PushTextToLeaves()
{
    // Inner nodes below are handled first, so that text keeps its order: an
    // outer node's text stands before an inner node's on the same first leaf.
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        child->PushTextToLeaves();
    // The root is left out and keeps its text, and a leaf already has its text in place. With "x"
    // on an outer node, "y" on an inner one and "z" on their shared first leaf, the leaf gets y z
    // first and then x y z.
    if (parent && firstChild && textBefore) {
        TreeNode* leaf = FirstLeaf();
        PrependTextList(leaf->textBefore, textBefore);
    }
}
