// word_tokens.h: hands the words of a CHARLIST to the line layout that is being
// built (the text panes install the sink), leaving out mark-up words that are
// not counted as text.
#pragma once

#include "core/dllist.h"

// Receives one word: a text of `length` bytes, owned by the receiver when
// `owned` is non-zero (a pool block it must free), else a view into the list.
using WordTokenSink = void (*)(const char* text, int length, int owned);
// The current line layout's sink; none drops the words (owned copies are freed).
extern WordTokenSink CharListWordSink;

// Every word of the list (runs between blanks) goes to the sink; unless keepAll
// is set, a mark-up word ("<...>" whose second character is not ",") is dropped
// unless it is one of the countable tokens such as "<laugh>" (any case).
void TokeniseCharListWords(DLLIST* head, int keepAll);
