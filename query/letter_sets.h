// letter_sets.h: the 27 letter sets of the letter index: set k holds every
// code 0 to 511 whose letter index is k (set 0 every code that is no letter;
// sets 1 to 26 "A" to "Z" with both cases and their accented forms).
#pragma once

#include "query/code_set.h"

inline constexpr int LetterSetCount = 27;

// The letter sets; null until BuildLetterSets.
extern FeatureSet** LetterSets;

// Makes LetterSets (after freeing earlier ones); run when the indexes open.
void BuildLetterSets();
// Frees the sets and the array and clears LetterSets.
void FreeLetterSets();

// True when every letter set lies wholly inside or wholly outside the set
// (tested from set 26 down to 0; the first mixed one gives false).
bool IsUnionOfLetterSets(const FeatureSet* set);
// A new 32-bit set with bit k for each letter set k that shares a member with
// the set; null when none does.
FeatureSet* LetterClassesOf(const FeatureSet* set);
