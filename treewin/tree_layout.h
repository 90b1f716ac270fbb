// tree_layout.h: laying a tree drawing out: the grid of nodes by column and
// depth, boxes and line anchors in pane pixels, word places, mark shapes and
// pane rectangles; then the scale, zoom, scroll state and autoscale fit.
//
// Every operation works on the current drawing (SetTreeDrawingGlobals) and
// does nothing beyond the pane rectangles while the drawing has no root or
// its column axis size is negative.
#pragma once

#include "platform/gdi_types.h"
#include "platform/win_handles.h"

#include <cstdint>

class EditableNode;
struct TreeDrawing;

// What a layout pass leaves for the painters and the handle placement.
struct TreeLayoutState {
    int originX = 0, originY = 0;      // pane pixels of the first visible cell's centre
    int halfWidth = 0, halfHeight = 0; // W and H of every box
    int depthSign = 1;                 // -1 in a reversed layout
    int rowInner[3] = {};              // inner widths of the label rows
    int stripMiddle = 0;               // across the word strip
    int sideOffset = 0;                // of the first- and last-child handles
};
extern TreeLayoutState TreeLayout;

// ---- Stage 1: the grid ----
void BuildLayoutGrid(TreeDrawing* drawing);
// Places the node and its visible subtree from the first column at the
// depth; the last column used.
int PlaceNodeInGrid(EditableNode* node, int firstColumn, int depth);

// ---- Stage 2: pixels ----
void ComputeTreeOrigin(TreeDrawing* drawing);
void LayoutTreeBoxes(EditableNode* root, int firstDepth, int firstColumn);
void PlaceNodeBox(EditableNode* node);
void ShiftTreeBoxes(EditableNode* root, int columnShift, int depthShift);
void RelayoutTree(TreeDrawing* drawing);
void RefreshTreeLayout(TreeDrawing* drawing);

// ---- Stage 3: words, handles and marks ----
void PlaceWordPositions(TreeDrawing* drawing);
void PlaceLinkHandles(TreeDrawing* drawing);
void BuildMarkShapes(TreeDrawing* drawing);

// ---- Panes ----
void ComputePaneRects(TreeDrawing* drawing);
// The tree window's panes: the tree pane, the docked sentence text pane (66
// pixels in mode 1), or the text editor of text mode.
struct TreeWindowPanes {
    HWND window = nullptr;
    HWND treePane = nullptr;
    HWND textPane = nullptr;
    HWND textEditor = nullptr;
    int textPaneMode = 1; // 0 tree only, 1 tree and text, 2 text only
};
void ArrangeTreeWindowPanes(TreeDrawing* drawing, const TreeWindowPanes& panes);
void ResizeTreePane(TreeDrawing* drawing);

// ---- Scale, scroll and fit ----
void RecomputeTreeView(TreeDrawing* drawing, bool fit, bool clamp);
void RebuildLayoutKeepingScale(TreeDrawing* drawing, HWND window);
void FitRangeToPane(TreeDrawing* drawing);
void SetTreeScale(TreeDrawing* drawing, float columnPitch, float depthPitch,
                  const std::int64_t* columnPosition, const std::int64_t* depthPosition);
// The zoom commands: Larger always grows, Smaller never goes below 1; both
// do nothing while autoscale is on.
void ZoomLarger(TreeDrawing* drawing);
void ZoomSmaller(TreeDrawing* drawing);
void ZoomDefault(TreeDrawing* drawing);
// The default column pitch (screen width / 8) and depth pitch (height / 8),
// exchanged in a vertical layout.
float DefaultScale(TreeDrawing* drawing, float* depthPitch);
void SetColumnScroll(TreeDrawing* drawing, std::int64_t position);
void SetDepthScroll(TreeDrawing* drawing, std::int64_t position);
void UpdateScrollExtents(TreeDrawing* drawing, bool explicitPositions, std::int64_t depthPosition,
                         std::int64_t columnPosition);
void UpdateTreeScrollBars(TreeDrawing* drawing, bool setRanges);
// The value a scroll bar is given for a maximum, and the shift applied to positions.
int ScrollRangeOf(std::int64_t maximum, int* shift);
void ComputeVisibleCounts(TreeDrawing* drawing);
void ClampFirstPosition(TreeDrawing* drawing);
void FitScrollToSelection(TreeDrawing* drawing, HWND window, bool keep);
// The nodes of a hit of the searched fragment (first found and furthest
// right) and their centre column; both none and 0 without such nodes.
void FindMatchedRange(EditableNode* root, int* centreColumn, EditableNode** first, EditableNode** last);
