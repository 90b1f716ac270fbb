// windows_1252.h: UTF-8 characters and their Windows-1252 bytes, the two
// character sets the converter reads and writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace penn {

// The Windows-1252 byte of a character, or -1 when it has none (control
// codes have none: they never stand in a word).
int Windows1252Byte(char32_t c);

// The character of a Windows-1252 byte; 0 for the five bytes without one.
char32_t Windows1252Character(unsigned char byte);

// Decodes the UTF-8 character at text[i] and moves i past it; -1 (and i one
// byte on) when the bytes there are no well-formed character.
long DecodeUtf8(std::string_view text, std::size_t& i);

// The Windows-1252 bytes of a UTF-8 text; false when a character has none.
bool ToWindows1252(std::string_view text, std::string& out);

} // namespace penn
