// text_fonts.cpp: the text font set of sentence lines, made from the style
// entries of the font table, and the speakers' colour indexes.
#include "querywin/text_fonts.h"

#include "querywin/line_layout.h"
#include "shell/font_table.h"

#include <algorithm>

int TextFontEntry(int scale, int variant)
{
    // Variant 3, for example, asks for the italic semi-bold entry.
    return StyleFontEntry(std::clamp(scale, 0, StyleFontSizes - 1), (variant & 2) != 0, (variant & 1) != 0);
}

void CreateTextFontSet(int scale)
{
    DeleteTextFontSet();
    TextFontSet& set = LayoutSettings.fonts;
    set.scale = std::clamp(scale, 0, StyleFontSizes - 1);
    for (int v = 0; v < TextFontVariants; ++v) {
        const FontTableEntry& entry = FontTable[TextFontEntry(set.scale, v)];
        set.fonts[v] = entry.description.lfFaceName[0] ? CreateFontIndirect(&entry.description) : nullptr;
    }
}

void DeleteTextFontSet()
{
    for (HFONT& font : LayoutSettings.fonts.fonts) {
        if (font)
            DeleteObject(font);
        font = nullptr;
    }
    // The stored advances belong to the deleted fonts, so the next use must measure again.
    for (bool& measured : LayoutSettings.fonts.measured)
        measured = false;
}

ScopedTextFontSet::ScopedTextFontSet(int scale) : saved_(LayoutSettings.fonts)
{
    // The copy in saved_ now holds the earlier font handles. Clearing the live set keeps
    // CreateTextFontSet, which first deletes the set it finds, from deleting them.
    LayoutSettings.fonts = TextFontSet{};
    CreateTextFontSet(scale);
}

ScopedTextFontSet::~ScopedTextFontSet()
{
    DeleteTextFontSet();
    LayoutSettings.fonts = saved_;
}

int SpeakerColourIndex(int code)
{
    const int c = code & 63;
    // Code 2 gives colour 1, code 11 gives 10, and code 12 starts again at 1.
    return c < 2 ? 1 : (c - 2) % 10 + 1;
}
