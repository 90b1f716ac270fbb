// index_lookups.h: the answers queries get from the corpus indexes: one entry
// point by index kind, the lookups of the word index with its default key,
// the per-level code keys of node labels, the number keys, the six cached
// base selections, and the ordering of entries by their decoded keys.
#pragma once

#include <cstddef>
#include <cstdint>

struct HitSetChunk;
struct PostingTotals;
class TreeNode;

// Kinds of SearchIndexByKind.
inline constexpr int IndexSearchWord = 0;      // a word (text)
inline constexpr int IndexSearchMarkup = 1;    // a mark-up text
inline constexpr int IndexSearchCodedKey = 2;  // a coded node key
inline constexpr int IndexSearchNodeLogic = 3; // a fragment node, through its logic
inline constexpr int IndexSearchLdbNode = 4;   // a fragment node looked up in the ldb index
inline constexpr int IndexSearchFragment = 5;  // a fragment node, word and label
inline constexpr int IndexSearchPreset = 6;    // 6 and 7: the preset set itself
inline constexpr int IndexSearchVariable = 8;  // "name = value" of a variable

// Set when the word index holds the coded word keys (probed at start-up).
// (Declared with the position tables: CodedWordKeys in query/position_sets.h.)

// The posting-list mask of the last SearchNodeWordIndex, AND 63.
extern int LookupMask;

// The entries at the offsets whose stored record matches the fragment,
// installed by the fragment matcher; by default every entry (as without a fragment).
struct IndexEntry;
struct CorpusIndex;
extern IndexEntry* (*ReadIndexEntriesMatching)(const TreeNode* fragment, HitSetChunk* offsets,
                                               CorpusIndex* index);

// The answer for a term by kind (see the kinds above). `term` is a text for
// kinds 0, 1, 2 and 8, a fragment node for 3, 4 and 5.
HitSetChunk* SearchIndexByKind(const void* term, std::uint32_t& count, std::uint32_t& total, int mask,
                               PostingTotals* totals, bool candidateMode, HitSetChunk* preset,
                               int& postingsFlag, int kind);

// The fourth set of the one-character key `code` of the nodal (which 0) or
// ldb number index; for code -1 the union of list 0 of "3$", "3&", "3," and "3<".
HitSetChunk* LookupCodeKeyHits(int which, std::uint32_t& count, int code);
// The cached selection of a kind 0 to 5 (see the table in the .cpp); a copy
// the caller owns when asked, else the cached set, which the caller must
// neither change nor free.
HitSetChunk* GetBaseSelection(int kind, std::uint32_t& count, std::uint32_t& total, bool copy);
void FreeBaseSelections();
// The base selections held now, one bit per kind; and freeing those made
// since (the bits not in `kept`), so that a run undone reads them again.
std::uint32_t HeldBaseSelections();
void FreeBaseSelectionsBut(std::uint32_t kept);
// The NodalIndex records of one leaf state: with `leaves` those whose label
// carries the word flag (selection 4), else every other record. A new set the
// caller owns; none with count 0 when no record is of that state.
HitSetChunk* CopyLeafStateRecords(bool leaves, std::uint32_t& count);
// Maps the set onto the selection's positions as unit starts and compacts it.
void ProjectOntoBaseSelection(HitSetChunk*& set, std::uint32_t& count, int kind);
// The ldb entry offsets of each word start expanded to all the word's entries.
void ExpandHitsToMarkedUnits(HitSetChunk*& set, std::uint32_t& count);
// "sort.SID" of the nodal folder in its keyed encoding; none when missing.
HitSetChunk* ReadSortOrder(std::uint32_t& count);
// Subtracts the postings of the keys "%d" (the empty key for 0) of the ldb
// "t" index for first to last.
HitSetChunk* SubtractNumberKeyRange(HitSetChunk* set, std::uint32_t& count, int first, int last);
// The intersection of the ldb number keys "%d%c" of every field of the label
// but the flag word and unset fields; the given set when the label gives no key.
HitSetChunk* LookupLevelCodeHits(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total,
                                 const std::uint32_t* label);
// The postings of the index's entries at the offsets (the set is consumed),
// keeping only entries whose record matches the fragment when one is given.
HitSetChunk* QueryIndexHits(const TreeNode* fragment, HitSetChunk* offsets, std::uint32_t& count,
                            std::uint32_t& total, CorpusIndex* index, int mask, PostingTotals* totals);
// The index answer for one fragment node through the ldb indexes.
HitSetChunk* SearchFragmentIndex(TreeNode* node, std::uint32_t& count, std::uint32_t& total, int mask,
                                 PostingTotals* totals);
// Nodal entry offsets turned into sentence postings, through the complement
// when the offsets cover more than two thirds of the base.
HitSetChunk* MergePatternEntryPostings(HitSetChunk* offsets, std::uint32_t& count, std::uint32_t& total,
                                       HitSetChunk* base, std::uint32_t baseCount, bool complement, int mask,
                                       PostingTotals* totals);
// The key (the default "!!!" when none) in the nodal word index; a fourth set
// of nodal entry offsets is resolved through the nodal index. `direct`, when
// given, tells whether the postings came straight from the key's own lists.
HitSetChunk* LookupWordIndexHits(const char* key, std::uint32_t& count, std::uint32_t& total, int mask,
                                 PostingTotals* totals, bool* direct = nullptr);
// The default key's postings, and with `coded` those of the coded default key too.
HitSetChunk* LookupDefaultWordKeys(std::uint32_t& count, std::uint32_t& total, PostingTotals* totals,
                                   bool coded);
// Whether the word index holds the coded word keys; sets CodedWordKeys.
bool ProbeCodedWordKey();
// Orders a set of nodal entry offsets by their decoded keys (counts travel
// with their offsets).
void SortHitsByRecordKey(HitSetChunk*& set);
// Rewrites a coded label key in place into its sortable form; `size` is the
// room of the buffer.
void DecodeRecordKey(char* key, std::size_t size);
