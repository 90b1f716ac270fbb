// make_art.cpp: the program's pictures, drawn in code so that every one of
// them can be remade the same way: the bitmaps (patterns, face strips, the
// busy sprites and magnifier, the strips of the result rows and the map),
// the icons (32 x 32 with transparency) and the cursors (32 x 32 with their
// hot spots). Monochrome bitmaps are written as 1-bit PNG files, which the
// platform loads as monochrome bitmaps.
//
//   make_art FOLDER        writes FOLDER/*.png and prints the resource
//                          script lines that name them
#include "art_canvas.h"
#include "bar_art.h"
#include "caption_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace art;

// ---- small pictograms, drawn into a square of side s at (x, y) ----

using Pictogram = std::function<void(Canvas&, int x, int y, int s, Colour ink)>;

// At s = 20 the boxes are 4 pixels wide: the root covers columns 8 to 11 in rows 1 to 4, the
// leaves start at columns 1, 8 and 15 in rows 15 to 18. The lines run from just under the root to
// the top edge of the leaves.
void draw_tree(Canvas& c, int x, int y, int s, Colour ink)
{
    const int b = std::max(2, s / 5);
    c.rect(x + s / 2 - b / 2, y + 1, x + s / 2 - b / 2 + b, y + 1 + b, ink);
    c.line(x + s / 2, y + 1 + b, x + b / 2 + 1, y + s - b - 1, ink);
    c.line(x + s / 2, y + 1 + b, x + s - b / 2 - 2, y + s - b - 1, ink);
    c.line(x + s / 2, y + 1 + b, x + s / 2, y + s - b - 1, ink);
    c.rect(x + 1, y + s - b - 1, x + 1 + b, y + s - 1, ink);
    c.rect(x + s / 2 - b / 2, y + s - b - 1, x + s / 2 - b / 2 + b, y + s - 1, ink);
    c.rect(x + s - b - 1, y + s - b - 1, x + s - 1, y + s - 1, ink);
}
// Here r is the whole width of the lens, not its radius. The handle starts at 0.85 of it, which at
// s = 20 is (10, 10), while the ring's outer edge crosses the diagonal near 11.6, so that the two
// strokes overlap and join.
void draw_magnifier(Canvas& c, int x, int y, int s, Colour ink)
{
    const double r = s * 0.62;
    c.ellipse(x + 1, y + 1, x + 1 + r, y + 1 + r, ink, std::max(1.0, s / 10.0));
    c.line(static_cast<int>(x + r * 0.85), static_cast<int>(y + r * 0.85), x + s - 2, y + s - 2, ink,
           std::max(2, s / 7));
}
// The text lines are at least two rows apart, so that a white row stays between them even in a
// small square. At s = 14 they fall on rows 3, 5, 7, 9 and 11, all inside the frame.
void draw_document(Canvas& c, int x, int y, int s, Colour ink)
{
    const int l = x + s / 6, r = x + s - s / 6;
    c.rect(l, y + 1, r, y + s - 1, kWhite);
    c.frame(l, y + 1, r, y + s - 1, ink);
    for (int ly = y + s / 4; ly < y + s - s / 5; ly += std::max(2, s / 6))
        c.rect(l + 2, ly, r - 2, ly + 1, ink);
}
// The top band is solid ink and stands for a heading row. At s = 14 it is two rows high, the inner
// column rules fall on columns 5 and 9, and the row rules on rows 6, 8 and 10.
void draw_grid(Canvas& c, int x, int y, int s, Colour ink)
{
    c.rect(x + 1, y + 2, x + s - 1, y + s - 2, kWhite);
    c.frame(x + 1, y + 2, x + s - 1, y + s - 2, ink);
    c.rect(x + 1, y + 2, x + s - 1, y + 2 + std::max(2, s / 6), ink);
    for (int k = 1; k < 3; ++k)
        c.rect(x + 1 + k * (s - 2) / 3, y + 2, x + 2 + k * (s - 2) / 3, y + s - 2, ink);
    for (int ly = y + 2 + s / 3; ly < y + s - 3; ly += std::max(2, s / 5))
        c.rect(x + 1, ly, x + s - 1, ly + 1, ink);
}
// The shaft lies between 0.38 and 0.62 of the height and the head begins at 0.55 of the width. The
// points go once round the outline, so a new corner has to be put in at its place in that order.
void draw_arrow_right(Canvas& c, int x, int y, int s, Colour ink)
{
    c.polygon({{x + 1.0, y + s * 0.38},
               {x + s * 0.55, y + s * 0.38},
               {x + s * 0.55, y + s * 0.15},
               {x + s - 1.0, y + s * 0.5},
               {x + s * 0.55, y + s * 0.85},
               {x + s * 0.55, y + s * 0.62},
               {x + 1.0, y + s * 0.62}},
              ink);
}
// The mirror image of draw_arrow_right: the head begins at 0.45 instead of 0.55 and the ends
// change sides. Change both together to keep them a pair.
void draw_arrow_left(Canvas& c, int x, int y, int s, Colour ink)
{
    c.polygon({{x + s - 1.0, y + s * 0.38},
               {x + s * 0.45, y + s * 0.38},
               {x + s * 0.45, y + s * 0.15},
               {x + 1.0, y + s * 0.5},
               {x + s * 0.45, y + s * 0.85},
               {x + s * 0.45, y + s * 0.62},
               {x + s - 1.0, y + s * 0.62}},
              ink);
}
// Two frames, one inside the other, make a border two pixels thick. The box leaves a quarter of
// the square free above and below; at s = 20 it covers rows 5 to 14.
void draw_node(Canvas& c, int x, int y, int s, Colour ink)
{
    c.rect(x + 2, y + s / 4, x + s - 2, y + s - s / 4, kWhite);
    c.frame(x + 2, y + s / 4, x + s - 2, y + s - s / 4, ink);
    c.frame(x + 3, y + s / 4 + 1, x + s - 3, y + s - s / 4 - 1, ink);
}
void draw_speaker(Canvas& c, int x, int y, int s, Colour ink)
{
    c.rect(x + 2, y + s * 3 / 8, x + s / 3, y + s * 5 / 8, ink);
    c.polygon({{x + s / 3.0, y + s * 0.375},
               {x + s * 0.6, y + 2.0},
               {x + s * 0.6, y + s - 2.0},
               {x + s / 3.0, y + s * 0.625}},
              ink);
    c.ellipse(x + s * 0.5, y + s * 0.25, x + s - 1.0, y + s * 0.75, ink, 1.2);
    // Only the right part of the ring is wanted, as a sound wave, so its left part is cut out with
    // a clear strip. The strip runs from 0.5 to 0.7 of the width and so also takes the end of the
    // cone, which reaches 0.6; the cone must therefore be drawn again after it.
    c.rect(x + static_cast<int>(s * 0.5), y, x + static_cast<int>(s * 0.7), y + s, kClear);
    c.polygon({{x + s / 3.0, y + s * 0.375},
               {x + s * 0.6, y + 2.0},
               {x + s * 0.6, y + s - 2.0},
               {x + s / 3.0, y + s * 0.625}},
              ink);
}
void draw_question(Canvas& c, int x, int y, int s, Colour ink)
{
    const int t = std::max(2, s / 7);
    c.ellipse(x + s * 0.25, y + 1.0, x + s * 0.75, y + s * 0.55, ink, t);
    // Cutting the lower left quarter out of the ring leaves the hook of the question mark. This
    // has to come before the stem and the dot, which are drawn below it around the middle column.
    c.rect(x + s / 4, y + s / 4, x + s / 2, y + s / 2, kClear);
    c.rect(x + s / 2 - t / 2, y + s / 2, x + s / 2 - t / 2 + t, y + s * 3 / 4, ink);
    c.rect(x + s / 2 - t / 2, y + s - t - 1, x + s / 2 - t / 2 + t, y + s - 1, ink);
}
void draw_disk(Canvas& c, int x, int y, int s, Colour ink)
{
    c.rect(x + 2, y + 2, x + s - 2, y + s - 2, ink);
    c.rect(x + s / 4, y + 2, x + s - s / 4, y + s * 2 / 5, kWhite);
    c.rect(x + s / 3, y + s * 3 / 5, x + s - s / 3, y + s - 3, kLight);
}
// The white bar is at least two rows high, because half its height never drops below one. At s =
// 20 it covers rows 8 to 11 and columns 5 to 14.
void draw_stop(Canvas& c, int x, int y, int s, Colour ink)
{
    c.ellipse(x + 1, y + 1, x + s - 1, y + s - 1, ink);
    c.rect(x + s / 4, y + s / 2 - std::max(1, s / 10), x + s - s / 4, y + s / 2 + std::max(1, s / 10),
           kWhite);
}
void draw_play(Canvas& c, int x, int y, int s, Colour ink)
{
    c.polygon({{x + s * 0.25, y + s * 0.15}, {x + s * 0.85, y + s * 0.5}, {x + s * 0.25, y + s * 0.85}}, ink);
}
void draw_letter_a(Canvas& c, int x, int y, int s, Colour ink)
{
    const int t = std::max(1, s / 8);
    c.line(x + 2, y + s - 2, x + s / 2, y + 2, ink, t);
    c.line(x + s / 2, y + 2, x + s - 3, y + s - 2, ink, t);
    c.line(x + s / 3, y + s * 2 / 3, x + s - s / 3, y + s * 2 / 3, ink, t);
}
void draw_pencil(Canvas& c, int x, int y, int s, Colour ink)
{
    const int t = std::max(2, s / 5);
    c.line(x + 3, y + s - 4, x + s - 3, y + 3, ink, t);
    // The tip is black whatever the ink, and its size is fixed in pixels instead of growing with
    // s. It is drawn after the shaft so that it covers the shaft's lower end.
    c.polygon({{x + 1.0, y + s - 1.0}, {x + 2.0, y + s - 6.0}, {x + 6.0, y + s - 2.0}}, kBlack);
}
// The far edge is taken as near edge plus t, not as middle plus t / 2, so that both strokes keep
// the full thickness when t is odd. At s = 16, t is 3 and the strokes cover rows and columns 7 to
// 9.
void draw_plus(Canvas& c, int x, int y, int s, Colour ink)
{
    const int t = std::max(2, s / 5);
    c.rect(x + 2, y + s / 2 - t / 2, x + s - 2, y + s / 2 - t / 2 + t, ink);
    c.rect(x + s / 2 - t / 2, y + 2, x + s / 2 - t / 2 + t, y + s - 2, ink);
}
void draw_cross(Canvas& c, int x, int y, int s, Colour ink)
{
    const int t = std::max(2, s / 6);
    c.line(x + 3, y + 3, x + s - 4, y + s - 4, ink, t);
    c.line(x + s - 4, y + 3, x + 3, y + s - 4, ink, t);
}
// Four columns of rising height on a common foot at s - 2, with gaps as wide as the columns. At s
// = 20 they are 2 wide, start at columns 3, 7, 11 and 15, and are 4, 8, 12 and 16 high. At s = 14
// the heights are rounded down to 2, 5, 7 and 10.
void draw_bars(Canvas& c, int x, int y, int s, Colour ink)
{
    const int n = 4, bw = std::max(1, (s - 4) / (2 * n));
    for (int i = 0; i < n; ++i) {
        const int hgt = (s - 4) * (i + 1) / n;
        c.rect(x + 2 + i * 2 * bw + bw / 2, y + s - 2 - hgt, x + 2 + i * 2 * bw + bw / 2 + bw, y + s - 2,
               ink);
    }
}

