// set_form.cpp: label-pattern alternatives made from set-form leaves, the
// set-form operations of the node editor, and the reverse conversion.
#include "query/set_form.h"

#include "core/feature_set.h"
#include "core/pool.h"
#include "core/pseudo_features.h"
#include "corpus/feature_set_terms.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/code_set.h"
#include "query/label_pattern.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

namespace {

// The cast is unchecked, so trees passed to this file must be built of WILD_PROP nodes.
WILD_PROP* W(ABSTREE* node) { return static_cast<WILD_PROP*>(node); }

bool negated(const TermCell* cell) { return (cell->flag & TermCellNegated) != 0; }

int count_cells(const TermCell* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

bool list_has(const TermCell* list, const EL* term)
{
    for (; list; list = list->next)
        if (list->value == term)
            return true;
    return false;
}

// The category of an alternative: its leftmost leaf's when it has children.
CAT* alternative_category(const WILD_PROP* alternative)
{
    return alternative->firstChild ? GetLeafCategoryEntry(alternative)
                                   : LabelCategoryEntry(alternative->pattern);
}

// The node serves as factory and as source of form flags; nothing is attached to it here, so the
// caller owns the result until it appends it.
WILD_PROP* new_alternative(const WILD_PROP* node, const CAT* category, EL* term, int termFlags)
{
    auto* alternative = W(const_cast<WILD_PROP*>(node)->Create());
    if (!alternative)
        return nullptr;
    FromElement(alternative, category, term, termFlags);
    // Must follow FromElement, which resets the form flags to the label-pattern flag alone and
    // would wipe the inherited ones.
    alternative->formFlags = static_cast<std::uint8_t>(node->formFlags | WildFormLabelPattern);
    return alternative;
}

// The placement of one cell on the node's alternatives.
int apply_term(WILD_PROP* node, EL* term, int flags)
{
    // The first cell that finds a linked category creates the alternatives; once children exist,
    // later cells take the branch below and refine them.
    if (!node->firstChild) {
        int made = 0;
        for (const TermCell* link = term->links.head; link; link = link->next) {
            // Links that are not categories are skipped, so a term linked to no category makes
            // nothing and returns 0.
            auto* category = dynamic_cast<CAT*>(link->value);
            if (!category)
                continue;
            if (WILD_PROP* alternative = new_alternative(node, category, term, flags)) {
                ABSTREE::AppendChild(node, alternative);
                ++made;
            }
        }
        return made;
    }
    // Counts the alternatives whose category is linked to the term, even where
    // SetTermInLabelPattern then finds no position and leaves the pattern as it was.
    int placed = 0;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
        CAT* category = alternative_category(W(c));
        if (category && list_has(term->links.head, category)) {
            SetTermInLabelPattern(W(c), category, term, flags);
            ++placed;
        }
    }
    return placed;
}

// The cells of a list (term-number order) for every category whose id is in the set.
TermCell* categories_in(const FeatureSet* ids)
{
    TermCell* list = nullptr;
    TermCell** tail = &list;
    for (int i = 0; i < CategoryCount; ++i) {
        // Ids in these sets are the term number plus one, so bit 1 stands for CategoryArray[0].
        // The array must stay in term-number order for this to hold.
        if (!ids->HasBit(static_cast<std::uint32_t>(i + 1)))
            continue;
        if (TermCell* cell = NewTermCell(CategoryArray[i])) {
            *tail = cell;
            tail = &cell->next;
        }
    }
    return list;
}

EL* find_category(const char* name) { return FindTermByName(CategoryList, name); }

} // namespace

// ---- constructors and alternatives ----

WILD_PROP* FromElement(WILD_PROP* node, const CAT* category, EL* term, int termFlags)
{
    // Old contents and children go first, because the node is rebuilt in place. If the pattern
    // head cannot be made, the node comes back empty and without the label-pattern flag being set
    // here.
    node->DestroyMembers();
    ABSTREE::DeleteChildren(node);
    node->Reset();
    PatternSegment* head = NewPatternHead();
    if (!head)
        return node;
    InitCategoryElement(head);
    // Position 0 holds the category id, number plus one: category number 4 is written as 5.
    // Without a category the value from InitCategoryElement stays.
    if (category && head->literal)
        head->literal[0] = category->number + 1;
    AppendFeatureElement(head, category);
    node->pattern = head;
    node->formFlags = WildFormLabelPattern;
    // Comes last because SetTermInLabelPattern returns at once on a node without a pattern, and it
    // looks up its position among the segments appended above.
    if (term)
        SetTermInLabelPattern(node, category, term, termFlags);
    return node;
}

