// tree_walks.cpp: the TreeNode walks with their callback and predicate slots,
// the fragment-node services used as walk callbacks, and the numbering passes
// of the export and the text view.
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/node_logic.h"
#include "query/node_spec.h"

#include <algorithm>

TreeNodeCallback TreeNodeCallbackSlot = nullptr;
TreeNodePredicate TreeNodePredicateSlot = nullptr;
std::uint32_t FragmentFlagMask = 0;

namespace {

// The walks take the slot's function once, when they start, so that a
// callback that starts another walk cannot change the one it runs in.
void preorder(TreeNode* node, TreeNodeCallback callback)
{
    TreeNode* child = node->firstChild; // noted before the callback may change the node
    callback(node);
    while (child) {
        TreeNode* next = child->nextSibling;
        preorder(child, callback);
        child = next;
    }
}

void postorder(TreeNode* node, TreeNodeCallback callback)
{
    for (TreeNode* child = node->firstChild; child;) {
        TreeNode* next = child->nextSibling;
        postorder(child, callback);
        child = next;
    }
    callback(node);
}

TreeNode* first_match(TreeNode* node, TreeNodePredicate predicate)
{
    if (predicate(node))
        return node;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (TreeNode* found = first_match(child, predicate))
            return found;
    return nullptr;
}

// The leaf mode of a fragment node's structure byte for the bare-logic test:
// 6 for "not a leaf", 24 for "a leaf", every bit when the leaf state is open.
int leaf_mode(std::uint8_t structure)
{
    switch (structure & (StructLeaf | StructNotLeaf)) {
        case StructNotLeaf: return 6;
        case StructLeaf: return 24;
        default: return ~0;
    }
}

} // namespace

void TreeNode::ForEachWith(TreeNodeCallback callback)
{
    TreeNodeCallbackSlot = callback;
    ForEach();
}

void TreeNode::ForEach()
{
    if (TreeNodeCallbackSlot)
        preorder(this, TreeNodeCallbackSlot);
}

void TreeNode::ForEachPostOrder()
{
    if (TreeNodeCallbackSlot)
        postorder(this, TreeNodeCallbackSlot);
}

TreeNode* TreeNode::FindFirst()
{
    return TreeNodePredicateSlot ? first_match(this, TreeNodePredicateSlot) : nullptr;
}

bool TreeNode::HasWordSpec(TreeNode* node)
{
    if (node->word && node->word->text)
        return true;
    if (!node->spec || !node->spec->logic)
        return false;
    return !NodeLogicIsBare(node->spec->logic, leaf_mode(node->spec->structureByte));
}

bool TreeNode::HasSelectedFragmentFlags(TreeNode* node)
{
    return node->spec && (node->spec->linkByte & FragmentFlagMask) != 0;
}

void TreeNode::EnsureFragmentInfo()
{
    if (!spec)
        spec = NewNodeSpec();
}

void TreeNode::EnsureFragmentInfoCallback(TreeNode* node) { node->EnsureFragmentInfo(); }

void TreeNode::SetFragmentValue(int value)
{
    if (spec)
        spec->number = value;
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        child->SetFragmentValue(value);
}

void TreeNode::SetNegativeDepth(int depth)
{
    number = -depth;
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        child->SetNegativeDepth(depth + 1);
}

int TreeNode::NumberLeafLevels(int mode, int level)
{
    int depth = 1;
    if (number != -1) {
        number = -level;
        depth = level;
    }
    if (!firstChild)
        return -number;
    int least = 32767;
    for (TreeNode* child = firstChild; child; child = child->nextSibling) {
        int result = child->NumberLeafLevels(mode, depth == 0 ? 0 : depth + 1);
        if (result != 0)
            least = std::min(least, result);
    }
    if (mode < 2)
        return -number;
    if (least == 1) {
        // Around every marked child, its siblings count outwards: -2, -3, ...
        auto runs_into = [](TreeNode* child, int value) {
            return child->number != 0 && child->number >= value;
        };
        for (TreeNode* marked = firstChild; marked; marked = marked->nextSibling) {
            if (marked->number != -1)
                continue;
            int value = -2;
            for (TreeNode* before = marked->PrevSibling(); before; before = before->PrevSibling(), --value) {
                if (runs_into(before, value))
                    break;
                before->number = value;
            }
            value = -2;
            for (TreeNode* after = marked->nextSibling; after; after = after->nextSibling, --value) {
                if (runs_into(after, value))
                    break;
                after->number = value;
            }
        }
    }
    if (mode == 3 && least < 32767) {
        const int value = -least - 1;
        if (number == 0 || number < value)
            number = value;
    }
    return -number;
}

bool TreeNode::ClipWordRange(WordRecord*& first, WordRecord*& last)
{
    const WordRecord* f = FirstLeaf()->word;
    const WordRecord* l = LastLeaf()->word;
    if (!f || !l || !first || !last)
        return false;
    if (f->index > last->index || first->index > l->index)
        return false;
    if (f->index > first->index)
        first = const_cast<WordRecord*>(f);
    if (l->index < last->index)
        last = const_cast<WordRecord*>(l);
    return true;
}
