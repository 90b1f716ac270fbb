// tree_drawing.h: TreeDrawing, the drawing state of one tree (its editable
// copy, selection, layout grid, scale, scroll position, fonts, pane
// rectangles and, for pictures, an off-screen bitmap); the view settings all
// drawings share; and the current drawing that layout, painting and hit
// tests work on.
//
// Layout runs in three stages: every visible node gets a grid cell (column,
// depth) in BuildLayoutGrid; from the pitches and the scroll position every
// node gets its box, centre and line anchors in pane pixels (RelayoutTree);
// for fragments the link handles, and the words of the strip their places
// (RefreshTreeLayout). The grid is rebuilt when the tree's shape or folding
// changes, the boxes whenever the scale, scroll position, orientation or pane
// size does.
#pragma once

#include "platform/gdi_types.h"
#include "platform/win_handles.h"

#include <cstdint>

class EditableNode;
struct DisplayWord;
struct UndoRecord;

// ---- The shared view settings (kept in the [view] section as "orient",
// "just", "arcs" and "box": corpus/user_options.h holds those four) ----

inline constexpr int OrientLeft = 0; // root at the left, depth grows to the right
inline constexpr int OrientRight = 1;
inline constexpr int OrientTop = 2; // root at the top
inline constexpr int OrientBottom = 3;
inline constexpr int JustifyFirst = 0; // a parent at its first child's column
inline constexpr int JustifyCentred = 1;
inline constexpr int JustifyLast = 2;
inline constexpr int LinesStraight = 0;
inline constexpr int LinesAngled = 1;
inline constexpr int LinesCurved = 2;
inline constexpr int LinesCurly = 3;
inline constexpr int BoxLarge = 0; // box size factors 0.8, 0.7, 0.6
inline constexpr int BoxMedium = 1;
inline constexpr int BoxSmall = 2;

// The label parts shown (1 function, 2 category, 4 features); not kept.
extern int TreeLabelParts;

// Derived from the orientation: vertical for Top and Bottom (columns along x,
// depth along y), reversed for Right and Bottom (depth towards smaller
// coordinates).
bool TreeLayoutVertical();
bool TreeLayoutReversed();

// Derived from the box size factor s.
struct BoxFractions {
    float factor = 0.8f;    // s
    float halfBox = 0.4f;   // s x 0.5
    float text = 0.76f;     // s x 0.95
    float halfText = 0.38f; // (s x 0.95) x 0.5
    float gap = 0.2f;       // 1 - s
};
extern BoxFractions TreeBoxFractions;
// The factor of a box size (0.8, 0.7, 0.6) and the fractions derived from it.
void SetBoxSizeFractions(int boxSize);

// ---- The drawing ----

// Indexes of the font block.
inline constexpr int FontFunction = 0;
inline constexpr int FontCategory = 1;
inline constexpr int FontFeatures = 2;
inline constexpr int FontWord = 3;

// Mark shapes built with the scale.
struct MarkShapes {
    POINT fold[3];
    POINT oneWay[7];
    POINT twoWay[10];
    POINT hexagon[6];
};

struct TreeDrawing {
    std::int32_t mode;      // 0 a corpus tree; non-zero a fragment
    std::int32_t separator; // the line between tree area and strip (x horizontal, y vertical)
    std::int32_t autoscale; // non-zero while the scale follows the pane
    std::int32_t paintFlag; // handed to rendering, read by the box painter
    EditableNode* root;
    EditableNode* selectionFirst;
    EditableNode* selectionLast;
    EditableNode* fitFirst;
    EditableNode* fitLast;
    EditableNode* focusFirst;
    EditableNode* focusLast;
    DisplayWord* words; // first display word in word order
    DisplayWord* selectedWordFirst;
    DisplayWord* selectedWordLast;
    std::int32_t depthCount;  // grid rows: visible levels
    std::int32_t columnCount; // grid columns used
    std::int32_t leafCount;   // columns the word strip needs
    std::int32_t gridCapacity;
    EditableNode** grid; // cell (column c, depth d) at depthCount x c + d
    std::int32_t stripWidth, stripHeight;
    std::int32_t tallFont; // the features line does not fit the box
    float pitchX, pitchY;  // pixels per grid step along x and y
    float depthPitch, columnPitch;
    std::int32_t fitFirstColumn, fitLastColumn;
    std::int32_t firstDepth, firstColumn; // the first visible level and column
    std::int32_t bitmapHeight, bitmapWidth;
    std::int32_t visibleColumns, visibleDepths;
    std::int32_t depthOffset, columnOffset; // pixel remainders of the scroll position
    std::int64_t columnExtent, depthExtent; // the whole tree's size in pixels
    std::int64_t columnScrollMax, depthScrollMax;
    std::int64_t columnScrollPos, depthScrollPos;
    std::int32_t columnScrollRange, depthScrollRange; // given to the scroll bars
    std::int32_t columnScrollShift, depthScrollShift;
    std::int32_t brushOriginX, brushOriginY;
    std::int32_t columnAxisSize, depthAxisSize;
    std::int32_t wordFontIndex, wordFontHeight, wordFontWidth;
    std::int32_t halfLabelHeight;
    std::int32_t labelFontIndex, featuresFontIndex; // -1 while none is chosen
    std::int32_t labelLineHeight, labelLineWidth;
    std::int32_t halfWordHeight;
    HFONT fonts[4];                           // function, category, features, word
    bool fontBlock;                           // the font block is made
    HFONT spareFont;                          // the font of the sixth word-table entry
    std::int32_t wordFontSlot, labelFontSlot; // -1 while none is taken
    RECT treeArea, windowArea, wordStrip, separatorBand, clientArea, scrollMargin, paintArea;
    HRGN treeClip, stripClip;
    std::int32_t stripTextAlign;
    HDC memoryDc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    std::int32_t textMode; // a corpus tree edited as text: no fonts, nothing drawn
    UndoRecord* undo;
    MarkShapes marks;
    // The window's own state, read by the painters.
    bool eraseFlag;      // the paint message asked for the background
    bool showScrollBars; // the window shows scroll bars
    HWND window;         // the pane the drawing paints in, when one
};

// ---- The current drawing: state loaded from one drawing before every
// layout, paint or hit test (SetTreeDrawingGlobals) ----

struct CurrentDrawingState {
    TreeDrawing* drawing = nullptr;
    int mode = 0;
    int separator = 0;
    float pitchX = 0, pitchY = 0;
    // The label-row arrangement: rows, the mask of arranged parts, the parts
    // in order (1 function, 2 category, 3 features).
    int rowCount = 0;
    int rowMask = 0;
    int rowParts[3] = {};
    HFONT fonts[4] = {};
    int halfLabelHeight = 0;
    int halfWordHeight = 0;
};
extern CurrentDrawingState CurrentDrawing;

// Loads the current-drawing state from the drawing.
void SetTreeDrawingGlobals(TreeDrawing* drawing);

// Saves the current-drawing state and puts it back when it goes out of
// scope: a picture or list item painted inside a window's paint keeps one.
class CurrentDrawingSaver {
public:
    CurrentDrawingSaver() : saved_(CurrentDrawing) {}
    ~CurrentDrawingSaver() { CurrentDrawing = saved_; }
    CurrentDrawingSaver(const CurrentDrawingSaver&) = delete;
    CurrentDrawingSaver& operator=(const CurrentDrawingSaver&) = delete;

private:
    CurrentDrawingState saved_;
};

// A drawing with every field zero and nothing chosen (font indexes and slots -1).
void ClearTreeDrawing(TreeDrawing* drawing);
