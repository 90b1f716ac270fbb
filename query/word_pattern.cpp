// word_pattern.cpp: compiling pattern texts into segment chains, copying,
// comparing, freeing and normalising them.
#include "query/word_pattern.h"

#include "core/pool.h"
#include "query/pattern_chars.h"
#include "query/pattern_set_text.h"
#include "query/predefined_sets.h"

#include <cstring>

// Turns a pattern text into a doubly linked chain of segments by alternately reading a wildcard
// part and the literal behind it. The head lives in storage the caller supplies, while followers
// come from the pool. A segment owns its set and literal, so copies are deep and a merge must
// clear the old pointer before deleting its segment. NormalisePattern rewrites a finished chain
// into a shorter form with the same meaning, which matters to PatternsEqual because it compares
// structure.
int WordLengthLimit = 40;

namespace {

// The block is cleared because the parser counts up from 0 and reads null pointers as absent
// parts. Null comes back when the pool gives nothing.
PatternSegment* new_segment()
{
    auto* segment = static_cast<PatternSegment*>(PoolAlloc(sizeof(PatternSegment)));
    if (segment)
        ClearPatternSegment(segment);
    return segment;
}

void link_after(PatternSegment* segment, PatternSegment* follower)
{
    // The follower takes over the old next link before segment->next is overwritten, so insertion
    // also works in the middle of a chain.
    follower->prev = segment;
    follower->next = segment->next;
    if (segment->next)
        segment->next->prev = follower;
    segment->next = follower;
}

// Whether the code at p is escaped: an odd run of carets stands before it.
bool escaped_at(const CharCode* start, const CharCode* p)
{
    // Carets pair off from the left: in ^^* the star is still a wildcard, in ^^^* it is escaped.
    // Counting stops at start, so carets before it are ignored.
    int carets = 0;
    while (p > start && p[-1] == PatternEscape) {
        ++carets;
        --p;
    }
    return carets % 2 == 1;
}

// A set in braces; `p` is just after the "{". Fills the segment's count and
// set and may hand back a second segment (a star over a copy of the set).
// Returns the position after the "}" (the end of the text when unclosed).
const CharCode* parse_braced_set(PatternSegment* segment, const CharCode* p, PatternSegment** second)
{
    // An escaped brace does not close the set: {a^}b} ends at its second brace.
    const CharCode* close = p;
    while (*close && !(*close == PatternCloseSet && !escaped_at(p, close)))
        ++close;
    const CharCode* end = close;
    // Repeat marks are taken from the end backwards, in any order, until a member or an escaped
    // mark is met. In {abc?*} this leaves abc with one question and one star.
    int questions = 0;
    int stars = 0;
    while (end > p && (end[-1] == PatternQuestion || end[-1] == PatternStar) && !escaped_at(p, end - 1)) {
        ++(end[-1] == PatternQuestion ? questions : stars);
        --end;
    }
    // With no member text the set stays null, which admits every symbol, so {*} acts like a plain
    // star.
    if (end > p)
        AddSetText(&segment->set, p, static_cast<int>(end - p), 0, true);
    if (stars == 0) {
        segment->count = questions ? questions : 1;
    } else if (questions == 0) {
        segment->count = -1;
    } else {
        segment->count = questions;
        if (PatternSegment* star = new_segment()) {
            star->count = -1;
            // The star needs its own copy, since both segments free their set.
            star->set = CopyCodeSet(segment->set);
            *second = star;
        }
    }
    // For an unclosed set this stays on the terminating zero, so the caller does not read past the
    // text.
    return *close ? close + 1 : close;
}

// Reads the wildcard part of a segment at *text (the segment is clear).
// Returns a second segment to link behind this one, or null.
PatternSegment* parse_wildcard_part(PatternSegment* segment, const CharCode** text)
{
    const CharCode* p = *text;
    PatternSegment* second = nullptr;
    bool done = false;
    while (!done && *p && *p <= PatternOpenSet) {
        switch (*p) {
            case PatternStar:
                // A star cannot join counted symbols: ?* stops here and the star opens the next
                // segment. A repeated star just sets -1 again, so ** is one star.
                if (segment->count > 0) {
                    done = true;
                } else {
                    segment->count = -1;
                    ++p;
                }
                break;
            case PatternQuestion:
                if (segment->count == -1) {
                    done = true;
                } else {
                    ++segment->count;
                    ++p;
                }
                break;
            case PatternEscape:
                done = true;
                // A caret that does not introduce a predefined set, or that follows another
                // wildcard, is not consumed; the position stays on it for CompilePattern to deal
                // with.
                if (segment->count == 0 && p[1] && IsPredefKey(p[1])) {
                    segment->count = 1;
                    // A set without members admits nothing, not everything.
                    if (!segment->set)
                        segment->set = NewCodeSet(false);
                    AddSetText(&segment->set, PredefSetTextOfKey(p[1]), -1, 0, true);
                    p += 2;
                }
                break;
            case PatternOpenSet:
                done = true;
                // After ? or * the brace is left unread, so ?{ab} becomes [1] -> [1, {a,b}].
                if (segment->count == 0)
                    p = parse_braced_set(segment, p + 1, &second);
                break;
            default: done = true; break;
        }
    }
    *text = p;
    return second;
}

} // namespace

