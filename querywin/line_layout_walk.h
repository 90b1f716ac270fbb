// line_layout_walk.h: walking the tokens of a measured line layout across
// its blocks, and row by row as wrapping at a width cuts them. Wrapping,
// painting, hit testing and the range walks all cut rows here, so a token
// lies in the same row for each of them.
#pragma once

#include "querywin/line_layout.h"

struct WordRecord;

// One token of a layout: its block and index; no block past the end.
struct TokenCursor {
    LineLayout* block = nullptr;
    int index = 0;

    explicit operator bool() const { return block != nullptr; }
    int x() const { return block->xs[index]; }
    int width() const { return block->widths[index]; }
    int right() const { return x() + width(); }
    const char* text() const { return block->texts[index]; }
    int length() const { return block->lengths[index]; }
    const void* item() const { return block->items[index]; }
    std::uint8_t fontStyle() const { return block->fontStyles[index]; }
    std::uint8_t mark() const { return block->marks[index]; }
    std::uint8_t placement() const { return block->placements[index]; }
    std::uint8_t flags() const { return block->flags[index]; }
    bool isWord() const { return item() && !(fontStyle() & token_font::NotWord); }

    // The next token, across blocks (blocks without tokens passed over).
    void advance()
    {
        if (++index < block->count)
            return;
        index = 0;
        do
            block = block->next;
        while (block && block->count == 0);
    }
};

// The first token of the layout; none when it has none.
inline TokenCursor FirstToken(LineLayout* layout)
{
    TokenCursor c{layout, 0};
    while (c.block && c.block->count == 0)
        c.block = c.block->next;
    return c;
}

// Rows as WrapLineLayout cuts them at `width`: the first row ends where a
// token's joined run would pass `width`; a later row starts at such a token,
// its origin 2 pixels before the token and its end `width` - 4 past it. The
// first token of a row and a token joined to the one before it never start a
// row, so a word keeps its punctuation and a run wider than the row stays one
// row rather than leaving an empty one.
class RowWalk {
public:
    RowWalk(LineLayout* layout, int width) : width_(width), limit_(width), at_(FirstToken(layout)) {}

    explicit operator bool() const { return static_cast<bool>(at_); }
    const TokenCursor& token() const { return at_; }
    int row() const { return row_; }
    int origin() const { return origin_; } // the row's x in layout coordinates
    int limit() const { return limit_; }
    bool startsRow() const { return starts_; } // the first token of a row after the first

    // Moves to the next token, starting a new row there when it does not fit.
    void next()
    {
        const int previous_end = at_.right();
        at_.advance();
        starts_ = false;
        if (!at_)
            return;
        if (at_.x() != previous_end && GluedTokenEnd(at_.block, at_.index, at_.right()) > limit_) {
            ++row_;
            origin_ = at_.x() - 2;
            limit_ = at_.x() + width_ - 4;
            starts_ = true;
        }
    }

private:
    int width_;
    int limit_;
    TokenCursor at_;
    int row_ = 0;
    int origin_ = 0;
    bool starts_ = false;
};

// The word range of painting and invalidating: among the tokens that carry
// an item, those from the one of `from` up to (not including) the one of
// `to`, or to the end when `to` is not met. Asked token by token, in order.
class RangeRule {
public:
    RangeRule(const WordRecord* from, const WordRecord* to) : from_(from), to_(to) {}
    bool Holds(const TokenCursor& t)
    {
        const void* item = t.item();
        if (!from_ || !item || done_)
            return false;
        if (!inside_) {
            inside_ = item == from_;
            return inside_;
        }
        if (item == to_) {
            inside_ = false;
            done_ = true;
        }
        return inside_;
    }

private:
    const void* from_;
    const void* to_;
    bool inside_ = false;
    bool done_ = false;
};
