// fragment_pane_input.cpp: link handles and keys of the fragment editor's pane.
#include "treewin/fragment_pane_input.h"

#include "platform/input.h"
#include "query/node_spec.h"
#include "treewin/editable_node.h"
#include "treewin/formula_menus.h"
#include "treewin/formula_ops.h"
#include "treewin/link_fields.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

namespace {

// The pressed handle (one pane presses at a time).
struct PressedHandle {
    // Compared on each tick, so a press begun in one tree is not carried on in another.
    TreeWindow* tree = nullptr;
    EditableNode* node = nullptr;
    // A kind of -1 means that no handle is pressed.
    int kind = -1;
    // 1 stands for the left button and 0 for the right; the tick uses it to know which button must
    // still be down.
    int direction = 0;
} pressed;

// A handle without a glyph cannot be hit. The area is a circle cut by a square: offsets (6,3) give
// 45 and hit, (5,5) gives 50 and misses, and (7,0) is outside the square.
bool handle_hit(const EditableNode* node, int kind, int x, int y)
{
    if (!node->view || !node->view->handleGlyph[kind])
        return false;
    const int dx = node->view->handlePosition[kind].x - x;
    const int dy = node->view->handlePosition[kind].y - y;
    return dx < 7 && dx > -7 && dy < 7 && dy > -7 && dx * dx + dy * dy < 50;
}

// Searches in preorder and takes the lowest kind first, so a parent wins where handles overlap. A
// hidden node shuts out its whole subtree. The kind is written only on a hit.
EditableNode* find_handle(EditableNode* node, int x, int y, int* kind)
{
    if (!node || node->Hidden())
        return nullptr;
    for (int k = 0; k < LinkKindCount; ++k)
        if (handle_hit(node, k, x, y)) {
            *kind = k;
            return node;
        }
    for (EditableNode* c = node->FirstChild(); c; c = c->NextSibling())
        if (EditableNode* found = find_handle(c, x, y, kind))
            return found;
    return nullptr;
}

// Keys P, N, ', R, L, F, A, W, S, T step link kinds 0 to 9.
constexpr UINT kLinkKeys[LinkKindCount] = {'P', 'N', 0xDE, 'R', 'L', 'F', 'A', 'W', 'S', 'T'};

} // namespace

EditableNode* HandleAtPoint(TreeWindow* tree, int x, int y, int* kind)
{
    return find_handle(tree->root, x, y, kind);
}

bool PressHandle(TreeWindow* tree, HWND pane, int direction, int x, int y)
{
    if (!tree->IsFragment() || !TreeUnlocked(tree))
        return false;
    int kind = -1;
    EditableNode* node = HandleAtPoint(tree, x, y, &kind);
    if (!node)
        return false;
    // Stored before the timer starts, because each tick compares the handle under the pointer with
    // it.
    pressed = PressedHandle{tree, node, kind, direction};
    SetTimer(pane, HandleRepeatTimerId, HandleRepeatPeriod, nullptr);
    // The first step comes at once; the timer only adds the repeats.
    StepHandleLink(tree, node, kind, direction);
    return true;
}

void PressedHandleTick(TreeWindow* tree, HWND pane)
{
    POINT p{};
    GetCursorPos(&p);
    // WindowFromPoint needs screen coordinates, so this has to come before ScreenToClient.
    const bool onPane = WindowFromPoint(p) == pane;
    ScreenToClient(pane, &p);
    const bool button = GetKeyState(pressed.direction == 1 ? VK_LBUTTON : VK_RBUTTON) < 0;
    int kind = -1;
    EditableNode* node =
        onPane && button && pressed.tree == tree ? HandleAtPoint(tree, p.x, p.y, &kind) : nullptr;
    // Node and kind must both match. Otherwise the press ends for good, and moving back onto the
    // handle does not resume it.
    if (node && node == pressed.node && kind == pressed.kind) {
        StepHandleLink(tree, node, kind, pressed.direction);
        return;
    }
    pressed = PressedHandle{};
    KillTimer(pane, HandleRepeatTimerId);
}

void ToggleFormulaBox(TreeWindow* tree)
{
    EditableNode* node = tree->selectionFirst;
    if (!tree->IsFragment() || !node || !node->spec || !node->spec->logic)
        return;
    SetFormulaBoxMode(node, tree->treePane, !InFormulaBoxMode(node));
    // Closing the box can select another element, so the combo and the menus are filled again from
    // the node's new state.
    tree->FillNodeCombo(node);
    UpdateTreeMenus(tree);
    RebuildFormulaMenus(tree, true);
}

// Tab comes first, then the formula keys, then the link letters, so a letter that the formula key
// map takes never steps a link. With a node selected, Tab counts as handled even if there is no
// logic to show.
bool FragmentPaneKey(TreeWindow* tree, HWND pane, UINT key)
{
    EditableNode* node = tree->selectionFirst;
    if (!tree->IsFragment() || !node)
        return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (key == VK_TAB) {
        ToggleFormulaBox(tree);
        return true;
    }
    if (node->spec && FormulaKey(node, pane, key))
        return true;
    // Letters step a link only without Ctrl, and only if the node shows a handle of that kind.
    if (!ctrl)
        for (int kind = 0; kind < LinkKindCount; ++kind)
            if (kLinkKeys[kind] == key && node->view && node->view->handleGlyph[kind]) {
                StepHandleLink(tree, node, kind, 1);
                return true;
            }
    return false;
}
