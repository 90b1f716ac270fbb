// font_table.cpp: the shared font table, its measurement slots, font
// variants, the painters' size fonts and the windows' font sets.
#include "shell/font_table.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/services.h"
#include "shell/symbol_text.h"

#include <algorithm>
#include <cstring>

// Keeps a table of font descriptions and makes GDI fonts from them on demand, sharing them through
// reference counts. InitFontTable has to fill the descriptions before the rest is used; after that
// each TakeTableFont needs its ReleaseTableFont, and font sets and size fonts are built on that
// pair. An entry also heads a chain of blocks whose slots store text measurements, with slot_block
// turning a slot number into block and index. A single size font is remembered in g_size_font, so
// selecting one into a second context first takes it out of the earlier one.
FontTableEntry FontTable[FontTableSize];

namespace {

constexpr int kDeletingFontString = 296;
constexpr int kDisplaySizeHeights[DisplaySizeEntries] = {12, 15, 19, 22, 28, 35};
constexpr int kStyleHeights[StyleFontSizes] = {13, 16, 18, 19, 20, 22, 24, 28};
constexpr int kLargestStyleSize = StyleFontSizes - 1;
// Sizes past the largest style font scale its height by size / this.
constexpr double kSizeScaleDivisor = 7.01;

void set_description(FontTableEntry& entry, const char* face, int height, int weight, bool italic)
{
    LOGFONT& d = entry.description;
    d = LOGFONT{};
    d.lfHeight = height;
    d.lfWeight = weight;
    d.lfItalic = italic ? 1 : 0;
    d.lfCharSet = ANSI_CHARSET;
    d.lfOutPrecision = OUT_DEFAULT_PRECIS;
    d.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    d.lfQuality = DEFAULT_QUALITY;
    d.lfPitchAndFamily = VARIABLE_PITCH;
    // The description was cleared above, so copying at most 31 characters always leaves a closing
    // zero.
    std::strncpy(d.lfFaceName, face, LF_FACESIZE - 1);
    std::memcpy(entry.faceTemplate, d.lfFaceName, LF_FACESIZE);
    entry.heightTemplate = height;
}

// Puts the entry's own face and height back into its description.
void restore_description(FontTableEntry* entry)
{
    // Only face and height come back here; a change to weight or character set has to be undone by
    // whoever made it, as CreateFontVariant does with its saved copy.
    std::memcpy(entry->description.lfFaceName, entry->faceTemplate, LF_FACESIZE);
    entry->description.lfFaceName[LF_FACESIZE - 1] = '\0';
    entry->description.lfHeight = entry->heightTemplate;
}

// The block holding slot `slot` and the slot's place in it; null when the
// slot was never handed out.
FontTableEntry* slot_block(FontTableEntry* entry, int slot, int* index)
{
    if (!entry || slot < 0)
        return nullptr;
    FontTableEntry* block = entry;
    // Slot 35 passes two blocks of 16 and ends as index 3 of the third. A chain too short for the
    // number ends the loop with a null block.
    while (block && slot >= FontSlotsPerBlock) {
        slot -= FontSlotsPerBlock;
        block = block->next;
    }
    if (!block || slot >= block->slotsUsed)
        return nullptr;
    *index = slot;
    return block;
}

// The size font now selected, the font it replaced, and the context.
struct SizeFont {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ replaced = nullptr;
    FontTableEntry* entry = nullptr; // the table entry, or null for a temporary font
};
SizeFont g_size_font;

void drop_size_font()
{
    // A font with an entry belongs to the table and only loses a reference; one without is
    // temporary and is deleted. Callers put the replaced font back first, because a font must not
    // be deleted while a context has it selected.
    if (g_size_font.entry)
        ReleaseTableFont(g_size_font.entry);
    else if (g_size_font.font)
        DeleteObject(g_size_font.font);
    g_size_font.font = nullptr;
    g_size_font.entry = nullptr;
}

} // namespace

void InitFontTable()
{
    for (int i = 0; i < DisplaySizeEntries; ++i)
        set_description(FontTable[i], "MS Sans Serif", kDisplaySizeHeights[i], FW_NORMAL, false);
    for (int semibold = 0; semibold < 2; ++semibold)
        for (int italic = 0; italic < 2; ++italic)
            for (int size = 0; size < StyleFontSizes; ++size)
                set_description(FontTable[StyleFontEntry(size, italic, semibold)], "Times New Roman",
                                kStyleHeights[size], semibold ? FW_SEMIBOLD : FW_NORMAL, italic != 0);
    // Handles and chains are cleared, not freed, so a call while fonts or chained blocks exist
    // would leak them. The measurement arrays can stay as they are, since AllocFontSlot zeroes
    // each slot it hands out.
    for (FontTableEntry& entry : FontTable) {
        entry.font = nullptr;
        entry.slotsUsed = 0;
        entry.references = 0;
        entry.next = nullptr;
    }
}

