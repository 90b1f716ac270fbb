/*
 * Applies label and formula changes to the selected node of a tree window and records them for
 * Undo. Commands enter through HandleFormulaCommand or the Edit functions, which pass their change
 * as a lambda to edit_label. That helper saves the old label, runs the change on the live node,
 * and lets CommitLabelEdit store the copy and refresh the display. The copy must be taken before
 * the change, since it is what Undo gets to work with.
 */
#include <cstdio>
// formula_edits.cpp: label and formula edits with their undo records.
#include "treewin/formula_edits.h"

#include "core/undo_record.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "treewin/editable_node.h"
#include "treewin/formula_menus.h"
#include "treewin/formula_ops.h"
#include "treewin/fragment_pane_input.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_window.h"

namespace {

EditableNode* selected_node(TreeWindow* t) { return t->selectionFirst; }

// Runs the change on a saved copy; a refused change leaves no record.
template <typename Change>
void edit_label(TreeWindow* t, int keepDialog, Change change)
{
    // Without the edit lock or a selected node the edit ends here, before a copy is made.
    if (!TreeUnlocked(t) || !selected_node(t))
        return;
    EditableNode* copy = SaveLabelCopy(t);
    if (!copy)
        return;
    // The change works on the node itself, so one that returns 0 must leave the node as it was:
    // the copy is thrown away, not put back.
    if (!change(selected_node(t))) {
        DeleteEditableNode(copy);
        return;
    }
    CommitLabelEdit(t, copy, keepDialog);
}

} // namespace

EditableNode* SaveLabelCopy(TreeWindow* tree)
{
    EditableNode* node = selected_node(tree);
    if (!node)
        return nullptr;
    EditableNode* copy = NewEditableNode();
    if (copy)
        CopyNodeLabel(copy, node, true);
    return copy;
}

// Takes ownership of the copy: it passes to the undo list, or is deleted here when there is no
// selected node or the list refuses it. With a null copy nothing is recorded, but the display is
// still refreshed.
void CommitLabelEdit(TreeWindow* tree, EditableNode* copy, int keepDialog)
{
    EditableNode* node = selected_node(tree);
    if (!node) {
        DeleteEditableNode(copy);
        return;
    }
    SetTreeDrawingGlobals(tree);
    if (node->link && node->link->head)
        CopyLabelToDittoPartners(tree, node, node, true);
    if (copy) {
        // The selection first, so that Undo comes back to the edited node.
        PushUndoRecord(tree->undo, 3, reinterpret_cast<std::intptr_t>(tree->selectionFirst),
                       UndoOperand(tree->selectionLast));
        if (tree->IsFragment())
            PushFocusUndo(tree, 0);
        if (!PushUndoRecord(tree->undo, 6, reinterpret_cast<std::intptr_t>(node), UndoOperand(copy)))
            DeleteEditableNode(copy);
    }
    if (node->view)
        MeasureNodeLabels(node, tree->treePane);
    RecheckNodeGrammar(node);
    EndTreeEdit(tree, keepDialog);
    // A label of another size moves its neighbours.
    RebuildLayoutKeepingScale(tree, tree->treePane);
    // InvalidateRect with a null window would redraw every window on the screen, hence the test.
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, TRUE);
    tree->FillNodeCombo(node);
}

void ReplaceNodeLabel(TreeWindow* tree, const EditableNode* source)
{
    if (!source)
        return;
    edit_label(tree, 1, [&](EditableNode* node) {
        CopyNodeLabel(node, source, true);
        return 1;
    });
}

void EditNodeFormula(TreeWindow* tree, int op, int argument, std::intptr_t term)
{
    tree->logicNormalStale = 1;
    edit_label(tree, 0, [&](EditableNode* node) {
        const int done = ApplyFormulaOp(node, argument, term, op);
        // Only a term that was really set becomes the help term; argument is the index, 0 or 1, as
        // slot 2 belongs to the features.
        if (done && op == 0 && term && argument >= 0 && argument <= 1)
            tree->helpTerms[argument] = reinterpret_cast<EL*>(term);
        return done;
    });
}

void EditNodeLogic(TreeWindow* tree, int command)
{
    tree->nodePopup = nullptr;
    edit_label(tree, 0, [&](EditableNode* node) -> int {
        HWND pane = tree->treePane;
        switch (command) {
            case 571: return SetElementConnective(node, pane, 0);
            case 572: return SetElementConnective(node, pane, 1);
            case 573: return SetElementConnective(node, pane, 2);
            case 574: return NegateSelectedElement(node, pane);
            case 575: return BracketSelectedElement(node, pane);
            case 576: return InsertFormulaElement(node, pane, false, nullptr);
            case 578: return RemoveSelectedBracket(node, pane);
            case 579: return RemoveSelectedElement(node, pane);
            case 580:
                // A formula already in normal form counts as refused, so no empty step lands in
                // the undo list.
                if (!node->spec || IsNodeLogicNormal(node->spec))
                    return 0;
                return NormaliseNodeFormula(node, pane);
            default: return 0;
        }
    });
    tree->logicNormalStale = 1;
}

bool HandleFormulaCommand(TreeWindow* tree, int id)
{
    if (HandleNodeMenuCommand(tree, id))
        return true;
    if (id == 582) {
        ToggleFormulaBox(tree);
        return true;
    }
    switch (id) {
        case 571:
        case 572:
        case 573:
        case 574:
        case 575:
        case 576:
        case 578:
        case 579:
        case 580:
            // True means the id belongs here, not that something changed: without a fragment
            // window or a selected element the command is swallowed.
            if (!tree->IsFragment() || !selected_node(tree) || !selected_node(tree)->selectedElement)
                return true;
            EditNodeLogic(tree, id);
            return true;
        default: return false;
    }
}

void EditNodeFeature(TreeWindow* tree, EL* feature, bool pseudo)
{
    tree->logicNormalStale = 1;
    edit_label(tree, 0,
               [&](EditableNode* node) { return ToggleElementFeature(node, feature, pseudo, false); });
    if (!pseudo && feature)
        tree->helpTerms[2] = feature;
}
