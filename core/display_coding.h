// display_coding.h: text drawn in the program's own screen font, whose
// glyphs sit at the byte values 128 to 255.
//
// A printable character c (33 to 127) is drawn as c + 128; the codes 128 to
// 159 are the font's special glyphs. Plain text becomes display text by
// setting bit 7 and goes back through the mappings below.
#pragma once

#include <cstddef>

// Non-zero: characters are written as they are, without display coding.
extern int DisplayPlainOutput;
// Non-zero: the capitals A to Z are written in lower case.
extern int DisplayLowerCase;

// Appends the text to the text in destination (size bytes, cut there): each
// character from 33 to 127 gets bit 7 unless DisplayPlainOutput is on, and
// with DisplayLowerCase on the capitals become lower case first; blanks and
// bytes from 128 up are copied unchanged.
char* AppendDisplayCoded(char* destination, std::size_t size, const char* text);

// In place: bit 7 on every character from 32 to 127 (the blank included).
void SetDisplayBits(char* text);

// In place, display text back to plain: a byte from 160 up loses bit 7, a
// byte from 128 to 159 is replaced by its plain stand-in, bytes below 128 stay.
void ClearDisplayBits(char* text);

// In place, display text to the program's plain character set: 128 becomes
// 172, 145 becomes 178, 144 becomes the escape pair 27 "C" (one byte longer,
// the rest moving on; where the buffer of size bytes has no room left it
// becomes 149, the plain stand-in ClearDisplayBits uses), a byte from 160 up
// loses bit 7. A null text gives an empty text.
char* DisplayToPlainText(char* text, std::size_t size);
