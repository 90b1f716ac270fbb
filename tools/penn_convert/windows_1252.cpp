// windows_1252.cpp: UTF-8 and Windows-1252 (see windows_1252.h).
#include "tools/penn_convert/windows_1252.h"

namespace penn {

namespace {

// Characters of bytes 128 to 159 (0: the byte has no character).
constexpr char32_t kHighCharacters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

// From 0x20 to 0x7E and from 0xA0 to 0xFF a character and its byte have the same number; the rest
// is looked for in the table, which covers bytes 0x80 to 0x9F.
int Windows1252Byte(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return static_cast<int>(c);
    if (c >= 0xA0 && c <= 0xFF)
        return static_cast<int>(c);
    // Must come before the table search: the table marks its gaps with 0, so character 0 would
    // match the gap at k = 1 and come out as byte 0x81.
    if (c < 0x20 || c == 0x7F)
        return -1; // control codes have no place in a word
    // The place in the table gives the byte: 0x2019 stands at k = 18, so its byte is 0x92.
    for (int k = 0; k < 32; ++k)
        if (kHighCharacters[k] == c)
            return 0x80 + k;
    return -1;
}

char32_t Windows1252Character(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighCharacters[byte - 0x80];
    return byte;
}

// The caller must make sure that i is below text.size(), as the first byte is read without a test.
long DecodeUtf8(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(i);
    if (first < 0x80) {
        ++i;
        return first;
    }
    int length;
    long value;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
    } else {
        ++i;
        return -1;
    }
    // Tested before the following bytes are read, so a character cut off by the end of the text is
    // not read past it.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            // Only the first byte is passed over, so the byte that broke the sequence can still
            // begin a character of its own.
            ++i;
            return -1;
        }
        // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last character.
    const long smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < smallest || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(length);
    return value;
}

bool ToWindows1252(std::string_view text, std::string& out)
{
    // When a character has no byte, `out` keeps those written before it.
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const long c = DecodeUtf8(text, i);
        const int byte = c < 0 ? -1 : Windows1252Byte(static_cast<char32_t>(c));
        if (byte < 0)
            return false;
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

} // namespace penn
