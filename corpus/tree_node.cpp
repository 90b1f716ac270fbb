// tree_node.cpp: TreeNode construction, copying and destruction, the label by
// id and by name, feature editing, the link record, and the label tests.
#include "corpus/tree_node.h"

#include "core/charlist.h"
#include "core/charset_compare.h"
#include "core/pool.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/services.h"
#include "corpus/term_lists.h"
#include "corpus/text_lists.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_record.h"
#include "query/highlight_record.h"
#include "query/node_logic.h"
#include "query/node_spec.h"

#include <cstdio>
#include <cstring>

namespace {

// The slot of the feature in the category, -1 when the category has none for it.
int slot_of_feature(const CAT* category, const EL* feature)
{
    if (!category || !feature)
        return -1;
    for (const TermCell* cell = category->features().head; cell; cell = cell->next) {
        if (cell->value == feature) {
            // The low seven bits of the cell's flag hold the slot: a flag of 130 gives slot 2. A
            // slot at or past the category's count is refused, so that callers do not write past
            // the label's slots.
            int slot = cell->flag & 127;
            return slot < category->SlotCount() ? slot : -1;
        }
    }
    return -1;
}

// The index of a pseudo-feature term in the pseudo-feature list, -1 for any other term.
int pseudo_feature_index(const EL* term)
{
    for (int i = 0; term && PseudoFeatureArray && i < PseudoFeatureCount; ++i)
        if (PseudoFeatureArray[i] == term)
            return i;
    return -1;
}

// The id of the last term of a list (the term "0"), or NoValueId before a
// grammar is loaded: an id of 0 would end the label.
std::uint32_t last_term_id(int count) { return count > 0 ? static_cast<std::uint32_t>(count) : NoValueId; }

// Looks a name up in a term index and, failing that, among the short ids and
// aliases of the list.
EL* find_term(NameIndex* index, EL* list, const char* name)
{
    if (EL* term = FindTerm<EL>(index, name))
        return term;
    return FindTermByName(list, name);
}

// Appends a plain cell (flag byte 0) for the term at the end of the list.
void append_plain_cell(TermCell*& list, EL* term)
{
    TermCell* made = NewTermCell(term);
    if (!made)
        return;
    if (TermCell* last = LastTermCell(list))
        last->next = made;
    else
        list = made;
}

// Moves every extra feature of the node that is not negated and has a free
// slot in the category into that slot. A negated feature stays among the extra
// features: in a slot it would read as the feature itself.
void place_features(TreeNode* node, const CAT* category)
{
    if (!category || !node->label)
        return;
    // The walk holds the address of the link to the current cell. Taking a cell out rewrites that
    // link, so the walk already stands on the next cell, and the head of the list needs no case of
    // its own.
    for (TermCell** link = &node->extraFeatures; *link;) {
        TermCell* cell = *link;
        int slot = (cell->flag & TermCellNegated) ? -1 : slot_of_feature(category, cell->value);
        // A second feature for a slot already filled stays an extra feature,
        // so that neither is lost.
        if (slot >= 0 && node->label[LabelFirstSlot + slot] != NoValueId)
            slot = -1;
        if (slot < 0) {
            link = &cell->next;
            continue;
        }
        // Labels store a term's number plus 1, because a 0 ends the label: term number 4 is
        // written as 5.
        node->label[LabelFirstSlot + slot] = cell->value->number + 1;
        *link = cell->next;
        delete cell;
    }
}

// A name that stands for the term "0" (null, empty, or the placeholder word).
const char* zero_name_for(const char* name, const char* placeholder)
{
    if (!name || !*name || std::strcmp(name, placeholder) == 0)
        return "0";
    return name;
}

} // namespace

// Being noexcept, this may return null, and new then gives a null pointer without running the
// constructor. Code that makes a link record therefore tests the result before using it.
void* LinkRecord::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void LinkRecord::operator delete(void* block) noexcept { FreeBlock(block); }

