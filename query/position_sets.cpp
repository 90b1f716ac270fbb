// position_sets.cpp: position-set tables of patterns, skip codes and the
// matching options of label patterns.
#include "query/position_sets.h"

#include "core/feature_set.h"
#include "core/pool.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "query/code_set.h"
#include "query/label_pattern.h"
#include "query/letter_sets.h"
#include "query/symbol_modes.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <algorithm>
#include <vector>

// Turns a compiled pattern into a table of one set per symbol position, and edits the first
// position's set of label patterns for the matching options. Both builders gather sets in a local
// array, stop at the first star they meet, and pass the array to finish_table, which adapts it to
// the tag key variant and moves the pointers into the table. The symbol mode, TagKeyVariant and
// CodedWordKeys decide the table's shape, so they must be set before a table is built.
bool CodedWordKeys = false;

namespace {

// A set marking its bit as made for the matching options (freed when the options go).
constexpr std::uint32_t kOptionsSet = 8;

// The bit is the term's number plus one; 0 is returned when there is no function list or no such
// term.
std::uint32_t coordinator_id()
{
    const EL* cj = FunctionList ? FindTermByName(FunctionList, "CJ") : nullptr;
    return cj ? cj->number + 1 : 0;
}

// A set holding the code's key class; wide enough for the class, so that no
// id past the key-class width is silently lost.
FeatureSet* key_class_set(std::uint32_t code)
{
    const std::uint32_t keyClass = KeyClassOf(code);
    FeatureSet* set = FeatureSet::New(false, std::max(KeyClassWidth, keyClass + 1));
    if (set)
        set->SetBit(keyClass);
    return set;
}

// Each position gets a set of its own, even when a count of 3 repeats one segment set, because the
// table later deletes its entries one by one.
void wildcard_entries(const PatternSegment* segment, std::vector<FeatureSet*>& entries)
{
    for (int i = 0; i < segment->count; ++i) {
        if (!segment->set)
            entries.push_back(nullptr);
        else if (SymbolModeLexical)
            entries.push_back(LetterClassesOf(segment->set));
        else
            entries.push_back(CopyCodeSet(segment->set));
    }
}

FeatureSetTable* finish_table(std::vector<FeatureSet*>& entries)
{
    // Sets past the first are deleted before the array is cut, or they would leak. Five positions
    // become entry 0 and two open ones; an empty array becomes three open ones.
    if (!SymbolModeLexical && TagKeyVariant == 1 && !CodedWordKeys) {
        for (std::size_t i = 1; i < entries.size(); ++i)
            FeatureSet::Delete(entries[i]);
        entries.resize(std::min<std::size_t>(entries.size(), 1));
        entries.resize(3, nullptr);
    } else if (!SymbolModeLexical && TagKeyVariant == 2 && !entries.empty()) {
        AddSkipCode(&entries[0], true);
    }
    auto* table = new FeatureSetTable;
    if (!table) {
        for (FeatureSet* set : entries)
            FeatureSet::Delete(set);
        return nullptr;
    }
    table->positionCount = static_cast<int>(entries.size());
    if (!entries.empty()) {
        table->sets = static_cast<FeatureSet**>(PoolAlloc(entries.size() * sizeof(FeatureSet*)));
        // The sets have no other owner at this point, so they are freed here. The caller still
        // gets a table, but with no positions.
        if (!table->sets) {
            for (FeatureSet* set : entries)
                FeatureSet::Delete(set);
            table->positionCount = 0;
            return table;
        }
        std::copy(entries.begin(), entries.end(), table->sets);
    }
    return table;
}

} // namespace

void FeatureSetTable::Clear()
{
    // The sets go before the array, which holds the only pointers to them.
    for (int i = 0; i < positionCount && sets; ++i)
        FeatureSet::Delete(sets[i]);
    FreeBlock(sets);
    FreeBlock(counts);
    sets = nullptr;
    counts = nullptr;
    positionCount = 0;
    remaining = 0;
}

void FeatureSetTable::Delete(FeatureSetTable* table)
{
    if (!table)
        return;
    table->Clear();
    delete table;
}

