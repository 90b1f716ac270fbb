// pattern_match.h: matching a compiled pattern against a string of symbols
// (the folded codes of a word, or the ids of a label).
//
// The matcher is not a full backtracking one: a star followed by a literal
// tries each occurrence of the literal's first code in turn, but gives up at
// the first symbol outside its set; a star without a literal commits to the
// first place where what follows it fits and tries no later one. So
// {abx*}x does not match zxx, and {cd*}{ab}x does not match cabx.
//
// Every step is remembered, so a match takes time polynomial in the lengths
// of the pattern and the subject, however many stars. Matching ordinary words
// allocates nothing; a long subject or pattern takes its memo from the heap.
#pragma once

#include "core/code_strings.h"
#include "query/word_pattern.h"

// True when the `left` symbols match the pattern from `segment` on. Without
// a subject at all (null symbols), only a lone "*" matches.
bool MatchPattern(const PatternSegment* segment, const CharCode* symbols, int left);
