// node_spec_logic.cpp: normalising the logic of a fragment node, the form the
// fragment editor shows and the matcher expects.
#include "core/abstree.h"
#include "core/proposition.h"
#include "query/label_pattern.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

namespace {

// Brings the logic tree of a NodeSpec to a common form in place, and tests whether it already has
// that form. NormaliseNodeLogicSets rewrites sets and simplifies, which can replace the root or
// leave no logic at all, so spec->logic must be read again afterwards. UpdateNodeLogicFlags then
// refreshes the flags of the elements, and IsNodeLogicNormal runs both on a clone and compares.
// Tree walks run while a TreeSlotsSaver is in scope.
WILD_PROP* as_wild(ABSTREE* node) { return static_cast<WILD_PROP*>(node); }

// The several-alternatives flag, then the Exact flag, of one element.
int update_flags_visitor(ABSTREE* node)
{
    WILD_PROP* element = as_wild(node);
    UpdateCompoundFlag(element);
    SetExactWhenPossible(element);
    return 0;
}

// The logic's first alternative: its first child, or the logic itself.
WILD_PROP* first_alternative(WILD_PROP* logic)
{
    return logic->firstChild ? as_wild(logic->firstChild) : logic;
}

} // namespace

// 1 for leaf, 0 for not leaf, and 2 when neither bit or both are set.
int NodeLeafMode(const NodeSpec* spec)
{
    switch (spec->structureByte & (StructLeaf | StructNotLeaf)) {
        case StructLeaf: return 1;
        case StructNotLeaf: return 0;
        default: return 2;
    }
}

void NormaliseNodeLogic(NodeSpec* spec)
{
    WILD_PROP* logic = spec ? spec->logic : nullptr;
    if (!logic)
        return;
    TreeSlotsSaver saved;
    ABSTREE::ForEach(logic, CopyConnectiveFromNextVisitor);
    // The sorting walk takes no comparator argument, so the slot has to be set before it starts.
    TreeComparatorSlot = CompareAlternativesByCategory;
    ABSTREE::ForEach(logic, SortChildrenVisitor);
    ABSTREE::ForEach(logic, PruneFullSetsVisitor);
    ABSTREE::ForEach(logic, ComplementLargeSetsVisitor);
    if (FirstSiblingWithChildren(logic->firstChild))
        PROPOSITION::WrapLeafChildren(logic);
    else
        ApplyDeMorganToAndGroup(logic);
}

void ConvertNodeLogicPatterns(NodeSpec* spec)
{
    if (!spec || !spec->logic)
        return;
    TreeSlotsSaver saved;
    ABSTREE::ForEach(spec->logic, PatternToTermListsVisitor);
}

void NormaliseNodeLogicSets(NodeSpec* spec)
{
    if (!spec || !spec->logic)
        return;
    {
        TreeSlotsSaver saved;
        ABSTREE::ForEach(spec->logic, EmptyLeafToTrueVisitor);
    }
    ExpandSetsToAlternatives(spec->logic, NodeLeafMode(spec), false);
    // The result must be stored, as the old root may no longer be the right one; null leaves the
    // spec without logic.
    spec->logic = as_wild(PROPOSITION::Simplify(spec->logic));
    if (!spec->logic)
        return;
    {
        TreeSlotsSaver saved;
        ABSTREE::ForEach(spec->logic, PruneFullSetsVisitor);
    }
    // This opens a TreeSlotsSaver of its own, after the one above has gone out of scope.
    ConvertNodeLogicPatterns(spec);
    MergeDuplicateAlternatives(spec->logic);
    ConstantToFragmentLeaf(first_alternative(spec->logic));
}

void UpdateNodeLogicFlags(NodeSpec* spec)
{
    if (!spec || !spec->logic)
        return;
    TreeSlotsSaver saved;
    ABSTREE::ForEach(spec->logic, update_flags_visitor);
}

int IsNodeLogicNormal(const NodeSpec* spec)
{
    if (!spec || !spec->logic)
        return 0;
    NodeSpec copy;
    // Of the flag bytes, the steps below read only this one, through NodeLeafMode.
    copy.structureByte = spec->structureByte;
    copy.logic = CloneNodeLogic(spec->logic);
    if (!copy.logic)
        return 0;
    NormaliseNodeLogicSets(&copy);
    UpdateNodeLogicFlags(&copy);
    // The logic is normal if the steps changed nothing; the root's negation is compared separately
    // from the trees.
    const int normal = copy.logic &&
                               (copy.logic->flags & PropNegated) == (spec->logic->flags & PropNegated) &&
                               PROPOSITION::Equals(copy.logic, const_cast<WILD_PROP*>(spec->logic))
                           ? 1
                           : 0;
    // Frees the root the steps left behind, which need not be the one cloned; the caller's tree
    // was never touched.
    DeleteNodeLogic(copy.logic);
    return normal;
}
