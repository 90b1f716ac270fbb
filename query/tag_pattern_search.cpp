// tag_pattern_search.cpp: the exact route of node logic through the corpus
// index (see tag_pattern_search.h).
#include "query/tag_pattern_search.h"

#include "core/abstree.h"
#include "core/feature_set.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/feature_set_terms.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_lookups.h"
#include "query/code_set.h"
#include "query/combination_counts.h"
#include "query/label_pattern.h"
#include "query/letter_sets.h"
#include "query/pattern_queries.h"
#include "query/position_sets.h"
#include "query/symbol_modes.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <vector>

namespace {

const WILD_PROP* W(const ABSTREE* node) { return static_cast<const WILD_PROP*>(node); }

bool negated(const ABSTREE* node) { return node && (W(node)->flags & 1); }

// to += from (sign 1) or to -= from, never below 0.
void carry_totals(PostingTotals* to, const PostingTotals* from, int sign)
{
    if (!to || !from)
        return;
    for (int j = 0; j < 3; ++j)
        if (sign > 0)
            to->total[j] += from->total[j];
        else
            to->total[j] = to->total[j] > from->total[j] ? to->total[j] - from->total[j] : 0;
}

// Entries whose count came to 0 are dropped; an empty set becomes none.
HitSetChunk* compacted(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total)
{
    // A null set leaves count and total as the caller had them. Otherwise the caller must go on
    // with the returned pointer, because a set that came out empty has been deleted.
    if (!set)
        return nullptr;
    count = CompactHitSet(set);
    if (count == 0) {
        DeleteHitSet(set);
        total = 0;
        return nullptr;
    }
    CountHitSet(set, total);
    return set;
}

// The functions a pattern's function position admits: its set (a
// complemented one read against what the category allows), else every
// function the category links to.
FeatureSet* admitted_functions(const PatternSegment* head)
{
    const CAT* category = LabelCategoryEntry(head);
    const FeatureSet* own = head && head->count > 0 ? head->set : nullptr;
    FeatureSet* set = NewLabelSet(false);
    if (!set)
        return nullptr;
    // A complemented set does not list its functions directly, so the category's functions are
    // collected first and then narrowed by it. The flags are cleared so that the new set itself
    // reads as a plain one.
    if (!own || (own->flags & FeatureSetComplemented)) {
        CreateFromNodeFeatures(set, category, 0);
        set->flags = 0;
        if (own)
            LabelSetIntersect(set, own);
    } else {
        // The union into an empty set makes a copy, which the caller can narrow without changing
        // the pattern.
        LabelSetUnion(set, own);
    }
    return set;
}

// The alternatives of a logic: its children, or the logic itself when it is a lone leaf.
std::vector<const WILD_PROP*> alternatives_of(const WILD_PROP* logic)
{
    std::vector<const WILD_PROP*> out;
    if (!logic)
        return out;
    if (!logic->firstChild) {
        out.push_back(logic);
        return out;
    }
    for (const ABSTREE* c = logic->firstChild; c; c = c->nextSibling)
        out.push_back(W(c));
    return out;
}

bool has_raw_no_value(const PatternSegment* head)
{
    for (const PatternSegment* s = head; s; s = s->next)
        if (s->count > 0 && s->set && s->set->HasBit(NoValueId))
            return true;
    return false;
}

// A function-only alternative that constrains nothing but the function.
bool constrains_only_function(const PatternSegment* head)
{
    const int length = LabelPatternLength(head);
    // Position 0 holds the function, so the check starts at 1. Each later position must be found
    // and have no set; a pattern of length 1 passes.
    for (int i = 1; i < length; ++i) {
        bool found = false;
        if (PatternSetAt(head, i, &found) || !found)
            return false;
    }
    return true;
}

} // namespace

