// tree_fonts.cpp: the fonts of tree drawings.
#include "treewin/tree_fonts.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "treewin/tree_drawing.h"

namespace {
HDC measure_dc = nullptr;
int measure_depth = 0;
} // namespace

MeasureContext::MeasureContext()
{
    if (measure_depth++ == 0)
        measure_dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
}

MeasureContext::~MeasureContext()
{
    if (--measure_depth == 0 && measure_dc) {
        DeleteDC(measure_dc);
        measure_dc = nullptr;
    }
}

HDC MeasureContext::dc() const { return measure_dc; }

const FontTableEntry* TreeRowFontEntry(int) { return nullptr; }

// Until the shell's font table is there, drawings measure and draw in the
// context's own font.
void TakeDrawingFontSlots(TreeDrawing*) {}
void ReleaseDrawingFontSlots(TreeDrawing* d) { d->wordFontSlot = d->labelFontSlot = -1; }
void MakeFontBlock(TreeDrawing* d) { d->fontBlock = true; }
void ReleaseFontBlock(TreeDrawing* d) { d->fontBlock = false; }

void ChooseLabelFonts(TreeDrawing* d)
{
    MeasureContext context;
    SIZE size{};
    GetTextExtentPoint32(context.dc(), "supersede", 9, &size);
    d->labelFontIndex = d->featuresFontIndex = 0;
    d->labelLineHeight = size.cy;
    d->labelLineWidth = size.cx;
    const int parts = (TreeLabelParts & 1) + ((TreeLabelParts >> 1) & 1) + ((TreeLabelParts >> 2) & 1);
    const float g = parts == 3 ? TreeBoxFractions.halfText : TreeBoxFractions.text;
    const int heightLimit = static_cast<int>(d->pitchY * g - 2);
    d->tallFont = d->labelLineHeight * 0.8 > heightLimit;
    d->halfLabelHeight = size.cy >> 1;
}

void ChooseWordFont(TreeDrawing* d)
{
    MeasureContext context;
    SIZE size{};
    GetTextExtentPoint32(context.dc(), "A", 1, &size);
    d->wordFontIndex = 0;
    d->wordFontHeight = size.cy;
    d->halfWordHeight = size.cy >> 1;
}

const FontTableEntry* TreeWordFontEntry(const TreeDrawing*) { return nullptr; }

void DrawTreeWordText(HDC dc, int x, int y, const char* text, int length) { TextOut(dc, x, y, text, length); }

HFONT TakeWordTableFont(int) { return nullptr; }
void ReleaseWordTableFont(int) {}
