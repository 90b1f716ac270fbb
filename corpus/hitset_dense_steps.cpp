// hitset_dense_steps.cpp: the windows of hitset_dense_steps.h, in AVX2.
#include "corpus/hitset_dense_steps.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HITSET_DENSE_WINDOWS 1
#else
#define HITSET_DENSE_WINDOWS 0
#endif

namespace hitset_steps {

#if HITSET_DENSE_WINDOWS

#define DENSE_TARGET __attribute__((target("avx2,popcnt")))

namespace {

constexpr std::uint32_t kWindow = 64;

// For each mask of eight lanes: the numbers of its set lanes packed to the
// front, and for each lane the number of set lanes below it (where that
// lane's entry lies among the entries of the set lanes).
struct LaneTables {
    std::uint8_t pack[256][8];
    std::uint8_t spread[256][8];
};

constexpr LaneTables make_lane_tables()
{
    LaneTables tables{};
    for (std::uint32_t mask = 0; mask < 256; ++mask) {
        std::uint8_t n = 0;
        for (std::uint8_t lane = 0; lane < 8; ++lane) {
            tables.spread[mask][lane] = n;
            if ((mask >> lane) & 1)
                tables.pack[mask][n++] = lane;
        }
    }
    return tables;
}

constexpr LaneTables kLanes = make_lane_tables();

// Where a side's counts of a window's entries are read, in order, straight
// from the chunks: the first `split` from `first` (the span's from its index),
// the rest from `second` (the next chunk's from its start, of which
// `readable` may be read; none when the window's entries all lie in the span).
struct WindowCounts {
    const std::uint32_t* first;
    const std::uint32_t* second;
    std::uint32_t split;
    std::uint32_t readable;
};

// One window: positions [base, base + 64) as bits (bit t: position base + t)
// of each side, and where each side's counts are read.
struct Window {
    std::uint32_t base;
    std::uint64_t xbits;
    std::uint64_t ybits;
    WindowCounts xcounts;
    WindowCounts ycounts;
};

DENSE_TARGET inline std::uint32_t count_bits(std::uint64_t bits)
{
    return static_cast<std::uint32_t>(__builtin_popcountll(bits));
}

DENSE_TARGET inline __m256i lane_row(const std::uint8_t* row)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)));
}

// All ones in the lanes whose bit is set in the eight low bits of `bits`.
DENSE_TARGET inline __m256i lane_mask(std::uint32_t bits)
{
    const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), bit), bit);
}

inline std::uint64_t below(std::uint32_t n)
{
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Eight bytes of all ones and then eight of zeros: from byte 8 - n on, the
// lanes below n as bytes.
constexpr std::int8_t kOnesThenZeros[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

// All ones in the lanes below n (n at most 8).
DENSE_TARGET inline __m256i lanes_below(std::uint32_t n)
{
    return _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kOnesThenZeros + 8 - n)));
}

// Eight values from `from`, or the first n of them and zeros where fewer
// than eight are there to read.
DENSE_TARGET inline __m256i load_lanes(const std::uint32_t* from, std::uint32_t n)
{
    if (n >= 8)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(from), lanes_below(n));
}

// Adds to `gathered` the bits of eight distances; distances (as unsigned
// numbers) of 64 and more give none.
DENSE_TARGET inline __m256i gather_bits(__m256i gathered, __m256i d)
{
    // Each 64-bit lane shifts by its low distance, then by its high one: no
    // lanes are moved across the vector.
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i low = _mm256_and_si256(d, _mm256_set1_epi64x(0xffffffff));
    const __m256i high = _mm256_srli_epi64(d, 32);
    return _mm256_or_si256(gathered,
                           _mm256_or_si256(_mm256_sllv_epi64(one, low), _mm256_sllv_epi64(one, high)));
}

