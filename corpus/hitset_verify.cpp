// hitset_verify.cpp: one walk over a chain that checks every invariant of a
// hit set and names the first one broken.
#include "corpus/hitset_verify.h"

#include "core/checks.h"

namespace {

// Walks the chain once from its first chunk and returns a text for the first broken rule, or
// nullptr when all hold. The checks on links, sizes and arrays come before the entries of a chunk
// are read, since the entry loop indexes by them. Both HitSetFault forms run this walk, and the
// longer one also compares the sums gathered here with the caller's count and total. The
// CheckedHitSet forms turn a fault into an assertion and hand the set back.
const char* walk(const HitSetChunk* set, HitSetShape shape, std::uint32_t* entries, std::uint32_t* sum)
{
    *entries = 0;
    *sum = 0;
    // No chunk at all is a valid empty set, with 0 entries and a sum of 0.
    if (!set)
        return nullptr;
    if (set->prev)
        return "the first chunk has a predecessor";
    const bool offsets = set->offsets != nullptr;
    const bool keys = set->keys != nullptr;
    bool seen = false;                  // an entry has been met
    std::int32_t last = 0;              // the last position met
    std::uint32_t last_counts[2] = {0}; // its pair's counts (pair sets)
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        if (chunk->next && chunk->next->prev != chunk)
            return "the links between two chunks do not match";
        if (chunk->used > chunk->capacity)
            return "a chunk holds more entries than it has slots";
        if (chunk->used > 0 && (!chunk->positions || !chunk->counts))
            return "a chunk with entries lacks its arrays";
        // The first chunk sets the pattern for the optional arrays. Chunks without capacity are
        // left out of the comparison; they hold no entries, as the check of used against capacity
        // has shown.
        if (chunk->capacity > 0 && chunk != set && set->capacity > 0 &&
            ((chunk->offsets != nullptr) != offsets || (chunk->keys != nullptr) != keys))
            return "the optional arrays are not in every chunk";
        // The pair loop reads entry i + 1, so an odd number of entries would take it past the used
        // ones.
        if (shape == HitSetShape::Pairs && chunk->used % 2 != 0)
            return "a pair is split between two chunks";
        std::uint32_t chunk_sum = 0;
        const std::uint32_t step = shape == HitSetShape::Pairs ? 2 : 1;
        for (std::uint32_t i = 0; i < chunk->used; i += step) {
            const auto position = static_cast<std::int32_t>(chunk->positions[i]);
            // Positions compare as signed values, so one from 2^31 up turns negative here.
            if (position < 0)
                return "a position reaches 2^31";
            if (shape == HitSetShape::Pairs) {
                if (chunk->positions[i + 1] != chunk->positions[i])
                    return "the two entries of a pair differ in position";
                const std::uint32_t counts[2] = {chunk->counts[i], chunk->counts[i + 1]};
                // Pairs ascend by position, then first count, then second count, and may not
                // repeat. After position 5 with counts 1 and 2, position 5 with 1 and 3 passes,
                // but 1 and 2 again is a fault.
                if (seen &&
                    (position < last ||
                     (position == last && (counts[0] < last_counts[0] ||
                                           (counts[0] == last_counts[0] && counts[1] <= last_counts[1])))))
                    return "the pairs do not ascend";
                last_counts[0] = counts[0];
                last_counts[1] = counts[1];
                chunk_sum += counts[0] + counts[1];
            } else {
                // Without `seen`, a first entry at position 0 would fail against the initial
                // `last` of 0. `last` carries over from chunk to chunk, so the order is checked
                // across their borders too.
                if (seen && position <= last)
                    return "the positions do not ascend";
                chunk_sum += chunk->counts[i];
            }
            seen = true;
            last = position;
        }
        if (chunk_sum != chunk->total)
            return "a chunk's total is not the sum of its counts";
        *entries += chunk->used;
        *sum += chunk_sum;
    }
    return nullptr;
}

} // namespace

const char* HitSetFault(const HitSetChunk* set, HitSetShape shape)
{
    std::uint32_t entries, sum;
    return walk(set, shape, &entries, &sum);
}

const char* HitSetFault(const HitSetChunk* set, std::uint32_t count, std::uint32_t total, HitSetShape shape)
{
    std::uint32_t entries, sum;
    // The sums are complete only when the walk finds no fault, so they are compared after it.
    if (const char* fault = walk(set, shape, &entries, &sum))
        return fault;
    if (entries != count)
        return "the entry count differs from the set's";
    if (sum != total)
        return "the total differs from the set's";
    return nullptr;
}

HitSetChunk* CheckedHitSet(HitSetChunk* set, std::uint32_t count, std::uint32_t total, HitSetShape shape)
{
    // With checking off the walk is not run at all, and the set passes straight through.
    if constexpr (VorlanChecking) {
        const char* fault = HitSetFault(set, count, total, shape);
        VORLAN_ASSERT(!fault, fault);
    }
    return set;
}

HitSetChunk* CheckedHitSet(HitSetChunk* set, HitSetShape shape)
{
    if constexpr (VorlanChecking) {
        const char* fault = HitSetFault(set, shape);
        VORLAN_ASSERT(!fault, fault);
    }
    return set;
}
