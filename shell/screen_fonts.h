// screen_fonts.h: the program's own screen font "TREL32.FON", found beside
// the program and added for this process only while the corpus is loaded,
// and the three display fonts that draw display text with it or without it.
//
// With the own font (PrivateFontPresent, corpus/corpus_loading.h) the three
// display slots all hold it and display text is drawn as it is. Without it,
// slot 0 is "MS Sans Serif" 13 pixels regular (display-coded characters),
// slot 1 the same in bold (plain characters), slot 2 15 pixels regular (the
// missing-word glyphs 170 and 191), and text is drawn in runs by byte class
// with bit 7 cleared (display_text.h).
#pragma once

#include "platform/gdi_text.h"

inline constexpr const char* ScreenFontFileName = "TREL32.FON";
inline constexpr const char* ScreenFontFace = "TREL32";

inline constexpr int DisplayFontSlots = 3;
// The display fonts by slot; null before start-up and after the release.
extern HFONT DisplayFonts[DisplayFontSlots];
// Added to y wherever display text is drawn or fields are placed: 0 with the
// own font, -2 without.
extern int DisplayFontOffset;
// Width allowance of the tooltip and list painters: 0 with the own font, -2 without.
extern int DisplayWidthAllowance;
// The number of distinct display fonts: 1 with the own font, 3 without (0
// before start-up).
extern int DisplayFontCount;

// Installs the screen fonts as the corpus store's screen-font service:
// start-up runs LoadScreenFonts, the release FreeScreenFonts.
void InstallScreenFontService();
void RemoveScreenFontService();

// Adds the font file when it lies beside the program, tells whether the own
// font is there (a font of its face, 13 pixels, in the symbol character set,
// reports the symbol set on the display), sets PrivateFontPresent, makes the
// display fonts and fills the font table. Answers the own font's presence.
bool LoadScreenFonts();
// Frees the font table (reporting fonts still in use), deletes the display
// fonts and removes the font file.
void FreeScreenFonts();
