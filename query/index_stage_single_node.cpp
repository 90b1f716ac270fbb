// index_stage_single_node.cpp: one-node patterns of the map windows answered
// by the index as node occurrences: the index entries (one per distinct
// label, or label and word) whose label the node's logic accepts and, when
// asked, whose word its word pattern accepts.
#include "query/index_stage.h"

#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_lookups.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/index_retrieval.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

namespace {

// Base selections: every ldb entry (a leaf label with its word), the first
// ldb entry of each word, every nodal entry.
constexpr int EveryLdbEntry = 2;
constexpr int FirstEntryOfEachWord = 1;
constexpr int EveryNodalEntry = 3;

// A logic left empty constrains no label.
bool logic_is_empty(const WILD_PROP* logic)
{
    return !logic || (!logic->firstChild && !logic->pattern && !logic->functions && !logic->categories &&
                      !logic->features && !logic->combinationSet && !(logic->type & 64));
}

// The entries of `base` (kept) that the tree accepts in the search mode; a
// negated answer is taken away from a copy of the base.
HitSetChunk* search_in(const WILD_PROP* tree, int mode, const HitSetChunk* base, std::uint32_t baseCount,
                       std::uint32_t& count)
{
    HitSetChunk* found = CopyHitSet(nullptr, base);
    count = baseCount;
    if (logic_is_empty(tree))
        return found;
    bool structured = false;
    for (const ABSTREE* child = tree->firstChild; child; child = child->nextSibling)
        structured = structured || child->firstChild;
    int negated = 0;
    if (structured)
        SearchIndexForWildTree(tree, mode, found, count, true, false);
    else
        negated = SearchIndexForWildLeaves(tree, mode, found, count, false);
    if (!negated)
        return found;
    std::uint32_t total = 0;
    HitSetChunk* rest = CopyHitSet(nullptr, base);
    std::uint32_t restCount = baseCount;
    rest = SubtractHitSets(rest, found, restCount, total, count, 0);
    count = restCount;
    return rest;
}

} // namespace

HitSetChunk* EvaluateSingleNodeQuery(TreeNode* node, std::uint32_t& count, bool withWord)
{
    count = 0;
    if (!node)
        return nullptr;
    const WILD_PROP* logic = node->spec ? node->spec->logic : nullptr;
    std::uint32_t baseCount = 0, baseTotal = 0;
    const HitSetChunk* base =
        GetBaseSelection(withWord ? EveryLdbEntry : EveryNodalEntry, baseCount, baseTotal, false);
    if (!base)
        return nullptr;
    const int mode = withWord ? IndexSearchTagMode | IndexSearchLdbNumbers : IndexSearchTagMode;
    HitSetChunk* answer = search_in(logic, mode, base, baseCount, count);
    WordRecord* word = node->word;
    if (!withWord || !word || !word->text || !*word->text || !answer)
        return answer;
    if (!CompileWordPattern(word) || !word->pattern)
        return answer;
    std::uint32_t startCount = 0, startTotal = 0;
    const HitSetChunk* starts = GetBaseSelection(FirstEntryOfEachWord, startCount, startTotal, false);
    std::uint32_t wordCount = 0;
    HitSetChunk* words = starts ? search_in(word->pattern, 1, starts, startCount, wordCount) : nullptr;
    if (!words || wordCount == 0) {
        DeleteHitSet(words);
        DeleteHitSet(answer);
        count = 0;
        return nullptr;
    }
    // Each word's first entry stands for all the entries of the word.
    std::uint32_t nodeCount = 0;
    HitSetChunk* ofWords = ExpandHitsToUnitRanges(words, nodeCount, const_cast<HitSetChunk*>(starts),
                                                  const_cast<HitSetChunk*>(base));
    std::uint32_t total = 0;
    answer = IntersectHitSetsByMode(answer, count, total, ofWords, nodeCount, CombineMin, 0);
    if (!answer)
        count = 0;
    return answer;
}
