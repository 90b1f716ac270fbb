// fragment_builder_v2.cpp: the second fragment builder (version II), over the
// whole tree: the nodes the tree window selected are kept, unselected leaves
// and inner nodes go, and the links around them are relaxed.
#include "query/fragment_builder.h"

#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_record.h"
#include "query/fragment_order.h"
#include "query/fragment_words.h"
#include "query/node_shape.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

namespace {

// The low two bits of the link byte hold the parent link, and the next link lies above them.
constexpr std::uint8_t kParentLinkBits = 3;

// The second-focus bit carries the window's selection through all the steps here. It may be
// cleared only when the last of them is done.
bool is_selected(const TreeNode* node) { return node->spec && (node->spec->linkByte & LinkSecondFocus); }

bool subtree_has_selection(const TreeNode* node)
{
    if (is_selected(node))
        return true;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (subtree_has_selection(child))
            return true;
    return false;
}

// Earlier siblings are not looked at: the question is whether anything selected lies in this node,
// below it, or in the siblings to its right.
bool selection_at_or_after(const TreeNode* node)
{
    for (const TreeNode* sibling = node; sibling; sibling = sibling->nextSibling)
        if (subtree_has_selection(sibling))
            return true;
    return false;
}

void set_parent_link_ancestor(TreeNode* node)
{
    // Both parent bits are cleared first, so the new link replaces the old one instead of
    // combining with it.
    if (node->spec)
        node->spec->linkByte =
            static_cast<std::uint8_t>((node->spec->linkByte & ~kParentLinkBits) | LinkParentAncestor);
}

// Replaces the next link, where AddFragmentLinkBits would or into it. A null node is accepted
// because callers pass a previous sibling or last child that may not exist.
void set_next_link(TreeNode* node, std::uint8_t link)
{
    if (node && node->spec)
        node->spec->linkByte = static_cast<std::uint8_t>((node->spec->linkByte & ~LinkNextMask) | link);
}

void set_next_word_link(TreeNode* node, std::uint8_t link)
{
    if (node && node->spec)
        node->spec->wordByte = static_cast<std::uint8_t>((node->spec->wordByte & ~WordNextMask) | link);
}

// Takes the leaf out of its parent (a parent left without children takes
// over its word) and destroys it.
void remove_unselected_leaf(TreeNode* node)
{
    int flag = 0;
    // When RemoveLeaf succeeds, the word has left the chain but may still point at its old
    // neighbours. Clearing both pointers keeps the later unlinking in DeleteFragmentSubtree from
    // touching them.
    if (node->RemoveLeaf(flag)) {
        if (WordRecord* word = node->word)
            word->next = word->previous = nullptr; // already out of the chain
    } else if (!node->Detach()) {
        // Neither way of taking the node out worked, so it stays in the tree and must not be
        // destroyed.
        return;
    }
    node->nextSibling = nullptr;
    DeleteFragmentSubtree(node);
}

} // namespace

