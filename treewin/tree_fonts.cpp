// tree_fonts.cpp: the fonts of tree drawings.
#include "treewin/tree_fonts.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "shell/font_table.h"
#include "shell/symbol_text.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"

#include <algorithm>
#include <vector>

namespace {
// One information context serves every live MeasureContext. measure_depth counts the live objects:
// the context is made when the count leaves 0 and deleted when it returns to 0. Both are plain
// globals, so measuring belongs on a single thread.
HDC measure_dc = nullptr;
int measure_depth = 0;
} // namespace

MeasureContext::MeasureContext()
{
    // The count rises even when CreateIC fails, which keeps it balanced with the destructor. dc()
    // then gives null until the outermost object ends, since nested ones do not try again.
    if (measure_depth++ == 0)
        measure_dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
}

MeasureContext::~MeasureContext()
{
    // The decrement stands first so that it runs whether or not a context exists.
    if (--measure_depth == 0 && measure_dc) {
        DeleteDC(measure_dc);
        measure_dc = nullptr;
    }
}

HDC MeasureContext::dc() const { return measure_dc; }

namespace {

// The label table: the six display sizes. The word table: the eight regular
// upright style sizes.
constexpr int kLabelEntries = DisplaySizeEntries;
constexpr int kWordEntries = StyleFontSizes;
// Take and release must both use this one index, because the reference is counted on the entry.
constexpr int kSpareWordEntry = 5;
// The position in this array is the item number the measurements are stored under.
// ChooseLabelFonts reads items 0 and 1 for the function and category fonts and item 2 for the
// features line.
constexpr const char* kLabelSamples[3] = {"PREDGP", "INTERJEC", "supersede"};

FontTableEntry* label_entry(int index) { return &FontTable[index]; }
FontTableEntry* word_entry(int index) { return &FontTable[StyleFontEntry(index, false, false)]; }

// The last entry whose measured item fits both limits in the slot, before
// the first that does not (the first entry when none fits).
int fit(FontTableEntry* (*entry)(int), int count, int slot, int item, int widthLimit, int heightLimit)
{
    // The search relies on the entries growing in size. With widths 40, 52 and 66 and a limit of
    // 60 it answers 1. An entry without measurements ends the search like one that is too large.
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
        const std::int32_t* heights = FontSlotHeights(entry(i), slot);
        const std::int32_t* widths = FontSlotWidths(entry(i), slot);
        if (!heights || !widths || widths[item] > widthLimit || heights[item] > heightLimit)
            break;
        chosen = i;
    }
    return chosen;
}

int measured(FontTableEntry* entry, int slot, int item, bool height)
{
    const std::int32_t* values = height ? FontSlotHeights(entry, slot) : FontSlotWidths(entry, slot);
    return values ? values[item] : 0;
}

// The entry must be the one the font was taken from. Clearing the handle makes a second release do
// nothing.
void release_font(HFONT* font, FontTableEntry* entry)
{
    if (*font && entry)
        ReleaseTableFont(entry);
    *font = nullptr;
}

// Goes into hidden branches too, so a branch unfolded later already has rows measured in the new
// font.
void remeasure_rows(EditableNode* node)
{
    MeasureNodeLabelTexts(node);
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        remeasure_rows(child);
}

} // namespace

void TakeDrawingFontSlots(TreeDrawing* d)
{
    MeasureContext context;
    d->labelFontSlot = d->wordFontSlot = -1;
    // Every drawing takes its slot in every entry alike, so one number
    // serves each table.
    for (int i = 0; i < kLabelEntries; ++i) {
        const int slot = AllocFontSlot(label_entry(i));
        if (i == 0)
            d->labelFontSlot = slot;
        for (int item = 0; item < 3 && slot >= 0; ++item)
            MeasureTextWithFont(label_entry(i), context.dc(), kLabelSamples[item], item, d->labelFontSlot);
    }
    for (int i = 0; i < kWordEntries; ++i) {
        const int slot = AllocFontSlot(word_entry(i));
        if (i == 0)
            d->wordFontSlot = slot;
    }
    // This reference does not depend on the slots, so it is released under its own test.
    d->spareFont = TakeTableFont(word_entry(kSpareWordEntry));
}

