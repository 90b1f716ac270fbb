// bar_art.cpp: the bars' pictures. Every face is drawn on a 16-unit design
// grid scaled to its strip's face size (16, 20, 13 or 32 pixels), with
// one-pixel lines and small letters from a 5 x 7 pixel font, on the light
// grey of the buttons; its disabled form is the same shape embossed in grey.
#include "bar_art.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace art {
namespace {

// The buttons' ground, which every face is drawn on.
constexpr Colour kGround = rgb(192, 192, 192);
// No drawing colour may equal kSwatch, rgb(1, 2, 3), because is_line and swatch_mask find the
// swatch by its exact value; plain black is close but distinct.
constexpr Colour kInk = rgb(0, 0, 0);
constexpr Colour kDark = rgb(64, 64, 64);
// Light enough to vanish in the disabled form: is_line weighs it at 24939, above its limit of
// 15000, so a greyed node box keeps its border and loses its fill.
constexpr Colour kNode = rgb(255, 255, 204);
constexpr Colour kChosen = rgb(0, 0, 160);
constexpr Colour kAdded = rgb(0, 150, 0);
constexpr Colour kRed = rgb(200, 0, 0);
constexpr Colour kBlue = rgb(0, 64, 192);
constexpr Colour kPaper = rgb(255, 255, 255);
constexpr Colour kTextLine = rgb(80, 80, 80);
constexpr Colour kMarker = rgb(255, 255, 0);
// Weighs 14280 in is_line, just under the limit of 15000, so orange marks stay in a disabled face;
// a slightly lighter orange would drop out.
constexpr Colour kOrange = rgb(240, 120, 0);
constexpr Colour kTeal = rgb(0, 128, 128);
constexpr Colour kPurple = rgb(128, 0, 128);
constexpr Colour kBrown = rgb(128, 64, 0);
// Marks the part of a colour face where the chosen colour shows (black in
// the face, white in its mask).
constexpr Colour kSwatch = rgb(1, 2, 3);

// ---- a 5 x 7 pixel font for the letters on faces ----
struct Glyph {
    char c;
    // Top to bottom, '#' for a set pixel. Each string needs its full five characters, and each
    // glyph at least one '#': a blank one would give the columns {5, -1} and move the text back by
    // four dots.
    const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'{', {"..##.", ".#...", ".#...", "#....", ".#...", ".#...", "..##."}},
    {'}', {".##..", "...#.", "...#.", "....#", "...#.", "...#.", ".##.."}},
    {'(', {"..#..", ".#...", "#....", "#....", "#....", ".#...", "..#.."}},
    {')', {"..#..", "...#.", "....#", "....#", "....#", "...#.", "..#.."}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {';', {".....", "..#..", ".....", ".....", "..#..", "..#..", ".#..."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
};

const Glyph* glyph(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return &g;
    return nullptr;
}

// Columns a glyph uses (its rows trimmed of empty columns at both sides).
std::pair<int, int> glyph_columns(const Glyph& g)
{
    // Both start outside the columns 0 to 4, so the first set pixel replaces them. For '1' the
    // result is {1, 3}: it takes three columns instead of five.
    int first = 5, last = -1;
    for (const char* row : g.rows)
        for (int x = 0; x < 5; ++x)
            if (row[x] == '#') {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// ---- drawing on the design grid ----
class Pen {
public:
    // One design unit is size / 16 pixels: 1 at size 16, 1.25 at 20, 0.8125 at 13 and 2 at 32. The
    // pen keeps a reference to the canvas, so the canvas has to outlive it.
    Pen(Canvas& canvas, int x, int y, int size) : c_(canvas), ox_(x), oy_(y), s_(size), k_(size / 16.0) {}
    int size() const { return s_; }
    // Rounds to the nearest pixel edge, halves away from zero, before the origin is added: 5.5
    // gives 6 at size 16, 7 at size 20 (6.875) and 4 at size 13 (4.47). Shapes that share a design
    // coordinate therefore meet without a gap.
    int X(double u) const { return ox_ + static_cast<int>(std::lround(u * k_)); }
    int Y(double u) const { return oy_ + static_cast<int>(std::lround(u * k_)); }
    // Line thickness: one pixel, two on the main bar's large faces.
    int lw() const { return s_ >= 32 ? 2 : 1; }

    // The right and bottom edges are exclusive and each edge is rounded on its own, so a thin bar
    // can change width or vanish: at size 13 the units 8 to 9 become 6.5 and 7.31, both pixel 7,
    // and nothing is drawn. Check thin fills at each size a face is made in.
    void fill(double x0, double y0, double x1, double y1, Colour col)
    {
        c_.rect(X(x0), Y(y0), X(x1), Y(y1), col);
    }
    // The four bars lie inside the box and are lw() pixels thick. Scaling one design unit instead
    // would give uneven borders at 13 and 20, where a unit is not a whole pixel.
    void frame(double x0, double y0, double x1, double y1, Colour col)
    {
        const int t = lw();
        const int a = X(x0), b = Y(y0), cc = X(x1), d = Y(y1);
        c_.rect(a, b, cc, b + t, col);
        c_.rect(a, d - t, cc, d, col);
        c_.rect(a, b, a + t, d, col);
        c_.rect(cc - t, b, cc, d, col);
    }
    // The border goes on after the fill because it lies within the same rectangle and would be
    // painted over otherwise.
    void box(double x0, double y0, double x1, double y1, Colour inside, Colour border = kInk)
    {
        fill(x0, y0, x1, y1, inside);
        frame(x0, y0, x1, y1, border);
    }
    // Both end points are drawn, unlike the exclusive edges of fill. extra is in pixels, not
    // design units: with extra 1 a line is two pixels thick on the small faces and three at size
    // 32.
    void line(double x0, double y0, double x1, double y1, Colour col, int extra = 0)
    {
        c_.line(X(x0), Y(y0), X(x1), Y(y1), col, lw() + extra);
    }
    void hline(double x0, double x1, double y, Colour col)
    {
        // 1.0 / k_ * lw() is lw() pixels turned back into design units, so the line comes out that
        // many pixels high after scaling. The 0.01 keeps the bottom edge from rounding down onto
        // the top edge when floating-point error leaves it just under a half.
        fill(x0, y, x1, y + 1.0 / k_ * lw() + 0.01, col);
    }
    // Takes the points by value because it scales them in place. They stay unrounded:
    // Canvas::polygon tests pixel centres, so slanted edges keep their fractions.
    void poly(std::vector<std::pair<double, double>> points, Colour col)
    {
        for (auto& p : points) {
            p.first = ox_ + p.first * k_;
            p.second = oy_ + p.second * k_;
        }
        c_.polygon(points, col);
    }
    void disc(double x0, double y0, double x1, double y1, Colour col, double ring = 0)
    {
        // Unrounded as in poly. The ring width scales with the shape; 0 or less is passed on as 0,
        // which gives a filled ellipse.
        c_.ellipse(ox_ + x0 * k_, oy_ + y0 * k_, ox_ + x1 * k_, oy_ + y1 * k_, col, ring > 0 ? ring * k_ : 0);
    }
    // Text in the 5 x 7 font, its top left at the design point; each pixel
    // a square of the scale (one pixel below 32).
    void text(const char* t, double x, double y, Colour col)
    {
        // Letters do not follow the design scale: they are 7 pixels high at 13, 16 and 20, and 14
        // at 32.
        const int dot = s_ >= 32 ? 2 : 1;
        int px = X(x);
        const int py = Y(y);
        for (const char* p = t; *p; ++p) {
            const Glyph* g = glyph(*p);
            if (!g) {
                px += 3 * dot;
                continue;
            }
            const auto [first, last] = glyph_columns(*g);
            for (int row = 0; row < 7; ++row)
                for (int col_ = first; col_ <= last; ++col_)
                    if (g->rows[row][col_] == '#')
                        c_.rect(px + (col_ - first) * dot, py + row * dot, px + (col_ - first + 1) * dot,
                                py + (row + 1) * dot, col);
            // The glyph's own width plus one empty dot: ')' uses columns 2 to 4, so it moves on by
            // 4 - 2 + 2 = 4 dots.
            px += (last - first + 2) * dot;
        }
    }
    // The width text takes in pixels.
    int text_width(const char* t) const
    {
        // This loop has to step exactly as text does, or centred text goes off centre.
        const int dot = s_ >= 32 ? 2 : 1;
        int w = 0;
        for (const char* p = t; *p; ++p) {
            const Glyph* g = glyph(*p);
            if (!g) {
                w += 3 * dot;
                continue;
            }
            const auto [first, last] = glyph_columns(*g);
            w += (last - first + 2) * dot;
        }
        // The gap after the last glyph is not part of the width: "()" steps 4 + 4 dots, which
        // makes 7 pixels at size 13. An empty string gives 0.
        return w > 0 ? w - dot : 0;
    }
    // Text centred on a design point horizontally, top at y.
    void text_centred(const char* t, double cx, double y, Colour col)
    {
        // Back to design units, since text scales its position again. For "()" at size 13 the
        // width is 7 / 0.8125 = 8.62, so the text starts at 8 - 4.31 = 3.69, which is pixel 3,
        // with three free pixels at both sides.
        const double width = text_width(t) / k_;
        text(t, cx - width / 2, y, col);
    }

private:
    Canvas& c_;
    int ox_, oy_, s_;
    double k_;
};

// ---- motifs ----

// A small tree: a root and three children, each box filled as given.
void tree(Pen& p, Colour root = kNode, Colour left = kNode, Colour middle = kNode, Colour right = kNode)
{
    // The branches start inside the root and end inside the children, and the boxes drawn
    // afterwards cover their ends.
    p.line(8, 5, 3, 11, kInk);
    p.line(8, 5, 8, 11, kInk);
    p.line(8, 5, 13, 11, kInk);
    p.box(5.5, 1, 10.5, 5.5, root);
    p.box(1, 10.5, 5.5, 15, left);
    p.box(5.75, 10.5, 10.25, 15, middle);
    p.box(10.5, 10.5, 15, 15, right);
}

// Lines of text on a page.
void text_lines(Pen& p, double x0, double y0, double x1, int lines, Colour col = kTextLine, double pitch = 3)
{
    // The last line stops at 60% of the width, like the end of a paragraph. Four lines from x 4 to
    // 12 starting at y 4 lie at 4, 7, 10 and 13, and the last ends at 4 + 8 * 0.6 = 8.8. A single
    // line counts as the last and is short too.
    for (int i = 0; i < lines; ++i)
        p.hline(x0, i == lines - 1 ? x0 + (x1 - x0) * 0.6 : x1, y0 + i * pitch, col);
}

void page(Pen& p, double x0, double y0, double x1, double y1) { p.box(x0, y0, x1, y1, kPaper, kDark); }

// The shaft stops 3 units before the tip and the head starts 4 before it, so they overlap and no
// gap shows after rounding. From 1 to 15 the shaft takes 1 to 12 and the head 11 to 15. An arrow
// of 3 units or less has no shaft. The other three arrows are built the same way.
void arrow_right(Pen& p, double x0, double y, double x1, Colour col)
{
    p.fill(x0, y - 1, x1 - 3, y + 1, col);
    p.poly({{x1 - 4, y - 3.5}, {x1, y}, {x1 - 4, y + 3.5}}, col);
}
void arrow_left(Pen& p, double x0, double y, double x1, Colour col)
{
    p.fill(x0 + 3, y - 1, x1, y + 1, col);
    p.poly({{x0 + 4, y - 3.5}, {x0, y}, {x0 + 4, y + 3.5}}, col);
}
void arrow_up(Pen& p, double x, double y0, double y1, Colour col)
{
    p.fill(x - 1, y0 + 3, x + 1, y1, col);
    p.poly({{x - 3.5, y0 + 4}, {x, y0}, {x + 3.5, y0 + 4}}, col);
}
void arrow_down(Pen& p, double x, double y0, double y1, Colour col)
{
    p.fill(x - 1, y0, x + 1, y1 - 3, col);
    p.poly({{x - 3.5, y1 - 4}, {x, y1}, {x + 3.5, y1 - 4}}, col);
}

// The handle starts 0.7 * r from the centre in both directions, about where a 45-degree radius
// meets the rim, and runs 4 units further: with x 5.5 and r 4.5 it goes from 8.65 to 12.65. Some
// faces place it so that it passes the edge of the picture; Canvas::set drops those pixels.
void magnifier(Pen& p, double x, double y, double r, Colour glass = rgb(200, 230, 255))
{
    p.disc(x - r, y - r, x + r, y + r, glass);
    p.disc(x - r, y - r, x + r, y + r, kInk, 1.2);
    const double d = r * 0.7;
    p.line(x + d, y + d, x + d + 4, y + d + 4, kBrown, 1);
}

// Each bar is 1.5 units thick. With its centre at 8 and size 16 it runs from 7.3 to 8.8, which
// rounds to the two pixels 7 and 8.
void plus_sign(Pen& p, double cx, double cy, double r, Colour col)
{
    p.fill(cx - r, cy - 0.7, cx + r, cy + 0.8, col);
    p.fill(cx - 0.7, cy - r, cx + 0.8, cy + r, col);
}
// The same bar as the horizontal one of plus_sign, so faces that come as a plus and minus pair
// match; keep both in step.
void minus_sign(Pen& p, double cx, double cy, double r, Colour col)
{
    p.fill(cx - r, cy - 0.7, cx + r, cy + 0.8, col);
}

void cross(Pen& p, double x0, double y0, double x1, double y1, Colour col)
{
    p.line(x0, y0, x1, y1, col, 1);
    p.line(x1, y0, x0, y1, col, 1);
}

// The handles are rings, so the ground shows through their middle.
void scissors(Pen& p)
{
    p.line(4, 1, 10, 10, kInk);
    p.line(12, 1, 6, 10, kInk);
    p.disc(1.5, 9.5, 7, 15, kRed, 1.3);
    p.disc(9, 9.5, 14.5, 15, kRed, 1.3);
}

void two_pages(Pen& p)
{
    page(p, 1, 1, 10, 12);
    text_lines(p, 3, 4, 8, 3);
    page(p, 6, 4, 15, 15);
    text_lines(p, 8, 7, 13, 3);
}

// The clip sits on the middle of the top edge and rises one unit above y0, so a y0 below 1 would
// cut it off. With the defaults it spans 4 to 9 across and 1 to 4 down. Some faces pass a narrower
// board to leave room at the right.
void clipboard(Pen& p, double x0 = 1, double y0 = 2, double x1 = 12, double y1 = 15)
{
    p.box(x0, y0, x1, y1, kBrown, kInk);
    p.fill(x0 + 1.5, y0 + 2, x1 - 1.5, y1 - 1.5, kPaper);
    p.box((x0 + x1) / 2 - 2.5, y0 - 1, (x0 + x1) / 2 + 2.5, y0 + 2, rgb(160, 160, 160));
}

void table(Pen& p, double x0, double y0, double x1, double y1, int columns, Colour head = kBlue)
{
    p.box(x0, y0, x1, y1, kPaper, kDark);
    p.fill(x0, y0, x1, y0 + 3, head);
    // Drawn a second time because the head has just covered the top border and the upper part of
    // the sides.
    p.frame(x0, y0, x1, y1, kDark);
    for (int i = 1; i < columns; ++i) {
        // Dividers stand at even fractions of the width: three columns from 1 to 15 give 1 + 14 /
        // 3 = 5.67 and 10.33.
        const double x = x0 + (x1 - x0) * i / columns;
        p.fill(x, y0, x + 1, y1, kDark);
    }
    // The head's lower edge at y0 + 3 already serves as a rule, so the first one drawn is a row
    // further down. Stopping before y1 - 1 keeps the rules off the bottom border: from 1 to 15
    // they lie at 7, 10 and 13.
    for (double y = y0 + 6; y < y1 - 1; y += 3)
        p.hline(x0, x1, y, rgb(160, 160, 160));
}

// cx is the middle of a figure 10 units wide. The toolbar's f[43] puts two of them 5.5 units
// apart, so they overlap and the later one stands in front.
void speaker_person(Pen& p, double cx, Colour col)
{
    p.disc(cx - 2.5, 1.5, cx + 2.5, 6.5, col);
    p.poly({{cx - 5, 15}, {cx - 4.5, 9}, {cx - 2, 7.5}, {cx + 2, 7.5}, {cx + 4.5, 9}, {cx + 5, 15}}, col);
}

void play(Pen& p, double x0, double y0, double x1, double y1, Colour col)
{
    p.poly({{x0, y0}, {x1, (y0 + y1) / 2}, {x0, y1}}, col);
}

// A tag label: a rounded pill of colour with a letter.
void tag(Pen& p, const char* letter, Colour col)
{
    p.box(2, 3, 14, 13, col, kInk);
    p.text_centred(letter, 8, 4.5, kPaper);
}

// A node box with a letter for the part of its label it shows.
void label_part(Pen& p, const char* letter, Colour col)
{
    // At size 16 the letter starts at Y(4.5), pixel 5, and fills rows 5 to 11, clear of the border
    // in rows 3 and 12.
    p.box(1, 3, 15, 13, kNode);
    p.text_centred(letter, 8, 4.5, col);
}

// An outline with its levels opened to n.
void outline(Pen& p, const char* level)
{
    // The picture is the same for each level and only the digit changes. It starts at x 11, clear
    // of the branches that end at 10, and needs a glyph in kGlyphs, which has the digits 0 to 4.
    p.box(1, 1, 5, 5, kPaper, kDark);
    minus_sign(p, 3, 3, 1.2, kInk);
    p.fill(3, 5, 4, 13, kDark);
    p.fill(3, 8, 7, 9, kDark);
    p.fill(3, 12, 7, 13, kDark);
    p.fill(7, 7, 10, 10, kDark);
    p.fill(7, 11, 10, 14, kDark);
    p.text(level, 11, 2, kBlue);
}

// A concordance: lines with their keyword column where the mode puts it.
void concordance(Pen& p, double at)
{
    for (int i = 0; i < 4; ++i) {
        const double y = 2 + i * 3.5;
        // The remainders make ragged ends: the four lines start at 1, 3, 1, 3 and stop at 15, 14,
        // 13, 15.
        const double from = 1 + (i % 2) * 2, to = 15 - (i % 3);
        p.fill(from, y, to, y + 1.5, kTextLine);
        // A negative position means no keyword column, as f[85] passes. Otherwise the red block
        // reaches 2 units to both sides of it and stands out a little above and below the line.
        if (at >= 0)
            p.fill(at - 2, y - 0.5, at + 2, y + 2, kRed);
    }
}

// A tree with the part the Show mode shows in colour.
void show_mode(Pen& p, int mode)
{
    const Colour on = kAdded;
    // Modes 0 to 3 differ only in which boxes of the tree take the marking colour; the rest show
    // lines of text with marks above them. toolbar_faces passes 0 to 5, so default stands for 5.
    switch (mode) {
        case 0: tree(p, on, on, on, on); break;
        case 1: tree(p, kNode, kNode, on, kNode); break;
        case 2: tree(p, kNode, on, on, on); break;
        case 3: tree(p, on, kNode, on, kNode); break;
        case 4:
            text_lines(p, 1, 8, 15, 3);
            p.fill(2, 4, 5, 6, on);
            p.fill(8, 4, 11, 6, on);
            break;
        default:
            text_lines(p, 1, 9, 15, 3);
            for (double x : {1.0, 5.0, 9.0, 13.0})
                p.fill(x, 3, x + 2.5, 5.5, on);
            break;
    }
}

using Face = std::function<void(Pen&)>;

// ---- the toolbar window's faces (202 and 203), by key ----
std::map<int, Face> toolbar_faces()
{
    // The key is the face's column in the strips, so changing a key moves the picture. Keys
    // without an entry, such as 42, 47 and 56, leave plain ground. The functions are only stored
    // here; face_strip and swatch_mask run them later with a pen of their own size.
    std::map<int, Face> f;
    f[0] = [](Pen& p) {
        tree(p, kNode, kNode, kChosen, kNode);
        magnifier(p, 10, 6, 4);
    };
    f[1] = [](Pen& p) {
        p.box(4, 4, 12, 12, kPaper, kDark);
        for (auto [x, y, dx, dy] :
             {std::tuple{1, 1, 1, 1}, {15, 1, -1, 1}, {1, 15, 1, -1}, {15, 15, -1, -1}}) {
            p.line(x, y, x + 3 * dx, y + 3 * dy, kBlue);
            // A bar at the outer end of each diagonal. fill leaves out its right and bottom edges,
            // hence the corrections: for (1, 1) it covers x 1 to 4 and y 1 to 2, for (15, 15) x 13
            // to 16 and y 14 to 15.
            p.fill(std::min(x, x + 2 * dx), y - (dy < 0 ? 1 : 0), std::max(x, x + 2 * dx) + 1,
                   y + (dy > 0 ? 1 : 0), kBlue);
        }
    };
    // Orientations: where the root stands.
    auto oriented = [](double rx, double ry, std::vector<std::pair<double, double>> kids) {
        // Captures by copy: the function stays in the map and runs after oriented has returned,
        // when its parameters are gone.
        return [=](Pen& p) {
            // Lines run between points near the middle of the boxes and are drawn first, so the
            // boxes hide the ends whichever side the root is on.
            for (auto [x, y] : kids)
                p.line(rx + 2, ry + 2, x + 2, y + 2, kInk);
            p.box(rx, ry, rx + 4.5, ry + 4.5, kChosen);
            for (auto [x, y] : kids)
                p.box(x, y, x + 4.5, y + 4.5, kNode);
        };
    };
    f[2] = oriented(1, 6, {{11, 1}, {11, 6}, {11, 11}});
    f[3] = oriented(11, 6, {{1, 1}, {1, 6}, {1, 11}});
    f[4] = oriented(6, 1, {{1, 11}, {6, 11}, {11, 11}});
    f[5] = oriented(6, 11, {{1, 1}, {6, 1}, {11, 1}});
    // Justification: the parent over the first, middle or last of its children.
    for (int i = 0; i < 3; ++i)
        f[6 + i] = [i](Pen& p) {
            // 1, 6 or 11, the same positions the three children have, so the parent stands exactly
            // over child i.
            const double px = 1 + i * 5;
            for (double x : {1.0, 6.0, 11.0})
                p.line(px + 2, 5, x + 2, 11, kInk);
            p.box(px, 1, px + 4.5, 5.5, kChosen);
            for (double x : {1.0, 6.0, 11.0})
                p.box(x, 10.5, x + 4.5, 15, kNode);
        };
    // Line styles.
    f[9] = [](Pen& p) {
        p.line(8, 4, 3, 13, kInk);
        p.line(8, 4, 13, 13, kInk);
        p.box(6, 1, 10, 5, kNode);
    };
    f[10] = [](Pen& p) {
        p.fill(7.5, 5, 8.5, 9, kInk);
        p.fill(3, 8.5, 13.5, 9.5, kInk);
        p.fill(2.5, 8.5, 3.5, 13, kInk);
        p.fill(12.5, 8.5, 13.5, 13, kInk);
        p.box(6, 1, 10, 5, kNode);
    };
    f[11] = [](Pen& p) {
        // A quarter of a sine wave, 1.5707963 being half of pi: dx is 0 at the top, 3.54 halfway
        // and 5 at the bottom. Steps of 0.05 move y by 0.4 units, less than the unit squares
        // drawn, so the curve has no gaps.
        for (double t = 0; t <= 1.0; t += 0.05) {
            const double y = 5 + t * 8;
            const double dx = 5 * std::sin(t * 1.5707963);
            p.fill(8 - dx, y, 8 - dx + 1, y + 1, kInk);
            p.fill(8 + dx, y, 8 + dx + 1, y + 1, kInk);
        }
        p.box(6, 1, 10, 5, kNode);
    };
    f[12] = [](Pen& p) {
        // The branches spread by 5 units while a sine of 1.5 units sways both the same way; 12.5
        // is nearly 4 pi, so about two waves fit. The wave adds sideways movement, so the steps
        // are finer than in f[11].
        for (double t = 0; t <= 1.0; t += 0.04) {
            const double y = 5 + t * 9;
            const double wave = 1.5 * std::sin(t * 12.5);
            p.fill(8 - t * 5 + wave, y, 9 - t * 5 + wave, y + 1, kInk);
            p.fill(8 + t * 5 + wave, y, 9 + t * 5 + wave, y + 1, kInk);
        }
        p.box(6, 1, 10, 5, kNode);
    };
    // Text pane modes.
    f[13] = [](Pen& p) { tree(p); };
    f[14] = [](Pen& p) {
        p.line(8, 4, 4, 8, kInk);
        p.line(8, 4, 12, 8, kInk);
        p.box(6, 1, 10, 4.5, kNode);
        p.box(2, 7, 6, 10.5, kNode);
        p.box(10, 7, 14, 10.5, kNode);
        page(p, 1, 11.5, 15, 15.5);
        p.hline(3, 13, 13.5, kTextLine);
    };
    f[15] = [](Pen& p) {
        page(p, 2, 1, 14, 15);
        text_lines(p, 4, 4, 12, 4);
    };
    f[16] = [](Pen& p) { label_part(p, "F", kBlue); };
    f[17] = [](Pen& p) { label_part(p, "C", kAdded); };
    f[18] = [](Pen& p) { label_part(p, "f", kRed); };
    f[19] = [](Pen& p) {
        // Dashes, one unit on and one off, for the top and bottom edges; the sides are solid. The
        // node box comes later and covers the lower right corner.
        for (double x = 1; x < 10; x += 2) {
            p.fill(x, 1, x + 1, 2, kDark);
            p.fill(x, 8, x + 1, 9, kDark);
        }
        p.fill(1, 1, 2, 9, kDark);
        p.fill(9, 1, 10, 9, kDark);
        p.box(6, 7, 15, 15, kNode);
        p.line(4, 4, 9, 9, kBlue);
    };
    f[20] = [](Pen& p) {
        p.box(1, 2, 7, 7, kNode);
        p.box(9, 2, 15, 7, kNode);
        p.fill(7, 4, 9, 5, kInk);
        arrow_down(p, 8, 8, 15.5, kBlue);
    };
    // Pairs with f[38]: the same two boxes, with the green and the plus on the upper one here and
    // on the lower one there. f[37] and f[39] differ by the same change of colour beside a
    // clipboard.
    f[21] = [](Pen& p) {
        p.line(8, 5, 8, 10, kInk);
        p.box(5.5, 1, 10.5, 5.5, kAdded);
        p.box(5.5, 10, 10.5, 14.5, kNode);
        plus_sign(p, 13, 3, 2.2, kAdded);
    };
    f[22] = [](Pen& p) {
        p.box(3, 4, 13, 12, kNode);
        cross(p, 2, 2, 14, 14, kRed);
    };
    f[23] = [](Pen& p) {
        // y takes away the sine because it grows downwards, so the angles from 0.1 to 3.3, just
        // past pi, trace the upper half from right to left. The curve ends near (4, 9.8), inside
        // the arrowhead drawn next.
        for (double a = 0.1; a < 3.3; a += 0.05) {
            const double x = 9 + 5 * std::cos(a), y = 9 - 5 * std::sin(a);
            p.fill(x, y, x + 1.2, y + 1.2, kBlue);
        }
        p.poly({{1, 7}, {8, 7}, {4.5, 12}}, kBlue);
    };
    f[24] = [](Pen& p) {
        p.line(4, 5, 2, 10, kInk);
        p.line(4, 5, 6, 10, kInk);
        p.box(2, 2, 6, 5.5, kChosen);
        p.box(0.5, 10, 3.5, 13, kNode);
        p.box(4.5, 10, 7.5, 13, kNode);
        arrow_right(p, 8, 8, 15.5, kBlue);
    };
    f[25] = [](Pen& p) {
        tree(p);
        for (double x = 0; x < 16; x += 2) {
            p.fill(x, 9, x + 1, 10, kRed);
            p.fill(x, 15.5, x + 1, 16, kRed);
        }
        p.fill(0, 9, 0.7, 16, kRed);
        p.fill(15.3, 9, 16, 16, kRed);
    };
    f[26] = [](Pen& p) { tree(p, kChosen); };
    f[27] = [](Pen& p) { tree(p, kNode, kChosen); };
    f[28] = [](Pen& p) { tree(p, kNode, kNode, kNode, kChosen); };
    f[29] = [](Pen& p) {
        p.box(1, 3, 7, 9, kNode);
        p.box(9, 3, 15, 9, kNode);
        p.text("\"", 6, 10, kInk);
        p.fill(6, 11, 7, 14, kInk);
        p.fill(9, 11, 10, 14, kInk);
        p.fill(7, 6, 9, 7, kRed);
    };
    // The scale's faces keep to the left: the scale spin shows its value on the right.
    f[30] = [](Pen& p) {
        // The lens ends at 4.5 + 4 = 8.5 and the handle at 4.5 + 2.8 + 4 = 11.3, which leaves the
        // units to the right of it free. f[31] uses the same numbers, so the two differ only in
        // their sign.
        magnifier(p, 4.5, 6, 4);
        plus_sign(p, 4.5, 6, 2.2, kInk);
    };
    f[31] = [](Pen& p) {
        magnifier(p, 4.5, 6, 4);
        minus_sign(p, 4.5, 6, 2.2, kInk);
    };
    f[32] = [](Pen& p) {
        text_lines(p, 1, 3, 15, 4);
        p.fill(5, 2, 10, 5, kOrange);
        p.fill(2, 8, 7, 11, kOrange);
    };
    f[33] = [](Pen& p) {
        magnifier(p, 4.5, 6, 4);
        p.fill(4, 3.5, 5, 8.5, kInk);
        p.text("=", 9.5, 4.5, kBlue);
    };
    f[34] = [](Pen& p) {
        clipboard(p);
        text_lines(p, 4, 6, 10, 3, kTextLine, 2.5);
    };
    f[35] = [](Pen& p) { scissors(p); };
    f[36] = [](Pen& p) { two_pages(p); };
    f[37] = [](Pen& p) {
        clipboard(p, 0.5, 3, 9, 15.5);
        p.box(10.5, 1, 15.5, 5.5, kAdded);
        p.line(13, 5.5, 13, 9, kInk);
        p.box(10.5, 9, 15.5, 13.5, kNode);
    };
    f[38] = [](Pen& p) {
        p.line(8, 5, 8, 10, kInk);
        p.box(5.5, 1, 10.5, 5.5, kNode);
        p.box(5.5, 10, 10.5, 14.5, kAdded);
        plus_sign(p, 13, 12, 2.2, kAdded);
    };
    f[39] = [](Pen& p) {
        clipboard(p, 0.5, 3, 9, 15.5);
        p.box(10.5, 1, 15.5, 5.5, kNode);
        p.line(13, 5.5, 13, 9, kInk);
        p.box(10.5, 9, 15.5, 13.5, kAdded);
    };
    f[40] = [](Pen& p) {
        p.box(5.5, 1, 10.5, 5.5, kNode);
        p.poly({{4, 9}, {12, 9}, {8, 14}}, kInk);
    };
    f[41] = [](Pen& p) {
        p.box(5, 9, 15, 15, kNode);
        clipboard(p, 1, 2, 10, 12);
        arrow_down(p, 12.5, 1, 8.5, kBlue);
    };
    f[43] = [](Pen& p) {
        speaker_person(p, 5.5, kBlue);
        speaker_person(p, 11, kRed);
    };
    f[44] = [](Pen& p) {
        // Both bands are too light for is_line, so the disabled form keeps only the text lines.
        p.fill(1, 2, 15, 7, rgb(255, 220, 220));
        p.fill(1, 9, 15, 14, rgb(220, 230, 255));
        text_lines(p, 2, 4, 14, 1);
        text_lines(p, 2, 11, 14, 1);
    };
    f[45] = [](Pen& p) {
        page(p, 2, 1, 14, 15);
        text_lines(p, 4, 4, 12, 2);
        p.fill(2, 8, 14, 9, kRed);
        text_lines(p, 4, 11, 12, 2);
    };
    f[46] = [](Pen& p) {
        text_lines(p, 1, 2, 15, 2);
        for (double x = 1; x < 15; x += 2)
            p.fill(x, 8, x + 1, 9, kBlue);
        text_lines(p, 1, 11, 15, 2);
    };
    f[48] = [](Pen& p) {
        p.disc(1, 4, 10, 12, kInk, 1.3);
        p.disc(6, 4, 15, 12, kBlue, 1.3);
    };
    f[49] = [](Pen& p) {
        p.fill(4, 3, 7, 13, kInk);
        p.fill(9, 3, 12, 13, kInk);
    };
    f[50] = [](Pen& p) { tag(p, "F", kBlue); };
    f[51] = [](Pen& p) { tag(p, "C", kAdded); };
    f[52] = [](Pen& p) { tag(p, "f", kRed); };
    f[53] = [](Pen& p) {
        p.box(1, 2, 15, 14, kPaper, kDark);
        p.text_centred("#", 8, 4.5, kPurple);
    };
    // Spins show their value on the right: the picture keeps to the left.
    f[54] = [](Pen& p) {
        p.text("{", 0.5, 4.5, kTeal);
        p.fill(4, 8, 6, 9, kTextLine);
    };
    f[55] = [](Pen& p) {
        table(p, 1, 1, 12, 15, 2);
        p.line(9, 14, 15, 6, kRed, 1);
    };
    f[57] = [](Pen& p) {
        p.box(1, 1, 15, 15, kPaper, kDark);
        p.fill(1, 1, 15, 4, kChosen);
        p.box(4, 7, 12, 12, kNode);
    };
    f[58] = [](Pen& p) {
        p.disc(0.5, 4, 7.5, 11, kRed, 1);
        p.disc(2.7, 6.2, 5.3, 8.8, kRed);
    };
    f[61] = [](Pen& p) {
        p.box(1, 4, 12, 12, kPaper, kDark);
        p.text("ab", 2.5, 5, kInk);
        p.line(10, 14, 15, 7, kRed, 1);
    };
    f[62] = [](Pen& p) { arrow_right(p, 1, 8, 15, kBlue); };
    f[63] = [](Pen& p) { arrow_left(p, 1, 8, 15, kBlue); };
    f[64] = [](Pen& p) { p.box(1, 3, 15, 13, kNode); };
    f[65] = [](Pen& p) { p.box(3, 5, 13, 11, kNode); };
    f[66] = [](Pen& p) { p.box(5, 6, 11, 10, kNode); };
    f[67] = [](Pen& p) {
        tree(p);
        p.frame(5, 0, 11.5, 6.5, kRed);
    };
    f[68] = [](Pen& p) {
        text_lines(p, 1, 3, 15, 3, kTextLine, 4);
        p.fill(5, 6.5, 11, 8.5, rgb(160, 160, 160));
        p.line(4, 10, 12, 5, kRed);
    };
    f[69] = [](Pen& p) {
        text_lines(p, 1, 3, 15, 3, kTextLine, 4);
        p.fill(6, 6, 12, 9, kAdded);
    };
    f[70] = [](Pen& p) {
        p.fill(1, 4, 12, 6, kBlue);
        p.fill(4, 8, 15, 10, kRed);
        // The mixed colour for the units both bars share, 4 to 12. It is filled through the whole
        // height, and the next line puts the ground back in the gap between the bars. kGround is
        // opaque but equal to the strip's ground, and too light for is_line to keep.
        p.fill(4, 4, 12, 10, rgb(160, 0, 160));
        p.fill(4, 6, 12, 8, kGround);
    };
    f[71] = [](Pen& p) {
        p.disc(1, 3, 15, 13, kPaper);
        p.disc(1, 3, 15, 13, kInk, 1);
        p.disc(5, 4.5, 11, 11.5, kBlue);
        p.disc(6.8, 6.3, 9.2, 9.7, kInk);
    };
    f[72] = [](Pen& p) {
        page(p, 4, 1, 15, 15);
        text_lines(p, 6, 4, 13, 4);
        arrow_up(p, 2, 1, 7.5, kBlue);
        arrow_down(p, 2, 8.5, 15, kBlue);
    };
    f[73] = [](Pen& p) {
        table(p, 1, 1, 11, 15, 2);
        plus_sign(p, 13, 8, 2.5, kAdded);
    };
    f[74] = [](Pen& p) {
        magnifier(p, 5.5, 5.5, 4.5);
        arrow_right(p, 7, 13, 15.5, kBlue);
    };
    f[75] = [](Pen& p) {
        page(p, 1, 1, 15, 15);
        for (int i = 0; i < 3; ++i) {
            const double y = 3 + i * 4;
            p.box(3, y, 6, y + 3, kPaper, kDark);
            if (i != 1)
                p.line(3.5, y + 1.5, 5.5, y + 2.5, kAdded);
            p.hline(7.5, 13, y + 1, kTextLine);
        }
    };
    f[76] = [](Pen& p) {
        table(p, 1, 1, 11, 15, 2);
        magnifier(p, 11, 9, 3.5);
    };
    f[77] = [](Pen& p) {
        p.poly({{1, 4}, {8, 6}, {8, 15}, {1, 13}}, kPaper);
        p.poly({{15, 4}, {8, 6}, {8, 15}, {15, 13}}, rgb(235, 235, 235));
        p.line(1, 4, 8, 6, kDark);
        p.line(8, 6, 15, 4, kDark);
        p.line(1, 13, 8, 15, kDark);
        p.line(8, 15, 15, 13, kDark);
        p.fill(1, 4, 2, 13, kDark);
        p.fill(14, 4, 15, 13, kDark);
        p.fill(7.5, 6, 8.5, 15, kDark);
    };
    f[78] = [](Pen& p) { outline(p, "0"); };
    f[79] = [](Pen& p) { outline(p, "1"); };
    f[80] = [](Pen& p) { outline(p, "2"); };
    f[81] = [](Pen& p) { outline(p, "3"); };
    f[82] = [](Pen& p) { outline(p, "4"); };
    f[85] = [](Pen& p) { concordance(p, -1); };
    f[86] = [](Pen& p) { concordance(p, 4); };
    f[87] = [](Pen& p) { concordance(p, 8); };
    f[88] = [](Pen& p) {
        p.disc(0, 4, 8, 12, kInk, 1.3);
        p.disc(8, 4, 16, 12, kBlue, 1.3);
        // Wipes out the place where the two rings touch, at x 8, and leaves a gap for the red
        // stroke.
        p.fill(7, 2, 9, 14, kGround);
        p.line(7, 1, 9, 15, kRed);
    };
    f[89] = [](Pen& p) { concordance(p, 12); };
    f[90] = [](Pen& p) {
        text_lines(p, 1, 3, 12, 3, kTextLine, 4);
        p.fill(13, 3, 14, 9, kBlue);
        p.fill(9, 9, 14, 10, kBlue);
        p.poly({{10, 7}, {7, 9.5}, {10, 12}}, kBlue);
    };
    // Fills the keys 91 to 96. mode is captured by value since the function runs after the loop
    // has ended.
    for (int mode = 0; mode < 6; ++mode)
        f[91 + mode] = [mode](Pen& p) { show_mode(p, mode); };
    f[97] = [](Pen& p) {
        play(p, 2, 3, 9, 13, kAdded);
        play(p, 8, 3, 15, 13, kAdded);
    };
    f[98] = [](Pen& p) { play(p, 4, 2, 13, 14, kAdded); };
    f[100] = [](Pen& p) {
        p.fill(2, 3, 4, 13, kInk);
        p.poly({{14, 3}, {5, 8}, {14, 13}}, kInk);
    };
    f[101] = [](Pen& p) {
        p.fill(12, 3, 14, 13, kInk);
        p.poly({{2, 3}, {11, 8}, {2, 13}}, kInk);
    };
    f[107] = [](Pen& p) { table(p, 1, 1, 15, 15, 3, kRed); };
    f[108] = [](Pen& p) {
        text_lines(p, 3, 3, 15, 4, kTextLine, 3.5);
        // The band covers the second text line, which lies at 3 + 3.5 = 6.5, so that line is drawn
        // again on top of it.
        p.fill(1, 6, 15, 9, kMarker);
        p.hline(3, 15, 6.5, kTextLine);
        p.fill(0.5, 6, 2, 9, kRed);
    };
    f[109] = [](Pen& p) {
        p.box(1, 6, 10, 14, kNode);
        p.line(7, 9, 15, 1, kInk);
        p.fill(13, 0.5, 15.5, 3, kMarker);
    };
    f[110] = [](Pen& p) { table(p, 1, 1, 15, 15, 3); };
    f[111] = [](Pen& p) {
        table(p, 1, 1, 15, 15, 3);
        cross(p, 5, 4, 11, 14, kRed);
    };
    f[112] = [](Pen& p) {
        table(p, 6, 1, 15, 15, 2);
        arrow_left(p, 0.5, 8, 8, kBlue);
    };
    f[113] = [](Pen& p) {
        table(p, 1, 1, 10, 15, 2);
        arrow_right(p, 8, 8, 15.5, kBlue);
    };
    // The colour swatch of a colour chooser on the toolbar.
    f[114] = [](Pen& p) { p.box(1, 1, 15, 15, kSwatch, kInk); };
    f[118] = [](Pen& p) { // value left: the picture keeps to the right
        p.fill(9, 2, 15, 3.5, kTextLine);
        p.fill(9, 5, 15, 6.5, kTextLine);
        p.fill(9, 10, 15, 12, kInk);
        arrow_up(p, 12, 3, 9, kBlue);
    };
    f[119] = [](Pen& p) {
        p.fill(1, 4, 7, 6, kInk);
        p.fill(1, 9.5, 7, 11, kTextLine);
        p.fill(1, 12.5, 7, 14, kTextLine);
        arrow_down(p, 4, 6, 13, kBlue);
    };
    f[120] = [](Pen& p) { minus_sign(p, 8, 8, 5, kInk); };
    f[121] = [](Pen& p) { plus_sign(p, 8, 8, 5, kInk); };
    return f;
}

// ---- the small shared bar's faces (204), by key ----
std::map<int, Face> small_faces()
{
    // Keys have to stay within 0 to 31, the 32 columns make_bar_art asks for; gaps stay plain. At
    // size 13 a unit is 0.8125 pixels, so one-unit details can round away.
    std::map<int, Face> f;
    // The returned face keeps just the pointer, so t must live as long as the map, as string
    // literals do. At size 13 the letters start at Y(4.5), row 4, and end at row 10.
    auto letters = [](const char* t, Colour col) { return [=](Pen& p) { p.text_centred(t, 8, 4.5, col); }; };
    f[1] = [](Pen& p) {
        p.fill(3, 6, 13, 8, kRed);
        p.fill(11, 6, 13, 11, kRed);
    };
    f[2] = letters("=", kInk);
    f[5] = [](Pen& p) {
        p.box(3, 3, 13, 13, kNode);
        cross(p, 2, 2, 14, 14, kRed);
    };
    f[6] = letters("()", kBlue);
    f[7] = letters("&", kBlue);
    f[8] = [](Pen& p) {
        p.line(3, 4, 8, 13, kAdded, 1);
        p.line(13, 4, 8, 13, kAdded, 1);
    };
    f[9] = [](Pen& p) {
        p.disc(1, 5, 9, 12, kInk, 1.4);
        p.disc(7, 5, 15, 12, kBlue, 1.4);
    };
    f[11] = letters("S", kPurple);
    f[12] = [](Pen& p) { scissors(p); };
    f[15] = [](Pen& p) {
        // The same curved arrow as the toolbar's f[23], with larger dots and a larger head for the
        // smaller size.
        for (double a = 0.1; a < 3.3; a += 0.06) {
            const double x = 9 + 5 * std::cos(a), y = 9.5 - 5 * std::sin(a);
            p.fill(x, y, x + 1.5, y + 1.5, kBlue);
        }
        p.poly({{1, 7.5}, {8.5, 7.5}, {4.75, 13}}, kBlue);
    };
    f[16] = [](Pen& p) {
        p.line(8, 4, 3, 12, kInk);
        p.line(8, 4, 13, 12, kInk);
        p.box(5.5, 1, 10.5, 5.5, kNode);
        cross(p, 2, 7, 14, 15, kRed);
    };
    f[17] = [](Pen& p) {
        p.box(1, 4, 10, 12, kNode);
        p.line(8, 14, 15, 5, kRed, 1);
    };
    f[18] = [](Pen& p) {
        p.box(1, 2, 7, 8, kNode);
        p.box(9, 8, 15, 14, kNode);
        p.line(4, 8, 12, 8, kBlue);
        p.fill(11.5, 6, 12.5, 8, kBlue);
    };
    f[19] = letters("_", kInk);
    f[20] = letters("..", kInk);
    f[21] = letters("<>", kPurple);
    f[22] = letters("&;", kTeal);
    f[23] = letters("[]", kAdded);
    f[24] = letters("{}", kRed);
    // Filled with kSwatch, which makes this the one face of the small bar that shows in its mask,
    // picture 205.
    f[30] = [](Pen& p) { p.box(1.5, 1.5, 14.5, 14.5, kSwatch, kInk); };
    f[31] = [](Pen& p) {
        p.line(8, 2, 8, 7, kInk);
        p.line(8, 7, 3, 13, kInk);
        p.line(8, 7, 13, 13, kInk);
        arrow_down(p, 8, 8, 15, kBlue);
    };
    return f;
}

// ---- the main command bar's faces (211), by key: 32-pixel pictures ----
std::map<int, Face> main_faces()
{
    // Drawn at size 32, where a unit is two pixels. The key is again the column in the strip, 0 to
    // 11. No face here uses kSwatch, so this strip needs no mask.
    std::map<int, Face> f;
    f[0] = [](Pen& p) {
        tree(p);
        // A star around (13, 3) whose points alternate between tips and inner corners. Its yellow
        // is too light for is_line, so the disabled face loses it.
        p.poly({{13, 0}, {14, 2.5}, {16, 3}, {14, 4}, {13, 6.5}, {12, 4}, {10, 3}, {12, 2.5}}, kMarker);
    };
    f[1] = [](Pen& p) {
        p.poly({{1, 4}, {6, 4}, {7.5, 6}, {15, 6}, {15, 14}, {1, 14}}, rgb(230, 190, 80));
        p.frame(1, 4, 15, 14, kBrown);
        p.poly({{3, 8}, {16, 8}, {14, 14}, {1, 14}}, rgb(250, 220, 120));
        p.line(3, 8, 16, 8, kBrown);
        p.line(16, 8, 14, 14, kBrown);
    };
    f[2] = [](Pen& p) {
        p.text("abc", 0.5, 2, kInk);
        p.text("...", 0.5, 9, kTextLine);
        magnifier(p, 11, 9, 3.5);
    };
    f[3] = [](Pen& p) {
        p.box(1, 2, 11, 10, kNode);
        p.text("NP", 2, 3.5, kBlue);
        magnifier(p, 11, 10, 3.5);
    };
    f[4] = [](Pen& p) {
        page(p, 2, 1, 13, 15);
        text_lines(p, 4, 4, 11, 4);
        p.fill(4, 3.5, 11, 5, kInk);
    };
    f[5] = [](Pen& p) {
        p.text("<", 0.5, 4, kPurple);
        p.text(">", 11.5, 4, kPurple);
        p.text("t", 6, 4, kInk);
    };
    f[6] = [](Pen& p) {
        p.fill(2, 9, 5, 15, kBlue);
        p.fill(6.5, 5, 9.5, 15, kRed);
        p.fill(11, 2, 14, 15, kAdded);
        p.fill(1, 15, 15, 16, kInk);
    };
    f[7] = [](Pen& p) {
        p.box(2, 2, 14, 14, kPaper, kInk);
        for (auto [x, y] : {std::pair{5.0, 5.0}, {11.0, 5.0}, {8.0, 8.0}, {5.0, 11.0}, {11.0, 11.0}})
            p.disc(x - 1.2, y - 1.2, x + 1.2, y + 1.2, kRed);
    };
    f[8] = [](Pen& p) {
        p.box(2, 1, 14, 15, kBlue, kInk);
        p.fill(4.5, 1.5, 11.5, 6, kPaper);
        p.fill(9.5, 2.5, 11, 5, kBlue);
        p.fill(4, 9, 12, 15, rgb(220, 220, 220));
    };
    f[9] = [](Pen& p) {
        // The upper and lower edges zigzag by two units, and the two lines drawn next follow the
        // same offsets: 1 to 13 at x 6 and 3 to 15 at x 10.
        p.poly({{1, 3}, {6, 1}, {10, 3}, {15, 1}, {15, 13}, {10, 15}, {6, 13}, {1, 15}}, rgb(210, 240, 200));
        p.line(6, 1, 6, 13, kDark);
        p.line(10, 3, 10, 15, kDark);
        p.frame(1, 1, 15, 15, kDark);
        p.disc(7, 5, 10, 8, kRed);
    };
    f[10] = [](Pen& p) {
        p.box(2, 1, 14, 15, kRed, kInk);
        p.fill(4, 2, 13, 14, kPaper);
        p.text("Aa", 4.5, 4.5, kInk);
    };
    f[11] = [](Pen& p) {
        p.box(1, 1, 6, 5, kNode);
        p.fill(3, 5, 4, 14, kDark);
        p.fill(3, 8, 7, 9, kDark);
        p.fill(3, 13, 7, 14, kDark);
        p.box(7, 6, 12, 10, kNode);
        p.box(7, 11, 12, 15, kNode);
        p.fill(12, 8, 15, 9, kDark);
    };
    return f;
}

// Whether a drawn pixel is a line or mark of the picture rather than a light
// fill (what a disabled face keeps).
bool is_line(Colour p)
{
    // Alpha 0 means nothing was drawn here.
    if (!(p >> 24))
        return false;
    // rgb(1, 2, 3) would pass as nearly black, and the whole swatch would be embossed as a solid
    // block.
    if (p == kSwatch)
        return false;
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // Brightness with the weights 30, 59 and 11, kept in hundredths to avoid a division. kBlue
    // gives 64 * 59 + 192 * 11 = 5888 and is a line; kMarker gives 22695 and a grey of 160 gives
    // 16000, so both are dropped.
    return r * 30 + g * 59 + b * 11 < 150 * 100;
}

// A strip of faces: normal faces above, their disabled forms below.
Canvas face_strip(int faces, int w, int h, int size, int top, const std::map<int, Face>& drawn)
{
    // Two rows of cells, each w by h: the disabled form of a face lies exactly h below the normal
    // one. Cells without a drawing stay plain in both.
    Canvas c(faces * w, 2 * h, kGround);
    for (const auto& [key, draw] : drawn) {
        if (key < 0 || key >= faces)
            continue;
        // Starts transparent, so that what the face draws can be told from the ground by its
        // alpha.
        Canvas face(size, size);
        Pen pen(face, 0, 0, size);
        draw(pen);
        // Centres the face in its cell. On the main bar key 3 gives 3 * 40 + (40 - 32) / 2 = 124;
        // on the other strips w equals size and the offset is 0.
        const int x = key * w + (w - size) / 2;
        for (int y = 0; y < size; ++y)
            for (int i = 0; i < size; ++i)
                if (face.at(i, y) >> 24)
                    c.set(x + i, top + y, face.at(i, y) == kSwatch ? kInk : face.at(i, y));
        // Disabled: the shape's dark lines embossed, white one pixel down and
        // right, grey over it; light fills fall back to the ground.
        for (int y = 0; y < size; ++y)
            for (int i = 0; i < size; ++i)
                if (is_line(face.at(i, y)))
                    c.set(x + i + 1, h + top + y + 1, kPaper);
        // Runs after the white pass, so grey wins where the two overlap and white shows just along
        // the lower right of the strokes. Swapped, white would cover the inside of thick shapes.
        for (int y = 0; y < size; ++y)
            for (int i = 0; i < size; ++i)
                if (is_line(face.at(i, y)))
                    c.set(x + i, h + top + y, rgb(128, 128, 128));
    }
    return c;
}

// The mask of a strip's colour faces: white where the chosen colour shows.
Canvas swatch_mask(int faces, int w, int h, int size, int top, const std::map<int, Face>& drawn)
{
    // Same size and cell positions as in face_strip, so both need the same numbers or the mask
    // does not lie over the faces. The lower half stays black: disabled faces have no part that
    // takes the chosen colour.
    Canvas mask(faces * w, 2 * h, kInk);
    for (const auto& [key, draw] : drawn) {
        if (key < 0 || key >= faces)
            continue;
        // The face is drawn again instead of read from the strip, where the swatch is already kInk
        // and cannot be told from the outlines.
        Canvas face(size, size);
        Pen pen(face, 0, 0, size);
        draw(pen);
        const int x = key * w + (w - size) / 2;
        for (int y = 0; y < size; ++y)
            for (int i = 0; i < size; ++i)
                if (face.at(i, y) == kSwatch)
                    mask.set(x + i, top + y, kPaper);
    }
    return mask;
}

// The ground between buttons: the buttons' grey, lit along the top.
Canvas ground(int w, int h)
{
    // All columns are alike, so the picture can be repeated sideways without a seam.
    Canvas c(w, h, kGround);
    c.rect(0, 0, w, 1, kPaper);
    return c;
}

// ---- the busy figure ----

// Six frames of a figure walking, black on white, 32 x 32 each.
Canvas walking_figure()
{
    Canvas c(192, 32, kPaper);
    for (int f = 0; f < 6; ++f) {
        // Six steps of a third of pi make one full turn, so the last frame leads back into the
        // first.
        const double phase = f * 3.14159265 / 3;
        const int ox = f * 32;
        // Arms and legs go to both sides by the same amount. In frame 1 the sine of 60 degrees
        // gives 4.33, so the arms end at x 19 and 10 after truncation and the legs, at 1.2 times
        // that, at 20 and 9, well inside the 32 pixels of a frame.
        const double swing = 5 * std::sin(phase);
        const double bob = std::fabs(std::cos(phase));
        // The cosine's size is 1 in frames 0 and 3 and 0.5 in the others, so the head starts at 5
        // or at 4.5.
        const double top = 4 + bob;
        c.ellipse(ox + 12, top, ox + 19, top + 7, kInk);                                          // head
        c.line(ox + 15, static_cast<int>(top + 7), ox + 15, static_cast<int>(top + 17), kInk, 3); // body
        c.line(ox + 15, static_cast<int>(top + 9), ox + static_cast<int>(15 + swing),
               static_cast<int>(top + 15), kInk,
               2); // arm
        c.line(ox + 15, static_cast<int>(top + 9), ox + static_cast<int>(15 - swing),
               static_cast<int>(top + 15), kInk, 2);
        // The feet stay on row 29 while the hips follow top, so the figure bobs without leaving
        // the ground.
        c.line(ox + 15, static_cast<int>(top + 17), ox + static_cast<int>(15 + swing * 1.2), 29, kInk,
               3); // legs
        c.line(ox + 15, static_cast<int>(top + 17), ox + static_cast<int>(15 - swing * 1.2), 29, kInk, 3);
    }
    return c;
}

// The three pictures belong together. The ellipse and the handle need the same coordinates in 207
// and 208, or a fringe would show where one covers more than the other.
void make_glass(Output& out)
{
    // 207: the glass: its rim and handle in colour, black elsewhere (ORed).
    Canvas glass(22, 22, kInk);
    // Radius 10 less the ring of 2.2 leaves an opening of radius 7.8, close to the radius of 8
    // that the lens in 209 has. Apart from the glint the opening stays black, which an OR leaves
    // unchanged.
    glass.ellipse(0, 0, 20, 20, rgb(200, 150, 40), 2.2);
    glass.line(17, 17, 21, 21, rgb(120, 70, 20), 3);
    // A glint on the lens.
    glass.set(6, 6, rgb(120, 120, 120));
    glass.set(7, 5, rgb(120, 120, 120));
    out.bitmap(207, glass);
    // 208: black where the glass stands (rim, lens and handle), white elsewhere.
    Canvas frame(22, 22, kPaper);
    // Filled, not a ring as in 207, because the area of the lens is cut out too.
    frame.ellipse(0, 0, 20, 20, kInk);
    frame.line(17, 17, 21, 21, kInk, 3);
    out.bitmap(208, frame, true);
    // 209: white inside the lens, black outside it (the enlarged square is cut round).
    Canvas lens(16, 16, kInk);
    lens.ellipse(0, 0, 16, 16, kPaper);
    out.bitmap(209, lens, true);
}

// ---- the search button's faces (32 x 32) ----
void make_status_faces(Output& out)
{
    struct Status {
        int id;
        std::function<void(Pen&)> draw;
        // Asks for the embossed grey form instead of the coloured one. 5206 and 5209 are the
        // greyed forms of 5205 and 5208 and repeat their drawing, so change both of a pair
        // together.
        bool greyed;
    };
    const Status faces[] = {
        {5203,
         [](Pen& p) {
             tree(p);
             p.line(9, 15, 15, 9, kBrown, 1);
             p.poly({{14, 6}, {15, 8}, {17, 8.5}, {15, 9.5}, {14, 11.5}, {13, 9.5}, {11, 8.5}, {13, 8}},
                    kMarker);
         },
         false},
        {5204,
         [](Pen& p) {
             magnifier(p, 5.5, 5.5, 4.5);
             magnifier(p, 10.5, 9, 4.5);
         },
         false},
        {5205,
         [](Pen& p) {
             magnifier(p, 6.5, 6.5, 6);
             play(p, 4.5, 3.5, 9.5, 9.5, kAdded);
         },
         false},
        {5206,
         [](Pen& p) {
             magnifier(p, 6.5, 6.5, 6);
             play(p, 4.5, 3.5, 9.5, 9.5, kAdded);
         },
         true},
        {5207,
         [](Pen& p) {
             magnifier(p, 6.5, 6.5, 6);
             p.fill(3.5, 3.5, 5, 9.5, kAdded);
             play(p, 6, 3.5, 10, 9.5, kAdded);
         },
         false},
        {5208,
         [](Pen& p) {
             // Covers 0.3 to 5.6 of a full turn of 6.28, so the ring is open at the right. Steps
             // of 0.04 on a radius of 5.5 lie 0.22 units apart, far less than the 1.2-unit dots,
             // so the line looks solid.
             for (double a = 0.3; a < 5.6; a += 0.04) {
                 const double x = 8 + 5.5 * std::cos(a), y = 8 - 5.5 * std::sin(a);
                 p.fill(x - 0.6, y - 0.6, x + 0.6, y + 0.6, kAdded);
             }
             p.poly({{11, 1}, {15, 4.5}, {10, 6}}, kAdded);
             p.box(5.5, 5.5, 10.5, 10.5, kNode);
         },
         false},
        {5209,
         [](Pen& p) {
             for (double a = 0.3; a < 5.6; a += 0.04) {
                 const double x = 8 + 5.5 * std::cos(a), y = 8 - 5.5 * std::sin(a);
                 p.fill(x - 0.6, y - 0.6, x + 0.6, y + 0.6, kAdded);
             }
             p.poly({{11, 1}, {15, 4.5}, {10, 6}}, kAdded);
             p.box(5.5, 5.5, 10.5, 10.5, kNode);
         },
         true},
    };
    for (const Status& s : faces) {
        // Drawn on a transparent canvas first, as in face_strip, so that the alpha tells the
        // picture from the ground; here each picture gets one form only.
        Canvas picture(32, 32);
        Pen pen(picture, 0, 0, 32);
        s.draw(pen);
        Canvas c(32, 32, kGround);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Colour p = picture.at(x, y);
                if (!s.greyed && (p >> 24))
                    c.set(x, y, p);
                else if (s.greyed && is_line(p))
                    c.set(x + 1, y + 1, kPaper);
            }
        // A separate pass, as in face_strip: the grey has to land on top of the white that is
        // shifted by one pixel.
        if (s.greyed)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (is_line(picture.at(x, y)))
                        c.set(x, y, rgb(128, 128, 128));
        out.bitmap(s.id, c);
    }
}

} // namespace

// Writes the bitmaps 200 to 213 and 5203 to 5209 through out, which adds one resource line a
// picture in the order of the calls. A failed write clears out.ok and does not stop the rest.
void make_bar_art(Output& out)
{
    // The ground between buttons: the toolbar's (1.0 and 1.2) and the main bar's.
    out.bitmap(200, ground(120, 20));
    out.bitmap(201, ground(120, 24));
    out.bitmap(210, ground(120, 60));
    // The toolbar window: 122 faces of 16 (20 for large buttons), masks of the colour faces.
    const std::map<int, Face> tool = toolbar_faces();
    // 122 faces cover the keys 0 to 121, and a higher key is passed over, so a new one means
    // raising the count in all four calls. One map serves both sizes and both masks, which keeps
    // them in agreement. At size 16 the strip is 1952 by 32 pixels.
    out.bitmap(202, face_strip(122, 16, 16, 16, 0, tool));
    out.bitmap(203, face_strip(122, 20, 20, 20, 0, tool));
    // The masks go out with one bit a pixel, kPaper as 1 and kInk as 0.
    out.bitmap(212, swatch_mask(122, 16, 16, 16, 0, tool), true);
    out.bitmap(213, swatch_mask(122, 20, 20, 20, 0, tool), true);
    // The small shared bar: 32 faces of 13, and its mask.
    const std::map<int, Face> small = small_faces();
    out.bitmap(204, face_strip(32, 13, 13, 13, 0, small));
    out.bitmap(205, swatch_mask(32, 13, 13, 13, 0, small), true);
    // The main command bar: 12 faces of 40 x 50, the picture in the upper 32
    // pixels (the label goes below it).
    out.bitmap(211, face_strip(12, 40, 50, 32, 2, main_faces()));
    // The busy figure and its glass; the search button's faces.
    out.bitmap(206, walking_figure(), true);
    make_glass(out);
    make_status_faces(out);
}

} // namespace art
