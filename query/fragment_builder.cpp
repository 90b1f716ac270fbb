// fragment_builder.cpp: the first fragment builder, over a run of selected
// siblings: copy, group, prune, chop and hedge; and what both builders share.
#include "query/fragment_builder.h"

#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_chain.h"
#include "corpus/word_record.h"
#include "query/fragment_words.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <limits>

// The initial values of these six repeat what SetDefaultWizardOptions assigns, so a change of a
// default belongs in both places.
std::uint32_t WizardBase = 1;
std::uint32_t WizardTreeLinks = 0;
std::uint32_t WizardTextLinks = 0;
std::uint32_t WizardMatchFlags = 0;
float WizardChopRows = std::numeric_limits<float>::max();
float WizardTrimRows = std::numeric_limits<float>::max();

FragmentPassState FragmentPass;

namespace {

// The largest float stands for no limit. MakeFragmentFromTree tests the chop option for equality
// with it, so the value must be stored exactly.
constexpr float kNoLimit = std::numeric_limits<float>::max();

// The walk starts behind the first node, so the first node itself answers false. Without this test
// a stray last node would let append_run_copies run on to the end of the sibling chain.
bool is_later_sibling(const TreeNode* first, const TreeNode* last)
{
    for (const TreeNode* node = first->nextSibling; node; node = node->nextSibling)
        if (node == last)
            return true;
    return false;
}

// A fragment copy of a tree node and its subtree, marked as made by the
// builder and as the match origin.
TreeNode* copy_selected_node(const TreeNode* source, TreeNode* parent)
{
    TreeNode* copy = TreeNode::NewCleared();
    if (!copy)
        return nullptr;
    copy->InitFragmentFromNode(source, parent, WizardFlags, 0);
    // Without a spec the link byte below could not be set, so a copy that has none is thrown away
    // and the caller sees a failed copy.
    if (!copy->spec) {
        TreeNode::DeleteTree(copy);
        return nullptr;
    }
    // A plain assignment: whatever parent and next link the initialisation gave this top node is
    // replaced. The nodes below it keep theirs.
    copy->spec->linkByte = LinkReset | LinkOrigin;
    return copy;
}

// The copies of the run after the first node, appended under the new root.
void append_run_copies(TreeNode* root, const TreeNode* first, const TreeNode* last)
{
    // The root must already hold the copy of the first node, since the new copies are chained on
    // behind it.
    TreeNode* previous = root->firstChild;
    for (const TreeNode* source = first->nextSibling; source; source = source->nextSibling) {
        // Ignored nodes of the run are passed over here. The first node was copied without this
        // test, so the prune pass has to drop it if it is ignored.
        if (source->ignored < 1 || (WizardFlags & WizardKeepIgnored)) {
            TreeNode* copy = copy_selected_node(source, root);
            // A failed copy ends the run, and the siblings already appended stay as a consistent
            // shorter run.
            if (!copy)
                break;
            previous->nextSibling = copy;
            previous = copy;
            ++root->childCount;
        }
        // Tested after the copying, so the last node belongs to the run, and the walk also stops
        // there when that node was ignored.
        if (source == last)
            break;
    }
}

// The field through which the node is reached from its parent; none for a root.
TreeNode** link_field_of(TreeNode* node)
{
    if (!node->parent)
        return nullptr;
    TreeNode** field = &node->parent->firstChild;
    while (*field && *field != node)
        field = &(*field)->nextSibling;
    return *field ? field : nullptr;
}

bool is_ditto_copy(const TreeNode* node)
{
    // The node named as head of its own record is not a copy. Only a node whose record names
    // another head counts, so one part of a ditto survives the pruning.
    const LinkRecord* record = node->LinkRecord();
    return record && record->head && record->head != node;
}

// Visits the children through their link fields, each visit answering the
// node to visit after it (a removed child's next sibling, a cut-out child's
// first lifted child).
template <class Visit>
void visit_children(TreeNode* node, Visit visit)
{
    // The field moves on only while it still holds the visited child. With children A, B, C and B
    // pruned, the field in A already points to C after the visit, so it stays where it is and C is
    // reached through it.
    TreeNode** field = &node->firstChild;
    for (TreeNode* child = *field; child;) {
        // Set again before each visit, because a nested call for the child's own children leaves
        // another field here.
        FragmentPass.linkField = field;
        TreeNode* next = visit(child);
        if (*field == child)
            field = &child->nextSibling;
        child = next;
    }
}

void delete_children(TreeNode* node)
{
    // Each child is taken off the chain before it is destroyed, as DeleteFragmentSubtree requires.
    while (TreeNode* child = node->firstChild) {
        node->firstChild = child->nextSibling;
        DeleteFragmentSubtree(child);
    }
    node->childCount = 0;
}

} // namespace

void SetDefaultWizardOptions()
{
    WizardBase = 1;
    WizardTreeLinks = 0;
    WizardTextLinks = 0;
    WizardMatchFlags = 0;
    WizardChopRows = kNoLimit;
    WizardTrimRows = kNoLimit;
}

