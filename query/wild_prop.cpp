// wild_prop.cpp: WILD_PROP's fields and lifetime, copying, content equality,
// the word-pattern constructor and the small slots; the label-pattern slots
// are in wild_prop_algebra.cpp, the text form in formula_writer.cpp.
#include "query/wild_prop.h"

#include "core/feature_set.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/term_lists.h"
#include "query/code_set.h"
#include "query/label_pattern.h"
#include "query/word_pattern.h"

#include <cstring>

namespace {

// Copies of what a node owns; on a failed allocation the copy is simply absent
// (the pool has told the user).
TermCell* copy_list(const TermCell* list) { return list ? CopyTermList(nullptr, list) : nullptr; }

} // namespace

// ---- patterns ----

PatternSegment* NewPatternHead()
{
    auto* head = static_cast<PatternSegment*>(PoolAlloc(sizeof(PatternSegment)));
    // The block comes from the pool as raw storage with no constructor run, so it is cleared
    // before anything reads it.
    if (head)
        ClearPatternSegment(head);
    return head;
}

void FreePattern(PatternSegment* head)
{
    if (!head)
        return;
    // The tail goes first because it is reached through the head, which must still exist at that
    // point.
    FreePatternTail(head);
    DeletePatternSegment(head);
}

// A null result means either that there was nothing to copy or that memory ran out; the caller has
// to look at the source to tell which.
PatternSegment* DuplicatePattern(const PatternSegment* head)
{
    if (!head)
        return nullptr;
    PatternSegment* copy = NewPatternHead();
    if (copy)
        CopyPattern(copy, head);
    return copy;
}

// ---- slots 0 to 5 ----

ABSTREE* WILD_PROP::Create()
{
    auto* node = new WILD_PROP;
    if (node)
        node->Reset();
    return node;
}

void WILD_PROP::DestroyMembers()
{
    // Each owned pointer is nulled once freed, so a later pass over the node finds no stale one.
    // The form flags stay as they were until Reset.
    FreePattern(pattern);
    pattern = nullptr;
    FreeTermCells(functions);
    FreeTermCells(categories);
    FreeTermCells(features);
    functions = categories = features = nullptr;
    FeatureSet::Delete(combinationSet);
    combinationSet = nullptr;
    ABSTREE::DestroyMembers();
}

// The owned pointers are overwritten here, so a node in use must go through DestroyMembers first
// or its pattern, lists and set are lost.
void WILD_PROP::Reset()
{
    PROPOSITION::Reset();
    pattern = nullptr;
    functions = categories = features = nullptr;
    combinationSet = nullptr;
    formFlags = 0;
}

void WILD_PROP::CopyFrom(const ABSTREE* other)
{
    PROPOSITION::CopyFrom(other);
    const auto* source = static_cast<const WILD_PROP*>(other);
    // What this node held before is overwritten, not freed, so the target should own nothing when
    // the copy starts.
    pattern = DuplicatePattern(source->pattern);
    functions = copy_list(source->functions);
    categories = copy_list(source->categories);
    features = copy_list(source->features);
    combinationSet = CopyCodeSet(source->combinationSet);
    formFlags = source->formFlags;
}

const char* WILD_PROP::GetLabel()
{
    // FormatText appends, so the shared buffer is emptied first. The returned text lasts only
    // until ScratchText is next written.
    ScratchText[0] = 0;
    return FormatText(ScratchText, ScratchTextSize, 511, 300);
}

int WILD_PROP::MaySortChildren() { return 1; }

// ---- slots 6, 9, 13, 14 ----

