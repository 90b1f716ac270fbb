// line_layout.h: one sentence line (a query window's row, or the sentence
// shown under a tree) cut into tokens: words, tags, punctuation, mark-up
// glyphs and unit numbers, each with its text, font style, colours, marks
// and the word record it stands for. Tokens are appended while a tree's
// words are walked, then measured in the text fonts, optionally wrapped into
// rows of a width, painted and hit-tested.
//
// A layout is a chain of blocks of 32 tokens held in parallel arrays, so that
// measuring and painting walk contiguous memory. The fields of a token are
// those of corpus/layout_token.h; the store's sentence display code appends
// them through the token hook installed here.
#pragma once

#include "corpus/layout_token.h"
#include "platform/gdi_text.h"
#include "platform/window.h"
#include "querywin/text_fonts.h"

#include <cstdint>

class DLLIST;
class TreeNode;
struct WordRecord;

inline constexpr int LayoutBlockTokens = 32;
// The room between two tokens that do not join.
inline constexpr int LayoutTokenGap = 6;

struct LineLayout {
    char** texts;             // each token's text (may hold glyph codes); null: no text
    const void** items;       // the word record (or a tag's tree node) a token stands for
    std::int32_t* lengths;    // bytes of the text to draw (32 bits: a long token keeps its length)
    std::int32_t* xs;         // x within the layout, set by measuring
    std::int32_t* widths;     // width in pixels, set by measuring
    std::uint8_t* fontStyles; // token_font bits
    std::uint8_t* marks;      // token_mark bits
    std::uint8_t* placements; // token_place bits
    std::uint8_t* flags;      // bits 0-2 text colour, 3-5 background, 7 the layout owns the text
    DLLIST* rowStarts;        // (block, token) of each wrapped row; null when unwrapped or one row
    std::int32_t count;       // tokens used in this block, 0 to 32
    LineLayout* next;         // the next block
};

inline constexpr std::uint8_t TokenOwnsText = 128;
inline int TokenTextColour(std::uint8_t flags) { return flags & 7; }
inline int TokenBackground(std::uint8_t flags) { return (flags >> 3) & 7; }

// Bits of the layout's text flags word.
inline constexpr int TextFlagIgnored = 1;        // ignored text shown
inline constexpr int TextFlagAdditions = 2;      // text additions ("+" stretches) shown
inline constexpr int TextFlagOverlap = 4;        // overlap shown (the digits of "[" stretches)
inline constexpr int TextFlagFragment = 8;       // fragment text: a word without text as a glyph
inline constexpr int TextFlagExtraCorpus = 0x30; // extra-corpus level, 0 to 3
inline constexpr int TextFlagExtraCorpusShift = 4;

// The program-wide settings read while tokens are made, measured and painted.
struct LineLayoutSettings {
    int textFlags;           // the bits above
    int show;                // Show, 0 to 4 (4: tags along the text)
    int focus;               // focus level, 1 to 15 (15: all)
    int syntax;              // syntax bits: 1 functions, 2 categories, 4 features
    int placementBits;       // or-ed into every new token's placement
    LineLayout* current;     // the block that receives new tokens
    HWND owner;              // the query window whose rows are built or painted; none for the text pane
    bool speakerBackgrounds; // the owner paints the speaker backgrounds of placement bits 4-7
    TextFontSet fonts;       // the text font set and its scale
    int lineHeight;          // used by painting and hit testing
    HBRUSH colourBrush;      // the cached brush of highlight colours, with its colour
    COLORREF brushColour;
};
extern LineLayoutSettings LayoutSettings;

// Sets the text flags, Show, focus and syntax bits, and with them the store's
// TextViewOptions bit for bit: ignored, additions, overlap and fragment text
// are showIgnored, showPlus, showDigits and showEmptyWords, the extra-corpus
// level is the number of text-list levels, Show the structure mode, focus the
// display distance and the syntax bits the label options.
void SetLayoutTextOptions(int textFlags, int show, int focus, int syntax);
// The window whose rows are laid out and painted now, and whether it shows
// speaker backgrounds; a window that goes away stops being the owner.
void SetLayoutOwner(HWND owner, bool showHighlight);
void ForgetLayoutOwner(HWND owner);

