// tree_spy_link.cpp: a corpus-tree window as the spy of a query window: the
// link messages both ways, following the query window's current row (the
// same sentence keeps its tree and moves the selection to the match, another
// sentence replaces the tree), showing or zooming into the match.
#include "treewin/edited_tree_files.h"
#include "treewin/fragment_search.h"
#include "treewin/tree_window.h"

#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/query_link.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_text_pane.h"
#include "treewin/tree_thumbnail.h"

#include <algorithm>
#include <cstring>

namespace {

// Matches highlighted in the query window's rows.
bool shows_matches(HWND queryWindow)
{
    // Either of the two low bits is enough: an option word of 1, 2 or 3 answers true, while 4
    // answers false.
    return (QueryWindowViewOption(queryWindow, QueryViewMatchOptions) & 3) != 0;
}

void repaint_tree(TreeWindow* tree)
{
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, TRUE);
}

// The window takes its own copy of the source tree, so the caller's tree stays untouched and
// remains the caller's to free.
void replace_tree(TreeWindow* tree, const TreeNode* source, bool matchless, const char* location,
                  SentencePosition position)
{
    // With zoom off, each new sentence goes back to automatic scaling; with zoom on, the scaling
    // setting carries over from row to row.
    if (!tree->zoomToFocus)
        tree->autoscale = 1;
    // The undo list goes before the tree it was recorded for, so no undo step outlives its nodes.
    tree->FreeUndoAndFonts();
    FreeDrawingTree(tree);
    EditableNode* copy = NewEditableNode();
    // A failed copy leaves the window with a null root. ShowRowTree tests the root before keeping
    // a tree, so the next message for the same row tries the replacement again.
    if (copy && !CopyEditableTree(copy, source, nullptr, true)) {
        DeleteEditableNode(copy);
        copy = nullptr;
    }
    tree->root = copy;
    tree->problemStateAtLoad = copy ? GetProblemCommentState(copy) : 0;
    tree->SetTree(matchless, tree->zoomToFocus != 0);
    ArrangeTreePanes(tree);
    ResizeTreePane(tree);
    std::snprintf(tree->location, sizeof tree->location, "%s", location);
    tree->position = position;
    // The tree now comes from a query row, so the name and time of a file shown earlier must not
    // stay with it.
    tree->SetFileName(nullptr, nullptr);
    tree->fileTime = 0;
    NoteEditedTreeTime(tree);
    UpdateTreeWindowTitle(tree);
    if (!matchless && !tree->zoomToFocus)
        tree->ShowMatch(false);
    repaint_tree(tree);
    tree->FillNodeCombo(tree->selectionFirst);
}

} // namespace

void TreeWindow::LinkToQueryWindow(HWND queryWindow)
{
    // A fragment window never links here: the call only marks its search as outdated.
    if (IsFragment()) {
        searchOutdated = 1;
        UpdateSystemMenu(this);
        return;
    }
    if (queryWindow && IsWindow(queryWindow)) {
        // LinkMe goes out only when the query window is a different one. A repeated call with the
        // same window just reads the view options again.
        if (linkedQueryWindow != queryWindow)
            SendMessage(queryWindow, LinkMessage, LinkMe, reinterpret_cast<LPARAM>(window));
        linkedQueryWindow = queryWindow;
        speakerHighlight = QueryWindowViewOption(queryWindow, QueryViewSpeakerHighlight) ? 1 : 0;
        textPaneFlags = QueryWindowViewOption(queryWindow, QueryViewTextOptions);
    }
    // This and the steps below also run when the handle is null or dead; an earlier link then
    // stays as it was.
    relinkQueryWindow = nullptr;
    UpdateTreeWindowTitle(this);
    if (window)
        SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon()));
    if (treePane)
        InvalidateRect(treePane, nullptr, FALSE);
}

void TreeWindow::Unlink()
{
    if (IsFragment())
        return; // the fed leaves are the fragment editor's
    // The other window may already have been destroyed, so the handle is tested before the message
    // is sent. Title, icon and zoom are left alone here, unlike in OnUnlinked.
    if (linkedQueryWindow && IsWindow(linkedQueryWindow))
        SendMessage(linkedQueryWindow, LinkMessage, UnlinkMe, 0);
    linkedQueryWindow = nullptr;
}

void TreeWindow::OnUnlinked()
{
    // The query window has ended the link itself, so no UnlinkMe is sent back; an answer could set
    // the two windows calling each other.
    linkedQueryWindow = nullptr;
    zoomToFocus = 0;
    UpdateTreeWindowTitle(this);
    UpdateSystemMenu(this);
    if (window)
        SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon()));
}

