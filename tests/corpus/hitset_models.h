// hitset_models.h: hit sets built from plain entry lists and read back, and
// what the algebra must give computed on ordered maps. No test framework, so
// that the fuzz targets share them with the tests.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"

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
