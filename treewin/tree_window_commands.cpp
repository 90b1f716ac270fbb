// tree_window_commands.cpp: the commands of a tree window that views a tree
// (moving the selection, focusing, folding, zoom, copying, the view options
// every tree drawing shares) and the messages other windows send it: the
// relayout after a shared setting changed, search options, the tip's end.
// The edit, file and fragment commands answer here as nothing done until
// their windows can edit.
#include "treewin/fragment_save.h"
#include "treewin/tree_window.h"

#include "corpus/user_options.h"
#include "platform/mdi.h"
#include "shell/frame_window.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/edited_tree_files.h"
#include "treewin/query_link.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_text_pane.h"
#include "treewin/tree_toolbar.h"

#include <algorithm>

namespace {

// Orientation, justification, line style, box size and label parts are globals shared by the tree
// drawings, so a change goes to the frame as command 796 instead of relaying out one window. It is
// posted, not sent, which lets the caller finish its own menu update first. Without a frame
// nothing happens.
void post_shared_view_change()
{
    if (FrameWindow)
        PostMessage(FrameWindow, WM_COMMAND, 796, 0);
}

LRESULT then_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefMDIChildProc(window, message, wparam, lparam);
}

// Starts from the first selected node only, whatever the length of the selection. A selected leaf
// or an empty selection leaves things as they are. The leaf found is passed as both ends, so the
// new selection is that single node.
void select_leaf(TreeWindow* tree, bool last)
{
    EditableNode* node = tree->selectionFirst;
    if (!node || !node->FirstChild())
        return;
    auto* leaf = static_cast<EditableNode*>(last ? node->LastLeaf() : node->FirstLeaf());
    if (leaf)
        ChangeTreeSelection(tree, leaf, leaf);
}

void hide_branch(TreeWindow* tree)
{
    if (!tree->selectionFirst)
        return;
    // The call with true is tried first, and the call with false runs only when the first one
    // answers false. One command thus serves both directions.
    if (!HideShowBranches(tree->selectionFirst, tree->selectionLast, true))
        HideShowBranches(tree->selectionFirst, tree->selectionLast, false);
    // Fold states are applied from the root before the layout is rebuilt, since the layout depends
    // on what is folded. The menus come last because the Hide/Show caption reads the new fold
    // state.
    ApplyFoldStates(tree->root);
    RebuildLayoutKeepingScale(tree, tree->treePane);
    UpdateTreeMenus(tree);
}

void extra_corpus(TreeWindow* tree, int id)
{
    // The level sits in bits 4-5 and is kept within 0 to 2, so stepping past either end changes
    // nothing. With flags 0x14 the level is 1; command 737 makes it 2, and the flags become 0x04 |
    // 0x20 = 0x24, with the overlap bit kept.
    int level = (tree->textPaneFlags >> 4) & 3;
    switch (id) {
        case 735: level = 0; break;
        case 736: level = std::max(0, level - 1); break;
        case 737: level = std::min(2, level + 1); break;
        default: level = 2; break;
    }
    SetTextPaneFlags(tree, (tree->textPaneFlags & ~0x30) | (level << 4), true);
}

// Commands of the edit, file and fragment issues: nothing yet.
bool is_later_command(int id)
{
    // HandleTreeCommand asks this only after its own switch, so an id answered there never gets
    // this far. A true answer makes the command end with 0 instead of going to the default MDI
    // procedure.
    switch (id) {
        case 517:
        case 522:
        case 525:
        case 531:
        case 534:
        case 557:
        case 563:
        case 565:
        case 567:
        case 582:
        case 585:
        case 595:
        case 600:
        case 601:
        case 602:
        case 604:
        case 605:
        case 611:
        case 612:
        case 613:
        case 617:
        case 618:
        case 619:
        case 620:
        case 622:
        case 623:
        case 624:
        case 625:
        case 626:
        case 627:
        case 628:
        case 629:
        case 632:
        case 633:
        case 636:
        case 637:
        case 638:
        case 639:
        case 640:
        case 641:
        case 642:
        case 643:
        case 655:
        case 670:
        case 672:
        case 673:
        case 674:
        case 675:
        case 676:
        case 677:
        case 678:
        case 777:
        case 788:
        case 789:
        case 802:
        case 806: return true;
        default: return id >= 1000 && id <= 1076;
    }
}

} // namespace