FeatureSetTable* BuildPositionSetTable(const PatternSegment* head, const PatternSegment** stop)
{
    // A local array, not the shared text buffer: nothing a call on the way
    // writes can corrupt the entries, and there is no limit of 256 pointers.
    std::vector<FeatureSet*> entries;
    if (stop)
        *stop = nullptr;
    for (const PatternSegment* s = head; s; s = s->next) {
        // A star's own literal and all that follows stay out of the table; the caller can go on
        // from `stop`.
        if (s->count < 0) {
            if (stop)
                *stop = s;
            break;
        }
        wildcard_entries(s, entries);
        for (int i = 0; i < s->literalLength; ++i)
            entries.push_back(key_class_set(s->literal[i]));
    }
    return finish_table(entries);
}

FeatureSetTable* BuildReversePositionSetTable(const PatternSegment* head, const PatternSegment** stop)
{
    std::vector<FeatureSet*> entries;
    if (stop)
        *stop = nullptr;
    // Only the head is known, so the end is found through `next`; the walk back then relies on the
    // `prev` links.
    const PatternSegment* last = head;
    while (last && last->next)
        last = last->next;
    for (const PatternSegment* s = last; s; s = s->prev) {
        // A literal lies after its segment's wildcard part, so here a star's literal is still
        // entered before the walk stops. A star followed by "ab" gives b, then a, where the
        // forward walk enters neither.
        for (int i = s->literalLength - 1; i >= 0; --i)
            entries.push_back(key_class_set(s->literal[i]));
        if (s->count < 0) {
            if (stop)
                *stop = s;
            break;
        }
        wildcard_entries(s, entries);
    }
    return finish_table(entries);
}

void AddSkipCode(FeatureSet** slot, bool clearLow)
{
    if (!CodedWordKeys) {
        if (!*slot)
            *slot = NewLabelSet(false);
        if (*slot)
            (*slot)->SetBit(coordinator_id());
        return;
    }
    if (!*slot) {
        *slot = NewLabelSet(false);
        if (*slot)
            (*slot)->SetBit(NoValueId + 2);
        return;
    }
    FeatureSet* set = *slot;
    // The loop below reaches code 95; a set under 16 bytes (128 codes) is left as it is.
    if (set->byteCount < 16)
        return;
    for (std::uint32_t code = 0; code < 32; ++code) {
        // Codes 64 to 95 become an exact copy, so old bits there are cleared too: code 5 decides
        // code 69.
        if (set->HasBit(code))
            set->SetBit(code + 64);
        else
            set->ClearBit(code + 64);
        // Cleared only after the copy has read it.
        if (clearLow)
            set->ClearBit(code);
    }
}

void RemoveSkipCode(FeatureSet* set)
{
    if (!set)
        return;
    if (!CodedWordKeys) {
        set->ClearBit(coordinator_id());
        return;
    }
    // This clears everything from 64 up, not just the mirrored codes. Codes below 64 stay as they
    // are, so low codes that AddSkipCode cleared do not come back.
    for (std::uint32_t code = 64; code < set->BitCapacity(); ++code)
        set->ClearBit(code);
}

void SetPatternMatchOptions(PatternSegment* head, bool skip, std::uint32_t otherOptions)
{
    // A count of 0 means the pattern opens with a literal, so there is no wildcard set to adjust.
    if (!head || head->count == 0)
        return;
    if (otherOptions) {
        if (skip) {
            AddSkipCode(&head->set, false);
        } else if (!head->set && CodedWordKeys) {
            // An open position gets a set of codes 0 to 63, leaving out the skip codes from 64 up.
            // The flag tells it from a set of the pattern's own, so that a later call without
            // options can drop it and open the position again.
            head->set = NewLabelSet(false);
            if (head->set) {
                for (std::uint32_t code = 0; code < 64; ++code)
                    head->set->SetBit(code);
                head->set->flags |= kOptionsSet;
            }
        }
        return;
    }
    if (head->set && (head->set->flags & kOptionsSet)) {
        FreeCodeSet(head->set);
        head->set = nullptr;
    } else if (skip) {
        RemoveSkipCode(head->set);
    }
}

void SetWildTreeMatchOptions(WILD_PROP* tree, std::uint32_t a, std::uint32_t b)
{
    if (!tree)
        return;
    const std::uint32_t word = a | b;
    // The skip bit is split from the rest: a = 4 and b = 1 give the word 5, so skip is true and
    // the other options are 1.
    if (tree->pattern)
        SetPatternMatchOptions(tree->pattern, (word & 4) != 0, word & ~4u);
    // Children are visited even when this node has no pattern. The cast relies on every node below
    // being a WILD_PROP too.
    for (ABSTREE* c = tree->firstChild; c; c = c->nextSibling)
        SetWildTreeMatchOptions(static_cast<WILD_PROP*>(c), a, b);
}
