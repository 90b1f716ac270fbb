// errors.cpp: the error service. Every message goes through ShowError into the
// error box of the shell (core/services.h), cut to 199 characters.
//
// Messages are built in buffers on the stack, never in the pool: the
// out-of-memory path itself shows an error, and must not need memory to do so.
// Formats take exactly one argument, and only a conversion that fits the
// argument's type is honoured; any other conversion is shown as written, so a
// format can never read an argument that is not there.
#include "core/errors.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "core/pool.h"
#include "core/services.h"

namespace {
constexpr std::size_t kMessageSize = 200; // 199 characters and the terminator
constexpr std::size_t kTableFormatSize = 100;

// Appends to a fixed buffer, always terminated, silently cutting what does not fit.
class BoundedText {
public:
    BoundedText(char* buffer, std::size_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }

    void append(std::string_view text)
    {
        std::size_t room = size_ - 1 - length_;
        std::size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + length_, text.data(), n);
        length_ += n;
        buffer_[length_] = '\0';
    }

    template <typename Value>
    void append_formatted(const char* spec, Value value)
    {
        int written = std::snprintf(buffer_ + length_, size_ - length_, spec, value);
        if (written > 0)
            length_ += static_cast<std::size_t>(written) < size_ - length_ ? static_cast<std::size_t>(written)
                                                                           : size_ - 1 - length_;
    }

private:
    char* buffer_;
    std::size_t size_;
    std::size_t length_ = 0;
};

// One printf conversion: the text from '%' to the conversion character, split
// into what the argument's type decides (the length modifier) and the rest.
struct Conversion {
    std::string_view whole; // as written, for showing it unchanged
    char flags_width_precision[24] = {};
    char conversion = 0;
    bool usable = false; // no '*', no oversized spec
};

Conversion read_conversion(const char* at)
{
    Conversion c;
    const char* p = at + 1;
    const char* fwp_start = p;
    while (*p && std::strchr("-+ #0", *p))
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    std::size_t fwp_length = static_cast<std::size_t>(p - fwp_start);
    bool star = *p == '*';
    while (*p && std::strchr("hlLqjzt*", *p))
        ++p;
    c.conversion = *p;
    c.whole = std::string_view(at, static_cast<std::size_t>(p - at) + (*p ? 1 : 0));
    c.usable = !star && c.conversion && fwp_length < sizeof c.flags_width_precision - 4;
    if (c.usable)
        std::memcpy(c.flags_width_precision, fwp_start, fwp_length);
    return c;
}

// Formats `format` with its one argument: the first conversion that fits the
// argument takes it ("%%" is a percent sign); everything else stays as written.
template <typename Arg>
void format_one(BoundedText& out, const char* format, Arg argument)
{
    bool used = false;
    for (const char* p = format ? format : ""; *p;) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            std::size_t n = next ? static_cast<std::size_t>(next - p) : std::strlen(p);
            out.append(std::string_view(p, n));
            p += n;
            continue;
        }
        if (p[1] == '%') {
            out.append("%");
            p += 2;
            continue;
        }
        Conversion c = read_conversion(p);
        p += c.whole.size();
        if (used || !c.usable) {
            out.append(c.whole);
            continue;
        }
        char spec[40];
        if constexpr (std::is_same_v<Arg, const char*>) {
            if (c.conversion != 's') {
                out.append(c.whole);
                continue;
            }
            std::snprintf(spec, sizeof spec, "%%%ss", c.flags_width_precision);
            out.append_formatted(spec, argument ? argument : "(null)");
        } else {
            if (std::strchr("di", c.conversion)) {
                std::snprintf(spec, sizeof spec, "%%%sl%c", c.flags_width_precision, c.conversion);
                out.append_formatted(spec, argument);
            } else if (std::strchr("uoxX", c.conversion)) {
                std::snprintf(spec, sizeof spec, "%%%sl%c", c.flags_width_precision, c.conversion);
                out.append_formatted(spec, static_cast<unsigned long>(argument));
            } else if (c.conversion == 'c') {
                std::snprintf(spec, sizeof spec, "%%%sc", c.flags_width_precision);
                out.append_formatted(spec, static_cast<int>(static_cast<unsigned char>(argument)));
            } else {
                out.append(c.whole);
                continue;
            }
        }
        used = true;
    }
}
} // namespace

void ShowError(const char* text)
{
    char copy[kMessageSize];
    BoundedText message(copy, sizeof copy);
    message.append(text ? text : "");
    bool fatal = OutOfMemoryFlag != 0;
    RunErrorBox(fatal ? "Fatal Error" : "Error", copy, fatal);
}

void ShowCharExpected(char character)
{
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "\"%c\" expected", character);
    ShowError(text);
}

void ShowStringError(unsigned id, const char* argument)
{
    char format[kTableFormatSize];
    char text[kMessageSize];
    BoundedText message(text, sizeof text);
    if (LoadTableString(id, format, sizeof format) <= 0) {
        // No such string: say which one, so the message is not lost.
        std::snprintf(format, sizeof format, "String %u", id);
        message.append(format);
        if (argument) {
            message.append(": ");
            message.append(argument);
        }
    } else if (argument) {
        format_one(message, format, argument);
    } else {
        message.append(format);
    }
    ShowError(text);
}

void ShowErrorf(const char* format, const char* argument)
{
    char text[kMessageSize];
    BoundedText message(text, sizeof text);
    format_one(message, format, argument);
    ShowError(text);
}

void ShowErrorf(const char* format, long argument)
{
    char text[kMessageSize];
    BoundedText message(text, sizeof text);
    format_one(message, format, argument);
    ShowError(text);
}

int AskAutoCorrect(const char*, const char*) { return 1; }
