// line_layout_fonts.cpp: the fonts of a measuring or painting pass.
#include "querywin/line_layout_fonts.h"

#include "core/charset.h"
#include "corpus/layout_token.h"
#include "platform/gdi.h"
#include "platform/private_fonts.h"
#include "querywin/line_layout.h"
#include "shell/font_table.h"
#include "shell/symbol_text.h"

#include <cstring>

namespace {

// The byte advances of recently used fonts, by their description: a line's
// fonts are made again for each layout, so a table kept by handle would be
// made again each time too.
struct AdvanceTable {
    bool used = false;
    unsigned generation = 0;
    LOGFONT font{};
    int advance[256]{};
};
constexpr int kAdvanceTables = 16;
AdvanceTable g_tables[kAdvanceTables];
int g_next_table = 0;

bool same_font(const LOGFONT& a, const LOGFONT& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// The advances of the font selected in the context; none when it is unknown.
const int* advances_of(HDC dc, HGDIOBJ font)
{
    LOGFONT description{};
    if (!font || !GetFontDescription(static_cast<HFONT>(font), &description))
        return nullptr;
    const unsigned generation = PrivateFontGeneration();
    for (AdvanceTable& table : g_tables)
        if (table.used && table.generation == generation && same_font(table.font, description))
            return table.advance;
    AdvanceTable& table = g_tables[g_next_table];
    g_next_table = (g_next_table + 1) % kAdvanceTables;
    table.used = GetCharWidth32(dc, 0, 255, table.advance) != FALSE;
    table.generation = generation;
    table.font = description;
    return table.used ? table.advance : nullptr;
}

constexpr int kFaceBits =
    token_font::TextFace | token_font::Arial | token_font::Symbol | token_font::Wingdings;
constexpr int kVariantBits = token_font::Bold | token_font::Italic;

} // namespace

double StyleFontScale(int placement)
{
    static constexpr double kScales[4] = {1.0, 0.65, 0.65, 0.8};
    return kScales[placement & 3];
}

TokenFonts::TokenFonts(HDC dc)
    : dc_(dc), original_(GetCurrentObject(dc, OBJ_FONT)), pixels_(GetMapMode(dc) == MM_TEXT), styles_{}
{
}

void TokenFonts::Selected(HGDIOBJ font, int* table, bool* measured)
{
    SelectObject(dc_, font);
    if (!pixels_) {
        advances_ = nullptr;
        return;
    }
    if (table && measured && *measured) {
        advances_ = table;
        return;
    }
    advances_ = advances_of(dc_, font);
    if (advances_ && table && measured) {
        std::memcpy(table, advances_, sizeof(int) * 256);
        *measured = true;
        advances_ = table;
    }
}

int TokenFonts::Measure(FontTableEntry* entry, const char* text, int length)
{
    if (!advances_ || !text || length <= 0 || std::memchr(text, EscapeByte, static_cast<std::size_t>(length)))
        return MeasureSymbolText(dc_, entry, text, length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int width = 0;
    // A text ends at its terminator, as a measured run does.
    for (int i = 0; i < length && bytes[i]; ++i)
        width += advances_[bytes[i]];
    return width;
}

TokenFonts::~TokenFonts()
{
    SelectObject(dc_, original_);
    for (int i = 0; i < styleCount_; ++i)
        if (styles_[i].font)
            DeleteObject(styles_[i].font);
}

FontTableEntry* TokenFonts::Select(int fontStyle, int placement)
{
    TextFontSet& set = LayoutSettings.fonts;
    if (!(fontStyle & kFaceBits)) {
        // A variant of the text font set: 0 regular, 1 semi-bold, 2 italic, 3 both.
        int variant = fontStyle & kVariantBits;
        if (!set.fonts[variant])
            variant = 0;
        if (selected_ != variant) {
            HFONT font = set.fonts[variant];
            if (font)
                Selected(font, set.advances[variant], &set.measured[variant]);
            else
                Selected(original_);
            selected_ = variant;
        }
        return &FontTable[TextFontEntry(set.scale, variant)];
    }
    const int key = 256 + ((fontStyle & (kFaceBits | kVariantBits)) << 2) + (placement & 3);
    for (int i = 0; i < styleCount_; ++i)
        if (styles_[i].key == key) {
            if (selected_ != key) {
                Selected(styles_[i].font ? static_cast<HGDIOBJ>(styles_[i].font) : original_);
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
    Selected(font ? static_cast<HGDIOBJ>(font) : original_);
    return entry;
}