// Cells that hold something other than a category are passed over. The result is the full child
// count, so alternatives present before the call are included.
int AddCategoryAlternatives(WILD_PROP* node, const TermCell* categories, EL* term, int termFlags)
{
    for (const TermCell* cell = categories; cell; cell = cell->next) {
        auto* category = dynamic_cast<CAT*>(cell->value);
        if (!category)
            continue;
        if (WILD_PROP* alternative = new_alternative(node, category, term, termFlags))
            ABSTREE::AppendChild(node, alternative);
    }
    return node->childCount;
}

int AddAlternativePerCategory(WILD_PROP* node)
{
    for (int i = 0; i < CategoryCount; ++i)
        if (WILD_PROP* alternative = new_alternative(node, CategoryArray[i], nullptr, 0))
            ABSTREE::AppendChild(node, alternative);
    return node->childCount;
}

// Unlike AddCategoryAlternatives, this accepts a null category. A feature term is then not placed,
// since its slot can't be looked up without one; a function still is.
int AddUncategorisedAlternative(WILD_PROP* node, const CAT* category, EL* term, int termFlags)
{
    if (WILD_PROP* alternative = new_alternative(node, category, term, termFlags))
        ABSTREE::AppendChild(node, alternative);
    return node->childCount;
}

// Finds the label position the term belongs to, makes that position's set on first use, then sets
// or clears one id in it. Missing pattern, term or position leaves the alternative unchanged.
void SetTermInLabelPattern(WILD_PROP* alternative, const CAT* category, EL* term, int flags)
{
    if (!alternative || !alternative->pattern || !term)
        return;
    int position = LabelFunctionField;
    if (flags & PlaceFeature) {
        if (!category)
            return;
        // The same term can sit in different slots under different categories, so the slot comes
        // from this category's own list. A term the category does not list is ignored.
        const TermCellList& cells = (flags & PlaceClass) ? category->slots() : category->features();
        const TermCell* found = nullptr;
        for (const TermCell* cell = cells.head; cell && !found; cell = cell->next)
            if (cell->value == term)
                found = cell;
        if (!found)
            return;
        // The low seven bits of the cell flag are the slot index; the top bit is masked off. A
        // flag of 130 gives slot 2, hence position LabelFirstSlot + 2.
        position = LabelFirstSlot + (found->flag & 127);
    }
    FeatureSet** slot = PatternSetSlotAt(alternative->pattern, position);
    if (!slot)
        return;
    // A positive term starts from an empty set and adds itself. A negated one starts from the
    // values the category permits at this position and removes itself. An existing set is changed
    // in place, so the order of calls matters.
    if (!*slot) {
        if (flags & PlaceNegated) {
            *slot = new FeatureSet;
            if (*slot)
                CreateFromNodeFeatures(*slot, category, position);
        } else {
            *slot = NewLabelSet(false);
        }
        if (!*slot)
            return;
        (*slot)->flags = 0;
    }
    // A class is represented by the no-value id: setting it admits an empty slot, clearing it
    // demands a value. Other terms use their number plus one.
    const std::uint32_t id = (flags & PlaceClass) ? NoValueId : term->number + 1;
    if (flags & PlaceNegated)
        (*slot)->ClearBit(id);
    else
        (*slot)->SetBit(id);
}

// Two passes, because the first placement decides how a set starts. With functions A and ~B, A
// first gives {A}, and removing B keeps {A}. The other order would start full, remove B, and
// adding A would change nothing, leaving all but B.
int ApplyTermsToAlternatives(WILD_PROP* node, const TermCell* list, int featureFlag)
{
    int placed = 0;
    // Cell flag bits are passed straight through as placement flags, so TermCellClass and
    // TermCellNegated must keep the values of PlaceClass and PlaceNegated.
    for (const TermCell* cell = list; cell; cell = cell->next)
        if (cell->value && !negated(cell))
            placed += apply_term(node, cell->value, (cell->flag & TermCellClass) | featureFlag);
    for (const TermCell* cell = list; cell; cell = cell->next)
        if (cell->value && negated(cell))
            placed += ApplyNegatedTermToAlternatives(
                node, cell->value, (cell->flag & (TermCellClass | TermCellNegated)) | featureFlag);
    return placed;
}

