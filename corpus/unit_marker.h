// unit_marker.h: the sentence marker a tree's text lines may hold:
// "<#" [X] number [":" number [":" letter]] ">", such as "<#12:3:B>".
#pragma once

#include <cstdint>

struct UnitMarker {
    std::int32_t isX = 0;          // 1 when "X" follows "<#"
    std::int32_t unitNumber = 0;   // the first number
    std::int32_t secondNumber = 0; // the number after the first ":", 0 when absent
    char letter = ' ';             // the character after the second ":", a blank when absent
};

// The position of the next "<#" followed by a digit, or by "X" and a digit;
// nullptr when there is none.
const char* FindUnitMarker(const char* text);
// Fills the fields from the text at the "#"; 1 when a ":" follows the first
// number. The ":" are looked for anywhere in the text given, so the caller
// limits it to the marker.
int ParseUnitMarkerFields(const char* text, UnitMarker& marker);
// One whole marker, up to its ">": as ParseUnitMarkerFields, 1 when a ":"
// follows the first number, else 0; 0 also when the text does not begin with
// "<#" (the fields are then 0, 0 and a blank).
int ParseUnitMarker(const char* text, UnitMarker& marker);
// The speaker code of a marker's letter: "a" to "z" give 28 to 53, "A" to "Z"
// 2 to 27 (codes 97 to 127 give code - 69, 65 to 96 code - 63), a blank 0,
// anything else 1.
int SpeakerCode(char letter);