// A value outside 0 to 3 is ignored and the current orientation stays.
void SetTreeOrientation(int orientation)
{
    // The layout and the painters take their anchor sides from the orientation.
    if (orientation >= 0 && orientation <= 3)
        TreeOrientation = orientation;
}

void ChangeTreeOrientation(TreeWindow* tree, int orientation)
{
    // Choosing the current value again stops here, which spares the tree windows a needless
    // relayout. The other shared view options below test the same way.
    if (orientation == TreeOrientation)
        return;
    SetTreeOrientation(orientation);
    post_shared_view_change();
    UpdateViewCaptions(tree);
}

void ChangeJustification(TreeWindow* tree, int justification)
{
    if (justification == TreeJustification)
        return;
    TreeJustification = justification;
    post_shared_view_change();
    UpdateViewCaptions(tree);
}

void ChangeLineStyle(TreeWindow* tree, int style)
{
    if (style == TreeArcs)
        return;
    TreeArcs = style;
    post_shared_view_change();
    UpdateViewCaptions(tree);
}

void ChangeBoxSize(TreeWindow* tree, int size)
{
    if (size == TreeBoxes)
        return;
    TreeBoxes = size;
    // The fractions change together with the size and before the announcement, so a relayout does
    // not meet the new size with the old fractions.
    SetBoxSizeFractions(size);
    post_shared_view_change();
    UpdateViewCaptions(tree);
}

void SetLabelParts(TreeWindow* tree, int parts)
{
    // Three bits, one for each label part. If only part 0 is shown (1) and it is toggled, the
    // caller passes 1 ^ 1 = 0, which is refused so that a label is never left without parts.
    parts &= 7;
    if (parts == 0 || parts == TreeLabelParts)
        return; // the last part shown stays
    TreeLabelParts = parts;
    post_shared_view_change();
    UpdateLabelPartItems(tree);
}

void ArrangeTreePanes(TreeWindow* tree)
{
    // Gathers the handles and the effective mode into one record; the placing itself is done by
    // ArrangeTreeWindowPanes. In text mode the stored pane mode is passed on even when there is no
    // text pane.
    TreeWindowPanes panes;
    panes.window = tree->window;
    panes.treePane = tree->treePane;
    panes.textPane = tree->textPane;
    panes.textEditor = tree->textEditor;
    // Without a text pane (its class not there) the tree takes the window.
    panes.textPaneMode = tree->textPane || tree->textMode ? tree->textPaneMode : 0;
    ArrangeTreeWindowPanes(tree, panes);
}

void SetTextPaneMode(TreeWindow* tree, int mode)
{
    if (mode == tree->textPaneMode || !tree->root)
        return;
    tree->textPaneMode = mode;
    // The panes get their new places first, because ResizeTreePane adapts the drawing to the size
    // the tree pane has by then.
    ArrangeTreePanes(tree);
    ResizeTreePane(tree);
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, TRUE);
    UpdateViewCaptions(tree);
}

// Both directions start by storing the flag and updating the scroll bars, since the later steps
// work with the new setting. Turning it off fits the range and lays the tree out again; turning it
// on fits the scroll to the selection.
void SetAutoscale(TreeWindow* tree, bool on)
{
    if ((tree->autoscale != 0) == on)
        return;
    tree->autoscale = on ? 1 : 0;
    UpdateTreeScrollBars(tree, true);
    // Without a root or a column axis there is nothing to fit, so only the flag, the scroll bars,
    // the repaint and the menu item follow.
    if (!on && tree->root && tree->columnAxisSize > 0) {
        FitRangeToPane(tree);
        UpdateScrollExtents(tree, false, 0, 0);
        UpdateTreeScrollBars(tree, true);
        RefreshTreeLayout(tree);
        UpdateTreeScrollBars(tree, true);
        SelectNodeInCombo(tree->selectionFirst);
    } else if (on) {
        FitScrollToSelection(tree, tree->treePane, true);
    }
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, TRUE);
    UpdateAutoscaleItem(tree);
}

