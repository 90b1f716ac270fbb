// formula_words.h: a node formula described in plain words for the tips of
// the tree windows, and the cycle of grammar-help ids that the last
// description named (so that a key can open the help of each term in turn).
#pragma once

#include <cstddef>

class WILD_PROP;

// Appends the formula in words to the buffer's text (size bytes in all, cut
// there); the recorded help ids start again. Returns the buffer.
char* DescribeWildPropInWords(const WILD_PROP* node, std::size_t size, char* buffer);

// The help ids the describers record (at most GrammarHelpIdLimit).
inline constexpr int GrammarHelpIdLimit = 20;
void ResetGrammarHelpIds();
// Records an id while fewer than the limit are recorded.
void RecordGrammarHelpId(int id);
int GrammarHelpIdCount();
int GrammarHelpIdAt(int index);
// The next id of the cycle: the one after the current id when that is a
// recorded id other than the last, else the first; 0 when none is recorded.
int NextGrammarHelpId();