// Two open angle brackets facing away from each other, as around a mark-up tag. The points are at
// half the height, the open ends at two and three fifths of the width.
void draw_tags(Canvas& c, int x, int y, int s, Colour ink)
{
    const int t = std::max(2, s / 8);
    c.line(x + s * 2 / 5, y + 2, x + 2, y + s / 2, ink, t);
    c.line(x + 2, y + s / 2, x + s * 2 / 5, y + s - 3, ink, t);
    c.line(x + s * 3 / 5, y + 2, x + s - 3, y + s / 2, ink, t);
    c.line(x + s - 3, y + s / 2, x + s * 3 / 5, y + s - 3, ink, t);
}
void draw_dice(Canvas& c, int x, int y, int s, Colour ink)
{
    c.rect(x + 1, y + 1, x + s - 1, y + s - 1, kWhite);
    c.frame(x + 1, y + 1, x + s - 1, y + s - 1, ink);
    // The radius of a pip does not fall below 1.5, so that pips stay visible as dots in small
    // squares; at s = 20 it is about 2.2.
    const double r = std::max(1.5, s / 9.0);
    for (auto [fx, fy] : {std::pair{0.3, 0.3}, {0.7, 0.3}, {0.5, 0.5}, {0.3, 0.7}, {0.7, 0.7}})
        c.ellipse(x + s * fx - r, y + s * fy - r, x + s * fx + r, y + s * fy + r, ink);
}
void draw_tick(Canvas& c, int x, int y, int s, Colour ink)
{
    const int t = std::max(2, s / 6);
    c.line(x + 2, y + s / 2, x + s * 2 / 5, y + s - 3, ink, t);
    c.line(x + s * 2 / 5, y + s - 3, x + s - 2, y + 2, ink, t);
}
// The bar runs from lower left to upper right. Its ends are set in by a quarter of the side, which
// brings them onto the ring: at s = 14 it goes from (3, 10) to (10, 3).
void draw_no(Canvas& c, int x, int y, int s, Colour ink)
{
    c.ellipse(x + 1, y + 1, x + s - 1, y + s - 1, ink, std::max(1.5, s / 7.0));
    c.line(x + s / 4, y + s - s / 4 - 1, x + s - s / 4 - 1, y + s / 4, ink, std::max(2, s / 7));
}
// The corners are cut at 0.3 of the side, close to the 0.293 of a regular octagon, so that the
// eight edges look equally long.
void draw_octagon(Canvas& c, int x, int y, int s, Colour ink)
{
    const double a = s * 0.3;
    c.polygon({{x + a, y + 0.5},
               {x + s - a, y + 0.5},
               {x + s - 0.5, y + a},
               {x + s - 0.5, y + s - a},
               {x + s - a, y + s - 0.5},
               {x + a, y + s - 0.5},
               {x + 0.5, y + s - a},
               {x + 0.5, y + a}},
              ink);
    c.rect(x + s / 4, y + s / 2 - std::max(1, s / 10), x + s - s / 4, y + s / 2 + std::max(1, s / 10),
           kWhite);
}