int WILD_PROP::SameContent(PROPOSITION* other)
{
    if (!other)
        return 0;
    const auto* that = static_cast<const WILD_PROP*>(other);
    // True and False have no lists or pattern either; only their type tells
    // them apart, and taking one for the other would drop a deciding constant.
    if (type != that->type)
        return 0;
    // Only a node with neither pattern nor children is compared by its lists. The node's own
    // negation flag is not compared in any branch.
    if (!pattern && !firstChild) {
        if (!SameTermLists(functions, that->functions) || !SameTermLists(categories, that->categories) ||
            !SameTermLists(features, that->features))
            return 0;
        if (combinationSet || that->combinationSet) {
            if (!combinationSet || !combinationSet->Equals(that->combinationSet))
                return 0;
        }
        // Of the form flags only Exact counts: 66 and 64 agree here, 2 and 64 do not.
        return (formFlags & WildFormExact) == (that->formFlags & WildFormExact);
    }
    // Operators of equal type end up here and count as equal when neither has a pattern, whatever
    // their children are.
    if (!pattern || !that->pattern)
        return !pattern && !that->pattern;
    return PatternsEqual(pattern, that->pattern);
}

int WILD_PROP::MayAbsorb(PROPOSITION*) { return 1; }

int WILD_PROP::AllowsRegrouping() { return 1; }

std::intptr_t WILD_PROP::GroupKey()
{
    // Operators and set-form leaves all share the key 0.
    return pattern ? static_cast<std::intptr_t>(LabelPatternCategoryCode(pattern)) : 0;
}

// ---- construction ----

void ClearWildPropBlock(WILD_PROP* block)
{
    block->parent = nullptr;
    block->firstChild = nullptr;
    block->nextSibling = nullptr;
    block->label = nullptr;
    block->pattern = nullptr;
    block->functions = block->categories = block->features = nullptr;
    block->combinationSet = nullptr;
}

WILD_PROP* WILD_PROP::FromPattern(PatternSegment* compiled)
{
    auto* node = new WILD_PROP;
    if (!node) {
        FreePattern(compiled);
        return nullptr;
    }
    // Reset must precede the two assignments, since it clears both the pattern and the form flags.
    node->Reset();
    node->pattern = compiled;
    node->formFlags = WildFormLabelPattern;
    return node;
}

void WILD_PROP::SetLeafFromCodes(const CharCode* codes)
{
    PatternSegment* head = NewPatternHead();
    if (!head)
        return; // the leaf stays without a pattern and matches nothing
    CompilePattern(head, codes);
    NormalisePattern(head);
    // The pattern is attached only once compiled and normalised. The form flags are left alone, so
    // a freshly created leaf stays a word pattern.
    pattern = head;
}

WILD_PROP* WILD_PROP::FromText(const char* text)
{
    // Members and children are released while their pointers are still there; Reset then clears
    // the fields.
    DestroyMembers();
    ABSTREE::DeleteChildren(this);
    Reset();
    CharCode* codes = NewCodeString(text ? text : "");
    if (!codes)
        return this;
    // The code string is cut into words in place. "a & ~b c" gives three leaves: a with no flags,
    // b negated and and-joined, c with no flags and so or-joined. Two blanks in a row enclose an
    // empty word, which also becomes a leaf, as does an empty or null text.
    bool pendingAnd = false;
    CharCode* word = codes;
    for (;;) {
        CharCode* end = word;
        while (*end && *end != ' ')
            ++end;
        // Whether this is the last word must be noted before the blank is overwritten with a
        // terminator.
        const bool last = *end == 0;
        *end = 0;
        // A "&" that ends the text has nothing to join, so it is compiled as an ordinary word.
        if (word[0] == '&' && word[1] == 0 && !last) {
            pendingAnd = true;
        } else if (auto* leaf = static_cast<WILD_PROP*>(Create())) {
            const CharCode* rest = word;
            if (word[0] == '~') {
                leaf->flags = PropNegated | PropAnd;
                ++rest;
            }
            if (pendingAnd)
                leaf->flags |= PropAnd;
            leaf->SetLeafFromCodes(rest);
            ABSTREE::AppendChild(this, leaf);
            pendingAnd = false;
        }
        if (last)
            break;
        word = end + 1;
    }
    FreeBlock(codes);
    return this;
}

void WILD_PROP::Delete(WILD_PROP* node) { delete node; }
