// tree_clipboard.h: the tree windows' side of the internal clipboard: the
// node a Cut or Copy of tree nodes put there, read by the paste commands.
#pragma once

class EditableNode;

// Puts a copy of the node's label on the clipboard (with the element flag,
// only the selected formula element, once the formula editor exists).
void SetClipboardFromNodes(EditableNode* node, bool elementFlag);
// The clipboard's node, or none.
const EditableNode* TreeClipboardNode();
// Frees the clipboard's node (program end).
void FreeTreeClipboard();
