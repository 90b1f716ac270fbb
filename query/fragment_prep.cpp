// fragment_prep.cpp: the search copy of a fragment and the flags derived
// from its shape.
//
// Sibling links, as the derivation reads them (c the node's next link, w the
// next-word link of its rightmost leaf):
//
//   both immediate, c >= 12:  w <= 3 makes c = 4w (0 or 4: adjacent order
//                             settled), w = 4 turns "different branches" into
//                             "before or after"
//   both immediate, c < 12:   c = 8 with w = 0 becomes 0; 0 and 4 settle order
//   an ancestor link:         w <= 3 makes c = 16 (different branches)
#include "query/fragment_prep.h"

#include "core/abstree.h"
#include "core/proposition.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/label_pattern.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

// Brings a fragment into the settled form used for searching, working on a copy so that the
// caller's tree stays as it was. CopyFragmentForSearch first chains the leaf words, because the
// sibling links are later tightened by following that chain. It then derives the flags from the
// root downwards, expanding, simplifying and normalising each node's logic on the way, and
// finishes with the first and last conditions of the words. The ignored pair is a separate walk,
// whose visitor takes its value from the global below.
std::uint8_t DefaultIgnoredBits = 0;

namespace {

std::uint8_t parent_link(const NodeSpec* spec) { return spec->linkByte & LinkParentMask; }

void set_parent_link(NodeSpec* spec, std::uint8_t link)
{
    spec->linkByte = static_cast<std::uint8_t>((spec->linkByte & ~LinkParentMask) | link);
}

// The other bits of the link byte are kept. The link must already lie within LinkNextMask, since
// it is not masked here.
void set_next_link(NodeSpec* spec, std::uint8_t link)
{
    spec->linkByte = static_cast<std::uint8_t>((spec->linkByte & ~LinkNextMask) | link);
}

// The next-word link of the node's rightmost leaf; 4 (unknown) without a specification.
std::uint8_t rightmost_word_link(TreeNode* node)
{
    const TreeNode* leaf = node->LastLeaf();
    return leaf->spec ? leaf->spec->wordByte & WordNextMask : WordNextUnknown;
}

// The two nodes are neighbours in their parent's order: the first is not the
// last child and the second not the first.
void settle_sibling_order(NodeSpec* first, NodeSpec* second)
{
    // Each condition is set and its opposite cleared, so that a node never asks to be both last
    // and not last, or first and not first.
    first->structureByte = static_cast<std::uint8_t>((first->structureByte | StructNotLast) & ~StructLast);
    second->structureByte =
        static_cast<std::uint8_t>((second->structureByte | StructNotFirst) & ~StructFirst);
}

// Works on both neighbours: besides the node's own link it may change the sibling's parent link
// and its first-child conditions. `c` and `w` are read once at the start, so the branches judge
// the links as they stood on entry.
void derive_sibling_links(TreeNode* node, NodeSpec* spec, NodeSpec* sibling)
{
    const std::uint8_t c = spec->linkByte & LinkNextMask;
    const std::uint8_t w = rightmost_word_link(node);
    // With a link up to "before or after", one immediate parent link makes both immediate. The
    // ancestor branch below is therefore reached with such a link only when neither node had an
    // immediate parent link.
    if (c <= LinkNextEither && (parent_link(spec) == 0 || parent_link(sibling) == 0)) {
        set_parent_link(spec, 0);
        set_parent_link(sibling, 0);
    }
    bool ordered = false;
    if (parent_link(spec) == LinkParentAncestor || parent_link(sibling) == LinkParentAncestor) {
        if (w <= 3)
            set_next_link(spec, LinkNextBranches);
        else if (c <= LinkNextAfter)
            ordered = true;
    } else if (c >= LinkNextEither) {
        if (w <= 3) {
            // Word links 0 to 3 map onto next links 0, 4, 8 and 12. So w = 1 gives 4, which
            // settles the order, while w = 2 gives 8, which leaves open which node comes first.
            const auto link = static_cast<std::uint8_t>(4 * w);
            set_next_link(spec, link);
            ordered = link <= LinkNextAfter;
        } else if (c == LinkNextBranches) {
            set_next_link(spec, LinkNextEither);
        }
    } else if (c == LinkNextAdjacent) {
        if (w == 0) {
            set_next_link(spec, 0);
            ordered = true;
        }
    } else {
        ordered = true; // 0 or 4
    }
    if (ordered)
        settle_sibling_order(spec, sibling);
    // Comes last because it reads the next link that the branches above have just written.
    TightenNextLinkByWords(node);
}

} // namespace