// Adds to `gathered` the bits of the entries of `s` from entry `i` on whose
// distance from `base` is below `limit` (at most 64), and maybe bits of a
// few entries past the window (made none when the bits are taken).
DENSE_TARGET inline __m256i gather_span(__m256i gathered, const Span& s, std::uint32_t i, std::uint32_t base,
                                        std::uint32_t limit)
{
    const SentencePosition* const positions = s.positions;
    const std::uint32_t used = s.used;
    const __m256i from = _mm256_set1_epi32(static_cast<int>(base));
    for (; i + 8 <= used; i += 8) {
        gathered = gather_bits(
            gathered,
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions + i)), from));
        if (positions[i + 7] - base >= limit)
            return gathered; // an entry at or past the window's end was met
    }
    if (i < used) {
        // The last few entries; the lanes past the span's end are made far.
        const std::uint32_t n = used - i;
        gathered =
            gather_bits(gathered, _mm256_or_si256(_mm256_sub_epi32(load_lanes(positions + i, n), from),
                                                  _mm256_xor_si256(lanes_below(n), _mm256_set1_epi32(-1))));
    }
    return gathered;
}

// The last position a side can reach without a look past its next chunk.
inline std::int64_t side_end(const DenseSide& side)
{
    const Span& last = side.next.used > 0 ? side.next : side.span;
    return static_cast<std::int64_t>(signed_position(last.positions[last.used - 1])) + 1;
}

// The bits of a side's entries in the window, in four 64-bit lanes to be
// joined: its span's from its index, then its next chunk's when the window
// reaches past the span.
DENSE_TARGET inline __m256i side_bits(const DenseSide& side, std::uint32_t base, std::uint32_t limit)
{
    const Span& s = side.span;
    __m256i gathered = gather_span(_mm256_setzero_si256(), s, s.index, base, limit);
    if (side.next.used > 0 && s.positions[s.used - 1] - base < limit)
        gathered = gather_span(gathered, side.next, 0, base, limit);
    return gathered;
}

// Sets up the next window over both sides (both have entries left); it
// holds at most `positions` positions.
DENSE_TARGET void open_window(Window& w, const DenseSide& x, const DenseSide& y, std::uint32_t positions)
{
    const std::int64_t px = signed_position(x.span.positions[x.span.index]);
    const std::int64_t py = signed_position(y.span.positions[y.span.index]);
    const std::int64_t base = px < py ? px : py;
    std::int64_t end = base + (positions < kWindow ? positions : kWindow);
    const std::int64_t xEnd = side_end(x);
    const std::int64_t yEnd = side_end(y);
    end = xEnd < end ? xEnd : end;
    end = yEnd < end ? yEnd : end;
    const auto limit = static_cast<std::uint32_t>(end - base);
    w.base = static_cast<std::uint32_t>(base);
    const __m256i gx = side_bits(x, w.base, limit);
    const __m256i gy = side_bits(y, w.base, limit);
    // Both sides' lanes joined at once: x's in the low half of each 128 bits,
    // y's in the high half, then the two halves of the vector.
    const __m256i joined = _mm256_or_si256(_mm256_unpacklo_epi64(gx, gy), _mm256_unpackhi_epi64(gx, gy));
    const __m128i folded = _mm_or_si128(_mm256_castsi256_si128(joined), _mm256_extracti128_si256(joined, 1));
    const std::uint64_t kept = below(limit);
    w.xbits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(folded)) & kept;
    w.ybits = static_cast<std::uint64_t>(_mm_extract_epi64(folded, 1)) & kept;
}

// The position of a side's entry n places after its current one (in its span,
// then its next chunk), or -1 when the side has no such entry.
inline std::int64_t entry_ahead(const DenseSide& side, std::uint32_t n)
{
    const Span& s = side.span;
    if (n < s.used - s.index)
        return signed_position(s.positions[s.index + n]);
    n -= s.used - s.index;
    return n < side.next.used ? signed_position(side.next.positions[n]) : -1;
}

// The positions an intersection window spans when the result has only
// `slots` free: the window is cut after the slots' worth of shared positions
// anyway, so the bits of the positions past the cut need not be made. Both
// sides hold each of those positions, so the cut lies past the place where
// the side that reaches farther has `slots` entries; the window reaches half
// as far again (the rest of a window that falls short goes to the next).
inline std::uint32_t intersect_positions(const DenseSide& x, const DenseSide& y, std::uint32_t slots)
{
    if (slots >= kWindow / 2)
        return kWindow;
    const std::int64_t xp = entry_ahead(x, slots - 1);
    const std::int64_t yp = entry_ahead(y, slots - 1);
    if (xp < 0 || yp < 0)
        return kWindow;
    const std::int64_t px = signed_position(x.span.positions[x.span.index]);
    const std::int64_t py = signed_position(y.span.positions[y.span.index]);
    const std::int64_t reach = (xp > yp ? xp : yp) - (px < py ? px : py) + 1;
    const std::int64_t positions = reach + reach / 2 + 2;
    return positions < kWindow ? static_cast<std::uint32_t>(positions) : kWindow;
}

