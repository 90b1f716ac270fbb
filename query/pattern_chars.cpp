// pattern_chars.cpp: finding, escaping and unescaping wildcard characters.
#include "query/pattern_chars.h"

#include "core/charset.h"
#include "core/pool.h"
#include "query/predefined_sets.h"

#include <cstring>
#include <string>

namespace {

// Finds, adds and removes the "^" escapes of wildcard patterns, in byte text and in code strings.
// Byte scans advance by char_length, so the second byte of an escape pair is never taken for a
// wildcard; code scans need no such step. A "^" before a predefined set's key letter counts as a
// wildcard itself, so both finders test for that before treating it as an escape.
constexpr bool is_escaped_by_caret(unsigned char c)
{
    return c == '*' || c == '?' || c == '{' || c == '~' || c == '^';
}

// The bytes an escape pair takes at p (2), or 1 for a plain byte.
int char_length(const unsigned char* p) { return *p == EscapeByte && p[1] ? 2 : 1; }

} // namespace

char* EscapeWildcardText(const char* text)
{
    if (!text)
        return nullptr;
    std::string out;
    out.reserve(std::strlen(text) + 8);
    auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // The reference runs to the next ";" wherever it stands, so "a*&lt;?" becomes "a^*&lt;^?".
        if (*p == '&') {
            // An entity reference keeps its name as written; an "&" with no
            // ";" after it names nothing and is plain text.
            const char* end = std::strchr(reinterpret_cast<const char*>(p), ';');
            if (end) {
                out.append(reinterpret_cast<const char*>(p), end + 1);
                p = reinterpret_cast<const unsigned char*>(end + 1);
                continue;
            }
        }
        int length = char_length(p);
        // The code byte of an escape pair may equal "*" or "^", so only single bytes get a caret.
        if (length == 1 && is_escaped_by_caret(*p))
            out += '^';
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        p += length;
    }
    return DupString(out.c_str());
}

bool IsStarOnlyPattern(const char* text)
{
    if (!text || !*text)
        return false;
    int stars = 0;
    int questions = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '*')
            ++stars;
        else if (*p == '?')
            ++questions;
        else
            return false;
    }
    return stars > 0 && questions <= 1;
}

const char* FindWildcardChar(const char* text)
{
    if (!text)
        return nullptr;
    auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p == '*' || *p == '?' || *p == '{')
            return reinterpret_cast<const char*>(p);
        if (*p == '^') {
            // A final "^" has nothing to escape and ends the scan.
            if (p[1] == 0)
                return nullptr;
            if (IsPredefKey(p[1]))
                return reinterpret_cast<const char*>(p);
            // The escaped character may itself be an escape pair, so up to three bytes are passed.
            // In "^*a?" the result is the "?".
            p += 1 + char_length(p + 1); // the escaped character is ordinary
            continue;
        }
        p += char_length(p);
    }
    return nullptr;
}

const CharCode* FindWildcardCode(const CharCode* codes)
{
    if (!codes)
        return nullptr;
    for (const CharCode* p = codes; *p; ++p) {
        if (*p == PatternStar || *p == PatternQuestion || *p == PatternOpenSet)
            return p;
        if (*p == PatternEscape) {
            if (p[1] == 0)
                return nullptr;
            if (IsPredefKey(p[1]))
                return p;
            // Together with the loop's own step this passes both codes.
            ++p; // the escaped code is ordinary
        }
    }
    return nullptr;
}

CharCode* RemovePatternEscapes(CharCode* codes)
{
    if (!codes)
        return nullptr;
    CharCode* read = codes;
    // Up to the first "^" nothing moves, so copying starts there.
    while (*read && *read != PatternEscape)
        ++read;
    CharCode* write = read;
    while (*read) {
        // The code after "^" is copied without being tested, which keeps the second of "^^":
        // "a^^b^" becomes "a^b". The write position never overtakes the read position.
        if (*read == PatternEscape) {
            ++read;
            if (!*read)
                break;
        }
        *write++ = *read++;
    }
    *write = 0;
    return codes;
}