TreeNode* CopyFragmentForSearch(const TreeNode* fragment)
{
    if (!fragment)
        return nullptr;
    TreeNode* copy = TreeNode::NewCleared();
    if (!copy)
        return nullptr;
    copy->CopySubtree(fragment, nullptr);
    WordRecord* last = nullptr;
    // The chain must exist before the flags are derived: TightenNextLinkByWords compares the word
    // after a node's last leaf with the sibling's first leaf.
    WordRecord* first = copy->LinkLeafWords(last);
    if (first)
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    DeriveNodeLinkFlags(copy);
    for (TreeNode* child = copy->firstChild; child; child = child->nextSibling)
        DeriveLinkFlagsRecursive(child);
    // Runs after the sibling links, over the whole copy, and changes only word bytes. It keeps the
    // next-word links of the leaves and adds the conditions that follow from them.
    DeriveWordLinks(copy);
    return copy;
}

void DeriveNodeLinkFlags(TreeNode* node)
{
    NodeSpec* spec = node->spec;
    if (!spec)
        return;
    if (node->parent) {
        // A node with a parent inside the fragment cannot be the root of a corpus tree, so a root
        // condition on it is replaced by its opposite.
        spec->structureByte = static_cast<std::uint8_t>((spec->structureByte | StructNotRoot) & ~StructRoot);
        // Without a sibling that has a specification there is nothing for the link to relate to,
        // so it becomes unknown.
        if (node->nextSibling && node->nextSibling->spec)
            derive_sibling_links(node, spec, node->nextSibling->spec);
        else
            set_next_link(spec, LinkNextUnknown);
    } else {
        // A node required to be the root has no siblings, so conditions on its place among them
        // are dropped.
        if (spec->structureByte & StructRoot)
            spec->structureByte &=
                static_cast<std::uint8_t>(~(StructFirst | StructNotFirst | StructLast | StructNotLast));
        // Link codes say nothing at the top of a fragment; only the focus and origin marks survive
        // the reset.
        spec->linkByte =
            static_cast<std::uint8_t>(LinkReset | (spec->linkByte & (LinkSecondFocus | LinkOrigin)));
    }
    if (node->firstChild) {
        spec->structureByte = static_cast<std::uint8_t>((spec->structureByte | StructNotLeaf) & ~StructLeaf);
        // The next-word link belongs to leaves, so a node with children is set to unknown.
        spec->wordByte = WordNextUnknown;
    }
    // The order matters: the sets become alternatives first, so that simplifying and normalising
    // work on the expanded logic. SimplifyNodeLogic may store a new root, which is why
    // `spec->logic` is read again below.
    ExpandNodeLogicSets(node);
    SimplifyNodeLogic(node);
    NormaliseNodeLogic(spec);
    // Patterns that name no category get an open category position, the form
    // both the matcher and the index lookups read.
    if (spec->logic) {
        TreeSlotsSaver saved;
        ABSTREE::ForEach(spec->logic, PrepareForIndexVisitor);
    }
}

// Parents come before children and siblings go left to right. A middle child thus gets "not first"
// during its left neighbour's turn and "not last" during its own.
void DeriveLinkFlagsRecursive(TreeNode* node)
{
    DeriveNodeLinkFlags(node);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        DeriveLinkFlagsRecursive(child);
}

