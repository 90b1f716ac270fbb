// cquery.cpp: the logical query node's lifetime: creation, defaults, copies
// and deletion, and the simplifier's questions that a query answers plainly.
#include "query/cquery.h"

#include "core/pool.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_record.h"
#include "query/cquery_services.h"
#include "query/fragment_order.h"

namespace {

// A deep copy of a fragment tree; none for none or when memory ran out.
TreeNode* copy_fragment_tree(const TreeNode* source)
{
    if (!source)
        return nullptr;
    TreeNode* copy = TreeNode::NewCleared();
    if (copy)
        copy->CopySubtree(source, nullptr);
    return copy;
}

// Chains the leaf words of a copied fragment and closes both ends, so that no
// walk along the chain runs into the tree it was copied from. The first word.
WordRecord* close_word_chain(TreeNode* fragment)
{
    if (!fragment)
        return nullptr;
    WordRecord* last = nullptr;
    WordRecord* first = fragment->LinkLeafWords(last);
    if (first)
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    return first;
}

// A copy of the variable of a leaf of the kind: a variable leaf's whole tree,
// a map unit's one node (its children belong to the map).
ABSTREE* copy_variable(const ABSTREE* source, std::int32_t kind)
{
    if (!source)
        return nullptr;
    ABSTREE* copy = const_cast<ABSTREE*>(source)->Create();
    if (!copy)
        return nullptr;
    copy->CopyFrom(source);
    copy->nextSibling = nullptr;
    if (kind == QueryMapUnit) {
        copy->firstChild = nullptr;
        copy->childCount = 0;
    } else {
        copy->parent = nullptr;
        if (copy->firstChild)
            ABSTREE::CloneChildren(copy);
    }
    return copy;
}

void delete_variable(ABSTREE* variable, std::int32_t kind)
{
    if (!variable)
        return;
    if (kind == QueryMapUnit)
        ABSTREE::DeleteNode(variable);
    else
        ABSTREE::DeleteTree(variable);
}

} // namespace

std::uint32_t CurrentLeafOptions()
{
    const auto word = static_cast<std::uint32_t>(NewQueryOptionWord());
    return word & (SearchMaterialMask | SearchSkipPunctuation | SearchSkipDiscourse | SearchSkipConnectives |
                   64 | 128);
}

// ---- slots 0 to 5 ----

ABSTREE* CQUERY::Create()
{
    auto* node = new CQUERY;
    if (node)
        node->Init();
    return node;
}

void CQUERY::DestroyMembers()
{
    FreeBlock(label);
    label = nullptr;
    FreeBlock(title);
    title = nullptr;
    FreeBlock(fullLabel);
    fullLabel = nullptr;
    delete_variable(variable, type);
    variable = nullptr;
    FreeOrderRecords(orderRecords);
    orderRecords = nullptr;
    FreeQueryThumbnail(thumbnail);
    thumbnail = nullptr;
    FreeLeafArrangements(arrangements);
    arrangements = nullptr;
    TreeNode::DeleteTree(searchCopy);
    searchCopy = nullptr;
    TreeNode::DeleteTree(fragment);
    fragment = nullptr;
    TreeNode::DeleteTree(workingCopy);
    workingCopy = nullptr;
    // These pointed into the working copy.
    firstWord = nullptr;
    originNode = nullptr;
    topNode = nullptr;
}

void CQUERY::Reset() { Init(); }

void CQUERY::CopyFrom(const ABSTREE* other)
{
    const auto* from = static_cast<const CQUERY*>(other);
    PROPOSITION::CopyFrom(other);
    spare = from->spare;
    height = from->height;
    boxWidth = from->boxWidth;
    optionField = from->optionField;
    rangeLow = from->rangeLow;
    rangeHigh = from->rangeHigh;
    options = from->options;
    status = from->status;
    counting = from->counting;
    row = from->row;
    labelLength = from->labelLength;
    rect = from->rect;
    labelExtent = from->labelExtent;

    // The record and the linked window belong to the node that registered or
    // linked them: a copy that kept them would release the record and unlink
    // the window a second time when it goes.
    record = nullptr;
    linkWindow = nullptr;
    title = nullptr;
    linkPane = 0;
    titleWidth = 0;
    // The element a node was made from belongs to the editor of the node it
    // was copied from, which does not know the copy and may free it.
    source = nullptr;

    // What the matcher made for the other node's working copy is not carried
    // over; the copy is prepared for matching afresh.
    orderRecords = nullptr;
    arrangements = nullptr;
    thumbnail = nullptr;
    fragmentNodes = 0;
    orderCount = 0;
    matchCount = 0;
    orderExtra = 0;
    originNode = nullptr;
    topNode = nullptr;

    fullLabel = DupString(from->fullLabel);
    fragment = copy_fragment_tree(from->fragment);
    searchCopy = copy_fragment_tree(from->searchCopy);
    close_word_chain(searchCopy);
    workingCopy = copy_fragment_tree(from->workingCopy);
    firstWord = close_word_chain(workingCopy);
    variable = copy_variable(from->variable, from->type);
}