// Counts the pattern's hits and, when another pattern is given, takes off those whose function
// that one admits too. With functions {A, B} here and {B} in the other, the hits for {A, B} are
// counted, then those for {B}, and the difference is returned. Only the function position of the
// other pattern is read.
HitSetChunk* SearchIndexForLabelPattern(const PatternSegment* head, std::uint32_t& count,
                                        std::uint32_t& total, PostingTotals* totals,
                                        const PatternSegment* other)
{
    count = total = 0;
    if (!head)
        return nullptr;
    FeatureSetTable* table = BuildPositionSetTable(head, nullptr);
    if (!table)
        return nullptr;
    table->ComputeCounts();
    HitSetChunk* hits = CountFeatureCombinationHits(*table, count, total, totals);
    // The restriction comes from one of the alternatives being searched. Without the test against
    // head, that alternative would take off all of its own hits.
    const FeatureSet* otherSet = other && other != head && other->count > 0 ? other->set : nullptr;
    if (hits && otherSet && table->positionCount > 0) {
        FeatureSet* functions = admitted_functions(head);
        if (functions)
            LabelSetIntersect(functions, otherSet);
        // With no function in common there is nothing to take off and the first count stands. The
        // set is deleted here only in that case; otherwise it has been handed to the table.
        if (functions && !LabelSetEmpty(functions)) {
            table->ReplaceSet(functions);
            PostingTotals* narrowedTotals = totals ? NewPostingTotals() : nullptr;
            std::uint32_t n = 0, t = 0;
            HitSetChunk* narrowed = CountFeatureCombinationHits(*table, n, t, narrowedTotals);
            if (narrowed && n > 0) {
                hits = SubtractHitSets(hits, narrowed, count, total, n, 1);
                hits = compacted(hits, count, total);
            } else {
                DeleteHitSet(narrowed);
            }
            // The first search has already added the full pattern's totals, so those of the
            // narrowed search have to come off again.
            carry_totals(totals, narrowedTotals, -1);
            FreePostingTotals(narrowedTotals);
        } else {
            FeatureSet::Delete(functions);
        }
    }
    FeatureSetTable::Delete(table);
    return hits;
}

// Corrects the hits of one pattern for what it shares with the alternatives from this one on, by
// inclusion and exclusion. With sign 0 the shared hits are taken off, with sign 1 they are given
// back, and each level of recursion flips it. For A followed by B and C this gives A - AB + ABC -
// AC. Counts change in place, so the caller compacts the set afterwards.
void SubtractOverlapCounts(const WILD_PROP* from, HitSetChunk* hits, std::uint32_t& total,
                           PostingTotals* totals, const PatternSegment* restriction,
                           const PatternSegment* pattern, int sign)
{
    for (const ABSTREE* b = from; b && hits; b = b->nextSibling) {
        if (!W(b)->pattern)
            continue;
        // No intersection means that no node can match both patterns, so there is nothing to
        // correct.
        PatternSegment* both = IntersectLabelPatterns(pattern, W(b)->pattern);
        if (!both)
            continue;
        PostingTotals* fresh = totals ? NewPostingTotals() : nullptr;
        std::uint32_t c = 0, t = 0;
        HitSetChunk* shared = SearchIndexForLabelPattern(both, c, t, fresh, restriction);
        carry_totals(totals, fresh, sign == 1 ? 1 : -1);
        FreePostingTotals(fresh);
        // When the overlap has no hits, a deeper overlap with further alternatives has none
        // either, so the recursion can be skipped.
        if (shared && c > 0) {
            SubtractHitCounts(hits, shared, total, sign == 0 ? 0 : -1);
            SubtractOverlapCounts(W(b->nextSibling), hits, total, totals, restriction, both, sign ^ 1);
        }
        DeleteHitSet(shared);
        FreePattern(both);
    }
}

// Adds up the hits of sibling alternatives so that a node matching several is counted once. Each
// alternative gives up what it shares with later siblings, so the last match keeps the node: one
// matching A, B and C counts 0 for A, 0 for B and 1 for C.
HitSetChunk* UnionOfAlternativeHits(const WILD_PROP* first, std::uint32_t& count, std::uint32_t& total,
                                    PostingTotals* totals, const PatternSegment* restriction,
                                    bool noCorrection)
{
    count = total = 0;
    HitSetChunk* result = nullptr;
    for (const ABSTREE* a = first; a; a = a->nextSibling) {
        if (!W(a)->pattern)
            continue;
        std::uint32_t c = 0, t = 0;
        HitSetChunk* hits = SearchIndexForLabelPattern(W(a)->pattern, c, t, totals, restriction);
        // The last alternative has no later sibling to give way to. With noCorrection the overlaps
        // stay in, and a node matching two alternatives counts twice.
        if (hits && c > 0 && a->nextSibling && !noCorrection) {
            SubtractOverlapCounts(W(a->nextSibling), hits, t, totals, restriction, W(a)->pattern, 0);
            hits = compacted(hits, c, t);
        }
        AddIntoHitSet(result, count, total, hits, c, t, CombineAdd);
    }
    return result;
}

