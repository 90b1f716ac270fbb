// display_coding.cpp: plain text to the screen font's codes and back.
#include "core/display_coding.h"

#include <cstring>

// Both switches are read again for each character, and only by AppendDisplayCoded; the conversions
// back ignore them.
int DisplayPlainOutput = 0;
int DisplayLowerCase = 0;

namespace {

// The plain stand-ins of the special glyphs 128 to 159.
constexpr unsigned char kPlainOfSpecial[32] = {
    172, 149, 46, 46,  46,  46,  46, 46,  // 128 to 135
    46,  46,  46, 172, 94,  118, 88, 47,  // 136 to 143
    149, 46,  46, 46,  46,  32,  32, 32,  // 144 to 151
    32,  46,  46, 88,  178, 45,  68, 156, // 152 to 159
};

constexpr char kEscape = 27;

} // namespace

char* AppendDisplayCoded(char* destination, std::size_t size, const char* text)
{
    if (!destination || size == 0)
        return destination;
    // A destination with no terminator within size counts as full: used is then size - 1, the last
    // byte becomes the terminator and nothing is appended.
    std::size_t used = strnlen(destination, size - 1);
    destination[used] = '\0';
    for (const char* p = text ? text : ""; *p && used + 1 < size; ++p) {
        auto signed_byte = static_cast<signed char>(*p);
        auto c = static_cast<unsigned char>(*p);
        if (DisplayLowerCase && c >= 'A' && c <= 'Z')
            c |= 0x20;
        // The test takes the byte as signed, so bytes from 128 up are negative and stay as they
        // are. With DisplayLowerCase on, "A" (65) becomes 97 and then 225.
        if (signed_byte > 32 && !DisplayPlainOutput)
            c |= 0x80;
        destination[used++] = static_cast<char>(c);
    }
    destination[used] = '\0';
    return destination;
}

void SetDisplayBits(char* text)
{
    if (!text)
        return;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        // The blank becomes 160, which ClearDisplayBits turns back into 32.
        if (*p >= 32 && *p <= 127)
            *p |= 0x80;
    }
}

void ClearDisplayBits(char* text)
{
    if (!text)
        return;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        if (*p >= 160)
            *p &= 0x7F;
        else if (*p >= 128)
            *p = kPlainOfSpecial[*p - 128];
    }
}

char* DisplayToPlainText(char* text, std::size_t size)
{
    // Shared by all calls with a null text, and emptied again each time in case a caller wrote to
    // it.
    static char empty[1];
    if (!text) {
        empty[0] = '\0';
        return empty;
    }
    std::size_t length = strnlen(text, size);
    for (std::size_t i = 0; i < length; ++i) {
        // Codes 129 to 143 and 146 to 159 match no branch and stay, unlike in ClearDisplayBits.
        auto c = static_cast<unsigned char>(text[i]);
        if (c == 128) {
            text[i] = static_cast<char>(172);
        } else if (c == 145) {
            text[i] = static_cast<char>(178);
        } else if (c == 144) {
            // The longer text needs length + 1 bytes and its terminator: length 3 fits a size of
            // 5, not 4. An unterminated text has length equal to size, so it never grows.
            if (length + 2 <= size) {
                std::memmove(text + i + 2, text + i + 1, length - i); // terminator too
                text[i] = kEscape;
                // Stepping i onto the "C" makes the loop go on with the first moved byte; the
                // longer length keeps the last one in reach.
                text[++i] = 'C';
                ++length;
            } else {
                text[i] = static_cast<char>(kPlainOfSpecial[144 - 128]);
            }
        } else if (c >= 160) {
            text[i] = static_cast<char>(c & 0x7F);
        }
    }
    return text;
}
