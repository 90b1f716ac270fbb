// tree_text_mode.cpp: a corpus tree edited as text (command 517): the tree
// written into a multi-line editor in the tree text format, and read back
// into a tree when the user converts again. A text that does not read as a
// tree keeps the window in text mode with the reader's message.
#include "core/errors.h"
#include "core/undo_record.h"
#include "corpus/text_sink.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "corpus/tree_pane_reader.h"
#include "corpus/tree_records.h"
#include "corpus/word_chain.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "shell/dialog_box.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/edited_tree_files.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_text_pane.h"
#include "treewin/tree_thumbnail.h"
#include "treewin/tree_window.h"

namespace {

constexpr int kTextEditorId = 14;

// Lines as long as the tree text's never wrap: the formatting rectangle is
// made far wider than the editor.
void widen_format(HWND editor)
{
    RECT format{};
    SendMessage(editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    format.right = format.left + 32000;
    SendMessage(editor, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
}

void after_switch(TreeWindow* tree)
{
    EnableEditViewPopups(tree);
    RefreshTreeMenus(tree);
    ArrangeTreePanes(tree);
    if (tree->textEditor)
        widen_format(tree->textEditor);
    UpdateTreeWindowTitle(tree);
}

bool tree_to_text(TreeWindow* tree)
{
    // The undo list and the font block go (a window in text mode holds none).
    tree->FreeUndoAndFonts();
    tree->root->FreeExtraFeatures();
    if (!MarkDiscontinuousDittoChains(tree->words))
        return false;
    tree->textPaneMode = 2;
    tree->textMode = 1;
    if (tree->textPane) {
        DestroyWindow(tree->textPane);
        tree->textPane = nullptr;
    }
    tree->textEditor =
        CreateWindowEx(0, "Edit", "",
                       WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                           ES_AUTOHSCROLL | ES_WANTRETURN | (tree->locked ? ES_READONLY : 0),
                       0, 0, 0, 0, tree->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextEditorId)),
                       AppInstance, nullptr);
    if (!tree->textEditor)
        return false;
    SetWindowText(tree->textEditor, "");
    SendMessage(tree->textEditor, EM_SETSEL, 0, 0);
    tree->root->JoinDittoChain(true, true);
    tree->root->UpdateIgnoredState();
    HWND saved = OutputTreeWindow;
    OutputTreeWindow = tree->textEditor;
    WriteTreeToPane(tree->root, 0);
    OutputTreeWindow = saved;
    SendMessage(tree->textEditor, EM_SETSEL, 0, 0);
    FreeDrawingTree(tree);
    tree->DisableNodeCombo();
    if (tree->treePane)
        ShowWindow(tree->treePane, SW_HIDE);
    return true;
}

bool text_to_tree(TreeWindow* tree)
{
    TreeNode* read = TreeNode::NewCleared();
    if (!read)
        return false;
    ReadTreeFromEdit(read, tree->textEditor);
    if (!read->label && !read->firstChild) {
        OwnerWindow = tree->window;
        ShowError("No sentence found in tree!");
        TreeNode::DeleteTree(read);
        return false;
    }
    FinishLoadedTree(read, true);
    EditableNode* copy = NewEditableNode();
    if (!copy || !CopyEditableTree(copy, read, nullptr, true)) {
        DeleteEditableNode(copy);
        TreeNode::DeleteTree(read);
        return false;
    }
    TreeNode::DeleteTree(read);
    tree->textPaneMode = 1;
    DestroyWindow(tree->textEditor);
    tree->textEditor = nullptr;
    tree->textMode = 0;
    tree->root = copy;
    tree->SetTree(true, false);
    if (tree->treePane)
        ShowWindow(tree->treePane, SW_SHOW);
    ArrangeTreePanes(tree);
    ResizeTreePane(tree);
    RecomputeTreeView(tree, true, true);
    tree->EnableNodeCombo();
    tree->FillNodeCombo(tree->selectionFirst);
    tree->textPane = CreateTreeTextPane(tree);
    RefreshTextPaneHighlight(tree, false);
    if (tree->treePane) {
        InvalidateRect(tree->treePane, nullptr, TRUE);
        SetFocus(tree->treePane);
    }
    return true;
}

} // namespace

int ConvertTreeText(TreeWindow* tree)
{
    if (tree->IsFragment())
        return 0;
    OwnerWindow = tree->window;
    if (tree->locked && !SetLockState(tree, 0))
        return 0;
    tree->changed = 1;
    const bool done = tree->textMode ? text_to_tree(tree) : (tree->root && tree_to_text(tree));
    after_switch(tree);
    return done ? 1 : 0;
}