void ClearPatternSegment(PatternSegment* segment) { std::memset(segment, 0, sizeof *segment); }

// The neighbours' links are not touched, so a segment inside a chain must be unlinked first.
void DeletePatternSegment(PatternSegment* segment)
{
    if (!segment)
        return;
    FreeBlock(segment->literal);
    FreeCodeSet(segment->set);
    FreeBlock(segment);
}

PatternSegment* CompilePattern(PatternSegment* head, const CharCode* text)
{
    static const CharCode empty = 0;
    // Clearing frees nothing, so a head that already owns a set, literal or followers must be
    // released before it is used again.
    ClearPatternSegment(head);
    const CharCode* p = text ? text : &empty;
    PatternSegment* current = head;
    for (;;) {
        // Moving on to the second segment puts the literal behind the star: {ab?*}x becomes [1,
        // {a,b}] -> [-1, {a,b}, "x"].
        if (PatternSegment* second = parse_wildcard_part(current, &p)) {
            link_after(current, second);
            current = second;
        }
        if (!*p)
            break;
        const CharCode* wildcard = FindWildcardCode(p);
        // The length is 0 when the wildcard part stopped right at another wildcard code; the
        // segment then gets no literal and the next one starts there.
        int length = wildcard ? static_cast<int>(wildcard - p) : CodeStringLength(p);
        if (length > 0) {
            CharCode* literal = DupCodeString(p, length);
            if (literal) {
                FoldCodeString(literal);
                RemovePatternEscapes(literal);
                // If removing escapes leaves nothing, the block is freed so that the segment keeps
                // a null literal with length 0.
                if (*literal)
                    SetSegmentLiteral(current, literal);
                else
                    FreeBlock(literal);
            }
        }
        if (!wildcard)
            break;
        PatternSegment* next = new_segment();
        if (!next)
            break;
        link_after(current, next);
        current = next;
        p = wildcard;
    }
    return head;
}

PatternSegment* CopyPattern(PatternSegment* destination, const PatternSegment* source)
{
    ClearPatternSegment(destination);
    PatternSegment* to = destination;
    for (const PatternSegment* from = source; from; from = from->next) {
        // The first source segment goes into the caller's destination and later ones into new
        // segments. A null source leaves the destination cleared.
        if (from != source) {
            PatternSegment* next = new_segment();
            if (!next)
                break;
            link_after(to, next);
            to = next;
        }
        to->count = from->count;
        to->set = CopyCodeSet(from->set);
        to->literal = DupCodeString(from->literal, -1);
        // The length follows the copy, not the source, so a null literal keeps length 0.
        to->literalLength = to->literal ? from->literalLength : 0;
    }
    return destination;
}

void FreePatternTail(PatternSegment* head)
{
    if (!head)
        return;
    PatternSegment* segment = head->next;
    while (segment) {
        // The link is read before its segment is freed.
        PatternSegment* next = segment->next;
        DeletePatternSegment(segment);
        segment = next;
    }
    head->next = nullptr;
}

bool PatternsEqual(const PatternSegment* a, const PatternSegment* b)
{
    for (; a && b; a = a->next, b = b->next) {
        // Equal lengths are settled first, so the memcmp below stays inside both literals. [1,
        // {a}] and the literal a differ here although they match the same words; normalising makes
        // them alike.
        if (a->literalLength != b->literalLength || a->count != b->count)
            return false;
        if (a->literalLength > 0 &&
            std::memcmp(a->literal, b->literal,
                        static_cast<std::size_t>(a->literalLength) * sizeof(CharCode)) != 0)
            return false;
        if ((a->set || b->set) && !CodeSetsEqual(a->set, b->set))
            return false;
    }
    // Both chains must end together; two null patterns are equal.
    return !a && !b;
}

