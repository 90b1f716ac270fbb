// line_layout_measure.cpp: measuring a line layout in the text fonts (where
// each token stands and how wide it is, and which tokens join without a
// gap), wrapping it into rows, and finding tokens and word ranges in it.
#include "core/dllist.h"
#include "core/ptrlist.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "querywin/line_layout.h"
#include "querywin/line_layout_fonts.h"
#include "querywin/line_layout_walk.h"
#include "shell/symbol_text.h"

#include <array>
#include <cstdint>

namespace {

// Sets the tokens of a layout on one long line, then answers questions about rows and ranges from
// those positions. MeasureLineTokens has to run first, because it stores the x and width that
// wrapping, hit testing and invalidating go by. The row functions each walk the layout again for
// the width they are given, so callers must pass the same width to get matching rows. Subtracting
// a row's origin turns a layout x into a row x.
bool is_letter_or_digit(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    // The letters of the Windows-1252 upper half.
    switch (c) {
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA: return true;
        // From 0xC0 up only the multiplication sign (0xD7) and the division sign (0xF7) are not
        // letters.
        default: return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

// Punctuation that attaches to the word before it (bit 1) or that the word
// after it attaches to (bit 2), by byte.
constexpr std::array<std::uint8_t, 256> kPunctuation = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned char c : {'?', '!', '.', ',', ';', ':', ')', '}', ']'})
        table[c] = 1;
    table[0x94] = table[0x92] = 1; // closing quotation marks
    for (unsigned char c : {'(', '{', '['})
        table[c] = 2;
    table[0x93] = table[0x91] = 2; // opening quotation marks
    return table;
}();
bool closes(unsigned char c) { return kPunctuation[c] == 1; }
bool opens(unsigned char c) { return kPunctuation[c] == 2; }

// What tells highlighted words apart: a word record's highlight colour, a
// tag node's matcher mask.
std::uint32_t highlight_mask(const TokenCursor& t)
{
    // The style bit decides what the item points to, so it must be tested before the cast; the
    // item must not be null.
    if (t.fontStyle() & token_font::NotWord)
        return static_cast<const TreeNode*>(t.item())->matchMask;
    return static_cast<const WordRecord*>(t.item())->colour;
}

// Whether a word token joins the token before it without a gap.
bool joins(const TokenCursor& word, const TokenCursor& lastWithText, const TokenCursor& previous)
{
    // Differently highlighted words keep their gap even where punctuation or placement would join
    // them. The item test must come first, since highlight_mask dereferences it.
    if (!lastWithText || !lastWithText.item() ||
        highlight_mask(lastWithText) != static_cast<const WordRecord*>(word.item())->colour)
        return false;
    if (word.placement() & token_place::Attached)
        return true;
    const auto* text = reinterpret_cast<const unsigned char*>(word.text());
    const int length = word.length();
    // A closing mark joins unless a letter or digit follows it: "," and ".)" join, while ".5" is
    // taken as a number and keeps its gap.
    if (length >= 1 && (length < 2 || !is_letter_or_digit(text[1])) && closes(text[0]))
        return true;
    // Here the directly preceding token counts, even one without text, so a textless token after
    // "(" stops the next word from joining it.
    return previous && previous.text() && previous.length() == 1 &&
           opens(static_cast<unsigned char>(previous.text()[0]));
}

} // namespace

int MeasureLineTokens(LineLayout* layout, HDC dc)
{
    if (!layout || layout->count == 0)
        return 4;
    // The height is a global, so it is put back before returning; a return added in between would
    // leave it at 1.
    const int old_break_height = BreakMarkHeight;
    BreakMarkHeight = 1; // break marks take their width
    TokenFonts fonts(dc);
    int x = 2;
    TokenCursor previous;
    TokenCursor last_with_text;
    for (TokenCursor t = FirstToken(layout); t; t.advance()) {
        LineLayout* block = t.block;
        const int i = t.index;
        if (!t.text()) {
            block->xs[i] = x;
            block->widths[i] = 0;
            // A textless token takes neither width nor gap, and last_with_text stays on the token
            // before it.
            previous = t;
            continue;
        }
        if (t.isWord()) {
            auto* word = static_cast<WordRecord*>(const_cast<void*>(t.item()));
            // The word record learns its place in the layout; a record that occurs twice keeps the
            // later place.
            word->layoutBlock = block;
            word->layoutToken = i;
            // x already includes the gap after the last token with text, so joining takes that gap
            // back.
            if (joins(t, last_with_text, previous))
                x -= LayoutTokenGap;
        }
        block->xs[i] = x;
        const int style = t.fontStyle();
        FontTableEntry* entry = fonts.Select(style, t.placement());
        int width = fonts.Measure(entry, t.text(), t.length());
        if (style & token_font::Bold)
            ++width;
        block->widths[i] = width;
        // A word 30 wide at x 2 puts the next token at 38, or at 32 when it joins, exactly the
        // word's right edge.
        x += width + LayoutTokenGap;
        previous = t;
        last_with_text = t;
    }
    BreakMarkHeight = old_break_height;
    return x + 2;
}

