// set_form_expand.cpp: the expansion of set-form leaves into or-joined
// label-pattern alternatives (one per possible category), and the
// consistency marks the node editor shows on the lists.
#include "core/feature_set.h"
#include "core/pseudo_features.h"
#include "corpus/feature_set_terms.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/code_set.h"
#include "query/label_pattern.h"
#include "query/set_form.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

namespace {

WILD_PROP* W(ABSTREE* node) { return static_cast<WILD_PROP*>(node); }

bool has_negated_cell(const TermCell* list)
{
    for (; list; list = list->next)
        if (list->flag & TermCellNegated)
            return true;
    return false;
}

void free_list(TermCell*& list)
{
    FreeTermCells(list);
    list = nullptr;
}

void prune_alternatives(WILD_PROP* node)
{
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (W(c)->pattern)
            PruneFullSets(W(c)->pattern);
}

// The link filter of the term lists is shared state: keep the caller's.
class LinkFilterScope {
public:
    LinkFilterScope(TermCell* list, int mode) : list_(LinkFilterList), mode_(LinkFilterMode)
    {
        LinkFilterList = list;
        LinkFilterMode = mode;
    }
    ~LinkFilterScope()
    {
        LinkFilterList = list_;
        LinkFilterMode = mode_;
    }
    LinkFilterScope(const LinkFilterScope&) = delete;
    LinkFilterScope& operator=(const LinkFilterScope&) = delete;

private:
    TermCell* list_;
    int mode_;
};

// The categories linked to a listed function, for the predicate below.
const TermCell* linked_categories = nullptr;

bool lacks_listed_feature(const WILD_PROP* alternative)
{
    CAT* category = LabelCategoryEntry(alternative->pattern);
    return !category || !TestTermAgainstLinkFilter(category);
}

bool outside_linked_categories(const WILD_PROP* alternative)
{
    const CAT* category = LabelCategoryEntry(alternative->pattern);
    for (const TermCell* cell = linked_categories; cell; cell = cell->next)
        if (category && cell->value == category)
            return false;
    return true;
}

bool admits_nothing(const WILD_PROP* alternative)
{
    return alternative->pattern && HasEmptySet(alternative->pattern);
}

void expand_leaf(WILD_PROP* leaf, int leafStateMode, bool linkFilter)
{
    if (leaf->pattern || IsConstantType(leaf->type))
        return;
    // 1. Negated names become the explicit lists they stand for.
    if (!(leaf->formFlags & WildFormExact)) {
        if (has_negated_cell(leaf->categories))
            leaf->categories = ResolveNegatedTerms(leaf->categories, CategoryList, false);
        if (has_negated_cell(leaf->functions))
            leaf->functions = ResolveNegatedTerms(leaf->functions, FunctionList, false);
    } else {
        ApplyExactForm(leaf);
    }
    // 2. One alternative per category.
    if (leaf->categories) {
        AddCategoryAlternatives(leaf, leaf->categories, nullptr, 0);
        free_list(leaf->categories);
    }
    // 3. Features, each only where the category has its slot.
    if (leaf->features) {
        // Alternatives for every category are a guess: only those whose
        // category has a listed feature stay. Categories the formula names
        // stay even without the slot (the feature then constrains nothing there).
        const bool guessed = !leaf->firstChild;
        if (guessed)
            AddAlternativePerCategory(leaf);
        ApplyTermsToAlternatives(leaf, leaf->features, PlaceFeature);
        if (guessed && !has_negated_cell(leaf->features)) {
            LinkFilterScope filter(leaf->features, 0);
            RemoveAlternativesWhere(leaf, lacks_listed_feature);
        }
        free_list(leaf->features);
    }
    // 4. Functions.
    if (leaf->functions) {
        if (!leaf->firstChild) {
            AddUncategorisedAlternative(leaf, nullptr, nullptr, 0);
            for (const TermCell* cell = leaf->functions; cell; cell = cell->next)
                SetTermInLabelPattern(W(leaf->firstChild), nullptr, cell->value,
                                      cell->flag & TermCellNegated);
        } else {
            ApplyTermsToAlternatives(leaf, leaf->functions, 0);
            prune_alternatives(leaf);
            if (linkFilter) {
                TermCell* linked = UnionOfLinkedTerms(leaf->functions);
                linked_categories = linked;
                RemoveAlternativesWhere(leaf, outside_linked_categories);
                linked_categories = nullptr;
                FreeTermCells(linked);
                if (!leaf->firstChild)
                    PROPOSITION::SetType(leaf, PropFalse);
            }
        }
        free_list(leaf->functions);
    }
    // 5. Nothing can match.
    if (IsConstantType(leaf->type)) {
        FeatureSet::Delete(leaf->combinationSet);
        leaf->combinationSet = nullptr;
        return;
    }
    // 6. Open what is open, drop what admits nothing, place the combinations.
    if (!leaf->firstChild) {
        AddUncategorisedAlternative(leaf, nullptr, nullptr, 0);
    } else {
        prune_alternatives(leaf);
        RemoveAlternativesWhere(leaf, admits_nothing);
        if (!leaf->firstChild) {
            // Every alternative admitted nothing: so does the leaf. Left
            // empty it would later read as a leaf without lists, that is True.
            PROPOSITION::SetType(leaf, PropFalse);
            FeatureSet::Delete(leaf->combinationSet);
            leaf->combinationSet = nullptr;
            return;
        }
    }
    if (leafStateMode != 2) {
        SetCombinationClass(leaf, 0, leafStateMode);
        leaf->combinationSet->SummariseCombinationClasses();
        if (PseudoFeatureFixed[0]) {
            ChooseCombinationForClass(0);
            leaf->combinationSet->RebuildFromClassSummary();
        }
    }
    if (leaf->combinationSet)
        SetCombinationPositionInTree(leaf, leaf->combinationSet);
}

} // namespace

