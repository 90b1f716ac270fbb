// grammar_state.h: the loaded grammar: the term lists of the grammar files,
// their counts, arrays and name indexes, and the ids derived from the counts.
//
// Built once when the grammar files are read and read-only afterwards. The id
// of a term in node labels is its number plus one. Functions, categories and
// features are each numbered from 0; feature classes continue after the
// features and pseudo-features after the classes, so a feature-context number
// at or above FeatureCount is a class or a pseudo-feature.
#pragma once

#include "core/name_index.h"

#include <cstdint>

class EL;
class FCLASS;
class CAT;

// The term lists (each head is itself the first term), none before loading.
extern EL* FunctionList;      // func.dat
extern CAT* CategoryList;     // cat.dat
extern EL* FeatureList;       // feat.dat
extern FCLASS* ClassList;     // class.dat
extern EL* PseudoFeatureList; // pfeat.dat; entry i is bit i of a label's flag word

extern int FunctionCount;
extern int CategoryCount;
extern int FeatureCount;
extern int ClassCount;
extern int PseudoFeatureCount;

// The terms by position.
extern EL** FunctionArray;
extern CAT** CategoryArray;
extern EL** FeatureArray;
extern FCLASS** ClassArray;
extern EL** PseudoFeatureArray;

// Name indexes over the identifiers.
extern NameIndex* FunctionIndex;
extern NameIndex* CategoryIndex;
extern NameIndex* FeatureIndex;
extern NameIndex* ClassIndex;

// The last function and category (named "0"): no function, no category.
// Each is linked to every term of the other list.
extern EL* LastFunction;
extern CAT* LastCategory;

// The largest slot count of any category.
extern int MaxSlotCount;

// The unset id of label fields: one more than the largest of FunctionCount,
// CategoryCount and FeatureCount (255 before loading); the two special ids
// follow it; IdSetSize is the number of bits of a set of label ids.
extern std::uint32_t NoValueId;
extern std::uint32_t SpecialId1;
extern std::uint32_t SpecialId2;
extern std::uint32_t IdSetSize;

// Counts the changes of the loaded grammar: moved on whenever its ids are
// fixed or reset and when a grammar has been read, so that what is worked out
// from the grammar's terms can tell when to work it out again.
extern std::uint64_t GrammarGeneration;

// Fixes NoValueId, SpecialId1, SpecialId2 and IdSetSize from the counts.
void SetGrammarIds();
// Puts the ids back to their values before loading (255, 256, 257, 258).
void ResetGrammarIds();

// Term kinds of GetTermById.
inline constexpr int TermKindFunction = 0;
inline constexpr int TermKindCategory = 1;
inline constexpr int TermKindNone = 2;
inline constexpr int TermKindFeature = 3;

// The term of an id (number + 1) of a kind: 0 a function, 1 a category, 2
// always none, any other a feature. None when the id is not from 1 to the
// count of its list, or its array does not exist.
EL* GetTermById(std::uint32_t id, int kind);
EL* GetFunctionById(std::uint32_t id);
CAT* GetCategoryById(std::uint32_t id);