void* TreeNode::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void TreeNode::operator delete(void* block) noexcept { FreeBlock(block); }

TreeNode::TreeNode() { Clear(); }

// Sets the fields without freeing anything, so it suits a node that owns nothing yet. A node in
// use needs Destroy first, or its label, lists and word are lost.
void TreeNode::Clear()
{
    label = nullptr;
    extraFeatures = nullptr;
    grammarCheck = 0;
    childCount = 0;
    firstChild = nullptr;
    nextSibling = nullptr;
    parent = nullptr;
    number = 0;
    matchMask = 0;
    ignored = 0;
    word = nullptr;
    textBefore = nullptr;
    textAfter = nullptr;
    link = nullptr;
    highlight = nullptr;
    spec = nullptr;
}

TreeNode* TreeNode::NewCleared() { return new TreeNode; }

// ---------------------------------------------------------------------------
// Construction and destruction

TreeNode* TreeNode::InitFromString(const char* text, TreeNode* parentNode, int mode)
{
    Clear();
    ResetReaderWordChain();
    if (text) {
        switch (mode) {
            case NodeFromTreeLine: ParseTreeLine(text); break;
            case NodeFromCodeWithFunction: DecodeLabel(this, text, true); break;
            case NodeFromFragmentLine: ParseFragmentLine(text, true); break;
            case NodeFromFragmentLinePlain: ParseFragmentLine(text, false); break;
            case NodeFromCodeWithWords:
            case NodeFromCodeWithWordsToo: {
                DecodeLabel(this, text, false);
                TreeNode* last = nullptr;
                // Each blank starts a child, which is handed the whole rest of the string: a code
                // followed by two blank-separated words makes two children. Passing this node as
                // the parent lets the child add itself to childCount, so only the sibling chain is
                // joined here.
                for (const char* blank = std::strchr(text, ' '); blank; blank = std::strchr(blank + 1, ' ')) {
                    TreeNode* child = NewCleared();
                    if (!child)
                        break;
                    child->InitFromString(blank + 1, this, NodeFromCodeWithFunction);
                    if (last)
                        last->nextSibling = child;
                    else
                        firstChild = child;
                    last = child;
                }
                break;
            }
            case NodeFromCode: DecodeLabel(this, text, false); break;
            case NodeFromWordOnly: {
                ParseFragmentLine("", false);
                if (WordRecord* made = NewWordRecord()) {
                    InitWordFromText(made, text, this, nullptr);
                    word = made;
                }
                if (spec)
                    spec->structureByte |= StructLeaf;
                // Expanding the logic's sets for the leaf mode belongs to the
                // fragment preparation, which calls it for such leaves.
                break;
            }
            default: break;
        }
    }
    parent = parentNode;
    // The node counts itself in its parent but does not join the parent's child chain, which is
    // left to the caller. This happens for a null text or an unknown mode as well.
    if (parentNode)
        ++parentNode->childCount;
    return this;
}

// Copies the node alone: children, parent and word stay empty. CopyLabel does not touch the link
// record, hence the extra step for the discontinuity, which records the fact as 1 and not the
// source's value. CopyLabelAndText does the same by itself.
void TreeNode::InitCopy(const TreeNode* source, bool withTextLists)
{
    Clear();
    if (!source)
        return;
    if (withTextLists) {
        CopyLabelAndText(source);
        return;
    }
    CopyLabel(source, true);
    if (source->Discontinuity() != 0)
        SetDiscontinuity(1);
}