int CQUERY::MaySortChildren() { return 1; }

// ---- slots 6 to 14 ----

int CQUERY::SameContent(PROPOSITION* other) { return Equals(static_cast<const CQUERY*>(other)); }

int CQUERY::Implies(PROPOSITION*) { return 0; }

int CQUERY::Excludes(PROPOSITION*) { return 0; }

int CQUERY::MayAbsorb(PROPOSITION* sibling)
{
    return HasNoOtherFragmentLeaf(static_cast<const CQUERY*>(sibling));
}

int CQUERY::CombineWith(PROPOSITION*, int, int* removeSelf)
{
    if (removeSelf)
        *removeSelf = 0;
    return 0;
}

int CQUERY::CoversAll() { return 0; }

PROPOSITION* CQUERY::SimplifyByComplement() { return nullptr; }

int CQUERY::AllowsRegrouping() { return 0; }

std::intptr_t CQUERY::GroupKey() { return 0; }

// ---- construction ----

void CQUERY::ClearPointerMembers()
{
    childCount = 0;
    parent = nullptr;
    firstChild = nullptr;
    nextSibling = nullptr;
    label = nullptr;
    searchCopy = nullptr;
    fragment = nullptr;
    workingCopy = nullptr;
    variable = nullptr;
    record = nullptr;
    linkWindow = nullptr;
    title = nullptr;
    fullLabel = nullptr;
    orderRecords = nullptr;
    arrangements = nullptr;
    thumbnail = nullptr;
    fragmentNodes = 0;
    firstWord = nullptr;
}

void CQUERY::Init()
{
    type = 1;
    spare = -1;
    optionField = 0;
    searchCopy = nullptr;
    fragment = nullptr;
    workingCopy = nullptr;
    variable = nullptr;
    rangeLow = NoRangeBound;
    rangeHigh = NoRangeBound;
    record = nullptr;
    linkWindow = nullptr;
    title = nullptr;
    fullLabel = nullptr;
    linkPane = 0;
    titleWidth = 0;
    options = SearchOptionsUnset;
    counting = 0;
    orderRecords = nullptr;
    arrangements = nullptr;
    thumbnail = nullptr;
    fragmentNodes = 0;
    orderCount = 0;
    matchCount = 0;
    orderExtra = 0;
    row = -1;
    labelLength = 0;
    source = nullptr;
}

CQUERY* CQUERY::CopyConstruct(const CQUERY* from)
{
    if (!from)
        return nullptr;
    auto* copy = new CQUERY;
    if (!copy)
        return nullptr;
    copy->Init();
    copy->CopyFrom(from);
    copy->parent = nullptr;
    if (copy->firstChild)
        ABSTREE::CloneChildren(copy);
    copy->nextSibling = nullptr;
    return copy;
}

void CQUERY::Delete(CQUERY* root)
{
    if (!root)
        return;
    UnregisterQueryLeaves(root, 0);
    ABSTREE::DeleteChildren(root);
    root->firstChild = nullptr;
    root->childCount = 0;
    ABSTREE::DeleteNode(root);
}

CQUERY* CQUERY::CopySimplified(const CQUERY* query)
{
    CQUERY* copy = CopyConstruct(query);
    if (!copy)
        return nullptr;
    auto* root = PROPOSITION::Simplify(copy);
    if (root)
        PROPOSITION::WrapLeafChildren(root);
    return static_cast<CQUERY*>(root);
}
