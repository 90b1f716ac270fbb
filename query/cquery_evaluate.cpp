// cquery_evaluate.cpp: a logical query answered over the hit sets of its
// leaves' records, the counting leaves whose occurrence counts a group
// passes on, and the count of one changed sentence for a whole query.
//
// Or unites, and intersects, and-not takes away, and a negated node is every
// sentence of the corpus less its value. A sentence both operands hold keeps
// the accumulated count, unless the new operand is a counting leaf (or a
// group with one): then its count wins, and in an or that already met a
// counting operand the two are added.
#include "query/cquery.h"

#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "query/query_registry.h"

namespace {

constexpr int kUnionKeepLeft = 0;
constexpr int kUnionTakeRight = 1;
constexpr int kUnionAdd = 2;

CQUERY* first_child(const CQUERY* node) { return static_cast<CQUERY*>(node->firstChild); }
CQUERY* next_sibling(const CQUERY* node) { return static_cast<CQUERY*>(node->nextSibling); }
bool is_negated(const CQUERY* node) { return (node->flags & PropNegated) != 0; }

// An empty value is no set.
HitSetChunk* none_when_empty(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total)
{
    if (set && count == 0) {
        DeleteHitSet(set);
        set = nullptr;
    }
    if (!set)
        count = total = 0;
    return set;
}

// The count the record holds for a sentence: 0 without a set or entry.
std::uint32_t count_in_record(const QueryResult* record, SentencePosition position)
{
    if (!record || !record->set)
        return 0;
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
    if (!HitSetContains(record->set, position, chunk, index))
        return 0;
    return chunk->counts[index];
}

// Moves `leaf` to the front of its parent's children; the old first child,
// now second, is joined to it by and.
void move_to_front(CQUERY* leaf)
{
    ABSTREE* parent = leaf->parent;
    if (!parent || parent->firstChild == leaf)
        return;
    ABSTREE* before = parent->firstChild;
    while (before && before->nextSibling != leaf)
        before = before->nextSibling;
    if (!before)
        return;
    before->nextSibling = leaf->nextSibling;
    auto* oldFirst = static_cast<CQUERY*>(parent->firstChild);
    leaf->nextSibling = oldFirst;
    parent->firstChild = leaf;
    oldFirst->flags |= PropAnd;
}

bool is_fragment_group(const CQUERY* node)
{
    for (const CQUERY* child = first_child(node); child; child = next_sibling(child))
        if (child->IsCountable())
            return true;
    return false;
}

} // namespace

HitSetChunk* CQUERY::EvaluateUnnegated(std::uint32_t& count, std::uint32_t& total)
{
    count = total = 0;
    CQUERY* first = first_child(this);
    if (!first) {
        HitSetChunk* set = record ? GetQueryResultSet(record, count, total) : nullptr;
        return none_when_empty(set, count, total);
    }
    HitSetChunk* value = first->Evaluate(count, total);
    CQUERY* second = next_sibling(first);
    if (!second)
        return value;
    if (!(second->flags & PropAnd)) {
        bool counted = first->counting != 0;
        for (CQUERY* k = second; k; k = next_sibling(k)) {
            std::uint32_t n = 0, t = 0;
            HitSetChunk* set = k->Evaluate(n, t);
            const int mode = !k->counting ? kUnionKeepLeft : counted ? kUnionAdd : kUnionTakeRight;
            value = UnionHitSets(value, count, total, set, n, t, mode);
            value = none_when_empty(value, count, total);
            if (k->counting)
                counted = true;
        }
        return value;
    }
    for (CQUERY* k = second; k && value; k = next_sibling(k)) {
        std::uint32_t n = 0, t = 0;
        HitSetChunk* set = k->EvaluateUnnegated(n, t);
        if (!is_negated(k))
            // A shared sentence keeps the counting leaf's count, else the
            // accumulated one (the rule sees k's count first).
            value = IntersectHitSetsByMode(value, count, total, set, n,
                                           k->counting ? CombineFirst : CombineSecond, 0);
        else if (set)
            value = SubtractHitSets(value, set, count, total, n, 0);
        value = none_when_empty(value, count, total);
    }
    return value;
}

