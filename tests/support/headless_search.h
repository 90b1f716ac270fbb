// headless_search.h: a fragment's whole search without a window, as
// bench/search_bench runs it: the index stage, then the driver's pass over the
// candidates one unit per step, every hit counted. The answer is the sorted
// (unit, hits) of every matching sentence; what a query window shows is held
// against it.
#pragma once

#include "corpus/hitset.h"
#include "query/cquery.h"
#include "query/index_stage.h"
#include "query/query_registry.h"
#include "query/search_manager.h"

#include <cstdint>
#include <utility>
#include <vector>

using UnitHits = std::vector<std::pair<SentencePosition, std::uint32_t>>;

// The search of the fragment leaf, which it takes over; empty for a leaf
// without a fragment.
inline UnitHits SearchFragmentHeadless(CQUERY* leaf)
{
    UnitHits answer;
    QueryResult record{};
    record.colourSlot = -1;
    record.prototype = leaf;
    if (!leaf || !leaf->searchCopy) {
        DestroyQueryResult(&record);
        return answer;
    }
    TreeNode* fragment = leaf->searchCopy;
    const int options = static_cast<int>(leaf->options);
    const bool indexOnly = FragmentIsIndexOnly(fragment);
    std::uint32_t count = 0, total = 0;
    HitSetChunk* found =
        CollectFragmentCandidates(fragment, count, total, options, nullptr, indexOnly ? 0 : 1);
    if (indexOnly) {
        record.set = found;
        record.treeCount = count;
    } else {
        record.candidates = found;
        record.candidatesLeft = record.candidateTotal = count;
        record.flags = ResultSearching;
        SearchManager manager;
        InitSearchManager(&manager);
        AddQueryToManager(&manager, &record);
        for (int work = 0; !StepSearchManager(&manager, work);)
            work = 0;
        FreeSearchManager(&manager);
    }
    for (const HitSetChunk* chunk = record.set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            answer.emplace_back(chunk->positions[i], chunk->counts[i]);
    DestroyQueryResult(&record);
    return answer;
}