TreeNode* TreeNode::CopySubtree(const TreeNode* source, TreeNode* parentNode)
{
    Clear();
    if (!source)
        return this;
    CopyLabelAndText(source);
    ignored = source->ignored;
    // Replaces the record that CopyLabelAndText may have made with discontinuity 1, so that the
    // source's real value, position and length come through. It has to follow that call.
    CopyLinkRecord(source);
    if (spec && source->spec) {
        spec->linkByte = source->spec->linkByte;
        spec->structureByte = source->spec->structureByte;
        spec->wordByte = source->spec->wordByte;
        spec->optionByte = source->spec->optionByte;
    }
    parent = parentNode;
    if (source->word) {
        if (WordRecord* copy = NewWordRecord()) {
            // The word is copied because Destroy deletes a node's word; with a shared one, both
            // trees would free it.
            CopyWord(copy, source->word, this);
            word = copy;
        }
    }
    // The count is that of the children actually made, so that it stays
    // true to the chain when memory runs out part way.
    TreeNode* last = nullptr;
    for (const TreeNode* child = source->firstChild; child; child = child->nextSibling) {
        TreeNode* copy = NewCleared();
        if (!copy)
            break;
        copy->CopySubtree(child, this);
        if (last)
            last->nextSibling = copy;
        else
            firstChild = copy;
        last = copy;
        ++childCount;
    }
    return this;
}

void TreeNode::InitWithProposition(const WILD_PROP* proposition)
{
    Clear();
    spec = NewNodeSpec();
    if (!spec)
        return;
    DeleteNodeLogic(spec->logic);
    spec->logic = CloneNodeLogic(proposition);
}

// Frees what the node owns, but neither its children nor the node itself, and does not unlink it
// from its parent. DeleteChildren has to run first when there are children, as in DeleteTree.
void TreeNode::Destroy()
{
    ClearLabel(true);
    DLLIST::DeleteList(textBefore);
    textBefore = nullptr;
    DLLIST::DeleteList(textAfter);
    textAfter = nullptr;
    DeleteWord(word);
    word = nullptr;
}

void TreeNode::DestroyAndFree()
{
    Destroy();
    delete this;
}

void TreeNode::DeleteChildren()
{
    for (TreeNode* child = firstChild; child;) {
        // The sibling is read before the child is freed, as the pointer lies inside it. The
        // child's own children go first, since only the child leads to them.
        TreeNode* next = child->nextSibling;
        child->DeleteChildren();
        child->DestroyAndFree();
        child = next;
    }
}

void TreeNode::DeleteTree(TreeNode* root)
{
    if (!root)
        return;
    root->DeleteChildren();
    root->DestroyAndFree();
}

// ---------------------------------------------------------------------------
// Label by id and by name

void TreeNode::CreateLabel()
{
    if (label)
        return;
    label = NewNodeLabel(FreshLabelWords);
    if (!label)
        return;
    label[LabelFunctionField] = last_term_id(FunctionCount);
    label[LabelCategoryField] = last_term_id(CategoryCount);
    label[LabelFlagField] = 1;
    label[3] = 0;
}

void TreeNode::SetFunctionId(const EL* function)
{
    CreateLabel();
    if (label)
        label[LabelFunctionField] = function ? function->number + 1 : NoValueId;
}

EL* TreeNode::SetFunctionByName(const char* name)
{
    // A null or empty name, or "FUNC", stands for the term "0". A name found nowhere returns
    // nullptr and leaves the function field at NoValueId.
    name = zero_name_for(name, "FUNC");
    EL* term = find_term(FunctionIndex, FunctionList, name);
    SetFunctionId(term);
    return term;
}

void TreeNode::SetCategoryId(const CAT* category)
{
    SetCategory(category, category ? category->number + 1 : NoValueId);
}

// The number of slots depends on the category, so the label is built anew. Function and flags are
// set aside and filled slots move to the extra features; once the new label stands, place_features
// moves back those the new category has a free slot for. The rest stay extra features, as they all
// do when no label can be made.
void TreeNode::SetCategory(const CAT* category, std::uint32_t id)
{
    if (label && label[LabelCategoryField] == id)
        return;
    std::uint32_t function = NoValueId;
    std::uint32_t flags = 1;
    if (label) {
        function = label[LabelFunctionField];
        flags = label[LabelFlagField];
        // Set slots go in front of the extra features, so that none is lost.
        LabelFeaturesToList(label, extraFeatures, nullptr);
        FreeNodeLabel(label);
        label = nullptr;
    }
    if (category) {
        // The four further words are the three fields and the closing zero: a category with 5
        // slots needs 9 words.
        label = NewNodeLabel(category->SlotCount() + 4);
        if (label) {
            label[LabelCategoryField] = id;
            for (int i = 0; i < category->SlotCount(); ++i)
                label[LabelFirstSlot + i] = NoValueId;
        }
    } else {
        CreateLabel();
    }
    if (!label)
        return;
    label[LabelCategoryField] = id;
    label[LabelFunctionField] = function;
    label[LabelFlagField] = flags;
    place_features(this, category);
}

