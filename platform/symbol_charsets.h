// symbol_charsets.h: the byte layouts of the two symbol faces the program
// names, "Symbol" and "Wingdings", as Unicode code points, so that their
// characters can be drawn from a free face with Unicode glyphs.
#pragma once

enum class SymbolTable { Symbol, Wingdings };

// The code point of a byte in the face's layout; 0 where the face has no
// character (the font then draws its default glyph).
char32_t SymbolByteToUnicode(SymbolTable table, unsigned char byte);
