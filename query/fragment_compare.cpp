// fragment_compare.cpp: fragment equality and questions about a fragment's
// words and logic.
#include "query/fragment_compare.h"

#include "core/abstree.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

namespace {

// An empty string counts as text; only a null pointer means none.
bool has_text(const WordRecord* word) { return word && word->text; }

bool same_bits(std::uint8_t a, std::uint8_t b, std::uint8_t mask) { return (a & mask) == (b & mask); }

// Only leaves are asked for the exact flag; the flag of an inner node has no influence. One leaf
// without it is enough.
bool inexact_leaf(const ABSTREE* node)
{
    const auto* element = static_cast<const WILD_PROP*>(node);
    if (!node->firstChild)
        return !(element->formFlags & WildFormExact);
    for (const ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        if (inexact_leaf(child))
            return true;
    return false;
}

} // namespace

bool NodeSpecsEquivalent(const TreeNode* a, const TreeNode* b, bool strictMarks)
{
    const NodeSpec* sa = a->spec;
    const NodeSpec* sb = b->spec;
    // A node without a spec matches only another without one.
    if (!sa || !sb)
        return !sa && !sb;
    if (!(sa->linkByte & LinkReset) || !(sb->linkByte & LinkReset))
        return (sa->linkByte & LinkReset) != 0;
    if (strictMarks && !same_bits(sa->linkByte, sb->linkByte, LinkSecondFocus | LinkOrigin))
        return false;
    // The position of the first node decides which bits are compared: the parent link below a
    // parent, the root pair at the top. The second node's position is not consulted.
    if (a->parent) {
        if (!same_bits(sa->linkByte, sb->linkByte, LinkParentMask))
            return false;
    } else if (!same_bits(sa->structureByte, sb->structureByte, StructRoot | StructNotRoot)) {
        return false;
    }
    const std::uint8_t lastPair = StructLast | StructNotLast;
    // With a next sibling the links must agree, and the last-child pair is compared only if the
    // link is above LinkNextAfter. Without one the next link has no meaning, so the pair alone is
    // compared.
    if (a->nextSibling) {
        if (!same_bits(sa->linkByte, sb->linkByte, LinkNextMask))
            return false;
        if ((sa->linkByte & LinkNextMask) > LinkNextAfter &&
            !same_bits(sa->structureByte, sb->structureByte, lastPair))
            return false;
    } else if (!same_bits(sa->structureByte, sb->structureByte, lastPair)) {
        return false;
    }
    // The first-child pair is skipped when the previous sibling is linked to this node by a code
    // up to LinkNextAfter.
    const TreeNode* previous = a->PrevSibling();
    const bool orderedAfterPrevious =
        previous && previous->spec && (previous->spec->linkByte & LinkNextMask) <= LinkNextAfter;
    if (!orderedAfterPrevious &&
        !same_bits(sa->structureByte, sb->structureByte, StructFirst | StructNotFirst))
        return false;
    if (sa->optionByte != sb->optionByte)
        return false;
    if (!a->firstChild && a->word) {
        if (!same_bits(sa->structureByte, sb->structureByte, StructLeaf | StructNotLeaf))
            return false;
        const std::uint8_t link = sa->wordByte & WordNextMask;
        // The next-word link counts only where a word follows. The last-word pair is left out only
        // when a word follows and the link is 0 or 1.
        if (a->word->next && !same_bits(sa->wordByte, sb->wordByte, WordNextMask))
            return false;
        if (!(a->word->next && link <= 1) && !same_bits(sa->wordByte, sb->wordByte, WordLast | WordNotLast))
            return false;
        // The link to the preceding word is stored in that word's leaf, so the check goes back
        // through the word chain. The chain of the first fragment must therefore be up to date.
        const WordRecord* before = a->word->previous;
        const bool linkedFromPrevious = before && before->leaf && before->leaf->spec &&
                                        (before->leaf->spec->wordByte & WordNextMask) <= 1;
        if (!linkedFromPrevious && !same_bits(sa->wordByte, sb->wordByte, WordFirst | WordNotFirst))
            return false;
    }
    return same_bits(sa->wordByte, sb->wordByte, WordExact);
}

bool FragmentsEqual(const TreeNode* a, const TreeNode* b, bool strictMarks)
{
    if (!a || !b)
        return a == b;
    // Equal child counts are required before the children are compared pair by pair, so the
    // parallel walk below cannot overlook extra children.
    if (!a->SameLabelOrProposition(b) || a->childCount != b->childCount)
        return false;
    if (!NodeSpecsEquivalent(a, b, strictMarks))
        return false;
    const bool textA = has_text(a->word);
    const bool textB = has_text(b->word);
    if (textA != textB || (textA && !SameWordText(a->word, b->word)))
        return false;
    // Children are matched by position: the same children in another order make the fragments
    // unequal.
    for (const TreeNode *x = a->firstChild, *y = b->firstChild; x && y;
         x = x->nextSibling, y = y->nextSibling)
        if (!FragmentsEqual(x, y, strictMarks))
            return false;
    return true;
}

bool FragmentHasWordText(const TreeNode* node)
{
    if (!node)
        return false;
    // A word on the node itself settles the answer, even if it has no text; the children are then
    // not searched.
    if (node->word)
        return node->word->text != nullptr;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (FragmentHasWordText(child))
            return true;
    return false;
}

bool NodeLogicHasInexactLeaf(const TreeNode* node)
{
    // A node without logic answers false, just like one whose leaves are all exact.
    if (!node || !node->spec || !node->spec->logic)
        return false;
    return inexact_leaf(node->spec->logic);
}