void TreeNode::PlaceFeaturesInSlots() { place_features(this, CategoryTerm()); }

CAT* TreeNode::SetCategoryByName(const char* name)
{
    name = zero_name_for(name, "CAT");
    auto* category = static_cast<CAT*>(find_term(CategoryIndex, CategoryList, name));
    SetCategoryId(category);
    return category;
}

void TreeNode::SetLabelCodes(const NodeLabel* ids)
{
    if (!ids)
        return;
    // One word more than the length, for the closing zero. The old block is reused when it is big
    // enough. The ids must not lie in this node's own label, as memcpy allows no overlap and the
    // block may be freed first.
    int words = NodeLabelLength(ids) + 1;
    if (!label || NodeLabelCapacity(label) < words) {
        FreeNodeLabel(label);
        label = NewNodeLabel(words);
        if (!label)
            return;
    }
    std::memcpy(label, ids, static_cast<std::size_t>(words) * sizeof(NodeLabel));
}

EL* TreeNode::FunctionTerm() const { return label ? GetFunctionById(label[LabelFunctionField]) : nullptr; }

CAT* TreeNode::CategoryTerm() const { return label ? GetCategoryById(label[LabelCategoryField]) : nullptr; }

const char* TreeNode::FunctionName(bool inherit)
{
    if (inherit) {
        TreeNode* top = FindMatchGroupTop();
        if (top != this) {
            // The inherited name is handed back in a buffer of its own, as
            // the windows keep it while they ask for other names.
            static char inherited[19];
            EL* function = top->FunctionTerm();
            if (!function)
                return nullptr;
            // At most 18 characters are kept, and one buffer serves all nodes: the next inherited
            // name overwrites it.
            std::snprintf(inherited, sizeof inherited, "%s", function->identifier);
            return inherited;
        }
    }
    EL* function = FunctionTerm();
    return function ? function->identifier : nullptr;
}

const char* TreeNode::CategoryName() const
{
    CAT* category = CategoryTerm();
    return category ? category->identifier : nullptr;
}

// Climbs, starting with the node itself, to the nearest one whose second highlight record has the
// mask of this node's first. A node with fewer than two records or without a parent is its own
// top, and so is one whose climb meets a node without records or runs past the root. The result is
// never null.
TreeNode* TreeNode::FindMatchGroupTop()
{
    if (!highlight || !highlight->next || !parent)
        return this;
    const std::uint32_t mask = highlight->mask;
    for (TreeNode* node = this; node; node = node->parent) {
        if (!node->highlight)
            return this;
        if (node->highlight->next && node->highlight->next->mask == mask)
            return node;
    }
    return this;
}

// ---------------------------------------------------------------------------
// Features

void TreeNode::ToggleFeature(EL* feature)
{
    if (!feature)
        return;
    CAT* category = CategoryTerm();
    if (slot_of_feature(category, feature) >= 0) {
        CAT::ToggleLabelFeature(category, label, feature);
        return;
    }
    if (TermCell* cell = FindTermCell(extraFeatures, feature))
        DeleteTermCell(extraFeatures, cell);
    else
        append_plain_cell(extraFeatures, feature);
}