// The order counts: the icon strips 6010 and 6012 choose by position and start again from the
// front after the last entry. With 17 entries, cell 17 shows the tree again and cell 28, the first
// of the second row, shows entry 11, draw_play. Inserting or moving an entry changes those strips.
const Pictogram kPictograms[] = {
    draw_tree,     draw_magnifier, draw_document, draw_grid,  draw_arrow_right, draw_arrow_left,
    draw_node,     draw_speaker,   draw_question, draw_disk,  draw_stop,        draw_play,
    draw_letter_a, draw_pencil,    draw_plus,     draw_cross, draw_bars};
constexpr int kPictogramCount = static_cast<int>(sizeof kPictograms / sizeof kPictograms[0]);

// ---- cursors ----

void double_arrow_h(Canvas& c, int cx, int cy, int half)
{
    // The shaft ends inside both heads, so no gap shows. The tips lie at cx - half and cx + half +
    // 1, the outer edges of the end pixels, which makes the arrow even about the middle of pixel
    // cx. With cx = 15 and half = 13 it covers columns 2 to 28.
    c.rect(cx - half + 3, cy - 1, cx + half - 3, cy + 2, kBlack);
    c.polygon({{cx - half + 0.0, cy + 0.5}, {cx - half + 5.0, cy - 4.5}, {cx - half + 5.0, cy + 5.5}},
              kBlack);
    c.polygon({{cx + half + 1.0, cy + 0.5}, {cx + half - 4.0, cy - 4.5}, {cx + half - 4.0, cy + 5.5}},
              kBlack);
}
// double_arrow_h with the axes exchanged. Given the same centre and half, the two make an even
// four-way cross, as cursors 103 and 104 need.
void double_arrow_v(Canvas& c, int cx, int cy, int half)
{
    c.rect(cx - 1, cy - half + 3, cx + 2, cy + half - 3, kBlack);
    c.polygon({{cx + 0.5, cy - half + 0.0}, {cx - 4.5, cy - half + 5.0}, {cx + 5.5, cy - half + 5.0}},
              kBlack);
    c.polygon({{cx + 0.5, cy + half + 1.0}, {cx - 4.5, cy + half - 4.0}, {cx + 5.5, cy + half - 4.0}},
              kBlack);
}
// The caller must give eight strings of at least eight characters, since nothing checks their
// length. A "#" takes the first colour and every other character the second.
Canvas pattern8(const char* rows[8], Colour on, Colour off)
{
    Canvas c(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            c.set(x, y, rows[y][x] == '#' ? on : off);
    return c;
}

// Draws each bitmap on a canvas of its own and hands it to out with its resource number. Most
// blocks stand alone, but some pictures share measures: 6004 and 6005 meet at one colour, and 6008
// and 6009 use the same cells of 13 pixels.
void make_bitmaps(Output& out)
{
    // 10: the dialogs' ground, a quiet steel-grey weave on which the
    // light-grey panels and buttons of the own controls stand out.
    {
        Canvas c(8, 8, rgb(172, 176, 182));
        // Both tests repeat after eight pixels each way, so that the tile joins itself without a
        // seam. They cannot both hold for one pixel: the dark one needs an even x + y, the light
        // one an odd x + y. In row 0, columns 0 and 4 are dark and column 1 is light.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x + y) % 4 == 0)
                    c.set(x, y, rgb(162, 166, 173));
                else if ((x + 3 * y) % 8 == 1)
                    c.set(x, y, rgb(180, 184, 190));
        out.bitmap(10, c);
    }
    const char* dots[8] = {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
                           "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"};
    out.bitmap(11, pattern8(dots, kBlack, kWhite), true); // focus dots
    out.bitmap(13, pattern8(dots, kBlack, kWhite), true); // disabled veil
    out.bitmap(14, pattern8(dots, kBlack, kWhite), true); // focus frame of check boxes
    // 20-29: the speakers' fill patterns.
    const char* speakers[10][8] = {
        {"########", "########", "########", "########", "########", "########", "########", "########"},
        {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"},
        {"#...#...", ".#...#..", "..#...#.", "...#...#", "#...#...", ".#...#..", "..#...#.", "...#...#"},
        {"...#...#", "..#...#.", ".#...#..", "#...#...", "...#...#", "..#...#.", ".#...#..", "#...#..."},
        {"########", "........", "........", "........", "########", "........", "........", "........"},
        {"#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#..."},
        {"########", "#...#...", "#...#...", "#...#...", "########", "#...#...", "#...#...", "#...#..."},
        {"#.......", "........", "....#...", "........", "#.......", "........", "....#...", "........"},
        {"##..##..", "##..##..", "..##..##", "..##..##", "##..##..", "##..##..", "..##..##", "..##..##"},
        {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"},
    };
    // Pattern and colour go by the same index, so number 20 is solid in kQuery[0] and number 29 is
    // the last pattern in kQuery[9].
    for (int i = 0; i < 10; ++i)
        out.bitmap(20 + i, pattern8(speakers[i], kQuery[i], kWhite));
    // 30: the tab background, lighter at the top.
    {
        Canvas c(64, 20, kFace);
        // Each row is a little darker than the one above: row 0 is (252, 248, 248), row 7 is (217,
        // 213, 206). The twelve rows below keep kFace.
        for (int y = 0; y < 8; ++y)
            c.rect(0, y, 64, y + 1, rgb(212 + (8 - y) * 5, 208 + (8 - y) * 5, 200 + (8 - y) * 6));
        out.bitmap(30, c);
    }
    // 110 and 130: check box and radio button, unchecked above, checked below.
    {
        Canvas c(16, 32, kFace);
        for (int half = 0; half < 2; ++half) {
            const int y = half * 16;
            c.rect(1, y + 1, 14, y + 14, kWhite);
            // Grey outside and black inside along the top and left edges make the box look sunken.
            // The black lines must follow the white ground and the grey lines, or they would be
            // painted over.
            c.rect(1, y + 1, 14, y + 2, kGrey);
            c.rect(1, y + 1, 2, y + 14, kGrey);
            c.rect(2, y + 2, 13, y + 3, kBlack);
            c.rect(2, y + 2, 3, y + 13, kBlack);
            // The tick is drawn three times, each a row lower, to make it three pixels thick. In
            // the lower half y is 16, so the first stroke goes from (4, 23) down to (6, 25) and
            // then up to (11, 20).
            if (half)
                for (int k = 0; k < 3; ++k) {
                    c.line(4, y + 7 + k, 6, y + 9 + k, kBlack);
                    c.line(6, y + 9 + k, 11, y + 4 + k, kBlack);
                }
        }
        out.bitmap(110, c);
        Canvas r(16, 32, kFace);
        for (int half = 0; half < 2; ++half) {
            const int y = half * 16;
            // The white disc starts one pixel further right and down than the grey one, which
            // leaves a grey rim at the upper left as shadow. The black ring is laid on last, then
            // the dot for the checked half.
            r.ellipse(1, y + 1, 14, y + 14, kGrey);
            r.ellipse(2, y + 2, 14, y + 14, kWhite);
            r.ellipse(2, y + 2, 13, y + 13, kBlack, 1);
            if (half)
                r.ellipse(5, y + 5, 10, y + 10, kBlack);
        }
        out.bitmap(130, r);
    }
    // The bars' pictures: grounds, face strips and masks, the busy figure,
    // the search button's faces.
    make_bar_art(out);
    // 6000-6003: background strips of result rows.
    for (int i = 0; i < 4; ++i) {
        Canvas c(128, 1, kWhite);
        // The first strip is plain white and the others carry a faint tint. A light pixel every 32
        // columns, at 0, 32, 64 and 96, keeps its spacing when the strip of 128 is repeated.
        const Colour tint[4] = {kWhite, rgb(255, 255, 223), rgb(236, 244, 255), rgb(240, 240, 240)};
        c.rect(0, 0, 128, 1, tint[i]);
        for (int x = 0; x < 128; x += 32)
            c.set(x, 0, kLight);
        out.bitmap(6000 + i, c);
    }
    // 6004 and 6005: the caption bar of the query window and its end piece.
    {
        Canvas c(331, 20, kNavy);
        // A blend from left to right: column 0 is (10, 36, 106) and column 330 is (165, 201, 239).
        // That is one step short of (166, 202, 240), the ground of 6005, so the end piece
        // continues the bar without a visible edge. Change the two together.
        for (int x = 0; x < 331; ++x)
            c.rect(x, 0, x + 1, 20, rgb(10 + x * 156 / 331, 36 + x * 166 / 331, 106 + x * 134 / 331));
        c.rect(0, 0, 331, 1, kWhite);
        c.rect(0, 19, 331, 20, kGrey);
        out.bitmap(6004, c);
        Canvas e(13, 20, rgb(166, 202, 240));
        e.rect(0, 0, 13, 1, kWhite);
        e.rect(0, 19, 13, 20, kGrey);
        e.rect(12, 0, 13, 20, kGrey);
        e.polygon({{2, 7}, {10, 7}, {6, 12}}, kBlack);
        out.bitmap(6005, e);
    }
    // 6006: the split box.
    {
        Canvas c(20, 17, kFace);
        c.raised(0, 0, 20, 17);
        c.rect(4, 7, 16, 8, kGrey);
        c.rect(4, 9, 16, 10, kGrey);
        out.bitmap(6006, c);
    }
    // 6007: the marker between recordings.
    {
        Canvas c(4, 27, kWhite);
        c.rect(1, 0, 3, 27, rgb(0, 128, 0));
        c.rect(0, 0, 4, 3, rgb(0, 128, 0));
        out.bitmap(6007, c);
    }
    // 6008 and 6009: link handles of fragment nodes: nine rings of 13 x 13
    // (row 0 on, row 1 off) on black, so that they are ORed onto the tree,
    // and below in 6009 their masks, white discs on black (ANDed first, a
    // white mask pixel turning black where the handle will show).
    // Cells: 0 parent and next child, 1 structure, 2 next word, 3 first and
    // last word, 4 inherit if coordinated.
    {
        constexpr Colour kHandle[9] = {rgb(0, 0, 255),   rgb(255, 127, 0), rgb(0, 128, 0),
                                       rgb(145, 0, 255), rgb(255, 0, 145), rgb(0, 127, 127),
                                       rgb(128, 0, 0),   rgb(127, 127, 0), rgb(0, 63, 63)};
        Canvas c(117, 26, kBlack);
        Canvas mask(65, 13, kBlack);
        for (int i = 0; i < 9; ++i) {
            for (int row = 0; row < 2; ++row) {
                const Colour ink = row ? kGrey : kHandle[i];
                // A filled disc with a smaller white one on top leaves the ring. For i = 2 in the
                // upper row the outer disc spans 27 to 38 and the inner one 30 to 35, so the order
                // of the two calls matters.
                c.ellipse(i * 13 + 1, row * 13 + 1, i * 13 + 12, row * 13 + 12, ink);
                c.ellipse(i * 13 + 4, row * 13 + 4, i * 13 + 9, row * 13 + 9, kWhite);
            }
        }
        // The discs keep their upper left corner and lose a pixel in width and height with each
        // cell: cell 0 spans 1 to 12, cell 4 only 53 to 60 across and 1 to 8 down.
        for (int i = 0; i < 5; ++i)
            mask.ellipse(i * 13 + 1, 1, i * 13 + 12 - i, 12 - i, kWhite);
        out.bitmap(6008, c);
        out.bitmap(6009, mask, true);
    }
    // 6010: the query icons, 28 of 16 x 16 on two rows; 6011 overlays.
    {
        Canvas c(448, 32, kWhite);
        // Cells 0 to 27 form the coloured row and 28 to 55 the grey one. The pictograms are 14
        // wide in a cell of 16, which leaves a pixel free on each side. The colours repeat after
        // twelve cells, so kQuery needs at least twelve entries.
        for (int i = 0; i < 56; ++i) {
            const int x = (i % 28) * 16, y = (i / 28) * 16;
            kPictograms[i % kPictogramCount](c, x + 1, y + 1, 14, i < 28 ? kQuery[i % 12] : kGrey);
        }
        out.bitmap(6010, c);
        Canvas o(64, 32, kWhite);
        // Stepping by 5 through twelve colours repeats none within the eight cells: the indices
        // are 0, 5, 10, 3, 8, 1, 6 and 11. The dot sits in the lower right corner of its cell.
        for (int i = 0; i < 8; ++i) {
            const int x = (i % 4) * 16, y = (i / 4) * 16;
            o.ellipse(x + 9, y + 9, x + 16, y + 16, kQuery[(i * 5) % 12]);
        }
        out.bitmap(6011, o);
    }
    // 6012: masks of the drag images (nine 16 x 16).
    {
        Canvas c(144, 16, kWhite);
        // These are the first nine entries of kPictograms, from draw_tree to draw_question, in the
        // same order as the first cells of 6010.
        for (int i = 0; i < 9; ++i)
            kPictograms[i % kPictogramCount](c, i * 16 + 1, 1, 14, kBlack);
        out.bitmap(6012, c, true);
    }
    // 6013: the map outline's icon mask.
    {
        Canvas c(32, 32, kWhite);
        c.rect(4, 4, 28, 28, kBlack);
        out.bitmap(6013, c, true);
    }
    // 6014 and 6015: the map rows' dotted strip and tick.
    {
        Canvas c(64, 1, kWhite);
        // Every second pixel is set, and the width is even, so that the dots keep their rhythm
        // where strips meet.
        for (int x = 0; x < 64; x += 2)
            c.set(x, 0, kLight);
        out.bitmap(6014, c);
        Canvas t(3, 1, kWhite);
        t.set(1, 0, kGrey);
        out.bitmap(6015, t);
    }
}

// An icon: a tile in the colour with a pictogram on it.
Canvas icon_tile(const Pictogram& picture, Colour tile, Colour ink)
{
    // The order builds the depth. The tile covers the shadow except for one column at 29 and one
    // row at 29, the frame goes round the tile, and the white lines lie just inside the frame. The
    // pictogram comes last and has columns and rows 5 to 24 to itself.
    Canvas c(32, 32);
    c.rect(3, 3, 30, 30, kGrey); // shadow
    c.rect(1, 1, 29, 29, tile);
    c.frame(1, 1, 29, 29, kBlack);
    c.rect(2, 2, 28, 3, kWhite);
    c.rect(2, 2, 3, 28, kWhite);
    picture(c, 5, 5, 20, ink);
    return c;
}

// Every icon is one row of the table, drawn by icon_tile. A new icon needs only a row with a
// number not yet used; rows may share a pictogram and differ in colours alone.
void make_icons(Output& out)
{
    struct Icon {
        int id;
        Pictogram picture;
        Colour tile;
        Colour ink;
    };
    const Colour paper = rgb(255, 255, 223), sky = rgb(200, 225, 255), mint = rgb(210, 245, 210),
                 rose = rgb(255, 220, 220), sand = rgb(240, 230, 200);
    const Icon icons[] = {
        {400, draw_tree, sky, kNavy},                // the program
        {401, draw_grid, mint, rgb(0, 95, 0)},       // project
        {402, draw_grid, sky, kNavy},                // corpus map
        {404, draw_document, paper, kBlack},         // text
        {405, draw_speaker, sand, rgb(128, 0, 0)},   // speaker
        {407, draw_bars, mint, rgb(0, 95, 0)},       // add column
        {409, draw_letter_a, paper, rgb(128, 0, 0)}, // lexicon
        {410, draw_tree, mint, rgb(0, 95, 0)},       // structary
        {412, draw_node, sand, kBlack},              // element
        {414, draw_document, sky, kNavy},            // subtext
        {415, draw_tags, paper, kNavy},              // mark-up item
        {416, draw_stop, rose, rgb(200, 0, 0)},      // error
        {417, draw_magnifier, paper, kNavy},         // search options
        {418, draw_pencil, sand, rgb(128, 0, 0)},    // edit
        {419, draw_letter_a, sky, kNavy},            // display options
        {420, draw_tree, paper, rgb(0, 95, 0)},      // tree windows
        {421, draw_node, sky, kNavy},                // fragment
        {422, draw_question, sky, kNavy},            // question and input
        {423, draw_dice, mint, rgb(0, 95, 0)},       // random sample
        {424, draw_disk, sky, kNavy},                // save
        {425, draw_magnifier, mint, rgb(0, 95, 0)},  // lexical query
        {426, draw_grid, paper, rgb(128, 0, 0)},     // variable
        {427, draw_cross, rose, rgb(200, 0, 0)},     // delete
        {428, draw_magnifier, sky, kNavy},           // query window
        {429, draw_document, mint, rgb(0, 95, 0)},   // text fragment
        {430, draw_node, mint, rgb(0, 95, 0)},       // node
        {431, draw_play, sky, kNavy},                // wizard
        {432, draw_stop, rose, rgb(200, 0, 0)},      // error
    };
    for (const Icon& i : icons)
        out.icon(i.id, icon_tile(i.picture, i.tile, i.ink));
}

// ---- the faces of the dialogs' own buttons (BorBtn) ----
// Each push button has a normal face (1000 + id), a pressed one (3000 + id)
// and a focused one (5000 + id); a picture that cannot be pressed has only
// 1000 + id. The control is the face's size plus two pixels each way.

constexpr Colour kButtonGround = rgb(192, 192, 192);
constexpr Colour kButtonShadow = rgb(128, 128, 128);
constexpr Colour kButtonDark = rgb(64, 64, 64);
constexpr int kFaceWidth = 73;
constexpr int kFaceHeight = 21;
// Side of the square for the mark left of the caption. button_face keeps 5 + 14 + 2 = 21 columns
// for it before the caption's area begins.
constexpr int kGlyph = 14;

// Pressed turns the bevel round and moves glyph and caption by one pixel; Focused is the normal
// face with a dotted frame added.
enum class FaceState { Normal, Pressed, Focused };

// Ink of the caption over the canvas, coverage as the blend.
void blend_caption(Canvas& c, const CaptionImage& text, int x, int y)
{
    for (int j = 0; j < text.height; ++j)
        for (int i = 0; i < text.width; ++i) {
            const int a = text.ink[static_cast<std::size_t>(j) * text.width + i];
            // Pixels outside the canvas are passed over, so a caption too long for its face is cut
            // off instead of being read or written beyond the edge.
            if (a == 0 || x + i < 0 || y + j < 0 || x + i >= c.w || y + j >= c.h)
                continue;
            const Colour under = c.at(x + i, y + j);
            // The ink is black, so only the share of the ground is left: coverage 128 over 192
            // gives 192 * 127 / 255 = 95, and full coverage gives 0.
            auto mix = [a](int channel) { return channel * (255 - a) / 255; };
            c.set(x + i, y + j, rgb(mix((under >> 16) & 255), mix((under >> 8) & 255), mix(under & 255)));
        }
    // The right end is exclusive, as in the other rectangles. The line is drawn solid, apart from
    // the coverage, and left out when the caption has no accelerator.
    if (text.underline_left >= 0)
        c.rect(x + text.underline_left, y + text.underline_y, x + text.underline_right,
               y + text.underline_y + 1, kBlack);
}

// Builds a face in layers: bevel, glyph, caption, then the focus frame. Later layers depend on the
// measures of earlier ones, since the caption is placed right of the glyph and the frame is fitted
// to the caption's ink.
Canvas button_face(int w, int h, const Pictogram& glyph, Colour ink, const char* caption, FaceState state)
{
    Canvas c(w, h, kButtonGround);
    if (state == FaceState::Pressed) {
        c.rect(0, 0, w, 1, kButtonDark);
        c.rect(0, 0, 1, h, kButtonDark);
        c.rect(1, 1, w - 1, 2, kButtonShadow);
        c.rect(1, 1, 2, h - 1, kButtonShadow);
        c.rect(0, h - 1, w, h, kWhite);
        c.rect(w - 1, 0, w, h, kWhite);
    } else {
        c.rect(0, 0, w - 1, 1, kWhite);
        c.rect(0, 0, 1, h - 1, kWhite);
        c.rect(0, h - 1, w, h, kButtonDark);
        c.rect(w - 1, 0, w, h, kButtonDark);
        c.rect(1, h - 2, w - 1, h - 1, kButtonShadow);
        c.rect(w - 2, 1, w - 1, h - 1, kButtonShadow);
    }
    const int shift = state == FaceState::Pressed ? 1 : 0;
    // The glyph gets a canvas of its own, because some pictograms, such as draw_question, cut
    // parts out with kClear. There the cut touches the mark alone and not the ground already
    // painted on the face.
    Canvas mark(kGlyph, kGlyph);
    glyph(mark, 0, 0, kGlyph, ink);
    c.blit(mark, 5 + shift, (h - kGlyph) / 2 + shift);
    const CaptionImage text = RenderCaption(caption, 11, 700);
    // The letters' own rows and columns (and the accelerator's line), so that
    // the caption is centred by its ink and the focus frame stands clear of it.
    int ink_top = text.height, ink_bottom = -1, ink_left = text.width, ink_right = -1;
    // Only coverage above 64, about a quarter, counts, so that faint smoothed edges do not widen
    // the box. The limits start the wrong way round, top at the height and bottom at -1, so that
    // the first inked pixel sets all four.
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x)
            if (text.ink[static_cast<std::size_t>(y) * text.width + x] > 64) {
                ink_top = std::min(ink_top, y);
                ink_bottom = std::max(ink_bottom, y);
                ink_left = std::min(ink_left, x);
                ink_right = std::max(ink_right, x);
            }
    if (text.underline_y >= 0)
        ink_bottom = std::max(ink_bottom, text.underline_y + 1);
    // Without ink or underline, as with an empty caption, the box shrinks to the pixel at 0, 0 so
    // that the placing below still works with sensible numbers.
    if (ink_bottom < 0)
        ink_top = ink_bottom = ink_left = ink_right = 0;
    const int left = 5 + kGlyph + 2;
    // Centred right of the glyph, moved left when a long caption's focus frame would meet the edge.
    const int centred = left + (w - left - 4 - text.width) / 2;
    // The right limit w - 7 leaves three pixels for the focus frame, which may reach w - 4. The
    // left limit is applied last and wins. On a face of 73, a text 40 wide with ink from 1 to 38
    // gives 25 centred, 28 right and 22 left, so 25. A text 50 wide with ink from 1 to 48 gives
    // 20, 18 and 22, so 22.
    const int tx = std::max(left + 2 - ink_left, std::min(centred, w - 7 - ink_right)) + shift;
    // Rows 1 to h - 3 lie inside the bevel.
    const int ty = 1 + (h - 3 - (ink_bottom - ink_top + 1)) / 2 - ink_top + shift;
    blend_caption(c, text, tx, ty);
    if (state == FaceState::Focused) {
        // The dotted frame of the focus around the caption, a pixel clear of its ink.
        const int x0 = std::max(left - 1, tx + ink_left - 3), x1 = std::min(w - 4, tx + ink_right + 3);
        // The limits hold the frame off the bevel. At h = 21, ink rows 2 to 11 give ty = 3, so the
        // ink lies on rows 5 to 14 and the frame on rows 3 and 16.
        const int y0 = std::max(2, ty + ink_top - 2), y1 = std::min(h - 4, ty + ink_bottom + 2);
        for (int x = x0; x <= x1; ++x)
            if ((x - x0) % 2 == 0) {
                c.set(x, y0, kBlack);
                c.set(x, y1, kBlack);
            }
        for (int y = y0; y <= y1; ++y)
            if ((y - y0) % 2 == 0) {
                c.set(x0, y, kBlack);
                c.set(x1, y, kBlack);
            }
    }
    return c;
}

// A picture on a light panel with a sunken edge.
Canvas picture_face(int size, const std::function<void(Canvas&)>& draw)
{
    Canvas c(size, size, rgb(236, 240, 246));
    // The picture is drawn before the edge, so that one reaching the border cannot break the edge.
    draw(c);
    c.rect(0, 0, size, 1, kButtonShadow);
    c.rect(0, 0, 1, size, kButtonShadow);
    c.rect(0, size - 1, size, size, kWhite);
    c.rect(size - 1, 0, size, size, kWhite);
    return c;
}

// The program's logo: a small syntax tree whose nodes wear the query colours.
void draw_logo(Canvas& c)
{
    // All places are fractions of the width, also down the canvas, so the canvas has to be square.
    const int s = c.w;
    auto node = [&](double cx, double cy, Colour colour) {
        const double r = s * 0.075;
        c.ellipse(cx - r, cy - r, cx + r, cy + r, colour);
        c.ellipse(cx - r, cy - r, cx + r, cy + r, kNavy, 1);
    };
    const double top = s * 0.16, mid = s * 0.45, low = s * 0.76;
    const double xs[3] = {s * 0.2, s * 0.5, s * 0.8};
    // The lines come before the nodes, so that the discs cover their ends. At s = 58 the root is
    // at (29, 9) and its children are on row 26 at columns 11, 29 and 46.
    for (double x : xs)
        c.line(static_cast<int>(s * 0.5), static_cast<int>(top), static_cast<int>(x), static_cast<int>(mid),
               kNavy, 2);
    c.line(static_cast<int>(xs[2]), static_cast<int>(mid), static_cast<int>(s * 0.66), static_cast<int>(low),
           kNavy, 2);
    c.line(static_cast<int>(xs[2]), static_cast<int>(mid), static_cast<int>(s * 0.9), static_cast<int>(low),
           kNavy, 2);
    node(s * 0.5, top, kQuery[4]);
    node(xs[0], mid, kQuery[2]);
    node(xs[1], mid, kQuery[5]);
    node(xs[2], mid, kQuery[6]);
    node(s * 0.66, low, kQuery[3]);
    node(s * 0.9, low, kQuery[7]);
    // The words under the leaves: three short strokes.
    for (double x : {xs[0], xs[1]})
        c.rect(static_cast<int>(x - s * 0.08), static_cast<int>(s * 0.6), static_cast<int>(x + s * 0.08),
               static_cast<int>(s * 0.6) + 2, kGrey);
    c.rect(static_cast<int>(s * 0.56), static_cast<int>(s * 0.9), static_cast<int>(s * 0.97),
           static_cast<int>(s * 0.9) + 2, kGrey);
}

// Writes three faces for each push button and one for each picture. The numbers must stay clear of
// the other sets: bar_art.h lists 5203 to 5209, so an id from 203 to 209 would collide with its
// focused face, and 998 gives 5998, just below the strips that start at 6000.
void make_button_faces(Output& out)
{
    struct Face {
        int id;
        const char* caption;
        Pictogram glyph;
        Colour ink;
        int width;
    };
    const Face faces[] = {
        {1, "OK", draw_tick, rgb(0, 128, 0), kFaceWidth},
        {2, "Cancel", draw_cross, rgb(200, 0, 0), kFaceWidth},
        {6, "&Yes", draw_tick, rgb(0, 128, 0), kFaceWidth},
        {7, "&No", draw_no, rgb(200, 0, 0), kFaceWidth},
        {10, "&Go", draw_arrow_right, rgb(0, 128, 0), 43},
        {171, "&Stop", draw_octagon, rgb(200, 0, 0), kFaceWidth},
        {178, "&Edit", draw_pencil, rgb(128, 0, 0), kFaceWidth},
        {998, "&Help", draw_question, rgb(0, 0, 160), kFaceWidth},
    };
    for (const Face& f : faces) {
        out.bitmap(1000 + f.id,
                   button_face(f.width, kFaceHeight, f.glyph, f.ink, f.caption, FaceState::Normal));
        out.bitmap(3000 + f.id,
                   button_face(f.width, kFaceHeight, f.glyph, f.ink, f.caption, FaceState::Pressed));
        out.bitmap(5000 + f.id,
                   button_face(f.width, kFaceHeight, f.glyph, f.ink, f.caption, FaceState::Focused));
    }
    // Pictures: the logo; the scope of a query (a page under the lens); the
    // makers (a page and a pencil); a search among trees.
    out.bitmap(1000 + 4200, picture_face(58, draw_logo));
    // The lens is drawn second and so lies over the page. The two overlap on purpose, and the
    // other composed pictures below rely on the same order.
    out.bitmap(1000 + 260, picture_face(34, [](Canvas& c) {
                   draw_document(c, 2, 3, 24, kNavy);
                   draw_magnifier(c, 12, 12, 20, rgb(128, 0, 0));
               }));
    out.bitmap(1000 + 7000, picture_face(34, [](Canvas& c) {
                   draw_document(c, 3, 3, 26, kNavy);
                   draw_pencil(c, 10, 8, 22, rgb(200, 120, 0));
               }));
    // Saving to disk: a page going onto a disk.
    out.bitmap(1000 + 7001, picture_face(34, [](Canvas& c) {
                   draw_document(c, 2, 2, 20, kNavy);
                   draw_disk(c, 13, 13, 18, rgb(0, 95, 0));
               }));
    // This is number 5201 and the logo is 5200, both just before the search button's faces.
    out.bitmap(1000 + 4201, picture_face(34, [](Canvas& c) {
                   draw_tree(c, 2, 3, 22, rgb(0, 95, 0));
                   draw_magnifier(c, 12, 12, 20, kNavy);
               }));
}

void make_cursors(Output& out)
{
    // The needle runs up to the right and the short collar crosses it at a right angle. The flag
    // chooses only the head, a disc or a diamond, so that 101 and 102 share the same tip and the
    // same hot spot at the lower left.
    auto pin = [](bool round) {
        Canvas c(32, 32);
        c.line(2, 29, 14, 17, kBlack, 2);
        if (round)
            c.ellipse(12, 5, 27, 20, kBlack);
        else
            c.polygon({{12, 12}, {20, 4}, {28, 12}, {20, 20}}, kBlack);
        c.line(9, 15, 17, 23, kBlack, 2);
        return c;
    };
    out.cursor(101, pin(true), 1, 30);
    out.cursor(102, pin(false), 1, 30);
    {
        Canvas c(32, 32);
        // Both arrows cross at the hot spot and reach from 2 to 28, within the 32 pixels.
        double_arrow_h(c, 15, 15, 13);
        double_arrow_v(c, 15, 15, 13);
        out.cursor(103, c, 15, 15);
    }
    {
        Canvas c(32, 32);
        // A smaller cross, reaching from 2 to 20, leaves the lower right corner free for the tail.
        // The hot spot stays at the crossing.
        double_arrow_h(c, 11, 11, 9);
        double_arrow_v(c, 11, 11, 9);
        c.line(18, 18, 29, 29, kBlack, 2);
        out.cursor(104, c, 11, 11);
    }
    {
        Canvas c(32, 32);
        // Four fingers, each three columns wide with a gap of one, start at columns 8, 12, 16 and
        // 20. The outer two begin at row 8 and the inner two at row 4; all run to row 17 and so
        // merge with the palm, which begins at row 14.
        for (int f = 0; f < 4; ++f)
            c.rect(8 + f * 4, 4 + (f == 0 || f == 3 ? 4 : 0), 11 + f * 4, 18, kBlack);
        c.rect(8, 14, 24, 26, kBlack);
        c.line(4, 14, 8, 20, kBlack, 3);
        out.cursor(105, c, 15, 15);
    }
    {
        Canvas c(32, 32);
        // The ring spans 2 to 20, so the hot spot at (10, 10) lies at the middle of the lens and
        // not on the handle.
        c.ellipse(2, 2, 20, 20, kBlack, 2);
        c.line(17, 17, 28, 28, kBlack, 4);
        out.cursor(108, c, 10, 10);
    }
    {
        Canvas c(32, 32);
        c.rect(6, 6, 9, 26, kBlack);
        // The arrow's left tip is at column 9, right where the bar ends. The hot spot is on the
        // bar, not on the arrow; cursor 112 is the mirrored counterpart with its bar on the right.
        double_arrow_h(c, 18, 15, 9);
        out.cursor(109, c, 7, 15);
    }
    {
        Canvas c(32, 32);
        c.rect(15, 5, 17, 27, kBlack);
        double_arrow_h(c, 15, 15, 13);
        out.cursor(110, c, 15, 15);
    }
    {
        Canvas c(32, 32);
        // Two bars with columns 15 and 16 free between them, where the hot spot lies; the arrow's
        // shaft crosses the gap.
        c.rect(13, 5, 15, 27, kBlack);
        c.rect(17, 5, 19, 27, kBlack);
        double_arrow_h(c, 15, 15, 13);
        out.cursor(111, c, 15, 15);
    }
    {
        Canvas c(32, 32);
        c.rect(23, 6, 26, 26, kBlack);
        double_arrow_h(c, 13, 15, 9);
        out.cursor(112, c, 24, 15);
    }
    {
        Canvas c(32, 32);
        // A bar lying across with the arrow upright, the counterpart of cursor 110 turned by a
        // quarter.
        c.rect(5, 15, 27, 17, kBlack);
        double_arrow_v(c, 15, 15, 13);
        out.cursor(113, c, 15, 15);
    }
}

} // namespace

// Runs the four makers on one Output, which gathers the script lines as they go. It returns 2 for
// a wrong call, 1 when the pictures could not be written and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_art FOLDER\n");
        return 2;
    }
    // The folder, an empty script text and a success flag that starts as true.
    Output out{argv[1], {}, true};
    make_bitmaps(out);
    make_button_faces(out);
    make_icons(out);
    make_cursors(out);
    // The flag is looked at once, after all makers have run. The script is printed only past this
    // test, so that main does not pass on lines naming pictures that failed to be written.
    if (!out.ok) {
        std::fprintf(stderr, "make_art: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    std::fputs(out.rc.c_str(), stdout);
    return 0;
}
