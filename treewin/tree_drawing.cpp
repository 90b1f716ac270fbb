// tree_drawing.cpp: the shared view settings of tree drawings, the box-size
// fractions, and the current-drawing state.
#include "treewin/tree_drawing.h"

#include "corpus/user_options.h"

#include <cstring>

// Turns the shared view settings and one TreeDrawing into the values that layout and painting
// read. SetTreeDrawingGlobals copies the drawing's fields, so it has to run again after the
// pitches, fonts or heights change. The label rows come from the shared part mask and the
// drawing's font state together.
int TreeLabelParts = 7;
BoxFractions TreeBoxFractions;
CurrentDrawingState CurrentDrawing;

bool TreeLayoutVertical() { return TreeOrientation == OrientTop || TreeOrientation == OrientBottom; }

bool TreeLayoutReversed() { return TreeOrientation == OrientRight || TreeOrientation == OrientBottom; }

void SetBoxSizeFractions(int boxSize)
{
    static constexpr float factors[3] = {0.8f, 0.7f, 0.6f};
    // A size outside 0 to 2 falls back to 0.8. Size 1 gives a factor of 0.7, a text share of 0.665
    // and a gap of 0.3.
    const float s = factors[boxSize >= 0 && boxSize <= 2 ? boxSize : 0];
    TreeBoxFractions.factor = s;
    TreeBoxFractions.halfBox = s * 0.5f;
    TreeBoxFractions.text = static_cast<float>(static_cast<double>(s) * 0.95);
    TreeBoxFractions.halfText = static_cast<float>(static_cast<double>(s) * 0.95 * 0.5);
    TreeBoxFractions.gap = 1.0f - s;
}

void SetTreeDrawingGlobals(TreeDrawing* drawing)
{
    CurrentDrawingState& s = CurrentDrawing;
    s = CurrentDrawingState{};
    s.drawing = drawing;
    if (!drawing)
        return;
    s.mode = drawing->mode;
    s.separator = drawing->separator;
    s.pitchX = drawing->pitchX;
    s.pitchY = drawing->pitchY;
    // The bits 1, 2 and 4 become the part numbers 1, 2 and 3: a mask of 5 gives the rows 1 and 3
    // and a count of 2.
    for (int part = 1, bit = 1; part <= 3; ++part, bit <<= 1)
        if (TreeLabelParts & bit)
            s.rowParts[s.rowCount++] = part;
    s.rowMask = TreeLabelParts & 7;
    // The features row is dropped by count and mask alone; rowParts[2] still holds 3, so readers
    // must stop at rowCount.
    if (s.rowCount == 3 && drawing->tallFont) {
        s.rowCount = 2;
        s.rowMask = 3;
    }
    for (int i = 0; i < 4; ++i)
        s.fonts[i] = drawing->fonts[i];
    s.halfLabelHeight = drawing->halfLabelHeight;
    s.halfWordHeight = drawing->halfWordHeight;
}

void ClearTreeDrawing(TreeDrawing* drawing)
{
    std::memset(static_cast<void*>(drawing), 0, sizeof *drawing);
    // Set after the clearing, because 0 would mean a chosen font.
    drawing->wordFontIndex = drawing->labelFontIndex = drawing->featuresFontIndex = -1;
    drawing->wordFontSlot = drawing->labelFontSlot = -1;
}
