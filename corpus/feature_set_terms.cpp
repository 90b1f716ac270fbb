// feature_set_terms.cpp: the feature-set operations over grammar terms and
// term-cell lists, and the installation of the grammar's sizes for the sets.
#include "corpus/feature_set_terms.h"

#include "core/errors.h"
#include "core/feature_set.h"
#include "core/pseudo_features.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"

namespace {

// Builds and tests bit sets in which a term's bit is its number plus one, so term 0 has bit 1. The
// members come from term cells, from the links of terms, or from the feature and slot cells of
// categories. Some functions refill or change a set the caller passes in, while others return a
// new set that the caller must free. The slot functions rely on cells that come in ascending slot
// order and treat neighbours with the same slot as one run. InstallGrammarFeatureSets hands over
// the sizes and names of the loaded grammar, and ReleaseGrammarFeatureSets withdraws them.
std::uint32_t id_of(const EL* term) { return term->number + 1; }

// The low seven bits hold the slot and the top bit is masked off, so a flag byte of 131 still
// means slot 3.
int slot_of(const TermCell* cell) { return cell->flag & 127; }

// A mask of 2 takes a link whose flags are 6 but not one whose flags are 4. Links without a term
// are skipped.
void set_link_ids(FeatureSet* set, const EL* term, std::uint8_t mask)
{
    for (const TermCell* link = term->links.head; link; link = link->next)
        if (link->value && (mask == 0 || (link->linkFlag & mask)))
            set->SetBit(id_of(link->value));
}

// Features and slot classes share one id space, so both go into the same set. Each cell of the two
// lists must hold a term.
void set_slot_ids(FeatureSet* set, const CAT* category)
{
    for (const TermCell* cell = category->features().head; cell; cell = cell->next)
        set->SetBit(id_of(cell->value));
    for (const TermCell* cell = category->slots().head; cell; cell = cell->next)
        set->SetBit(id_of(cell->value));
}

// The first cell of the run of a slot in a category's feature cells (which
// come in ascending slot order), or none.
const TermCell* slot_run(const CAT* category, int slot)
{
    if (!category)
        return nullptr;
    const TermCell* cell = category->features().head;
    while (cell && slot_of(cell) < slot)
        cell = cell->next;
    // The loop may have stopped at a later slot: with cells in slots 0, 0 and 2, a search for slot
    // 1 ends at the cell of slot 2 and yields none.
    return cell && slot_of(cell) == slot ? cell : nullptr;
}

template <class Term>
FeatureSet* union_of_items(const FeatureSet* selector, Term* const* terms, int n, bool slotMode)
{
    // The extra bit is there because ids start at 1: 40 features and 10 classes use ids 1 to 50
    // and need 51 bits.
    std::uint32_t bits =
        slotMode ? static_cast<std::uint32_t>(FeatureCount + ClassCount + 1) : GrammarSetBits();
    FeatureSet* set = FeatureSet::New(false, bits);
    // A missing selector or array gives an empty set; only a failed allocation gives none.
    if (!set || !selector || !terms)
        return set;
    for (int i = 1; i <= n; ++i) {
        if (!selector->HasBit(static_cast<std::uint32_t>(i)) || !terms[i - 1])
            continue;
        // The cast to EL first lets one body serve both array types. In slot mode a term that is
        // not a category adds nothing.
        if (!slotMode)
            set_link_ids(set, terms[i - 1], 0);
        else if (const CAT* category = dynamic_cast<const CAT*>(static_cast<const EL*>(terms[i - 1])))
            set_slot_ids(set, category);
    }
    return set;
}

// Handed to the feature sets as a callback, so it checks the range itself and answers nullptr when
// there is no such pseudo-feature.
const char* pseudo_feature_name(int v)
{
    if (!PseudoFeatureArray || v < 0 || v >= PseudoFeatureCount)
        return nullptr;
    return PseudoFeatureArray[v]->identifier;
}

} // namespace

bool CreateFromFeatureList(FeatureSet* set, const TermCell* list)
{
    // A list that opens with a negation means "everything except", so it starts full: a single
    // negated term number 3 leaves all bits set but bit 4.
    const bool all = !list || (list->flag & TermCellNegated);
    if (!set->Create(all, GrammarSetBits()))
        return false;
    for (const TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value)
            continue;
        // Cells apply in list order, so when a term occurs both plain and negated, the later cell
        // decides.
        if (cell->flag & TermCellNegated)
            set->ClearBit(id_of(cell->value));
        else
            set->SetBit(id_of(cell->value));
    }
    return true;
}

bool CreateFromNodeFeatures(FeatureSet* set, const CAT* category, int mode)
{
    if (mode == 1)
        return set->Create(true, GrammarSetBits());
    // The shared set is copied when it exists; otherwise the combinations are worked out directly
    // in this set.
    if (mode == 2)
        return AllowedCombinationSet ? set->Copy(AllowedCombinationSet) : set->CreateAllowedCombinations();
    if (!set->Create(false, GrammarSetBits()))
        return false;
    if (mode == 0) {
        if (category)
            set_link_ids(set, category, 0);
        else
            for (int i = 1; i <= FunctionCount; ++i)
                set->SetBit(static_cast<std::uint32_t>(i));
        return true;
    }
    // Mode 3 is slot 0, mode 5 is slot 2.
    const int slot = mode - 3;
    for (const TermCell* cell = slot_run(category, slot); cell && slot_of(cell) == slot; cell = cell->next)
        set->SetBit(id_of(cell->value));
    // An unset slot carries this id in a label, so it counts as a member too. Without a category,
    // or with no feature in the slot, it is the only one.
    set->SetBit(NoValueId);
    return true;
}

