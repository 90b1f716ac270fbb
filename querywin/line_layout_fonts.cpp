// line_layout_fonts.cpp: the fonts of a measuring or painting pass.
#include "querywin/line_layout_fonts.h"

#include "corpus/layout_token.h"
#include "platform/gdi.h"
#include "querywin/line_layout.h"
#include "shell/font_table.h"
#include "shell/symbol_text.h"

namespace {

constexpr int kFaceBits =
    token_font::TextFace | token_font::Arial | token_font::Symbol | token_font::Wingdings;
constexpr int kVariantBits = token_font::Bold | token_font::Italic;

} // namespace

double StyleFontScale(int placement)
{
    static constexpr double kScales[4] = {1.0, 0.65, 0.65, 0.8};
    return kScales[placement & 3];
}

TokenFonts::TokenFonts(HDC dc) : dc_(dc), original_(GetCurrentObject(dc, OBJ_FONT)), styles_{} {}

TokenFonts::~TokenFonts()
{
    SelectObject(dc_, original_);
    for (int i = 0; i < styleCount_; ++i)
        if (styles_[i].font)
            DeleteObject(styles_[i].font);
}

FontTableEntry* TokenFonts::Select(int fontStyle, int placement)
{
    const TextFontSet& set = LayoutSettings.fonts;
    if (!(fontStyle & kFaceBits)) {
        // A variant of the text font set: 0 regular, 1 semi-bold, 2 italic, 3 both.
        const int variant = fontStyle & kVariantBits;
        HFONT font = set.fonts[variant] ? set.fonts[variant] : set.fonts[0];
        if (selected_ != variant) {
            SelectObject(dc_, font ? static_cast<HGDIOBJ>(font) : original_);
            selected_ = variant;
        }
        return &FontTable[TextFontEntry(set.scale, variant)];
    }
    const int key = 256 + ((fontStyle & (kFaceBits | kVariantBits)) << 2) + (placement & 3);
    for (int i = 0; i < styleCount_; ++i)
        if (styles_[i].key == key) {
            if (selected_ != key) {
                SelectObject(dc_, styles_[i].font ? static_cast<HGDIOBJ>(styles_[i].font) : original_);
                selected_ = key;
            }
            return styles_[i].entry;
        }
    StyleSizeIndex = set.scale;
    FontTableEntry* entry = nullptr;
    HFONT font = CreateStyleFont(fontStyle & (kFaceBits | kVariantBits), &entry, StyleFontScale(placement));
    if (styleCount_ == kStyleFonts) {
        // More distinct style fonts than a line ever uses: the last one made
        // gives its place up.
        SelectObject(dc_, original_);
        if (styles_[kStyleFonts - 1].font)
            DeleteObject(styles_[kStyleFonts - 1].font);
        --styleCount_;
    }
    styles_[styleCount_++] = {key, font, entry};
    selected_ = key;
    SelectObject(dc_, font ? static_cast<HGDIOBJ>(font) : original_);
    return entry;
}