void ReleaseDrawingFontSlots(TreeDrawing* d)
{
    // A slot of -1 was never taken or is already given back, so a repeated call frees nothing
    // twice.
    if (d->labelFontSlot >= 0)
        for (int i = 0; i < kLabelEntries; ++i)
            FreeFontSlot(label_entry(i), d->labelFontSlot);
    if (d->wordFontSlot >= 0)
        for (int i = 0; i < kWordEntries; ++i)
            FreeFontSlot(word_entry(i), d->wordFontSlot);
    if (d->spareFont)
        ReleaseTableFont(word_entry(kSpareWordEntry));
    d->spareFont = nullptr;
    d->labelFontSlot = d->wordFontSlot = -1;
}

void MakeFontBlock(TreeDrawing* d)
{
    // The old block goes first, while its indexes still tell which entries its fonts came from.
    if (d->fontBlock)
        ReleaseFontBlock(d);
    for (HFONT& font : d->fonts)
        font = nullptr;
    d->labelFontIndex = d->featuresFontIndex = d->wordFontIndex = -1;
    // Set before the slot test, so that a drawing without word slots still counts as having a
    // block and is not sent here again by each font choice.
    d->fontBlock = true;
    if (d->wordFontSlot < 0)
        return;
    std::vector<const char*> texts;
    for (DisplayWord* word = d->words; word; word = word->Next())
        if (word->text && word->text[0])
            texts.push_back(word->text);
    MeasureContext context;
    // The words are measured in all the sizes at once, so ChooseWordFont only compares numbers.
    // Changed words need a new block before their widths count.
    for (int i = 0; i < kWordEntries; ++i)
        MeasureSlotTexts(word_entry(i), context.dc(), texts, d->wordFontSlot);
}

void ReleaseFontBlock(TreeDrawing* d)
{
    if (!d->fontBlock)
        return;
    // Function and category fonts are two references on the same entry, hence two releases through
    // it.
    FontTableEntry* label = d->labelFontIndex >= 0 ? label_entry(d->labelFontIndex) : nullptr;
    release_font(&d->fonts[FontFunction], label);
    release_font(&d->fonts[FontCategory], label);
    release_font(&d->fonts[FontFeatures],
                 d->featuresFontIndex >= 0 ? label_entry(d->featuresFontIndex) : nullptr);
    release_font(&d->fonts[FontWord], d->wordFontIndex >= 0 ? word_entry(d->wordFontIndex) : nullptr);
    d->labelFontIndex = d->featuresFontIndex = d->wordFontIndex = -1;
    d->fontBlock = false;
}

