// fragment_pane_input.h: what the tree pane of a fragment editor does with
// link handles and keys: a press on a handle steps its link (held, every
// 600 ms), the letter keys step the selected node's links, Tab opens and
// closes the formula box, the formula keys step through or edit the logic.
#pragma once

#include "platform/win_handles.h"
#include "treewin/tree_pane.h"

class EditableNode;
struct TreeWindow;

inline constexpr UINT HandleRepeatPeriod = 600;

// The node whose handle holds the point (kind out), or none.
EditableNode* HandleAtPoint(TreeWindow* tree, int x, int y, int* kind);
// Steps the handle under the point (direction 1 left button, 0 right) and
// starts the repeat; true when a handle was pressed.
bool PressHandle(TreeWindow* tree, HWND pane, int direction, int x, int y);
// Timer 51: steps again while the button stays down on the same handle.
void PressedHandleTick(TreeWindow* tree, HWND pane);
// Keys of a fragment editor's pane; true when handled.
bool FragmentPaneKey(TreeWindow* tree, HWND pane, UINT key);
// Tab / Edit Logic: the selected node's formula box opened or closed.
void ToggleFormulaBox(TreeWindow* tree);
