// fragment_link_upkeep.cpp: how structure edits keep a fragment's links
// consistent (each change records the node's old link bytes), and the two
// focus marks with their undo records. Nothing here touches a corpus tree.
#include "core/undo_record.h"
#include "query/node_spec.h"
#include "treewin/editable_node.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

namespace {

// The mark bit of a focus kind (0 the QTF focus, 2 the second mark).
std::uint8_t mark_bit(int kind) { return kind / 2 ? LinkSecondFocus : LinkOrigin; }

// Writes new link bytes, recording the old ones when they change.
void change_link_word(TreeWindow* t, TreeNode* node, std::uint32_t word)
{
    // Corpus trees and nodes without a spec are left alone, so callers need not test for them.
    if (!t->IsFragment() || !node || !node->spec)
        return;
    const std::uint32_t old = LinkWordOf(node);
    // An unchanged word leaves no record, so an edit with no effect adds no undo step.
    if (old == word)
        return;
    // The record has to be pushed before SetLinkWord, and it takes the old word as a whole even if
    // one byte changes.
    PushUndoRecord(t->undo, 16, UndoOperand(node), static_cast<std::intptr_t>(old));
    SetLinkWord(node, word);
}

// Replaces only the masked bits of one byte in the link word. With index 2, mask 7 and value 4,
// the word 0x00030001 gives byte 3, which becomes 4, and the result is 0x00040001. Bits of value
// outside the mask are dropped, so callers may pass a whole byte read from another node.
void set_byte(TreeWindow* t, TreeNode* node, int index, std::uint8_t mask, std::uint8_t value)
{
    if (!node || !node->spec)
        return;
    std::uint32_t word = LinkWordOf(node);
    const int shift = index * 8;
    const std::uint32_t byte = (word >> shift) & 0xFF;
    const std::uint32_t changed = (byte & ~static_cast<std::uint32_t>(mask)) | (value & mask);
    word = (word & ~(0xFFu << shift)) | (changed << shift);
    change_link_word(t, node, word);
}

// A null node or one without a spec reads as 0, as in LinkWordOf.
std::uint8_t byte_of(const TreeNode* node, int index)
{
    return static_cast<std::uint8_t>((LinkWordOf(node) >> (index * 8)) & 0xFF);
}

// These indexes follow the packing in LinkWordOf and SetLinkWord: byte 0 is linkByte, byte 2 is
// wordByte. Changing the order there means changing it here.
constexpr int LinkByteIndex = 0;
constexpr int WordByteIndex = 2;
constexpr std::uint8_t NextWordMask = 7;

// Searches in preorder, so a marked node is found before its marked descendants. The starting node
// must not be null.
TreeNode* first_marked(TreeNode* node, std::uint8_t bit)
{
    if (node->spec && (node->spec->linkByte & bit))
        return node;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (TreeNode* found = first_marked(child, bit))
            return found;
    return nullptr;
}

// Clears the bit through the whole subtree by writing directly, without undo records.
void clear_bit(TreeNode* node, std::uint8_t bit)
{
    if (node->spec)
        node->spec->linkByte = static_cast<std::uint8_t>(node->spec->linkByte & ~bit);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        clear_bit(child, bit);
}

} // namespace

// Packs the four bytes with linkByte lowest: 1, 2, 3 and 4 in the order linkByte, structureByte,
// wordByte, optionByte give 0x04030201. A node without a spec gives 0, the same as one whose bytes
// are all zero.
std::uint32_t LinkWordOf(const TreeNode* node)
{
    if (!node || !node->spec)
        return 0;
    const NodeSpec* s = node->spec;
    return static_cast<std::uint32_t>(s->linkByte) | (static_cast<std::uint32_t>(s->structureByte) << 8) |
           (static_cast<std::uint32_t>(s->wordByte) << 16) |
           (static_cast<std::uint32_t>(s->optionByte) << 24);
}

// The inverse of LinkWordOf. It records nothing, so an edit that must be undoable goes through
// change_link_word.
void SetLinkWord(TreeNode* node, std::uint32_t word)
{
    if (!node || !node->spec)
        return;
    node->spec->linkByte = static_cast<std::uint8_t>(word);
    node->spec->structureByte = static_cast<std::uint8_t>(word >> 8);
    node->spec->wordByte = static_cast<std::uint8_t>(word >> 16);
    node->spec->optionByte = static_cast<std::uint8_t>(word >> 24);
}

// Bit 1 of parts copies the link to the next sibling, bit 2 the link to the next word, and 3
// copies both. The source is not changed.
void CopyFragmentLinks(TreeWindow* t, EditableNode* source, EditableNode* destination, int parts)
{
    if (!t->IsFragment() || !source || !destination)
        return;
    if (parts & 1)
        set_byte(t, destination, LinkByteIndex, LinkNextMask, byte_of(source, LinkByteIndex));
    // The next-word link sits on the last leaf of a subtree, as that leaf is the one next to the
    // following word.
    if (parts & 2)
        set_byte(t, destination->LastLeaf(), WordByteIndex, NextWordMask,
                 byte_of(source->LastLeaf(), WordByteIndex));
}

// Exchanges the links that tie each subtree to what follows it; the parent links stay where they
// are.
void SwapFragmentLinks(TreeWindow* t, EditableNode* a, EditableNode* b)
{
    if (!t->IsFragment() || !a || !b)
        return;
    // Both values are read before either is written, or the second write would copy back the
    // first.
    const std::uint8_t nextA = byte_of(a, LinkByteIndex), nextB = byte_of(b, LinkByteIndex);
    set_byte(t, b, LinkByteIndex, LinkNextMask, nextA);
    set_byte(t, a, LinkByteIndex, LinkNextMask, nextB);
    TreeNode* leafA = a->LastLeaf();
    TreeNode* leafB = b->LastLeaf();
    const std::uint8_t wordA = byte_of(leafA, WordByteIndex), wordB = byte_of(leafB, WordByteIndex);
    set_byte(t, leafB, WordByteIndex, NextWordMask, wordA);
    set_byte(t, leafA, WordByteIndex, NextWordMask, wordB);
}

