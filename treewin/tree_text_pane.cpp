// tree_text_pane.cpp: the sentence text pane of a tree window. The pane
// reaches its tree window through an owner object that the tree window makes
// before the pane (and drops when it ends); a word pressed in the pane
// selects its node in the tree.
#include "treewin/tree_text_pane.h"

#include "querywin/text_view.h"
#include "shell/window_classes.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/tree_pane.h"
#include "treewin/tree_window.h"

#include <map>
#include <memory>

namespace {

class TreeTextOwner final : public TextViewOwner {
public:
    explicit TreeTextOwner(TreeWindow* tree) : tree_(tree) {}
    TreeNode* SentenceTree() override { return tree_->root; }
    int TextPaneFlags() override { return tree_->textPaneFlags; }
    bool SpeakerHighlighting() override { return tree_->speakerHighlight != 0; }
    int Kind() override { return tree_->mode; }
    void SelectTreeNodeWithModifiers(TreeNode* node) override
    {
        if (!node || tree_->textMode)
            return;
        ReadShiftCtrlState();
        SetTreeDrawingGlobals(tree_);
        ::SelectTreeNodeWithModifiers(tree_, static_cast<EditableNode*>(node));
    }
    void ChangeTreeSelection(TreeNode* first, TreeNode* last) override
    {
        if (!first || !last || tree_->textMode)
            return;
        SetTreeDrawingGlobals(tree_);
        ::ChangeTreeSelection(tree_, static_cast<EditableNode*>(first), static_cast<EditableNode*>(last));
    }

private:
    TreeWindow* tree_;
};

// The owners by tree window.
std::map<HWND, std::unique_ptr<TreeTextOwner>>& owners()
{
    static std::map<HWND, std::unique_ptr<TreeTextOwner>> map;
    return map;
}

TextViewOwner* find_owner(HWND window)
{
    auto it = owners().find(window);
    return it == owners().end() ? nullptr : it->second.get();
}

TextViewState* pane_state(TreeWindow* tree)
{
    return tree->textPane && IsWindow(tree->textPane) ? GetTextViewState(tree->textPane) : nullptr;
}

} // namespace

void InstallTreeTextPaneOwners() { SetTextViewOwnerLookup(find_owner); }

HWND CreateTreeTextPane(TreeWindow* tree)
{
    if (!WindowClassHasProcedure(TextPaneClass) || !tree->window)
        return nullptr;
    owners()[tree->window] = std::make_unique<TreeTextOwner>(tree);
    HWND pane =
        CreateWindowEx(0, TextPaneClass, "", WS_CHILD | WS_VSCROLL, 0, 0, 0, 0, tree->window,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(TextPaneId)), AppInstance, nullptr);
    if (!pane)
        owners().erase(tree->window);
    return pane;
}

void ReleaseTreeTextPane(TreeWindow* tree)
{
    if (tree->window)
        owners().erase(tree->window);
}

void SetTextPaneHighlight(TreeWindow* tree)
{
    if (TextViewState* state = pane_state(tree)) {
        // The pane underlines up to (not including) the word after the last.
        const WordRecord* after = tree->selectedWordLast ? tree->selectedWordLast->next : nullptr;
        SetTextViewHighlight(state, tree->selectedWordFirst, after);
    }
}

void LayoutTextPane(TreeWindow* tree, bool recomputeColour)
{
    if (TextViewState* state = pane_state(tree)) {
        LayoutTextView(state, recomputeColour);
        InvalidateRect(tree->textPane, nullptr, TRUE);
    }
}

bool ToggleTextPaneSpeaker(TreeWindow* tree)
{
    if (TextViewState* state = pane_state(tree))
        return !state->speakerHighlighting;
    return tree->speakerHighlight == 0;
}

void SetTextPaneOptions(TreeWindow* tree, int)
{
    // The pane reads the window's text-pane flags when it lays out again.
    LayoutTextPane(tree, false);
    SetTextPaneHighlight(tree);
}

void RefreshTextPaneHighlight(TreeWindow* tree, bool relayout)
{
    if (relayout)
        LayoutTextPane(tree, false);
    SetTextPaneHighlight(tree);
}
