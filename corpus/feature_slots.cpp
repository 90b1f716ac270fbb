// feature_slots.cpp: filling node labels from feature lists and back, and
// toggling features in a label or a list under a category's slots.
#include "corpus/feature_slots.h"

#include "corpus/grammar_links.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"

namespace {

// Room for a label of any category.
constexpr int kLabelRoom = LabelFirstSlot + MaxCategorySlots + 1;

// The feature cell of the category for the term, or none.
const TermCell* feature_cell(const CAT* category, const EL* term)
{
    // Terms are matched by address, so an equal name in another term object does not count.
    for (const TermCell* cell = category->features().head; cell; cell = cell->next)
        if (cell->value == term)
            return cell;
    return nullptr;
}

int slot_of(const TermCell* feature) { return feature->flag & 127; }

// The feature an id of a slot names, or none.
EL* feature_of_id(std::uint32_t id)
{
    if (id == NoValueId)
        return nullptr;
    return GetTermById(id, TermKindFeature);
}

int count_cells(const TermCell* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

} // namespace

// Writes one field per slot of the category and a closing 0. With three slots the 0 lands in field
// LabelFirstSlot + 3, so the label needs room for that field too. Cells whose term is not a
// feature of the category stay in the list either way.
void CAT::FillLabelFeatures(const CAT* category, std::uint32_t* label, TermCell*& list, bool consume)
{
    if (!category || !label)
        return;
    const int k = category->SlotCount();
    label[LabelCategoryField] = category->number + 1;
    for (int i = 0; i < k; ++i)
        label[LabelFirstSlot + i] = NoValueId;
    label[LabelFirstSlot + k] = 0;
    // `link` is the address of the pointer that leads to the current cell, so the head and a
    // middle cell are removed in the same way.
    for (TermCell** link = &list; *link;) {
        TermCell* cell = *link;
        const TermCell* feature = cell->value ? feature_cell(category, cell->value) : nullptr;
        if (!feature) {
            link = &cell->next;
            continue;
        }
        // When two cells name features of the same slot, the later one overwrites the earlier. A
        // slot number beyond the category's slots writes nothing, though its cell is still
        // consumed.
        if (slot_of(feature) < k)
            label[LabelFirstSlot + slot_of(feature)] = cell->value->number + 1;
        if (consume) {
            *link = cell->next;
            delete cell;
        } else {
            link = &cell->next;
        }
    }
}

// Puts the new cells in front of whatever `list` already holds and returns how many slots were
// filled with their class because no feature was set.
int LabelFeaturesToList(const std::uint32_t* label, TermCell*& list, const CAT* category)
{
    if (!label)
        return 0;
    TermCell* made = nullptr;
    TermCell** tail = &made;
    // Appends through `tail`, which keeps the cells in slot order. When no cell can be made, the
    // chain is left as it was.
    auto add = [&tail](EL* value, std::uint8_t flags) {
        TermCell* cell = NewTermCell(value);
        if (!cell)
            return false;
        cell->flag = flags;
        *tail = cell;
        tail = &cell->next;
        return true;
    };
    int class_cells = 0;
    if (!category) {
        // Without a category the label's closing 0 is the only end mark; unset slots are passed
        // over.
        for (int i = LabelFirstSlot; label[i]; ++i)
            if (EL* feature = feature_of_id(label[i]))
                add(feature, 0);
    } else {
        bool ended = false; // a label shorter than the slot list: the rest reads as unset
        int i = LabelFirstSlot;
        for (const TermCell* slot = category->slots().head; slot; slot = slot->next, ++i) {
            // Once `ended` is true the label is no longer read, so nothing behind its closing 0 is
            // touched.
            ended = ended || label[i] == 0;
            EL* feature = ended ? nullptr : feature_of_id(label[i]);
            if (feature)
                add(feature, 0);
            else if (add(slot->value, TermCellClass))
                ++class_cells;
        }
    }
    *tail = list;
    list = made;
    return class_cells;
}

int NextSetSlot(const CAT* category, int start, const std::uint32_t* label)
{
    if (!category || !label)
        return 0;
    const int last = LabelFirstSlot + category->SlotCount() - 1;
    if (start < LabelFirstSlot)
        start = LabelFirstSlot;
    // Looks for the closing 0 before `start`, so that a start beyond a short label gives 0 instead
    // of reading past its end.
    for (int i = LabelFirstSlot; i < start; ++i)
        if (label[i] == 0)
            return 0;
    // For slots holding unset, 12, unset, a search from the first slot returns LabelFirstSlot + 1,
    // and a search from the field after that returns 0.
    for (int i = start; i <= last && label[i] != 0; ++i)
        if (label[i] != NoValueId)
            return i;
    return 0;
}

int CAT::CountFieldValues(const CAT* category, int field)
{
    switch (field) {
        // A function is chosen from the category's links, or from all functions when there is no
        // category.
        case LabelFunctionField: return category ? static_cast<int>(category->links.count) : FunctionCount;
        case LabelCategoryField: return 1;
        case LabelFlagField: return LabelFlagValueCount;
        default: break;
    }
    if (!category || field < LabelFirstSlot)
        return 0;
    int n = 0;
    for (const TermCell* cell = category->features().head; cell; cell = cell->next)
        if (slot_of(cell) == field - LabelFirstSlot)
            ++n;
    return n;
}

// Returns true when the term belongs to the category, even if the label did not change. A feature
// switches its slot on or off, and a slot's class term resets that slot.
bool CAT::ToggleLabelFeature(const CAT* category, std::uint32_t* label, const EL* term)
{
    if (!category || !label || !term)
        return false;
    const int k = category->SlotCount();
    if (term->number < static_cast<std::uint32_t>(FeatureCount)) {
        if (const TermCell* feature = feature_cell(category, term)) {
            if (slot_of(feature) >= k)
                return true;
            std::uint32_t& slot = label[LabelFirstSlot + slot_of(feature)];
            // A feature with number 11 has id 12: if the slot holds 12 it becomes unset, and any
            // other content is replaced by 12.
            slot = slot == term->number + 1 ? NoValueId : term->number + 1;
            return true;
        }
    }
    for (const TermCell* slot = category->slots().head; slot; slot = slot->next) {
        if (slot->value == term) {
            if (slot_of(slot) < k)
                label[LabelFirstSlot + slot_of(slot)] = NoValueId;
            return true;
        }
    }
    return false;
}

// Goes through a label and back, so the list comes out with one cell per slot in slot order,
// holding either the feature or the slot's class. Without a term it only brings the list into this
// form.
bool CAT::ToggleListFeature(const CAT* category, TermCell*& list, EL* term)
{
    if (!category || category->SlotCount() == 0) {
        FreeTermCells(list);
        list = nullptr;
        return false;
    }
    std::uint32_t label[kLabelRoom] = {};
    FillLabelFeatures(category, label, list, true);
    FreeTermCells(list); // what is left: features without a slot here, class cells
    // LabelFeaturesToList hangs the old list behind the new cells, so the freed cells must not be
    // reachable from here.
    list = nullptr;
    if (term)
        ToggleLabelFeature(category, label, term);
    LabelFeaturesToList(label, list, category);
    return term != nullptr;
}

bool CAT::AcceptsFeatureList(const CAT* category, const TermCell* list)
{
    // A category without slots accepts only an empty list.
    if (!category || category->SlotCount() == 0)
        return list == nullptr;
    std::uint32_t label[kLabelRoom] = {};
    TermCell* kept = const_cast<TermCell*>(list); // not consumed: the cells stay as they are
    FillLabelFeatures(category, label, kept, false);
    TermCell* rebuilt = nullptr;
    int unset = LabelFeaturesToList(label, rebuilt, category);
    FreeTermCells(rebuilt);
    // The list needs as many cells as there are slots, and at least one slot without a feature.
    // With three slots, two features in different slots plus one class cell pass, while three
    // features in three slots do not.
    return unset >= 1 && count_cells(list) == category->SlotCount();
}