int ApplyNegatedTermToAlternatives(WILD_PROP* node, EL* term, int flags)
{
    return apply_term(node, term, flags | PlaceNegated);
}

int RemoveAlternativesWhere(WILD_PROP* node, bool (*predicate)(const WILD_PROP* child))
{
    for (ABSTREE* c = node->firstChild; c;) {
        // The sibling is fetched before the child is destroyed, since the link dies with the
        // child.
        ABSTREE* next = c->nextSibling;
        if (predicate(W(c))) {
            ABSTREE::Unlink(c);
            ABSTREE::DeleteTree(c);
        }
        c = next;
    }
    return node->childCount;
}

// Follows first children down to a leaf. A null node gives null.
CAT* GetLeafCategoryEntry(const WILD_PROP* node)
{
    const ABSTREE* leaf = node;
    while (leaf && leaf->firstChild)
        leaf = leaf->firstChild;
    return leaf ? LabelCategoryEntry(static_cast<const WILD_PROP*>(leaf)->pattern) : nullptr;
}

// ---- set-form operations ----

int SetWildPropTermSet(WILD_PROP* leaf, int which, TermCell** list, EL* term)
{
    if (!term) {
        const bool had = *list != nullptr;
        FreeTermCells(*list);
        *list = nullptr;
        return had;
    }
    // The last entry of the function or category list acts as a placeholder and gets class-cell
    // flags below: 2, or 6 when negated.
    const EL* placeholder = which == 2 ? LastFunction : static_cast<const EL*>(LastCategory);
    // Relies on each negated bit being four times its set bit: functions 2 and 8, categories 4 and
    // 16. Renumbering the form flags would break this.
    std::uint8_t flags = (leaf->formFlags & (which * 4)) ? TermCellNegated : 0;
    if (term == placeholder)
        flags = (flags & TermCellNegated) ? 6 : 2;
    // Without the set bit the list holds one value, so the term replaces whatever was there.
    // Choosing the identical cell again reports 0, which tells the caller nothing changed.
    if (!(leaf->formFlags & which)) {
        if (*list && !(*list)->next && (*list)->value == term && (*list)->flag == flags)
            return 0;
        FreeTermCells(*list);
        *list = NewTermCell(term);
        if (*list)
            (*list)->flag = flags;
        return 1;
    }
    // In set mode the term is toggled, so a second call with the same term is a change too and
    // also reports 1.
    ToggleTermCellSorted(*list, term, flags);
    return 1;
}

// Reads the function, category and features from the label array; each keep option protects one
// list. A function id outside 1 to FunctionCount, or an unknown category, leaves the corresponding
// list as it was.
void SetWildPropFromLabel(WILD_PROP* leaf, const std::uint32_t* label, bool nodeHasChildren, int options,
                          int leafStateMode)
{
    if (!leaf || !label)
        return;
    if (!(options & FromLabelKeepFunctions) && label[LabelFunctionField] >= 1 &&
        label[LabelFunctionField] <= static_cast<std::uint32_t>(FunctionCount))
        SetWildPropTermSet(leaf, 2, &leaf->functions, GetFunctionById(label[LabelFunctionField]));
    // Looked up even when the category list is kept, because the feature slots of the label can be
    // read only in terms of its category.
    const CAT* category = GetCategoryById(label[LabelCategoryField]);
    if (!(options & FromLabelKeepCategories) && category)
        SetWildPropTermSet(leaf, 4, &leaf->categories, const_cast<CAT*>(category));
    if (!(options & FromLabelKeepFeatures)) {
        FreeTermCells(leaf->features);
        leaf->features = nullptr;
        LabelFeaturesToList(label, leaf->features, category);
    }
    if (options & FromLabelLeafState) {
        // Mode 0 records the state for both kinds of node, mode 2 for nodes without children, and
        // other modes for nodes with children.
        const bool skip = (leafStateMode == 2 && nodeHasChildren) ||
                          (leafStateMode != 0 && leafStateMode != 2 && !nodeHasChildren);
        if (!skip)
            SetCombinationClass(leaf, 1, nodeHasChildren ? 1 : 0);
    }
}