void ExpandSetsToAlternatives(WILD_PROP* tree, int leafStateMode, bool linkFilter)
{
    if (!tree)
        return;
    if (tree->firstChild) {
        for (ABSTREE* c = tree->firstChild; c; c = c->nextSibling)
            ExpandSetsToAlternatives(W(c), leafStateMode, linkFilter);
        return;
    }
    expand_leaf(tree, leafStateMode, linkFilter);
}

// ---- consistency marks ----

namespace {

// The union of the link ids of the list's terms (for functions: their
// categories; for categories: their functions).
FeatureSet* linked_ids(const TermCell* list)
{
    FeatureSet* set = NewLabelSet(false);
    if (set)
        AddFeatureLists(set, list, true);
    return set;
}

void mark_against(TermCell* list, const TermCell* other, bool firstNegated)
{
    for (TermCell* cell = list; cell; cell = cell->next)
        cell->order = TermOrderUnordered;
    if (firstNegated)
        return;
    FeatureSet* allowed = linked_ids(other);
    if (!allowed)
        return;
    for (TermCell* cell = list; cell; cell = cell->next)
        if (cell->value && allowed->HasBit(cell->value->number + 1))
            cell->order = 0;
    FeatureSet::Delete(allowed);
}

// The feature and slot-class ids of a category.
void add_slot_ids(FeatureSet* set, const CAT* category)
{
    for (const TermCell* cell = category->features().head; cell; cell = cell->next)
        if (cell->value)
            set->SetBit(cell->value->number + 1);
    for (const TermCell* cell = category->slots().head; cell; cell = cell->next)
        if (cell->value)
            set->SetBit(cell->value->number + 1);
}

} // namespace

void MarkIncompatibleTerms(WILD_PROP* leaf)
{
    const int lists =
        (leaf->functions != nullptr) + (leaf->categories != nullptr) + (leaf->features != nullptr);
    if (lists < 2)
        return;
    // A list is marked against the other only when that other list is given:
    // a missing list constrains nothing.
    if (leaf->functions && leaf->categories) {
        mark_against(leaf->functions, leaf->categories, (leaf->formFlags & WildFormFunctionNegated) != 0);
        mark_against(leaf->categories, leaf->functions, (leaf->formFlags & WildFormCategoryNegated) != 0);
    }
    if (!leaf->features)
        return;
    MarkTermsLackingFeatures(leaf->categories, leaf->features);
    // The compatible categories: the listed ones the functions allow (all
    // categories when none are listed).
    FeatureSet* allowed = NewLabelSet(false);
    FeatureSet* common = NewLabelSet(true);
    if (!allowed || !common) {
        FeatureSet::Delete(allowed);
        FeatureSet::Delete(common);
        return;
    }
    bool any = false;
    auto take = [&](const CAT* category) {
        FeatureSet* own = NewLabelSet(false);
        if (!own)
            return;
        add_slot_ids(own, category);
        LabelSetUnion(allowed, own);
        LabelSetIntersect(common, own);
        FeatureSet::Delete(own);
        any = true;
    };
    if (leaf->categories) {
        for (const TermCell* cell = leaf->categories; cell; cell = cell->next)
            if (const auto* category = dynamic_cast<const CAT*>(cell->value))
                if (cell->order != TermOrderUnordered && !(cell->flag & TermCellNegated))
                    take(category);
    } else {
        for (int i = 0; i < CategoryCount; ++i)
            take(CategoryArray[i]);
    }
    if (!any)
        LabelSetIntersect(common, allowed);
    for (TermCell* cell = leaf->features; cell; cell = cell->next) {
        cell->order = TermOrderUnordered;
        cell->flag |= TermCellLookUpMark;
    }
    NextOrderNumber = 0;
    for (int c = 0; c < ClassCount; ++c) {
        const FCLASS* featureClass = ClassArray[c];
        if (!allowed->HasBit(featureClass->number + 1))
            continue;
        LastFeatureCell = nullptr;
        for (const TermCell* member = featureClass->members.head; member; member = member->next)
            if (member->value && allowed->HasBit(member->value->number + 1))
                LookUpFeatureCell(leaf->features, member->value->number + 1, common);
        LookUpFeatureCell(leaf->features, featureClass->number + 1, common);
        if (LastFeatureCell)
            LastFeatureCell->flag |= 128;
    }
    leaf->features = SortTermList(leaf->features, CompareTermCellsByOrder);
    FeatureSet::Delete(allowed);
    FeatureSet::Delete(common);
}

int MarkIncompatibleTermsVisitor(ABSTREE* node)
{
    if (!node->firstChild)
        MarkIncompatibleTerms(W(node));
    return 0;
}
