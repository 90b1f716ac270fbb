// cquery_diagram.h: the logic diagram of a query: the settings its layout
// reads, the strip layout of its icons and the icon drawing the corpus map's
// outline shares (the node operations themselves are CQUERY's, cquery.h).
//
// A row of the diagram: the node's 16-pixel icon at (left - 18, top - 1),
// its box from rect.left (a label on the box colour, or a fragment's picture),
// then, in the tree form, the result file's name and the search option icons
// 16 pixels apart. Levels are 18 pixels apart.
#pragma once

#include "platform/gdi_types.h"

// Geometry.
inline constexpr int DiagramIconWidth = 16;
inline constexpr int DiagramIndent = 18;     // one level, and the icon with its gap
inline constexpr int DiagramLineInset = 11;  // the connector column: 18 - 8 + 1 left of the icon
inline constexpr int DiagramLabelInset = 3;  // the label's x in its box
inline constexpr int DiagramBoxPadding = 7;  // a label box's width beyond the label
inline constexpr int DiagramOptionIcons = 7; // search option icons of a fragment leaf

// The strip layout of the icons (column, row) the diagram uses.
inline constexpr int IconColumnOperator = 22; // row 1; also an option icon that is off
inline constexpr int IconColumnAnd = 23;      // row 1
inline constexpr int IconColumnOr = 24;       // row 1
inline constexpr int IconColumnNegated = 25;  // row 1; 26 when the tree line goes on below
inline constexpr int IconColumnLink = 27;     // row 1: the link to a tree window, drawn twice
inline constexpr int IconColumnOptions = 21;  // row 0: option icon i at 21 + i when on
inline constexpr int IconColumnFragment = 16; // + optionField; row 1 while searching

// The screen font's glyphs of the list form.
inline constexpr const char* DiagramAndGlyph = "\x8C";
inline constexpr const char* DiagramOrGlyph = "\x8D";
inline constexpr const char* DiagramNotGlyph = "\x80";

// Set by the logic panel before it lays out or paints a diagram.
extern float ThumbnailScale; // pictures: 1 / 0.9 to the power of the zoom level
extern int ThumbnailStyle;   // the style byte the pictures are drawn with
// A 16 x icon-height scratch context in which coloured icons are composed;
// none: DrawQueryIcon makes one for the icon and deletes it.
extern HDC QueryIconDc;

// The running measures of CQUERY::MeasureNodeRightEdge and
// CQUERY::AddNodeHeight, set up by their callers.
struct DiagramMeasureState {
    HDC dc = nullptr;  // where labels without an extent are measured
    int rightEdge = 0; // the largest right edge so far
    int height = 0;    // the sum of the heights so far
    int nodes = 0;     // nodes counted
};
extern DiagramMeasureState DiagramMeasure;

// Draws icon (column, row) of the icon strip at (x, y): as it is without a
// colour (-1), else in query colour `colour` where the colour mask of column
// `mask` (same row) is white.
void DrawQueryIcon(HDC dc, int x, int y, int column, int row, int colour, int mask);

// Two diagonals over the 16-pixel icon whose top left is (x, y), in the
// cross-out pen; `iconHeight` is the height of the icon strip's rows.
void DrawQueryCrossOut(HDC dc, int x, int y, int iconHeight = 16);