// Keeps the candidates within `slots`: the window ends before the candidate
// after the first `slots`, for both sides.
DENSE_TARGET std::uint64_t fit_window(Window& w, std::uint64_t candidates, std::uint32_t slots)
{
    if (count_bits(candidates) <= slots)
        return candidates;
    // The place of candidate number `slots` (from 0), by halves.
    std::uint32_t place = 0;
    std::uint32_t n = slots;
    std::uint64_t rest = candidates;
    for (std::uint32_t half = 32; half >= 8; half /= 2) {
        const std::uint32_t low = count_bits(rest & below(half));
        if (n >= low) {
            n -= low;
            rest >>= half;
            place += half;
        }
    }
    for (; n > 0; --n)
        rest &= rest - 1;
    place += static_cast<std::uint32_t>(__builtin_ctzll(rest));
    const std::uint64_t kept = below(place);
    w.xbits &= kept;
    w.ybits &= kept;
    return candidates & kept;
}

// Notes where a side's n window counts are read and moves the side past
// them: onto its next chunk when the span is used up and a next chunk is
// there.
DENSE_TARGET void take_side(DenseSide& side, std::uint32_t n, WindowCounts& counts)
{
    Span& s = side.span;
    const std::uint32_t left = s.used - s.index;
    counts.first = s.counts + s.index;
    counts.split = left;
    if (n < left || (n == left && side.next.used == 0)) {
        counts.second = counts.first + left;
        counts.readable = 0;
        s.index += n;
        return;
    }
    counts.second = side.next.counts;
    counts.readable = side.next.used;
    s = side.next;
    s.index = n - left;
    side.next = Span{nullptr, nullptr, 0, 0};
    side.moved = true;
}

// Takes the window's counts and moves both sides past its entries.
DENSE_TARGET void take_window(Window& w, DenseSide& x, DenseSide& y)
{
    take_side(x, count_bits(w.xbits), w.xcounts);
    take_side(y, count_bits(w.ybits), w.ycounts);
}

// For each n below 8, lane j takes lane (j - n) mod 8: the lanes from n on
// take the first 8 - n lanes.
constexpr std::uint8_t kRotations[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {7, 0, 1, 2, 3, 4, 5, 6}, {6, 7, 0, 1, 2, 3, 4, 5}, {5, 6, 7, 0, 1, 2, 3, 4},
    {4, 5, 6, 7, 0, 1, 2, 3}, {3, 4, 5, 6, 7, 0, 1, 2}, {2, 3, 4, 5, 6, 7, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 0},
};

// The counts of the window's entries i to i + 7 (zero past the ones that may
// be read): from the span, from the next chunk, or the span's last few
// followed by the next chunk's first.
DENSE_TARGET inline __m256i window_counts(const WindowCounts& c, std::uint32_t i)
{
    if (i + 8 <= c.split)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.first + i));
    if (i >= c.split)
        return load_lanes(c.second + (i - c.split), c.readable - (i - c.split));
    const std::uint32_t n = c.split - i;
    const __m256i low = load_lanes(c.first + i, n);
    const __m256i high =
        _mm256_permutevar8x32_epi32(load_lanes(c.second, c.readable), lane_row(kRotations[n]));
    return _mm256_blendv_epi8(high, low, lanes_below(n));
}

DENSE_TARGET inline std::uint32_t sum_lanes(__m256i v)
{
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4e));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xb1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(s));
}

// Where the windows write: the result chunk, then the spill chunk once the
// result chunk is full (when there is one). Each chunk's hits are summed as
// they are written.
struct Writer {
    Out& o;
    Out& spill;
    SentencePosition* op;
    std::uint32_t* oc;
    std::uint32_t k;
    std::uint32_t capacity;
    bool spilled = false;
    std::uint32_t added = 0; // the hits of entries written one by one
    __m256i lanes;           // the hits of entries written eight lanes at a time

