// wild_prop_match.cpp: evaluating a WILD_PROP against a word (lexical mode)
// or a node label (tag mode), and the matching options of its patterns.
#include "core/pool.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_links.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/pattern_match.h"
#include "query/symbol_modes.h"
#include "query/wild_prop.h"

#include <cstdint>
#include <cstring>
#include <iterator>

WILD_PROP* CurrentMapProposition = nullptr;

namespace {

const WILD_PROP* W(const ABSTREE* node) { return static_cast<const WILD_PROP*>(node); }

// ABSTREE's label visitor matches words through this hook; installing it when
// the program starts keeps the core free of the query engine.
[[maybe_unused]] const bool word_matcher_installed = [] {
    TreeWordMatcher = MatchWordTextService;
    return true;
}();

int label_length(const std::uint32_t* label)
{
    int n = 0;
    while (label[n])
        ++n;
    return n;
}

} // namespace

bool EvaluateWildNode(const WILD_PROP* node, const CharCode* subject, int count)
{
    bool value;
    if (node->firstChild)
        value = EvaluateWildTree(W(node->firstChild), subject, count);
    else if (node->pattern)
        value = MatchPattern(node->pattern, subject, count);
    else
        value = IsTrueType(node->type);
    return value != ((node->flags & PropNegated) != 0);
}

bool EvaluateWildTree(const WILD_PROP* first, const CharCode* subject, int count)
{
    if (!first)
        return false;
    bool value = EvaluateWildNode(first, subject, count);
    for (const ABSTREE* c = first->nextSibling; c; c = c->nextSibling) {
        const bool andJoined = (W(c)->flags & PropAnd) != 0;
        // A node is looked at only when it can change the running value.
        if (andJoined ? value : !value)
            value = EvaluateWildNode(W(c), subject, count);
    }
    return value;
}

bool MatchWordText(const WILD_PROP* tree, const char* text)
{
    if (!tree)
        return false;
    SetSymbolMode(true, 0);
    if (!text)
        return EvaluateWildTree(tree, nullptr, 0);
    // A text never has more codes than bytes: most words fit the buffer on
    // the stack (the tree stage tests every word of every tree), a longer
    // one gets its own block.
    CharCode local[64];
    const bool fits = std::strlen(text) < std::size(local);
    CharCode* codes = fits ? local : NewCodeString(text);
    if (!codes)
        return false;
    if (fits)
        ToCodeString(local, text);
    FoldCodeString(codes);
    const bool value = EvaluateWildTree(tree, codes, CodeStringLength(codes));
    if (!fits)
        FreeBlock(codes);
    return value;
}

bool MatchTagCodes(const WILD_PROP* tree, const std::uint32_t* label)
{
    if (!tree || !label)
        return false;
    SetSymbolMode(false, TagKeyVariant);
    return EvaluateWildTree(tree, label, label_length(label));
}

bool MatchAnyCategory(const std::uint32_t* label)
{
    if (!CurrentMapProposition || !label || !CategoryArray)
        return false;
    SetSymbolMode(false, TagKeyVariant);
    // Room for any category's slots; the features come from the label's own.
    std::uint32_t copy[LabelFirstSlot + MaxCategorySlots + 2] = {};
    const int length = label_length(label);
    for (int i = 0; i < length && i < LabelFirstSlot; ++i)
        copy[i] = label[i];
    TermCell* features = nullptr;
    LabelFeaturesToList(label, features, nullptr);
    bool matched = false;
    for (int i = 0; i < CategoryCount && !matched; ++i) {
        CAT::FillLabelFeatures(CategoryArray[i], copy, features, false);
        matched = EvaluateWildTree(CurrentMapProposition, copy, label_length(copy));
    }
    FreeTermCells(features);
    return matched;
}

int MatchWordTextService(ABSTREE* pattern, const char* text)
{
    return MatchWordText(static_cast<const WILD_PROP*>(pattern), text) ? 1 : 0;
}
