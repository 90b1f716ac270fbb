// hitset_steps.h: the inner steps of the hit-set algebra's walks over raw
// chunk arrays, without a branch on the order of the two positions.
//
// Each kernel runs while both operand spans have entries and the result chunk
// has a slot, and leaves the three indices where it stopped. A step takes the
// smaller position (both when equal) and writes a result slot whether or not
// the entry is kept; a kept entry moves the result index on. So a step's only
// branch is the loop's own bound, and sets whose positions interleave at
// random cost what sets sharing most positions cost. With a rule the compiler
// cannot see through (a function pointer), the shared-position branch stays,
// since the rule would otherwise be called on every step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "corpus/sentence_position.h"

namespace hitset_steps {

// One operand's current chunk as raw arrays, and the entry the walk is at.
struct Span {
    const SentencePosition* positions;
    const std::uint32_t* counts;
    std::uint32_t index;
    std::uint32_t used;
};

// The result chunk being filled: its arrays, the next free slot, its
// capacity, and the hits written since the kernel started.
struct Out {
    SentencePosition* positions;
    std::uint32_t* counts;
    std::uint32_t index;
    std::uint32_t capacity;
    std::uint32_t added;
};

inline std::int32_t signed_position(SentencePosition p) { return static_cast<std::int32_t>(p); }

// All ones when `flag` is 1, else zero.
inline std::uint32_t mask_of(std::uint32_t flag) { return 0u - flag; }

// The count rules as types the walks are compiled for.
struct KeepFirst {
    std::uint32_t operator()(std::uint32_t x, std::uint32_t) const { return x; }
};
struct KeepSecond {
    std::uint32_t operator()(std::uint32_t, std::uint32_t y) const { return y; }
};
struct AddCounts {
    std::uint32_t operator()(std::uint32_t x, std::uint32_t y) const { return x + y; }
};
struct MultiplyCounts {
    std::uint32_t operator()(std::uint32_t x, std::uint32_t y) const { return x * y; }
};
struct LowerCount {
    std::uint32_t operator()(std::uint32_t x, std::uint32_t y) const { return x < y ? x : y; }
};

// The count a union step writes: x's alone, y's alone, or the rule of both
// when both sides hold the position; by the fewest operations the rule allows.
template <typename Rule>
inline std::uint32_t union_count(Rule rule, std::uint32_t cx, std::uint32_t cy, std::uint32_t takeX,
                                 std::uint32_t takeY)
{
    if constexpr (std::is_same_v<Rule, AddCounts>) {
        return (cx & mask_of(takeX)) + (cy & mask_of(takeY));
    } else if constexpr (std::is_same_v<Rule, KeepFirst>) {
        return takeX ? cx : cy;
    } else if constexpr (std::is_same_v<Rule, KeepSecond>) {
        return takeY ? cy : cx;
    } else {
        return (cx & mask_of(takeX & (takeY ^ 1))) | (cy & mask_of(takeY & (takeX ^ 1))) |
               (rule(cx, cy) & mask_of(takeX & takeY));
    }
}

// Steps the kernels may take before one of the spans or the result runs out:
// a step uses at least one entry of an operand and at most one of each and one
// result slot.
inline std::uint32_t steps_left(const Span& x, const Span& y, const Out& o)
{
    return std::min({x.used - x.index, y.used - y.index, o.capacity - o.index});
}

// The union's steps: a position of one side keeps its count, a shared one
// gets rule(x's count, y's count).
template <typename Rule>
[[gnu::noinline]] void union_steps(Span& x, Span& y, Out& o, Rule rule)
{
    const SentencePosition* const xp = x.positions;
    const SentencePosition* const yp = y.positions;
    const std::uint32_t* const xc = x.counts;
    const std::uint32_t* const yc = y.counts;
    SentencePosition* const op = o.positions;
    std::uint32_t* const oc = o.counts;
    std::uint32_t i = x.index, j = y.index, k = o.index, added = o.added;
    for (std::uint32_t n = steps_left(x, y, o); n > 0; n = steps_left(x, y, o)) {
        for (; n > 0; --n) {
            const std::int32_t px = signed_position(xp[i]);
            const std::int32_t py = signed_position(yp[j]);
            const std::uint32_t cx = xc[i];
            const std::uint32_t cy = yc[j];
            const std::uint32_t takeX = px <= py;
            const std::uint32_t takeY = py <= px;
            std::uint32_t c;
            if constexpr (std::is_pointer_v<Rule>) {
                c = takeX & takeY ? rule(cx, cy) : takeX ? cx : cy;
            } else {
                c = union_count(rule, cx, cy, takeX, takeY);
            }
            op[k] = static_cast<SentencePosition>(takeX ? px : py);
            oc[k] = c;
            ++k;
            added += c;
            i += takeX;
            j += takeY;
        }
        x.index = i;
        y.index = j;
        o.index = k;
    }
    o.added = added;
}

// The intersection's steps: only shared positions are kept, with
// rule(x's count, y's count).
template <typename Rule>
[[gnu::noinline]] void intersect_steps(Span& x, Span& y, Out& o, Rule rule)
{
    const SentencePosition* const xp = x.positions;
    const SentencePosition* const yp = y.positions;
    const std::uint32_t* const xc = x.counts;
    const std::uint32_t* const yc = y.counts;
    SentencePosition* const op = o.positions;
    std::uint32_t* const oc = o.counts;
    std::uint32_t i = x.index, j = y.index, k = o.index, added = o.added;
    for (std::uint32_t n = steps_left(x, y, o); n > 0; n = steps_left(x, y, o)) {
        for (; n > 0; --n) {
            const std::int32_t px = signed_position(xp[i]);
            const std::int32_t py = signed_position(yp[j]);
            const std::uint32_t shared = px == py;
            if constexpr (std::is_pointer_v<Rule>) {
                if (shared) {
                    const std::uint32_t c = rule(xc[i], yc[j]);
                    op[k] = static_cast<SentencePosition>(px);
                    oc[k++] = c;
                    added += c;
                }
            } else {
                const std::uint32_t c = rule(xc[i], yc[j]);
                op[k] = static_cast<SentencePosition>(px);
                oc[k] = c;
                k += shared;
                added += c & mask_of(shared);
            }
            i += px <= py;
            j += py <= px;
        }
        x.index = i;
        y.index = j;
        o.index = k;
    }
    o.added = added;
}

// The difference's steps: a position of x alone keeps its count; a shared
// one is dropped when `weight` is 0, else keeps x's count − weight × y's count
// when that is above 0 (signed 32-bit).
template <bool Weighted>
[[gnu::noinline]] void subtract_steps(Span& x, Span& y, Out& o, std::int32_t weight)
{
    const auto w = static_cast<std::uint32_t>(weight);
    const SentencePosition* const xp = x.positions;
    const SentencePosition* const yp = y.positions;
    const std::uint32_t* const xc = x.counts;
    const std::uint32_t* const yc = y.counts;
    SentencePosition* const op = o.positions;
    std::uint32_t* const oc = o.counts;
    std::uint32_t i = x.index, j = y.index, k = o.index, added = o.added;
    for (std::uint32_t n = steps_left(x, y, o); n > 0; n = steps_left(x, y, o)) {
        for (; n > 0; --n) {
            const std::int32_t px = signed_position(xp[i]);
            const std::int32_t py = signed_position(yp[j]);
            const std::uint32_t cx = xc[i];
            const std::uint32_t alone = px < py;
            std::uint32_t keep = alone;
            std::uint32_t c = cx;
            if constexpr (Weighted) {
                const std::uint32_t left = cx - w * yc[j];
                const std::uint32_t shared = px == py;
                keep |= shared & (static_cast<std::int32_t>(left) > 0);
                c = (cx & mask_of(alone)) | (left & mask_of(alone ^ 1));
            }
            op[k] = static_cast<SentencePosition>(px);
            oc[k] = c;
            k += keep;
            added += c & mask_of(keep);
            i += px <= py;
            j += py <= px;
        }
        x.index = i;
        y.index = j;
        o.index = k;
    }
    o.added = added;
}

inline void subtract_steps(Span& x, Span& y, Out& o, std::int32_t weight)
{
    if (weight != 0)
        subtract_steps<true>(x, y, o, weight);
    else
        subtract_steps<false>(x, y, o, weight);
}

} // namespace hitset_steps
