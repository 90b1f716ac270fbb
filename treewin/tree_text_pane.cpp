// tree_text_pane.cpp: the sentence text pane of a tree window.
#include "treewin/tree_text_pane.h"

#include "shell/window_classes.h"
#include "shell/winmain.h"
#include "treewin/tree_window.h"

HWND CreateTreeTextPane(TreeWindow* tree)
{
    if (!WindowClassHasProcedure(TextPaneClass))
        return nullptr;
    return CreateWindowEx(0, TextPaneClass, "", WS_CHILD | WS_VSCROLL, 0, 0, 0, 0, tree->window,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(TextPaneId)), AppInstance, nullptr);
}

void SetTextPaneHighlight(TreeWindow* tree)
{
    if (!tree->textPane || !IsWindow(tree->textPane))
        return;
    InvalidateRect(tree->textPane, nullptr, FALSE);
}

void LayoutTextPane(TreeWindow* tree, bool)
{
    if (tree->textPane && IsWindow(tree->textPane))
        InvalidateRect(tree->textPane, nullptr, TRUE);
}

bool ToggleTextPaneSpeaker(TreeWindow* tree) { return !tree->speakerHighlight; }

void SetTextPaneOptions(TreeWindow* tree, int) { LayoutTextPane(tree, false); }

void RefreshTextPaneHighlight(TreeWindow* tree, bool relayout)
{
    if (relayout)
        LayoutTextPane(tree, false);
    SetTextPaneHighlight(tree);
}
