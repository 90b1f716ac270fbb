// line_layout_paint.cpp: painting a measured line layout: each token's box
// with its background (highlight colour, speaker colour, pale background or
// yellow underlay), the range underline, the text in its colour, font and
// placement, and the marks drawn around it. Boxes are open on the right: the
// next token (or the end of the row) closes them, so a box spans its tokens.
#include "corpus/word_record.h"
#include "platform/gdi.h"
#include "querywin/line_layout.h"
#include "querywin/line_layout_fonts.h"
#include "querywin/line_layout_walk.h"
#include "shell/draw_resources.h"
#include "shell/symbol_text.h"

#include <algorithm>
#include <climits>

// Indexed by what TokenTextColour makes of a token's flags, so that result must stay within 0 to
// 7.
const COLORREF TokenTextColours[8] = {RGB(0, 0, 0),   RGB(128, 129, 128), RGB(0, 0, 255), RGB(0, 128, 128),
                                      RGB(0, 0, 128), RGB(0, 96, 0),      RGB(255, 0, 0), RGB(128, 0, 0)};

// Entry 0 belongs to speaker 1, since PaintLineLayout reads SpeakerColours[speaker - 1] and takes
// speaker 0 as having no colour. Inserting an entry shifts the colours of the speakers after it.
const COLORREF SpeakerColours[SpeakerColourCount] = {
    RGB(255, 255, 255), RGB(255, 255, 247), RGB(206, 255, 255), RGB(210, 255, 210),
    RGB(240, 255, 255), RGB(215, 255, 153), RGB(237, 239, 197), RGB(234, 255, 234),
    RGB(243, 224, 243), RGB(187, 242, 234), RGB(158, 252, 217)};

namespace {

// The drawing of each mark bit (DrawEdgeMask bits) and its pen.
constexpr int kMarkMasks[8] = {15, 15, 1, 2, 2, 2, 64, 16};
// The four sides hold the low bits, so 15 in kMarkMasks is a whole box, and clearing EdgeLeft or
// EdgeRight leaves that side open.
enum EdgeBits {
    EdgeTop = 1,
    EdgeBottom = 2,
    EdgeLeft = 4,
    EdgeRight = 8,
    EdgeSlash = 16,
    EdgeBackslash = 32,
    EdgeMiddle = 64,
    EdgeCentre = 128
};
// Entry n here and in kMarkMasks belong to the same mark bit, so the tables are changed together.
// Bits 3, 4 and 5 draw the same bottom line and differ only in colour.
constexpr COLORREF kMarkColours[8] = {RGB(0, 0, 0),   RGB(255, 0, 0), RGB(0, 0, 0),   RGB(0, 0, 0),
                                      RGB(255, 0, 0), RGB(0, 0, 128), RGB(255, 0, 0), RGB(255, 0, 0)};
constexpr COLORREF kUnderlay = RGB(255, 255, 0);
constexpr int kSpeakerPatternBase = 18; // bitmap n + 18: speaker background n on palette displays
constexpr std::uint32_t kFocusWord = 0x100;

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void draw_edge_mask(HDC dc, int mask, int left, int top, int right, int bottom)
{
    const int centre = (left + right) / 2;
    const int h = bottom - top;
    if (mask & EdgeTop)
        line(dc, left, top, right, top);
    if (mask & EdgeBottom)
        line(dc, left, bottom, right, bottom);
    // LineTo leaves out its end point, so the upright sides run to bottom + 1 to include the
    // corner pixel.
    if (mask & EdgeLeft)
        line(dc, left, top, left, bottom + 1);
    if (mask & EdgeRight)
        line(dc, right, top, right, bottom + 1);
    // A diagonal reaches h pixels to either side of the centre, cut to the box. A box from x 10 to
    // 110 and 20 high is crossed from x 80 down to x 40; one from 10 to 30 is crossed corner to
    // corner.
    if (mask & EdgeSlash)
        line(dc, std::min(centre + h, right), top, std::max(centre - h, left), bottom);
    if (mask & EdgeBackslash)
        line(dc, std::max(centre - h, left), top, std::min(centre + h, right), bottom);
    if (mask & EdgeMiddle)
        line(dc, left, (top + bottom) / 2, right, (top + bottom) / 2);
    if (mask & EdgeCentre)
        line(dc, centre, top, centre, bottom);
}

// The pens and brushes of one painting pass, made when first needed.
class PaintTools {
public:
    PaintTools(HDC dc, int originX) : dc_(dc), originX_(originX), oldPen_(GetCurrentObject(dc, OBJ_PEN)) {}
    ~PaintTools()
    {
        // A pen must not be deleted while it is selected into a DC, so the pen found there at the
        // start goes back first.
        SelectObject(dc_, oldPen_);
        for (HPEN pen : pens_)
            if (pen)
                DeleteObject(pen);
        for (int i = 0; i < brushCount_; ++i)
            DeleteObject(brushes_[i].brush);
        if (selection_)
            DeleteObject(selection_);
    }
    PaintTools(const PaintTools&) = delete;
    PaintTools& operator=(const PaintTools&) = delete;

