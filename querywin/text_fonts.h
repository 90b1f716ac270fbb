// text_fonts.h: the text font set sentence lines are measured and drawn in,
// and the colour a speaker's sentences are shown on.
#pragma once

#include "platform/gdi_text.h"

// Variant v of the set: bit 0 semi-bold, bit 1 italic (the font style bits
// 0-1 of a layout token).
inline constexpr int TextFontVariants = 4;

struct TextFontSet {
    HFONT fonts[TextFontVariants]; // null where the table entry has no description
    int scale;                     // the style-font size index 0 to 7
    // The byte advances of each font, found by the first measuring that
    // selects it (line_layout_fonts.cpp), kept while the set lives.
    bool measured[TextFontVariants];
    int advances[TextFontVariants][256];
};

// The font-table entry of a variant at a scale: the style entry of that size,
// italic for bit 1, semi-bold for bit 0.
int TextFontEntry(int scale, int variant);

// Makes the four fonts of the line layout's text font set (LayoutSettings)
// for the scale (clamped to 0 .. 7) and remembers the scale; a set made
// before is deleted first.
void CreateTextFontSet(int scale);
// Deletes the set's fonts (nothing when none are made).
void DeleteTextFontSet();

// The text font set of a scale for the life of the scope, the set in use
// before it (a window's rows being built, say) put back afterwards.
class ScopedTextFontSet {
public:
    explicit ScopedTextFontSet(int scale);
    ~ScopedTextFontSet();
    ScopedTextFontSet(const ScopedTextFontSet&) = delete;
    ScopedTextFontSet& operator=(const ScopedTextFontSet&) = delete;

private:
    TextFontSet saved_;
};

// The colour index of a speaker code: 1 for codes 0 and 1 (no speaker
// letter), else 1 to 10 in turn by the letter. 0 means no speaker colour.
int SpeakerColourIndex(int code);
