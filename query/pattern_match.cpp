// pattern_match.cpp: the segment-by-segment matcher.
//
// A star without a literal looks ahead for its anchor t, the first later
// segment with a literal or with a set of fixed width, counting the m plain
// fixed symbols on the way; it places t first and then checks that the
// region before t can be covered by the runs of the segments in between:
//
//   s=* .. (plain ?s, m of them) .. t      region | t's match ...
#include "query/pattern_match.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Results already known for a (segment, symbols left) pair of one match. Every
// recursive step matches a later segment against a suffix of the same subject,
// so the pair names the step; remembering it keeps patterns with many stars
// from trying the same split again and again, which would take time
// exponential in the stars. With every pair remembered each is worked out
// once, so a match takes time polynomial in the two lengths.
//
// Segments are numbered from the head, so a pair is a bit index. The bits of
// ordinary words and patterns live on the stack; a long subject or a long
// pattern takes them from the heap. Only the bits a match can use are cleared.
class MatchMemo {
public:
    MatchMemo(int segments, int left)
    {
        const std::size_t bits = static_cast<std::size_t>(segments) * static_cast<std::size_t>(left + 1);
        words_ = (bits + 63) / 64;
        columns_ = left + 1;
        if (words_ <= kLocalWords) {
            known_ = local_known_;
            value_ = local_value_;
        } else {
            heap_ = new (std::nothrow) std::uint64_t[2 * words_];
            if (!heap_)
                return; // no memo: slower, never wrong
            known_ = heap_;
            value_ = heap_ + words_;
        }
        std::memset(known_, 0, words_ * sizeof(std::uint64_t));
    }
    ~MatchMemo() { delete[] heap_; }
    MatchMemo(const MatchMemo&) = delete;
    MatchMemo& operator=(const MatchMemo&) = delete;

    bool usable() const { return known_ != nullptr; }
    std::size_t bit(int segment, int left) const
    {
        return static_cast<std::size_t>(segment) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(left);
    }
    bool is_known(std::size_t b) const { return known_[b / 64] >> (b % 64) & 1; }
    bool result(std::size_t b) const { return value_[b / 64] >> (b % 64) & 1; }
    void remember(std::size_t b, bool result)
    {
        const std::uint64_t mask = std::uint64_t{1} << (b % 64);
        known_[b / 64] |= mask;
        if (result)
            value_[b / 64] |= mask;
        else
            value_[b / 64] &= ~mask;
    }

private:
    static constexpr std::size_t kLocalWords = 64; // 4096 pairs
    std::uint64_t local_known_[kLocalWords];
    std::uint64_t local_value_[kLocalWords];
    std::uint64_t* known_ = nullptr;
    std::uint64_t* value_ = nullptr;
    std::uint64_t* heap_ = nullptr;
    std::size_t words_ = 0;
    int columns_ = 0;
};

// A segment with its number from the head of the pattern (the memo's row).
struct Step {
    const PatternSegment* segment;
    int index;
    Step next() const { return {segment->next, index + 1}; }
};

bool match(MatchMemo* memo, Step step, const CharCode* symbols, int left);

bool admits(const PatternSegment* segment, CharCode symbol)
{
    return !segment->set || CodeSetHas(segment->set, symbol);
}

bool literal_at(const PatternSegment* segment, const CharCode* symbols, int left)
{
    return segment->literalLength <= left &&
           std::memcmp(symbols, segment->literal,
                       static_cast<std::size_t>(segment->literalLength) * sizeof(CharCode)) == 0;
}

// What follows a literal ending at `symbols`: the next segment's match, or the end.
bool rest_matches(MatchMemo* memo, Step step, const CharCode* symbols, int left)
{
    return step.segment->next ? match(memo, step.next(), symbols, left) : left == 0;
}

// The set runs of the segments from `first` up to (not including) `stop`
// over `left` symbols: each segment takes the longest run of its members (a
// segment without a set takes the rest). True when they take everything;
// otherwise *stopped is where the symbol they could not take lies.
bool consume_set_runs(const PatternSegment* first, const PatternSegment* stop, const CharCode* symbols,
                      int left, int* stopped)
{
    int at = 0;
    if (left == 0)
        return true;
    for (const PatternSegment* segment = first; segment && segment != stop; segment = segment->next) {
        if (!segment->set)
            return true;
        while (at < left && CodeSetHas(segment->set, symbols[at]))
            ++at;
        if (at == left)
            return true;
    }
    *stopped = at;
    return false;
}