FeatureSet* CreateFeatureIntersection(const TermCell* list, std::uint8_t linkFlagMask)
{
    FeatureSet* set = FeatureSet::New(true, GrammarSetBits());
    if (!set)
        return nullptr;
    for (const TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value)
            continue;
        FeatureSet* links = FeatureSet::New(false, GrammarSetBits());
        if (!links)
            break;
        // Terms linked to {2, 5} and {5, 7} leave {5}. A term with no link that passes the mask
        // empties the result.
        set_link_ids(links, cell->value, linkFlagMask);
        set->IntersectWith(links, false);
        FeatureSet::Delete(links);
    }
    return set;
}

FeatureSet* CreateCategoryIntersection(const TermCell* list, std::uint32_t bitCount)
{
    FeatureSet* set = FeatureSet::New(true, bitCount);
    if (!set)
        return nullptr;
    for (const TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value)
            continue;
        FeatureSet* slots = FeatureSet::New(false, bitCount);
        if (!slots)
            break;
        // The categories of one term are united before the intersection: {1, 4} and {4, 6}
        // contribute {1, 4, 6}. The dynamic_cast also drops empty links and terms that are not
        // categories.
        for (const TermCell* link = cell->value->links.head; link; link = link->next)
            if (const CAT* category = dynamic_cast<const CAT*>(link->value))
                set_slot_ids(slots, category);
        set->IntersectWith(slots, false);
        FeatureSet::Delete(slots);
    }
    return set;
}

FeatureSet* UnionOfItemFeatures(const FeatureSet* selector, EL* const* terms, int n, bool slotMode)
{
    return union_of_items(selector, terms, n, slotMode);
}

FeatureSet* UnionOfItemFeatures(const FeatureSet* selector, CAT* const* terms, int n, bool slotMode)
{
    return union_of_items(selector, terms, n, slotMode);
}

int ContainsAllOfList(const FeatureSet* set, const TermCell* list)
{
    for (const TermCell* cell = list; cell; cell = cell->next)
        if (cell->value && !set->HasBit(id_of(cell->value)))
            return 0;
    return 1;
}

// The flag byte is compared whole, slot and top bit together, so a cell with flag 131 does not
// match 3.
int HasListMemberWithFlag(const FeatureSet* set, const TermCell* list, std::uint8_t flag)
{
    for (const TermCell* cell = list; cell; cell = cell->next)
        if (cell->value && cell->flag == flag && set->HasBit(id_of(cell->value)))
            return 1;
    return 0;
}

// Clearing is not an undo of adding: it also removes ids that were in the set before the list was
// added.
void AddFeatureLists(FeatureSet* set, const TermCell* list, bool add)
{
    for (const TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value)
            continue;
        for (const TermCell* link = cell->value->links.head; link; link = link->next) {
            if (!link->value)
                continue;
            if (add)
                set->SetBit(id_of(link->value));
            else
                set->ClearBit(id_of(link->value));
        }
    }
}

void AddGroupMembers(FeatureSet* set, const TermCell* slotCells, int slot)
{
    const TermCell* cell = slotCells;
    // The skip depends on ascending slot order; a cell of the wanted slot standing after a higher
    // slot would not be reached.
    while (cell && slot_of(cell) < slot)
        cell = cell->next;
    for (; cell && slot_of(cell) == slot; cell = cell->next)
        if (cell->value)
            set->SetBit(id_of(cell->value));
}

int CoversGroupRun(const FeatureSet* set, const TermCell*& cursor)
{
    if (!cursor)
        return set->HasBit(NoValueId) ? 1 : 0;
    const int slot = slot_of(cursor);
    bool all = true;
    // The loop goes on after a missing id because the cursor must end behind the run, where the
    // caller's next call begins.
    for (; cursor && slot_of(cursor) == slot; cursor = cursor->next)
        if (cursor->value && !set->HasBit(id_of(cursor->value)))
            all = false;
    return all && set->HasBit(NoValueId) ? 1 : 0;
}

int CoversNodeFeatures(const FeatureSet* set, const CAT* category, int mode)
{
    if (mode == 0)
        return category ? ContainsAllOfList(set, category->links.head)
                        : (set->HasFirstItems(FunctionCount) ? 1 : 0);
    if (mode == 1 || mode == 2) {
        // Whole bytes are compared, so the spare bits of the last byte have to be set as well.
        for (std::uint32_t i = 0; i < set->byteCount; ++i)
            if (set->bytes[i] != 0xFF)
                return 0;
        return 1;
    }
    // A local cursor is used because CoversGroupRun moves the one it is given. With no run for the
    // slot, the answer depends on NoValueId alone.
    const TermCell* cursor = slot_run(category, mode - 3);
    return CoversGroupRun(set, cursor);
}

void InstallGrammarFeatureSets()
{
    FeatureSetGrammar grammar;
    grammar.idSetBits = IdSetSize;
    // One bit more than the three counts together, since ids start at 1.
    grammar.termIdBits = static_cast<std::uint32_t>(FeatureCount + ClassCount + PseudoFeatureCount + 1);
    grammar.pseudoFeatureCount = PseudoFeatureCount;
    grammar.pseudoFeatureName = pseudo_feature_name;
    if (!InstallFeatureSetGrammar(grammar))
        ShowErrorf("The grammar has %ld pseudo-features; only the first ten are used.",
                   static_cast<long>(PseudoFeatureCount));
}

void ReleaseGrammarFeatureSets() { ResetFeatureSetGrammar(); }