void TightenNextLinkByWords(TreeNode* node)
{
    NodeSpec* spec = node->spec;
    TreeNode* sibling = node->nextSibling;
    if (!spec || !sibling)
        return;
    const std::uint8_t c = spec->linkByte & LinkNextMask;
    // "Different branches" and unknown lie above this limit and are left alone.
    if (c > LinkNextEither)
        return;
    const WordRecord* word = node->LastLeaf()->word;
    // The two words must be direct neighbours in the chain; otherwise the word link says nothing
    // about this sibling.
    if (!word || !word->next || word->next->leaf != sibling->FirstLeaf())
        return;
    const std::uint8_t w = rightmost_word_link(node);
    // Word link 0 makes the siblings immediate neighbours. Word link 1 fixes only the order, so it
    // turns 8 or 12 into 4 but leaves a link of 0, which is already tighter.
    if (w == 0)
        set_next_link(spec, 0);
    else if (w == 1 && (c == LinkNextAdjacent || c == LinkNextEither))
        set_next_link(spec, LinkNextAfter);
}

void DeriveWordLinks(TreeNode* node)
{
    NodeSpec* spec = node->spec;
    if (node->word) {
        const WordRecord* next = node->word->next;
        if (!spec || !next || !next->leaf)
            return;
        // Links above 1 do not say which word comes first. With link 1 between two leaves, the
        // left one becomes "not last" and the right one "not first"; with link 2 neither changes.
        if ((spec->wordByte & WordNextMask) > 1)
            return;
        spec->wordByte = static_cast<std::uint8_t>((spec->wordByte | WordNotLast) & ~WordLast);
        if (NodeSpec* nextSpec = next->leaf->spec)
            nextSpec->wordByte = static_cast<std::uint8_t>((nextSpec->wordByte | WordNotFirst) & ~WordFirst);
        return;
    }
    if (spec)
        spec->wordByte = WordNextUnknown;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        DeriveWordLinks(child);
}

void ApplyDefaultIgnoredBits(TreeNode* node)
{
    NodeSpec* spec = node->spec;
    // An explicit choice on the node wins over the default.
    if (!spec || spec->optionByte & (OptionIgnored | OptionNotIgnored))
        return;
    const bool leafRequired = spec->structureByte & StructLeaf;
    // A fragment root never qualifies through this test, only by being required to be a leaf.
    const bool rootNotRequired = node->parent && !(spec->structureByte & StructRoot);
    // Masked to the pair, so that other bits in the global cannot reach the option byte.
    if (leafRequired || rootNotRequired)
        spec->optionByte |= DefaultIgnoredBits & (OptionIgnored | OptionNotIgnored);
}

void ApplyDefaultIgnoredBitsToFragment(TreeNode* fragment, std::uint8_t bits)
{
    if (!fragment)
        return;
    // The visitor receives only the node, so the pair travels through the global, which keeps this
    // value after the walk.
    DefaultIgnoredBits = bits;
    fragment->ForEachWith(ApplyDefaultIgnoredBits);
}

void SimplifyNodeLogic(TreeNode* node)
{
    NodeSpec* spec = node->spec;
    if (!spec || !spec->logic)
        return;
    // Simplify answers the root of the simplified logic, so pointers taken from `spec->logic`
    // before this call must not be used afterwards.
    spec->logic = static_cast<WILD_PROP*>(PROPOSITION::Simplify(spec->logic));
}

void ExpandNodeLogicSets(TreeNode* node)
{
    NodeSpec* spec = node->spec;
    if (!spec || !spec->logic)
        return;
    ExpandSetsToAlternatives(spec->logic, NodeLeafMode(spec), false);
}

void ConvertFragmentLogicPatterns(TreeNode* node, bool recursive)
{
    ConvertNodeLogicPatterns(node->spec);
    if (!recursive)
        return;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        ConvertFragmentLogicPatterns(child, true);
}
