// highlight.h: the colours matches leave on tree nodes. Each matched node
// gets a chain of HighlightRecords (query/highlight_record.h): the first is
// the node's own highlight, a second one what it shows as the coordination
// above an inherited conjoin. Colours of several matches are blended by a
// running average; a background tint marks the other matches of a tree.
#pragma once

#include <cstdint>

class TreeNode;
struct ArrangementBlock;
struct ArrangementEntry;
struct HighlightRecord;
struct WordRecord;

// The colour of each of the twelve query colour slots (RGB, red in the low
// byte). The shell may put the user's colours here; slot -1 has none.
inline constexpr int QueryColourSlots = 12;
extern std::uint32_t QueryColours[QueryColourSlots];
// The last light tint worked out (slot -99: none yet).
extern int TintCacheSlot;
extern std::uint32_t TintCacheColour;

// a when they are equal (its high byte kept); MixColoursWeighted(a, b, na)
// when nb is 1; else each channel (a x na + b x nb) / (na + nb), rounded
// down. Weights that sum to 0 have no mean: they give a.
std::uint32_t MixColoursRatio(std::uint32_t a, std::uint32_t b, std::uint32_t na, std::uint32_t nb);
// The slot's colour (0 outside the slots) and its light tint (half white).
std::uint32_t SlotColour(int slot);
std::uint32_t SlotTint(int slot);

// A mask other than 0 blends the slot's colour into the record (a record
// without mask takes it as it is) and adds the mask bits; mask 0 is a
// background tint, which only a record without mask takes.
void BlendHighlightColour(HighlightRecord* record, int slot, std::uint32_t mask);
// Mode 1: blend into the second record (made as a copy of the first when
// missing); 2: make the second record when missing, blend into the first;
// 3: blend into the second record when there is one, then into the first.
void MergeNodeHighlight(HighlightRecord* record, int slot, std::uint32_t mask, int mode);
// Equal first records (count, mask, colour), and both without a second
// record or with equal second records.
bool HighlightChainsEqual(const HighlightRecord* a, const HighlightRecord* b);
// Frees the node's highlight chain (a tree-walk callback).
void FreeMatchRecord(TreeNode* node);
// FreeMatchRecord on every node of the tree.
void FreeMatchRecords(TreeNode* tree);
// Marks a matched node; with a depth the node keeps the conjoin's own view in
// a second record and the coordination `depth` levels up is marked as well.
void MarkMatchedNode(TreeNode* node, int slot, std::uint32_t mask, int depth);
// Marks the node entries of arrangement k of the chain: mask 1, or 3 from
// the origin node's entry to the top node's; mask 0 (a tint) when not on.
// Every ditto part an entry covers is marked.
void HighlightArrangementEntries(ArrangementBlock* first, int k, bool on, int slot);
// Every arrangement of the chain marked with `on`, except that when not on
// the current one (k = current) is passed over; count arrangements in all.
void HighlightOtherArrangements(ArrangementBlock* first, int count, int current, bool on, int slot);

// ---- words of the sentence ----
// The words an arrangement covers from the origin's node entry to the top
// number: from the first word of the earliest entry (its leftmost leaf) to
// the last word of the latest (the rightmost leaf of its last part). Word
// entries are passed over. With `markCovered` every sibling from an entry's
// node to its last part gets number -1. Answers the first word (none when
// no entry has words) and hands out the last.
WordRecord* ArrangementWordSpan(const TreeNode* origin, WordRecord** last, const ArrangementEntry* entries,
                                int topNumber, bool markCovered);
// The span of arrangement k mixed with the slot's colour; handed out.
void MixCurrentArrangementWords(const TreeNode* origin, const TreeNode* top, ArrangementBlock* first, int k,
                                WordRecord** firstWord, WordRecord** lastWord, int slot);
// The spans of every arrangement but the current one mixed with the slot's
// light tint (none for slot -1).
void MixOtherArrangementWords(const TreeNode* origin, const TreeNode* top, ArrangementBlock* first, int count,
                              int current, int slot, bool markCovered);
