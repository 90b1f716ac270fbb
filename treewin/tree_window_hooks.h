// tree_window_hooks.h: what the drawing, layout and painting of trees ask of
// the tree window around them (its node combo box, menus, scale items, word
// highlight, Edit Node dialog). The tree window fills these when it is
// built; until then each does nothing and answers "no such thing".
#pragma once

#include "platform/gdi_types.h"
#include "platform/win_handles.h"

class EditableNode;
struct TreeDrawing;

struct TreeWindowHooks {
    // The toolbar's node combo box, when one exists.
    HWND (*nodeCombo)() = nullptr;
    // The combo box itself is driving the selection (it is not to be told).
    bool (*comboDrivingSelection)() = nullptr;
    // The scale items and menus of the drawing's window are brought up to date.
    void (*updateScaleItems)(TreeDrawing* drawing) = nullptr;
    void (*updateTreeMenus)(TreeDrawing* drawing) = nullptr;
    // The selection's words are highlighted anew in the word strip and text pane.
    void (*updateWordHighlight)(TreeDrawing* drawing) = nullptr;
    // The open Edit Node dialog is given the node.
    void (*giveEditNodeDialog)(TreeDrawing* drawing, EditableNode* node) = nullptr;
    // The preview drawing of the Edit Node dialog paints a node's box (the
    // owner-drawn node items of lists).
    void (*paintPreviewNode)(TreeDrawing* preview, EditableNode* node, HDC dc) = nullptr;
};

// Installs the hooks; answers the ones replaced.
TreeWindowHooks SetTreeWindowHooks(const TreeWindowHooks& hooks);
const TreeWindowHooks& InstalledTreeWindowHooks();

// The node combo box (null when there is none) and its driving state.
HWND TreeNodeCombo();
bool NodeComboDrivesSelection();
