// node_label.h: NodeLabel, the label of a syntax-tree node: a zero-terminated
// array of 32-bit ids [function, category, flag word, one id per feature slot
// of the category, 0] (corpus/feature_slots.h names the positions).
//
// An id is a grammar term's number plus one; NoValueId (corpus/grammar_state.h)
// means unset. The flag word is the set of pseudo-feature bits plus one, so it
// is never 0 and never ends the array. A label is a pool block; its capacity
// (BlockSize / 4 ids) may exceed its length, so a shorter label can reuse it.
#pragma once

#include <cstddef>
#include <cstdint>

using NodeLabel = std::uint32_t;

// The pseudo-feature bits of the flag word (the word holds bits + 1); bit i
// stands for entry i of the pseudo-feature list.
inline constexpr std::uint32_t LabelBitWord = 1;         // the line carried a word in braces
inline constexpr std::uint32_t LabelBitIgnored = 2;      // mirrors `ignored` = 1
inline constexpr std::uint32_t LabelBitPartIgnored = 4;  // mirrors `ignored` = -1
inline constexpr std::uint32_t LabelBitSeveralWords = 8; // a blank inside the braces
inline constexpr std::uint32_t LabelBitDiscontinuous = 16;

// Ids in a fresh label: function, category, flag word, terminator.
inline constexpr int FreshLabelWords = 4;

// A pool block of `words` ids, all 0; nullptr when memory ran out.
NodeLabel* NewNodeLabel(int words);
// Frees the block (nullptr does nothing).
void FreeNodeLabel(NodeLabel* label);
// Ids before the terminator (0 for nullptr).
int NodeLabelLength(const NodeLabel* label);
// Ids the block can hold, terminator included.
int NodeLabelCapacity(const NodeLabel* label);
// A copy of the same length (ids and terminator); nullptr for nullptr.
NodeLabel* DuplicateNodeLabel(const NodeLabel* label);

// The pseudo-feature bits of a label (flag word minus 1; 0 without a label).
inline std::uint32_t LabelFlagBits(const NodeLabel* label) { return label && label[2] ? label[2] - 1 : 0; }
// Sets or clears bits of the flag word.
inline void SetLabelFlagBits(NodeLabel* label, std::uint32_t bits)
{
    if (label)
        label[2] = (LabelFlagBits(label) | bits) + 1;
}
inline void ClearLabelFlagBits(NodeLabel* label, std::uint32_t bits)
{
    if (label)
        label[2] = (LabelFlagBits(label) & ~bits) + 1;
}