void FreeAllTableFonts()
{
    for (FontTableEntry& entry : FontTable)
        FreeFontTable(&entry);
}

void FreeFontTable(FontTableEntry* entry)
{
    if (!entry)
        return;
    for (FontTableEntry* block = entry->next; block;) {
        FontTableEntry* following = block->next;
        FreeBlock(block);
        block = following;
    }
    entry->next = nullptr;
    entry->slotsUsed = 0;
    if (entry->font) {
        DeleteObject(entry->font);
        entry->font = nullptr;
        char format[64];
        if (LoadTableString(kDeletingFontString, format, sizeof format) > 0)
            ShowErrorf(format, static_cast<long>(entry->references));
        else
            ShowErrorf("Deleting font, referrals = %d.", static_cast<long>(entry->references));
    }
    entry->references = 0;
}

HFONT TakeTableFont(FontTableEntry* entry)
{
    if (!entry)
        return nullptr;
    if (!entry->font) {
        restore_description(entry);
        entry->font = CreateFontIndirect(&entry->description);
        if (!entry->font)
            return nullptr;
    }
    // Counted only once a font exists, so a failed creation returns null and leaves the count as
    // it was.
    ++entry->references;
    return entry->font;
}

void ReleaseTableFont(FontTableEntry* entry)
{
    if (!entry || entry->references <= 0)
        return;
    if (--entry->references == 0 && entry->font) {
        DeleteObject(entry->font);
        entry->font = nullptr;
    }
}

FontTableEntry* FindFreeFontSlot(FontTableEntry* entry, int* index)
{
    for (FontTableEntry* block = entry; block; block = block->next)
        for (int i = 0; i < block->slotsUsed; ++i)
            if (block->widths[i][0] == -1) {
                if (index)
                    *index = i;
                return block;
            }
    return nullptr;
}

int AllocFontSlot(FontTableEntry* entry)
{
    if (!entry)
        return -1;
    int index = 0;
    FontTableEntry* block = FindFreeFontSlot(entry, &index);
    if (!block) {
        block = entry;
        while (block->next)
            block = block->next;
        // A block is chained only when the last one is full, so every earlier block has all 16
        // slots handed out and only the last can have room.
        if (block->slotsUsed >= FontSlotsPerBlock) {
            auto* added = static_cast<FontTableEntry*>(PoolAlloc(sizeof(FontTableEntry)));
            if (!added)
                return -1;
            std::memset(added, 0, sizeof *added);
            block->next = added;
            block = added;
        }
        index = block->slotsUsed++;
    }
    // Taken: a slot measured only in its later items must not be handed out
    // again while its owner keeps it.
    for (int item = 0; item < FontSlotItems; ++item)
        block->widths[index][item] = block->heights[index][item] = 0;
    // Index 3 in the third block gives 3 + 16 + 16 = 35, which slot_block splits up again.
    int number = index;
    for (FontTableEntry* earlier = entry; earlier != block; earlier = earlier->next)
        number += FontSlotsPerBlock;
    return number;
}

void FreeFontSlot(FontTableEntry* entry, int slot)
{
    int index = 0;
    // slotsUsed is not lowered, so the numbers of later slots stay valid; the -1 is what
    // FindFreeFontSlot looks for.
    if (FontTableEntry* block = slot_block(entry, slot, &index))
        block->widths[index][0] = -1;
}

std::int32_t* FontSlotHeights(FontTableEntry* entry, int slot)
{
    int index = 0;
    FontTableEntry* block = slot_block(entry, slot, &index);
    // This points into the block itself, so for a slot in a chained block it is no longer valid
    // once FreeFontTable has run.
    return block ? block->heights[index] : nullptr;
}

std::int32_t* FontSlotWidths(FontTableEntry* entry, int slot)
{
    int index = 0;
    FontTableEntry* block = slot_block(entry, slot, &index);
    return block ? block->widths[index] : nullptr;
}

void MeasureTextWithFont(FontTableEntry* entry, HDC dc, const char* text, int item, int slot)
{
    int index = 0;
    FontTableEntry* block = slot_block(entry, slot, &index);
    if (!block || item < 0 || item >= FontSlotItems || !text)
        return;
    restore_description(entry);
    HFONT font = CreateFontIndirect(&entry->description);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    block->heights[index][item] = size.cy;
    block->widths[index][item] = size.cx;
}

void MeasureSlotTexts(FontTableEntry* entry, HDC dc, std::span<const char* const> texts, int slot)
{
    int index = 0;
    FontTableEntry* block = slot_block(entry, slot, &index);
    if (!block)
        return;
    restore_description(entry);
    HFONT font = CreateFontIndirect(&entry->description);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, "A", 1, &size);
    int widest = 0;
    for (const char* text : texts)
        if (text)
            widest =
                std::max(widest, MeasureSymbolText(dc, entry, text, static_cast<int>(std::strlen(text))));
    SelectObject(dc, old);
    DeleteObject(font);
    block->heights[index][3] = size.cy;
    block->widths[index][3] = widest;
}

