// wild_prop_algebra.cpp: the slots of WILD_PROP that rest on label patterns
// (implication, exclusion, merging two leaves, covering every category, the
// complement form of a long or) and the subtraction of a pattern from a tree.
//
// They act only on leaves whose form flags are not all clear: word patterns
// are never merged, implied or excluded.
#include "core/feature_set.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "query/label_pattern.h"
#include "query/set_form.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

namespace {

WILD_PROP* W(ABSTREE* node) { return static_cast<WILD_PROP*>(node); }

bool label_leaves(const WILD_PROP* a, const PROPOSITION* other)
{
    const auto* b = static_cast<const WILD_PROP*>(other);
    return a->formFlags != 0 && a->pattern && b && b->pattern;
}

// The connective bit of a node's children, read from its second child.
bool children_and(const ABSTREE* node)
{
    const ABSTREE* second = node->firstChild ? node->firstChild->nextSibling : nullptr;
    if (!second)
        second = node->firstChild;
    return second && (static_cast<const PROPOSITION*>(second)->flags & PropAnd);
}

void make_false(WILD_PROP* node)
{
    FreePattern(node->pattern);
    node->pattern = nullptr;
    PROPOSITION::SetType(node, PropFalse);
}

// Does the child take part in the complement form: a label-pattern leaf of
// the counted sign whose category is known.
bool takes_part(const WILD_PROP* child, bool sign)
{
    return !child->firstChild && child->formFlags != 0 && child->pattern &&
           ((child->flags & PropNegated) != 0) == sign && LabelCategoryEntry(child->pattern);
}

int count_nodes(const ABSTREE* node)
{
    int n = 1;
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        n += count_nodes(c);
    return n;
}

} // namespace

int WILD_PROP::Implies(PROPOSITION* other)
{
    return label_leaves(this, other) && LabelPatternImplies(pattern, W(other)->pattern);
}

int WILD_PROP::Excludes(PROPOSITION* other)
{
    return label_leaves(this, other) && LabelPatternsExclude(pattern, W(other)->pattern);
}

int WILD_PROP::CombineWith(PROPOSITION* other, int connective, int* removeSelf)
{
    *removeSelf = 0;
    if (!label_leaves(this, other))
        return 0;
    WILD_PROP* that = W(other);
    const bool negated = (flags & PropNegated) != 0;
    const bool effectiveAnd = (connective != 0) != negated;
    if (negated == ((that->flags & PropNegated) != 0)) {
        FeatureSet* out = nullptr;
        return CombineLabelPatterns(pattern, that->pattern, effectiveAnd, &out);
    }
    if (effectiveAnd)
        return SubtractPattern(that->pattern); // this and not the other
    if (!that->SubtractPattern(pattern))
        return 0;
    // The other now stands for the pair: not this or other is not (this and not other).
    flags ^= PropNegated;
    *removeSelf = 1;
    return 1;
}

int WILD_PROP::SubtractPattern(const PatternSegment* subtracted)
{
    int changed = 0;
    for (ABSTREE* c = firstChild; c; c = c->nextSibling)
        if (W(c)->SubtractPattern(subtracted))
            changed = 1;
    if (!pattern || !subtracted)
        return changed;
    if (PatternsEqual(pattern, subtracted)) {
        make_false(this);
        return 1;
    }
    if (LabelCategoriesConflict(pattern, subtracted) || LabelPatternImplies(pattern, subtracted))
        return 0;
    int k = LabelCategoryEntry(subtracted) ? 1 : 0;
    for (int i = 0, n = LabelPatternLength(subtracted); i < n; ++i)
        if (PatternSetAt(subtracted, i))
            ++k;
    FeatureSet* out = nullptr;
    if (k < 2) {
        const int result = SubtractLabelPatternAt(pattern, subtracted, &out, -1);
        if (result == 0)
            return changed;
        if (result == 2)
            make_false(this);
        return 1;
    }
    int kept = 0;
    for (int i = k - 1; i >= 0; --i) {
        auto* copy = W(Create());
        if (!copy)
            break;
        copy->CopyFrom(this);
        copy->parent = copy->firstChild = copy->nextSibling = nullptr;
        copy->childCount = 0;
        if (copy->pattern && SubtractLabelPatternAt(copy->pattern, subtracted, &out, i) == 1) {
            copy->flags = 0;
            ABSTREE::AppendChild(this, copy);
            ++kept;
        } else {
            ABSTREE::DeleteTree(copy);
        }
    }
    if (kept == 0)
        return changed;
    FreePattern(pattern);
    pattern = nullptr;
    SetType(this, PropOperator);
    return 1;
}

int WILD_PROP::CoversAll()
{
    if (childCount < CategoryCount || CategoryCount <= 0)
        return 0;
    const bool sign = children_and(this);
    FeatureSet* seen = NewLabelSet(false);
    if (!seen)
        return 0;
    int able = childCount;
    for (ABSTREE* c = firstChild; c; c = c->nextSibling) {
        const WILD_PROP* child = W(c);
        bool contributes = takes_part(child, sign);
        for (int i = 0, n = contributes ? LabelPatternLength(child->pattern) : 0; i < n && contributes; ++i)
            contributes = PatternSetAt(child->pattern, i) == nullptr;
        if (contributes) {
            seen->SetBit(LabelPatternCategoryCode(child->pattern));
        } else if (--able < CategoryCount) {
            FeatureSet::Delete(seen);
            return 0;
        }
    }
    const bool all = seen->HasFirstItems(CategoryCount);
    FeatureSet::Delete(seen);
    return all;
}

PROPOSITION* WILD_PROP::SimplifyByComplement()
{
    if (!firstChild || childCount < CategoryCount / 2 || CategoryCount <= 0)
        return nullptr;
    const bool sign = children_and(this);
    // Every child must take part: one that cannot be subtracted would
    // otherwise be lost from the complement form, changing what it matches.
    for (ABSTREE* c = firstChild; c; c = c->nextSibling)
        if (!takes_part(W(c), sign))
            return nullptr;
    auto* complement = W(Create());
    if (!complement)
        return nullptr;
    AddAlternativePerCategory(complement);
    // Each subtraction can split an alternative into copies, one per place
    // the subtracted pattern constrains, and the copies of one category split
    // again for its next child: many alternatives of one category constrained
    // at two places grow the form exponentially. Past this size the form is
    // given up (the node stays as it is, which is just as true).
    const int most = 8 * (childCount + CategoryCount);
    for (ABSTREE* c = firstChild; c; c = c->nextSibling) {
        if (count_nodes(complement) > most) {
            ABSTREE::DeleteTree(complement);
            return nullptr;
        }
        // The alternatives stand in category order; one already narrowed by
        // an earlier child is an operator over its copies by now.
        const CAT* category = LabelCategoryEntry(W(c)->pattern);
        ABSTREE* a = complement->firstChild;
        for (std::uint32_t i = 0; a && i < category->number; ++i)
            a = a->nextSibling;
        if (a)
            W(a)->SubtractPattern(W(c)->pattern);
    }
    FoldConstants(complement);
    if (!sign) {
        if (IsConstantType(complement->type))
            SetType(complement, complement->type ^ 32);
        else
            complement->flags |= PropNegated;
    }
    return complement;
}
