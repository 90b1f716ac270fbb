// word_highlights.cpp: mixing highlight colours into words and marking the
// distance of each word from the highlighted ones.
#include "corpus/word_highlights.h"

#include "corpus/word_record.h"

#include <cstdint>
#include <vector>

namespace {

// Keeps a colour, a mix count and a set of flags on each word of a sentence, with the distance to
// a highlight in the low bits of the flags. ResetWordHighlights comes first, then the mixing
// functions for each match, and MarkHighlightDistances last, because it rewrites the flags of the
// words it starts from. Both mixing functions set the touched flag on words they colour, which
// makes those words starting points whatever the mask.
std::uint32_t channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

// Each channel (old x n + new) / (n + 1), rounded down.
std::uint32_t weighted_mix(std::uint32_t old, std::uint32_t added, std::uint32_t n)
{
    // With n = 3, channels 200 and 100 give (600 + 100) / 4 = 175. Only the three low bytes are
    // mixed, so the high byte of the result is 0.
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16})
        mixed |= ((channel(old, shift) * n + channel(added, shift)) / (n + 1)) << shift;
    return mixed;
}

// The word is visited before it is compared with `last`, which makes the range inclusive. A null
// `last` matches no word, so the walk runs to the end.
template <typename Visit>
void for_range(WordRecord* first, WordRecord* last, Visit visit)
{
    for (WordRecord* word = first; word; word = word->next) {
        visit(word);
        if (word == last)
            break;
    }
}

} // namespace

std::uint32_t MixColours(std::uint32_t a, std::uint32_t b)
{
    if (a == b)
        return a;
    return weighted_mix(a, b, 1);
}

std::uint32_t MixColoursWeighted(std::uint32_t a, std::uint32_t b, int n)
{
    // n = -1 would make the divisor n + 1 zero.
    if (a == b || n == -1)
        return a;
    if (n == 1)
        return MixColours(a, b);
    // Through 64 bits: a weight near the int limits never overflows a channel.
    const std::int64_t w = n;
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16}) {
        // A negative weight can push the quotient out of 0..255; the mask then keeps it from
        // spilling into the next channel.
        const std::int64_t c = (std::int64_t{channel(a, shift)} * w + channel(b, shift)) / (w + 1);
        mixed |= static_cast<std::uint32_t>(c & 0xFF) << shift;
    }
    return mixed;
}

void ResetWordHighlights(WordRecord* first)
{
    for (WordRecord* word = first; word; word = word->next) {
        word->flags = WordDistanceMask;
        word->mixCount = 0;
        word->colour = 0;
    }
}

void MixWordHighlight(WordRecord* first, WordRecord* last, std::uint32_t colour)
{
    for_range(first, last, [colour](WordRecord* word) {
        if (word->flags & WordHighlighted) {
            // The count rises before the mix, so a second colour enters with weight one third: 90
            // and then 30 give (90 x 2 + 30) / 3 = 70.
            ++word->mixCount;
            if (colour != word->colour)
                word->colour = weighted_mix(word->colour, colour, static_cast<std::uint32_t>(word->mixCount));
        } else {
            // The first direct highlight replaces any colour that MixWordHighlightWeighted left
            // and starts the count again.
            word->colour = colour;
            word->mixCount = 1;
            word->flags |= WordHighlighted;
        }
        word->flags |= WordTouched;
    });
}

void MixWordHighlightWeighted(WordRecord* first, WordRecord* last, std::uint32_t colour)
{
    for_range(first, last, [colour](WordRecord* word) {
        // Set before the early return, so that highlighted words are marked too although their
        // colour is left alone.
        word->flags |= WordMarked;
        if (word->flags & WordHighlighted)
            return;
        ++word->mixCount;
        // Colour 0 means none yet, so the first colour is taken unmixed.
        if (word->colour == 0)
            word->colour = colour;
        else if (word->colour != colour)
            word->colour = word->mixCount == 1 ? MixColours(word->colour, colour)
                                               : weighted_mix(word->colour, colour,
                                                              static_cast<std::uint32_t>(word->mixCount));
        word->flags |= WordTouched;
    });
}

void MarkHighlightDistances(WordRecord* first, std::uint32_t mask)
{
    constexpr std::uint32_t kFarthest = 15;
    std::vector<WordRecord*> sources;
    for (WordRecord* word = first; word; word = word->next)
        if ((word->flags & mask) || (word->flags & WordTouched)) {
            // Replaces all flags, which sets the distance bits to 0. The sum works only while the
            // mask shares no bit with WordTouched or the distance.
            word->flags = mask + WordTouched;
            sources.push_back(word);
        }
    auto lower_to = [](WordRecord* word, std::uint32_t d) {
        // A word already as near to another source stops the walk, since that source serves the
        // words beyond it as well. With sources at 0 and 6, the walk back from 6 lowers words 5
        // and 4 to 1 and 2 and stops at 3, which already has 3.
        if ((word->flags & WordDistanceMask) <= d)
            return false;
        word->flags = (word->flags & ~WordDistanceMask) | d;
        return true;
    };
    for (WordRecord* word : sources) {
        std::uint32_t d = 1;
        for (WordRecord* w = word->previous; w && d <= kFarthest && lower_to(w, d); w = w->previous)
            ++d;
        d = 1;
        for (WordRecord* w = word->next; w && d <= kFarthest && lower_to(w, d); w = w->next)
            ++d;
    }
}