void SetSegmentLiteral(PatternSegment* segment, CharCode* codes)
{
    // The old literal goes first, so codes must not be that same block. They must end in a zero,
    // from which the length is measured.
    FreeBlock(segment->literal);
    segment->literal = codes;
    segment->literalLength = CodeStringLength(codes);
}

CharCode* GrowSegmentLiteral(PatternSegment* segment, int extra, int offset)
{
    // Offset 0 leaves the room at the end, and an offset equal to extra leaves it in front: "bc"
    // grown by 2 at offset 2 is 0 0 b c. The new length counts the unfilled places at once. If
    // allocation fails the old literal stays.
    int length = segment->literalLength + extra;
    auto* codes =
        static_cast<CharCode*>(PoolAlloc((static_cast<std::size_t>(length) + 1) * sizeof(CharCode)));
    if (!codes)
        return nullptr;
    std::memset(codes, 0, (static_cast<std::size_t>(length) + 1) * sizeof(CharCode));
    if (segment->literal && segment->literalLength > 0)
        std::memcpy(codes + offset, segment->literal,
                    static_cast<std::size_t>(segment->literalLength) * sizeof(CharCode));
    FreeBlock(segment->literal);
    segment->literal = codes;
    segment->literalLength = length;
    return codes;
}

void NormalisePattern(PatternSegment* head)
{
    PatternSegment* segment = head;
    while (segment) {
        // A set of one member is that member written count times.
        if (segment->set && !CodeSetIsComplemented(segment->set) && segment->count >= 0) {
            int member = segment->set->SingleMember();
            if (member >= 0) {
                int copies = segment->count;
                // The copies go in front of the existing literal: count 2 over {a} before "bc"
                // becomes "aabc".
                CharCode* codes = GrowSegmentLiteral(segment, copies, copies);
                if (!codes)
                    return;
                for (int i = 0; i < copies; ++i)
                    codes[i] = static_cast<CharCode>(member);
                FreeCodeSet(segment->set);
                segment->set = nullptr;
                segment->count = 0;
                // Without a wildcard part the segment is plain text that can join the literal
                // before it: "x" -> [1, {a}, "b"] ends as "xab".
                if (PatternSegment* previous = segment->prev) {
                    // Read before growing, which changes literalLength; it marks where the
                    // appended codes begin.
                    int at = previous->literalLength;
                    CharCode* joined = GrowSegmentLiteral(previous, segment->literalLength, 0);
                    if (!joined)
                        return;
                    std::memcpy(joined + at, segment->literal,
                                static_cast<std::size_t>(segment->literalLength) * sizeof(CharCode));
                    previous->next = segment->next;
                    if (segment->next)
                        segment->next->prev = previous;
                    DeletePatternSegment(segment);
                    // The walk goes on from the previous segment, as the current one has been
                    // freed.
                    segment = previous;
                }
            }
        }
        // Neighbouring wildcard parts of one kind over one set become one.
        while (!segment->literal && segment->next) {
            PatternSegment* follower = segment->next;
            bool same_set = (!segment->set && !follower->set) || CodeSetsEqual(segment->set, follower->set);
            bool both_stars = segment->count == -1 && follower->count == -1;
            bool both_fixed = segment->count >= 0 && follower->count >= 0;
            if (!same_set || !(both_stars || both_fixed))
                break;
            // Fixed counts add up, 1 and 2 giving 3, while two stars over one set admit no more
            // than one star. A star beside a fixed part stays separate.
            if (both_fixed)
                segment->count += follower->count;
            segment->literal = follower->literal;
            segment->literalLength = follower->literalLength;
            // The literal has moved to this segment; clearing the pointer keeps the deletion below
            // from freeing it.
            follower->literal = nullptr;
            segment->next = follower->next;
            if (follower->next)
                follower->next->prev = segment;
            DeletePatternSegment(follower);
        }
        segment = segment->next;
    }
}

bool IsBareStar(const PatternSegment* segment)
{
    return segment && segment->count == -1 && !segment->set && !segment->literal && !segment->next;
}

bool HasEmptySet(const PatternSegment* head)
{
    for (const PatternSegment* segment = head; segment; segment = segment->next) {
        // A null set is passed over because it admits every symbol, the opposite of an empty one.
        // One empty set anywhere in the chain is enough.
        if (segment->set && CodeSetBytesEmpty(segment->set))
            return true;
    }
    return false;
}
