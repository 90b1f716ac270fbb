// set_form.h: set-form leaves of node formulas (function, category and
// feature lists with a combination set, as the formula reader and the node
// editor make them), the label-pattern alternatives they expand into, the
// reverse conversion, and the tidying passes of fragment-node logic.
//
// Cell flags in these lists: 4 negated, 2 a class cell (the class stands for
// its slot: "!" requires the slot empty, "~!" requires a value), 1 (while a
// formula is read) a function name that is also a category. Order bytes carry
// the consistency marks (128 does not fit, "@" a category lacking every
// listed feature, else a running number).
#pragma once

#include <cstdint>

class ABSTREE;
class CAT;
class EL;
class WILD_PROP;
struct FeatureSet;
struct TermCell;

// Placement flags of SetTermInLabelPattern.
inline constexpr int PlaceFeature = 1;
inline constexpr int PlaceClass = 2;
inline constexpr int PlaceNegated = 4;

// Set-form options of SetWildPropFromLabel.
inline constexpr int FromLabelKeepFunctions = 32;
inline constexpr int FromLabelKeepCategories = 64;
inline constexpr int FromLabelKeepFeatures = 128;
inline constexpr int FromLabelLeafState = 0x800;

// ---- constructors and alternatives ----

// Clears the node and makes it a label-pattern leaf of the category (or of
// NoValueId), form flags 1; a given term is placed on it. Returns the node.
WILD_PROP* FromElement(WILD_PROP* node, const CAT* category, EL* term, int termFlags);
// One or-joined alternative per category cell (with the term), form flags the
// node's plus 1, appended last. Returns the child count.
int AddCategoryAlternatives(WILD_PROP* node, const TermCell* categories, EL* term, int termFlags);
// One alternative per category of the grammar, in list order, no term.
int AddAlternativePerCategory(WILD_PROP* node);
// One alternative of the category (NoValueId when none).
int AddUncategorisedAlternative(WILD_PROP* node, const CAT* category, EL* term, int termFlags);
// Places a function (or with PlaceFeature a feature, with PlaceClass a
// feature class) on the alternative's pattern at its position under the
// category; PlaceNegated removes it from a set that starts full.
void SetTermInLabelPattern(WILD_PROP* alternative, const CAT* category, EL* term, int flags);
// Applies every cell of the list (plain cells first, then negated ones):
// without alternatives one per category of the term, else placed on every
// alternative of such a category. Returns the number of placements.
int ApplyTermsToAlternatives(WILD_PROP* node, const TermCell* list, int featureFlag);
int ApplyNegatedTermToAlternatives(WILD_PROP* node, EL* term, int flags);
// Unlinks and destroys the children the predicate accepts; the remaining count.
int RemoveAlternativesWhere(WILD_PROP* node, bool (*predicate)(const WILD_PROP* child));
// The category of the leftmost leaf's pattern, or none.
CAT* GetLeafCategoryEntry(const WILD_PROP* node);

// ---- set-form operations ----

// Fills the lists from a node label (functions, categories, features unless
// the options keep them; with FromLabelLeafState, combination class 1 fixed
// to whether the node has children, as the leaf-state mode allows).
void SetWildPropFromLabel(WILD_PROP* leaf, const std::uint32_t* label, bool nodeHasChildren, int options,
                          int leafStateMode);
// Sets the list (which 2 functions, 4 categories) to one term, or toggles the
// term in it when the list holds a set; no term frees it. 1 when it changed.
int SetWildPropTermSet(WILD_PROP* leaf, int which, TermCell** list, EL* term);
// Form flags 2, 8, 4, 16 from the lists.
void UpdateListFlags(WILD_PROP* node);
// Form flag 32 from the node's shape.
void UpdateCompoundFlag(WILD_PROP* node);
// Exact when one function and one category cell, neither negated, and the
// category accepts the feature list; cleared otherwise.
void SetExactWhenPossible(WILD_PROP* leaf);
// The lists cut to the Exact form, or the placeholders and class cells removed without it.
void ApplyExactForm(WILD_PROP* leaf);
// Flips form flag 2 (which 0) or 4 (which 1); a list no longer a set keeps its first cell.
void ToggleSingleValueList(WILD_PROP* leaf, int which);
// Removes the cells whose order byte is 128 from list which (0, 1, 2); the list.
TermCell* RemoveMarkedTermCells(WILD_PROP* leaf, int which);
// Bits 1, 2, 4 of the consistency marks present in the lists.
int GetSetMarkFlags(const WILD_PROP* leaf);
// The consistency marks of the lists (order bytes 128, "@", running numbers).
void MarkIncompatibleTerms(WILD_PROP* leaf);
int MarkIncompatibleTermsVisitor(ABSTREE* node);
// Fixes (0 absent, 1 present) or frees (2) one combination class of the leaf.
void SetCombinationClass(WILD_PROP* leaf, int combinationClass, int value);
// Steps a combination class through its three states in the direction.
void ToggleCombinationClass(WILD_PROP* leaf, int combinationClass, int direction);
// Removes the first PUNC, PAUSE and INTERJEC cells; true when the list is or becomes empty.
bool RemoveNonWordCategories(WILD_PROP* leaf);
// An empty category list gets the categories the functions and features allow.
void FillCategoryList(WILD_PROP* leaf);
// The ids one label field can take under the tree (a new grammar-sized set).
FeatureSet* CollectPropValueSet(const WILD_PROP* tree, int field);
// The leaf's pattern back into lists under the category; the pattern freed.
void PatternToTermLists(WILD_PROP* leaf, const CAT* category);
void ConvertLeafPatternToTerms(WILD_PROP* leaf);
int PatternToTermListsVisitor(ABSTREE* node);
// Every set-form leaf of the tree becomes an or of label-pattern alternatives.
void ExpandSetsToAlternatives(WILD_PROP* tree, int leafStateMode, bool linkFilter);
// Every pattern's position-2 segment gets a copy of the set.
void SetCombinationPositionInTree(WILD_PROP* tree, const FeatureSet* set);
int IsLeafWithoutExact(ABSTREE* node);

// ---- tidying of fragment-node logic ----

// Children that differ only in their categories become one; then every
// child's long category list takes its complement form.
void MergeDuplicateAlternatives(WILD_PROP* node);
bool MergeIfOnlyCategoriesDiffer(WILD_PROP* child, WILD_PROP* sibling);
void ComplementLongCategoryList(WILD_PROP* leaf);
// A constant becomes a fragment leaf (type 16, "QTF"); False is negated first.
void ConstantToFragmentLeaf(WILD_PROP* node);
// A node without children, lists and combination set becomes True.
int EmptyLeafToTrueVisitor(ABSTREE* node);
// De Morgan on an and-group with a negated child; the node's negated bit.
int ApplyDeMorganToAndGroup(ABSTREE* node);
// No leaf of the tree constrains the function.
bool LogicLeavesFunctionFree(const WILD_PROP* tree);