void TreeNode::SetFeature(EL* feature, int selector)
{
    if (!feature)
        return;
    if (selector) {
        // With a selector, a pseudo-feature is a bit of the flag field: the third in the list has
        // index 2 and so the mask 4. Other features go on to the slots below.
        int bit = pseudo_feature_index(feature);
        if (bit >= 0) {
            CreateLabel();
            SetLabelFlagBits(label, 1u << bit);
            return;
        }
    }
    int slot = slot_of_feature(CategoryTerm(), feature);
    // A slot is found only if CategoryTerm gave a category, which takes a label, so label is not
    // null here. Whatever the slot held is replaced: features that share a slot exclude one
    // another.
    if (slot >= 0) {
        label[LabelFirstSlot + slot] = feature->number + 1;
        return;
    }
    append_plain_cell(extraFeatures, feature);
}

void TreeNode::ClearFeature(EL* feature, int selector)
{
    if (!feature)
        return;
    if (selector) {
        int bit = pseudo_feature_index(feature);
        if (bit >= 0) {
            ClearLabelFlagBits(label, 1u << bit);
            return;
        }
    }
    int slot = slot_of_feature(CategoryTerm(), feature);
    if (slot >= 0) {
        // NoValueId marks the slot empty; a 0 would end the label here and hide the slots after
        // it.
        label[LabelFirstSlot + slot] = NoValueId;
        return;
    }
    if (TermCell* cell = FindTermCell(extraFeatures, feature))
        DeleteTermCell(extraFeatures, cell);
}

bool TreeNode::FeatureSlotIsSet(const EL* feature) const
{
    int slot = slot_of_feature(CategoryTerm(), feature);
    return slot >= 0 && label[LabelFirstSlot + slot] == feature->number + 1;
}

// Slot features come first, then copies of the extra ones, so the caller can free the list without
// touching the node's own. The result is nullptr when there are none.
TermCell* TreeNode::CollectFeatures(bool withExtras) const
{
    TermCell* list = nullptr;
    LabelFeaturesToList(label, list, nullptr);
    if (withExtras && extraFeatures) {
        TermCell* extras = CopyTermList(nullptr, extraFeatures);
        if (TermCell* last = LastTermCell(list))
            last->next = extras;
        else
            list = extras;
    }
    return list;
}

void TreeNode::FreeExtraFeatures()
{
    FreeTermCells(extraFeatures);
    extraFeatures = nullptr;
}

void TreeNode::FreeExtraFeaturesCallback(TreeNode* node) { node->FreeExtraFeatures(); }

void TreeNode::ClearLabelParts(bool withSlots)
{
    FreeExtraFeatures();
    if (withSlots && label)
        for (int i = LabelFirstSlot; label[i]; ++i)
            label[i] = NoValueId;
}

// ---------------------------------------------------------------------------
// Label and record copying

void TreeNode::ClearLabel(bool withSpec)
{
    // Pointers are set to null once freed, so that Destroy may still run on a node already
    // cleared. Without withSpec the spec itself stays and its logic is reset.
    ClearLabelParts(true);
    if (spec) {
        if (withSpec) {
            DeleteNodeSpec(spec);
            spec = nullptr;
        } else {
            ResetNodeSpecLogic(spec, false);
        }
    }
    delete link;
    link = nullptr;
    FreeHighlightChain(highlight);
    highlight = nullptr;
    FreeNodeLabel(label);
    label = nullptr;
}

int TreeNode::CopyLabel(const TreeNode* source, bool keepSpecLinks)
{
    // Copying a node to itself must stop here, as the steps below free the old parts before they
    // copy the source's.
    if (!source || source == this)
        return CheckGrammar();
    FreeExtraFeatures();
    if (source->extraFeatures)
        extraFeatures = CopyTermList(nullptr, source->extraFeatures);
    FreeNodeLabel(label);
    label = DuplicateNodeLabel(source->label);
    DeleteNodeSpec(spec);
    spec = nullptr;
    if (source->spec) {
        spec = new NodeSpec;
        if (spec)
            CopyNodeSpec(spec, source->spec, keepSpecLinks);
    }
    FreeHighlightChain(highlight);
    highlight = DuplicateHighlightChain(source->highlight);
    return CheckGrammar();
}

