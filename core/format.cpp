// format.cpp: numbers, durations, captions and small text helpers.
#include "core/format.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "core/token_reader.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static_assert(NumberBufferSize <= TokenBufferSize);

namespace {

// Appends printf output to a text in a buffer, cutting it at the buffer's end.
// Declared as printf-like so that the compilers check every call's arguments.
[[gnu::format(printf, 3, 4)]] void append(char* buffer, std::size_t size, const char* format, ...)
{
    std::size_t used = std::strlen(buffer);
    if (used + 1 >= size)
        return;
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

// The shared text of the durations: minutes and seconds with their units.
char* format_duration(int seconds, const char* minute, const char* joint, const char* second)
{
    char* text = ScratchWork;
    constexpr std::size_t size = ScratchWorkSize;
    text[0] = '\0';
    int rest = seconds;
    if (seconds >= 60) {
        int minutes = seconds / 60;
        rest = seconds % 60;
        append(text, size, "%d %s", minutes, minute);
        if (minutes > 1)
            append(text, size, "s");
        if (rest == 0)
            return text;
        append(text, size, "%s", joint);
    }
    append(text, size, "%d %s", rest, second);
    if (rest != 1)
        append(text, size, "s");
    return text;
}

// A null buffer stands for the shared number buffer; false when the buffer
// has no room at all.
bool take_number_buffer(char*& buffer, std::size_t& size)
{
    if (!buffer) {
        buffer = NumberBuffer();
        size = NumberBufferSize;
    }
    return size != 0;
}

bool is_blank(char c) { return IsBlankChar(static_cast<unsigned char>(c)); }

// A new pool string: the first `keep` bytes of the text, "..." and the tail.
char* join_cut(const char* text, std::size_t keep, const char* tail)
{
    std::size_t tail_length = std::strlen(tail);
    auto* result = static_cast<char*>(PoolAlloc(keep + 3 + tail_length + 2));
    if (!result)
        return nullptr;
    std::memcpy(result, text, keep);
    std::memcpy(result + keep, "...", 3);
    std::memcpy(result + keep + 3, tail, tail_length + 1);
    return result;
}

} // namespace

char* NumberBuffer() { return TokenBuffer; }

char* FormatThousands(unsigned long n) { return FormatThousands(n, nullptr, 0); }

char* FormatThousands(unsigned long n, char* buffer, std::size_t size)
{
    if (!take_number_buffer(buffer, size))
        return buffer;
    if (n < 1000)
        std::snprintf(buffer, size, "%lu", n);
    else if (n < 1000000)
        std::snprintf(buffer, size, "%lu,%03lu", n / 1000, n % 1000);
    else
        std::snprintf(buffer, size, "%lu,%03lu,%03lu", n / 1000000, (n / 1000) % 1000, n % 1000);
    return buffer;
}

char* FormatPercent(unsigned long n)
{
    std::snprintf(NumberBuffer(), NumberBufferSize, "%lu%c", n, 37);
    return NumberBuffer();
}

char* FormatDurationLong(int seconds) { return format_duration(seconds, "minute", " and ", "second"); }

char* FormatDurationShort(int seconds) { return format_duration(seconds, "min", ", ", "sec"); }

char* FormatMinSec(int seconds)
{
    std::snprintf(ScratchWork, ScratchWorkSize, "%d:%02d", seconds / 60, seconds % 60);
    return ScratchWork;
}

char* FormatFloat(float value, char* buffer, std::size_t size, std::uint8_t decimals)
{
    if (!take_number_buffer(buffer, size))
        return buffer;
    if (decimals == 0) {
        // Truncated towards zero; values no long can hold are held at its ends.
        double whole = std::trunc(static_cast<double>(value));
        long number = 0;
        if (std::isnan(whole))
            number = 0;
        else if (whole >= static_cast<double>(LONG_MAX))
            number = LONG_MAX;
        else if (whole <= static_cast<double>(LONG_MIN))
            number = LONG_MIN;
        else
            number = static_cast<long>(whole);
        std::snprintf(buffer, size, "%ld", number);
    } else {
        std::snprintf(buffer, size, "%#.*f", static_cast<int>(decimals), static_cast<double>(value));
    }
    return buffer;
}

char* AppendChar(char* text, std::size_t size, char character)
{
    std::size_t used = std::strlen(text);
    if (used + 1 < size) {
        text[used] = character;
        text[used + 1] = '\0';
    }
    return text;
}

char* AppendZeros(char* text, std::size_t size, int n)
{
    std::size_t used = std::strlen(text);
    for (int i = 0; i < n && used + 1 < size; ++i)
        text[used++] = '0';
    text[used] = '\0';
    return text;
}

const char* FindCharBefore(const char* text, char character, char stop)
{
    for (const char* p = text; *p; ++p) {
        if (*p == character)
            return p;
        if (*p == stop)
            return nullptr;
    }
    return nullptr;
}

char* ShortenCaption(char* text, char** full_copy, bool comma_cut)
{
    constexpr std::size_t kTitle = 40;
    constexpr std::size_t kFurthest = 80;
    if (full_copy)
        *full_copy = nullptr;
    if (!text)
        return nullptr;
    std::size_t length = std::strlen(text);
    if (length < kTitle)
        return DupString(text);
    if (full_copy)
        *full_copy = DupString(text);

    // A blank at or before position 40, else the first one up to position 80.
    std::size_t blank = SIZE_MAX;
    for (std::size_t i = kTitle + 1; i-- > 0;) {
        if (is_blank(text[i])) {
            blank = i;
            break;
        }
    }
    for (std::size_t i = kTitle + 1; blank == SIZE_MAX && i <= kFurthest && i < length; ++i) {
        if (is_blank(text[i]))
            blank = i;
    }
    if (blank != SIZE_MAX)
        return join_cut(text, blank, "");
    if (!comma_cut)
        return nullptr;

    std::size_t comma = SIZE_MAX;
    for (std::size_t i = kTitle + 1; i-- > 0;) {
        if (text[i] == ',') {
            comma = i;
            break;
        }
    }
    if (comma == SIZE_MAX)
        return nullptr;
    const char* close = std::strchr(text + comma + 1, ')');
    const char* tail = close ? close : "";
    // In place only when the cut text is no longer than the text, so that
    // nothing is written past it.
    std::size_t tail_at = comma + 4;
    if (close ? close < text + tail_at : tail_at > length)
        return join_cut(text, comma + 1, tail);
    std::memmove(text + tail_at, tail, std::strlen(tail) + 1);
    std::memcpy(text + comma + 1, "...", 3);
    return DupString(text);
}