// The mask limits the change to the parent bits, so the sibling bits in the same byte survive.
void SetParentLink(TreeWindow* t, EditableNode* node, int value)
{
    set_byte(t, node, LinkByteIndex, LinkParentMask, static_cast<std::uint8_t>(value));
}

// Hands an ancestor link down from a node to each of its children. Any other parent link on the
// node leaves the children as they are.
void SetParentLinkOfChildren(TreeWindow* t, EditableNode* node)
{
    if (!t->IsFragment() || (byte_of(node, LinkByteIndex) & LinkParentMask) != LinkParentAncestor)
        return;
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        SetParentLink(t, child, LinkParentAncestor);
}

// The reverse of SetParentLinkOfChildren: the ancestor link moves from the range first to last up
// to the parent. The whole range is checked before anything is written, so a single node with
// another link leaves all of them unchanged.
void AdoptParentLinks(TreeWindow* t, EditableNode* parent, EditableNode* first, EditableNode* last)
{
    if (!t->IsFragment())
        return;
    for (EditableNode* n = first; n; n = n->NextSibling()) {
        if ((byte_of(n, LinkByteIndex) & LinkParentMask) != LinkParentAncestor)
            return; // some node needs an immediate parent
        if (n == last)
            break;
    }
    SetParentLink(t, parent, LinkParentAncestor);
    for (EditableNode* n = first; n; n = n->NextSibling()) {
        // The link to the ancestor is now held by the parent, so the nodes below it go back to 0.
        SetParentLink(t, n, 0);
        if (n == last)
            break;
    }
}

void ClearLinksForNewLastChild(TreeWindow* t, EditableNode* oldLast, EditableNode* node)
{
    (void)node;
    if (!t->IsFragment() || !oldLast)
        return;
    set_byte(t, oldLast, LinkByteIndex, LinkNextMask, 0);
    // Only the low three bits become 4 and the upper five stay: a word byte of 0x0B becomes 0x0C.
    set_byte(t, oldLast->LastLeaf(), WordByteIndex, NextWordMask, 4);
}

// Saves the full link word of each node in the kept range, from first through last. Kinds 0 and 1
// use the focus, 2 and 3 the second mark, which also adds a record for the root.
void PushFocusUndo(TreeWindow* t, int kind)
{
    if (!t->IsFragment())
        return;
    auto* first = static_cast<EditableNode*>(kind / 2 ? t->secondMarkFirst : t->focusFirst);
    auto* last = static_cast<EditableNode*>(kind / 2 ? t->secondMarkLast : t->focusLast);
    for (EditableNode* n = first; n; n = n->NextSibling()) {
        PushUndoRecord(t->undo, 21, UndoOperand(n), static_cast<std::intptr_t>(LinkWordOf(n)));
        if (n == last)
            break;
    }
    if (kind / 2 && t->root)
        PushUndoRecord(t->undo, 22, UndoOperand(t->root), LinkSecondFocus);
}

// Finds the run of marked siblings, clears the bit everywhere else and stores the run as the kept
// range, so one run per kind remains. With children A, B, C, D, E and the bit on B, C and E, the
// range is B to C and E loses its mark.
void MarkFocusRange(TreeWindow* t, bool record, int kind)
{
    if (!t->IsFragment() || !t->root)
        return;
    const std::uint8_t bit = mark_bit(kind);
    TreeNode* first = nullptr;
    // The second mark is looked for among the selection's siblings first, so a fresh mark there
    // wins over an older one elsewhere in the tree.
    if (kind / 2 && t->selectionFirst && t->selectionFirst->parent)
        for (TreeNode* n = t->selectionFirst->parent->firstChild; n && !first; n = n->nextSibling)
            if (n->spec && (n->spec->linkByte & bit))
                first = n;
    if (!first)
        first = first_marked(t->root, bit);
    // The focus falls back to the root, whereas the second mark may end up with no range at all.
    if (!first && kind == 0)
        first = t->root;
    TreeNode* last = first;
    while (last && last->nextSibling && last->nextSibling->spec && (last->nextSibling->spec->linkByte & bit))
        last = last->nextSibling;
    const void* keptFirst = kind / 2 ? t->secondMarkFirst : t->focusFirst;
    const void* keptLast = kind / 2 ? t->secondMarkLast : t->focusLast;
    // The bit is tested too, because the fallback root can equal the kept range without being
    // marked yet.
    const bool marked = first && first->spec && (first->spec->linkByte & bit);
    if (first == keptFirst && last == keptLast && marked)
        return;
    clear_bit(t->root, bit);
    if (kind / 2) {
        t->secondMarkFirst = first;
        t->secondMarkLast = last;
    } else {
        t->focusFirst = static_cast<EditableNode*>(first);
        t->focusLast = static_cast<EditableNode*>(last);
    }
    // Comes after clear_bit and before the loop that sets the bit, so the saved words do not
    // contain it.
    if (record)
        PushFocusUndo(t, kind);
    for (TreeNode* n = first; n; n = n->nextSibling) {
        if (n->spec)
            n->spec->linkByte = static_cast<std::uint8_t>(n->spec->linkByte | bit);
        if (n == last)
            break;
    }
    // A null pane must be skipped, since InvalidateRect would then repaint all windows.
    if (t->treePane)
        InvalidateRect(t->treePane, nullptr, FALSE);
}
