// treled_normalise.h: the canonical form of a text fragment as the TrelEd
// control keeps it while the user types, and the syntactic context of its
// caret. The fragment syntax is written in glyphs of the program's screen font:
//
//   32   blank between words           171  joiner of a word and its node tag
//   191  one missing word              170  some missing words
//   188  node tag opening bracket      190  node tag closing bracket
//   251  word set opening brace        253  word set closing brace
//   168, 169  a feature list's brackets inside a node tag (its letters small)
//
// Inside a node tag every character above 32 is display coded (bit 7 set).
#pragma once

namespace treled {
inline constexpr unsigned char Blank = 32;
inline constexpr unsigned char Joiner = 171;
inline constexpr unsigned char OneMissing = 191;
inline constexpr unsigned char SomeMissing = 170;
inline constexpr unsigned char TagOpen = 188;
inline constexpr unsigned char TagClose = 190;
inline constexpr unsigned char SetOpen = 251;
inline constexpr unsigned char SetClose = 253;
inline constexpr unsigned char ZoneOpen = 168;
inline constexpr unsigned char ZoneClose = 169;
} // namespace treled

// The caret contexts: 0 an empty text, 1 top level, 2 inside a word set, 3
// inside a node tag.
inline constexpr int TrelEdEmpty = 0;
inline constexpr int TrelEdTopLevel = 1;
inline constexpr int TrelEdInSet = 2;
inline constexpr int TrelEdInTag = 3;

// One left-to-right pass over text[0 .. length) that puts the fragment in its
// canonical form, inserting and deleting blanks, joiners and brackets; the
// caret moves with the text. Insertions never take the text past `most`
// bytes (one that would is left out). With `blanks` clear, blanks and
// joiners are deleted. Answers the new length; the text is terminated when
// there is room for it (length below `most` + 1 bytes given).
int NormaliseTrelEdText(unsigned char* text, int length, int most, int* caret, bool blanks);
// Every character above 31 display coded, in place (a control that only shows text).
void DisplayCodeTrelEdText(unsigned char* text, int length);
// The context of the caret: scanning back from the character before it, a
// closing bracket or brace or the some-missing glyph is the top level, an
// opening bracket a tag, an opening brace a set; the joiner, the one-missing
// glyph and plain characters are passed over, any other coded character is a
// tag; the start is the top level. An empty text is 0.
int TrelEdContext(const unsigned char* text, int length, int caret);
