// tree_paint.h: painting a laid-out tree drawing: boxes with their labels,
// colours and marks; lines from parents to children in four styles; lines
// from leaves to the word strip; the word strip with its words and ditto
// connectors; for fragments the links of the nodes' NodeSpecs with their
// handles; and single nodes as items of owner-drawn lists.
//
// Everything paints through the current drawing (SetTreeDrawingGlobals) and
// never changes the layout.
#pragma once

#include "platform/gdi_types.h"
#include "platform/win_handles.h"

#include <cstdint>

struct DRAWITEMSTRUCT;

class EditableNode;
struct DisplayWord;
struct TreeDrawing;

// The pane's paint message; answers 0.
LRESULT PaintTreePane(TreeDrawing* drawing, HWND window);
// What the pane's paint draws inside the update rectangle, on any context
// (the pane's, or a picture's): the separator band when erasing, the tree
// area's frame, the tree area and the word strip.
void PaintTreePaneContents(TreeDrawing* drawing, HDC dc, const RECT& update, bool erase);
// Lines and boxes of the part of the tree area the paint area covers.
void PaintTreeArea(TreeDrawing* drawing, HDC dc);
// Frame, ditto connectors, word links and words.
void PaintWordStrip(TreeDrawing* drawing, HDC dc);
// One box with its texts and marks, the fold mark and the inherit handle.
void PaintNodeBox(EditableNode* node, HDC dc);
// Marks the drawing's selected range (selected or not) and repaints its
// boxes at once, or invalidates them.
void RepaintTreeRange(TreeDrawing* drawing, bool selected, bool immediate);
void SetRangePaintState(EditableNode* first, HDC dc, HWND window, bool selected, EditableNode* stop);

// ---- Links and handles of fragment nodes ----

// Link-kind masks of DrawNodeLinks.
inline constexpr int LinkMaskParent = 1;
inline constexpr int LinkMaskInherit = 4;
inline constexpr int LinkMaskStructure = 122; // next child, root, leaf, first child, last child
inline constexpr int LinkMaskWords = 896;     // next word, first word, last word
void PlaceNodeHandles(EditableNode* node);
void DrawNodeLinks(EditableNode* node, HDC dc, int mask);
void DrawHandles(const EditableNode* node, HDC dc, int mask);
// One handle picture at (x, y), for dialogs.
void DrawHandleGlyph(HDC dc, int x, int y, int glyph, bool on);

// ---- Lines ----

// The line from the parent to the node in the current line style.
void DrawParentLine(const EditableNode* node, HDC dc);
// A quarter ellipse from a to b (a straight line when they are less than two
// pixels apart along either axis).
void ArcLine(HDC dc, POINT a, POINT b);

// ---- Owner-drawn node items ----

// The preview drawing the node items of lists are painted with (the Edit
// Node dialog's); none while it does not exist.
extern TreeDrawing* NodePreviewDrawing;
// A node as an owner-drawn list or combo item.
void DrawNodeListItem(HDC dc, EditableNode* node, const RECT* item, UINT state, HRGN clip);
// An item of the toolbar's node list (its item data the node) drawn as a
// node, in the clip its owner selected; false while there is no preview
// drawing to paint it with (the toolbar then shows the item's text).
bool DrawNodeComboItemAsNode(const DRAWITEMSTRUCT* item);