// Recognises joined tokens by position alone: one that starts exactly at the running end belongs
// to the run. With a word from 2 to 32, a comma 4 wide at 32 and the next word at 42, the answer
// is 36.
int GluedTokenEnd(const LineLayout* block, int index, int end)
{
    TokenCursor t{const_cast<LineLayout*>(block), index};
    for (t.advance(); t && t.x() == end; t.advance())
        end += t.width();
    return end;
}

int WrapLineLayout(LineLayout* layout, int width)
{
    if (!layout)
        return 0;
    // The list of an earlier wrap goes first, so a layout can be wrapped again for another width.
    if (layout->rowStarts)
        DLLIST::DeleteList(layout->rowStarts);
    layout->rowStarts = new PTRPOSLIST;
    if (layout->rowStarts) {
        const PtrPos first{layout, 0};
        DLLIST::Append(layout->rowStarts, &first);
    }
    int rows = 1;
    for (RowWalk walk(layout, width); walk; walk.next()) {
        if (!walk.startsRow())
            continue;
        ++rows;
        if (layout->rowStarts) {
            const PtrPos start{walk.token().block, walk.token().index};
            DLLIST::Append(layout->rowStarts, &start);
        }
    }
    // A single row keeps no list, so null row starts also stand for a wrapped layout of one row.
    if (rows == 1 && layout->rowStarts) {
        DLLIST::DeleteList(layout->rowStarts);
        layout->rowStarts = nullptr;
    }
    return rows;
}

LineLayout* FindTokenAtX(LineLayout* layout, int* index, int x, RECT* rect)
{
    for (TokenCursor t = FirstToken(layout); t; t.advance()) {
        // The gap after a token counts as part of it: a token ending at 32 is found up to x 37,
        // and 38 goes to the next.
        if (x != 0 && t.right() <= x - LayoutTokenGap)
            continue;
        if (index)
            *index = t.index;
        if (rect)
            *rect = RECT{t.x() - 2, 0, t.right() + 2, LayoutSettings.lineHeight};
        return t.block;
    }
    return nullptr;
}

LineLayout* FindTokenInRow(LineLayout* layout, int* index, int x, int row, int width, RECT* rect)
{
    if (row < 0 || !layout || layout->count == 0)
        return nullptr;
    for (RowWalk walk(layout, width); walk && walk.row() <= row; walk.next()) {
        if (walk.row() < row)
            continue;
        const TokenCursor& t = walk.token();
        // The token positions run on across rows, so x is moved into the layout: with origin 200,
        // x 10 becomes 210 and hits a token from 205 to 230, whose rectangle then runs from 3 to
        // 32.
        const int at = x + walk.origin();
        if (t.x() < at && at < t.right()) {
            if (index)
                *index = t.index;
            if (rect) {
                const int line = LayoutSettings.lineHeight;
                *rect = RECT{t.x() - walk.origin() - 2, row * line, t.right() - walk.origin() + 2,
                             (row + 1) * line};
            }
            return t.block;
        }
    }
    return nullptr;
}

void InvalidateLayoutRange(LineLayout* layout, HWND window, int top, int width, const WordRecord* rangeFrom,
                           const WordRecord* rangeTo)
{
    if (!layout || !rangeFrom)
        return;
    RangeRule range(rangeFrom, rangeTo);
    const int line_height = LayoutSettings.lineHeight;
    for (RowWalk walk(layout, width); walk; walk.next()) {
        if (!range.Holds(walk.token()))
            continue;
        const TokenCursor& t = walk.token();
        // The box is a thin strip around the row's bottom edge, where the underline goes, not the
        // whole row: with top 0 and height 20, row 1 gives 38 to 43.
        const int line = top + (walk.row() + 1) * line_height;
        const int left = t.x() - walk.origin();
        const RECT box{left - 2, line - 2, left + t.width() + 4, line + 3};
        InvalidateRect(window, &box, TRUE);
    }
}

int FindRangeRows(LineLayout* layout, int* firstRow, int width, const WordRecord* rangeFrom,
                  const WordRecord* rangeTo)
{
    // Set before any return, so the caller reads -1 whenever rangeFrom is not found.
    if (firstRow)
        *firstRow = -1;
    if (!layout || !rangeFrom)
        return -1;
    int first = -1;
    int rows = 0;
    for (RowWalk walk(layout, width); walk; walk.next()) {
        rows = walk.row() + 1;
        const void* item = walk.token().item();
        // rangeTo is looked for only after rangeFrom was met, so an earlier occurrence does not
        // end the range.
        if (first < 0) {
            if (item == rangeFrom) {
                first = walk.row();
                if (firstRow)
                    *firstRow = first;
            }
        } else if (rangeTo && item == rangeTo) {
            return walk.row();
        }
    }
    // Without rangeTo the range runs to the end, and the answer is one past the last row, such as
    // 3 for rows 0 to 2.
    return first < 0 ? -1 : rows;
}
