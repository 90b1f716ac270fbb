// tree_fonts.h: the fonts of tree drawings: each drawing's slots in the
// label and word font tables, its font block (function, category, features
// and word fonts), the choice of fonts that fit the current pitches, and the
// screen information context that measuring uses.
#pragma once

#include "platform/gdi_types.h"

struct FontTableEntry;
struct TreeDrawing;

// A screen information context for measuring while it lives; nested ones
// share the outermost's context.
class MeasureContext {
public:
    MeasureContext();
    ~MeasureContext();
    MeasureContext(const MeasureContext&) = delete;
    MeasureContext& operator=(const MeasureContext&) = delete;
    HDC dc() const;
};

// The font-table entry whose variants the runs of a label row are measured
// and drawn with (row 0 function, 1 category, 2 features) in the current drawing.
const FontTableEntry* TreeRowFontEntry(int row);

// A drawing's slots in the six label-font entries and the eight word-font
// entries, each label slot measuring the samples "PREDGP", "INTERJEC" and
// "supersede" (items 0 to 2); given back by ReleaseDrawingFontSlots.
void TakeDrawingFontSlots(TreeDrawing* drawing);
void ReleaseDrawingFontSlots(TreeDrawing* drawing);
// The font block starts empty (indexes -1); making it measures the tree's
// words into item 3 of each word slot. Releasing drops the block's fonts.
void MakeFontBlock(TreeDrawing* drawing);
void ReleaseFontBlock(TreeDrawing* drawing);
// The fonts that fit the current pitches (label fonts: item 0 and 1 within
// the box parts; word font: item 3 within the strip).
void ChooseLabelFonts(TreeDrawing* drawing);
void ChooseWordFont(TreeDrawing* drawing);
// The font-table entry of the drawing's word font (null without one).
const FontTableEntry* TreeWordFontEntry(const TreeDrawing* drawing);
// A word of the strip at (x, y) in the selected word font, escape pairs rendered.
void DrawTreeWordText(HDC dc, int x, int y, const char* text, int length);
// One reference on a word-table font (index 0 to 7), and its release.
HFONT TakeWordTableFont(int index);
void ReleaseWordTableFont(int index);