    DENSE_TARGET Writer(Out& into, Out& more)
        : o(into), spill(more), op(into.positions), oc(into.counts), k(into.index), capacity(into.capacity),
          lanes(_mm256_setzero_si256())
    {
    }

    // Free slots: the result chunk's, and the spill chunk's until it is used.
    std::uint32_t Slots() const { return capacity - k + (spilled ? 0 : spill.capacity - spill.index); }

    // Writes the kept lanes of eight positions from `first` (in each lane) and
    // their counts, packed: a kept lane's position is `first` plus its number.
    DENSE_TARGET void Pack(__m256i first, __m256i counts, std::uint32_t keep)
    {
        const __m256i order = lane_row(kLanes.pack[keep]);
        const __m256i p = _mm256_add_epi32(first, order);
        const __m256i c = _mm256_permutevar8x32_epi32(counts, order);
        const std::uint32_t n = count_bits(keep);
        if (k + 8 <= capacity) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(op + k), p);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(oc + k), c);
            lanes = _mm256_add_epi32(lanes, _mm256_and_si256(c, lanes_below(n)));
            k += n;
            return;
        }
        alignas(32) std::uint32_t ps[8], cs[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ps), p);
        _mm256_store_si256(reinterpret_cast<__m256i*>(cs), c);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (k == capacity)
                Spill();
            op[k] = ps[i];
            oc[k] = cs[i];
            added += cs[i];
            ++k;
        }
    }

    // The result chunk is full: the rest goes to the spill chunk.
    DENSE_TARGET void Spill()
    {
        o.index = k;
        o.added += added + sum_lanes(lanes);
        op = spill.positions;
        oc = spill.counts;
        k = spill.index;
        capacity = spill.capacity;
        added = 0;
        lanes = _mm256_setzero_si256();
        spilled = true;
    }

    DENSE_TARGET void Finish()
    {
        Out& to = spilled ? spill : o;
        to.index = k;
        to.added += added + sum_lanes(lanes);
    }
};

enum class Operation { Union, Intersect, Subtract, SubtractWeighted };

// The windows of one operation and rule: each window's candidates, then its
// positions eight at a time.
template <Operation Op, DenseRule Rule>
DENSE_TARGET void run_windows(DenseSide& x, DenseSide& y, Out& o, Out& spill, std::uint32_t weight)
{
    Window w;
    Writer out(o, spill);
    const __m256i factor = _mm256_set1_epi32(static_cast<int>(weight));
    const __m256i zero = _mm256_setzero_si256();
    while (x.span.index < x.span.used && y.span.index < y.span.used && out.Slots() >= kWindowMinimumSlots) {
        const std::uint32_t slots = out.Slots();
        // A union window of no more positions than free slots needs no cut.
        std::uint32_t positions = kWindow;
        if constexpr (Op == Operation::Union)
            positions = slots < kWindow ? slots : kWindow;
        else if constexpr (Op == Operation::Intersect)
            positions = intersect_positions(x, y, slots);
        open_window(w, x, y, positions);
        std::uint64_t candidates;
        if constexpr (Op == Operation::Union)
            candidates = w.xbits | w.ybits;
        else if constexpr (Op == Operation::Intersect)
            candidates = w.xbits & w.ybits;
        else if constexpr (Op == Operation::Subtract)
            candidates = w.xbits & ~w.ybits;
        else
            candidates = w.xbits;
        candidates = fit_window(w, candidates, slots);
        take_window(w, x, y);
        std::uint32_t ix = 0, iy = 0;
        for (std::uint32_t t = 0; t < kWindow && (candidates >> t) != 0; t += 8) {
            const auto mx = static_cast<std::uint32_t>(w.xbits >> t) & 0xff;
            const auto my = static_cast<std::uint32_t>(w.ybits >> t) & 0xff;
            std::uint32_t keep = static_cast<std::uint32_t>(candidates >> t) & 0xff;
            const __m256i cx =
                _mm256_permutevar8x32_epi32(window_counts(w.xcounts, ix), lane_row(kLanes.spread[mx]));
            const __m256i cy =
                _mm256_permutevar8x32_epi32(window_counts(w.ycounts, iy), lane_row(kLanes.spread[my]));
            ix += count_bits(mx);
            iy += count_bits(my);
            const __m256i inX = lane_mask(mx);
            const __m256i inY = lane_mask(my);
            __m256i c;
            if constexpr (Op == Operation::Union) {
                if constexpr (Rule == DenseRule::Add) {
                    c = _mm256_add_epi32(_mm256_and_si256(cx, inX), _mm256_and_si256(cy, inY));
                } else if constexpr (Rule == DenseRule::First) {
                    c = _mm256_blendv_epi8(cy, cx, inX);
                } else if constexpr (Rule == DenseRule::Second) {
                    c = _mm256_blendv_epi8(cx, cy, inY);
                } else {
                    const __m256i alone = _mm256_blendv_epi8(cy, cx, inX);
                    const __m256i both = _mm256_and_si256(inX, inY);
                    const __m256i ruled =
                        Rule == DenseRule::Multiply ? _mm256_mullo_epi32(cx, cy) : _mm256_min_epu32(cx, cy);
                    c = _mm256_blendv_epi8(alone, ruled, both);
                }
            } else if constexpr (Op == Operation::Intersect) {
                if constexpr (Rule == DenseRule::Add)
                    c = _mm256_add_epi32(cx, cy);
                else if constexpr (Rule == DenseRule::First)
                    c = cx;
                else if constexpr (Rule == DenseRule::Second)
                    c = cy;
                else if constexpr (Rule == DenseRule::Multiply)
                    c = _mm256_mullo_epi32(cx, cy);
                else
                    c = _mm256_min_epu32(cx, cy);
            } else if constexpr (Op == Operation::Subtract) {
                c = cx;
            } else {
                // A shared position keeps x's count − weight × y's count when
                // that is above 0; one of x alone keeps x's count.
                const __m256i left = _mm256_sub_epi32(cx, _mm256_mullo_epi32(factor, cy));
                c = _mm256_blendv_epi8(cx, left, inY);
                const __m256i kept = _mm256_and_si256(
                    inX, _mm256_or_si256(_mm256_cmpeq_epi32(inY, zero), _mm256_cmpgt_epi32(left, zero)));
                keep &= static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(kept)));
            }
            out.Pack(_mm256_set1_epi32(static_cast<int>(w.base + t)), c, keep);
        }
    }
    out.Finish();
}

