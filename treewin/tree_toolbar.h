// tree_toolbar.h: what a tree window does with the frame's toolbar window:
// the node combo box (child 10), its button set (the viewer's "Tview" or the
// editor's "Tree"), the buttons that follow its menus, the search bar's
// status button, and the tooltip shown over a node. Without the toolbar
// windows the combo is none and the rest does nothing; the tip's text is kept
// for whoever asks (TreeTipText).
#pragma once

#include "platform/window.h"

class EditableNode;
struct TreeWindow;

// Selects the node's item in the node combo box (not while the combo drives
// the selection).
void SelectNodeInCombo(EditableNode* node);
// Every toolbar button enabled or disabled with the combo.
void EnableTreeToolbar(bool enable);
// The window's button set shown (activation) or none (deactivation).
void ShowTreeToolbar(TreeWindow* tree, bool active);
// The toolbar's buttons follow the frame menu.
void SyncTreeToolbar();
// A button of the tree set (by its key) pressed or released, enabled or greyed.
void SetTreeButton(int key, bool enabled, bool pressed);
// The tip over a node, shown below the pointer while it stays in the area
// (pane pixels); hidden (and destroyed).
void ShowTreeTip(HWND pane, const char* text, const RECT& area);
void HideTreeTip(bool destroy);
// The text of the tip showing, none when none shows.
const char* TreeTipText();
// The combo box is driving the selection while the flag is set.
void SetNodeComboDriving(bool driving);
bool TreeComboDriving();
// The toolbar window's node list, none before the toolbar exists.
HWND TreeToolbarNodeCombo();
