// tree_toolbar.cpp: the tree windows' use of the frame's toolbar window.
#include "treewin/tree_toolbar.h"

#include "platform/controls.h"
#include "treewin/tree_window.h"
#include "treewin/tree_window_hooks.h"

#include <string>

namespace {
bool combo_driving = false;
std::string tip_text;
bool tip_shown = false;
} // namespace

void SelectNodeInCombo(EditableNode* node)
{
    HWND combo = TreeNodeCombo();
    if (!combo || !node || NodeComboDrivesSelection())
        return;
    const LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            reinterpret_cast<LRESULT>(node)) {
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
}

void EnableTreeToolbar(bool) {}

void ShowTreeToolbar(TreeWindow*, bool) {}

void SyncTreeToolbar() {}

void SetTreeButton(int, bool, bool) {}

void ShowTreeTip(HWND, const char* text, int, int)
{
    tip_text = text ? text : "";
    tip_shown = true;
}

void HideTreeTip(bool)
{
    tip_shown = false;
    tip_text.clear();
}

const char* TreeTipText() { return tip_shown ? tip_text.c_str() : nullptr; }

void SetNodeComboDriving(bool driving) { combo_driving = driving; }

bool TreeComboDriving() { return combo_driving; }
