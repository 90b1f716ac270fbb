// index_retrieval.h: narrowing candidates through the corpus indexes by the
// keys a compiled pattern implies: symbols at fixed positions from the start
// or the end of a word or label, word lengths and letter (pair) keys; for
// node logic, the positional route over the base selection.
#pragma once

#include <cstdint>
#include <vector>

struct CorpusIndex;
struct FeatureSetTable;
struct HitSetChunk;
struct PatternSegment;
struct PostingTotals;
class TreeNode;
class WILD_PROP;

// Search mode word: bit 1 tag mode (labels), clear lexical mode (words); in
// tag mode bit 0 picks the ldb number index instead of the nodal number index.
inline constexpr int IndexSearchTagMode = 2;
inline constexpr int IndexSearchLdbNumbers = 1;

// The lexical walk stops once fewer candidates than this remain.
inline constexpr std::uint32_t LexicalCandidateThreshold = 20;

// A letter or letter-pair key of a pattern stretch and how often it occurs.
struct LetterKey {
    std::uint8_t symbols[3] = {0, 0, 0}; // one or two key symbols, then 0
    std::uint8_t repeat = 0;             // occurrences in the stretch's literals
};
// The letter keys of a pattern stretch in lookup order.
using LEXFRAME = std::vector<LetterKey>;

// Letter pairs first, then higher repeat counts first.
int CompareLetterKeys(const LetterKey& a, const LetterKey& b);
// The keys of the literals from `first` up to (not including) `last`: a
// single-letter key for a literal of one code, a pair key for each adjacent
// pair of a longer literal; a key met again counts one more.
LEXFRAME CollectLetterKeys(const PatternSegment* first, const PatternSegment* last);
// The candidates left after each key's postings (keys repeated r times keep
// units whose count is above r); stops below the threshold.
HitSetChunk* FetchLetterKeyCandidates(const LEXFRAME& keys, CorpusIndex* index, HitSetChunk* candidates,
                                      std::uint32_t& count);

// The candidates left after looking up every position of the table whose
// member count equals the level (key: the position number, i + 1 from the
// start or -1 - i from the end, and the member's key symbol).
HitSetChunk* ExpandFeatureCombinations(FeatureSetTable* table, CorpusIndex* index, HitSetChunk* candidates,
                                       std::uint32_t& count, bool fromStart, int level);

// The candidates (consumed) that a leaf's pattern keys allow; none when none remain.
HitSetChunk* SearchIndexForLeafPattern(const WILD_PROP* leaf, int mode, HitSetChunk* candidates,
                                       std::uint32_t& count, std::uint32_t variant);
// As above; a negated leaf takes its hits away from the candidates instead.
HitSetChunk* SearchIndexForWildLeaf(const WILD_PROP* leaf, int mode, HitSetChunk* candidates,
                                    std::uint32_t& count, std::uint32_t variant);
// The union over the tree's alternatives of what their elements leave of the
// candidates; the result replaces them. Answers 0.
int SearchIndexForWildTree(const WILD_PROP* tree, int mode, HitSetChunk*& candidates, std::uint32_t& count,
                           bool freeBase, bool twoVariants);
// The union over the tree's pattern leaves; answers the tree's own negation bit.
int SearchIndexForWildLeaves(const WILD_PROP* tree, int mode, HitSetChunk*& candidates, std::uint32_t& count,
                             bool twoVariants);
// The positional route for node logic over the base selection ("*" of the
// nodal number index): the matching nodal entry offsets, a copy of the base
// with its count, and whether the answer is to be complemented.
HitSetChunk* SearchWildTreeInBase(const WILD_PROP* logic, std::uint32_t& count, bool& negated,
                                  HitSetChunk*& base, std::uint32_t& baseCount, bool variantRequest);
// Below this many keys node logic is looked up key by key (the exact
// combination route); from it on through the positional route.
inline constexpr std::uint64_t TagPatternKeyLimit = 11;
// No alternative of the logic has alternatives of its own.
bool IsFlatLogic(const WILD_PROP* logic);
// The logic or a node below it admits an unset label field.
bool AdmitsUndefinedAnywhere(const WILD_PROP* logic);
// The index answer for one fragment node's logic (see index_lookups.h).
HitSetChunk* SearchNodeWordIndex(TreeNode* node, std::uint32_t& count, std::uint32_t& total, int mask,
                                 PostingTotals* totals, bool candidateMode);
