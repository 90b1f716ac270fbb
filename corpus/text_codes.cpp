// text_codes.cpp: text codes to text numbers and back.
#include "corpus/text_codes.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "core/section_names.h"
#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <strings.h>

// Converts between text codes and zero-based text numbers by walking the pattern table in order.
// Each pattern owns a run of consecutive numbers as long as its count, so a text number is the sum
// of the counts before its pattern plus the number within it, less one. Parsing adds those counts
// up and formatting takes them off again, so both walks must treat the table alike. The alias
// hooks are tested for null before use. Aliases are tried after the patterns when a code is looked
// up, but before them when one is printed.
const char* (*TextMappingCode)(int text_number) = nullptr;
int (*TextMappingLookup)(const char* code) = nullptr;

namespace {

// Text without leading digits gives 0, which the callers then treat as a number. The clamp matters
// where long is wider than int: a plain cast could turn a huge number into a small or negative
// one.
int decimal_value(const char* text)
{
    long value = std::strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// A text number plus a count, or -1 when the sum passes the largest text number
// (a description's counts never do, but nothing here overflows if one did).
int add_fitting(int number, int count)
{
    const long long sum = static_cast<long long>(number) + count;
    return sum > INT_MAX ? -1 : static_cast<int>(sum);
}

// The code without the folders of a path before it.
const char* code_part(const char* code)
{
    const char* start = code;
    for (const char* p = code; *p; ++p)
        if (*p == '\\' || *p == '/')
            start = p + 1;
    // A path that ends in a separator gives an empty code, which the length check in ParseTextCode
    // refuses.
    return start;
}

// True when the pattern has a prefix of TextCodePrefixLength characters.
bool has_prefix(const char* pattern)
{
    return std::strlen(pattern) >= static_cast<std::size_t>(TextCodePrefixLength);
}

// Appends text to the buffer, cut to its size.
void append(char* buffer, std::size_t size, std::size_t& length, const char* text, std::size_t n)
{
    // One byte is kept for the terminator, and this test also stops the subtraction below from
    // wrapping. With size 8 and length 5 there is room for 2 characters.
    if (length + 1 >= size)
        return;
    std::size_t room = size - 1 - length;
    if (n > room)
        n = room;
    std::memcpy(buffer + length, text, n);
    length += n;
    buffer[length] = '\0';
}

} // namespace

char* FormatPatternNumber(char* buffer, std::size_t size, const char* pattern, int number)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    std::size_t length = 0;
    bool used = false;
    const char* p = pattern ? pattern : "";
    while (*p) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            std::size_t n = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
            append(buffer, size, length, p, n);
            p += n;
            continue;
        }
        if (p[1] == '%') {
            append(buffer, size, length, "%", 1);
            p += 2;
            continue;
        }
        // "%", flags, width, precision, length letters, conversion.
        const char* start = p++;
        const char* flags = p;
        // The test for the end of the string must come first, because strchr also finds the
        // terminating zero and the scan would run past the pattern.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '.') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        // Length letters are left out of the count, since the rebuilt conversion gets its own "l":
        // "%03d" and "%03hd" both become "%03ld", and 7 prints as "007".
        std::size_t spec_length = static_cast<std::size_t>(p - flags);
        while (*p && std::strchr("hlLqjzt", *p))
            ++p;
        char conversion = *p;
        if (conversion)
            ++p;
        bool integer = conversion && std::strchr("diuoxX", conversion);
        // Only the first integer conversion takes the number: "%d-%d" with 5 gives "5-%d". The
        // limit of 8 keeps the rebuilt conversion, at most 12 bytes with its terminator, inside
        // spec.
        if (used || !integer || spec_length > 8) {
            append(buffer, size, length, start, static_cast<std::size_t>(p - start));
            continue;
        }
        char spec[16];
        std::snprintf(spec, sizeof spec, "%%%.*sl%c", static_cast<int>(spec_length), flags, conversion);
        char digits[64];
        // The argument must match the "l" in spec. For the unsigned conversions the number passes
        // through unsigned first, so -1 in "%x" prints as ffffffff even where long has 64 bits.
        if (conversion == 'd' || conversion == 'i')
            std::snprintf(digits, sizeof digits, spec, static_cast<long>(number));
        else
            std::snprintf(digits, sizeof digits, spec,
                          static_cast<unsigned long>(static_cast<unsigned>(number)));
        append(buffer, size, length, digits, std::strlen(digits));
        used = true;
    }
    return buffer;
}

