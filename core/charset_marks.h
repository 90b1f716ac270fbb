// charset_marks.h: the marks that corpus words carry in the program's
// character set: apostrophes shown as typographic ones, break points inside
// hyphenated words, and marked web references.
#pragma once

// When the text holds an apostrophe (not the code byte of an escape pair),
// `text` is replaced by a new pool copy in which every such apostrophe is
// byte 146 (the caller owns the copy; the old text is left alone) and the
// answer is true; otherwise the text is untouched and the answer false.
bool MapApostrophes(char*& text);

// The first apostrophe of the text that is not the code byte of an escape
// pair; null when there is none.
const char* FindUnescapedApostrophe(const char* text);

// The spellings of a word with break points (27 254 after a dash): a new pool
// array of `*count` new pool texts, none (and count 0) when the text holds no
// escape byte. A break point after "-" gives the word joined; after any other
// dash byte (151) the word joined and the word with "-" in place of dash and
// break point. Two break points give up to four spellings; at most
// MaxBreakSpellings are made, further ones are dropped.
inline constexpr int MaxBreakSpellings = 64;
char** SplitAtBreaks(const char* text, int* count);
// Frees an array of SplitAtBreaks with its texts.
void FreeBreakSpellings(char** spellings, int count);

// Marks the first quoted web address "'http://...'" in place: it becomes
// 27 8, the address without "http://" and without a final "/", and byte 8.
// False (the text untouched) when there is no such reference.
bool MarkUrlReference(char* text);