// The shape and word bits are computed from the surrounding nodes, so this has to run while the
// copied tree is still complete.
void MarkShapeFlags(TreeNode* node, std::uint32_t options)
{
    if (is_selected(node)) {
        if (options & WizardMarkEdges)
            node->spec->structureByte = ComputeNodeShapeFlags(node, (options & WizardKeepIgnored) != 0,
                                                              (options & WizardLooseLeaf) != 0);
        if ((options & WizardMarkEnds) && node->word)
            node->spec->wordByte = GetWordLinkBits(node->word, (options & WizardKeepIgnored) ? 1 : 0);
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        MarkShapeFlags(child, options);
}

int PruneUnselectedLeaves(TreeNode* node, std::uint32_t options, int searchOptions)
{
    // Children go first, and the next sibling is noted because the child may be destroyed. A node
    // that loses all its children this way is then treated as a leaf itself.
    for (TreeNode* child = node->firstChild; child;) {
        TreeNode* next = child->nextSibling;
        PruneUnselectedLeaves(child, options, searchOptions);
        child = next;
    }
    NodeSpec* spec = node->spec;
    if (!spec)
        return 0;
    if (is_selected(node)) {
        spec->linkByte |= LinkReset;
        // Only a word with non-empty text marks the node as a leaf. The opposite bit is cleared so
        // that the pair never asks for both.
        if (node->word && node->word->text && *node->word->text && !(options & WizardLooseLeaf))
            spec->structureByte =
                static_cast<std::uint8_t>((spec->structureByte | StructLeaf) & ~StructNotLeaf);
        const LinkRecord* record = node->LinkRecord();
        if (record && (record->position != 0 || record->discontinuity != 0)) {
            // The chain itself is not part of the fragment; its parts keep
            // the ditto and discontinuity classes of their labels.
            if (!(options & WizardLeaveOutFeatures) && spec->logic) {
                SetCombinationClass(spec->logic, 3, 1);
                if (record->discontinuity != 0)
                    SetCombinationClass(spec->logic, 4, 1);
            }
            // Released after its position and discontinuity have been read above.
            TreeNode::FreeLinkRecord(node);
        }
        node->ignored = 0;
        return 1;
    }
    if (!node->parent)
        spec->structureByte = static_cast<std::uint8_t>((spec->structureByte | StructRoot) & ~StructNotRoot);
    // An unselected node that still has children only loses its label here. Cutting it out is left
    // to CollapseUnselectedNodes.
    if (node->firstChild) {
        node->ClearLabel(false);
        return 0;
    }
    // Emptied before the removal, since a parent left without children takes over the word and
    // must not inherit unselected text.
    if (node->word)
        SetWordText(node->word, nullptr, false);
    if (!node->parent)
        return 0;
    // The place-holder choice applies only to a leaf with a previous sibling. A first child goes
    // on to the plain removal below.
    TreeNode* before = node->PrevSibling();
    if (before && (options & WizardImmediateTree)) {
        // Material the search leaves out goes; what it searches stays as an
        // empty place holder. The material is the low two bits of the search
        // options: the skip, case and accent bits say nothing of it.
        const int material = searchOptions & 3;
        // With material 3 each such leaf stays as a place holder. With 2 the ignored ones stay and
        // the others go; with 0 or 1 it is the other way round.
        if (material == 3 || (node->ignored >= 1) == (material == 2)) {
            node->ClearLabel(false);
            node->ignored = 0;
        } else {
            remove_unselected_leaf(node);
        }
        return 0;
    }
    // The removed leaf leaves a gap, so the previous sibling need only come somewhere before what
    // follows.
    if (before)
        set_next_link(before, LinkNextAfter);
    // Done while the node still has its parent. If the parent ends up as a leaf with the word, its
    // next-word link is 1 for ordered text and unknown otherwise.
    set_next_word_link(node->parent, (options & WizardOrderedText) ? 1 : WordNextUnknown);
    remove_unselected_leaf(node);
    return 0;
}

void CollapseUnselectedNodes(TreeNode* node, bool immediate)
{
    // Works from the bottom up, so children lifted out of a node have been dealt with already and
    // need no second visit.
    for (TreeNode* child = node->firstChild; child;) {
        TreeNode* next = child->nextSibling;
        CollapseUnselectedNodes(child, immediate);
        child = next;
    }
    // The root is never cut out here; DescendToSelection deals with an unselected one.
    if (!node->parent || is_selected(node))
        return;
    if (immediate && selection_at_or_after(node))
        return;
    // The links are loosened before the lifting, while the node's children, last child and
    // previous sibling can still be found from it.
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        set_parent_link_ancestor(child);
    set_next_link(node->LastChild(), LinkNextBranches);
    set_next_link(node->PrevSibling(), LinkNextBranches);
    if (NodeSpec* parentSpec = node->parent->spec)
        parentSpec->wordByte = static_cast<std::uint8_t>((parentSpec->wordByte & ~3) | WordNextUnknown);
    if (!node->RemoveLiftingChildren())
        return;
    // The lifted children belong to the parent now, so they are cut off before the emptied node is
    // destroyed.
    node->firstChild = nullptr;
    node->nextSibling = nullptr;
    DeleteFragmentSubtree(node);
}

TreeNode* DescendToSelection(TreeNode* root)
{
    TreeNode* current = root;
    // Stops at a selected node, at a branching or at a childless node, so an unselected root can
    // still be the answer.
    while (current && !is_selected(current) && current->childCount == 1 && current->firstChild) {
        TreeNode* child = current->firstChild;
        // The child is cut loose in both directions first, so that only the old root is destroyed
        // and the child becomes a root of its own.
        current->firstChild = nullptr;
        current->childCount = 0;
        child->parent = nullptr;
        DeleteFragmentSubtree(current);
        current = child;
    }
    if (!current)
        return nullptr;
    // An unselected root that branches stands for no chosen node, so its children are tied to it
    // as descendants only.
    if (!is_selected(current) && current->childCount >= 2)
        for (TreeNode* child = current->firstChild; child; child = child->nextSibling)
            set_parent_link_ancestor(child);
    for (TreeNode* child = current->firstChild; child; child = child->nextSibling)
        if (child->spec)
            child->spec->linkByte |= LinkOrigin;
    return current;
}

TreeNode* MakeFragmentFromTreeV2(const TreeNode* source)
{
    if (!source)
        return nullptr;
    // Worked on as a local copy, so the wizard's own flags stay as they were.
    std::uint32_t options = WizardFlags;
    // With 0, 1 or 2 in the low two bits ignored nodes are kept whatever the wizard said; with 3
    // its own flag decides.
    if ((IgnoreOptions & 3) < 3)
        options |= WizardKeepIgnored;
    TreeNode* root = TreeNode::NewCleared();
    if (!root)
        return nullptr;
    root->InitFragmentFromNode(source, nullptr, options, static_cast<std::uint32_t>(NewQueryOptionWord()));
    if (!root->spec) {
        TreeNode::DeleteTree(root);
        return nullptr;
    }
    WordRecord* firstWord = ChainFragmentWords(root);
    for (WordRecord* word = firstWord; word; word = word->next) {
        word->flags = WordDistanceMask;
        word->colour = 0;
        word->mixCount = 0;
    }
    SetWordLinkKindsFromOptions(firstWord, options);
    // True for options from 0x200 up. The keep-ignored bit, 0x800, is among them, so setting it
    // above also leads here.
    if (options & ~0x1FFu)
        MarkShapeFlags(root, options);
    // The order matters: pruning leaves turns emptied parents into leaves, collapsing then removes
    // unselected inner nodes, and the descent needs the final child counts.
    PruneUnselectedLeaves(root, options, NewQueryOptionWord());
    CollapseUnselectedNodes(root, (options & WizardImmediateTree) != 0);
    root = DescendToSelection(root);
    if (!root)
        return nullptr;
    // The selection marks are dropped only now, because the three steps above read them.
    ClearLinkBitsInSubtree(root, LinkSecondFocus);
    FreeFragmentTextLists(root);
    // Leaves have gone and words may have moved to their parents, so the chain from before the
    // pruning no longer fits.
    ChainFragmentWords(root);
    return root;
}
