// token_scan.h: the scans with which the token readers cut runs of buffered
// bytes: the end of a token's run, found 16 bytes a step where the processor
// offers SSE2 and by a table otherwise, and the copy of a short run.
//
// A scan never reads at or past `end`: the last bytes before it, fewer than
// a step, are tested one at a time.
#pragma once

#include <algorithm>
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

// The first LF or NUL in [p, end); end when there is none.
inline const unsigned char* FindLineEndOrNul(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, zero));
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop)))
            return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p < end && *p != '\n' && *p != 0)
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

// Cuts the plain token that starts at p (a byte that is no blank, closing
// bracket, NUL, quote, or "#" when `comments`) when the buffer before `end`
// shows its run and its end whole: the run to the first byte of
// FindTokenStop, ended by a closing bracket (left unread) or a blank (taken,
// a CR LF pair whole; a CR that is the buffer's last byte is not shown
// whole). Writes the run, cut to size - 1 bytes (size > 0), and its
// terminator to `to`, and answers the place after what the token takes; null
// when the buffer does not show it, `to` then holding scratch. With
// `scratch_ok`, bytes of `to` past the terminator may be overwritten.
[[gnu::always_inline]] inline const unsigned char* CutBufferedToken(const unsigned char* p,
                                                                    const unsigned char* end, bool comments,
                                                                    char* to, std::size_t size,
                                                                    bool scratch_ok)
{
    const unsigned char* q;
#if defined(__SSE2__)
    if (scratch_ok && size > 16 && end - p >= 16) {
        // The usual token, shorter than 16 bytes: one load finds its end and
        // one store copies it.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stop = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v);
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(')')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('}')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(comments ? '#' : ')')));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop))) {
            q = p + __builtin_ctz(mask);
        } else {
            q = FindTokenStop(p + 16, end, comments);
            if (q < end)
                CopyRun(to + 16, p + 16, std::min(static_cast<std::size_t>(q - p), size - 1) - 16);
        }
    } else
#endif
    {
        q = FindTokenStop(p + 1, end, comments);
        if (q < end)
            CopyRun(to, p, std::min(static_cast<std::size_t>(q - p), size - 1));
    }
    if (q == end)
        return nullptr;
    // The end is told by branches on its byte, each giving the place after
    // the token as a fixed step from q: the processor, guessing the branch,
    // goes on to the next token without waiting for the byte (a step looked
    // up in a table and added waited for two loads; measured 20 % slower).
    // A bracket is left unread, a blank taken, a CR taken with the LF after
    // it; a CR that is the buffer's last byte, a NUL or "#" go to the byte
    // path.
    const unsigned c = *q;
    const unsigned char* taken;
    if (c == ' ') {
        taken = q + 1;
    } else if (IsClosingBracket(static_cast<int>(c))) {
        taken = q;
    } else if (c == '\r') {
        if (q + 1 == end)
            return nullptr;
        if (q[1] == '\n')
            taken = q + 2;
        else
            taken = q + 1;
    } else if (IsBlankChar(static_cast<int>(c))) {
        taken = q + 1;
    } else {
        return nullptr;
    }
    to[std::min(static_cast<std::size_t>(q - p), size - 1)] = '\0';
    return taken;
}

// Cuts the quoted token whose opening quote is at p when the buffer before
// `end` shows its closing quote: writes the run with both quotes, cut to
// size - 1 bytes (size > 0), and its terminator to `to`, and answers the
// place after the closing quote; null when the buffer does not show it.
inline const unsigned char* CutBufferedQuoted(const unsigned char* p, const unsigned char* end, bool comments,
                                              char* to, std::size_t size)
{
    const unsigned char* q = FindQuoteStop(p + 1, end, comments);
    if (q >= end || *q != '"')
        return nullptr;
    ++q;
    const std::size_t length = std::min(static_cast<std::size_t>(q - p), size - 1);
    CopyRun(to, p, length);
    to[length] = '\0';
    return q;
}
