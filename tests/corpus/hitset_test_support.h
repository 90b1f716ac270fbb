// hitset_test_support.h: building hit sets from plain entry lists, reading them
// back, and checking the chain invariants, for the hit-set tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_verify.h"

namespace hitset_test {

using Entries = std::vector<std::pair<std::uint32_t, std::uint32_t>>; // position, count
using Model = std::map<std::uint32_t, std::uint32_t>;

// A set holding the entries in order, `perChunk` entries to a chunk (the last
// chunk the rest); nullptr for no entries.
inline HitSetChunk* MakeSet(const Entries& entries, std::uint32_t perChunk = 64)
{
    if (entries.empty())
        return nullptr;
    HitSetChunk* set = NewHitSet();
    HitSetChunk* last = set;
    for (const auto& [position, count] : entries) {
        if (last->used == perChunk)
            last = AppendHitSetChunk(last);
        last->positions[last->used] = position;
        last->counts[last->used] = count;
        last->used++;
        last->total += count;
    }
    return set;
}

inline HitSetChunk* MakeSet(const Model& model, std::uint32_t perChunk = 64)
{
    return MakeSet(Entries(model.begin(), model.end()), perChunk);
}

inline Entries ToEntries(const HitSetChunk* set)
{
    Entries entries;
    for (; set; set = set->next)
        for (std::uint32_t i = 0; i < set->used; ++i)
            entries.emplace_back(set->positions[i], set->counts[i]);
    return entries;
}

inline Model ToModel(const HitSetChunk* set)
{
    Entries entries = ToEntries(set);
    return Model(entries.begin(), entries.end());
}

inline std::uint32_t TotalOf(const Entries& entries)
{
    std::uint32_t total = 0;
    for (const auto& entry : entries)
        total += entry.second;
    return total;
}

inline std::uint32_t TotalOf(const Model& model)
{
    std::uint32_t total = 0;
    for (const auto& entry : model)
        total += entry.second;
    return total;
}

inline std::uint32_t ChunkCount(const HitSetChunk* set)
{
    std::uint32_t n = 0;
    for (; set; set = set->next)
        ++n;
    return n;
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

// An algebra result against its model: well formed, passing the library's
// own check, the same entries, count and total, no set when empty. Frees it.
inline void ExpectResultAndFree(HitSetChunk* set, std::uint32_t count, std::uint32_t total,
                                const Model& model)
{
    ExpectWellFormed(set);
    const char* fault = HitSetFault(set, count, total);
    EXPECT_EQ(fault, nullptr) << fault;
    EXPECT_EQ(ToModel(set), model);
    EXPECT_EQ(count, model.size());
    EXPECT_EQ(total, TotalOf(model));
    if (model.empty()) {
        EXPECT_EQ(set, nullptr);
    }
    DeleteHitSet(set);
}

// What the algebra must give, computed on models: a ∪ b under a union mode's
// rule, a ∩ b with rule(b's count, a's count), and a − b under a weight.
inline Model ModelUnion(const Model& a, const Model& b, int mode)
{
    Model result = b;
    for (const auto& [position, count] : a) {
        auto it = b.find(position);
        result[position] = it == b.end() ? count : HitCountRuleTable[mode](count, it->second);
    }
    return result;
}

inline Model ModelIntersection(const Model& a, const Model& b, HitCountRule rule)
{
    Model result;
    for (const auto& [position, count] : a) {
        auto it = b.find(position);
        if (it != b.end())
            result[position] = rule(it->second, count);
    }
    return result;
}

inline Model ModelDifference(const Model& a, const Model& b, std::int32_t weight)
{
    Model result;
    for (const auto& [position, count] : a) {
        auto it = b.find(position);
        if (it == b.end()) {
            result[position] = count;
        } else if (weight != 0) {
            auto left = static_cast<std::int32_t>(count - static_cast<std::uint32_t>(weight) * it->second);
            if (left > 0)
                result[position] = static_cast<std::uint32_t>(left);
        }
    }
    return result;
}

} // namespace hitset_test
