// formula_menus.h: the "Edit Node Formula" menus of the tree windows (the
// Function, Category and Features submenus filled for the selected node, the
// states of the logic items) and the commands their items send.
#pragma once

#include "platform/win_handles.h"

struct TreeWindow;

// The "Edit Node Formula" popup of the frame's bar, or none.
HMENU FindFormulaPopup(TreeWindow* tree);
// Fills the three submenus for the selected node (unless it and its element
// are those they were filled for, without force).
void RebuildFormulaMenus(TreeWindow* tree, bool force);
void UpdateFormulaItems(TreeWindow* tree);
// Frees the window's frames (when it closes).
void ReleaseFormulaMenus(TreeWindow* tree);
// WM_INITMENUPOPUP of a tree window: the formula and link popups follow the
// selected node.
void InitTreeMenuPopup(TreeWindow* tree, HMENU popup);
// Function (201-276), category (276-319), feature (321-), pseudo-feature
// (150-198) and item-byte (1060-1064) commands; true when the id is one.
bool HandleNodeMenuCommand(TreeWindow* tree, int id);
