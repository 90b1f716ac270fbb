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

// A small set against a large one, both consumed: operations 0 to 2 are the
// intersection in that mode (the small set's count known, or 0 in mode 2),
// 3 the difference small - large; the result must be the model's.
inline void ExpectSmallAgainstLarge(int operation, HitSetChunk* small, const Model& smallModel,
                                    HitSetChunk* large, const Model& largeModel)
{
    std::uint32_t total = 0;
    const auto ns = static_cast<std::uint32_t>(smallModel.size());
    const auto nl = static_cast<std::uint32_t>(largeModel.size());
    if (operation < 3) {
        std::uint32_t count = operation == 2 ? 0 : ns;
        HitSetChunk* result = IntersectHitSetsByMode(small, count, total, large, nl, nullptr, operation);
        ExpectResultAndFree(result, count, total,
                            ModelIntersection(smallModel, largeModel, HitCountRuleTable[operation]));
    } else {
        std::uint32_t count = ns;
        HitSetChunk* result = SubtractHitSets(small, large, count, total, nl, 0);
        ExpectResultAndFree(result, count, total, ModelDifference(smallModel, largeModel, 0));
    }
}

} // namespace hitset_test
