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

namespace {

// Results already known for a (segment, symbols left) pair of one match. Every
// recursive step matches a later segment against a suffix of the same subject,
// so the pair names the step; remembering it keeps patterns with many stars
// from trying the same split again and again, which would take exponential time.
// It lives on the stack: matching allocates nothing.
struct MatchMemo {
    static constexpr int kMostSegments = 64;
    static constexpr int kMostSymbols = 128;
    static constexpr int kWords = kMostSymbols / 64;
    const PatternSegment* segments[kMostSegments];
    // Bit `left` of the words of segment i: known, and then its result.
    std::uint64_t known[kMostSegments][kWords];
    std::uint64_t value[kMostSegments][kWords];
    int segment_count = 0;
    bool usable = false;

    // Only the rows of the pattern's segments are cleared, so a short pattern
    // costs a few words.
    MatchMemo(const PatternSegment* head, int left)
    {
        for (const PatternSegment* s = head; s; s = s->next) {
            if (segment_count == kMostSegments)
                return;
            segments[segment_count] = s;
            std::memset(known[segment_count], 0, sizeof known[segment_count]);
            ++segment_count;
        }
        usable = left >= 0 && left < kMostSymbols;
    }
    // The row of the segment, or -1 when the pair is not remembered.
    int row(const PatternSegment* segment, int left) const
    {
        if (!usable || left < 0 || left >= kMostSymbols)
            return -1;
        for (int i = 0; i < segment_count; ++i) {
            if (segments[i] == segment)
                return i;
        }
        return -1;
    }
    bool is_known(int r, int left) const { return known[r][left / 64] >> (left % 64) & 1; }
    bool result(int r, int left) const { return value[r][left / 64] >> (left % 64) & 1; }
    void remember(int r, int left, bool result)
    {
        std::uint64_t bit = std::uint64_t{1} << (left % 64);
        known[r][left / 64] |= bit;
        if (result)
            value[r][left / 64] |= bit;
        else
            value[r][left / 64] &= ~bit;
    }
};

bool match(MatchMemo* memo, const PatternSegment* segment, const CharCode* symbols, int left);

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
bool rest_matches(MatchMemo* memo, const PatternSegment* segment, const CharCode* symbols, int left)
{
    return segment->next ? match(memo, segment->next, symbols, left) : left == 0;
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

bool match_fixed(MatchMemo* memo, const PatternSegment* s, const CharCode* symbols, int left)
{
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
    return rest_matches(memo, s, symbols, left);
}

bool match_star_with_literal(MatchMemo* memo, const PatternSegment* s, const CharCode* symbols, int left)
{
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
            rest_matches(memo, s, symbols + after, left - after))
            return true;
    }
    return false;
}

bool match_star_without_literal(MatchMemo* memo, const PatternSegment* s, const CharCode* symbols, int left)
{
    int fixed = 0;
    const PatternSegment* anchor = nullptr;
    const PatternSegment* last = s;
    for (const PatternSegment* u = s->next; u; u = u->next) {
        last = u;
        bool plain_fixed = u->count >= 0 && !u->set;
        if (plain_fixed)
            fixed += u->count;
        if (u->literal || (u->count >= 0 && u->set)) {
            anchor = u;
            break;
        }
    }
    if (fixed > left)
        return false;
    if (!anchor)
        return check_skipped_region(s, last, symbols, left, fixed);

    if (anchor->literal && (!anchor->set || anchor->count == -1)) {
        // The leftmost occurrence of the anchor's literal that what follows accepts.
        const CharCode first = anchor->literal[0];
        for (int at = fixed; at < left; ++at) {
            if (symbols[at] != first || !literal_at(anchor, symbols + at, left - at))
                continue;
            int after = at + anchor->literalLength;
            if (rest_matches(memo, anchor, symbols + after, left - after))
                return check_skipped_region(s, anchor, symbols, at, fixed);
        }
        return false;
    }
    // The anchor is a fixed part with a set: the first place it matches from.
    for (int at = fixed; at < left; ++at) {
        if (CodeSetHas(anchor->set, symbols[at]) && match(memo, anchor, symbols + at, left - at))
            return check_skipped_region(s, anchor->prev, symbols, at, fixed);
    }
    return false;
}

bool match(MatchMemo* memo, const PatternSegment* segment, const CharCode* symbols, int left)
{
    if (!segment)
        return left == 0;
    if (left < 0)
        return false;
    int row = memo ? memo->row(segment, left) : -1;
    if (row >= 0 && memo->is_known(row, left))
        return memo->result(row, left);
    bool result;
    if (segment->count >= 0)
        result = match_fixed(memo, segment, symbols, left);
    else if (segment->literal && segment->literalLength > 0)
        result = match_star_with_literal(memo, segment, symbols, left);
    else
        result = match_star_without_literal(memo, segment, symbols, left);
    if (row >= 0)
        memo->remember(row, left, result);
    return result;
}

} // namespace

bool MatchPattern(const PatternSegment* segment, const CharCode* symbols, int left)
{
    if (!symbols)
        return IsBareStar(segment);
    // With fewer than two stars no split is tried twice: no memo is needed.
    int stars = 0;
    for (const PatternSegment* s = segment; s && stars < 2; s = s->next)
        stars += s->count < 0;
    if (stars < 2)
        return match(nullptr, segment, symbols, left);
    MatchMemo memo(segment, left);
    return match(&memo, segment, symbols, left);
}