int ParseTextCode(const char* code)
{
    if (!code)
        return -1;
    const char* base = code_part(code);
    // Reading the number at base + TextCodePrefixLength is only valid once the code is known to be
    // that long.
    if (std::strlen(base) < static_cast<std::size_t>(TextCodePrefixLength))
        return -1;
    int number = decimal_value(base + TextCodePrefixLength);
    int before = 0;
    for (int i = 0; i < TextCodePatternCount; ++i) {
        const TextCodePattern& entry = TextCodePatterns[i];
        if (has_prefix(entry.pattern) && strncasecmp(entry.pattern, base, TextCodePrefixLength) == 0) {
            if (entry.count < 1)
                return -1; // a pattern without texts names none
            // With counts 10 and 5, number 3 in the second pattern gives 10 + 2 = 12. Number 99 is
            // limited to 5 and gives 14; 0 or no digits counts as 1 and gives 10.
            int within = number < 1 ? 1 : number > entry.count ? entry.count : number;
            return add_fitting(before, within - 1);
        }
        // Patterns too short to match still add their count, as they take up text numbers too.
        before = add_fitting(before, entry.count);
        if (before < 0)
            return -1;
    }
    return -1;
}

int TextNumberFromPartialCode(int position)
{
    const char* code = ScratchWork;
    if (position < 0 || position >= TextCodePrefixLength)
        return -1;
    if (strnlen(code, ScratchWorkSize) < static_cast<std::size_t>(TextCodePrefixLength))
        return -1;
    int chosen = -1;
    int chosen_before = 0;
    int first = -1;
    int first_before = 0;
    int before = 0;
    auto fold = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
    // The loop goes on after a match because a later pattern may replace it, so table order
    // decides. If the agreeing patterns have A, C and F at the position, D chooses C, while a
    // character below A leaves only the fallback to the first.
    for (int i = 0; i < TextCodePatternCount; ++i) {
        const char* pattern = TextCodePatterns[i].pattern;
        bool agrees = has_prefix(pattern);
        for (int k = 0; agrees && k < TextCodePrefixLength; ++k)
            if (k != position && fold(pattern[k]) != fold(code[k]))
                agrees = false;
        if (agrees) {
            if (first < 0) {
                first = i;
                first_before = before;
            }
            // Compared as signed bytes, as the codes were typed.
            if (static_cast<std::int8_t>(pattern[position]) <= static_cast<std::int8_t>(code[position])) {
                // Unlike the other prefix characters, the one at the position is compared without
                // folding case.
                chosen = i;
                chosen_before = before;
            }
        }
        before = add_fitting(before, TextCodePatterns[i].count);
        if (before < 0)
            break; // no later pattern numbers a text
    }
    if (first < 0)
        return -1;
    if (chosen < 0) {
        chosen = first;
        chosen_before = first_before;
    }
    // The number is not limited to its pattern: a sum past the text numbers names none.
    const long long text =
        static_cast<long long>(chosen_before) + decimal_value(code + TextCodePrefixLength) - 1;
    // With 10 texts before the pattern, number 3 gives 12, but 0 gives 9, a text of an earlier
    // pattern.
    return text > INT_MAX || text < INT_MIN ? -1 : static_cast<int>(text);
}