HFONT CreateFontVariant(FontTableEntry* entry, const char* face, bool symbol, bool bold, double scale)
{
    if (!entry)
        return nullptr;
    restore_description(entry);
    LOGFONT& d = entry->description;
    // The entry's own description serves as the work area, so all of it is saved here and put back
    // after the font is made. Otherwise the next table font made from this entry could come out
    // bold or with the symbol character set.
    const LOGFONT kept = d;
    if (face) {
        std::memset(d.lfFaceName, 0, LF_FACESIZE);
        std::strncpy(d.lfFaceName, face, LF_FACESIZE - 1);
    }
    if (scale != 1.0)
        d.lfHeight = static_cast<LONG>(d.lfHeight * scale);
    if (bold)
        d.lfWeight = FW_BOLD;
    if (symbol)
        d.lfCharSet = SYMBOL_CHARSET;
    HFONT font = CreateFontIndirect(&d);
    d = kept;
    restore_description(entry);
    return font;
}

void SelectFontBySize(HDC dc, int size)
{
    if (!dc || size < 0)
        return;
    if (g_size_font.font && g_size_font.dc == dc) {
        // A size font already stands in this context: it goes, and the font
        // it replaced stays the one to put back.
        SelectObject(dc, g_size_font.replaced);
        drop_size_font();
    } else {
        ReleaseSizeFont(g_size_font.dc);
    }
    HFONT font = nullptr;
    FontTableEntry* entry = nullptr;
    if (size <= kLargestStyleSize) {
        entry = &FontTable[StyleFontEntry(size, false, true)];
        font = TakeTableFont(entry);
    } else {
        FontTableEntry* largest = &FontTable[StyleFontEntry(kLargestStyleSize, false, true)];
        // Size 8 scales the height 28 to about 31.95, cut to 31; size 14 gives 55.
        font = CreateFontVariant(largest, nullptr, false, false, size / kSizeScaleDivisor);
    }
    // The earlier size font is already gone, so on failure the context keeps the font it had
    // before, and a later ReleaseSizeFont finds nothing to do.
    if (!font)
        return;
    g_size_font.dc = dc;
    g_size_font.font = font;
    g_size_font.entry = entry;
    g_size_font.replaced = SelectObject(dc, font);
}

void ReleaseSizeFont(HDC dc)
{
    // A null context stands for whichever one holds the size font; a call naming a different
    // context changes nothing.
    if (!g_size_font.font || (dc && dc != g_size_font.dc))
        return;
    if (g_size_font.dc)
        SelectObject(g_size_font.dc, g_size_font.replaced);
    drop_size_font();
    g_size_font = SizeFont{};
}

int MeasureTextBySize(HDC dc, int size, const char* text, int length)
{
    // This displaces a size font selected earlier, even in another context, and none is selected
    // afterwards, so a painter must call SelectFontBySize again after measuring.
    SelectFontBySize(dc, size);
    SIZE extent{};
    if (text && length > 0)
        GetTextExtentPoint32(dc, text, length, &extent);
    ReleaseSizeFont(dc);
    return static_cast<int>(extent.cx);
}

FontSet* CreateFontSet(FontSet* set, int entry, int first, int second)
{
    if (entry < 0 || entry >= FontTableSize)
        return nullptr;
    if (!set) {
        set = static_cast<FontSet*>(PoolAlloc(sizeof(FontSet)));
        if (!set)
            return nullptr;
        *set = FontSet{};
    }
    auto* fonts = static_cast<HFONT*>(PoolAlloc(FontSetFonts * sizeof(HFONT)));
    set->fonts = fonts;
    set->entry = entry;
    set->first = first;
    set->second = second;
    set->flag = 0;
    // Without a handle block the set comes back with flag 0 and no references taken, and
    // ReleaseFontSet returns at once for it.
    if (!fonts)
        return set;
    // Both handles for the entry are the same font, yet each take counts separately; when entry is
    // 1, all three fall on one table entry.
    fonts[0] = TakeTableFont(&FontTable[entry]);
    fonts[1] = TakeTableFont(&FontTable[entry]);
    fonts[2] = TakeTableFont(&FontTable[1]);
    set->flag = 1;
    return set;
}

void ReleaseFontSet(FontSet* set)
{
    if (!set || !set->fonts)
        return;
    if (set->flag && set->entry >= 0 && set->entry < FontTableSize) {
        ReleaseTableFont(&FontTable[set->entry]);
        ReleaseTableFont(&FontTable[set->entry]);
        ReleaseTableFont(&FontTable[1]);
    }
    FreeBlock(set->fonts);
    set->fonts = nullptr;
    set->flag = 0;
}

void DeleteFontSet(FontSet* set)
{
    if (!set)
        return;
    ReleaseFontSet(set);
    // The set itself must be a pool block, as CreateFontSet makes it for a null argument; a set in
    // the caller's own storage takes ReleaseFontSet instead.
    FreeBlock(set);
}
