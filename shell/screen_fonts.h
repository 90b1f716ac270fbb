// screen_fonts.h: the program's own screen font "TREL32.FON", found beside
// the program and added for this process only while the corpus is loaded.
#pragma once

inline constexpr const char* ScreenFontFileName = "TREL32.FON";
inline constexpr const char* ScreenFontFace = "TREL32";

// Installs the screen fonts as the corpus store's screen-font service:
// start-up adds the font file when it is found (the own font counts as
// present when its character set is the symbol set), the release removes it.
void InstallScreenFontService();
void RemoveScreenFontService();