int LookupTextNumber(const char* code, bool* use_aliases)
{
    if (!code)
        return -1;
    int text =
        TextNumberFromName(code, std::span<const TextCodePattern>(TextCodePatterns, TextCodePatternCount));
    if (text >= 0) {
        // The flag is both input and output: once the patterns have answered, further calls with
        // the same flag skip the alias table until the caller sets it again.
        if (use_aliases)
            *use_aliases = false;
        return text;
    }
    if (TextMappingLookup && use_aliases && *use_aliases)
        return TextMappingLookup(code);
    return -1;
}

int ParseTextCodeWithSubtext(const char* reference, int* subtext, int* speaker, bool* use_aliases)
{
    int subtext_number = 0;
    int letter = 0;
    int text = -1;
    if (reference) {
        const char* colon = std::strchr(reference, ':');
        if (!colon) {
            text = LookupTextNumber(reference, use_aliases);
        } else {
            // The code before the colon is looked up on its own; the
            // reference itself is never changed.
            std::string code(reference, static_cast<std::size_t>(colon - reference));
            const char* after = colon + 1;
            // A digit after the colon selects the subtext form. In "SCV-007:12:A" the scan stops
            // at the second colon and the letter is the character after it; "SCV-007:12" leaves
            // the letter 0.
            if (std::isdigit(static_cast<unsigned char>(*after))) {
                const char* p = after;
                unsigned value = 0;
                for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
                    value = value * 10u + static_cast<unsigned>(*p - '0');
                // Only the low byte is kept, so 300 becomes 44. Unsigned arithmetic may wrap on a
                // long run of digits without disturbing that byte.
                subtext_number = static_cast<int>(static_cast<unsigned char>(value)); // one byte
                // "code:12:A": the letter stands after the character that follows the number.
                if (*p)
                    letter = static_cast<unsigned char>(p[1]);
            } else {
                // For a reference that ends at the colon this is the terminator, so the letter
                // stays 0.
                letter = static_cast<unsigned char>(*after);
            }
            text = LookupTextNumber(code.c_str(), use_aliases);
        }
    }
    // The outs are written even when no text was found or the reference is null.
    if (subtext)
        *subtext = subtext_number;
    if (speaker)
        *speaker = letter;
    return text;
}

char* FormatTextCodeFromPatterns(char* buffer, std::size_t size, int text_number)
{
    // A negative number must be refused here, as it would pass the first count test below.
    if (!buffer || size == 0 || text_number < 0)
        return nullptr;
    int number = text_number;
    for (int i = 0; i < TextCodePatternCount; ++i) {
        const TextCodePattern& entry = TextCodePatterns[i];
        // With counts 10 and 5, text 12 leaves 2 after the first pattern and prints as number 3 of
        // the second. A pattern with count 0 is passed over.
        if (number < entry.count)
            return FormatPatternNumber(buffer, size, entry.pattern, number + 1);
        number -= entry.count;
    }
    return nullptr;
}

char* FormatTextCode(char* buffer, std::size_t size, int text_number, bool add_point)
{
    if (!buffer || size == 0)
        return nullptr;
    char* code = nullptr;
    const char* mapped = TextMappingCode && text_number >= 0 ? TextMappingCode(text_number) : nullptr;
    if (mapped) {
        // The mapped code is printed through "%s", so a percent sign in it is copied as it stands.
        std::snprintf(buffer, size, "%s", mapped);
        code = buffer;
    } else {
        code = FormatTextCodeFromPatterns(buffer, size, text_number);
    }
    if (code && add_point) {
        std::size_t length = std::strlen(code);
        // When the code already fills the buffer, the point is dropped.
        append(code, size, length, ".", 1);
    }
    return code;
}

char* GetTextFilePath(SentencePosition position)
{
    char code[256];
    // The folder takes the display code, so a text with a code in the alias table is filed under
    // that one and not under its pattern's.
    if (!FormatTextCode(code, sizeof code, static_cast<int>(TextOfPosition(position)), false))
        return nullptr;
    return JoinPath(EditFolder, code);
}