void TreeWindow::ShowRowTree(const TreeNode* tree)
{
    if (IsFragment()) {
        // A fragment window passes the news on to the frame and ignores the tree. The message is
        // posted, so it is handled after this call returns, and it carries the window rather than
        // the tree pointer.
        if (FrameWindow)
            PostMessage(FrameWindow, SelectionChangedMessage, 0, reinterpret_cast<LPARAM>(window));
        return;
    }
    HWND queryWindow = linkedQueryWindow;
    if (!tree || !queryWindow || !IsWindow(queryWindow))
        return;
    const bool matchless = !shows_matches(queryWindow);
    // Without highlighted matches there is nothing to zoom into, so the zoom is switched off and
    // stays off until it is toggled again.
    if (matchless)
        zoomToFocus = 0;
    char rowLocation[32] = {};
    SentencePosition rowPosition = 0;
    QueryWindowCurrentRow(queryWindow, rowLocation, sizeof rowLocation, &rowPosition);
    // CopyMatchState runs only when the position agrees and a tree is held. If it answers false,
    // the tree is replaced even though the sentence is the same.
    if (rowPosition == position && root && CopyMatchState(root, tree)) {
        // The same sentence: the tree stays, the selection moves to the match.
        SetTreeDrawingGlobals(this);
        if (!zoomToFocus) {
            int column = 0;
            EditableNode *first = nullptr, *last = nullptr;
            FindMatchedRange(root, &column, &first, &last);
            // With no match to show, the root stands in for it, so the selection is never left
            // empty.
            if (matchless || !first)
                first = last = root;
            ChangeTreeSelection(this, first, last);
        } else {
            const std::int64_t column = columnScrollPos, depth = depthScrollPos;
            // RepaintTreeRange is given no range, so it must run while the selection fields still
            // name the old one.
            RepaintTreeRange(this, false, false);
            selectionFirst = selectionLast = root;
            ShowMatch(true);
            if (column != columnScrollPos || depth != depthScrollPos)
                repaint_tree(this);
        }
        if (treePane)
            InvalidateRect(treePane, &treeArea, FALSE);
    } else {
        replace_tree(this, tree, matchless, rowLocation, rowPosition);
    }
    RefreshTextPaneHighlight(this, !(zoomToFocus && rowPosition != position));
}

void TreeWindow::ShowMatch(bool zoom)
{
    if (!root)
        return;
    int centre = 0;
    EditableNode *first = nullptr, *last = nullptr;
    FindMatchedRange(root, &centre, &first, &last);
    // When nothing matched, scroll position and selection stay as they are.
    if (!first || !last)
        return;
    SetTreeDrawingGlobals(this);
    if (!zoom) {
        // The whole tree is fitted and scrolled into view with the root as the selection, and only
        // then does the selection move to the match.
        fitFirst = fitLast = root;
        RepaintTreeRange(this, false, false);
        selectionFirst = selectionLast = root;
        FitScrollToSelection(this, treePane, true);
        ChangeTreeSelection(this, first, last);
        return;
    }
    RepaintTreeRange(this, false, false);
    TreeNode* other = last;
    // The call answers one end of the zoomed range and leaves the other in its argument, so b can
    // be read only afterwards. If either end is missing, the whole tree is the range.
    auto* a = static_cast<EditableNode*>(first->FindCommonAncestorChildren(other));
    auto* b = static_cast<EditableNode*>(other);
    if (!a || !b)
        a = b = root;
    selectionFirst = a;
    selectionLast = b;
    // FitScrollToSelection receives no nodes, so the selection fields have to be set before it.
    // With autoscale off, the scale is kept and the match is only scrolled to the centre.
    if (autoscale) {
        FitScrollToSelection(this, treePane, true);
        fitFirst = a;
        fitLast = b;
    } else {
        // The scroll offset puts the middle of the range at the middle of the pane. Columns 2 and
        // 5 give a place of 4; with a pitch of 50 and a pane of 300 the offset is 200 - 150 = 50.
        const double place = (a->column + b->column + 1) / 2.0;
        const std::int64_t column = static_cast<std::int64_t>(columnPitch * place - columnAxisSize / 2.0);
        const std::int64_t depth =
            static_cast<std::int64_t>(depthPitch * (a->depth + 0.5) - depthAxisSize / 2.0);
        // A match near an edge cannot be centred: an offset of -30 becomes 0, and one past the end
        // becomes the maximum. Depth is passed before column.
        UpdateScrollExtents(this, true, std::clamp<std::int64_t>(depth, 0, depthScrollMax),
                            std::clamp<std::int64_t>(column, 0, columnScrollMax));
        UpdateTreeScrollBars(this, true);
        RefreshTreeLayout(this);
        ArrangeTreePanes(this);
    }
    RepaintTreeRange(this, true, false);
    UpdateWordHighlight(this, a, b);
    repaint_tree(this);
}

void TreeWindow::ToggleZoomToFocus()
{
    zoomToFocus = !zoomToFocus;
    // Switching the zoom off leaves the present view and selection in place; only the menus
    // change.
    if (zoomToFocus) {
        ShowMatch(true);
        repaint_tree(this);
    }
    UpdateTreeMenus(this);
}

LRESULT HandleTreeLinkMessage(TreeWindow* tree, HWND window, WPARAM code, LPARAM argument)
{
    (void)window;
    switch (code) {
        case LinkMe: tree->LinkToQueryWindow(reinterpret_cast<HWND>(argument)); return 0;
        case UnlinkMe: tree->OnUnlinked(); return 0;
        // The argument is a plain pointer to the row's tree, so the sender must keep that tree
        // alive until the call returns.
        case ShowThisTree: tree->ShowRowTree(reinterpret_cast<const TreeNode*>(argument)); return 0;
        case TextOptionsChanged: RefreshTextPaneHighlight(tree, true); return 0;
        // Codes not handled above mean something only to fragment windows; a corpus-tree window
        // answers 0.
        default: return tree->IsFragment() ? HandleFragmentLinkMessage(tree, LinkMessage, code, argument) : 0;
    }
}
