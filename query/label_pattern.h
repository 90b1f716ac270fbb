// label_pattern.h: compiled patterns over node labels, position by position:
// their layout, building, reading and setting single positions, and the
// algebra the simplifier and the set-form expansion use (implication,
// exclusion, and/or merges, subtraction, generalisation).
//
// Standard layout (label positions in brackets):
//   head    count 1, set = functions or none, literal {category id or NoValueId}  [0, 1]
//   second  count 1, set = combination codes (bit c + 1) or none                  [2]
//   slots   count 1 each, set = feature ids and NoValueId or none                 [3, 4, ...]
// A position without a set admits anything. Every set is grammar-sized
// (GrammarSetBits), bit = id; a complemented set admits the ids whose bits are
// clear. The sets this file makes by union and intersection are plain.
#pragma once

#include <cstdint>

class ABSTREE;
class CAT;
struct FeatureSet;
struct PatternSegment;
struct TermCell;

// ---- reading ----

// The category code of a label pattern: the head's first literal code when
// its wildcard part is one position, else its second; NoValueId without one.
std::uint32_t LabelPatternCategoryCode(const PatternSegment* head);
// The category entry the code names (1 to CategoryCount, with an entry); none.
CAT* CategoryOfCode(std::uint32_t code);
// The category entry of a label pattern, or none when it names no category.
CAT* LabelCategoryEntry(const PatternSegment* head);
// The set at a label position (a wildcard position's set, none for an open
// one); `found` tells whether the position is a wildcard position at all.
FeatureSet* PatternSetAt(const PatternSegment* head, int position, bool* found = nullptr);
// The set field of the segment that holds a wildcard position (to replace
// the set); none for a literal position or one past the end.
FeatureSet** PatternSetSlotAt(PatternSegment* head, int position);
// The segment of label position 2 (after the head, or after the open
// category segment when the head has no literal); none when missing.
PatternSegment* CombinationSegment(PatternSegment* head);
// The number of label positions (a star counts as one and ends the count).
int LabelPatternLength(const PatternSegment* head);

// ---- building and positions ----

// The segment becomes a head: count 1, no set, the one literal code NoValueId, no links.
void InitCategoryElement(PatternSegment* segment);
// The segment's set becomes a new grammar-sized set holding the code.
void InitElementBitSet(PatternSegment* segment, std::uint32_t code);
// The head's first literal code becomes the category's id (NoValueId for
// none); then AppendFeatureElement.
void SetElementCategory(PatternSegment* head, const CAT* category);
// Makes sure a second segment exists; with a category and no segment after
// the second, adds one segment per feature slot.
void AppendFeatureElement(PatternSegment* head, const CAT* category);
// Frees every segment after the given one and links one count-1 segment per
// slot of the category behind it.
void BuildSlotSegments(PatternSegment* segment, const CAT* category);
// Puts the id at the position: inside a literal the code, at a wildcard
// position a new one-member set. A position past the end changes nothing.
void SetPatternCodeAt(PatternSegment* head, int position, std::uint32_t id);
// Adds the id to what a wildcard position admits: an open position first
// gets a full set (it admitted everything), a set gets the id's bit (a
// complemented set loses it). Returns the position's set, so that a caller
// may clear other members; none at a literal position or past the end.
FeatureSet* AddPatternFeatureAt(PatternSegment* head, int position, std::uint32_t id);
// Opens the position: a literal code becomes 0 (none returned); a wildcard
// position's set is filled with ones (made when missing) and returned.
FeatureSet* OpenPatternPosition(PatternSegment* head, int position);
// The function position as a term list (members of its set; the function of
// the literal code); none when open or out of range.
TermCell* FunctionCellOfPattern(const PatternSegment* head);
// The feature list of the slot segments under the category: a member that is
// a feature becomes a feature cell (negated when the set is complemented), any
// other member (NoValueId) a class cell of that slot's class.
TermCell* FeatureCellsOfPattern(const PatternSegment* slots, const CAT* category);

// ---- algebra ----

// No label can have both categories (both named and different, or one named
// and the other's functions exclude it).
bool LabelCategoriesConflict(const PatternSegment* a, const PatternSegment* b);
// The function position has a set and none of its functions links to the category.
bool FunctionsExcludeCategory(const PatternSegment* head, const CAT* category);
// Every label A admits, B admits.
bool LabelPatternImplies(const PatternSegment* a, const PatternSegment* b);
// No label is admitted by both.
bool LabelPatternsExclude(const PatternSegment* a, const PatternSegment* b);
// Position-wise merge of B into A: mode 0 or (unions; open where either is
// open or the union covers what the category allows), 1 and (intersections,
// B's sets moved), 2 and (B's sets copied). False when an intersection came
// out empty (the positions before keep what they took).
bool MergeLabelPatternSets(PatternSegment* a, PatternSegment* b, int mode, const CAT* category);
// A becomes A and B (andFlag) or A or B; true when merged. The out set is
// cleared (no set is ever handed out).
bool CombineLabelPatterns(PatternSegment* a, PatternSegment* b, bool andFlag, FeatureSet** out);
// A loses B's codes at B's set positions (all for index -1, else only the
// index-th): 0 unchanged, 1 changed, 2 a position left empty.
int SubtractLabelPatternAt(PatternSegment* a, const PatternSegment* b, FeatureSet** out, int index);
// Adds to A one constraint taken from B; true when A changed.
bool GeneraliseLabelPattern(PatternSegment* a, const PatternSegment* b, std::uint32_t classMask);
// None when the patterns exclude each other; else a new copy of A merged
// with B (mode 2).
PatternSegment* IntersectLabelPatterns(const PatternSegment* a, const PatternSegment* b);
// The function set intersected with the category's linked functions; false
// when the function position has no set.
bool RestrictFunctionsByCategory(PatternSegment* head, const CAT* category);
// Some literal code is NoValueId or some set holds it (the open category
// position's set is not looked at).
bool PatternAdmitsNoValue(const PatternSegment* head);

// ---- tidying (each visitor answers 1 so that a walk goes on) ----

// For a named category: frees a function set that holds every linked
// function (of more than one) and a slot set that holds every value of its
// slot and NoValueId.
void PruneFullSets(PatternSegment* head);
int PruneFullSetsVisitor(ABSTREE* node);
// A set (not at position 2) of more than one member and more than half of
// the values allowed there becomes the complemented set of the others.
void ComplementLargeSets(PatternSegment* head);
int ComplementLargeSetsVisitor(ABSTREE* node);
// The position-2 set is limited to the allowed combinations; an
// uncategorised pattern gets an open category position and a final star.
void PrepareForIndex(PatternSegment* head);
int PrepareForIndexVisitor(ABSTREE* node);

// ---- grammar-sized sets of ids, complement-aware ----

// A new plain grammar-sized set, empty or full.
FeatureSet* NewLabelSet(bool all);
// Whether the set admits the id (complement applied).
bool LabelSetHas(const FeatureSet* set, std::uint32_t id);
// In place: a = members(a) op members(b), left plain (flags other than the
// complement kept). Union, intersection, difference.
void LabelSetUnion(FeatureSet* a, const FeatureSet* b);
void LabelSetIntersect(FeatureSet* a, const FeatureSet* b);
void LabelSetSubtract(FeatureSet* a, const FeatureSet* b);
// No id admitted.
bool LabelSetEmpty(const FeatureSet* set);