void AddFragmentLinkBits(TreeNode* node, std::uint8_t bits)
{
    if (!node || !node->spec)
        return;
    // Bits are or-ed, so two links can combine into a third: 4 with 8 gives 12. A stored 8 with 16
    // gives 24, which is above the limit and becomes 20. The bits outside the next-link mask are
    // kept.
    std::uint8_t byte = node->spec->linkByte | bits;
    // Or-ed flags can make 24 or 28, which name no next link: not tested.
    if ((byte & LinkNextMask) > LinkNextUnknown)
        byte = static_cast<std::uint8_t>((byte & ~LinkNextMask) | LinkNextUnknown);
    node->spec->linkByte = byte;
}

WordRecord* ChainFragmentWords(TreeNode* root)
{
    // LinkLeafWords hands back the last word through this variable. Both ends are then cleared so
    // that a walk along the chain stops inside the fragment. Call it again after leaves have been
    // removed or lifted.
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    if (first)
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    return first;
}

void DeleteFragmentSubtree(TreeNode* node)
{
    if (!node)
        return;
    // The words leave the fragment's word chain with their leaves.
    for (TreeNode* child = node->firstChild; child;) {
        // Read before the recursion frees the child.
        TreeNode* next = child->nextSibling;
        DeleteFragmentSubtree(child);
        child = next;
    }
    // The children are gone by now, so the node must not still point to them when it is destroyed.
    node->firstChild = nullptr;
    node->childCount = 0;
    if (WordRecord* word = node->word) {
        UnlinkWord(word);
        word->next = word->previous = nullptr;
    }
    node->DestroyAndFree();
}

void FreeFragmentTextLists(TreeNode* node)
{
    TreeNode::FreeTextLists(node);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        FreeFragmentTextLists(child);
}

// The tests run from ignored to skipped to ditto, and a node already marked for dropping misses
// the later ones. The skipped test changes the category list, so a kept node goes on with the
// shortened list. A dropped node takes its whole subtree with it.
TreeNode* PruneFragmentNode(TreeNode* node, bool& removed)
{
    removed = false;
    WILD_PROP* logic = node->spec ? node->spec->logic : nullptr;
    bool drop = FragmentPass.excludeIgnored && node->ignored >= 1;
    // Only a list that held categories and lost them all means word-less
    // material; a list left out by the options says nothing of the node.
    if (!drop && FragmentPass.excludeSkipped && logic && logic->categories) {
        drop = RemoveNonWordCategories(logic);
        // The list may have been shortened just above, so the flags describing the lists are
        // brought into line even if the node is kept.
        UpdateListFlags(logic);
    }
    if (!drop && FragmentPass.excludeDitto && is_ditto_copy(node))
        drop = true;
    if (drop) {
        TreeNode* next = node->nextSibling;
        // The recorded field is used only if it really leads to this node; otherwise the parent's
        // chain is searched. For the root the field is FragmentPass.root, so dropping the root
        // puts its next sibling, or null, there.
        TreeNode** field = FragmentPass.linkField;
        if (!field || *field != node)
            field = link_field_of(node);
        if (field)
            *field = next;
        if (node->parent)
            --node->parent->childCount;
        // Cut before the node is destroyed, so that the surviving siblings are no longer reachable
        // from it.
        node->nextSibling = nullptr;
        DeleteFragmentSubtree(node);
        removed = true;
        return next;
    }
    node->ignored = 0;
    // Classes are free already where the logic has no combination set; a
    // set of every combination made here would read back as no set.
    if (logic && logic->combinationSet) {
        SetCombinationClass(logic, 1, 2);
        // Ditto and discontinuity are freed only where the record shows a position or
        // discontinuity other than 0. The record must therefore be read before it is released
        // below.
        if (const LinkRecord* record = node->LinkRecord()) {
            if (record->position != 0)
                SetCombinationClass(logic, 3, 2);
            if (record->discontinuity != 0)
                SetCombinationClass(logic, 4, 2);
        }
    }
    TreeNode::FreeLinkRecord(node);
    return nullptr;
}

TreeNode* ChopFragmentNode(TreeNode* node, int depth)
{
    bool removed = false;
    TreeNode* next = PruneFragmentNode(node, removed);
    if (removed)
        return next;
    AddFragmentLinkBits(node, FragmentPass.treeLinks);
    const std::uint32_t mode = FragmentPass.mode;
    // The root has depth 0 and the limit is WizardChopRows + 1. With 2 rows the limit is 3: nodes
    // at depths 0 to 2 pass the chop on, and a node at depth 3 stays while its children are
    // deleted in mode 1 or hedged in mode 3. The comparison is for equality, so a limit that is
    // not a whole number never matches.
    if ((mode == 1 || mode == 3) && static_cast<float>(depth) != FragmentPass.chopLimit)
        visit_children(node, [depth](TreeNode* child) { return ChopFragmentNode(child, depth + 1); });
    else if (mode & 2)
        visit_children(node, HedgeFragmentNode);
    else
        delete_children(node);
    return node->nextSibling;
}