    // Reuses the pen of this colour or fills the first empty slot; with all six in use the last
    // slot is given to the new colour. The marks need only four colours: the three in kMarkColours
    // and the inverted red.
    void SelectPen(COLORREF colour)
    {
        int slot = -1;
        for (int i = 0; i < kPens; ++i)
            if (pens_[i] && penColours_[i] == colour)
                slot = i;
            else if (!pens_[i] && slot < 0)
                slot = i;
        if (slot < 0)
            slot = kPens - 1;
        if (!pens_[slot] || penColours_[slot] != colour) {
            // The pen about to be replaced may be the selected one, so it is taken out of the DC
            // before DeleteObject.
            SelectObject(dc_, oldPen_);
            if (pens_[slot])
                DeleteObject(pens_[slot]);
            pens_[slot] = CreatePen(PS_SOLID, 1, colour);
            penColours_[slot] = colour;
        }
        SelectObject(dc_, pens_[slot]);
    }

    // A brush of the colour, aligned to the layout's origin (a pattern of
    // the bitmap on palette displays, when one is named).
    HBRUSH Brush(COLORREF colour, int bitmapId)
    {
        for (int i = 0; i < brushCount_; ++i)
            if (brushes_[i].colour == colour && brushes_[i].bitmap == bitmapId)
                return brushes_[i].brush;
        HBRUSH brush = CreateColourBrush(colour, dc_, originX_, 0, false, bitmapId);
        // When the cache is full the oldest brush goes: entries 1 to 11 move down to 0 to 10 and
        // the new one takes 11. A later call can therefore delete a handle returned earlier, so
        // callers fill with it at once and do not keep it.
        if (brushCount_ == kBrushes) {
            DeleteObject(brushes_[0].brush);
            std::copy(brushes_ + 1, brushes_ + kBrushes, brushes_);
            --brushCount_;
        }
        brushes_[brushCount_++] = {colour, bitmapId, brush};
        return brush;
    }

    HBRUSH Selection()
    {
        // The shared brush is handed out as it is and stays undeleted; the destructor deletes only
        // selection_, the one made here.
        if (SelectionBrush)
            return SelectionBrush;
        if (!selection_)
            selection_ = CreateSolidBrush(SelectionColour);
        return selection_;
    }

private:
    static constexpr int kPens = 6;
    static constexpr int kBrushes = 12;
    struct CachedBrush {
        COLORREF colour;
        int bitmap;
        HBRUSH brush;
    };
    HDC dc_;
    int originX_;
    HGDIOBJ oldPen_;
    HPEN pens_[kPens] = {};
    COLORREF penColours_[kPens] = {};
    CachedBrush brushes_[kBrushes] = {};
    int brushCount_ = 0;
    HBRUSH selection_ = nullptr;
};

// Draws the marks of a token over its edge rectangle: boxes (bits 0 and 1)
// without their right side, and without their left side where the token
// before carries the same box; the left edge closes the boxes of the token
// before that this one lacks.
void draw_token_edges(HDC dc, PaintTools& tools, int marks, int previousBoxes, bool invert, int left, int top,
                      int right, int bottom)
{
    // With previousBoxes 1 and marks 0 this draws a black line at `left`. With marks 1 as well it
    // draws nothing, and both tokens lie in one box.
    for (int bit = 0; bit < 2; ++bit)
        if ((previousBoxes & (1 << bit)) && !(marks & (1 << bit))) {
            tools.SelectPen(kMarkColours[bit]);
            draw_edge_mask(dc, EdgeLeft, left, top, right, bottom);
        }
    for (int bit = 0; bit < 8; ++bit) {
        if (!(marks & (1 << bit)))
            continue;
        int mask = kMarkMasks[bit];
        if (bit < 2) {
            mask &= ~EdgeRight;
            if (previousBoxes & (1 << bit))
                mask &= ~EdgeLeft;
        }
        COLORREF colour = kMarkColours[bit];
        // Only the lines that cross the text, bits 6 and 7, follow the inverted text: their red
        // becomes RGB(0, 255, 255).
        if (invert && bit >= 6)
            colour ^= 0xFFFFFF;
        tools.SelectPen(colour);
        draw_edge_mask(dc, mask, left, top, right, bottom);
    }
}

// Closes the open boxes at a row's or the layout's last box.
void close_boxes(HDC dc, PaintTools& tools, int boxes, int right, int top, int bottom)
{
    // Passing no marks makes draw_token_edges draw the closing sides alone. They fall at right -
    // 1, the same column where a following token would have drawn them.
    draw_token_edges(dc, tools, 0, boxes & 3, false, right - 1, top + 1, right, bottom - 1);
}

} // namespace

