// hitset_test_support.h: building hit sets from plain entry lists, reading them
// back, and checking the chain invariants, for the hit-set tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_verify.h"
#include "hitset_models.h"

namespace hitset_test {

// The chunks of a chain in order.
inline std::vector<HitSetChunk*> ChainChunks(HitSetChunk* set)
{
    std::vector<HitSetChunk*> chunks;
    for (; set; set = set->next)
        chunks.push_back(set);
    return chunks;
}

// Links both ways, used within capacity, totals equal to the counts' sums,
// positions strictly ascending over the chain.
inline void ExpectWellFormed(const HitSetChunk* set, bool allowEmptyChunks = false)
{
    const HitSetChunk* prev = set ? set->prev : nullptr;
    EXPECT_EQ(prev, nullptr) << "first chunk has a predecessor";
    bool havePrevious = false;
    std::uint32_t previous = 0;
    for (const HitSetChunk* chunk = set; chunk; prev = chunk, chunk = chunk->next) {
        ASSERT_EQ(chunk->prev, prev);
        ASSERT_LE(chunk->used, chunk->capacity);
        if (!allowEmptyChunks && chunk != set) {
            EXPECT_GT(chunk->used, 0u) << "empty chunk inside a chain";
        }
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            sum += chunk->counts[i];
            if (havePrevious) {
                ASSERT_LT(static_cast<std::int32_t>(previous),
                          static_cast<std::int32_t>(chunk->positions[i]));
            }
            previous = chunk->positions[i];
            havePrevious = true;
        }
        EXPECT_EQ(chunk->total, sum);
    }
}

// An algebra result against its model: well formed (empty chunks inside it
// only where allowed), passing the library's own check, the same entries,
// count and total, no set when empty.
inline void ExpectResult(const HitSetChunk* set, std::uint32_t count, std::uint32_t total, const Model& model,
                         bool allowEmptyChunks = false)
{
    ExpectWellFormed(set, allowEmptyChunks);
    const char* fault = HitSetFault(set, count, total);
    EXPECT_EQ(fault, nullptr) << fault;
    EXPECT_EQ(ToModel(set), model);
    EXPECT_EQ(count, model.size());
    EXPECT_EQ(total, TotalOf(model));
    if (model.empty()) {
        EXPECT_EQ(set, nullptr);
    }
}

// ExpectResult, then the set is freed.
inline void ExpectResultAndFree(HitSetChunk* set, std::uint32_t count, std::uint32_t total,
                                const Model& model)
{
    ExpectResult(set, count, total, model);
    DeleteHitSet(set);
}

} // namespace hitset_test
