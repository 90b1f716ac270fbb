// tree_thumbnail.h: a fragment drawn as a small picture for the logic
// diagrams of query windows: a TreeDrawing of its own, rendered once into an
// off-screen bitmap (always autoscaled to fit) and then only copied.
#pragma once

#include "platform/gdi_types.h"

class EditableNode;
class TreeNode;
struct TreeDrawing;

// Makes the (uninitialised) drawing a picture of the rectangle's size and
// gives it a copy of the fragment.
void InitTreeThumbnail(TreeDrawing* drawing, const RECT* rect, const TreeNode* fragment, int highlight);
// Replaces the drawing's tree (freeing the one it holds) by an editable copy
// of the given one and renders it.
void SetTreeDrawingTree(TreeDrawing* drawing, const TreeNode* tree, int highlight);
// Lays the tree out for the bitmap and paints it there; the current drawing
// of a window being painted is left as it was.
void RenderTreeDrawing(TreeDrawing* drawing, int highlight);
// Paints the frame, tree area and word strip into the memory context.
void PaintTreeToBitmap(TreeDrawing* drawing);
// Copies the picture to (x, y), marked when selected.
void BlitTreeThumbnail(TreeDrawing* drawing, HDC dc, int x, int y, bool selected);
// A fragment's nodes made ready to draw and edit: every node logic under an
// operator root, every node with its view record.
void PrepareFragmentLogic(EditableNode* node);
// The fragment's focus range: the first node carrying the focus mark (the
// root, given the mark, when none does) and the siblings after it that carry it.
void FindFragmentFocusRange(TreeDrawing* drawing);
// Frees the drawing's editable tree and forgets every node of it.
void FreeDrawingTree(TreeDrawing* drawing);
// Frees what the drawing owns (not the drawing itself).
void FreeTreeDrawing(TreeDrawing* drawing);

// Installs the picture operations as the query engine's thumbnail services
// and the logic diagram's picture services.
void InstallTreeThumbnailServices();