void UpdateListFlags(WILD_PROP* node)
{
    // The four list bits are cleared and derived afresh; other form flags, such as exact and
    // compound, pass through.
    std::uint8_t form = node->formFlags & ~(WildFormFunctionSet | WildFormCategorySet |
                                            WildFormFunctionNegated | WildFormCategoryNegated);
    if (node->functions) {
        // A single negated cell counts as a set, since it stands for many values. Negation is read
        // from the first cell, which speaks for the whole list.
        if (node->functions->next || negated(node->functions))
            form |= WildFormFunctionSet;
        if (negated(node->functions))
            form |= WildFormFunctionNegated;
    }
    if (node->categories) {
        if (node->categories->next || negated(node->categories))
            form |= WildFormCategorySet;
        if (negated(node->categories))
            form |= WildFormCategoryNegated;
    }
    node->formFlags = form;
}

void UpdateCompoundFlag(WILD_PROP* node)
{
    auto is_false = [](const PROPOSITION* p) { return IsConstantType(p->type) && !IsTrueType(p->type); };
    const auto* first = static_cast<const PROPOSITION*>(node->firstChild);
    // Checking the first child is enough: a second child already makes the node compound through
    // the count.
    const bool compound = (first && ((first->flags & PropNegated) || is_false(first))) ||
                          node->childCount >= 2 || (node->flags & PropNegated) || is_false(node);
    if (compound)
        node->formFlags |= WildFormCompound;
    else
        node->formFlags &= ~WildFormCompound;
}

void SetExactWhenPossible(WILD_PROP* leaf)
{
    const TermCell* f = leaf->functions;
    const TermCell* c = leaf->categories;
    // The null tests come first, so the later operands can read both cells. A leaf that lacks
    // either list is therefore not exact.
    const bool possible = f && c && !f->next && !c->next && !negated(f) && !negated(c) &&
                          CAT::AcceptsFeatureList(dynamic_cast<const CAT*>(c->value), leaf->features);
    if (possible)
        leaf->formFlags |= WildFormExact;
    else
        leaf->formFlags &= ~WildFormExact;
}

void ApplyExactForm(WILD_PROP* leaf)
{
    // Acts on the flag as it stands and does not work it out, so the flag must be settled
    // beforehand, for example by SetExactWhenPossible.
    if (leaf->formFlags & WildFormExact) {
        TruncateTermList(leaf->categories, CategoryList);
        TruncateTermList(leaf->functions, FunctionList);
        // Taken after the cut, so that the features are adjusted to the category that remains.
        const CAT* category = leaf->categories ? dynamic_cast<const CAT*>(leaf->categories->value) : nullptr;
        CAT::ToggleListFeature(category, leaf->features, nullptr);
        return;
    }
    auto drop_placeholder = [](TermCell*& list, const EL* placeholder) {
        // A placeholder is dropped just when it is the sole cell; beside other terms it stays.
        if (list && !list->next && list->value == placeholder) {
            FreeTermCells(list);
            list = nullptr;
        }
    };
    drop_placeholder(leaf->categories, LastCategory);
    drop_placeholder(leaf->functions, LastFunction);
    RemoveClassCells(leaf->features);
}

void ToggleSingleValueList(WILD_PROP* leaf, int which)
{
    const std::uint8_t bit = which == 0 ? WildFormFunctionSet : WildFormCategorySet;
    leaf->formFlags ^= bit;
    TermCell*& list = which == 0 ? leaf->functions : leaf->categories;
    // Switching to a set needs no change to the cells; the cut below is for switching back to a
    // single value.
    if ((leaf->formFlags & bit) || !list)
        return;
    // Marked cells go first, so the survivor is one that fits the other lists. With order bytes
    // 128, 1, 2 the second cell is kept; a plain cut would keep the first. The marks must be
    // current, and the list may end up empty.
    RemoveMarkedTermCells(leaf, which);
    if (list) {
        FreeTermCells(list->next);
        list->next = nullptr;
    }
}

TermCell* RemoveMarkedTermCells(WILD_PROP* leaf, int which)
{
    TermCell*& list = which == 0 ? leaf->functions : which == 1 ? leaf->categories : leaf->features;
    // Walking by the address of the link lets the head cell be removed like any other. After a
    // removal the link stays put, because it already points at the next cell.
    for (TermCell** link = &list; *link;) {
        TermCell* cell = *link;
        if (cell->order == TermOrderUnordered) {
            *link = cell->next;
            delete cell;
        } else {
            link = &cell->next;
        }
    }
    return list;
}

