// text_layout.h: laying a tree's sentence out as tokens of the text view
// (TreeNode::LayoutTreeText, declared with TreeNode), and drawing one word.
// Tokens go to the text view's current line layout through AddLayoutToken
// (corpus/services.h), their fields in the vocabulary of layout_token.h.
#pragma once

#include "corpus/layout_token.h"

#include <cstdint>

struct WordRecord;

// The screen font's one-character glyph for a word without text.
inline constexpr char EmptyWordGlyph = static_cast<char>(183);

// How a word is drawn, from the tags open at it. Each value is one field of
// the word's tokens (WordTokenOf): the style the marks drawn around it, the
// mark its font style, the link its placement, the digit its background and
// the kind its text colour.
struct WordDrawing {
    int style = 0;            // 1 "=", 2 "+", 4 "w", 8 "ul"/"fnr", 32 "?"/"unclear", 64 "-", 128 "del"
    int mark = 0;             // 1 bold/quote/mention, 2 it/foreign/indig/quote, 4 smallcaps/sb/sp/fnr, 9 h
    int link = 0;             // 8 a "<w>" stretch goes on, 4 a ditto part, 1/2/3 sp-fnr/sb/smallcaps
    int digit = 0;            // the "[" digit + 1, when digits are shown
    int kind = 0;             // 6 ignored, 4 foreign/?/mention/footnote, 5 indig/@
    bool plusStretch = false; // inside a "+" stretch (not "="): shown only when asked
};

// The drawing values the open-tag set gives (the digit is left to the caller).
WordDrawing DrawingFromOpenTags(std::uint32_t tags, bool chained, bool ignored);

// The token fields of a word drawn so (text, length and item left empty).
LayoutToken WordTokenOf(const WordDrawing& drawing);

// The word's tokens, each with the word as item and the placement, marks and
// background given: the empty-word glyph for a word without text (only when
// empty words are shown or the word's flags are set); a fragment word holding
// blanks as "{", its parts and "}"; any other word whole. The glyph and the
// braces are blue and grey in the text font; the text takes the text colour
// and font style given.
void DrawWord(WordRecord* word, int textColour, int fontStyle, int placement, int mark, int background = 0);

// Forgets the open tags of the word laid out before (call before a sentence).
void BeginTreeTextLayout();