template <Operation Op>
void run_with_rule(DenseSide& x, DenseSide& y, Out& o, Out& spill, DenseRule rule)
{
    switch (rule) {
        case DenseRule::First: run_windows<Op, DenseRule::First>(x, y, o, spill, 0); break;
        case DenseRule::Second: run_windows<Op, DenseRule::Second>(x, y, o, spill, 0); break;
        case DenseRule::Add: run_windows<Op, DenseRule::Add>(x, y, o, spill, 0); break;
        case DenseRule::Multiply: run_windows<Op, DenseRule::Multiply>(x, y, o, spill, 0); break;
        case DenseRule::Lower: run_windows<Op, DenseRule::Lower>(x, y, o, spill, 0); break;
        case DenseRule::None: break;
    }
}

bool detect_windows()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

} // namespace

bool dense_windows_available()
{
    static const bool available = detect_windows();
    return available;
}

void union_windows(DenseSide& x, DenseSide& y, Out& o, Out& spill, DenseRule rule)
{
    run_with_rule<Operation::Union>(x, y, o, spill, rule);
}

void intersect_windows(DenseSide& x, DenseSide& y, Out& o, Out& spill, DenseRule rule)
{
    run_with_rule<Operation::Intersect>(x, y, o, spill, rule);
}

void subtract_windows(DenseSide& x, DenseSide& y, Out& o, Out& spill, std::int32_t weight)
{
    if (weight != 0)
        run_windows<Operation::SubtractWeighted, DenseRule::None>(x, y, o, spill,
                                                                  static_cast<std::uint32_t>(weight));
    else
        run_windows<Operation::Subtract, DenseRule::None>(x, y, o, spill, 0);
}

#else

bool dense_windows_available() { return false; }
void union_windows(DenseSide&, DenseSide&, Out&, Out&, DenseRule) {}
void intersect_windows(DenseSide&, DenseSide&, Out&, Out&, DenseRule) {}
void subtract_windows(DenseSide&, DenseSide&, Out&, Out&, std::int32_t) {}

#endif

} // namespace hitset_steps
