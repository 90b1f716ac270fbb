// grammar_state.cpp: the loaded grammar's lists, counts and ids.
#include "corpus/grammar_state.h"

#include "corpus/grammar_terms.h"

#include <algorithm>

EL* FunctionList = nullptr;
CAT* CategoryList = nullptr;
EL* FeatureList = nullptr;
FCLASS* ClassList = nullptr;
EL* PseudoFeatureList = nullptr;

int FunctionCount = 0;
int CategoryCount = 0;
int FeatureCount = 0;
int ClassCount = 0;
int PseudoFeatureCount = 0;

// The arrays point to terms that the lists own; position i holds the term of label id i + 1.
EL** FunctionArray = nullptr;
CAT** CategoryArray = nullptr;
EL** FeatureArray = nullptr;
FCLASS** ClassArray = nullptr;
EL** PseudoFeatureArray = nullptr;

NameIndex* FunctionIndex = nullptr;
NameIndex* CategoryIndex = nullptr;
NameIndex* FeatureIndex = nullptr;
NameIndex* ClassIndex = nullptr;

// These point into the lists above and own nothing.
EL* LastFunction = nullptr;
CAT* LastCategory = nullptr;

int MaxSlotCount = 0;

// ResetGrammarIds repeats these four starting values, so a change here has to be made there too.
std::uint32_t NoValueId = 255;
std::uint32_t SpecialId1 = 256;
std::uint32_t SpecialId2 = 257;
std::uint32_t IdSetSize = 258;
std::uint64_t GrammarGeneration = 0;

void SetGrammarIds()
{
    // Classes and pseudo-features are left out because label ids name functions, categories and
    // features only. With 20, 60 and 90 of those, real ids end at 90, NoValueId is 91, the special
    // ids are 92 and 93, and IdSetSize is 94, enough bits for ids 0 to 93.
    int largest = std::max({FunctionCount, CategoryCount, FeatureCount, 0});
    NoValueId = static_cast<std::uint32_t>(largest) + 1;
    SpecialId1 = NoValueId + 1;
    SpecialId2 = NoValueId + 2;
    IdSetSize = NoValueId + 3;
    ++GrammarGeneration;
}

void ResetGrammarIds()
{
    NoValueId = 255;
    SpecialId1 = 256;
    SpecialId2 = 257;
    IdSetSize = 258;
    ++GrammarGeneration;
}

EL* GetTermById(std::uint32_t id, int kind)
{
    EL** array = nullptr;
    int count = 0;
    switch (kind) {
        case TermKindFunction:
            array = FunctionArray;
            count = FunctionCount;
            break;
        // Categories have an array of another pointer type, so they cannot share the lookup below.
        case TermKindCategory: return GetCategoryById(id);
        case TermKindNone: return nullptr;
        default:
            array = FeatureArray;
            count = FeatureCount;
            break;
    }
    // NoValueId lies above every count once SetGrammarIds has run, so an unset label field ends
    // here as well.
    if (!array || id < 1 || id > static_cast<std::uint32_t>(count))
        return nullptr;
    return array[id - 1];
}

EL* GetFunctionById(std::uint32_t id) { return GetTermById(id, TermKindFunction); }

CAT* GetCategoryById(std::uint32_t id)
{
    if (!CategoryArray || id < 1 || id > static_cast<std::uint32_t>(CategoryCount))
        return nullptr;
    return CategoryArray[id - 1];
}