void SetPreviewMove(TreeWindow* tree, bool on)
{
    if ((tree->previewMove != 0) == on)
        return;
    tree->previewMove = on ? 1 : 0;
    // The moving branch's possible targets shown, or taken away.
    if (on)
        MarkMovePreview(tree, tree->selectionFirst, tree->selectionLast, PaintPathMark, true);
    else
        ClearMovePreview(tree);
    UpdatePreviewItem(tree);
}

void SetTextPaneFlags(TreeWindow* tree, int flags, bool propagate)
{
    tree->textPaneFlags = flags;
    if (tree->textPane && IsWindow(tree->textPane))
        SetTextPaneOptions(tree, (flags & 0x34) + 3);
    UpdateTextPaneItems(tree);
    // With propagate false the linked query window is not told, so a caller can apply a change
    // that came from there without echoing it back.
    if (propagate && tree->linkedQueryWindow && IsWindow(tree->linkedQueryWindow))
        QueryWindowSetTextOptions(tree->linkedQueryWindow, flags);
}

void ToggleSpeakerHighlight(TreeWindow* tree, bool propagate)
{
    // A live text pane does the toggling and its answer becomes the stored state. Without one the
    // stored flag is simply flipped, so the menu item still works.
    const bool flag =
        tree->textPane && IsWindow(tree->textPane) ? ToggleTextPaneSpeaker(tree) : !tree->speakerHighlight;
    tree->speakerHighlight = flag ? 1 : 0;
    LayoutTextPane(tree, true);
    UpdateTextPaneItems(tree);
    if (propagate && tree->linkedQueryWindow && IsWindow(tree->linkedQueryWindow))
        QueryWindowToggleRowHighlight(tree->linkedQueryWindow);
}

void ToggleWizardSelection(TreeWindow* tree)
{
    if (tree->IsFragment() || !tree->selectionFirst)
        return;
    // The whole range is examined before any node changes. One unmarked node is enough to mark
    // them all; only a fully marked range is cleared. With one of three nodes marked, the first
    // use marks the other two and the second clears all three.
    bool anyUnmarked = false;
    for (EditableNode* n = tree->selectionFirst; n; n = n->NextSibling()) {
        anyUnmarked = anyUnmarked || !(n->displayFlags & NodeBandMarked);
        if (n == tree->selectionLast)
            break;
    }
    for (EditableNode* n = tree->selectionFirst; n; n = n->NextSibling()) {
        const std::uint32_t before = n->displayFlags;
        if (anyUnmarked)
            n->displayFlags |= NodeBandMarked;
        else
            n->displayFlags &= ~NodeBandMarked;
        // Only a node whose flag really changed has its box repainted.
        if (before != n->displayFlags && tree->treePane)
            InvalidateRect(tree->treePane, &n->box, FALSE);
        if (n == tree->selectionLast)
            break;
    }
    UpdateWizardSelectItem(tree);
}

void RelayoutTreeWindow(TreeWindow* tree)
{
    if (tree->textMode || !tree->root)
        return;
    // The order matters: the panes settle the available space, the drawing globals are set for
    // this tree, and only then is the grid built and fitted to the pane. In text mode, or without
    // a root, there is no drawing to lay out.
    ArrangeTreePanes(tree);
    SetTreeDrawingGlobals(tree);
    BuildLayoutGrid(tree);
    ResizeTreePane(tree);
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, TRUE);
    UpdateViewCaptions(tree);
}