void TreeNode::CopyLabelAndText(const TreeNode* source)
{
    if (!source || source == this)
        return;
    CopyLabel(source, true);
    if (source->Discontinuity() != 0)
        SetDiscontinuity(1);
    DLLIST::DeleteList(textBefore);
    textBefore = CopyTextList(source->textBefore);
    DLLIST::DeleteList(textAfter);
    textAfter = CopyTextList(source->textAfter);
}

// The source must be another node, as this one's chain is freed before the copy is made. A null
// source just clears it.
void TreeNode::CopyMatchRecord(const TreeNode* source)
{
    FreeHighlightChain(highlight);
    highlight = source ? DuplicateHighlightChain(source->highlight) : nullptr;
}

// ---------------------------------------------------------------------------
// Link record

namespace {
::LinkRecord* ensure_link(TreeNode* node)
{
    // Makes the record on first use. The result is null when memory has run out, so each caller
    // tests it.
    if (!node->link)
        node->link = new ::LinkRecord;
    return node->link;
}
} // namespace

void TreeNode::SetDiscontinuity(int value)
{
    if (value == 0)
        return;
    if (::LinkRecord* record = ensure_link(this))
        record->discontinuity = value;
}

void TreeNode::SetDittoPart(int position, int length)
{
    if (::LinkRecord* record = ensure_link(this)) {
        record->position = position;
        record->length = length;
    }
}

void TreeNode::SetDittoHead(TreeNode* head)
{
    // A null head drops the whole record, discontinuity and position included, not just the tie to
    // the head.
    if (!head) {
        delete link;
        link = nullptr;
        return;
    }
    if (::LinkRecord* record = ensure_link(this)) {
        record->head = head;
        record->next = nullptr;
    }
}

void TreeNode::TakeNextDittoNumber(TreeNode* head)
{
    ::LinkRecord* record = ensure_link(this);
    if (!record || !head)
        return;
    ::LinkRecord* headRecord = ensure_link(head);
    if (!headRecord)
        return;
    // The head's length is the running count: if it stands at 1, it goes to 2 and this node takes
    // position 2.
    ++headRecord->length;
    record->position = headRecord->length;
}

void TreeNode::CopyLinkRecord(const TreeNode* source)
{
    delete link;
    link = nullptr;
    if (!source || !source->link)
        return;
    link = new ::LinkRecord;
    if (link) {
        // head and next are not copied, as they point at nodes of the source's tree.
        link->discontinuity = source->link->discontinuity;
        link->position = source->link->position;
        link->length = source->link->length;
    }
}

void TreeNode::FreeLinkRecord(TreeNode* node)
{
    delete node->link;
    node->link = nullptr;
}

// ---------------------------------------------------------------------------
// Tests

bool TreeNode::SameWord(const char* text, int mode) const
{
    if (!word || !word->text)
        return text == nullptr;
    if (!text)
        return false;
    if (mode == 7)
        return std::strcmp(word->text, text) == 0;
    return CompareOwn(word->text, text) == 0;
}

bool TreeNode::SameLabel(const TreeNode* other) const
{
    if (!other)
        return false;
    if (!label || !other->label)
        return !label && !other->label;
    // The walk starts at the category; SameLabelOrProposition tests the function separately. It
    // stops when either label reaches its closing zero: 5 1 9 0 and 5 1 9 7 0 part at the fourth
    // word, where 0 and 7 differ.
    int i = LabelCategoryField;
    for (; label[i] && other->label[i]; ++i)
        if (label[i] != other->label[i])
            return false;
    if (label[i] != other->label[i])
        return false; // one label ends before the other
    return SameTermLists(extraFeatures, other->extraFeatures);
}

