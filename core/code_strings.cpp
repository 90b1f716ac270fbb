// code_strings.cpp: conversions to and from code strings, their comparison
// and folding.
#include "core/code_strings.h"

#include "core/charset.h"
#include "core/charset_compare.h"
#include "core/pool.h"

#include <climits>
#include <cstring>

namespace {

// Holds texts as zero-terminated arrays with one element per character, so that an escape pair can
// be searched, compared and folded as a single code. Arrays made here have room for the
// terminator, but each caller has to write it. Folding obeys ComparisonOptions, which must
// therefore be set beforehand.
CharCode* new_codes(int count)
{
    return static_cast<CharCode*>(PoolAlloc((static_cast<std::size_t>(count) + 1) * sizeof(CharCode)));
}

} // namespace

// Returns the position of the terminator, so a further call starting there appends. The caller
// provides room for every code and the terminator.
CharCode* ToCodeString(CharCode* out, const char* text)
{
    auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        int length;
        CharCode code = CodeAt(p, &length);
        // Only the mark is dropped: "a-", 27 254, "b" becomes the three codes of "a-b".
        if (code != BreakPointCode)
            *out++ = code;
        p += length;
    }
    *out = 0;
    return out;
}

CharCode* NewCodeString(const char* text)
{
    if (!text)
        return nullptr;
    int count = 0;
    // The count includes break points, which the conversion leaves out, so the array may be larger
    // than needed but never too small.
    DisplayLengthOwn(text, &count);
    CharCode* codes = new_codes(count);
    if (codes)
        ToCodeString(codes, text);
    return codes;
}

CharCode* DupCodeString(const CharCode* codes, int n)
{
    if (!codes)
        return nullptr;
    int length = CodeStringLength(codes);
    // A negative n asks for the whole string.
    if (n < 0 || n > length)
        n = length;
    CharCode* copy = new_codes(n);
    if (copy) {
        std::memcpy(copy, codes, static_cast<std::size_t>(n) * sizeof(CharCode));
        copy[n] = 0;
    }
    return copy;
}

const CharCode* FindCode(const CharCode* codes, CharCode code)
{
    if (!codes || code == 0)
        return nullptr;
    for (; *codes; ++codes) {
        if (*codes == code)
            return codes;
    }
    return nullptr;
}

int CompareCodeStrings(const CharCode* a, const CharCode* b, int n)
{
    static const CharCode empty = 0;
    if (!a)
        a = &empty;
    if (!b)
        b = &empty;
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            // The subtraction is done in the wider type and then clamped, so that the sign stays
            // right for codes far apart.
            long long difference = static_cast<long long>(a[i]) - static_cast<long long>(b[i]);
            if (difference > INT_MAX)
                return INT_MAX;
            if (difference < INT_MIN)
                return INT_MIN;
            return static_cast<int>(difference);
        }
        // Both strings end here; going on would read past their terminators.
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

int CodeStringLength(const CharCode* codes)
{
    int n = 0;
    if (codes) {
        while (codes[n])
            ++n;
    }
    return n;
}

char* NarrowCodeString(const CharCode* codes)
{
    if (!codes)
        return nullptr;
    int n = CodeStringLength(codes);
    auto* text = static_cast<char*>(PoolAlloc(static_cast<std::size_t>(n) + 1));
    if (text) {
        for (int i = 0; i < n; ++i)
            text[i] = static_cast<char>(codes[i] & 0xFF);
        text[n] = '\0';
    }
    return text;
}

void FoldCodeString(CharCode* codes)
{
    if (!codes)
        return;
    if (!(ComparisonOptions & AccentsMatter)) {
        CharCode before = 0;
        // Each folded code serves the next one: 198 508 becomes "A" "E", and the case step below
        // then makes it "a" "e".
        for (CharCode* c = codes; *c; ++c)
            before = *c = FoldAccent(*c, before);
    }
    if (!(ComparisonOptions & CaseMatters)) {
        for (CharCode* c = codes; *c; ++c) {
            // Larger codes do not fit the int parameter and stay as they are.
            if (*c <= INT_MAX)
                *c = static_cast<CharCode>(ToLowerOwn(static_cast<int>(*c)));
        }
    }
}

void AppendCodeToList(CharCode*& list, int& count, CharCode code)
{
    if (count < 0 || (count > 0 && !list))
        return;
    // Capacity is not stored but follows from the count: new blocks are made at 0, 16, 32 and so
    // on. A list must therefore be grown only through this function. When allocation fails, list
    // and count stay unchanged.
    if (count % 16 == 0) {
        CharCode* grown = new_codes(count + 16);
        if (!grown)
            return;
        if (list)
            std::memcpy(grown, list, static_cast<std::size_t>(count) * sizeof(CharCode));
        FreeBlock(list);
        list = grown;
    }
    list[count++] = code;
    list[count] = 0;
}

bool MatchCodePair(const CharCode* pattern, const CharCode* codes, CharCode wildcard)
{
    if (!pattern || !codes)
        return pattern == codes;
    for (int i = 0; i < 2; ++i) {
        // A wildcard stands for exactly one code: wildcard and "b" match "ab", but for "b" alone
        // the loop stops here and the length test refuses it.
        if (pattern[i] == 0 || codes[i] == 0)
            break;
        if (pattern[i] != wildcard && pattern[i] != codes[i])
            return false;
    }
    return CodeStringLength(pattern) == CodeStringLength(codes);
}