LRESULT HandleTreeCommand(TreeWindow* tree, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == NotifyOwnerMessage) {
        // Notifications 11, 22 and 23 cause no relayout; other codes do. The message goes on to
        // the default procedure in either case.
        if (wparam != 11 && wparam != 22 && wparam != 23)
            RelayoutTreeWindow(tree);
        return then_default(window, message, wparam, lparam);
    }
    if (message == SearchOptionsMessage) {
        if (tree->treePane)
            InvalidateRect(tree->treePane, &tree->treeArea, FALSE);
        return 0;
    }
    if (message == HidePopupsMessage) {
        HideHoverTip(tree, true);
        return then_default(window, message, wparam, lparam);
    }
    if (message != WM_COMMAND && message != WM_SYSCOMMAND)
        return then_default(window, message, wparam, lparam);
    int id = LOWORD(wparam);
    if (id == 612)
        id = 676; // "Edit Features" is the inspector's feature page, as its key Ctrl+F2 says
    // Control 10 is the node combo box, and notification code 1 is CBN_SELCHANGE. Text mode has no
    // tree to select in, so it is skipped there.
    if (!tree->textMode && id == 10 && HIWORD(wparam) == 1) {
        // The driving state surrounds the selection change so that the combo box, being its
        // source, is not told about it in turn. It must be cleared again afterwards, or later
        // selections would no longer reach the combo box.
        SetNodeComboDriving(true);
        SelectFromNodeCombo(tree);
        SetNodeComboDriving(false);
        return then_default(window, message, wparam, lparam);
    }
    // The editing commands get the first chance; an id they do not know answers false and goes on
    // to the switch.
    if (HandleTreeEditCommand(tree, id, lparam))
        return 0;
    switch (id) {
        case 519: SendMessage(window, WM_CLOSE, 0, 0); return 0;
        case 603: FocusOnBranch(tree); return 0;
        case 606:
            if (tree->root) {
                // The remembered Shift state is cleared first, so the root is selected on its own
                // and does not extend the present selection.
                ShiftKeyState = 0;
                SelectTreeNodeWithModifiers(tree, tree->root);
            }
            return 0;
        case 607: select_leaf(tree, false); return 0;
        case 608: select_leaf(tree, true); return 0;
        case 609: hide_branch(tree); return 0;
        case 610: CentreSelection(tree); return 0;
        case 630: CopyTreeImage(tree); return 0;
        case 631: CopySentenceText(tree); return 0;
        case 635: tree->ToggleZoomToFocus(); return 0;
        case 644: ToggleWizardSelection(tree); return 0;
        case 645:
        case 646:
            if (tree->linkedQueryWindow && IsWindow(tree->linkedQueryWindow))
                PostMessage(tree->linkedQueryWindow, ShowValueMessage, id == 646 ? 1 : 0, 0);
            return 0;
        case 703: ToggleSpeakerHighlight(tree, true); return 0;
        case 706:
        case 707:
        case 708:
        case 709: ChangeTreeOrientation(tree, id - 706); return then_default(window, message, wparam, lparam);
        case 711:
        case 712:
        case 713: ChangeJustification(tree, id - 711); return 0;
        case 715:
        case 744: // the corpus-tree editor's item of the same name
            SetPreviewMove(tree, !tree->previewMove);
            return 0;
        case 731:
        case 732:
        case 733:
        case 734: ChangeLineStyle(tree, id - 731); return 0;
        case 735:
        case 736:
        case 737:
        case 738: extra_corpus(tree, id); return 0;
        case 740:
            // With autoscale on the scale is not the user's to set, so the command does nothing,
            // in step with the greyed item of UpdateScaleItems.
            if (!tree->autoscale)
                ZoomDefault(tree);
            return 0;
        case 741:
        case 742:
        // The exclusive or flips just one part: with all three shown (7), command 742 passes 7 ^ 2
        // = 5.
        case 743: SetLabelParts(tree, TreeLabelParts ^ (1 << (id - 741))); return 0;
        case 745: SetAutoscale(tree, !tree->autoscale); return 0;
        case 747: ZoomSmaller(tree); return 0;
        case 748: ZoomLarger(tree); return 0;
        case 754: SetTextPaneFlags(tree, tree->textPaneFlags ^ 4, true); return 0;
        case 761:
        case 762:
        case 763: SetTextPaneMode(tree, id - 761); return 0;
        case 781:
        case 782:
        case 783: ChangeBoxSize(tree, id - 781); return 0;
        case 795:
            // The sender names a query window in lparam, and the remembered one is forgotten only
            // if it is the same; a message about another window must not drop it.
            if (reinterpret_cast<HWND>(lparam) == tree->relinkQueryWindow)
                tree->relinkQueryWindow = nullptr;
            return 0;
        default: break;
    }
    if (is_later_command(id))
        return 0;
    return then_default(window, message, wparam, lparam);
}

// A fragment is saved through SaveFragment, while a corpus tree is finished through StopEditing.
// Zero from either becomes false, which keeps the window open.
bool SaveTreeWindow(TreeWindow* tree)
{
    if (tree->IsFragment())
        return SaveFragment(tree, false) != 0;
    return StopEditing(tree, true) != 0;
}
