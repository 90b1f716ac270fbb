// token_scan.h: the scans with which the token readers cut runs of buffered
// bytes: the end of a token's run, found 16 bytes a step where the processor
// offers SSE2 and by a table otherwise, and the copy of a short run.
//
// A scan never reads at or past `end`: the last bytes before it, fewer than
// a step, are tested one at a time.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/token_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first byte in [p, end) that ends a token outside quotes (TokenStops, or
// TokenStopsWithComments when `comments`); end when there is none.
inline const unsigned char* FindTokenStop(const unsigned char* p, const unsigned char* end, bool comments)
{
#if defined(__SSE2__)
    const __m128i blank_top = _mm_set1_epi8(32);
    const __m128i paren = _mm_set1_epi8(')');
    // "]" and "}" differ in the bit 0x20 alone, and no other byte becomes
    // "}" with that bit set.
    const __m128i brace = _mm_set1_epi8('}');
    const __m128i bit20 = _mm_set1_epi8(0x20);
    const __m128i hash = _mm_set1_epi8(comments ? '#' : ')');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stop = _mm_cmpeq_epi8(_mm_min_epu8(v, blank_top), v); // NUL and the blanks
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, paren));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(_mm_or_si128(v, bit20), brace));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, hash));
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop)))
            return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    const bool* stops = comments ? TokenStopsWithComments.stop : TokenStops.stop;
    while (p < end && !stops[*p])
        ++p;
    return p;
}

// The first byte in [p, end) that ends the inside of a quoted token: the
// quote, a CR (which may start a line end of two bytes), a NUL, and "#" when
// `comments`; end when there is none.
inline const unsigned char* FindQuoteStop(const unsigned char* p, const unsigned char* end, bool comments)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i hash = _mm_set1_epi8(comments ? '#' : '"');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, cr));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, zero));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, hash));
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop)))
            return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\r' && *p != 0 && !(comments && *p == '#'))
        ++p;
    return p;
}

// Copies the n bytes at `from` to `to`, exactly those: short runs by two
// overlapping moves of a fixed size, so that no call is made for them.
inline void CopyRun(char* to, const unsigned char* from, std::size_t n)
{
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(to, from, n);
            return;
        }
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = static_cast<char>(from[0]);
        to[n / 2] = static_cast<char>(from[n / 2]);
        to[n - 1] = static_cast<char>(from[n - 1]);
    }
}

// Where the blank at `q` (a byte from 1 to 32) ends when the buffer shows it
// plainly: past a CR LF pair, a lone CR or any other blank; null when a CR is
// the buffer's last byte, since a LF may follow it.
inline const unsigned char* BlankEnd(const unsigned char* q, const unsigned char* end)
{
    if (*q != '\r')
        return q + 1;
    if (q + 1 == end)
        return nullptr;
    return q[1] == '\n' ? q + 2 : q + 1;
}
