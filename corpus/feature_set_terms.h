// feature_set_terms.h: feature sets over grammar terms (sets from term-cell
// lists, the features a node may carry), and what the feature sets learn of a
// loaded grammar: the size of grammar-sized sets, the pseudo-features and their
// names, and the set of allowed combinations. The grammar reader installs it.
//
// Term-cell values are terms; a term's id is its number plus one. Each
// operation that makes a set (Create...) first frees what the set held and sets
// its flag word to 0; false or none when memory ran out.
#pragma once

#include "core/feature_set.h"

#include <cstdint>

class EL;
class CAT;
struct TermCell;

// Grammar-sized; all set when the list is none or its first cell is negated,
// else all clear; then each cell's id is set (cleared when negated).
bool CreateFromFeatureList(FeatureSet* set, const TermCell* list);
// Grammar-sized, by mode: 0 the ids of the category's link list (every function
// without one); 1 all set; 2 a copy of AllowedCombinationSet; 3 and up the ids
// of the category's features in slot mode - 3, plus NoValueId.
bool CreateFromNodeFeatures(FeatureSet* set, const CAT* category, int mode);
// A new set, all set, intersected with the link-list ids of each term of the
// list (only link cells sharing a bit with the mask; all when the mask is 0).
FeatureSet* CreateFeatureIntersection(const TermCell* list, std::uint8_t linkFlagMask);
// A new set, all set, intersected for each term of the list with the feature
// and slot ids of every category linked to it.
FeatureSet* CreateCategoryIntersection(const TermCell* list, std::uint32_t bitCount);
// A new set: the union over i = 1..n with bit i set in the selector of
// terms[i - 1]'s contribution: in slot mode its feature and slot ids
// (FeatureCount + ClassCount + 1 bits), else its link ids (grammar-sized).
FeatureSet* UnionOfItemFeatures(const FeatureSet* selector, EL* const* terms, int n, bool slotMode);
FeatureSet* UnionOfItemFeatures(const FeatureSet* selector, CAT* const* terms, int n, bool slotMode);
// Are the ids of all cells members (1 for an empty list).
int ContainsAllOfList(const FeatureSet* set, const TermCell* list);
// Is there a cell whose id is a member and whose flag byte equals `flag`.
int HasListMemberWithFlag(const FeatureSet* set, const TermCell* list, std::uint8_t flag);
// For each term of the list, the ids of its link list are set (`add`) or cleared.
void AddFeatureLists(FeatureSet* set, const TermCell* list, bool add);
// Sets the ids of the run of slot cells with the slot number.
void AddGroupMembers(FeatureSet* set, const TermCell* slotCells, int slot);
// Reads the run of cells sharing the slot of the cell under the cursor and
// moves the cursor past it: 1 when every id of the run and NoValueId are
// members. An empty run (cursor none) answers whether NoValueId is one.
int CoversGroupRun(const FeatureSet* set, const TermCell*& cursor);
// Does the set satisfy a node constraint of the mode (see CreateFromNodeFeatures).
int CoversNodeFeatures(const FeatureSet* set, const CAT* category, int mode);

// Tells the feature sets the loaded grammar's sizes and pseudo-feature names
// and makes AllowedCombinationSet. A grammar of more pseudo-features than the
// summaries hold is shown as an error and used with the first ten.
void InstallGrammarFeatureSets();
// Frees AllowedCombinationSet and forgets the grammar.
void ReleaseGrammarFeatureSets();
