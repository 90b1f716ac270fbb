// rasterizer.cpp: coverage of wide lines, polygons, ellipses and arcs. Polygon
// and ellipse tests are exact integer arithmetic; wide lines use doubles with
// the centre nudged 1e-7 down, which decides only exact boundary hits.
#include "platform/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace platform {

// Works out which pixels a shape covers, row by row, and collects them as half-open spans in a
// SpanList. Wide lines and polygons are solved one scan row at a time and may leave overlapping or
// touching spans, which this method sorts and merges. Ellipses come from an exact integer row
// test, and an outline is the outer row minus the inner one. Arcs take the ellipse outline and
// keep the pixels whose angle lies in the sweep.
void SpanList::normalise()
{
    std::sort(spans_.begin(), spans_.end(),
              [](const RowSpan& a, const RowSpan& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    std::vector<RowSpan> merged;
    merged.reserve(spans_.size());
    for (const RowSpan& s : spans_) {
        // Touching spans are joined as well as overlapping ones: [2, 5) and [5, 9) become [2, 9).
        // This relies on the sort by row and then x0.
        if (!merged.empty() && merged.back().y == s.y && s.x0 <= merged.back().x1)
            merged.back().x1 = std::max(merged.back().x1, s.x1);
        else
            merged.push_back(s);
    }
    spans_ = std::move(merged);
}

// A linear search that does not rely on order, so it also works before normalise().
bool SpanList::contains(int x, int y) const
{
    for (const RowSpan& s : spans_)
        if (s.y == y && x >= s.x0 && x < s.x1)
            return true;
    return false;
}

namespace {

struct Interval {
    double lo;
    double hi;
};

// The x interval where lo <= k * x + c <= hi, or nothing.
std::optional<Interval> solve_linear(double k, double c, double lo, double hi)
{
    // With no x term the condition holds for every x or for none. The huge bounds stand for every
    // x and also avoid a division by zero.
    if (k == 0) {
        if (c < lo || c > hi)
            return std::nullopt;
        return Interval{-1e300, 1e300};
    }
    double a = (lo - c) / k, b = (hi - c) / k;
    // Dividing by a negative k reverses the bounds.
    if (a > b)
        std::swap(a, b);
    return Interval{a, b};
}

std::optional<Interval> intersect(std::optional<Interval> a, std::optional<Interval> b)
{
    if (!a || !b)
        return std::nullopt;
    Interval r{std::max(a->lo, b->lo), std::min(a->hi, b->hi)};
    if (r.lo > r.hi)
        return std::nullopt;
    return r;
}

// The chord that row y cuts from a disk: half its length is the square root of radius squared
// minus dy squared, and a negative value means the row misses the disk.
std::optional<Interval> disk_row(double cx, double cy, double radius, double y)
{
    const double dy = y - cy;
    const double h2 = radius * radius - dy * dy;
    if (h2 < 0)
        return std::nullopt;
    const double h = std::sqrt(h2);
    return Interval{cx - h, cx + h};
}

// Pixels whose nudged centres fall in [lo, hi]: left edge in, right edge out.
void add_interval(SpanList& out, int y, const Interval& iv)
{
    // Clamped first, because converting a double outside the range of int is undefined. The
    // interval [8.5, 11.5] becomes the span [9, 12), pixels 9 to 11.
    const double lo = std::max(iv.lo, -1e9), hi = std::min(iv.hi, 1e9);
    out.add(y, static_cast<int>(std::ceil(lo - 1e-9)), static_cast<int>(std::ceil(hi - 1e-9)));
}

} // namespace

// Each row is the union of the straight body and the two round end caps, reduced to a single
// interval. A segment of zero length adds nothing, not even a dot.
void add_wide_line(SpanList& out, POINT a, POINT b, int width)
{
    if (a.x == b.x && a.y == b.y)
        return;
    const double r = width / 2.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // One spare row on each side absorbs rounding; rows that miss the shape add nothing.
    const int y_first = static_cast<int>(std::floor(std::min(a.y, b.y) - r)) - 1;
    const int y_last = static_cast<int>(std::ceil(std::max(a.y, b.y) + r)) + 1;
    for (int y = y_first; y <= y_last; ++y) {
        // The nudge settles ties at the edges: a horizontal line at y = 10 with width 2 covers
        // rows 9 and 10, not 11.
        const double yy = y + 1e-7;
        const double ry = yy - a.y;
        // The straight part: distance to the line within r and the projection on
        // the segment, both linear in x - a.x.
        auto body =
            intersect(solve_linear(dy, -ry * dx, -r * len, r * len), solve_linear(dx, ry * dy, 0, len * len));
        if (body)
            body = Interval{body->lo + a.x, body->hi + a.x}; // solved for x - a.x
        std::optional<Interval> whole;
        // The whole shape is convex, so its pixels in a row have no gap, and the smallest and
        // largest bounds of the pieces describe it exactly.
        for (auto piece : {body, disk_row(a.x, a.y, r, yy), disk_row(b.x, b.y, r, yy)}) {
            if (!piece)
                continue;
            if (!whole)
                whole = piece;
            else
                whole = Interval{std::min(whole->lo, piece->lo), std::max(whole->hi, piece->hi)};
        }
        if (whole)
            add_interval(out, y, *whole);
    }
}

void add_polygon_fill(SpanList& out, const POINT* pts, int count, int fill_mode)
{
    if (count < 3)
        return;
    struct Edge {
        long long xa, ya, xb, yb;
        int dir;
    };
    std::vector<Edge> edges;
    long long ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 0; i < count; ++i) {
        // The modulo joins the last point back to the first, so callers need not repeat it.
        const POINT p = pts[i], q = pts[(i + 1) % count];
        ymin = std::min<long long>(ymin, p.y);
        ymax = std::max<long long>(ymax, p.y);
        // A horizontal edge has no single crossing with a row; the edges that meet its ends bound
        // the span.
        if (p.y == q.y)
            continue;
        // Edges are stored from top to bottom, with dir keeping the original direction for the
        // winding count.
        if (p.y < q.y)
            edges.push_back({p.x, p.y, q.x, q.y, 1});
        else
            edges.push_back({q.x, q.y, p.x, p.y, -1});
    }
    struct Crossing {
        long long x; // first pixel at or right of the crossing
        int dir;
    };
    std::vector<Crossing> xs;
    for (long long y = ymin; y < ymax; ++y) {
        xs.clear();
        for (const Edge& e : edges) {
            // The lower end is excluded, so a vertex shared by two edges running on downwards
            // counts once, and each row gets an even number of crossings.
            if (y < e.ya || y >= e.yb)
                continue;
            // For an edge from (0, 0) to (3, 2), row 1 crosses at 1.5 and gives x = 2. Rounding up
            // at both ends of a span puts the left edge in and the right edge out.
            xs.push_back({e.xa + ceil_div((y - e.ya) * (e.xb - e.xa), e.yb - e.ya), e.dir});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += xs[i].dir;
            // Mode 2 fills where the directions do not cancel out; any other mode fills between
            // alternate pairs of crossings.
            const bool inside = fill_mode == 2 ? winding != 0 : (i % 2) == 0;
            if (inside)
                out.add(static_cast<int>(y), static_cast<int>(xs[i].x), static_cast<int>(xs[i + 1].x));
        }
    }
}

namespace {

// Pixel range [x0, x1] of row y inside the closed ellipse centred at
// (cx2 / 2, cy2 / 2) with semi-axes a2 / 2 and b2 / 2 (all doubled to stay integral).
bool ellipse_row(long long cx2, long long cy2, long long a2, long long b2, int y, int& x0, int& x1)
{
    if (a2 <= 0 || b2 <= 0)
        return false;
    // Distances are doubled, so a centre half-way between pixels stays an integer. With X = 2x -
    // cx2, a pixel is inside when X²·b2² <= a2²·(b2² - Y²).
    const long long Y = 2LL * y - cy2;
    if (Y * Y > b2 * b2)
        return false;
    // These are products of four lengths, which can exceed 64 bits.
    const __int128 rhs = static_cast<__int128>(a2) * a2 * (b2 * b2 - Y * Y);
    const __int128 bb = static_cast<__int128>(b2) * b2;
    long long m =
        static_cast<long long>(std::sqrt(static_cast<long double>(rhs) / static_cast<long double>(bb)));
    // The floating-point root is only an estimate; the two loops move m to the largest integer
    // that passes the exact test.
    while (m > 0 && static_cast<__int128>(m) * m * bb > rhs)
        --m;
    while (static_cast<__int128>(m + 1) * (m + 1) * bb <= rhs)
        ++m;
    // For a box from 0 to 5, cx2 is 4 and the middle row gives m = 5. It drops to 4, so the row is
    // pixels 0 to 4, and the divisions by 2 below are exact.
    if (((m - cx2) & 1) != 0)
        --m; // X = 2x - cx2 shares cx2's parity
    // Reached when m was 0 and cx2 is odd: the row touches the ellipse but holds no pixel centre.
    if (m < 0)
        return false;
    x0 = static_cast<int>((cx2 - m) / 2);
    x1 = static_cast<int>((cx2 + m) / 2);
    return true;
}

RECT normalised(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// Adds [a0, a1] minus [b0, b1] (inclusive ranges; the second may be absent).
void add_difference(SpanList& out, int y, int a0, int a1, bool has_b, int b0, int b1)
{
    if (!has_b || b0 > b1) {
        out.add(y, a0, a1 + 1);
        return;
    }
    // The parts left and right of the hole: 0 to 4 minus 1 to 3 leaves pixels 0 and 4.
    // SpanList::add drops a part that comes out empty.
    out.add(y, a0, std::min(a1, b0 - 1) + 1);
    out.add(y, std::max(a0, b1 + 1), a1 + 1);
}

} // namespace

EllipseSpans ellipse_spans(const RECT& box_in, int pen_width)
{
    EllipseSpans out;
    const RECT box = normalised(box_in);
    // Twice the midpoint of the first and last pixel, as the right and bottom edges are exclusive.
    const long long cx2 = static_cast<long long>(box.left) + box.right - 1;
    const long long cy2 = static_cast<long long>(box.top) + box.bottom - 1;
    const long long w2 = box.right - box.left, h2 = box.bottom - box.top;
    if (w2 <= 0 || h2 <= 0)
        return out;
    // Without a pen the whole filled ellipse is interior and the outline stays empty.
    if (pen_width <= 0) {
        for (int y = box.top; y < box.bottom; ++y) {
            int x0, x1;
            if (ellipse_row(cx2, cy2, w2, h2, y, x0, x1))
                out.interior.add(y, x0, x1 + 1);
        }
        return out;
    }
    if (pen_width == 1) {
        struct Row {
            bool any = false;
            int x0 = 0, x1 = 0;
        };
        auto row = [&](int y) {
            Row r;
            // Rows outside the box count as empty, which makes the top and bottom rows all
            // outline.
            if (y >= box.top && y < box.bottom)
                r.any = ellipse_row(cx2, cy2, w2, h2, y, r.x0, r.x1);
            return r;
        };
        Row above = row(box.top - 1), here = row(box.top);
        for (int y = box.top; y < box.bottom; ++y) {
            const Row below = row(y + 1);
            if (here.any) {
                // A pixel is interior only if its left, right, upper and lower neighbours are all
                // in the ellipse. In a 5 by 5 box row 1 spans 0 to 4 and row 0 spans 1 to 3, so
                // pixels 1 to 3 are interior and 0 and 4 are outline.
                const bool inner = above.any && below.any;
                const int i0 = inner ? std::max({here.x0 + 1, above.x0, below.x0}) : 0;
                const int i1 = inner ? std::min({here.x1 - 1, above.x1, below.x1}) : -1;
                add_difference(out.outline, y, here.x0, here.x1, inner, i0, i1);
                if (inner && i0 <= i1)
                    out.interior.add(y, i0, i1 + 1);
            }
            above = here;
            here = below;
        }
        return out;
    }
    // A band pen_width wide centred on the path through the outline's pixel centres.
    const long long ow = w2 - 1 + pen_width, oh = h2 - 1 + pen_width;
    // For a box 11 wide and a pen of 3, the outer width is 13 and the inner 7, which leaves 3 on
    // each side. If the pen is so wide that an inner size is not positive, ellipse_row refuses it
    // and the whole row is outline.
    const long long iw = w2 - 1 - pen_width, ih = h2 - 1 - pen_width;
    const int y_first = static_cast<int>(ceil_div(cy2 - oh, 2));
    // For negative sums the division rounds up and may add one row too many, which ellipse_row
    // then rejects.
    const int y_last = static_cast<int>((cy2 + oh) / 2);
    for (int y = y_first; y <= y_last; ++y) {
        int o0, o1, i0 = 0, i1 = -1;
        if (!ellipse_row(cx2, cy2, ow, oh, y, o0, o1))
            continue;
        const bool has_inner = ellipse_row(cx2, cy2, iw, ih, y, i0, i1);
        add_difference(out.outline, y, o0, o1, has_inner, i0, i1);
        if (has_inner)
            out.interior.add(y, i0, i1 + 1);
    }
    return out;
}

SpanList arc_spans(const RECT& box_in, POINT start, POINT end, int pen_width)
{
    const RECT box = normalised(box_in);
    const double cx2 = static_cast<double>(box.left) + box.right - 1;
    const double cy2 = static_cast<double>(box.top) + box.bottom - 1;
    constexpr double kTurn = 2 * std::numbers::pi;
    // y is negated because it grows downwards on the screen; angles then increase
    // counter-clockwise as seen.
    auto angle = [&](double x, double y) { return std::atan2(-(2 * y - cy2), 2 * x - cx2); };
    const double a0 = angle(start.x, start.y);
    // The difference may be negative and fmod keeps the sign, so two turns are added first. From
    // three o'clock to twelve o'clock this gives a quarter turn.
    double sweep = std::fmod(angle(end.x, end.y) - a0 + 2 * kTurn, kTurn);
    if (sweep == 0)
        sweep = kTurn;
    SpanList out;
    const EllipseSpans e = ellipse_spans(box, std::max(pen_width, 1));
    for (const RowSpan& s : e.outline.spans())
        for (int x = s.x0; x < s.x1; ++x) {
            // Measured from the start ray like sweep, so an arc that passes the jump in atan2 at
            // nine o'clock needs no special case.
            const double d = std::fmod(angle(x, s.y) - a0 + 2 * kTurn, kTurn);
            if (d <= sweep)
                out.add(s.y, x, x + 1);
        }
    // Pixels were added one at a time; this joins neighbours into runs again.
    out.normalise();
    return out;
}

} // namespace platform
