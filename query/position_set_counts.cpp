// position_set_counts.cpp: the member counts of a position-set table.
#include "core/feature_set.h"
#include "core/pool.h"
#include "query/position_sets.h"

#include <cstring>

// Keeps the member counts of a position table in step with its sets and multiplies them into
// numbers of combinations. ComputeCounts has to run first: without counts, CountCombinations gives
// 1 for both factors and ReplaceSet changes only the set.
void FeatureSetTable::ComputeCounts()
{
    FreeBlock(counts);
    counts = nullptr;
    remaining = 0;
    if (positionCount <= 0)
        return;
    counts = static_cast<int*>(PoolAlloc(static_cast<std::size_t>(positionCount) * sizeof(int)));
    if (!counts)
        return;
    for (int i = 0; i < positionCount; ++i) {
        counts[i] = sets && sets[i] ? sets[i]->CountBits() : 0;
        if (sets && sets[i])
            ++remaining;
    }
}

void FeatureSetTable::ReplaceSet(FeatureSet* set)
{
    if (positionCount <= 0 || !sets) {
        // The table owns the given set from the call on, even when it has no place for it.
        FeatureSet::Delete(set);
        return;
    }
    if (counts && sets[0]) {
        --remaining;
        counts[0] = 0;
    }
    FeatureSet::Delete(sets[0]);
    sets[0] = set;
    if (counts && set) {
        ++remaining;
        counts[0] = set->CountBits();
    }
}

std::uint64_t FeatureSetTable::CountCombinations(std::uint64_t& complementFactor) const
{
    std::uint64_t product = 1;
    complementFactor = 1;
    for (int i = 0; counts && i < positionCount; ++i) {
        // Open positions and empty sets are left out, not multiplied as 0: counts 3, open and 4
        // give 12.
        if (counts[i] == 0 || !sets || !sets[i])
            continue;
        if (sets[i]->flags & FeatureSetComplemented)
            complementFactor *= static_cast<std::uint64_t>(counts[i]) + 1;
        else
            product *= static_cast<std::uint64_t>(counts[i]);
    }
    return product;
}