HitSetChunk* SearchIndexForTagPattern(WILD_PROP* logic, std::uint32_t& count, std::uint32_t& total,
                                      PostingTotals* totals, bool noRestriction, bool twoVariants)
{
    count = total = 0;
    if (!logic)
        return nullptr;
    // The totals of the matches are kept apart until the end, since a negated logic must subtract
    // them and a plain one add them.
    PostingTotals* fresh = totals ? NewPostingTotals() : nullptr;
    const WILD_PROP* lexical = noRestriction ? nullptr : FindFunctionOnlyAlternative(logic);
    const PatternSegment* restriction = lexical ? lexical->pattern : nullptr;
    const std::uint32_t variants[2] = {twoVariants ? 1u : 0u, 2u};
    HitSetChunk* result = nullptr;
    for (int pass = 0; pass < (twoVariants ? 2 : 1); ++pass) {
        // The mode must be set before the position tables are built, because they read the tag
        // variant from the global. It stays in tag mode after the return.
        SetSymbolMode(false, variants[pass]);
        // A child without a pattern is an inner node, whose own children are searched with overlap
        // correction. Hits of different children are simply added, so children that share nodes
        // would count them twice.
        for (const WILD_PROP* child : alternatives_of(logic)) {
            std::uint32_t c = 0, t = 0;
            HitSetChunk* hits =
                child->pattern
                    ? SearchIndexForLabelPattern(child->pattern, c, t, fresh, restriction)
                    : UnionOfAlternativeHits(W(child->firstChild), c, t, fresh, restriction, noRestriction);
            AddIntoHitSet(result, count, total, hits, c, t, CombineAdd);
        }
    }
    if (logic->flags & 1) {
        // Every node but the matching ones: the matches' counts taken off the
        // counts of every node.
        std::uint32_t c = 0, t = 0;
        // This lookup puts the totals of every node straight into totals, and the matches' share
        // is taken off below. An entry with 10 nodes of which 4 match keeps 6.
        HitSetChunk* all = LookupDefaultWordKeys(c, t, totals, CodedWordKeys);
        if (all && result)
            SubtractHitCounts(all, result, t, 0);
        else
            DeleteHitSet(result);
        result = compacted(all, c, t);
        count = c;
        total = t;
        carry_totals(totals, fresh, -1);
    } else {
        carry_totals(totals, fresh, 1);
    }
    FreePostingTotals(fresh);
    return result;
}

// Sums the key combinations over all alternatives, so a key that two of them share counts twice.
// The call switches the program to tag mode, variant 0, and leaves it there.
std::uint64_t CountPatternKeys(const WILD_PROP* logic)
{
    SetSymbolMode(false, 0);
    std::uint64_t keys = 0;
    for (const WILD_PROP* child : alternatives_of(logic)) {
        if (!child->pattern) {
            // The recursion needs children: a lone leaf is its own alternative, and without this
            // test a leaf with no pattern would call itself forever.
            if (child->firstChild)
                keys += CountPatternKeys(child);
            continue;
        }
        FeatureSetTable* table = BuildPositionSetTable(child->pattern, nullptr);
        if (!table)
            continue;
        table->ComputeCounts();
        std::uint64_t factor = 1;
        keys += table->CountCombinations(factor) * factor;
        FeatureSetTable::Delete(table);
    }
    return keys;
}

// Returns the first alternative that has a function set but no category, or null. Only direct
// alternatives are looked at, so one inside an inner node is not found. The pointer belongs to the
// tree.
const WILD_PROP* FindFunctionOnlyAlternative(const WILD_PROP* logic)
{
    for (const WILD_PROP* child : alternatives_of(logic))
        if (child->pattern && !LabelCategoryEntry(child->pattern) && child->pattern->count > 0 &&
            child->pattern->set)
            return child;
    return nullptr;
}

bool PatternAdmitsUndefinedCategory(const WILD_PROP* node)
{
    return node && node->pattern && PatternAdmitsNoValue(node->pattern);
}

// Collects the codes a match can begin with, going down into inner nodes and joining siblings from
// left to right. A node without a pattern constrains nothing and gives the full set. The caller
// frees the result with FreeCodeSet.
FeatureSet* PossibleFirstSymbols(const WILD_PROP* first)
{
    auto own = [](const WILD_PROP* node) -> FeatureSet* {
        if (node->firstChild)
            return PossibleFirstSymbols(W(node->firstChild));
        if (node->pattern)
            return FirstPositionSet(node->pattern);
        return NewCodeSet(true);
    };
    if (!first)
        return NewCodeSet(true);
    if (negated(first))
        return NewCodeSet(true);
    FeatureSet* set = own(first);
    for (const ABSTREE* s = first->nextSibling; s && set; s = s->nextSibling) {
        if (negated(s))
            continue;
        FeatureSet* more = own(W(s));
        if (!more)
            continue;
        // If this allocation fails, set becomes null, the loop ends and the caller gets null.
        FeatureSet* merged = NewCodeSet(false);
        for (std::uint32_t code = 0; merged && code < CodeSetBits; ++code) {
            const bool a = CodeSetHas(set, code), b = CodeSetHas(more, code);
            // Flag 2 on the right-hand sibling means "and", otherwise the join is "or". There is
            // no precedence: {a} or {c} and {c} is read as ({a} or {c}) and {c}, which gives {c}.
            CodeSetPut(merged, code, (W(s)->flags & 2) ? (a && b) : (a || b));
        }
        FreeCodeSet(more);
        FreeCodeSet(set);
        set = merged;
    }
    return set;
}

