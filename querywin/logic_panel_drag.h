// logic_panel_drag.h: the logic panels' part of query drags (moving and
// copying nodes within the left panel and out of it), installed into the
// panels' PanelDragHooks.
#pragma once

class CQUERY;
struct LogicPanel;

// A copy of the node without its children, labelled with the node's one-line
// text when it has children: the drag image.
CQUERY* MakeDragCopy(LogicPanel* panel, CQUERY* node);
// The dragged node (when its parent has other children) marked as moving,
// or as copied; the owner is told.
void MarkDragNode(LogicPanel* panel, bool moving, bool repaint);
// A drop on the left panel: a copy of the payload inserted at the current
// row; refused (0) onto the dragged node's own branch.
int AcceptPanelDrop(LogicPanel* panel, int kind, CQUERY* payload);
// A node marked as moving is removed from its old place; 1 when it was.
int FinishMove(LogicPanel* panel);
// Shift+Up/Down: the current element changes places with its neighbour.
void MoveElement(LogicPanel* panel, bool down);
void InstallLogicPanelDrags();
