// tree_edit_commands.cpp: the editing commands of a tree window's menus,
// toolbar and keys: Undo, insert, delete, cut, copy, paste, shift.
#include "treewin/editable_node.h"
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

bool HandleTreeEditCommand(TreeWindow* tree, int id)
{
    switch (id) {
        case 600: UndoTreeEdit(tree); return true;
        case 601: InsertParent(tree); return true;
        case 602: DeleteNodes(tree); return true;
        case 604: InsertChildren(tree, nullptr); return true;
        case 620: CutNodes(tree); return true;
        case 621: CopyNodes(tree); return true;
        case 622: PasteNewParent(tree); return true;
        case 623:
            if (TreeClipboardNode())
                InsertChildren(tree, TreeClipboardNode());
            return true;
        case 624:
            if (TreeClipboardNode())
                PasteOverNodes(tree, TreeClipboardNode());
            return true;
        case 585:
            if (TreeUnlocked(tree)) {
                // A blank label over the selected nodes.
                if (EditableNode* blank = MakeNewNode(tree, nullptr)) {
                    PasteOverNodes(tree, blank);
                    DeleteEditableNode(blank);
                }
            }
            return true;
        case 626: InsertChildrenAfter(tree, nullptr); return true;
        case 627:
            if (TreeClipboardNode())
                InsertChildrenAfter(tree, TreeClipboardNode());
            return true;
        case 788: ShiftChild(tree, false); return true;
        case 789: ShiftChild(tree, true); return true;
        default: return false;
    }
}
