// pattern_queries.h: what the index retrieval asks of a compiled pattern:
// its length range, the segment at a symbol position, the symbols it can
// begin with, and whether the first-letter index answers it exactly.
#pragma once

#include "query/code_set.h"
#include "query/word_pattern.h"

// The least number of symbols a match has (fixed counts and literals). The
// in/out maximum becomes WordLengthLimit when there is a star, is raised to
// the minimum plus the room for ligatures written as two symbols (lexical
// mode, accents not mattering, a fixed part whose set holds the ligature
// mark), and is never left above WordLengthLimit.
int PatternLengthRange(const PatternSegment* head, int* maximum);

// The segment whose wildcard part covers symbol position `position` (from
// 0, over fixed parts and literals; a star covers everything from its start);
// null inside a literal or past the end.
const PatternSegment* SegmentAtPosition(const PatternSegment* head, int position);

// A new 512-code set of what the first symbol can be.
FeatureSet* FirstPositionSet(const PatternSegment* head);

// True for a lone "*", and for one position followed by a lone "*" when the
// first position's set is a union of whole letter sets.
bool IsFirstLetterPattern(const PatternSegment* head);
