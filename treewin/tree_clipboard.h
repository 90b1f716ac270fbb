// tree_clipboard.h: the tree editors' side of the program's clipboard: the
// node a Cut or Copy of tree nodes put there (the shell's fragment item, an
// editable node of ours), read by the paste commands.
#pragma once

class EditableNode;
struct ShellServices;

// The clipboard's node, or none.
const EditableNode* TreeClipboardNode();
// Puts the selected first node on the clipboard (its label, and a one-node
// fragment query made from it).
void CopyNodeToClipboard(EditableNode* node);
// The clipboard query of a copied node (into the shell's services).
void InstallTreeClipboardServices(ShellServices& services);
