// letter_sets.cpp: the letter sets and the tests of code sets against them.
#include "query/letter_sets.h"

#include "core/pool.h"
#include "query/symbol_modes.h"

// Sorts the codes below CodeSetBits into one set per letter index and describes other code sets in
// terms of those sets. BuildLetterSets fills the shared LetterSets array, which both query
// functions read. Before it has run, or after FreeLetterSets, they answer false and null. One
// tells whether a set splits no letter set, the other which letter sets it touches.
FeatureSet** LetterSets = nullptr;

namespace {

// The members the set shares with letter set k: none, some or all of them.
enum class Overlap { None, Part, Whole };

Overlap overlap_with_letter_set(const FeatureSet* set, const FeatureSet* letters)
{
    bool some = false;
    bool all = true;
    for (CharCode code = 0; code < CodeSetBits; ++code) {
        if (!CodeSetHas(letters, code))
            continue;
        if (CodeSetHas(set, code))
            some = true;
        else
            all = false;
        // One member inside and one outside settle the answer, so the rest need no look.
        if (some && !all)
            return Overlap::Part;
    }
    // A letter set without members ends here as None, so it never spoils a union.
    return some ? Overlap::Whole : Overlap::None;
}

} // namespace

void BuildLetterSets()
{
    FreeLetterSets();
    LetterSets = static_cast<FeatureSet**>(PoolAlloc(LetterSetCount * sizeof(FeatureSet*)));
    if (!LetterSets)
        return;
    for (int k = 0; k < LetterSetCount; ++k)
        LetterSets[k] = NewCodeSet(false);
    for (CharCode code = 0; code < CodeSetBits; ++code) {
        // A null entry, left by a failed NewCodeSet, is passed over and its codes belong to no
        // set.
        if (FeatureSet* set = LetterSets[LetterIndexOf(code)])
            CodeSetPut(set, code, true);
    }
}

void FreeLetterSets()
{
    if (!LetterSets)
        return;
    for (int k = 0; k < LetterSetCount; ++k)
        FreeCodeSet(LetterSets[k]);
    FreeBlock(LetterSets);
    LetterSets = nullptr;
}

bool IsUnionOfLetterSets(const FeatureSet* set)
{
    if (!set || !LetterSets)
        return false;
    for (int k = LetterSetCount - 1; k >= 0; --k) {
        if (LetterSets[k] && overlap_with_letter_set(set, LetterSets[k]) == Overlap::Part)
            return false;
    }
    return true;
}

FeatureSet* LetterClassesOf(const FeatureSet* set)
{
    if (!set || !LetterSets)
        return nullptr;
    FeatureSet* classes = nullptr;
    for (int k = 0; k < LetterSetCount; ++k) {
        if (!LetterSets[k] || !set->Intersects(LetterSets[k]))
            continue;
        // Made at the first shared member, so null means either no overlap or no room.
        if (!classes && !(classes = NewCodeSet(false, 32)))
            return nullptr;
        CodeSetPut(classes, static_cast<CharCode>(k), true);
    }
    return classes;
}