// Merges the marks of three lists into one mask. Bit 4 has two sources: a category lacking the
// listed features, or a feature marked 128. A function marked 128 together with an "@" category
// gives 1 + 4 = 5.
int GetSetMarkFlags(const WILD_PROP* leaf)
{
    int marks = 0;
    for (const TermCell* cell = leaf->functions; cell; cell = cell->next) {
        if (cell->order & 128)
            marks |= 1;
        if (cell->order & 32)
            marks |= 2;
    }
    for (const TermCell* cell = leaf->categories; cell; cell = cell->next) {
        if (cell->order >= 128)
            marks |= 1;
        if (cell->order & 32)
            marks |= 2;
        if (cell->order == TermOrderLacking)
            marks |= 4;
    }
    for (const TermCell* cell = leaf->features; cell; cell = cell->next)
        if (cell->order == TermOrderUnordered)
            marks |= 4;
    return marks;
}

// Changes one class by unpacking the combination set into the global pseudo-feature arrays,
// editing one entry and packing it again. An index outside the arrays is ignored.
void SetCombinationClass(WILD_PROP* leaf, int combinationClass, int value)
{
    if (combinationClass < 0 || combinationClass >= MaxSummaryPseudoFeatures)
        return;
    if (!leaf->combinationSet) {
        // A leaf without a combination set is unrestricted, so the new set starts full and the
        // edit narrows it.
        leaf->combinationSet = NewLabelSet(true);
        if (!leaf->combinationSet)
            return;
    }
    // Loads PseudoFeatureFixed and PseudoFeatureOff from this leaf. They are shared by all leaves,
    // so nothing may refill them before RebuildFromClassSummary has read them back.
    leaf->combinationSet->SummariseCombinationClasses();
    // Value 2 gives fixed 0, off 0 (free); value 0 gives fixed 1, off 1 (absent); value 1 gives
    // fixed 1, off 0 (present).
    PseudoFeatureFixed[combinationClass] = value == 2 ? 0 : 1;
    PseudoFeatureOff[combinationClass] = value == 0 ? 1 : 0;
    leaf->combinationSet->RebuildFromClassSummary();
}

void ToggleCombinationClass(WILD_PROP* leaf, int combinationClass, int direction)
{
    if (combinationClass < 0 || combinationClass >= MaxSummaryPseudoFeatures)
        return;
    int off = 0;
    const bool fixed = leaf->combinationSet && leaf->combinationSet->IsClassFixed(combinationClass, off);
    // States: 2 free, 0 absent, 1 present.
    const int state = !fixed ? 2 : off ? 0 : 1;
    // A nonzero direction runs free, absent, present, free; zero runs free, present, absent, free.
    // Three steps either way return to the start.
    int next;
    if (direction)
        next = state == 2 ? 0 : state == 0 ? 1 : 2;
    else
        next = state == 2 ? 1 : state == 1 ? 0 : 2;
    SetCombinationClass(leaf, combinationClass, next);
    // A newly fixed class still needs a combination chosen for it. The arrays are summarised again
    // because the set was rebuilt in between, and the set is tested because creating it may have
    // failed.
    if (next != 2 && leaf->combinationSet) {
        leaf->combinationSet->SummariseCombinationClasses();
        ChooseCombinationForClass(combinationClass);
        leaf->combinationSet->RebuildFromClassSummary();
    }
}

bool RemoveNonWordCategories(WILD_PROP* leaf)
{
    for (const char* name : {"PUNC", "PAUSE", "INTERJEC"}) {
        EL* category = find_category(name);
        // A grammar that does not define this category has nothing to remove.
        if (!category)
            continue;
        for (TermCell* cell = leaf->categories; cell; cell = cell->next) {
            if (cell->value == category) {
                DeleteTermCell(leaf->categories, cell);
                // The loop has to stop here: the cell is gone, and stepping on would read its next
                // link.
                break;
            }
        }
    }
    return leaf->categories == nullptr;
}

void FillCategoryList(WILD_PROP* leaf)
{
    if (leaf->categories || CategoryCount <= 0)
        return;
    // Without functions the candidates start as all categories; with functions they start empty
    // and receive those the functions are linked to.
    FeatureSet* ids = NewLabelSet(leaf->functions == nullptr);
    if (!ids)
        return;
    if (leaf->functions)
        AddFeatureLists(ids, leaf->functions, true);
    if (leaf->features) {
        // Features narrow the candidates: the categories linked to the features are gathered apart
        // and intersected. If this set can't be made, the candidates stay wider.
        if (FeatureSet* having = NewLabelSet(false)) {
            AddFeatureLists(having, leaf->features, true);
            LabelSetIntersect(ids, having);
            FeatureSet::Delete(having);
        }
    }
    // May remain null when functions and features share no category. The form flags are not
    // updated here.
    leaf->categories = categories_in(ids);
    FeatureSet::Delete(ids);
}

