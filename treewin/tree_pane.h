// tree_pane.h: the tree pane ("TreeV", child 13 of a tree window): its
// messages, scrolling by bars and wheel, the toolbar combo's choice, copying
// the tree as a picture and the sentence as text; and what the pointer and
// keys do there: hit tests, the selection, focusing and centring, the drags
// (bands, pan, zoom, the separator) and hover tips.
//
// The pane has no state of its own: it reaches the tree window's object
// through its parent. The drag and the hover are the program's one each.
#pragma once

#include "platform/window.h"
#include "shell/clipboard_text.h"

#include <cstdint>

class EditableNode;
struct DisplayWord;
struct TreeDrawing;
struct TreeWindow;

// Timers: the autoscroll of a link drag (on the tree window), the repeat of
// a pressed link handle and the hover tip (on the pane).
inline constexpr UINT_PTR AutoscrollTimerId = 50;
inline constexpr UINT_PTR HandleRepeatTimerId = 51;
inline constexpr UINT_PTR HoverTimerId = 52;

// Drag modes of the tree pane.
inline constexpr int DragMoveParent = 1;
inline constexpr int DragLeafDrop = 2;
inline constexpr int DragSelectBand = 3;
inline constexpr int DragMarkBand = 4;
inline constexpr int DragPanTree = 5;
inline constexpr int DragPanStrip = 6;
inline constexpr int DragZoomTree = 8;
inline constexpr int DragZoomStrip = 9;
inline constexpr int DragSeparator = 10;

LRESULT TreeVWndProc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT HandleTreeViewMessage(TreeWindow* tree, HWND pane, UINT message, WPARAM wparam, LPARAM lparam);

// ---- scrolling ----
void ScrollTreePane(TreeWindow* tree, int code, int thumb, bool columnAxis);
void ScrollTreeTo(TreeWindow* tree, std::int64_t column, std::int64_t depth);

// ---- the node combo box and the clipboard ----
void SelectFromNodeCombo(TreeWindow* tree);
void CopyTreeImage(TreeWindow* tree);
void CopySentenceText(TreeWindow* tree);

// ---- hit tests (pane pixels) ----
struct GridPoint {
    int column = 0, depth = 0, lastColumn = 0;
};
GridPoint PointToGrid(const TreeDrawing* drawing, int x, int y, int margin, bool justify);
EditableNode* NodeAtPoint(TreeDrawing* drawing, int x, int y);
EditableNode* LeafAtStripPoint(TreeDrawing* drawing, int margin, int x, int y);
EditableNode* FoldMarkAtPoint(TreeDrawing* drawing, int x, int y);
// The cells a rectangle covers; false when it lies outside the grid.
struct GridRange {
    int firstColumn = 0, lastColumn = 0, firstDepth = 0, lastDepth = 0;
};
bool RectToGridRange(const TreeDrawing* drawing, RECT rect, GridRange* range);

// ---- selection ----
void ChangeTreeSelection(TreeWindow* tree, EditableNode* first, EditableNode* last);
void SelectTreeNodeWithModifiers(TreeWindow* tree, EditableNode* node);
void UpdateWordHighlight(TreeWindow* tree, EditableNode* first, EditableNode* last);
EditableNode* FindFirstBandedNode(EditableNode* node);
bool UnfoldPathTo(TreeWindow* tree, EditableNode* node);
bool CanFocusSelection(TreeWindow* tree);
void FocusOnBranch(TreeWindow* tree);
bool CentreSelectionNeeded(TreeWindow* tree, std::int64_t* column, std::int64_t* depth);
void CentreSelection(TreeWindow* tree);
// Whether the whole tree shows in the pane (no scrolling possible).
bool TreeFullyVisible(const TreeWindow* tree);

// ---- mouse, keys, timers ----
LRESULT TreePaneMouse(TreeWindow* tree, HWND pane, UINT message, WPARAM keys, POINT point);
// 0 when handled, 1 to let the default procedure run.
int TreePaneKey(TreeWindow* tree, HWND pane, WPARAM key, LPARAM flags);
void TreePaneTimer(TreeWindow* tree, HWND pane, UINT_PTR timer);
// Arrow keys turned so that they follow the drawing's orientation.
WPARAM TurnArrowKey(WPARAM key, int orientation);
void HideHoverTip(TreeWindow* tree, bool destroy);
// The pane's timers stopped (deactivation).
void StopPaneTimers(TreeWindow* tree);
// The Ctrl and Shift state the pane last read, cleared.
void ResetPaneModifierState();
// The tip text of a box zone (1 function, 2 category, 3 features) of a node
// into the buffer; empty when there is nothing to say.
void BoxTipText(const EditableNode* node, int zone, char* buffer, std::size_t size);
// The zone of a box under a point: 1 function, 2 category, 3 features.
int BoxZoneAt(const EditableNode* node, int x, int y);