TreeNode* HedgeFragmentNode(TreeNode* node)
{
    bool removed = false;
    TreeNode* next = PruneFragmentNode(node, removed);
    if (removed)
        return next;
    // The number was filled in by SetMinLeafDepth before the pass. With a limit of 1, a node
    // numbered 1 stays and one numbered 2 is cut out.
    if (static_cast<float>(node->number) <= FragmentPass.hedgeLimit) {
        // What stood between this node and its previous sibling may be gone, so that sibling's
        // next link is loosened. A sibling already tied as a descendant is left alone.
        TreeNode* before = node->PrevSibling();
        if (before && before->spec && !(before->spec->linkByte & LinkParentAncestor))
            AddFragmentLinkBits(before, LinkNextAfter | LinkNextBranches);
        visit_children(node, HedgeFragmentNode);
        return node->nextSibling;
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        AddFragmentLinkBits(child, LinkParentAncestor | LinkNextAfter | LinkNextBranches);
    TreeNode* first = node->firstChild;
    // Both neighbours are noted before the lifting rearranges the chain.
    TreeNode* after = node->nextSibling;
    // If the node cannot be removed it stays in place, and the pass goes on behind it without
    // visiting its children.
    if (!node->RemoveLiftingChildren())
        return after;
    // The children now belong to the parent. Left linked here, they would be destroyed together
    // with the node.
    node->firstChild = nullptr;
    node->nextSibling = nullptr;
    DeleteFragmentSubtree(node);
    // The first lifted child is visited next, so the lifted children are measured against the
    // limit too and may be cut out in their turn.
    return first ? first : after;
}

void MakeTextOnlyFragment(TreeNode* root)
{
    if (!root || !root->spec)
        return;
    root->ClearLabel(false);
    root->spec->structureByte = StructRoot;
    root->spec->linkByte &= static_cast<std::uint8_t>(~(LinkSecondFocus | LinkOrigin));
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling) {
        if (!child->spec)
            continue;
        std::uint8_t& byte = child->spec->linkByte;
        // Clearing bit 2 and setting the ancestor bit leaves the parent link at exactly 1,
        // whatever it was before.
        byte = static_cast<std::uint8_t>((byte & ~(2 | LinkSecondFocus)) | LinkParentAncestor | LinkOrigin);
        byte = static_cast<std::uint8_t>((byte & ~LinkNextAdjacent) | LinkNextAfter | LinkNextBranches);
    }
}

TreeNode* MakeFragmentFromTree(const TreeNode* first, const TreeNode* last)
{
    if (!first)
        return nullptr;
    if (last && last != first && !is_later_sibling(first, last))
        last = nullptr;
    TreeNode* copy = copy_selected_node(first, nullptr);
    if (!copy)
        return nullptr;
    TreeNode* root = copy;
    // Without the group option or text base, only the first node is copied, even if a run was
    // given.
    if (last && last != first && ((WizardMatchFlags & WizardPruneGroup) || WizardBase == 2)) {
        root = TreeNode::NewCleared();
        if (!root) {
            TreeNode::DeleteTree(copy);
            return nullptr;
        }
        root->ParseFragmentLine("", true);
        root->firstChild = copy;
        root->childCount = 1;
        copy->parent = root;
        append_run_copies(root, first, last);
    }
    // The words are chained first because the two linking steps below start from the first word.
    WordRecord* firstWord = ChainFragmentWords(root);
    root->RebuildDittoChains();
    LinkWordsByDiscontinuity(firstWord);
    ChainLinkedWords(firstWord);
    FreeFragmentTextLists(root);

    FragmentPass = FragmentPassState{};
    FragmentPass.excludeIgnored = !(WizardFlags & WizardKeepIgnored);
    FragmentPass.excludeSkipped = !(WizardMatchFlags & WizardPruneKeepSkipped);
    FragmentPass.excludeDitto = !(WizardMatchFlags & WizardPruneKeepDitto);
    FragmentPass.treeLinks = static_cast<std::uint8_t>(WizardTreeLinks & 31);
    // The limit is one above the option because the pass compares it with depths counted from 0 at
    // the root. The no-limit value is passed on unchanged.
    FragmentPass.chopLimit = WizardChopRows == kNoLimit ? kNoLimit : WizardChopRows + 1;
    FragmentPass.hedgeLimit = WizardTrimRows;
    FragmentPass.mode = WizardBase;
    FragmentPass.root = root;
    // Lets the prune step unlink the root like any other node. The state is global, so two passes
    // cannot be interleaved.
    FragmentPass.linkField = &FragmentPass.root;
    root->SetMinLeafDepth();

    ChopFragmentNode(root, 0);
    // Read back from the state, since pruning may have replaced the root.
    root = FragmentPass.root;
    FragmentPass.linkField = nullptr;
    if (!root)
        return nullptr;
    root->ClearNumbers(); // the pass's depths; a fragment file would keep them
    // The pass may have removed leaves and their words, so the chain is built anew and the old
    // first word must not be used.
    firstWord = ChainFragmentWords(root);
    if (WizardBase & 2)
        SetWordLinkKinds(firstWord, static_cast<std::uint8_t>(WizardTextLinks));
    if (WizardBase == 2)
        MakeTextOnlyFragment(root);
    return root;
}
