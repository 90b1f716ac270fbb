// code_set.cpp: FeatureSets as sets of character codes.
#include "query/code_set.h"

// Membership combines the stored bit with the complemented flag, while CodeSetPut and
// CodeSetBytesEmpty work on stored bits alone, so setting a bit in a complemented set takes that
// code out.
FeatureSet* NewCodeSet(bool all, int bits) { return FeatureSet::New(all, static_cast<std::uint32_t>(bits)); }

FeatureSet* CopyCodeSet(const FeatureSet* set)
{
    if (!set)
        return nullptr;
    FeatureSet* copy = FeatureSet::New(false, 0);
    if (copy && !copy->Copy(set)) {
        // A failed copy is freed here, so the caller gets a complete copy or null.
        FeatureSet::Delete(copy);
        return nullptr;
    }
    return copy;
}

void FreeCodeSet(FeatureSet* set) { FeatureSet::Delete(set); }

bool CodeSetHas(const FeatureSet* set, CharCode code)
{
    return set->HasBit(code) != CodeSetIsComplemented(set);
}

void CodeSetPut(FeatureSet* set, CharCode code, bool on)
{
    if (on)
        set->SetBit(code);
    else
        set->ClearBit(code);
}

bool CodeSetIsComplemented(const FeatureSet* set) { return set->flags & FeatureSetComplemented; }

bool CodeSetsEqual(const FeatureSet* a, const FeatureSet* b) { return a && b && a->Equals(b); }

bool CodeSetBytesEmpty(const FeatureSet* set)
{
    // A complemented set with all bytes zero also answers true, although CodeSetHas then accepts
    // every code.
    for (std::uint32_t i = 0; i < set->byteCount; ++i) {
        if (set->bytes[i])
            return false;
    }
    return true;
}
