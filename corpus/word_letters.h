// word_letters.h: letter constraints of a word (the Lexicon's letter queries):
// letters required at positions counted from the start or from the end, and
// a required length, turned into a wildcard pattern.
#pragma once

struct WordRecord;

// Position 0 sets the required length; p > 0 stores the letter code
// 63 + value (value 1 "@", 2 "A" ...) at front position p; -k at back
// position k. Positions past the arrays' length are ignored.
void SetLetterConstraint(WordRecord* word, int position, int value);
// The wildcard text of the constraints, installed as the word's text (and
// compiled): "A??S" for length 4, A first and S last; "?A*" for A second.
void BuildLetterPattern(WordRecord* word);
// Frees the constraint arrays; the length becomes 0.
void FreeWordConstraints(WordRecord* word);