// Whether a region of `size` symbols can be covered by the segments from
// `first` through `last`, of which `fixed` symbols belong to plain fixed parts.
bool check_skipped_region(const PatternSegment* first, const PatternSegment* last, const CharCode* symbols,
                          int size, int fixed)
{
    const PatternSegment* run_start = first;
    bool run_start_within = true;
    int at = 0;
    for (const PatternSegment* segment = first; segment && fixed > 0; segment = segment->next) {
        if (segment->count >= 0) {
            int stopped = 0;
            if (consume_set_runs(run_start, segment, symbols + at, size - at, &stopped))
                return true;
            at += stopped + segment->count;
            if (size - at < 1)
                return true;
            run_start = segment->next;
            run_start_within = segment != last;
            fixed -= segment->count;
        }
        if (segment == last)
            break;
    }
    if (run_start_within && run_start) {
        int stopped = 0;
        return consume_set_runs(run_start, last->next, symbols + at, size - at, &stopped);
    }
    return at == size;
}

bool match_fixed(MatchMemo* memo, Step step, const CharCode* symbols, int left)
{
    const PatternSegment* s = step.segment;
    int count = s->count;
    if (count > left)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!admits(s, symbols[i]))
            return false;
    }
    if (!s->literal && !s->next)
        return left == count;
    symbols += count;
    left -= count;
    if (s->literal) {
        if (!literal_at(s, symbols, left))
            return false;
        symbols += s->literalLength;
        left -= s->literalLength;
    }
    return rest_matches(memo, step, symbols, left);
}

bool match_star_with_literal(MatchMemo* memo, Step step, const CharCode* symbols, int left)
{
    const PatternSegment* s = step.segment;
    const CharCode first = s->literal[0];
    int checked = 0;
    for (int candidate = 0; candidate < left; ++candidate) {
        if (symbols[candidate] != first)
            continue;
        // The symbols the star takes before this candidate must all be in its set.
        for (; checked < candidate; ++checked) {
            if (!admits(s, symbols[checked]))
                return false;
        }
        int after = candidate + s->literalLength;
        if (literal_at(s, symbols + candidate, left - candidate) &&
            rest_matches(memo, step, symbols + after, left - after))
            return true;
    }
    return false;
}

bool match_star_without_literal(MatchMemo* memo, Step step, const CharCode* symbols, int left)
{
    const PatternSegment* s = step.segment;
    int fixed = 0;
    Step anchor{nullptr, 0};
    const PatternSegment* last = s;
    int index = step.index;
    for (const PatternSegment* u = s->next; u; u = u->next) {
        ++index;
        last = u;
        bool plain_fixed = u->count >= 0 && !u->set;
        if (plain_fixed)
            fixed += u->count;
        if (u->literal || (u->count >= 0 && u->set)) {
            anchor = {u, index};
            break;
        }
    }
    if (fixed > left)
        return false;
    const PatternSegment* a = anchor.segment;
    if (!a)
        return check_skipped_region(s, last, symbols, left, fixed);

    if (a->literal && (!a->set || a->count == -1)) {
        // The leftmost occurrence of the anchor's literal that what follows accepts.
        const CharCode first = a->literal[0];
        for (int at = fixed; at < left; ++at) {
            if (symbols[at] != first || !literal_at(a, symbols + at, left - at))
                continue;
            int after = at + a->literalLength;
            if (rest_matches(memo, anchor, symbols + after, left - after))
                return check_skipped_region(s, a, symbols, at, fixed);
        }
        return false;
    }
    // The anchor is a fixed part with a set: the first place it matches from.
    for (int at = fixed; at < left; ++at) {
        if (CodeSetHas(a->set, symbols[at]) && match(memo, anchor, symbols + at, left - at))
            return check_skipped_region(s, a->prev, symbols, at, fixed);
    }
    return false;
}

bool match(MatchMemo* memo, Step step, const CharCode* symbols, int left)
{
    const PatternSegment* segment = step.segment;
    if (!segment)
        return left == 0;
    if (left < 0)
        return false;
    std::size_t bit = 0;
    if (memo) {
        bit = memo->bit(step.index, left);
        if (memo->is_known(bit))
            return memo->result(bit);
    }
    bool result;
    if (segment->count >= 0)
        result = match_fixed(memo, step, symbols, left);
    else if (segment->literal && segment->literalLength > 0)
        result = match_star_with_literal(memo, step, symbols, left);
    else
        result = match_star_without_literal(memo, step, symbols, left);
    if (memo)
        memo->remember(bit, result);
    return result;
}