// Every field zero.
void ClearLineLayout(LineLayout* block);
// The nine arrays (one pool block), count 0, no next block, no row starts. A
// block whose arrays could not be made holds no tokens.
void InitLineLayout(LineLayout* block);
// A new block, cleared and initialised; none when memory ran out.
LineLayout* NewLineLayout();
// Frees every block of the layout with its tokens.
void DeleteLineLayout(LineLayout* layout);
// Frees the block's owned texts, its arrays and its row-start list.
void FreeLayoutTokens(LineLayout* block);
// Frees every block after the first (with its tokens) and cuts the chain.
void FreeLayoutBlocks(LineLayout* layout);
// The tokens of the whole layout.
int LayoutTokenCount(const LineLayout* layout);

// Appends a token to the current layout block (LayoutSettings.current),
// chaining a new block after a full one. length -1: up to the terminator.
// `owned`: the layout frees the text (a pool block). A word's text that
// holds apostrophes is replaced by an owned copy in which they are typographic.
void AddLayoutToken(const char* text, int length, bool owned, const void* item, int textColour, int fontStyle,
                    int placement, int mark, int background);
// Makes AddLayoutToken the store's token hook and the sink of text-list
// words (grey, with no item).
void InstallLayoutTokenHook();

// Appends one sentence: a paragraph glyph indented by two empty tokens when
// its text holds "<p>", its words and tags as the layout settings ask, and a
// sentence-end glyph when "</#>" follows its last word.
void AddSentenceTokens(TreeNode* tree);
// Settings from the text flags (no labels, no brackets), the layout made
// current and initialised, the sentence appended and measured into *width.
LineLayout* LayoutSentenceText(LineLayout* layout, TreeNode* tree, int textFlags, HDC dc, int* width);

// Measures every token in the text font set: x and width, 6 pixels between
// tokens except where punctuation or a placement joins them. Answers the
// layout's width (4 for an empty layout).
int MeasureLineTokens(LineLayout* layout, HDC dc);
// Breaks the measured layout into rows of the width, never inside a run of
// joined tokens; the row count.
int WrapLineLayout(LineLayout* layout, int width);
// The end of the run of tokens that follow the token without a gap, from
// `end` (its own x + width).
int GluedTokenEnd(const LineLayout* block, int index, int end);
// The first token that reaches past x - 6 (the first token for x 0), with
// its rectangle; none past the end.
LineLayout* FindTokenAtX(LineLayout* layout, int* index, int x, RECT* rect);
// The token under x in wrapped row `row` of the width, with its rectangle in
// row coordinates; none between tokens, past the row or the layout.
LineLayout* FindTokenInRow(LineLayout* layout, int* index, int x, int row, int width, RECT* rect);

// Paints the layout. Not wrapped: tokens from startX on, shifted by originX -
// startX, up to clipWidth. Wrapped at wrapWidth: every row a line lower (row
// -1) or only row `row`. The words from rangeFrom up to (not including)
// rangeTo are underlined (to the end when rangeTo is none or not met).
void PaintLineLayout(LineLayout* layout, HDC dc, int originX, int clipWidth, int startX, int top,
                     int baseline, int wrapWidth, bool wrapped, int row, const WordRecord* rangeFrom,
                     const WordRecord* rangeTo);
// Invalidates, in the window, the token boxes of the range as the wrapped
// painter places them (rows of the width from `top`).
void InvalidateLayoutRange(LineLayout* layout, HWND window, int top, int width, const WordRecord* rangeFrom,
                           const WordRecord* rangeTo);
// The wrapped row of rangeTo's token (the row count when it is not found),
// *firstRow that of rangeFrom's; -1 when rangeFrom is none.
int FindRangeRows(LineLayout* layout, int* firstRow, int width, const WordRecord* rangeFrom,
                  const WordRecord* rangeTo);

// The colours of painting: text colours by index, speaker colours 1 to 10.
inline constexpr int SpeakerColourCount = 11;
extern const COLORREF TokenTextColours[8];
extern const COLORREF SpeakerColours[SpeakerColourCount];
