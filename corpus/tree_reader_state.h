// tree_reader_state.h: the state the tree readers and line parsers share (one
// reader at a time): the chain of words made since the last reset, the
// indentation shift and end of a tree, and the blank-line mode.
#pragma once

#include <cstdint>

struct WordRecord;

// The first and last word made since the last reset; every line parser that
// makes a word links it after the last one.
extern WordRecord* ReaderFirstWord;
extern WordRecord* ReaderLastWord;
// 0, or 1 after a child line at indentation 0; added to every later line of the tree.
extern int ReaderIndentShift;
// Set when blank-line mode ends the tree.
extern bool ReaderTreeEnded;
// When set, an empty line ends a tree, so that several trees can follow each
// other in one file. The corpus loader sets it once.
extern bool BlankLineMode;
// The next line of a text pane to read.
extern int ReaderPaneLine;

// Forgets the chain of words (the words stay with their leaves).
void ResetReaderWordChain();
// ResetReaderWordChain, and the indentation shift and end-of-tree flag cleared.
void ResetTreeReader();
// Links a new word after the last word of the chain and makes it the last.
void AppendReaderWord(WordRecord* word);
