// section_names.cpp: numeric-aware, case-blind comparison and hashing of text
// names, and text numbers from text codes.
#include "core/section_names.h"

#include "core/name_index.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes count as signed values, whatever the platform's char.
int Signed(unsigned char c) { return static_cast<std::int8_t>(c); }

unsigned char upper(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Reads a run of digits as an unsigned 32-bit number (wrapping, as the
// original arithmetic did); counts the digits read.
std::uint32_t read_number(const char*& p, int& digits)
{
    std::uint32_t value = 0;
    digits = 0;
    for (; IsDigit(*p); ++p, ++digits)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return value;
}

} // namespace

unsigned HashSectionName(const void* key)
{
    const char* text = static_cast<const char*>(key);
    std::uint32_t h = 0;
    // A zero is skipped at the start, after a hyphen, after a non-digit and
    // after another skipped zero; after a counted digit it counts.
    bool skipZeros = true;
    for (; *text; ++text) {
        char c = *text;
        if (c == '-') {
            skipZeros = true;
            continue;
        }
        if (c == '0' && skipZeros)
            continue;
        skipZeros = !IsDigit(c);
        h = h * 11u + static_cast<std::uint32_t>(Signed(upper(c)) - 65);
    }
    return h & 63u;
}

int CompareSectionNames(const char* a, const char* b, int length)
{
    if (length == 999)
        length = std::numeric_limits<int>::max(); // the whole names
    if (!*a)
        return *b ? 1 : 0;
    for (;;) {
        // Hyphens do not count in either name (b's use up length).
        while (*a == '-')
            ++a;
        if (!*b)
            return *a ? -1 : 0;
        if (*b == '-') {
            ++b;
            if (--length <= 0)
                return 0;
            continue;
        }
        if (!*a)
            break;
        if (IsDigit(*a) && IsDigit(*b)) {
            int digitsA, digitsB;
            std::uint32_t x = read_number(a, digitsA);
            std::uint32_t y = read_number(b, digitsB);
            if (x != y)
                return static_cast<std::int32_t>(x - y);
            length -= digitsB;
            if (length <= 0)
                return 0;
            if (!*a)
                break;
            continue;
        }
        int difference = Signed(upper(*a)) - Signed(upper(*b));
        if (difference)
            return difference;
        ++a;
        ++b;
        if (--length <= 0)
            return 0;
        if (!*a)
            break;
    }
    while (*b == '-')
        ++b;
    return *b ? 1 : 0;
}

const char* FindTrailingDigits(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const char* end = text + std::strlen(text);
    const char* start = end;
    while (start > text && IsDigit(start[-1]))
        --start;
    if (start == text)
        return nullptr; // digits only
    return start;
}

int TextNumberFromName(const char* text, std::span<const TextCodePattern> patterns)
{
    if (!text)
        return -1;
    const char* digits = FindTrailingDigits(text);
    if (!digits)
        return -1;
    // The number counts from 1 in the code; -1 when there is none.
    long n = -1;
    if (*digits) {
        std::uint32_t value = 0;
        for (const char* p = digits; *p; ++p)
            value = value * 10u + static_cast<std::uint32_t>(*p - '0');
        n = static_cast<long>(value) - 1;
    }
    const int prefixLength = static_cast<int>(digits - text);
    int before = 0;
    for (const TextCodePattern& p : patterns) {
        if (p.pattern && CompareSectionNames(p.pattern, text, prefixLength) == 0) {
            if (n < 0)
                return before;
            return before + static_cast<int>(n < p.count - 1 ? n : p.count - 1);
        }
        before += p.count;
    }
    return -1;
}