// Descends to a lone leaf and reads the possible values from its pattern; anything less definite
// falls back to the full range at the end. The caller owns the returned set and must handle null,
// which marks a field with no values to offer.
FeatureSet* CollectPropValueSet(const WILD_PROP* tree, int field)
{
    const ABSTREE* node = tree;
    bool single = true;
    // Stops at a branch, a negation or a False, since the pattern of one leaf below would then no
    // longer describe the whole tree.
    while (node && single) {
        const auto* p = static_cast<const WILD_PROP*>(node);
        if (node->childCount > 1 || (p->flags & PropNegated) ||
            (IsConstantType(p->type) && !IsTrueType(p->type)))
            single = false;
        else if (!node->firstChild)
            break;
        else
            node = node->firstChild;
    }
    const auto* leaf = static_cast<const WILD_PROP*>(node);
    if (single && leaf && leaf->pattern && (leaf->formFlags & WildFormLabelPattern)) {
        const CAT* category = LabelCategoryEntry(leaf->pattern);
        const FeatureSet* functions = leaf->pattern->count > 0 ? leaf->pattern->set : nullptr;
        FeatureSet* set = nullptr;
        if (field == LabelCategoryField) {
            set = NewLabelSet(false);
            if (set && category) {
                set->SetBit(category->number + 1);
                return set;
            }
            // With no category given, the answer is the union of the categories linked to each
            // function the pattern admits.
            if (set && functions) {
                for (int id = 1; id <= FunctionCount; ++id)
                    if (LabelSetHas(functions, static_cast<std::uint32_t>(id)))
                        for (const TermCell* link = FunctionArray[id - 1]->links.head; link;
                             link = link->next)
                            if (link->value)
                                set->SetBit(link->value->number + 1);
                return set;
            }
            // Neither category nor function is known, so the empty set is discarded and the full
            // range below is returned.
            FeatureSet::Delete(set);
        } else if (field == LabelFlagField) {
            return nullptr;
        } else if (field >= LabelFirstSlot) {
            if (category) {
                // Slots count from 0: a category with 3 slots answers for LabelFirstSlot to
                // LabelFirstSlot + 2 and gives null beyond that.
                if (field - LabelFirstSlot >= category->SlotCount())
                    return nullptr;
                set = NewLabelSet(false);
                if (set)
                    AddGroupMembers(set, category->features().head, field - LabelFirstSlot);
                return set;
            }
        } else if (functions) {
            set = NewLabelSet(false);
            if (set)
                LabelSetUnion(set, functions);
            // A fresh set holding the pattern's functions, so the caller can delete it without
            // touching the pattern.
            return set;
        } else if (category) {
            set = new FeatureSet;
            if (set) {
                CreateFromNodeFeatures(set, category, 0);
                set->flags = 0;
            }
            return set;
        }
    }
    FeatureSet* all = NewLabelSet(false);
    if (all) {
        // Field 0 ranges over the functions; other fields that get here range over the categories.
        const int last = field != 0 ? CategoryCount : FunctionCount;
        for (int id = 1; id <= last; ++id)
            all->SetBit(static_cast<std::uint32_t>(id));
    }
    return all;
}

// Replaces the leaf's lists with what the pattern holds and then frees the pattern. A leaf without
// a pattern keeps its lists, so a repeated call does no harm.
void PatternToTermLists(WILD_PROP* leaf, const CAT* category)
{
    PatternSegment* head = leaf->pattern;
    if (!head)
        return;
    FreeTermCells(leaf->categories);
    FreeTermCells(leaf->functions);
    FreeTermCells(leaf->features);
    leaf->categories = category ? NewTermCell(const_cast<CAT*>(category)) : nullptr;
    leaf->functions = FunctionCellOfPattern(head);
    leaf->features = nullptr;
    PatternSegment* position2 = CombinationSegment(head);
    if (position2) {
        FeatureSet::Delete(leaf->combinationSet);
        leaf->combinationSet = position2->set;
        // The combination set is moved, not copied. The segment must let go of it before
        // FreePattern runs, or the leaf would share its set with a freed pattern.
        position2->set = nullptr;
        // Feature slots have no meaning without a category, so an uncategorised pattern yields no
        // feature list.
        if (category)
            leaf->features = FeatureCellsOfPattern(position2->next, category);
    }
    FreePattern(head);
    leaf->pattern = nullptr;
}

