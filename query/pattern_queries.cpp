// pattern_queries.cpp: length ranges, positions and first symbols of patterns.
#include "query/pattern_queries.h"

#include "core/charset.h"
#include "core/charset_compare.h"
#include "query/letter_sets.h"
#include "query/symbol_modes.h"

// Walks a compiled pattern's segment list to answer questions about it without changing it. Each
// segment is a wildcard part, whose negative count marks a star, followed by an optional literal,
// and positions are counted in that order. The sets handed out are new ones that the caller must
// free, as IsFirstLetterPattern does with the one it gets from FirstPositionSet.
int PatternLengthRange(const PatternSegment* head, int* maximum)
{
    int minimum = 0;
    int extra = 0;
    bool star = false;
    const bool ligatures_fold = SymbolModeLexical && !(ComparisonOptions & AccentsMatter);
    for (const PatternSegment* segment = head; segment; segment = segment->next) {
        if (segment->count < 0) {
            star = true;
        } else {
            minimum += segment->count;
            // Each such position may take one symbol more: a count of 2 and a literal of 3 give
            // minimum 5 and room for 7.
            if (ligatures_fold && segment->set && CodeSetHas(segment->set, LigatureMarkCode))
                extra += segment->count;
        }
        minimum += segment->literalLength;
    }
    if (star)
        *maximum = WordLengthLimit;
    // A larger incoming maximum is kept, so the caller must set it beforehand.
    if (*maximum < minimum + extra)
        *maximum = minimum + extra;
    if (*maximum > WordLengthLimit)
        *maximum = WordLengthLimit;
    return minimum;
}

const PatternSegment* SegmentAtPosition(const PatternSegment* head, int position)
{
    int start = 0;
    for (const PatternSegment* segment = head; segment; segment = segment->next) {
        if (segment->count < 0)
            return position >= start ? segment : nullptr;
        // With count 2 and a literal of 3, positions 0 and 1 give this segment, 2 to 4 give null,
        // and the next segment starts at 5.
        if (position < start + segment->count)
            return position >= start ? segment : nullptr;
        start += segment->count;
        if (position < start + segment->literalLength)
            return nullptr;
        start += segment->literalLength;
    }
    return nullptr;
}

FeatureSet* FirstPositionSet(const PatternSegment* head)
{
    // With no wildcard position the literal's first code decides; without a literal the set stays
    // empty.
    if (head && head->count == 0) {
        FeatureSet* set = NewCodeSet(false);
        if (set && head->literal && head->literalLength > 0)
            set->AddLetterCodes(head->literal[0], false);
        return set;
    }
    if (head && head->set) {
        FeatureSet* set = CopyCodeSet(head->set);
        if (set)
            set->CloseOverLetterFolding();
        return set;
    }
    return NewCodeSet(true);
}

bool IsFirstLetterPattern(const PatternSegment* head)
{
    if (!head)
        return false;
    if (IsBareStar(head))
        return true;
    bool one_position =
        (head->count == 0 && head->literalLength == 1) || (head->count == 1 && !head->literal);
    if (!one_position || !IsBareStar(head->next))
        return false;
    FeatureSet* first = FirstPositionSet(head);
    bool whole_letters = first && IsUnionOfLetterSets(first);
    FreeCodeSet(first);
    return whole_letters;
}
