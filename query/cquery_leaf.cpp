// cquery_leaf.cpp: making query leaves (by kind, from a node-logic
// proposition, by cloning), preparing a fragment leaf for searching and the
// status word that says how its result is made and kept.
#include "query/cquery.h"

#include "core/format.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/label_text.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/cquery_services.h"
#include "query/fragment_compare.h"
#include "query/fragment_order.h"
#include "query/fragment_prep.h"
#include "query/index_stage.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <cstdlib>
#include <cstring>

namespace {

// Label masks of a fragment's own text: everything with the word, shortened
// (by kind), or the node logic's form for a leaf made from a proposition.
constexpr std::uint32_t kLabelMaskByKind = 8703;
constexpr std::uint32_t kLabelMaskFromEditor = 10750;
constexpr std::size_t kFragmentLabelLimit = 100;

void set_label(CQUERY* node, char* text)
{
    FreeBlock(node->label);
    node->label = text;
    node->labelLength = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
}

// The label of a new leaf from a caller's text: shortened to about 40
// characters with the whole text kept in fullLabel; a text that cannot be
// shortened stays whole.
void label_from_text(CQUERY* node, const char* text, bool fragmentKind)
{
    char* work = DupString(text); // ShortenCaption may rewrite its text in place
    if (!work)
        return;
    char* full = nullptr;
    char* shortened = ShortenCaption(work, &full, fragmentKind);
    FreeBlock(work);
    if (!shortened) {
        set_label(node, full ? full : DupString(text));
        return;
    }
    set_label(node, shortened);
    FreeBlock(node->fullLabel);
    node->fullLabel = full;
}

// A fragment's label shows the not-sign as the screen font's negation glyph;
// the byte after an escape byte is a code of its own and stays.
void not_signs_to_glyphs(char* text)
{
    for (char* p = text; *p; ++p) {
        if (*p == '\x1B') {
            if (!p[1])
                break;
            ++p;
        } else if (static_cast<unsigned char>(*p) == 172) {
            *p = static_cast<char>(128);
        }
    }
}

// A one-node fragment whose node holds a copy of the proposition element.
TreeNode* one_node_fragment(const WILD_PROP* element)
{
    TreeNode* node = TreeNode::NewCleared();
    if (node)
        node->InitWithProposition(element);
    return node;
}

void free_fragment_trees(CQUERY* leaf)
{
    FreeOrderRecords(leaf->orderRecords);
    leaf->orderRecords = nullptr;
    FreeLeafArrangements(leaf->arrangements);
    leaf->arrangements = nullptr;
    TreeNode::DeleteTree(leaf->searchCopy);
    leaf->searchCopy = nullptr;
    TreeNode::DeleteTree(leaf->fragment);
    leaf->fragment = nullptr;
    TreeNode::DeleteTree(leaf->workingCopy);
    leaf->workingCopy = nullptr;
    leaf->firstWord = nullptr;
    leaf->originNode = nullptr;
    leaf->topNode = nullptr;
    leaf->orderCount = 0;
    leaf->matchCount = 0;
    leaf->fragmentNodes = 0;
    leaf->orderExtra = 0;
}

// The fragment of a leaf made from one proposition element. The leaf takes
// the element's negation, so the copy in the fragment's node must not carry
// it as well (that would ask for a node that is not the element, negated).
TreeNode* fragment_for_element(const WILD_PROP* element)
{
    TreeNode* fragment = one_node_fragment(element);
    if (fragment && fragment->spec && fragment->spec->logic)
        fragment->spec->logic->flags &= ~(PropNegated | PropAnd);
    return fragment;
}

} // namespace

CQUERY* CQUERY::ConstructLeaf(std::int32_t kind, const char* text, void* object, std::int32_t field,
                              float low, float high)
{
    auto* node = new CQUERY;
    if (!node)
        return nullptr;
    node->Init();
    node->type = kind;
    node->optionField = field;
    if (text)
        label_from_text(node, text, kind == QueryFragment);
    node->options = CurrentLeafOptions();
    switch (kind) {
        case QueryVariable:
            node->rangeLow = low;
            node->rangeHigh = high;
            node->variable = static_cast<ABSTREE*>(object);
            break;
        case QueryMapUnit: node->variable = static_cast<ABSTREE*>(object); break;
        case QueryFragment:
            node->fragment = static_cast<TreeNode*>(object);
            if (node->fragment)
                node->PrepareFragment(text, FragmentLabelByKind);
            break;
        default: break;
    }
    if (!node->label)
        set_label(node, DupString(PROPOSITION::TypeName(node)));
    node->RefreshStatus();
    return node;
}

