// hitset_algebra.h: union, intersection and difference of hit sets under the
// count rules, and the passes that compare, mark, filter and lower counts.
//
// Unless said otherwise the operands are consumed: their chunks move into the
// result or are freed. Entry counts and totals travel beside the sets; an empty
// result is no set (nullptr) with count 0. When one operand has more than four
// times the entries of the other, the larger is passed by binary search and
// its long stretches are relinked into the result chunk by chunk, not copied.
#pragma once

#include <cstdint>

#include "corpus/hitset.h"

// A count rule: the count of a position that both operands hold.
using HitCountRule = std::uint32_t (*)(std::uint32_t, std::uint32_t);

std::uint32_t CombineFirst(std::uint32_t first, std::uint32_t second);
std::uint32_t CombineSecond(std::uint32_t first, std::uint32_t second);
std::uint32_t CombineAdd(std::uint32_t first, std::uint32_t second);      // wraps
std::uint32_t CombineMultiply(std::uint32_t first, std::uint32_t second); // wraps
std::uint32_t CombineMin(std::uint32_t first, std::uint32_t second);

// The rules of modes 0 to 3 (only a mode's two low bits count).
extern const HitCountRule HitCountRuleTable[4];

// a ∪ b; a shared position gets rule(count in a, count in b) of the mode.
HitSetChunk* UnionHitSets(HitSetChunk* a, std::uint32_t& countA, std::uint32_t& total, HitSetChunk* b,
                          std::uint32_t countB, std::uint32_t totalB, int mode);
// a ∩ b; a shared position gets rule(count in b, count in a): the given rule,
// else the mode's. On entry `count` may hold the entries of a (0 when not
// known): sets of like sizes are then walked step by step, faster than the
// walk that looks for gaps to jump; the result is the same either way.
HitSetChunk* IntersectHitSetsByMode(HitSetChunk* a, std::uint32_t& count, std::uint32_t& total,
                                    HitSetChunk* b, std::uint32_t countB, HitCountRule rule, int mode);
// a − b; a shared position is dropped (weight 0) or keeps count a − weight ×
// count b when that is above 0 (signed 32-bit).
HitSetChunk* SubtractHitSets(HitSetChunk* a, HitSetChunk* b, std::uint32_t& countA, std::uint32_t& total,
                             std::uint32_t countB, std::int32_t weight);
// The two walks under the union and the intersection; rule(first's, second's).
HitSetChunk* MergeHitSets(HitSetChunk* first, HitSetChunk* second, std::uint32_t& count, std::uint32_t& total,
                          HitCountRule rule, bool skip);
HitSetChunk* IntersectHitSets(HitSetChunk* first, HitSetChunk* second, std::uint32_t& count,
                              std::uint32_t& total, HitCountRule rule);
// Adds a set into a running result: the set becomes the result when there is
// none yet, else it is merged in by the rule; a missing or empty set is freed
// and changes nothing.
void AddIntoHitSet(HitSetChunk*& result, std::uint32_t& count, std::uint32_t& total, HitSetChunk* set,
                   std::uint32_t setCount, std::uint32_t setTotal, HitCountRule rule);

// Neither set changes: countA becomes the number of shared positions; the
// result sums their counts from a (aCounts) or from b.
std::uint32_t CountSharedHits(HitSetChunk* a, std::uint32_t& countA, HitSetChunk* b, std::uint32_t countB,
                              bool aCounts);
// Flags of MatchHitSetAgainst.
inline constexpr std::uint8_t MatchSkip = 1;         // may skip through first
inline constexpr std::uint8_t MatchSecondCounts = 4; // sum second's counts
inline constexpr std::uint8_t MatchMark = 8;         // mark first's shared entries
std::uint32_t MatchHitSetAgainst(HitSetChunk* first, HitSetChunk* second, std::uint32_t& found,
                                 std::uint8_t flags);
// The positions of a that b holds with a count other than 0, with a's counts;
// those counts in b become 0 (b's chunk totals stay). a is consumed.
HitSetChunk* ExtractSharedHits(HitSetChunk* a, std::uint32_t& count, HitSetChunk* b);
// Union of two pair sets (two entries per hit); a is consumed, b is kept.
HitSetChunk* MergeHitPairSets(HitSetChunk* a, HitSetChunk* b, std::uint32_t& count);
// Lowers target counts by source count × weight (weight 0 as 1); source is
// consumed chunk by chunk. A source position that the target lacks changes nothing.
void SubtractHitCounts(HitSetChunk* target, HitSetChunk*& source, std::uint32_t& total, std::int32_t weight);
// A new set of the entries whose count exceeds the minimum, minus the minimum.
HitSetChunk* FilterHitSetMinCount(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total,
                                  std::int32_t minimum);
// Removes in place the entries whose count is below the minimum (nothing for
// a minimum below 2), lowering chunk totals, count and total; chunks may be
// left empty. The fragment matcher applies it to its candidate set.
HitSetChunk* PruneCandidateListMinCount(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total,
                                        std::int32_t minimum);