void GetInitialLetterKeys(const WILD_PROP* tree, char* buffer, std::size_t size, int& length)
{
    length = 0;
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    // The letter sets are built on first use and must exist before the classes are looked up and
    // counted below.
    if (!LetterSets)
        BuildLetterSets();
    FeatureSet* first = PossibleFirstSymbols(tree);
    FeatureSet* classes = first ? LetterClassesOf(first) : nullptr;
    // One byte is kept for the terminator, so a buffer of 4 takes at most 3 keys and further ones
    // are dropped. If no set could be made, the result is the empty string.
    for (int k = 0; classes && k < LetterSetCount && static_cast<std::size_t>(length) + 1 < size; ++k)
        if (classes->HasBit(static_cast<std::uint32_t>(k)))
            buffer[length++] = static_cast<char>(64 + k);
    buffer[length] = '\0';
    FeatureSet::Delete(classes);
    FreeCodeSet(first);
}

// Groups neighbouring alternatives of the same key under inner nodes for the time of the search,
// which sends each run through UnionOfAlternativeHits. The tree is changed meanwhile and flattened
// again before the return, only if the grouping took place.
HitSetChunk* SearchTagPatternGrouped(WILD_PROP* logic, std::uint32_t& count, std::uint32_t& total,
                                     PostingTotals* totals, bool candidateMode, bool inherit)
{
    const bool grouped = logic && logic->firstChild && PROPOSITION::GroupRunsByKey(logic);
    HitSetChunk* hits = SearchIndexForTagPattern(logic, count, total, totals, candidateMode, inherit);
    if (grouped)
        ABSTREE::DissolveInnerChildren(logic);
    return hits;
}

bool TagPatternRouteIsExact(const WILD_PROP* logic, bool candidateMode)
{
    const std::vector<const WILD_PROP*> alternatives = alternatives_of(logic);
    if (alternatives.empty())
        return false;
    // A negation on the logic itself is allowed, as SearchIndexForTagPattern handles it there, but
    // it does not look at the flag of a single alternative.
    for (const WILD_PROP* a : alternatives)
        if (!a->pattern || a->firstChild || (a != logic && negated(a)) || has_raw_no_value(a->pattern))
            return false;
    // Counts of alternatives that may share a node are added up; that is
    // what a candidate search wants (it reads the sentences only).
    if (candidateMode)
        return true;
    // The search takes every node with a shared function away from the other alternatives,
    // whatever else the function-only pattern asks for. If that pattern had further constraints,
    // nodes failing them would be lost from both sides.
    const WILD_PROP* lexical = FindFunctionOnlyAlternative(logic);
    if (lexical && !constrains_only_function(lexical->pattern))
        return false;
    // Runs of one category are corrected for their overlaps; any two
    // alternatives of different runs (but the function-only one, which the
    // others give way to) must exclude each other.
    std::vector<int> run(alternatives.size(), 0);
    // Only neighbours form a run: the categories N, N, V, N give the runs 0, 0, 1, 2, so the last
    // N must exclude the first two.
    for (std::size_t i = 1; i < alternatives.size(); ++i) {
        const auto key = LabelPatternCategoryCode(alternatives[i]->pattern);
        run[i] = key == LabelPatternCategoryCode(alternatives[i - 1]->pattern) ? run[i - 1] : run[i - 1] + 1;
    }
    for (std::size_t i = 0; i < alternatives.size(); ++i)
        for (std::size_t j = i + 1; j < alternatives.size(); ++j) {
            if (alternatives[i] == lexical || alternatives[j] == lexical) {
                // The function-only alternative must stand alone in its run.
                if (run[i] == run[j])
                    return false;
                continue;
            }
            // Overlap correction works only inside a run, so a node shared by two runs would be
            // counted twice.
            if (run[i] != run[j] && !LabelPatternsExclude(alternatives[i]->pattern, alternatives[j]->pattern))
                return false;
        }
    return true;
}
