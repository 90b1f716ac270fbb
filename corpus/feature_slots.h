// feature_slots.h: the feature slots of node labels under a category's slot
// list, and moving features between a term-cell list and a label.
//
// A node label is a zero-terminated array of 32-bit ids: the function, the
// category, the flag word (pseudo-feature bits), then one id per feature slot
// of the category; NoValueId marks an unset slot. A label of a category with
// k slots therefore needs LabelFirstSlot + k + 1 ids. The CAT operations on
// labels are declared with CAT (corpus/grammar_terms.h).
#pragma once

#include <cstdint>

class CAT;
struct TermCell;

inline constexpr int LabelFunctionField = 0;
inline constexpr int LabelCategoryField = 1;
inline constexpr int LabelFlagField = 2;
inline constexpr int LabelFirstSlot = 3;

// The combinations a label's flag word can take (the allowed combination codes).
inline constexpr int LabelFlagValueCount = 7;

// Puts the label's slots as cells in front of the list, in slot order:
// without a category a cell for the feature of every set slot; with one, a
// feature cell for a set slot and a class cell (the slot's class, flag 2) for
// an unset one. Returns the number of class cells made (0 without a category).
// A slot id that names no feature counts as unset.
int LabelFeaturesToList(const std::uint32_t* label, TermCell*& list, const CAT* category);
// The first label position from `start` to the category's last slot that is
// not unset; 0 when none.
int NextSetSlot(const CAT* category, int start, const std::uint32_t* label);
