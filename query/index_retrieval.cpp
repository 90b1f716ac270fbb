// index_retrieval.cpp: positional keys, word lengths and letter keys of
// compiled patterns looked up in the corpus indexes.
#include "query/index_retrieval.h"

#include "core/abstree.h"
#include "core/feature_set.h"
#include "corpus/corpus_index.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_lookups.h"
#include "corpus/tree_node.h"
#include "query/node_spec.h"
#include "query/pattern_queries.h"
#include "query/position_sets.h"
#include "query/symbol_modes.h"
#include "query/tag_pattern_search.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <algorithm>
#include <string>

namespace {

// Looks a key up in a number index (answered from its fourth set).
HitSetChunk* number_key(CorpusIndex* index, const std::string& key, std::uint32_t& count,
                        std::uint32_t& total)
{
    int flag = 2;
    return LookupIndexKey(index, key.c_str(), 7, count, total, flag, 1, nullptr, false);
}

// Narrows the candidates by a key's union: no set found empties them.
HitSetChunk* narrow(HitSetChunk* candidates, std::uint32_t& count, HitSetChunk* found,
                    std::uint32_t foundCount, bool anyFound)
{
    std::uint32_t total = 0;
    // Both sets are consumed here as well, so the caller must go on with the returned nullptr and
    // must not touch the set it passed in.
    if (!anyFound || !found || foundCount == 0) {
        DeleteHitSet(candidates);
        DeleteHitSet(found);
        count = 0;
        return nullptr;
    }
    // Callers carry only a count for their candidates, so the total that the intersection needs is
    // counted afresh.
    CountHitSet(candidates, total);
    candidates = IntersectHitSets(candidates, found, count, total, CombineMin);
    // An intersection without members is turned into nullptr with count 0, so callers can test the
    // pointer alone.
    if (!candidates || count == 0) {
        DeleteHitSet(candidates);
        count = 0;
        return nullptr;
    }
    return candidates;
}

// The cast is unchecked: a tree handed to these walks must consist of WILD_PROP nodes.
bool has_pattern(const ABSTREE* node) { return node && static_cast<const WILD_PROP*>(node)->pattern; }

// Some element, alternative or the logic itself is negated.
bool has_negation(const ABSTREE* node)
{
    if (!node)
        return false;
    if (static_cast<const WILD_PROP*>(node)->flags & 1)
        return true;
    for (const ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        if (has_negation(child))
            return true;
    return false;
}

// The leaf state a fragment node demands: 1 a leaf, 0 not a leaf, -1 either.
int required_leaf_state(const TreeNode* node)
{
    // With both bits set, as with neither, no case matches and the node counts as taking either
    // state.
    switch (node->spec->structureByte & (StructLeaf | StructNotLeaf)) {
        case StructLeaf: return 1;
        case StructNotLeaf: return 0;
        default: return -1;
    }
}

// The postings of the records of one leaf state that the matching entries
// (consumed) leave: without them when the logic is negated, else those of
// them that are of the state.
HitSetChunk* merge_within_leaf_state(HitSetChunk* matching, std::uint32_t& count, std::uint32_t& total,
                                     bool negated, bool leaves, int mask, PostingTotals* totals)
{
    std::uint32_t n = 0, t = 0;
    HitSetChunk* records = CopyLeafStateRecords(leaves, n);
    CountHitSet(records, t);
    HitSetChunk* entries = nullptr;
    if (negated) {
        // n goes in as the number of records of the state and comes out as what is left. With 10
        // such records, 4 of them matching, the negated answer holds 6 entries.
        entries = SubtractHitSets(records, matching, n, t, count, 0);
    } else if (matching && records) {
        // Here the matching set is the first operand, so n and t must describe it and no longer
        // the records.
        n = count;
        CountHitSet(matching, t);
        entries = IntersectHitSets(matching, records, n, t, CombineMin);
    } else {
        DeleteHitSet(matching);
        DeleteHitSet(records);
    }
    // count still described the matching entries up to this point; it is cleared so that the early
    // return reports nothing and the posting lookup starts from zero.
    count = total = 0;
    if (!entries || n == 0) {
        DeleteHitSet(entries);
        return nullptr;
    }
    return QueryIndexHits(nullptr, entries, count, total, NodalIndex, mask, totals);
}

} // namespace

bool IsFlatLogic(const WILD_PROP* logic)
{
    // Null logic skips the loop and is answered as not flat by the return below.
    for (const ABSTREE* child = logic ? logic->firstChild : nullptr; child; child = child->nextSibling)
        if (child->firstChild)
            return false;
    return logic != nullptr;
}

bool AdmitsUndefinedAnywhere(const WILD_PROP* logic)
{
    if (!logic)
        return false;
    if (PatternAdmitsUndefinedCategory(logic))
        return true;
    for (const ABSTREE* child = logic->firstChild; child; child = child->nextSibling)
        if (AdmitsUndefinedAnywhere(static_cast<const WILD_PROP*>(child)))
            return true;
    return false;
}

namespace {

} // namespace

int CompareLetterKeys(const LetterKey& a, const LetterKey& b)
{
    // A zero second symbol marks a single-letter key. A pair seen once therefore sorts before a
    // single letter seen five times; repeat counts decide only between keys of the same kind.
    const bool pairA = a.symbols[1] != 0, pairB = b.symbols[1] != 0;
    if (pairA != pairB)
        return pairA ? -1 : 1;
    if (a.repeat != b.repeat)
        return a.repeat > b.repeat ? -1 : 1;
    return 0;
}

LEXFRAME CollectLetterKeys(const PatternSegment* first, const PatternSegment* last)
{
    LEXFRAME keys;
    auto add = [&keys](std::uint8_t a, std::uint8_t b) {
        for (LetterKey& key : keys)
            if (key.symbols[0] == a && key.symbols[1] == b) {
                // The count is one byte and stays at 255 instead of wrapping to 0. A count that is
                // too low only makes the later filter weaker.
                if (key.repeat < 255)
                    ++key.repeat;
                return;
            }
        LetterKey key;
        key.symbols[0] = a;
        key.symbols[1] = b;
        key.repeat = 1;
        keys.push_back(key);
    };
    // A null `last` runs to the end of the pattern. Pairs are formed inside one literal, never
    // across two segments: codes a b a b of distinct classes give the pair ab with repeat 2 and
    // the pair ba with repeat 1.
    for (const PatternSegment* s = first; s && s != last; s = s->next) {
        if (s->literalLength == 1)
            add(KeySymbolOf(KeyClassOf(s->literal[0])), 0);
        for (int i = 0; i + 1 < s->literalLength; ++i)
            add(KeySymbolOf(KeyClassOf(s->literal[i])), KeySymbolOf(KeyClassOf(s->literal[i + 1])));
    }
    // The stable sort keeps keys of equal rank in the order in which the pattern first showed
    // them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const LetterKey& a, const LetterKey& b) { return CompareLetterKeys(a, b) < 0; });
    return keys;
}

HitSetChunk* FetchLetterKeyCandidates(const LEXFRAME& keys, CorpusIndex* index, HitSetChunk* candidates,
                                      std::uint32_t& count)
{
    for (const LetterKey& key : keys) {
        if (!candidates)
            break;
        std::uint32_t c = 0, t = 0;
        // The symbols are read as a C string, so the zero after the first or second symbol ends
        // the key; the third array element must stay 0 for pairs.
        HitSetChunk* found = number_key(index, reinterpret_cast<const char*>(key.symbols), c, t);
        const bool anyFound = found != nullptr;
        if (found && key.repeat > 1) {
            HitSetChunk* kept = FilterHitSetMinCount(found, c, t, key.repeat);
            // The filter hands back a separate set, so the unfiltered one has to be freed here.
            DeleteHitSet(found);
            found = kept;
        }
        candidates = narrow(candidates, count, found, c, anyFound);
        // After an early stop the remaining keys have not been applied, so the candidates may
        // still hold units that the pattern rejects. A count of 0 from narrow ends the loop here
        // too.
        if (count < LexicalCandidateThreshold)
            break;
    }
    return candidates;
}

// Within one position the postings of the members are united, since one of them suffices; across
// positions the candidates are narrowed in turn, since each must fit. A null result means that
// none are left, and count is then 0.
HitSetChunk* ExpandFeatureCombinations(FeatureSetTable* table, CorpusIndex* index, HitSetChunk* candidates,
                                       std::uint32_t& count, bool fromStart, int level)
{
    if (!table || !table->counts)
        return candidates;
    for (int i = 0; i < table->positionCount && candidates; ++i) {
        if (table->counts[i] != level || !table->sets[i])
            continue;
        const FeatureSet* set = table->sets[i];
        // The first table entry is position 1 from the start or -1 from the end, the second 2 or
        // -2.
        const int number = fromStart ? i + 1 : -1 - i;
        HitSetChunk* found = nullptr;
        std::uint32_t foundCount = 0, foundTotal = 0;
        bool anyFound = false;
        for (std::uint32_t c = 0; c < set->BitCapacity(); ++c) {
            if (!set->HasBit(c))
                continue;
            // The key is the decimal number followed by the symbol: for a symbol s, "3s" is the
            // third position and "-1s" the last one.
            std::string key = number == 0 ? std::string() : std::to_string(number);
            key += static_cast<char>(KeySymbolOf(c));
            std::uint32_t n = 0, t = 0;
            HitSetChunk* postings = number_key(index, key, n, t);
            anyFound = anyFound || postings;
            AddIntoHitSet(found, foundCount, foundTotal, postings, n, t, CombineAdd);
        }
        // The bits of a complemented set name the members that must not stand at this position, so
        // their postings are taken away. When no posting was found there is nothing to take away
        // and the candidates stay as they are.
        if (set->flags & FeatureSetComplemented) {
            if (found) {
                std::uint32_t total = 0;
                CountHitSet(candidates, total);
                candidates = SubtractHitSets(candidates, found, count, total, foundCount, 0);
                if (!candidates || count == 0) {
                    DeleteHitSet(candidates);
                    candidates = nullptr;
                    count = 0;
                }
            }
        } else {
            candidates = narrow(candidates, count, found, foundCount, anyFound);
        }
        // A zero count keeps the position from being used again, as levels start at 1; `remaining`
        // tells the caller when the table is used up.
        table->counts[i] = 0;
        --table->remaining;
    }
    return candidates;
}

HitSetChunk* SearchIndexForLeafPattern(const WILD_PROP* leaf, int mode, HitSetChunk* candidates,
                                       std::uint32_t& count, std::uint32_t variant)
{
    // A leaf without a pattern sets no condition, so the candidates and their count go back
    // unchanged.
    if (!leaf || !leaf->pattern || !candidates)
        return candidates;
    const bool lexical = !(mode & IndexSearchTagMode);
    CorpusIndex* index =
        lexical ? LdbTIndex : ((mode & IndexSearchLdbNumbers) ? LdbNumberIndex : NodalNumberIndex);
    SetSymbolMode(lexical, variant);
    const PatternSegment* head = leaf->pattern;
    int maximum = 0;
    const int minimum = PatternLengthRange(head, &maximum);
    const PatternSegment* startStop = nullptr;
    const PatternSegment* endStop = nullptr;
    FeatureSetTable* start = BuildPositionSetTable(head, &startStop);
    FeatureSetTable* end = nullptr;
    if (start && start->positionCount == 0)
        FeatureSetTable::Delete(start), start = nullptr;
    // ExpandFeatureCombinations passes over a table without counts, so they must be worked out
    // before the level loop.
    if (start)
        start->ComputeCounts();
    int limit = static_cast<int>(NoValueId);
    std::uint32_t threshold = 0;
    if (lexical) {
        // When the length is fixed, a position from the end is also a fixed position from the
        // start, so no second table is built. endStop then stays null and the letter keys run to
        // the end of the pattern.
        if (minimum < maximum) {
            end = BuildReversePositionSetTable(head, &endStop);
            if (end && end->positionCount == 0)
                FeatureSetTable::Delete(end), end = nullptr;
            if (end)
                end->ComputeCounts();
        }
        // The limit is exclusive: words use levels 1 to 5, and a position with more members is not
        // looked up. In tag mode the threshold stays 0, which no unsigned count falls below, so
        // few candidates do not end that walk early.
        limit = 6;
        threshold = LexicalCandidateThreshold;
    }
    // Counted before the loop below, which deletes the tables as they are used up.
    const int positions = (start ? start->positionCount : 0) + (end ? end->positionCount : 0);
    FeatureSetTable* tables[2] = {start, end};
    // Levels rise, so positions with the fewest members come first: one member costs one lookup,
    // four members cost four, and the costlier positions may never be needed once the candidates
    // are few.
    for (int level = 1; level < limit && (tables[0] || tables[1]) && candidates; ++level) {
        for (int k = 0; k < 2 && candidates; ++k) {
            if (!tables[k])
                continue;
            candidates = ExpandFeatureCombinations(tables[k], index, candidates, count, k == 0, level);
            // The slot is cleared along with the table, so the final deletes do not free it a
            // second time.
            if (tables[k]->remaining <= 0)
                FeatureSetTable::Delete(tables[k]), tables[k] = nullptr;
        }
        if (count < threshold)
            break;
        // A level past every set's size finds nothing more.
        if (level > 1024)
            break;
    }
    FeatureSetTable::Delete(tables[0]);
    FeatureSetTable::Delete(tables[1]);
    // Word lengths and letter keys are applied to words only; labels are done after their
    // positions.
    if (!lexical || !candidates)
        return candidates;
    // Word lengths.
    if (minimum != 0) {
        // A narrow range is looked up length by length and united: 3 to 5 reads the keys "3", "4"
        // and "5". For a wide range the lengths outside it are fewer to look up, so those are
        // subtracted instead.
        if (maximum - minimum < WordLengthLimit / 2) {
            HitSetChunk* lengths = nullptr;
            std::uint32_t lengthCount = 0, lengthTotal = 0;
            bool anyFound = false;
            for (int length = minimum; length <= maximum; ++length) {
                std::uint32_t c = 0, t = 0;
                HitSetChunk* set = number_key(index, std::to_string(length), c, t);
                anyFound = anyFound || set;
                AddIntoHitSet(lengths, lengthCount, lengthTotal, set, c, t, CombineAdd);
            }
            candidates = narrow(candidates, count, lengths, lengthCount, anyFound);
        } else {
            // A minimum of 1 gives the empty range 1 to 0, as no shorter length has to go.
            candidates = SubtractNumberKeyRange(candidates, count, 1, minimum - 1);
            candidates = SubtractNumberKeyRange(candidates, count, maximum + 1, WordLengthLimit);
        }
    }
    // Letter keys of the stretch the positional tables did not cover.
    if (candidates && positions < maximum && startStop)
        candidates =
            FetchLetterKeyCandidates(CollectLetterKeys(startStop, endStop), index, candidates, count);
    return candidates;
}

HitSetChunk* SearchIndexForWildLeaf(const WILD_PROP* leaf, int mode, HitSetChunk* candidates,
                                    std::uint32_t& count, std::uint32_t variant)
{
    if (!leaf || !(leaf->flags & 1))
        return SearchIndexForLeafPattern(leaf, mode, candidates, count, variant);
    std::uint32_t c = count;
    // The search consumes what it is given, so it works on a copy; the original is still needed
    // for the subtraction.
    HitSetChunk* hits = SearchIndexForLeafPattern(leaf, mode, CopyHitSet(nullptr, candidates), c, variant);
    // Nothing matches the negated pattern, so no candidate has to go.
    if (!hits)
        return candidates;
    std::uint32_t total = 0;
    CountHitSet(candidates, total);
    // The hits are a part of the candidates: with 50 candidates and 12 hits, 38 remain.
    candidates = SubtractHitSets(candidates, hits, count, total, c, 0);
    if (!candidates || count == 0) {
        DeleteHitSet(candidates);
        count = 0;
        return nullptr;
    }
    return candidates;
}

int SearchIndexForWildTree(const WILD_PROP* tree, int mode, HitSetChunk*& candidates, std::uint32_t& count,
                           bool freeBase, bool twoVariants)
{
    HitSetChunk* result = nullptr;
    std::uint32_t resultCount = 0, resultTotal = 0;
    // A single pass uses variant 0. Two passes use variant 2 and then 1, and the hits of both go
    // into the same union.
    const std::uint32_t variants[2] = {twoVariants ? 2u : 0u, 1u};
    for (int pass = 0; pass < (twoVariants ? 2 : 1); ++pass)
        for (const ABSTREE* alternative = tree ? tree->firstChild : nullptr; alternative;
             alternative = alternative->nextSibling) {
            HitSetChunk* hits = nullptr;
            std::uint32_t hitCount = 0;
            bool started = false;
            for (const ABSTREE* element = alternative->firstChild; element; element = element->nextSibling) {
                if (!has_pattern(element))
                    continue;
                // The copy is made at the first patterned element. `started` thus tells an
                // alternative without patterned elements from one whose hits ran out, which must
                // not fall back to the whole base below.
                if (!started) {
                    hits = CopyHitSet(nullptr, candidates);
                    hitCount = count;
                    started = true;
                }
                // Each element searches what the one before it left, so the elements of an
                // alternative must all hold together.
                hits = SearchIndexForWildLeaf(static_cast<const WILD_PROP*>(element), mode, hits, hitCount,
                                              variants[pass]);
                if (!hits)
                    break;
            }
            // An alternative without patterned elements leaves the whole base.
            if (!started && has_pattern(alternative)) {
                // The assignment inside the argument list sets hitCount to the full base count,
                // and the call then lowers it by reference.
                hits =
                    SearchIndexForWildLeaf(static_cast<const WILD_PROP*>(alternative), mode,
                                           CopyHitSet(nullptr, candidates), hitCount = count, variants[pass]);
            } else if (!started) {
                hits = CopyHitSet(nullptr, candidates);
                hitCount = count;
            }
            std::uint32_t t = 0;
            CountHitSet(hits, t);
            AddIntoHitSet(result, resultCount, resultTotal, hits, hitCount, t, CombineFirst);
        }
    // Without freeBase the old set lives on while the caller's pointer is overwritten below, so
    // the caller must hold another pointer to it.
    if (freeBase)
        DeleteHitSet(candidates);
    candidates = result;
    count = resultCount;
    return 0;
}

int SearchIndexForWildLeaves(const WILD_PROP* tree, int mode, HitSetChunk*& candidates, std::uint32_t& count,
                             bool twoVariants)
{
    HitSetChunk* result = nullptr;
    std::uint32_t resultCount = 0, resultTotal = 0;
    const std::uint32_t variants[2] = {twoVariants ? 2u : 0u, 1u};
    for (int pass = 0; pass < (twoVariants ? 2 : 1); ++pass) {
        const ABSTREE* first = tree ? tree->firstChild : nullptr;
        // A lone leaf is its own alternative.
        if (!first && has_pattern(tree))
            first = tree;
        // The step after the lone leaf is null, because siblings of the tree's own root are not
        // alternatives of it.
        for (const ABSTREE* child = first; child; child = child == tree ? nullptr : child->nextSibling) {
            if (!has_pattern(child))
                continue;
            std::uint32_t c = count;
            HitSetChunk* hits = SearchIndexForWildLeaf(static_cast<const WILD_PROP*>(child), mode,
                                                       CopyHitSet(nullptr, candidates), c, variants[pass]);
            std::uint32_t t = 0;
            CountHitSet(hits, t);
            AddIntoHitSet(result, resultCount, resultTotal, hits, c, t, CombineFirst);
        }
    }
    // The old set is always freed here; this search has no freeBase choice, and the alternatives
    // above worked on copies.
    DeleteHitSet(candidates);
    candidates = result;
    count = resultCount;
    // The tree's own negation is only reported, not applied: the caller has to complement the
    // hits.
    return tree ? static_cast<int>(tree->flags & 1) : 0;
}

HitSetChunk* SearchWildTreeInBase(const WILD_PROP* logic, std::uint32_t& count, bool& negated,
                                  HitSetChunk*& base, std::uint32_t& baseCount, bool variantRequest)
{
    negated = false;
    std::uint32_t total = 0;
    HitSetChunk* cached = GetBaseSelection(3, baseCount, total, false);
    // Two separate copies are made: the search consumes one, and the caller gets the other as
    // `base` and must free it or pass it on. The cached selection itself stays untouched.
    base = cached ? CopyHitSet(nullptr, cached) : nullptr;
    count = baseCount;
    HitSetChunk* candidates = cached ? CopyHitSet(nullptr, cached) : nullptr;
    // Without logic the whole base selection is the answer, and `negated` stays false.
    if (!candidates || !logic)
        return candidates;
    const bool twoVariants = variantRequest && WildTreeLacksCoordinatorOnly(logic);
    bool nested = false;
    for (const ABSTREE* child = logic->firstChild; child; child = child->nextSibling)
        nested = nested || child->firstChild;
    // One alternative with children of its own is enough for the nested search. That search always
    // answers 0, so `negated` can become true only through the flat one.
    if (nested) {
        SearchIndexForWildTree(logic, IndexSearchTagMode, candidates, count, true, twoVariants);
    } else {
        negated = SearchIndexForWildLeaves(logic, IndexSearchTagMode, candidates, count, twoVariants) != 0;
    }
    return candidates;
}

HitSetChunk* SearchNodeWordIndex(TreeNode* node, std::uint32_t& count, std::uint32_t& total, int mask,
                                 PostingTotals* totals, bool candidateMode)
{
    count = 0;
    total = 0;
    if (!node || !node->spec)
        return nullptr;
    const WILD_PROP* logic = node->spec->logic;
    const bool inherit = (node->spec->optionByte & 4) != 0;
    // Lookups through LookupMask see only the low six bits, while the merges at the end are given
    // the whole mask.
    LookupMask = mask & 63;
    if (!inherit) {
        const WILD_PROP* first =
            logic && logic->firstChild ? static_cast<const WILD_PROP*>(logic->firstChild) : logic;
        // Type 96 contains bit 64, so it has to be tested before the bit test below, which would
        // otherwise answer it with nothing.
        if (!first || first->type == 96)
            return LookupWordIndexHits(nullptr, count, total, LookupMask, totals);
        // The caller's totals are cleared as well, so that an empty answer does not leave old
        // figures in them.
        if (first->type & 64) {
            if (totals)
                *totals = PostingTotals{};
            return nullptr;
        }
    }
    // A node bound to one leaf state carries that state in the patterns of
    // its logic, inside any negation: the complement of a negated pattern
    // over every node would also hold every node of the other state. Such a
    // logic is answered within the records of its state.
    const int leafState = inherit ? -1 : required_leaf_state(node);
    const bool withinLeafState = leafState >= 0 && has_negation(logic);
    // Few keys: each looked up in turn, counted exactly. Left to the
    // positional route: logic whose keys cannot say what it admits (a node
    // left without a category or feature, nested alternatives, a negated
    // alternative, inherited labels) and alternatives that may share nodes.
    WILD_PROP* own = node->spec->logic;
    // A keyed search needs logic that is not negated as a whole; `keyed` also changes the cost
    // estimate below.
    const bool keyed = candidateMode && own && !(own->flags & 1);
    if (own && !inherit && !withinLeafState && IsFlatLogic(own) && !AdmitsUndefinedAnywhere(own)) {
        const WILD_PROP* lexical = FindFunctionOnlyAlternative(own);
        const bool inverted =
            lexical && ((lexical->flags & 1) || (lexical->pattern->set->flags & FeatureSetComplemented));
        if (!inverted) {
            std::uint64_t cost = CountPatternKeys(own);
            // The division drops the remainder: 10 subsets add 2 to the cost.
            if (!keyed)
                cost += static_cast<std::uint64_t>(PROPOSITION::CountKeyRunSubsets(own) / 4);
            // Nearly doubles the estimate when a function-only alternative is present: a cost of 6
            // becomes 10 and stays under the limit of 11, while 7 becomes 12 and leaves the logic
            // to the positional route.
            if (lexical && !keyed && cost > 0)
                cost = 2 * cost - 2;
            if (cost < TagPatternKeyLimit && TagPatternRouteIsExact(own, keyed))
                return SearchTagPatternGrouped(own, count, total, totals, keyed, inherit);
        }
    }
    // The second key variant (labels a coordinated node may take over) is
    // asked only for a node that inherits them. Its entries are more than
    // the logic's own, so their complement would lose nodes: a negated logic
    // then answers every node instead.
    bool negated = false;
    HitSetChunk* base = nullptr;
    std::uint32_t baseCount = 0;
    HitSetChunk* offsets = SearchWildTreeInBase(logic, count, negated, base, baseCount, inherit);
    // merge_within_leaf_state fetches the records of the state itself, so the base copy is not
    // needed; `negated` goes along because the complement is taken within those records.
    if (withinLeafState) {
        DeleteHitSet(base);
        return merge_within_leaf_state(offsets, count, total, negated, leafState == 1, mask, totals);
    }
    if (negated && inherit && WildTreeLacksCoordinatorOnly(logic)) {
        DeleteHitSet(offsets);
        DeleteHitSet(base);
        return LookupWordIndexHits(nullptr, count, total, LookupMask, totals);
    }
    // Offsets and base are both passed on here, whereas the two returns above had to free the base
    // themselves.
    return MergePatternEntryPostings(offsets, count, total, base, baseCount, negated, mask, totals);
}
