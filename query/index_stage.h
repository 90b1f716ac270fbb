// index_stage.h: the first stage of the fragment matcher. Every node and
// word of a prepared fragment that the corpus index can constrain is looked
// up, and the answers are intersected into one set of candidate sentences;
// when the fragment is simple enough that set is the final answer and no
// tree is read. The stage is not re-entrant: its state lives in the globals
// below until the next run.
#pragma once

#include <cstdint>

class TreeNode;
struct HitSetChunk;
struct PostingTotals;
struct WordRecord;

// ---- what the stage asks of the corpus index ----
// Lookup kinds of the index the stage uses.
inline constexpr int IndexKindWord = 0;         // a word by its text
inline constexpr int IndexKindNodeAndWord = 3;  // a node's logic (and its word)
inline constexpr int IndexKindFragmentNode = 5; // a leaf with its word as a one-node fragment
// Mask bit a star-only word adds to a kind-3 lookup: the node must carry a word.
inline constexpr int IndexMaskWithWord = 4;

struct IndexStageServices {
    // The sentences the node (its logic, or for kind 0 its word's text) can
    // stand in, with per-sentence occurrence counts; none for no answer.
    HitSetChunk* (*searchByKind)(TreeNode* node, int kind, int mask, PostingTotals* totals, int candidateMode,
                                 std::uint32_t& count, std::uint32_t& total);
    // Every sentence of the corpus.
    HitSetChunk* (*allSentences)(std::uint32_t& count, std::uint32_t& total);
    // The node index of lexical databases is present.
    bool (*ldbIndexPresent)();
    // The index can answer the word's pattern (a plain or prefix key, or few
    // enough first-letter keys).
    bool (*wordHasIndexKey)(const WordRecord* word);
};
// Installs the index's lookups (none puts back the stand-ins, which answer
// nothing, say no lexical node index and no key); the old ones.
IndexStageServices SetIndexStageServices(const IndexStageServices* services);

// ---- state of one run ----
extern HitSetChunk* NodeHits;
extern std::uint32_t NodeHitCount;
extern std::uint32_t NodeHitTotal;
extern HitSetChunk* FragmentHits;
extern std::uint32_t FragmentHitCount;
extern std::uint32_t FragmentHitTotal;
extern bool NothingConstrained;
extern PostingTotals* IndexTotals;
extern int CandidateMode; // 1 candidates for the tree stage are wanted, 0 the answer is final
// The stage looks words up first and reads later postings only where the
// candidates so far lie (the same candidates, found sooner); off, every
// lookup reads its postings whole in fragment order. On by default.
extern bool NarrowIndexLookups;

// ---- the stage ----
// The candidate sentences of the prepared fragment under the query's search
// option word; when nothing constrained the search, every sentence. The set
// is the caller's; none (count 0) when no sentence can match.
HitSetChunk* CollectFragmentCandidates(TreeNode* fragment, std::uint32_t& count, std::uint32_t& total,
                                       int searchOptions, PostingTotals* totals, int candidateMode);
// Whether the index answer of the fragment is already its final answer.
bool FragmentIsIndexOnly(TreeNode* fragment);
// The node occurrences of a one-node pattern for the map windows: the entries
// (offsets into the SID file) of the nodal index, or with `withWord` of the
// ldb index, whose label the node's logic accepts and, with a word, whose
// word its pattern accepts. The set is the caller's; none with count 0 when
// nothing remains.
HitSetChunk* EvaluateSingleNodeQuery(TreeNode* node, std::uint32_t& count, bool withWord);

// ---- the tests behind the decisions ----
// The node constrains nothing the index could look up (no logic, or a bare
// pattern for the leaf mode of its structure byte).
bool NodeHasPlainPattern(const TreeNode* node);
// Nodes whose logic is not bare, plus nodes whose word has a text.
int CountNonIndexNodes(const TreeNode* fragment);
// A required leaf whose word has a text the index answers (and, with the
// inherit-if-conjoin bit, coded word keys in the word index).
bool IsWordIndexNode(const TreeNode* node);
bool IsIndexOnlyNode(const TreeNode* node);
bool IsBareLeafRoot(const TreeNode* node);
// The index answer for a fragment word into NodeHits: star-only texts by the
// leaf's node lookup with a word required, a word-index leaf as a fragment
// node, any other word by its text.
HitSetChunk* SearchIndexForWord(WordRecord* word);
bool WordHasIndexKey(const WordRecord* word);

// ---- internal steps, open for tests ----
bool QueryNodeIndex(TreeNode* node);
bool CombineNodeCandidates();
void CountRepeatedNodePatterns(TreeNode* fragment);
// One corpus node could stand for both fragment nodes.
bool MayCoincide(TreeNode* a, TreeNode* b);
// The two nodes can sit at one depth below their nearest common ancestor
// (handed back, none when they share no tree).
bool DepthsCompatible(TreeNode* a, TreeNode* b, TreeNode** common);
