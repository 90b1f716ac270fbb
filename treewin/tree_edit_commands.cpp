// tree_edit_commands.cpp: the editing commands of a tree window's menus,
// toolbar and keys: Undo, insert, delete, cut, copy, paste, shift.
#include "treewin/editable_node.h"
#include "treewin/edited_tree_files.h"
#include "treewin/formula_edits.h"
#include "treewin/fragment_search.h"
#include "treewin/link_fields.h"
#include "treewin/tidy_tree.h"
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

// Turns a command id into an edit of the tree window and answers true when the id was taken, even
// if the edit then found nothing to do. The markup, formula, link and fragment-search handlers are
// asked first, in that order, and an id that one of them takes does not reach the switch. lparam
// matters here only for 799, where it is a pointer to text. False leaves the id to the caller.
bool HandleTreeEditCommand(TreeWindow* tree, int id, LPARAM lparam)
{
    if (HandleTreeMarkupCommand(tree, id) || HandleFormulaCommand(tree, id) || HandleLinkCommand(tree, id) ||
        HandleFragmentSearchCommand(tree, id))
        return true;
    if (id == 799) {
        ReloadIfNewer(tree, reinterpret_cast<const char*>(lparam), false);
        return true;
    }
    switch (id) {
        case 600: UndoTreeEdit(tree); return true;
        case 601: InsertParent(tree); return true;
        case 602: DeleteNodes(tree); return true;
        case 604: InsertChildren(tree, nullptr); return true;
        case 620: CutNodes(tree); return true;
        case 621: CopyNodes(tree); return true;
        case 622: PasteNewParent(tree); return true;
        case 623:
            // The clipboard must be tested here, since InsertChildren takes a null source as a
            // wish for blank nodes.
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
                    // PasteOverNodes takes over only the label, so the blank node still belongs to
                    // this code.
                    DeleteEditableNode(blank);
                }
            }
            return true;
        case 626: InsertChildrenAfter(tree, nullptr); return true;
        case 627:
            // As with 623, a null source would insert blank nodes instead of doing nothing.
            if (TreeClipboardNode())
                InsertChildrenAfter(tree, TreeClipboardNode());
            return true;
        case 517: ConvertTreeText(tree); return true;
        case 522: StopEditing(tree, true); return true;
        case 525:
            // The window closes only if editing really stopped. The message is posted, not sent,
            // so the close is handled after this command has returned and tree is no longer in use
            // here.
            if (StopEditing(tree, true))
                PostMessage(tree->window, WM_CLOSE, 0, 0);
            return true;
        case 531: RevertToCorpus(tree); return true;
        case 617: SetLockState(tree, tree->locked ? 0 : 1); return true;
        case 670: EditTreeStatus(tree); return true;
        case 802:
            // Tidy Tree in an unlocked corpus-tree editor; elsewhere Shift+F7
            // looks the node up (the fragment issue's LookupNode).
            if (tree->IsFragment() || tree->locked)
                return false;
            TidyTree(tree);
            return true;
        case 788: ShiftChild(tree, false); return true;
        case 789: ShiftChild(tree, true); return true;
        default: return false;
    }
}
