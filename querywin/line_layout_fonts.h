// line_layout_fonts.h: the fonts one measuring or painting pass of a line
// layout selects, token by token: the variants of the text font set, and the
// style fonts (faces, scaled heights), each made once for the pass.
#pragma once

#include "platform/gdi_text.h"

struct FontTableEntry;

class TokenFonts {
public:
    // Remembers the context's font, to be put back at the end of the pass.
    explicit TokenFonts(HDC dc);
    ~TokenFonts();
    TokenFonts(const TokenFonts&) = delete;
    TokenFonts& operator=(const TokenFonts&) = delete;

    // Selects the font a token of this font style and placement is drawn in
    // (only when it is not selected already) and answers the font-table entry
    // whose description its escape-pair glyphs are made from.
    FontTableEntry* Select(int fontStyle, int placement);
    // The width of a token's text in the selected font: the sum of the
    // font's byte advances (as the platform measures a run) when the text
    // holds no escape pair and the context maps one unit to a pixel, else
    // through the escape-pair rules.
    int Measure(FontTableEntry* entry, const char* text, int length);

private:
    struct StyleFont {
        int key;
        HFONT font;
        FontTableEntry* entry;
    };
    static constexpr int kStyleFonts = 24;

    // Selects the font and finds its advances: in `table` when `measured`
    // says they are there, else from the font (and then kept there).
    void Selected(HGDIOBJ font, int* table = nullptr, bool* measured = nullptr);

    HDC dc_;
    HGDIOBJ original_;
    bool pixels_;                   // the context maps one logical unit to a pixel
    const int* advances_ = nullptr; // of the font selected now, when known
    int selected_ = -1;             // the key of the font selected now
    StyleFont styles_[kStyleFonts];
    int styleCount_ = 0;
};

// The height factor of a style font by the placement's bits 0-1.
double StyleFontScale(int placement);
