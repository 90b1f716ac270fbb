// charlist.h: CHARLIST, text kept in a DLLIST of bytes: a sequence of words,
// each followed by one blank (the texts around words and the mark-up of tree
// nodes).
//
// Cursors are (block, index) pairs advanced in place; a cursor whose block is
// none is at the end. Every copy into a caller's buffer is bounded by the room
// the caller names.
#pragma once

#include "core/dllist.h"

class CHARLIST : public DLLIST {
public:
    CHARLIST() : DLLIST(1, 64) {}

    // Appends the text without its trailing blanks, then one blank; nothing
    // for an empty or all-blank text.
    static void AppendWord(DLLIST* head, const char* text);
    static void AppendBlank(DLLIST* head);
    // Copies from the cursor into the buffer: without a stop character up to
    // the next blank (the cursor stays on it), with one blanks included up to
    // and including the stop character. At most room - 1 characters and a
    // terminator; non-zero when the word ended before the room ran out. A room
    // of 0 writes nothing and answers 0.
    static int ReadWord(char* buffer, int room, DLLIST*& block, int& index, char stop);
    // Reads words from the cursor into ScratchText, a blank between them, until
    // the next word would pass 60 characters (the first is always taken);
    // answers the number of words.
    static int ReadWrappedLine(DLLIST*& block, int& index);
    // Copy up to n characters (from the start, or from the cursor, which
    // advances) into a buffer of n + 1 bytes, dropping one final blank.
    static void CopyText(DLLIST* head, char* buffer, int n);
    static void CopyTextFrom(char* buffer, int n, DLLIST*& block, int& index);
    // Moves the cursor to the next occurrence at or after it; 0 at the end
    // (the cursor block then none).
    static int FindChar(char character, DLLIST*& block, int& index);
    // Does the text stand at (block, offset), across blocks? An empty text
    // matches; the end of the list is a mismatch.
    static int MatchesAt(DLLIST* block, const char* text, int offset);
    static int FindText(const char* text, DLLIST*& block, int& index);
    // The next "<" followed by "#", an optional "X" and a digit (or by "%"),
    // with the cursor on the "<"; a cursor at none starts at the head.
    static DLLIST* FindNumberedTag(DLLIST* head, DLLIST*& block, int& index);
    static DLLIST* FindPercentTag(DLLIST* head, DLLIST*& block, int& index);
};

// AppendWord, making the list when the variable is none.
void AppendToCharList(DLLIST*& list, const char* text);
// A new list holding the text, with the old list chained after it.
void PrependToCharList(DLLIST*& list, const char* text);
// Removes every occurrence of the text with the blank after it; the list is
// freed and the variable cleared when fewer than 2 characters are left.
// 1 when anything was removed.
int RemoveFromCharList(DLLIST*& list, const char* text);