// When wrapped, a negative `row` paints the whole layout downwards from `top`, while a row number
// paints that row alone, at `top` itself. Without a rangeFrom nothing is underlined.
void PaintLineLayout(LineLayout* layout, HDC dc, int originX, int clipWidth, int startX, int top,
                     int baseline, int wrapWidth, bool wrapped, int row, const WordRecord* rangeFrom,
                     const WordRecord* rangeTo)
{
    if (!layout || layout->count == 0)
        return;
    const int line_height = LayoutSettings.lineHeight;
    // Brings the layout position startX to originX: with originX 40 and startX 100, a token at x
    // 130 is drawn at 70.
    const int shift = originX - startX;
    const int saved_break_height = BreakMarkHeight;
    const int saved_break_top = BreakMarkTop;
    BreakMarkHeight = line_height;
    BreakMarkTop = top;
    const UINT saved_align = GetTextAlign(dc);
    const COLORREF saved_colour = GetTextColor(dc);
    RECT clip{};
    // An empty or failed clip box turns the skipping of rows by height off, so nothing is left out
    // on the strength of a rectangle that says nothing.
    const bool clipped = GetClipBox(dc, &clip) != NULLREGION && !IsRectEmpty(&clip);

    TokenFonts fonts(dc);
    PaintTools tools(dc, originX);
    RangeRule range(rangeFrom, rangeTo);

    // Unwrapped painting starts at the first token that reaches startX.
    TokenCursor first = FirstToken(layout);
    if (!wrapped && startX != 0) {
        int index = 0;
        LineLayout* block = FindTokenAtX(layout, &index, startX, nullptr);
        if (!block)
            return;
        first = TokenCursor{block, index};
    }

    bool painting = !wrapped || row <= 0;
    bool started = false;
    int box_right = 0;
    int previous_marks = 0;
    int row_top = top;
    // Unwrapped, the width is so large that the walk stays in row 0 with origin 0, and the same
    // position arithmetic serves both cases.
    for (RowWalk walk(layout, wrapped ? wrapWidth : INT_MAX / 2); walk; walk.next()) {
        const TokenCursor& t = walk.token();
        if (!started) {
            if (t.block != first.block || t.index != first.index) {
                // Tokens left of the start are still shown to the range rule. If the range began
                // at one of them and it were not asked, the visible words would lose their
                // underline.
                range.Holds(t);
                continue;
            }
            started = true;
            box_right = t.x() - walk.origin() + shift - 2;
        }
        if (!wrapped && t.x() > clipWidth + startX)
            break;
        if (wrapped && walk.startsRow()) {
            // This must come before row_top and box_right change, as the open box belongs to the
            // row just finished.
            if (painting && previous_marks & 3)
                close_boxes(dc, tools, previous_marks, box_right, row_top, row_top + line_height);
            if (row >= 0 && walk.row() > row)
                break;
            painting = row < 0 || walk.row() == row;
            // With top 100 and a line height of 20, row 2 is painted at 140. For a single row
            // row_top keeps the value of `top`.
            if (row < 0)
                row_top = top + walk.row() * line_height;
            box_right = t.x() - walk.origin() + shift - 2;
            previous_marks = 0;
            BreakMarkTop = row_top;
        }
        // Asked before the skips below, because the rule follows the range from token to token and
        // would miss its first or last word.
        const bool underlined = range.Holds(t);
        if (!painting || !t.text())
            continue;
        const int bottom = row_top + line_height;
        // The range bar reaches 3 pixels below the row, so a row counts as above the clip only
        // when that part is above it too.
        if (clipped && (bottom + 3 <= clip.top || row_top >= clip.bottom))
            continue;

        const int x = t.x() - walk.origin() + shift;
        // A box begins where the one before ended, which leaves no gap between backgrounds. With
        // shift 0, a first token at x 0 and 30 wide has the box -2 to 34, and the next box starts
        // at 34.
        const RECT box{box_right, row_top, x + t.width() + 4, bottom};
        const std::uint8_t flags = t.flags();
        const int placement = t.placement();
        COLORREF text_colour = TokenTextColours[TokenTextColour(flags)];
        bool invert = false;
        const auto* word = t.isWord() ? static_cast<const WordRecord*>(t.item()) : nullptr;
        // A word's own colour wins over the pale background and the speaker colour; just one of
        // the three is painted.
        if (word && word->colour != 0) {
            RefreshColourBrush(&LayoutSettings.colourBrush, &LayoutSettings.brushColour, word->colour, dc,
                               originX, 0);
            const RECT fill{box.left, box.top + 1, box.right, box.bottom};
            FillRect(dc, &fill, LayoutSettings.colourBrush);
            if (word->flags & kFocusWord) {
                text_colour ^= 0xFFFFFF;
                invert = true;
            }
        } else if (const int background = TokenBackground(flags); background == 0) {
            const int speaker = placement >> token_place::SpeakerShift;
            // Speaker numbers outside the table get no fill. Speaker 1 has no pattern bitmap;
            // speaker 2 names bitmap 18 + 2 = 20.
            if (LayoutSettings.speakerBackgrounds && speaker > 0 && speaker < SpeakerColourCount + 1) {
                const RECT fill{box.left, box.top, box.right, wrapped ? box.bottom - 1 : box.bottom};
                FillRect(dc, &fill,
                         tools.Brush(SpeakerColours[speaker - 1],
                                     speaker > 1 ? kSpeakerPatternBase + speaker : 0));
            }
        } else {
            const RECT fill{box.left, box.top + 1, box.right, box.bottom - 1};
            FillRect(dc, &fill, tools.Brush(PaleBackgrounds[background], 0));
        }
        if (placement & token_place::Underlay) {
            // Painted after the background and before the text, from the baseline down. It starts
            // at x when the text begins left of its box.
            const RECT fill{std::min(static_cast<int>(box.left), x), row_top + baseline, box.right,
                            box.bottom - 1};
            FillRect(dc, &fill, tools.Brush(kUnderlay, 0));
        }
        if (underlined) {
            const RECT bar{box.left, box.bottom - 2, box.right, box.bottom + 3};
            FillRect(dc, &bar, tools.Selection());
        }

        FontTableEntry* entry = fonts.Select(t.fontStyle(), placement);
        SetTextColor(dc, text_colour);
        int y = row_top + baseline;
        UINT align = TA_BASELINE;
        // Bottom keeps the baseline alignment but puts the baseline on the row's last pixel line;
        // Top hangs the text from row_top.
        switch (placement & 3) {
            case token_place::Top:
                y = row_top;
                align = TA_TOP;
                break;
            case token_place::Bottom: y = bottom - 1; break;
            default: break;
        }
        SetTextAlign(dc, align | TA_LEFT);
        DrawSymbolText(dc, entry, x, y, t.text(), t.length(), false);

        // Drawn after the fills and the text, which would otherwise cover the lines. The left edge
        // is box.left - 1, inside the previous box, so that a closing side and a new left side
        // share one column.
        draw_token_edges(dc, tools, t.mark(), previous_marks & 3, invert, box.left - 1, box.top + 1,
                         box.right, box.bottom - 1);
        box_right = box.right;
        previous_marks = t.mark();
    }
    if (painting && previous_marks & 3)
        close_boxes(dc, tools, previous_marks, box_right, row_top, row_top + line_height);

    SetTextAlign(dc, saved_align);
    SetTextColor(dc, saved_colour);
    BreakMarkHeight = saved_break_height;
    BreakMarkTop = saved_break_top;
}
