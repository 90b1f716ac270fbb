// tree_toolbar.cpp: the tree windows' use of the frame's toolbar window.
#include "treewin/tree_toolbar.h"

#include "platform/controls.h"
#include "query/search_job.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/tip_popups.h"
#include "shell/toolbar_windows.h"
#include "treewin/tree_window.h"
#include "treewin/tree_window_hooks.h"

#include <string>

namespace {
// Written through SetNodeComboDriving and handed to other code as the comboDrivingSelection hook
// by way of TreeComboDriving.
bool combo_driving = false;
std::string tip_text;
// Kept apart from tip_text because a tip shown with a null text is stored as an empty string and
// still counts as showing.
bool tip_shown = false;
} // namespace

HWND TreeToolbarNodeCombo() { return ToolbarControls[NodeComboControl]; }

void SelectNodeInCombo(EditableNode* node)
{
    HWND combo = TreeNodeCombo();
    if (!combo || !node || NodeComboDrivesSelection())
        return;
    const LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    // Items are matched by the node pointer in their item data, so nodes with equal labels stay
    // distinct. CB_SETCURSEL sends no CBN_SELCHANGE, so this selection does not come back as a
    // user's choice. A node not in the list leaves the current item alone.
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            reinterpret_cast<LRESULT>(node)) {
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
}

void EnableTreeToolbar(bool enable)
{
    if (ToolbarButtonBar)
        ButtonBar::EnableAll(ToolbarButtonBar, enable);
}

// The tree is read only on activation. A fragment leaves the status button as it is, and
// deactivation resets that button only when no search job exists.
void ShowTreeToolbar(TreeWindow* tree, bool active)
{
    if (ButtonBar* bar = ToolbarButtonBar) {
        if (active) {
            // The viewer's set for a locked corpus tree, the editor's otherwise.
            const ButtonSet& set =
                ButtonSets[!tree->IsFragment() && tree->locked ? TreeViewButtonSet : TreeButtonSet];
            ButtonBar::SetButtons(bar, set.records, set.count);
        } else {
            ButtonBar::SetButtons(bar, nullptr, 0);
        }
    }
    if (ButtonBar* main = MainCommandButtonBar) {
        if (active && !tree->IsFragment()) {
            ButtonBar::SetStatusCaptionFromResource(main, 5203);
            ButtonBar::LoadStatusFace(main, 5203, true);
        } else if (!active && !SearchJobPointer) {
            ButtonBar::ResetStatusButton(main, false);
        }
    }
    LayoutToolbarByMode(active ? 1 : ToolbarModeNone);
}

void SyncTreeToolbar() { SyncToolbarWithMenu(); }

void SetTreeButton(int key, bool enabled, bool pressed)
{
    // The bar's last argument has the opposite sense, so pressed true is passed on as false.
    if (ButtonBar* bar = ToolbarButtonBar)
        ButtonBar::SetButtonPressed(bar, key, enabled, !pressed);
}

void ShowTreeTip(HWND pane, const char* text, const RECT& area)
{
    // The text is copied, so the caller's buffer may go once this returns.
    tip_text = text ? text : "";
    tip_shown = true;
    if (ToolbarButtonBar) {
        // The toolbar's tip timer shows it at once and hides it when the
        // pointer leaves the area.
        ShowPopupTip(pane, false, tip_text.c_str(), &area, true, 1);
        return;
    }
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(pane, &p);
    ShowTipWindow(pane, tip_text.c_str(), true, false, p.x, p.y);
}

void HideTreeTip(bool destroy)
{
    // The state is cleared before the early return, so a second call finds nothing showing and
    // touches no window.
    const bool was = tip_shown;
    tip_shown = false;
    tip_text.clear();
    if (!was)
        return;
    if (ToolbarButtonBar)
        HidePopupTip(ToolbarButtonBar, destroy);
    else if (destroy)
        DestroyTooltipPopup();
    else if (TooltipWindow)
        ShowWindow(TooltipWindow, SW_HIDE);
}

const char* TreeTipText() { return tip_shown ? tip_text.c_str() : nullptr; }

void SetNodeComboDriving(bool driving) { combo_driving = driving; }

bool TreeComboDriving() { return combo_driving; }
