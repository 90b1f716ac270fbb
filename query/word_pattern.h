// word_pattern.h: compiled wildcard patterns: a chain of segments, each a
// wildcard part (a star, or N symbols of a set) followed by literal codes.
//
// Pattern texts arrive as code strings (entities and escape pairs already
// decoded). "*" any number of symbols, "?" one symbol, "{...}" one symbol of a
// set ("{abc?*}": one or more; "{~aeiou}": none of them), "^" and a key
// letter one symbol of a predefined set, "^" before anything else makes it
// literal. Literals and set members are folded by the ComparisonOptions in
// force when compiling; a pattern keeps that folding.
//
//   {ab*}?x   ->  [count -1, set {a,b}] -> [count 1, literal "x"]
#pragma once

#include "core/code_strings.h"
#include "query/code_set.h"

#include <cstdint>

struct PatternSegment {
    std::int32_t count;         // -1 a star, N >= 1 exactly N symbols, 0 no wildcard part
    FeatureSet* set;            // the symbols the wildcard part admits (owned); null admits every symbol
    CharCode* literal;          // codes that must follow the wildcard part (owned), or null
    std::int32_t literalLength; // codes in `literal`, 0 when null
    PatternSegment* next;       // following segment, null at the end
    PatternSegment* prev;       // preceding segment, null at the head
};

// The longest word the length ranges allow: 40 until the corpus loader reads another.
extern int WordLengthLimit;

// Clears every field of a segment (frees nothing).
void ClearPatternSegment(PatternSegment* segment);
// Frees a segment with its literal and set (null does nothing).
void DeletePatternSegment(PatternSegment* segment);

// Compiles the code string (null reads as empty) into `head`, which is
// cleared first, linking further segments behind it. Nothing is rejected: an
// unclosed "{" takes the rest of the text as its set. Returns the head.
PatternSegment* CompilePattern(PatternSegment* head, const CharCode* text);
// Deep copy of the chain into `destination` (its old fields are overwritten,
// not freed); returns the destination.
PatternSegment* CopyPattern(PatternSegment* destination, const PatternSegment* source);
// Frees every segment after the head; the head's literal and set stay for its owner.
void FreePatternTail(PatternSegment* head);
// Same length, and segment by segment the same count, literal and set.
bool PatternsEqual(const PatternSegment* a, const PatternSegment* b);

// Takes ownership of the codes as the segment's literal (the old one is freed).
void SetSegmentLiteral(PatternSegment* segment, CharCode* codes);
// Makes the literal `extra` codes longer: a new zeroed array of the new
// length + 1 with the old codes at `offset`, installed in the segment and
// returned for the caller to fill.
CharCode* GrowSegmentLiteral(PatternSegment* segment, int extra, int offset);

// Turns single-member sets into literals and merges neighbouring wildcard
// parts of the same kind and set: {a}bc becomes the literal abc, ?? one part of two.
void NormalisePattern(PatternSegment* head);

// True for a lone "*": a star without set, literal or follower.
bool IsBareStar(const PatternSegment* segment);
// True when some segment's set has no bit set (the pattern matches nothing).
bool HasEmptySet(const PatternSegment* head);