void ConvertLeafPatternToTerms(WILD_PROP* leaf)
{
    // The category is read from the pattern before the call, which frees that pattern.
    if (leaf && leaf->pattern)
        PatternToTermLists(leaf, LabelCategoryEntry(leaf->pattern));
}

int PatternToTermListsVisitor(ABSTREE* node)
{
    ConvertLeafPatternToTerms(W(node));
    return 0;
}

void SetCombinationPositionInTree(WILD_PROP* tree, const FeatureSet* set)
{
    if (!tree)
        return;
    if (PatternSegment* position2 = CombinationSegment(tree->pattern)) {
        // The old set is released before the new one is copied, so the argument must not be a set
        // that belongs to this tree. Separate copies keep each segment the owner of its own set.
        FreeCodeSet(position2->set);
        position2->set = CopyCodeSet(set);
    }
    for (ABSTREE* c = tree->firstChild; c; c = c->nextSibling)
        SetCombinationPositionInTree(W(c), set);
}

int IsLeafWithoutExact(ABSTREE* node) { return !node->firstChild && !(W(node)->formFlags & WildFormExact); }

// ---- tidying ----

bool MergeIfOnlyCategoriesDiffer(WILD_PROP* child, WILD_PROP* sibling)
{
    // Works on leaves in list form; patterns must have been converted first. On true the child
    // covers both leaves and the caller is expected to discard the sibling.
    if (child->firstChild || sibling->firstChild || child->pattern || sibling->pattern)
        return false;
    if (!SameTermLists(child->functions, sibling->functions) ||
        !SameTermLists(child->features, sibling->features))
        return false;
    if (child->combinationSet || sibling->combinationSet) {
        if (!child->combinationSet || !child->combinationSet->Equals(sibling->combinationSet))
            return false;
    }
    // An exact leaf and a loose one match differently even with equal lists, so they stay apart.
    if ((child->formFlags & WildFormExact) != (sibling->formFlags & WildFormExact))
        return false;
    if (!child->categories || !sibling->categories) {
        // A leaf without categories admits every category already.
        FreeTermCells(child->categories);
        child->categories = nullptr;
    } else {
        LastTermCell(child->categories)->next = sibling->categories;
        // The sibling gives up its cells, so destroying it afterwards does not free cells now in
        // the child's list.
        sibling->categories = nullptr;
        child->categories = SortTermList(child->categories, CompareTermCellsByNumber);
    }
    UpdateListFlags(child);
    return true;
}

void MergeDuplicateAlternatives(WILD_PROP* node)
{
    // Also guarantees the second child read below. A single child returns here and does not get
    // its category list complemented.
    if (node->childCount < 2)
        return;
    // Only alternatives of an or can pool their categories, and only positive ones.
    const ABSTREE* second = node->firstChild->nextSibling;
    // The joining operator is stored on the later siblings, so the second child tells how the
    // group is joined.
    const bool orJoined = !(static_cast<const PROPOSITION*>(second)->flags & PropAnd);
    for (ABSTREE* c = node->firstChild; c && orJoined; c = c->nextSibling) {
        if (W(c)->flags & PropNegated)
            continue;
        for (ABSTREE* s = c->nextSibling; s;) {
            // Saved before a merge can destroy the sibling. The child stays the same and goes on
            // absorbing later siblings.
            ABSTREE* next = s->nextSibling;
            if (!(W(s)->flags & (PropNegated | PropAnd)) && MergeIfOnlyCategoriesDiffer(W(c), W(s))) {
                ABSTREE::Unlink(s);
                ABSTREE::DeleteTree(s);
            }
            s = next;
        }
    }
    // Runs after the merging, because pooled lists are longer and more likely to be worth
    // complementing, and it runs for and-groups too.
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        ComplementLongCategoryList(W(c));
}