// A pattern without sets is a plain glob: stars, "any one symbol" and
// literal codes. On those the rules above accept exactly what a full glob
// matcher accepts, so such patterns take a walk that needs no memo and no
// going back: what stands before the first star must begin the subject, what
// stands after the last must end it, and each piece between two stars takes
// the leftmost place it fits after the piece before (a later place would
// leave the pieces after it less room, never more). Its time is at most the
// product of the two lengths, and about their sum on words.
constexpr std::int32_t kStar = -1;
constexpr std::int32_t kAny = -2;
constexpr int kMostGlobItems = 128;

// The pattern as glob items; false when it has a set or too many items.
bool glob_items(const PatternSegment* segment, std::int32_t* items, int& n)
{
    n = 0;
    for (const PatternSegment* s = segment; s; s = s->next) {
        if (s->set)
            return false;
        const int wild = s->count < 0 ? 1 : s->count;
        if (n + wild + s->literalLength > kMostGlobItems)
            return false;
        for (int i = 0; i < wild; ++i)
            items[n++] = s->count < 0 ? kStar : kAny;
        for (int i = 0; i < s->literalLength; ++i)
            items[n++] = static_cast<std::int32_t>(s->literal[i]);
    }
    return true;
}

// Whether the n items (no star among them) match the n symbols.
inline bool piece_at(const std::int32_t* items, int n, const CharCode* symbols)
{
    for (int i = 0; i < n; ++i)
        if (items[i] != kAny && items[i] != static_cast<std::int32_t>(symbols[i]))
            return false;
    return true;
}

bool match_glob(const std::int32_t* items, int n, const CharCode* symbols, int left)
{
    int first = 0;
    while (first < n && items[first] != kStar)
        ++first;
    if (first == n)
        return n == left && piece_at(items, n, symbols);
    int last = n - 1;
    while (items[last] != kStar)
        --last;
    const int tail = n - 1 - last;
    if (first + tail > left || !piece_at(items, first, symbols) ||
        !piece_at(items + last + 1, tail, symbols + left - tail))
        return false;
    // The pieces between the first and the last star, each at its leftmost place.
    int at = first;
    const int end = left - tail;
    for (int p = first + 1; p < last;) {
        int q = p;
        while (items[q] != kStar)
            ++q;
        const int length = q - p;
        for (;; ++at) {
            if (at + length > end)
                return false;
            if (piece_at(items + p, length, symbols + at))
                break;
        }
        at += length;
        p = q + 1;
    }
    return true;
}

} // namespace

bool MatchPattern(const PatternSegment* segment, const CharCode* symbols, int left)
{
    if (!symbols)
        return IsBareStar(segment);
    if (!segment)
        return left == 0;
    // A first segment of fixed width puts its literal at a fixed place: a
    // subject without the literal's first code there fails at once, as most
    // words do.
    if (segment->count >= 0 && segment->literalLength > 0 &&
        (left <= segment->count || symbols[segment->count] != segment->literal[0]))
        return false;
    // A whole word, the commonest pattern: one comparison.
    if (segment->count == 0 && !segment->next && !segment->set)
        return left == segment->literalLength &&
               (left == 0 || std::memcmp(symbols, segment->literal,
                                         static_cast<std::size_t>(left) * sizeof(CharCode)) == 0);
    if (left >= 0) {
        std::int32_t items[kMostGlobItems];
        int n;
        if (glob_items(segment, items, n))
            return match_glob(items, n, symbols, left);
    }
    // With fewer than two stars no split is tried twice: no memo is needed.
    int stars = 0;
    int segments = 0;
    const PatternSegment* last = segment;
    for (const PatternSegment* s = segment; s; s = s->next) {
        stars += s->count < 0;
        ++segments;
        last = s;
    }
    // Nothing follows the last segment's literal: it must end the subject.
    if (last->literalLength > 0 &&
        (left < last->literalLength ||
         std::memcmp(symbols + left - last->literalLength, last->literal,
                     static_cast<std::size_t>(last->literalLength) * sizeof(CharCode)) != 0))
        return false;
    if (stars < 2 || left < 0)
        return match(nullptr, {segment, 0}, symbols, left);
    MatchMemo memo(segments, left);
    return match(memo.usable() ? &memo : nullptr, {segment, 0}, symbols, left);
}
