// region.cpp: banded regions and their boolean combination. Combination cuts
// both regions at every band edge of either and combines the spans of each
// slice, so the result is in canonical banded form again.
#include "platform/region.h"

#include <climits>

namespace platform {

// Keeps a pixel set as bands of rows with equal x-spans; a query first finds the band of its row,
// then looks along that band's spans. combine and from_rows build their results from top to bottom
// through append_band, which drops empty bands and merges touching equal ones. The queries rely on
// that order and on no stored band being empty.
Region::Region(const RECT& r)
{
    if (r.left < r.right && r.top < r.bottom)
        bands_.push_back({r.top, r.bottom, {{r.left, r.right}}});
}

RECT Region::bounds() const
{
    if (bands_.empty())
        return RECT{0, 0, 0, 0};
    int left = INT_MAX, right = INT_MIN;
    for (const Band& b : bands_) {
        // Spans are sorted and each band has at least one, so front and back give the band's full
        // extent.
        left = std::min(left, b.spans.front().x0);
        right = std::max(right, b.spans.back().x1);
    }
    return RECT{left, bands_.front().y0, right, bands_.back().y1};
}

const std::vector<Span>* Region::spans_at(int y) const
{
    // Finds the first band that ends below y. With bands [0,10) and [20,30), y = 10 lands on the
    // second, and the y0 test then reports the gap.
    auto it =
        std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.y1; });
    if (it == bands_.end() || y < it->y0)
        return nullptr;
    return &it->spans;
}

bool Region::contains(int x, int y) const
{
    bool inside = false;
    clip_span(y, x, x + 1, [&](int, int) { inside = true; });
    return inside;
}

void Region::offset(int dx, int dy)
{
    for (Band& b : bands_) {
        b.y0 += dy;
        b.y1 += dy;
        for (Span& s : b.spans) {
            s.x0 += dx;
            s.x1 += dx;
        }
    }
}

std::vector<RECT> Region::rects() const
{
    std::vector<RECT> out;
    for (const Band& b : bands_)
        for (const Span& s : b.spans)
            out.push_back(RECT{s.x0, b.y0, s.x1, b.y1});
    return out;
}

void Region::append_band(int y0, int y1, std::vector<Span>&& spans)
{
    if (spans.empty())
        return;
    // Bands must arrive from top to bottom, since only the last one is compared for merging.
    if (!bands_.empty() && bands_.back().y1 == y0 && bands_.back().spans == spans) {
        bands_.back().y1 = y1;
        return;
    }
    bands_.push_back({y0, y1, std::move(spans)});
}

Region Region::from_rows(int first_row, const std::vector<std::vector<Span>>& rows)
{
    Region out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<Span> spans = rows[i];
        const int y = first_row + static_cast<int>(i);
        out.append_band(y, y + 1, std::move(spans));
    }
    return out;
}

namespace {

bool apply_op(RegionOp op, bool a, bool b)
{
    switch (op) {
        case RegionOp::And: return a && b;
        case RegionOp::Or: return a || b;
        case RegionOp::Xor: return a != b;
        case RegionOp::Diff: return a && !b;
    }
    return false;
}

bool covered(const std::vector<Span>* spans, int x)
{
    if (!spans)
        return false;
    for (const Span& s : *spans)
        if (x >= s.x0 && x < s.x1)
            return true;
    return false;
}

std::vector<Span> combine_spans(const std::vector<Span>* a, const std::vector<Span>* b, RegionOp op)
{
    std::vector<int> xs;
    for (const auto* list : {a, b})
        if (list)
            for (const Span& s : *list) {
                xs.push_back(s.x0);
                xs.push_back(s.x1);
            }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Span> out;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        // No span edge lies between two neighbouring cuts, so testing the left one settles the
        // whole piece. For [0,10) Xor [5,15) the cuts 0, 5, 10, 15 give [0,5) and [10,15).
        if (!apply_op(op, covered(a, xs[i]), covered(b, xs[i])))
            continue;
        if (!out.empty() && out.back().x1 == xs[i])
            out.back().x1 = xs[i + 1];
        else
            out.push_back({xs[i], xs[i + 1]});
    }
    return out;
}

} // namespace

Region Region::combine(const Region& a, const Region& b, RegionOp op)
{
    std::vector<int> ys;
    for (const Region* r : {&a, &b})
        for (const Band& band : r->bands_) {
            ys.push_back(band.y0);
            ys.push_back(band.y1);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const auto* sa = a.spans_at(ys[i]);
        const auto* sb = b.spans_at(ys[i]);
        // Each operation gives false for two uncovered pixels, so a slice outside both regions can
        // be skipped.
        if (!sa && !sb)
            continue;
        out.append_band(ys[i], ys[i + 1], combine_spans(sa, sb, op));
    }
    return out;
}

} // namespace platform
