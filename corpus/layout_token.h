// layout_token.h: one token of a laid-out sentence line, as the store's
// sentence display code hands it to the line layout of the windows, and what
// each of its fields means. Both sides use these names, so a value means the
// same thing where it is made and where it is drawn.
#pragma once

#include <cstdint>

// The text colour of a token (its low three bits), by index.
namespace token_colour {
inline constexpr int Black = 0;
inline constexpr int Grey = 1;      // text-list words outside the sentence; braces
inline constexpr int Blue = 2;      // labels; sentence and paragraph glyphs
inline constexpr int Teal = 3;      // labels of ignored nodes
inline constexpr int Navy = 4;      // foreign, unclear, mentioned and footnote words
inline constexpr int DarkGreen = 5; // indigenous and "@" words
inline constexpr int Red = 6;       // ignored words, stretch and stop glyphs
inline constexpr int Maroon = 7;
} // namespace token_colour

// The font style of a token: bits 0-1 the variant of the text font, bits 2-5
// a face drawn through a style font, bit 7 a token that is not a word.
namespace token_font {
inline constexpr int Bold = 1; // semi-bold; one pixel wider
inline constexpr int Italic = 2;
inline constexpr int TextFace = 4; // the text font's own face, scaled by the placement
inline constexpr int Arial = 8;
inline constexpr int Symbol = 16;
inline constexpr int Wingdings = 32;
inline constexpr int NotWord = 128; // a tag: its item is a tree node, never highlighted
} // namespace token_font

// The placement of a token: bits 0-1 where it stands (1 top, 2 bottom, else
// the baseline; with a style font also its height: 1 and 2 at 0.65, 3 at
// 0.8), bit 2 a yellow underlay, bit 3 no gap before it, bits 4-7 a speaker
// background index plus 1.
namespace token_place {
inline constexpr int Top = 1;
inline constexpr int Bottom = 2;
inline constexpr int Small = 3;
inline constexpr int Underlay = 4;
inline constexpr int Attached = 8;
inline constexpr int SpeakerShift = 4;
} // namespace token_place

// The marks drawn around a token, one drawing per bit.
namespace token_mark {
inline constexpr int Box = 1;    // black box
inline constexpr int RedBox = 2; // red box
inline constexpr int Overline = 4;
inline constexpr int Underline = 8;
inline constexpr int RedUnderline = 16;
inline constexpr int NavyUnderline = 32;
inline constexpr int Strike = 64; // red line through the middle
inline constexpr int Slash = 128; // red slash
} // namespace token_mark

// The background of a token: 0 none, 1-7 a pale background colour.
inline constexpr int TokenBackgrounds = 8;

// One token appended to the current line layout: the text (of `length`
// bytes, -1 up to its terminator; owned: a pool block the layout frees), the
// item it stands for (a word record, the tree node of a tag token, or none),
// and the four drawing values above with its background.
struct LayoutToken {
    const char* text;
    int length;
    bool owned;
    const void* item;
    int textColour;
    int fontStyle;
    int placement;
    int mark;
    int background;
};
