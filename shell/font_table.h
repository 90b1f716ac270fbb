// font_table.h: the program's table of shared, reference-counted fonts, made
// on first use: six display sizes and 32 style fonts for sentence text, each
// entry with measurement slots that the tree drawings keep their sample sizes
// in; the font sets that bundle three table fonts for one window; and the
// size fonts of the painters.
//
// A table font exists only while it has references: TakeTableFont makes it on
// the first and ReleaseTableFont deletes it at the last. Slots come in blocks
// of 16 chained behind the entry; slot n lives in block n / 16.
#pragma once

#include "platform/gdi.h"
#include "platform/gdi_text.h"

#include <cstdint>
#include <span>

inline constexpr int FontSlotsPerBlock = 16;
inline constexpr int FontSlotItems = 4;

struct FontTableEntry {
    LOGFONT description; // what the font is made from
    HFONT font;          // null until first use
    std::int32_t heights[FontSlotsPerBlock][FontSlotItems];
    std::int32_t widths[FontSlotsPerBlock][FontSlotItems]; // item-0 width -1: the slot is free
    char faceTemplate[LF_FACESIZE]; // the entry's own face, put back after every variant
    std::int32_t heightTemplate;    // the entry's own height, likewise
    std::int32_t slotsUsed;         // slots handed out in this block (at most 16)
    std::int32_t references;        // users of the font
    FontTableEntry* next;           // a further block of 16 slots (slot fields only)
};

// The six display sizes ("MS Sans Serif", cell heights 12 to 35), then the
// 32 style entries ("Times New Roman" in eight sizes, upright or italic,
// regular or semi-bold).
inline constexpr int DisplaySizeEntries = 6;
inline constexpr int StyleFontSizes = 8;
inline constexpr int StyleEntryBase = DisplaySizeEntries;
inline constexpr int FontTableSize = DisplaySizeEntries + 32;
extern FontTableEntry FontTable[FontTableSize];

// The style entry of a size (0 to 7), italic or upright, semi-bold or regular.
constexpr int StyleFontEntry(int size, bool italic, bool semibold)
{
    return StyleEntryBase + size + 8 * (italic ? 1 : 0) + 16 * (semibold ? 1 : 0);
}

// Fills the table's descriptions (no font is made yet, no slot is handed out).
void InitFontTable();
// FreeFontTable for every entry (shut-down).
void FreeAllTableFonts();

// Frees the entry's chained slot blocks; a font still made is deleted and
// reported as "Deleting font, referrals = %d." (string 296).
void FreeFontTable(FontTableEntry* entry);
// One reference more on the entry's font, made on first use; the font.
HFONT TakeTableFont(FontTableEntry* entry);
// One reference fewer; at 0 the font is deleted and cleared.
void ReleaseTableFont(FontTableEntry* entry);

// Measurement slots. AllocFontSlot hands out the first free slot, else the
// next slot not yet handed out (chaining a block when the last one is full);
// the number counts the slots of all earlier blocks. -1 when no block can be
// allocated.
int AllocFontSlot(FontTableEntry* entry);
// The block holding the first free slot and, in `index`, the slot's number
// within that block; null when no handed-out slot is free.
FontTableEntry* FindFreeFontSlot(FontTableEntry* entry, int* index);
// Gives a slot back (its item-0 width becomes -1).
void FreeFontSlot(FontTableEntry* entry, int slot);
// The four measured heights or widths of a slot; null for a slot not handed out.
std::int32_t* FontSlotHeights(FontTableEntry* entry, int slot);
std::int32_t* FontSlotWidths(FontTableEntry* entry, int slot);
// With a temporary font made from the entry's description, item `item` of the
// slot gets the text's height and width.
void MeasureTextWithFont(FontTableEntry* entry, HDC dc, const char* text, int item, int slot);
// With a temporary font made from the entry's description, item 3 of the slot
// gets the height of "A" and the width of the widest text (symbol texts,
// measured with MeasureSymbolText).
void MeasureSlotTexts(FontTableEntry* entry, HDC dc, std::span<const char* const> texts, int slot);

// A new font the caller owns: the entry's description with the face replaced
// (when given, cut to 31 characters), the height multiplied by the scale
// (truncated) when it is not 1, weight 700 when bold, the symbol character
// set when asked.
HFONT CreateFontVariant(FontTableEntry* entry, const char* face, bool symbol, bool bold, double scale);

// Selects the size font into the context: sizes 0 to 7 the semi-bold upright
// style font of that size (a table reference), 8 and up a temporary font of
// the semi-bold size-7 entry's height x size / 7.01 (truncated). The font and
// the one it replaced are remembered until ReleaseSizeFont.
void SelectFontBySize(HDC dc, int size);
// Puts the replaced font back and drops the size font (its reference, or the
// temporary font itself). Nothing when no size font is selected.
void ReleaseSizeFont(HDC dc);
// The width of the text in the size font (selected and released around it).
int MeasureTextBySize(HDC dc, int size, const char* text, int length);

// A window's three table fonts: the entry's font twice and entry 1's once,
// with two drawing parameters for the tree drawing.
struct FontSet {
    const void* owner; // the node or drawing served, null until set
    HFONT* fonts;      // a block of three handles
    int flag;          // 1 while the set holds its fonts
    int entry;         // the font-table entry id
    int first;         // drawing parameters handed to the tree drawing
    int second;
};
inline constexpr int FontSetFonts = 3;
// Fills the set (a new pool block when `set` is null; null when that cannot be
// allocated) and takes its three references.
FontSet* CreateFontSet(FontSet* set, int entry, int first, int second);
// Drops the three references and frees the handle block.
void ReleaseFontSet(FontSet* set);
// ReleaseFontSet, then frees the set.
void DeleteFontSet(FontSet* set);
