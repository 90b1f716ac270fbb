// fragment_order.h: numbering the nodes of a prepared fragment and the order
// in which the tree stage looks for their candidates (most selective nodes
// first, the words last, in word order); the match anchors of a fragment
// and the lookups of flagged nodes.
#pragma once

#include <cstdint>

class TreeNode;
struct WordRecord;

// Kinds of an order record.
inline constexpr std::uint8_t OrderKindNode = 0;
inline constexpr std::uint8_t OrderKindWord = 128;

// One step of the tree stage: a fragment node or a fragment word.
struct OrderRecord {
    void* item;             // the fragment TreeNode (kind 0) or WordRecord (kind 128)
    std::uint32_t reserved; // 0
    std::uint8_t kind;      // OrderKindNode or OrderKindWord
    std::int32_t score;     // the selectivity score

    TreeNode* node() const { return kind == OrderKindNode ? static_cast<TreeNode*>(item) : nullptr; }
    WordRecord* word() const { return kind == OrderKindWord ? static_cast<WordRecord*>(item) : nullptr; }
};

// Numbers the fragment's nodes (their `number` field) by sibling groups,
// depth first: the root 0, its children 1, 2, ... in order, then the
// children of the first child, and the groups below them, before the
// children of the second child. Answers the highest number given.
int NumberFragmentNodes(TreeNode* fragment);

// The order records of a fragment: its leaf words chained, its nodes
// numbered, one record per node at its number, scored and sorted by
// descending score (ties keep node-number order), then one record per word
// in word order. Word patterns are compiled under `comparisonOptions` (the
// leaf's own case and accent bits). The counts are handed out; the array
// comes from the pool (FreeOrderRecords), none when it has no room or there
// is no fragment.
OrderRecord* OrderFragmentNodes(TreeNode* fragment, int* total, int* nodeCount,
                                std::uint8_t comparisonOptions);
void FreeOrderRecords(OrderRecord* records);

// The score of a word record from its leaf's word byte: -4 x next-word link,
// 4 each for first and last word, 1 each for not first and not last; 0 when
// the leaf has no specification.
std::int32_t ScoreFragmentWord(const WordRecord* word);

// The first node in pre-order, the root first, whose link byte meets the mask.
TreeNode* FindFirstFlaggedNode(TreeNode* fragment, std::uint8_t mask);
// Clears the mask bits of the link byte of the node and every descendant.
void ClearLinkBitsInSubtree(TreeNode* node, std::uint8_t mask);

// The match anchors of a fragment: the origin is the first node in pre-order
// with the origin mark (the root when none has it, which then gets the
// mark); the top node is the last of the run of next siblings of the origin
// that also carry the mark (the origin itself when its next sibling does not).
void FindFragmentAnchors(TreeNode* fragment, TreeNode** origin, TreeNode** top);
