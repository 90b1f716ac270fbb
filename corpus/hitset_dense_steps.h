// hitset_dense_steps.h: the hit-set algebra's steps for dense operands, a
// window of up to 64 positions at a time, eight positions to a vector step.
//
// Where both operands hold most positions of a stretch, the plain steps of
// hitset_steps.h spend their time on a chain from each position read to the
// index of the next read. These kernels instead note the entries of both
// operands in a window of positions [base, base + 64) as two bit masks, then
// go through the window eight positions at a time: the counts of each side
// are spread to the positions they belong to, combined by the rule, and the
// positions the result keeps are packed into the result chunk. No step waits
// on the one before. The answers are those of the plain steps.
//
// A window may reach into the chunk after each operand's current one (a side:
// the span and a look at the next chunk), never past that chunk's last entry,
// and holds no more candidates for the result (entries the result may keep)
// than the result chunk and the spill chunk after it have free slots; it is
// cut short before the first candidate past them otherwise. Each side's counts
// are read straight from its chunks' arrays, never past their entries.
//
// The kernels need AVX2 (x86-64 processors since about 2015); elsewhere the
// windows are not available and the walks take the plain steps.
#pragma once

#include <cstdint>
#include <type_traits>

#include "corpus/hitset_steps.h"

namespace hitset_steps {

// The rules the windows know; a rule given as a function takes the plain steps.
enum class DenseRule { First, Second, Add, Multiply, Lower, None };

template <typename Rule>
constexpr DenseRule dense_rule_of()
{
    if constexpr (std::is_same_v<Rule, KeepFirst>)
        return DenseRule::First;
    else if constexpr (std::is_same_v<Rule, KeepSecond>)
        return DenseRule::Second;
    else if constexpr (std::is_same_v<Rule, AddCounts>)
        return DenseRule::Add;
    else if constexpr (std::is_same_v<Rule, MultiplyCounts>)
        return DenseRule::Multiply;
    else if constexpr (std::is_same_v<Rule, LowerCount>)
        return DenseRule::Lower;
    else
        return DenseRule::None;
}

// True when this processor runs the windows.
bool dense_windows_available();

// A span is dense enough for the windows when its entries hold at least a
// quarter of the positions from its current entry to its last.
inline bool dense_span(const Span& s)
{
    if (s.index >= s.used)
        return false;
    const std::int64_t width = static_cast<std::int64_t>(signed_position(s.positions[s.used - 1])) -
                               signed_position(s.positions[s.index]) + 1;
    return 4 * static_cast<std::int64_t>(s.used - s.index) >= width;
}

// One operand for the windows: its current chunk's span and the chunk after
// it (no entries when there is none, or it is empty). A window that takes
// entries of the next chunk moves the side onto it: `span` becomes that
// chunk's, `next` none, and `moved` is set, for the walk to follow.
struct DenseSide {
    Span span;
    Span next;
    bool moved = false;
};

// The kernels run while both sides have entries and the result has at least
// kWindowMinimumSlots free slots; the plain steps go on from where they stop.
// `spill` is an empty chunk's arrays (capacity 0 for none) that the result
// goes on in once `o` is full, so that a window need not stop at the end of
// `o`: when the kernel has written to it (its index is above 0), `o` is full
// and the plain steps go on in `spill`. Only while dense_windows_available().
inline constexpr std::uint32_t kWindowMinimumSlots = 8;
void union_windows(DenseSide& x, DenseSide& y, Out& o, Out& spill, DenseRule rule);
void intersect_windows(DenseSide& x, DenseSide& y, Out& o, Out& spill, DenseRule rule);
void subtract_windows(DenseSide& x, DenseSide& y, Out& o, Out& spill, std::int32_t weight);

// The kernels without a spill chunk.
inline Out no_spill() { return Out{nullptr, nullptr, 0, 0, 0}; }
inline void union_windows(DenseSide& x, DenseSide& y, Out& o, DenseRule rule)
{
    Out spill = no_spill();
    union_windows(x, y, o, spill, rule);
}
inline void intersect_windows(DenseSide& x, DenseSide& y, Out& o, DenseRule rule)
{
    Out spill = no_spill();
    intersect_windows(x, y, o, spill, rule);
}
inline void subtract_windows(DenseSide& x, DenseSide& y, Out& o, std::int32_t weight)
{
    Out spill = no_spill();
    subtract_windows(x, y, o, spill, weight);
}

// True when the windows are worth running on the two spans: the processor
// has them and both spans are dense.
inline bool windows_apply(const Span& x, const Span& y)
{
    return dense_windows_available() && dense_span(x) && dense_span(y);
}

} // namespace hitset_steps
