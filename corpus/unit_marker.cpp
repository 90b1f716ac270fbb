// unit_marker.cpp: finding and parsing sentence markers.
#include "corpus/unit_marker.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Finds sentence markers in running text and takes them apart. The finder returns the position of
// the "<", which ParseUnitMarker accepts as it is; that function cuts out the single marker and
// passes it on from its "#".
bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

const char* FindUnitMarker(const char* text)
{
    for (const char* p = text ? std::strchr(text, '<') : nullptr; p; p = std::strchr(p + 1, '<')) {
        if (p[1] != '#')
            continue;
        // Neither read passes the end of the text: a terminator after "#" or "X" is simply not a
        // digit.
        const char* number = p[2] == 'X' ? p + 3 : p + 2;
        if (is_digit(*number))
            return p;
    }
    return nullptr;
}

int ParseUnitMarkerFields(const char* text, UnitMarker& marker)
{
    const char* p = text + 1; // past the "#"
    marker.isX = *p == 'X' ? 1 : 0;
    if (marker.isX)
        ++p;
    marker.unitNumber = std::atoi(p);
    // For "#12:3:B>" the first colon leads to 3 and the second to B. Without a colon the last two
    // fields keep the values the caller gave them.
    const char* colon = std::strchr(p, ':');
    if (!colon)
        return 0;
    marker.secondNumber = std::atoi(colon + 1);
    if (const char* second = std::strchr(colon + 1, ':'))
        marker.letter = second[1];
    return 1;
}

int ParseUnitMarker(const char* text, UnitMarker& marker)
{
    marker = UnitMarker{};
    if (!text || text[0] != '<' || text[1] != '#')
        return 0;
    // The marker alone, up to and including its ">".
    const char* close = std::strchr(text, '>');
    // Cutting at the ">" keeps a colon in the following text from being taken for the marker's
    // own.
    std::string own = close ? std::string(text, close + 1) : std::string(text);
    return ParseUnitMarkerFields(own.c_str() + 1, marker);
}

int SpeakerCode(char letter)
{
    const int c = static_cast<unsigned char>(letter);
    if (c >= 97 && c <= 127)
        return c - 69;
    if (c >= 65 && c <= 96)
        return c - 63;
    if (c == ' ')
        return 0;
    return 1;
}