void CQUERY::PrepareFragment(const char* text, int labelMode)
{
    if (!fragment)
        return;
    if (!text) {
        // A text over the limit leaves the buffer as it was, so it starts empty;
        // an empty text gives no label (the kind's name stands in).
        ScratchText[0] = '\0';
        const std::uint32_t mask = labelMode == FragmentLabelByKind ? kLabelMaskByKind : kLabelMaskFromEditor;
        fragment->LabelText(ScratchText, ScratchTextSize, mask, kFragmentLabelLimit, AllSlots);
        if (ScratchText[0]) {
            char* copy = DupString(ScratchText);
            if (copy)
                not_signs_to_glyphs(copy);
            set_label(this, copy);
        }
    }

    // What was derived from an earlier form of the fragment goes.
    TreeNode* keep = fragment;
    fragment = nullptr;
    free_fragment_trees(this);
    fragment = keep;

    searchCopy = CopyFragmentForSearch(fragment);
    if (!searchCopy)
        return;
    workingCopy = TreeNode::NewCleared();
    if (!workingCopy)
        return;
    workingCopy->CopySubtree(searchCopy, nullptr);
    WordRecord* last = nullptr;
    firstWord = workingCopy->LinkLeafWords(last);
    if (firstWord)
        firstWord->previous = nullptr;
    if (last)
        last->next = nullptr;

    // The material the leaf searches decides which nodes of the working copy
    // that leave it open are taken as ignored or as not ignored. A leaf made
    // before its options were set takes the current settings now, as its
    // status refresh would.
    if (options == SearchOptionsUnset)
        options = CurrentLeafOptions();
    const std::uint32_t material = options & SearchMaterialMask;
    if (material == SearchMaterialMask)
        return;
    ApplyDefaultIgnoredBitsToFragment(workingCopy, material == 2 ? OptionIgnored : OptionNotIgnored);
}

void CQUERY::RefreshStatus()
{
    if (options == SearchOptionsUnset)
        options = CurrentLeafOptions();
    status = 0;
    switch (type) {
        case QueryRandom:
            if (label) {
                const long percent = std::strtol(label, nullptr, 10);
                if (percent >= 1 && percent <= 99)
                    status = StatusUnsaved;
            }
            break;
        case QueryFragment:
            if (!searchCopy)
                break;
            if (!FragmentHasWordText(searchCopy)) {
                options &= 63;
                status = StatusNoWord;
            }
            if (!FragmentIsIndexOnly(searchCopy))
                status |= StatusNeedsTrees;
            break;
        case QuerySelectionList: status = StatusNeedsTrees | StatusUnsaved; break;
        default: break;
    }
}

CQUERY* CQUERY::ConstructFromEditor(const WILD_PROP* proposition)
{
    if (!proposition)
        return nullptr;
    auto* node = new CQUERY;
    if (!node)
        return nullptr;
    node->Init();
    node->SetLeafFromEditor(proposition);
    ABSTREE* last = nullptr;
    for (const ABSTREE* element = proposition->firstChild; element; element = element->nextSibling) {
        CQUERY* child = ConstructFromEditor(static_cast<const WILD_PROP*>(element));
        if (!child)
            break; // out of memory: the tree stays consistent with what was made
        child->parent = node;
        child->nextSibling = nullptr;
        if (last)
            last->nextSibling = child;
        else
            node->firstChild = child;
        last = child;
        ++node->childCount;
    }
    node->RefreshStatus();
    return node;
}

void CQUERY::SetLeafFromEditor(const WILD_PROP* proposition)
{
    source = proposition;
    if (proposition->firstChild) {
        type = PropOperator;
        set_label(this, DupString("and"));
    } else {
        fragment = fragment_for_element(proposition);
        if (fragment)
            PrepareFragment(nullptr, FragmentLabelFromEditor);
        type = QueryFragment;
        optionField = FragmentOneNode;
        RefreshStatus();
    }
    flags = proposition->flags | QueryFromEditor;
}

int CQUERY::RebuildFragmentFromEditor(HDC dc, int mode)
{
    if (type != QueryFragment || !source || !(flags & QueryFromEditor))
        return 0;
    free_fragment_trees(this);
    set_label(this, nullptr);
    FreeBlock(fullLabel);
    fullLabel = nullptr;
    fragment = fragment_for_element(source);
    if (fragment)
        PrepareFragment(nullptr, FragmentLabelFromEditor);
    if (!label)
        set_label(this, DupString(PROPOSITION::TypeName(this)));
    // The element may now have a word where it had none, or the reverse.
    options = SearchOptionsUnset;
    RefreshStatus();
    ReplaceThumbnailTree(thumbnail, fragment, mode);
    MeasureLabel(dc);
    return 1;
}

CQUERY* CQUERY::Clone(int expand) const
{
    if (source && (flags & QueryFromEditor)) {
        if (expand)
            return CopyConstruct(this);
        // The whole element, negation included, becomes the formula of one node.
        return ConstructLeaf(QueryFragment, nullptr, one_node_fragment(source), FragmentOneNode);
    }
    if (!expand)
        return CopyConstruct(this);
    if (!fragment || !fragment->spec || !fragment->spec->logic)
        return nullptr;
    CQUERY* query = ConstructFromEditor(fragment->spec->logic);
    // Its elements live in this node's fragment, which the new query does not
    // own: it must not follow them once this node is gone.
    for (ABSTREE* n = query; n; n = ABSTREE::NextPreorder(n))
        static_cast<CQUERY*>(n)->source = nullptr;
    return query;
}