bool TreeNode::SameLabelOrProposition(const TreeNode* other) const
{
    if (!other)
        return false;
    if (label && other->label)
        return label[LabelFunctionField] == other->label[LabelFunctionField] && SameLabel(other);
    if (spec && other->spec) {
        if (!spec->logic || !other->spec->logic)
            return false;
        return NodeLogicsEqual(spec->logic, other->spec->logic);
    }
    return (!label && !other->label) || (!spec && !other->spec);
}

// This node is the pattern, so swapping the two can change the answer. Without a label it matches
// anything, and NoValueId in its function or category matches any id. Of the slots only the number
// is compared, through the label length, not the contents.
bool TreeNode::LabelMatchesPattern(const TreeNode* other) const
{
    if (!label)
        return true;
    if (!other || !other->label)
        return false;
    for (int field : {LabelFunctionField, LabelCategoryField})
        if (label[field] != NoValueId && label[field] != other->label[field])
            return false;
    return NodeLabelLength(label) == NodeLabelLength(other->label);
}

int TreeNode::CheckGrammar()
{
    EL* function = FunctionTerm();
    CAT* category = CategoryTerm();
    // A node lacking either term gets 1. The result stays in the node, where is_flagged reads it
    // later.
    grammarCheck =
        static_cast<std::uint8_t>(function && category ? GetTermLinkStatus(function, category) : 1);
    return grammarCheck;
}

int TreeNode::CheckSubtreeGrammar(bool leafCategoryMode)
{
    // CheckGrammar runs in both modes, as it refreshes the node's grammarCheck. With
    // leafCategoryMode the result is instead 8 for a word that has a parent but no category.
    // Results are joined by OR: 1 and 8 in different nodes give 9.
    int value = CheckGrammar();
    int result = value;
    if (leafCategoryMode)
        result = word && parent && !CategoryTerm() ? 8 : 0;
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        result |= child->CheckSubtreeGrammar(leafCategoryMode);
    return result;
}

namespace {

bool is_flagged(const TreeNode* node, bool leafCategoryMode)
{
    // Reads the low four bits of the stored value, so the tree must have been checked since its
    // labels last changed.
    if ((node->grammarCheck & 15) == 0)
        return false;
    return !leafCategoryMode || (node->word && node->parent && !node->CategoryTerm());
}

// The pre-order successor inside the root's tree, wrapping round to the root.
TreeNode* preorder_next(TreeNode* node, TreeNode* root)
{
    if (node->firstChild)
        return node->firstChild;
    // Climbs until a node has a next sibling, and stops at the root so that the walk does not
    // stray into the root's own siblings.
    for (TreeNode* up = node; up && up != root; up = up->parent)
        if (up->nextSibling)
            return up->nextSibling;
    return root;
}

} // namespace

TreeNode* TreeNode::FindNextFlagged(TreeNode* root, bool leafCategoryMode, bool forward)
{
    if (!root || !IsDescendantOf(root))
        return nullptr; // the walk would never come back to this node
    TreeNode* found = nullptr;
    TreeNode* node = this;
    // Walks once round the tree, back to this node. Forward returns the first flagged node;
    // backward goes the same way and keeps the last one seen, the nearest before this node. For
    // nodes a, b, c, d with a and d flagged and a start at c, forward gives d, while backward
    // meets d, then a, and returns a.
    do {
        node = preorder_next(node, root);
        if (node == this)
            break;
        if (is_flagged(node, leafCategoryMode)) {
            if (forward)
                return node;
            found = node;
        }
    } while (true);
    if (forward && is_flagged(this, leafCategoryMode))
        return this;
    return found;
}

TreeNode* DittoChainLastNode(const LinkRecord* record)
{
    if (!record)
        return nullptr;
    TreeNode* node = record->head;
    if (!node)
        return nullptr;
    // The guard ends the walk after 1048576 steps, so a chain that loops back on itself cannot
    // hang the caller. A head without a next node is itself the last.
    for (int guard = 0; node->link && node->link->next && guard < 1 << 20; ++guard)
        node = node->link->next;
    return node;
}
