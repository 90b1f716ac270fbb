// word_highlights.h: highlight colours and distances of the words of a
// sentence, as the query and tree panes colour matches. Ranges run from
// `first` to `last` inclusive; a null `last` runs to the end of the chain.
#pragma once

#include <cstdint>

struct WordRecord;

// Each channel the average of the two, rounded down (a itself, its high
// byte kept, when they are equal).
std::uint32_t MixColours(std::uint32_t a, std::uint32_t b);
// a when they are equal; MixColours with n = 1; else each channel
// (a x n + b) / (n + 1), rounded down. n = -1 has no mean: it gives a.
std::uint32_t MixColoursWeighted(std::uint32_t a, std::uint32_t b, int n);

// Every word: no distance (63), no colour.
void ResetWordHighlights(WordRecord* first);
// Mixes the colour into the words of the range (a running average of the
// colours already there) and marks them highlighted and touched.
void MixWordHighlight(WordRecord* first, WordRecord* last, std::uint32_t colour);
// The same for words that are not highlighted themselves; every word of the
// range is marked (the export gives it an id).
void MixWordHighlightWeighted(WordRecord* first, WordRecord* last, std::uint32_t colour);
// Words that meet the mask, or were touched, get distance 0; the words up to
// 15 places before and after them get the distance in words, never raised.
void MarkHighlightDistances(WordRecord* first, std::uint32_t mask);