void ComplementLongCategoryList(WILD_PROP* leaf)
{
    if (!leaf->categories || !leaf->categories->next || CategoryCount <= 0)
        return;
    // A list with a negated cell is left alone, so a second pass does not turn a complement back.
    for (const TermCell* cell = leaf->categories; cell; cell = cell->next)
        if (negated(cell))
            return;
    // Without functions every category is allowed.
    FeatureSet* allowed = NewLabelSet(leaf->functions == nullptr);
    if (!allowed)
        return;
    if (leaf->functions)
        AddFeatureLists(allowed, leaf->functions, true);
    // The placeholder category counts as allowed even if no function links to it, so it appears
    // among the negated cells unless the list names it.
    if (LastCategory)
        allowed->SetBit(LastCategory->number + 1);
    int allowedCount = 0;
    for (int id = 1; id <= CategoryCount; ++id)
        allowedCount += allowed->HasBit(static_cast<std::uint32_t>(id)) ? 1 : 0;
    // Complements when more than half of the allowed categories are listed. Of 10 allowed, 6
    // listed gives 12 > 10 and leaves 4 negated cells; 5 listed gives 10 > 10, which is false, and
    // the list stays. If all are listed the result is empty, meaning no restriction.
    if (2 * count_cells(leaf->categories) > allowedCount) {
        for (const TermCell* cell = leaf->categories; cell; cell = cell->next)
            if (cell->value)
                allowed->ClearBit(cell->value->number + 1);
        FreeTermCells(leaf->categories);
        leaf->categories = categories_in(allowed);
        for (TermCell* cell = leaf->categories; cell; cell = cell->next)
            cell->flag |= TermCellNegated;
        UpdateListFlags(leaf);
    }
    FeatureSet::Delete(allowed);
}

void ConstantToFragmentLeaf(WILD_PROP* node)
{
    if (!IsConstantType(node->type))
        return;
    // Must precede the change of type, which erases the difference between True and False. The bit
    // is flipped, not set: False becomes a negated fragment, and a negated False becomes a plain
    // one.
    if (!IsTrueType(node->type))
        node->flags ^= PropNegated;
    node->type = 16;
    FreeBlock(node->label);
    node->label = DupString("QTF");
}

int EmptyLeafToTrueVisitor(ABSTREE* node)
{
    WILD_PROP* p = W(node);
    // Constants are excluded so that a False leaf, which also has no lists, is not turned into
    // True.
    if (!node->firstChild && !p->pattern && !p->functions && !p->categories && !p->features &&
        !p->combinationSet && !IsConstantType(p->type))
        PROPOSITION::MakeConstant(p, 1);
    return 0;
}

int ApplyDeMorganToAndGroup(ABSTREE* node)
{
    // Shared state set before any return, so it is 1 after a visit to a leaf as well.
    TreeArgumentSlot = 1;
    if (!node->firstChild)
        return 0;
    const ABSTREE* second = node->firstChild->nextSibling;
    // A lone child has no operator and is treated as an and-group.
    const bool andGroup = !second || (static_cast<const PROPOSITION*>(second)->flags & PropAnd);
    bool anyNegated = false;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        anyNegated = anyNegated || (W(c)->flags & PropNegated);
    // An unchanged node also gives 0, whatever its own negated bit says.
    if (!andGroup || !anyNegated)
        return 0;
    // Flipping both bits on the children and negation on the node keeps the meaning: A and ~B
    // becomes ~(~A or B). On a node already negated the two negations cancel, leaving ~A or B and
    // a result of 0.
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        W(c)->flags ^= PropNegated | PropAnd;
    W(node)->flags ^= PropNegated;
    return (W(node)->flags & PropNegated) ? 1 : 0;
}

bool LogicLeavesFunctionFree(const WILD_PROP* tree)
{
    // Any negation in the tree counts as a constraint, without looking at what is negated; a null
    // tree gives false too.
    if (!tree || (tree->flags & PropNegated))
        return false;
    if (tree->firstChild) {
        for (const ABSTREE* c = tree->firstChild; c; c = c->nextSibling)
            if (!LogicLeavesFunctionFree(static_cast<const WILD_PROP*>(c)))
                return false;
        return true;
    }
    const PatternSegment* head = tree->pattern;
    if (!head)
        return true;
    // With a nonzero count the head segment works by set, and a missing set means any function. A
    // set that is present counts as a constraint even if it is full.
    if (head->count != 0)
        return head->set == nullptr;
    // Function ids run from 1 to FunctionCount, so a larger literal names no function. With 20
    // functions, 7 fixes the function and 21 leaves it free; a missing or empty literal gives
    // false.
    return head->literal && head->literalLength > 0 &&
           head->literal[0] > static_cast<std::uint32_t>(FunctionCount);
}
