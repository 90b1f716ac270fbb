// cp1252.h: the Windows-1252 character set, the bytes of the program's text,
// as Unicode code points for drawing. Bytes 0x00-0x7F and 0xA0-0xFF are
// Latin-1; 0x80-0x9F hold the typographic marks Windows adds.
#pragma once

#include <string>
#include <string_view>

// The code point of a Windows-1252 byte. The five bytes Windows leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control code points of
// the same value, as Windows' own conversion does.
char32_t Cp1252ToUnicode(unsigned char byte);

// The byte for a code point, or -1 when Windows-1252 has none.
int UnicodeToCp1252(char32_t code_point);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);
// Windows-1252 text as UTF-8, every byte kept (for window titles and the desktop).
std::string Cp1252ToUtf8(std::string_view bytes);