HitSetChunk* CQUERY::Evaluate(std::uint32_t& count, std::uint32_t& total)
{
    std::uint32_t n = 0, t = 0;
    HitSetChunk* value = EvaluateUnnegated(n, t);
    if (!is_negated(this)) {
        count = n;
        total = t;
        return value;
    }
    count = total = 0;
    HitSetChunk* universe = ReadCorpusUniverseSet(count);
    if (!universe) {
        DeleteHitSet(value);
        count = 0;
        return nullptr;
    }
    CountHitSet(universe, total);
    if (value)
        universe = SubtractHitSets(universe, value, count, total, n, 0);
    return none_when_empty(universe, count, total);
}

bool CQUERY::IsCountable() const
{
    return type == QueryFragment && !is_negated(this) && !(record && record->flags == ResultDeferred);
}

int CQUERY::MakeCountingLeaf()
{
    if (!IsCountable())
        return 0;
    move_to_front(this);
    counting = 1;
    return 1;
}

int CQUERY::PickCountingLeaf(CQUERY* group)
{
    for (CQUERY* child = first_child(group); child; child = next_sibling(child))
        if (child->MakeCountingLeaf()) {
            group->counting = 1;
            return 1;
        }
    group->counting = 0;
    return 0;
}

void CQUERY::ChooseCountingLeaves(CQUERY* root)
{
    if (!root)
        return;
    ABSTREE::ForEach(root, CQUERY::ClearCountingFlag);
    for (CQUERY* group = first_child(root); group; group = next_sibling(group))
        PickCountingLeaf(group);
}

int CQUERY::CountFragmentGroups(CQUERY* root)
{
    int n = 0;
    for (CQUERY* group = FirstFragmentGroup(root); group; group = NextFragmentGroup(group))
        ++n;
    return n;
}

CQUERY* CQUERY::FirstFragmentGroup(CQUERY* root)
{
    if (!root)
        return nullptr;
    for (CQUERY* group = first_child(root); group; group = next_sibling(group))
        if (is_fragment_group(group))
            return group;
    return nullptr;
}

CQUERY* CQUERY::NextFragmentGroup(CQUERY* group)
{
    if (!group)
        return nullptr;
    for (CQUERY* next = next_sibling(group); next; next = next_sibling(next))
        if (is_fragment_group(next))
            return next;
    return nullptr;
}

std::uint32_t CQUERY::CountHitsInTree(CQUERY* root, const QueryResult* changed)
{
    if (!root || !changed)
        return 0;
    const SentencePosition position = changed->lastUnit;
    std::uint64_t total = 0, counted = 0;
    for (CQUERY* group = first_child(root); group; group = next_sibling(group)) {
        if (!group->firstChild)
            continue;
        std::uint32_t groupCount = 0;
        bool hasCounting = false;
        bool failed = false;
        for (CQUERY* k = first_child(group); k && !failed; k = next_sibling(k)) {
            // The announced count stops at 255; the record's set holds the
            // whole count, so a sentence matched 256 times still counts.
            std::uint32_t count =
                k->record == changed ? changed->lastCount : count_in_record(k->record, position);
            if (k->record == changed && count == 255)
                count = count_in_record(changed, position);
            if (count) {
                if (is_negated(k)) {
                    failed = true;
                } else if (k->counting) {
                    hasCounting = true;
                    groupCount = count;
                } else if (!groupCount) {
                    groupCount = 1;
                }
            } else if (!is_negated(k)) {
                failed = true;
            } else if (!groupCount) {
                groupCount = 1;
            }
        }
        if (failed || !groupCount)
            continue;
        total += groupCount;
        if (hasCounting)
            counted += groupCount;
    }
    if (counted)
        return counted > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(counted);
    return total ? 1 : 0;
}

CQUERY* CQUERY::FindLeafByRecord(CQUERY* root, const QueryResult* key)
{
    if (!root || !key)
        return nullptr;
    if (root->record == key)
        return root;
    for (CQUERY* child = first_child(root); child; child = next_sibling(child))
        if (CQUERY* found = FindLeafByRecord(child, key))
            return found;
    return nullptr;
}

bool CQUERY::IsSearchPending() const { return record && record->progress < 100; }
