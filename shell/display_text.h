// display_text.h: measuring and drawing display text (plain bytes and bytes
// display coded for the program's screen font) in the display fonts, with the
// own font or, without it, in runs by byte class (screen_fonts.h); and the
// fitting of tab-separated texts into lines of a width.
#pragma once

#include "platform/gdi_text.h"

// The bytes of a text the display and symbol walks work on: up to `length`
// or the terminator, whichever comes first (a negative length: the whole
// text); 0 for none.
int BoundedTextLength(const char* text, int length);

// Without the own font: the display font slot that draws a byte (1 plain
// bytes, 2 the missing-word glyphs 170 and 191, 0 every other byte from 128
// up), and the byte drawn there: bit 7 cleared, the special glyphs 128 to 159
// by their plain stand-ins (which the fallback faces have).
int FallbackSlot(unsigned char byte);
unsigned char FallbackByte(unsigned char byte);

// The advance of every byte as the display fonts draw it (with the own font
// the byte's own; without it that of the byte drawn in its slot's font) and
// the cell height of each slot's font, on the display. Made again when the
// display fonts change.
struct DisplayFontMetrics {
    int advance[256];
    int slotHeight[3];
};
const DisplayFontMetrics& DisplayMetrics();

// (height << 16) | width of the text, up to `length` bytes or its terminator
// (a negative length: the whole text). Without the own font each run of one
// byte class is measured with bit 7 cleared in its slot's font; the height is
// that of the last run less 2, and an empty text measures 0. Leaves a display
// font selected in the context.
DWORD MeasureDisplayText(HDC dc, const char* text, int length);
inline int DisplayTextWidth(DWORD measured) { return static_cast<int>(measured & 0xFFFF); }
inline int DisplayTextHeight(DWORD measured) { return static_cast<int>(measured >> 16); }

// Draws the text at (x, y): with the own font as it is; without it run by run
// from (x, y + DisplayFontOffset), continuing at the current position. Leaves
// a display font selected in the context.
void DrawDisplayText(HDC dc, int x, int y, const char* text, int length);

// Fits a text whose pieces are separated by tabs into lines of at most
// `maxWidth` pixels and at most `maxLines` lines, changing the text in place:
// tabs become blanks, or newlines where a line breaks; when more lines would
// be needed, the text is cut at that tab with "..." in its place (a comma
// before the cut dropped first). Every byte written lies inside the `length`
// bytes given, the terminator included, so callers pass a copy they own.
// Gives the widest line, the height of all lines and the line height; answers
// the number of lines.
int FitTextWithTabs(HDC dc, int* width, int* height, int* lineHeight, char* text, int length, int maxWidth,
                    int maxLines);

// Draws a text of lines separated by newlines, one DrawDisplayText a line,
// each `lineHeight` below the one before.
void DrawTextSwitchingFonts(HDC dc, int x, int y, int lineHeight, const char* text);
