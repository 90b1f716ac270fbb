// region.h: a set of pixels kept as horizontal bands of sorted, disjoint
// x-spans (all edges half-open), the form clip regions and GDI regions take.
// Invariant: bands are sorted, do not overlap, hold at least one span, and
// no two touching bands hold the same spans.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/win_geometry.h"

namespace platform {

struct Span {
    int x0; // first pixel
    int x1; // one past the last pixel
    bool operator==(const Span&) const = default;
};

enum class RegionOp { And, Or, Xor, Diff };

class Region {
public:
    Region() = default;
    // An empty or inverted rectangle gives an empty region.
    explicit Region(const RECT& r);

    bool is_empty() const { return bands_.empty(); }
    bool is_rectangle() const { return bands_.size() == 1 && bands_[0].spans.size() == 1; }
    // The smallest rectangle holding the region; all zero when it is empty.
    RECT bounds() const;
    bool contains(int x, int y) const;
    void offset(int dx, int dy);
    // The region cut into rectangles, top to bottom and left to right.
    std::vector<RECT> rects() const;

    static Region combine(const Region& a, const Region& b, RegionOp op);
    // A region from the spans of consecutive rows starting at `first_row`:
    // each row's spans sorted by x and apart from one another.
    static Region from_rows(int first_row, const std::vector<std::vector<Span>>& rows);
    Region intersected(const Region& other) const { return combine(*this, other, RegionOp::And); }

    // Calls f(x0, x1) for every part of the row span [x0, x1) at y inside the region.
    template <typename F>
    void clip_span(int y, int x0, int x1, F&& f) const
    {
        const std::vector<Span>* spans = spans_at(y);
        if (!spans)
            return;
        auto it =
            std::upper_bound(spans->begin(), spans->end(), x0, [](int x, const Span& s) { return x < s.x1; });
        for (; it != spans->end() && it->x0 < x1; ++it) {
            const int a = std::max(x0, it->x0), b = std::min(x1, it->x1);
            if (a < b)
                f(a, b);
        }
    }

    bool operator==(const Region&) const = default;

private:
    struct Band {
        int y0;
        int y1;
        std::vector<Span> spans;
        bool operator==(const Band&) const = default;
    };
    const std::vector<Span>* spans_at(int y) const;
    void append_band(int y0, int y1, std::vector<Span>&& spans);

    std::vector<Band> bands_;
};

} // namespace platform