void ChooseLabelFonts(TreeDrawing* d)
{
    if (d->labelFontSlot < 0)
        return;
    if (!d->fontBlock)
        MakeFontBlock(d);
    // Counts the label parts switched on in the low three bits. One part has the full box width,
    // two share it side by side at full height, and three halve the height as well.
    const int parts = (TreeLabelParts & 1) + ((TreeLabelParts >> 1) & 1) + ((TreeLabelParts >> 2) & 1);
    const float f = parts == 1 ? TreeBoxFractions.text : TreeBoxFractions.halfText;
    const float g = parts == 3 ? TreeBoxFractions.halfText : TreeBoxFractions.text;
    // With a pitch of 100 and a fraction of 0.5 the limit is 48.
    const int widthLimit = static_cast<int>(d->pitchX * f - 2);
    const int heightLimit = static_cast<int>(d->pitchY * g - 2);
    const int slot = d->labelFontSlot;
    const int i1 = fit(label_entry, kLabelEntries, slot, 1, widthLimit, heightLimit);
    const int i0 = fit(label_entry, kLabelEntries, slot, 0, widthLimit, heightLimit);
    // Both samples have to fit, so the smaller index wins: 3 and 2 give 2. If nothing fits, entry
    // 0 is used although it is too large.
    const int chosen = std::min(i0, i1);
    if (chosen != d->labelFontIndex) {
        FontTableEntry* old = d->labelFontIndex >= 0 ? label_entry(d->labelFontIndex) : nullptr;
        release_font(&d->fonts[FontFunction], old);
        release_font(&d->fonts[FontCategory], old);
        d->labelFontIndex = chosen;
        d->fonts[FontFunction] = TakeTableFont(label_entry(chosen));
        d->fonts[FontCategory] = TakeTableFont(label_entry(chosen));
    }
    // The features font stays at the smallest entry whatever the pitch, so it is taken once and
    // kept until the block is released.
    if (d->featuresFontIndex < 0) {
        d->featuresFontIndex = 0;
        d->fonts[FontFeatures] = TakeTableFont(label_entry(0));
    }
    d->labelLineHeight = measured(label_entry(d->featuresFontIndex), slot, 2, true);
    d->labelLineWidth = measured(label_entry(d->featuresFontIndex), slot, 2, false);
    d->tallFont = d->labelLineHeight * 0.8 > heightLimit;
    d->halfLabelHeight = measured(label_entry(d->labelFontIndex), slot, 0, true) >> 1;
    // Follows the font change because the rows are measured with the new entry. TreeRowFontEntry
    // looks at the current drawing, so this drawing is made current for the walk.
    if (d->mode && d->root) {
        CurrentDrawingSaver saved;
        SetTreeDrawingGlobals(d);
        remeasure_rows(d->root);
    }
}

void ChooseWordFont(TreeDrawing* d)
{
    if (d->wordFontSlot < 0)
        return;
    if (!d->fontBlock)
        MakeFontBlock(d);
    const bool vertical = TreeLayoutVertical();
    // A word is held by its column in one direction and by the strip in the other; turning the
    // layout swaps the two.
    const int widthLimit = vertical ? static_cast<int>(d->pitchX) : d->stripWidth - 5;
    const int heightLimit = vertical ? d->stripHeight : static_cast<int>(d->pitchY);
    const int chosen = fit(word_entry, kWordEntries, d->wordFontSlot, 3, widthLimit, heightLimit);
    if (chosen != d->wordFontIndex) {
        release_font(&d->fonts[FontWord], d->wordFontIndex >= 0 ? word_entry(d->wordFontIndex) : nullptr);
        d->wordFontIndex = chosen;
        d->fonts[FontWord] = TakeTableFont(word_entry(chosen));
    }
    d->wordFontHeight = measured(word_entry(chosen), d->wordFontSlot, 3, true);
    d->wordFontWidth = measured(word_entry(chosen), d->wordFontSlot, 3, false);
    d->halfWordHeight = d->wordFontHeight >> 1;
}

const FontTableEntry* TreeRowFontEntry(int row)
{
    const TreeDrawing* d = CurrentDrawing.drawing;
    if (!d)
        return nullptr;
    const int index = row == 2 ? d->featuresFontIndex : d->labelFontIndex;
    return index >= 0 ? label_entry(index) : nullptr;
}

const FontTableEntry* TreeWordFontEntry(const TreeDrawing* d)
{
    return d && d->wordFontIndex >= 0 ? word_entry(d->wordFontIndex) : nullptr;
}

// The entry comes from the current drawing, so the globals must be set to the drawing being
// painted. The table itself is not const, which makes the cast valid.
void DrawTreeWordText(HDC dc, int x, int y, const char* text, int length)
{
    DrawSymbolText(dc, const_cast<FontTableEntry*>(TreeWordFontEntry(CurrentDrawing.drawing)), x, y, text,
                   length, false);
}

// The index is not checked, and the release must name the same one.
HFONT TakeWordTableFont(int index) { return TakeTableFont(word_entry(index)); }

void ReleaseWordTableFont(int index) { ReleaseTableFont(word_entry(index)); }
