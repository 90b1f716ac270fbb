// symbol_text.h: texts with escape pairs (byte 27 and a code byte), measured
// and drawn in a window font with each pair rendered by its own rule: a
// character of the "Symbol" or "Wingdings" face, a small drawn shape, the
// break-mark picture, a blue stretch, or nothing. Measuring and drawing walk
// the text alike, so what is laid out fits what is drawn. Neither walk writes
// to the text or reads past the length given.
//
//   27 8 ... 8   the text between the two bytes 8 in blue (a marked web reference)
//   27 253       nothing (the second letter of a ligature)
//   27 254       the break-mark picture, when BreakMarkHeight is not 0
//   27 255 c     c in blue, then c again in the text's colour
//   27 c         the entity of code byte c: its Symbol or Wingdings character,
//                or a drawn shape as wide as "C"; nothing beyond the table
//
// Also the style fonts with which sentence text is drawn.
#pragma once

#include "platform/gdi.h"
#include "platform/gdi_text.h"

class EL;
struct FontTableEntry;

// The height of the break-mark picture drawn for 27 254 (0: the pair takes
// no width and draws nothing) and the y of its top, set by the line painter.
extern int BreakMarkHeight;
extern int BreakMarkTop;
// The style-font size index (0 to 7) of CreateStyleFont, set by the line layout.
extern int StyleSizeIndex;

// The marker's width in a break mark's advance. The marker is the views'
// shared marker bitmap (view_resources.h); while it is not made a break mark
// takes its width and draws nothing.
inline constexpr int BreakMarkerWidth = 4;

// The width of the text in the context's font (rendered pairs as above). A
// text without byte 27 is measured in one piece.
int MeasureSymbolText(HDC dc, FontTableEntry* entry, const char* text, int length);
// Draws the text at (x, y), or at the current position when the context
// updates it, with one blank after it when asked. Right-aligned and centred
// text is first moved by its full measured width (or half of it).
void DrawSymbolText(HDC dc, FontTableEntry* entry, int x, int y, const char* text, int length,
                    bool trailingBlank);
// Draws the text as it is, with one blank appended when asked.
void DrawPlainRun(HDC dc, int x, int y, const char* text, int length, bool trailingBlank);

// For the escape pair at *position (or the entity given): a new font of the
// entry's description in the "Symbol" or "Wingdings" face and the symbol set
// (the caller deletes it), *position moved to the entity's rendering text
// (its kind and its character or shape number); for a drawn shape null with
// *position at the rendering text; for a code beyond the table or another
// kind null with *position cleared.
HFONT CreateGlyphFont(FontTableEntry* entry, const char** position, const EL* entity);
// Draws shape 0 to 3 in a cell as wide and tall as "C" in the context's
// font, in the text colour; the current position ends at the cell's right
// edge, at y.
void DrawGlyph(HDC dc, int x, int y, int shape);

// Style bits of CreateStyleFont.
inline constexpr int StyleSemibold = 1;
inline constexpr int StyleItalic = 2;
inline constexpr int StyleScaled = 4;
inline constexpr int StyleArial = 8;
inline constexpr int StyleSymbol = 16;
inline constexpr int StyleWingdings = 32;
// *entry := the style entry of StyleSizeIndex (semi-bold and italic by the
// style bits). With StyleScaled or StyleArial a new font of that entry (in
// "Arial" for StyleArial) at the height x scale; else with StyleSymbol or
// StyleWingdings one in that face and the symbol set; else null and *entry
// cleared (the caller draws in the display fonts). The caller deletes the font.
HFONT CreateStyleFont(int style, FontTableEntry** entry, double scale);
