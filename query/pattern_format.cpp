// pattern_format.cpp: writing sorted codes as set text.
#include "query/pattern_format.h"

#include "query/pattern_chars.h"

#include <algorithm>
#include <vector>

namespace {

// Rewrites a string of codes as compact set text in the same buffer. FormatCharSetRanges sorts a
// copy, drops duplicates, builds members and ranges in a second vector, and copies back as much as
// fits.
constexpr bool needs_escape_in_set(CharCode code)
{
    return code == PatternRange || code == PatternSeparator || code == PatternNegate || code == PatternEscape;
}

void put_member(std::vector<CharCode>& out, CharCode code)
{
    if (needs_escape_in_set(code))
        out.push_back(PatternEscape);
    out.push_back(code);
}

} // namespace

int CompareCodes(const void* a, const void* b)
{
    CharCode x = *static_cast<const CharCode*>(a);
    CharCode y = *static_cast<const CharCode*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

CharCode* FormatCharSetRanges(CharCode* codes, std::size_t capacity)
{
    // With no room even for a terminator, the buffer stays as it is.
    if (!codes || capacity == 0)
        return codes;
    std::vector<CharCode> sorted(codes, codes + CodeStringLength(codes));
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // Each item (a member, or a range's "-" and end) ends at a recorded
    // length, so that a cut falls between items.
    std::vector<CharCode> out;
    std::vector<std::size_t> item_ends;
    CharCode previous = 0;
    bool written = false;
    for (std::size_t i = 0; i < sorted.size();) {
        CharCode code = sorted[i];
        // The first code of a run is always written here. The flag is needed because code 1 would
        // otherwise seem to follow the initial 0.
        if (!written || code != previous + 1) {
            put_member(out, code);
            item_ends.push_back(out.size());
            previous = code;
            written = true;
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < sorted.size() && sorted[last + 1] == sorted[last] + 1)
            ++last;
        // The run's first code is already out, so three more make a run of four: "abcdf" gives
        // "a-df", but "abc" stays "abc".
        if (last - i + 1 >= 3) {
            out.push_back(PatternRange);
            put_member(out, sorted[last]);
            item_ends.push_back(out.size());
        } else {
            for (std::size_t k = i; k <= last; ++k) {
                put_member(out, sorted[k]);
                item_ends.push_back(out.size());
            }
        }
        previous = sorted[last];
        i = last + 1;
    }

    std::size_t length = out.size();
    if (length + 1 > capacity) {
        length = 0;
        // With capacity 4, "a-df" has items ending at 1, 3 and 4; with the terminator only 3 fits,
        // leaving "a-d".
        for (std::size_t end : item_ends) {
            if (end + 1 > capacity)
                break;
            length = end;
        }
    }
    std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length), codes);
    codes[length] = 0;
    return codes;
}
