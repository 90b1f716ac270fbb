// logic_panel_drag.cpp: the logic panels' side of query drags: a held press
// on a node's icon starts a drag of the node, a drop on the left panel
// inserts a copy at the row under the mouse, a moved node leaves its old
// place once the drop is over (whether a target took it or not), and
// Shift+Up/Down move the current element among its neighbours as a drop of
// the panel on itself.
#include "querywin/logic_panel_drag.h"

#include "corpus/user_options.h"
#include "query/cquery.h"
#include "querywin/logic_panel.h"
#include "querywin/query_drag.h"
#include "querywin/query_window.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"

#include <string>

namespace {

constexpr WPARAM kInsertNode = 2;
constexpr WPARAM kInsertAfterGroup = 3;
constexpr WPARAM kRemoveNode = 4;
constexpr WPARAM kDragMarkChanged = 5;
constexpr WPARAM kDropAccepted = 99;
constexpr WPARAM kDropSource = 100;
constexpr WPARAM kDropPlace = 101;
constexpr std::size_t kDragLabelLength = 40;
constexpr int kKeepViewOptions = 8;

CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

// A closing row stands for the group it closes.
CQUERY* node_of_row(CQUERY* node)
{
    if (node && node->IsClosingBracket() && node->nextSibling)
        return Q(node->nextSibling);
    return node;
}

bool lies_in(const ABSTREE* node, const ABSTREE* branch)
{
    for (; node; node = node->parent)
        if (node == branch)
            return true;
    return false;
}

bool ctrl_down()
{
    ReadShiftCtrlState();
    return (CtrlKeyState & 0x8000) != 0;
}

void panel_begin(LogicPanel* panel)
{
    CQUERY* node = node_of_row(panel->currentNode);
    if (!node || DragMode != 0)
        return;
    CQUERY* image = MakeDragCopy(panel, node);
    if (!image)
        return;
    QueryDrag* drag = NewQueryDrag();
    if (!drag) {
        CQUERY::Delete(image);
        return;
    }
    panel->dragNode = node;
    panel->dragRow = panel->panelCurrentRow;
    if (panel->mode == 0 && !ctrl_down())
        MarkDragNode(panel, true, true);
    if (panel->attachKind == PanelOfQueryWindow && (DisplayOptions & kKeepViewOptions)) {
        if (QueryWindowState* state = QueryWindowStateOf(panel->owner)) {
            SavedViewOptions = static_cast<const ViewOptions&>(*state);
            UnitToShowFirst = state->currentUnit;
        }
    }
    POINT mouse{};
    GetCursorPos(&mouse);
    ScreenToClient(panel->hwnd, &mouse);
    // The target takes a copy of the node with its whole branch; the image
    // is the node alone.
    BeginQueryDrag(drag, panel->hwnd, panel->confined ? DragConfined : 0, image, node, mouse.x, mouse.y);
    DragMode = QueryDragMode;
}

void panel_mouse(LogicPanel* panel, UINT message, WPARAM, LPARAM lparam)
{
    const int x = static_cast<short>(LOWORD(lparam));
    const int y = static_cast<short>(HIWORD(lparam));
    if (message == WM_MOUSEMOVE) {
        MoveQueryDrag(x, y);
        return;
    }
    if (message != WM_LBUTTONUP)
        return;
    DropQueryDrag(x, y);
    DeleteQueryDrag(CurrentQueryDrag);
    DragMode = 0;
    // A moved node leaves its place whether a target took it or not.
    if (panel->dragNode)
        FinishMove(panel);
    SendMessage(panel->hwnd, NotifyOwnerMessage, PanelShowAndRepaint, 0);
}

void panel_move_element(LogicPanel* panel, bool down) { MoveElement(panel, down); }

LRESULT panel_message(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP: HandleDragModifierKey(message, static_cast<int>(wparam)); return 0;
        case DropMessage:
            if (wparam == kDropPlace || wparam == kDropSource)
                return panel->mode == 0 ? 1 : 0;
            if (wparam >= kDropAccepted)
                return 0;
            return AcceptPanelDrop(panel, static_cast<int>(wparam), reinterpret_cast<CQUERY*>(lparam));
        case DragCopyStateMessage:
            if (panel->mode == 0 && panel->dragNode)
                MarkDragNode(panel, wparam == 0, true);
            return 0;
        case PanelEditMessage: FinishMove(panel); return 0;
        case DragRedrawMessage: RedrawDragImage(); return 0;
        default: return 0;
    }
}

} // namespace

CQUERY* MakeDragCopy(LogicPanel*, CQUERY* node)
{
    if (!node)
        return nullptr;
    auto* copy = new CQUERY;
    if (!copy)
        return nullptr;
    copy->Init();
    copy->CopyFrom(node);
    // The node alone: the copied links would share the node's branch.
    copy->parent = copy->firstChild = copy->nextSibling = nullptr;
    copy->childCount = 0;
    std::string text;
    if (node->firstChild) {
        char buffer[kDragLabelLength * 4 + 16] = {};
        ExpressionBuffer = buffer;
        ExpressionBufferSize = sizeof buffer;
        ExpressionLengthLimit = kDragLabelLength;
        node->AppendExpressionText(1);
        ExpressionBuffer = nullptr;
        ExpressionBufferSize = 0;
        text = buffer;
    }
    copy->SetDiagramLabel(node->rect, text.empty() ? nullptr : text.c_str());
    return copy;
}

void MarkDragNode(LogicPanel* panel, bool moving, bool repaint)
{
    CQUERY* node = node_of_row(panel->dragNode);
    if (!node || !node->parent || node->parent->childCount < 2)
        return;
    if (moving)
        node->flags |= PropMarked;
    else
        node->flags &= ~PropMarked;
    if (repaint && node->row >= 0)
        RepaintPanelRow(panel, node->row);
    if (panel->owner)
        SendMessage(panel->owner, PanelEditMessage, kDragMarkChanged, 0);
}

int AcceptPanelDrop(LogicPanel* panel, int kind, CQUERY* payload)
{
    if (panel->mode != 0)
        return 0;
    CQUERY* current = node_of_row(panel->currentNode);
    if (panel->dragNode && lies_in(current, panel->dragNode)) {
        // Onto itself or into its own branch: nothing moves.
        panel->dragNode->flags &= ~PropMarked;
        return 0;
    }
    if (kind != DragKindQuery)
        return 1;
    if (!payload)
        return 0;
    CQUERY* clone = payload->Clone(0);
    if (!clone)
        return 0;
    CQUERY::ResetLabels(clone, false, true);
    clone->flags &= ~(PropMarked | PropCurrent);
    ABSTREE::ForEach(clone, CQUERY::FreeThumbnail);
    const bool afterGroup = panel->currentNode && panel->currentNode->IsClosingBracket();
    if (panel->owner)
        SendMessage(panel->owner, PanelEditMessage, afterGroup ? kInsertAfterGroup : kInsertNode,
                    reinterpret_cast<LPARAM>(clone));
    for (ABSTREE* n = panel->query; n; n = ABSTREE::NextPreorder(n))
        Q(n)->flags &= ~PropCurrent;
    if (panel->currentNode)
        panel->currentNode->flags &= ~PropCurrent;
    clone->flags |= PropCurrent;
    panel->currentNode = clone;
    if (!FinishMove(panel) && panel->owner)
        SendMessage(panel->owner, PanelQueryChangedMessage, 0, 0);
    return 1;
}

int FinishMove(LogicPanel* panel)
{
    CQUERY* node = node_of_row(panel->dragNode);
    panel->dragNode = nullptr;
    if (!node || !(node->flags & PropMarked))
        return 0;
    node->flags &= ~PropMarked;
    if (panel->owner)
        SendMessage(panel->owner, PanelEditMessage, kRemoveNode, reinterpret_cast<LPARAM>(node));
    if (lies_in(panel->currentNode, node)) {
        CQUERY* next = node->nextSibling ? Q(node->nextSibling) : Q(node->parent);
        if (panel->currentNode)
            panel->currentNode->flags &= ~PropCurrent;
        panel->currentNode = next;
        if (next)
            next->flags |= PropCurrent;
    }
    if (panel->owner)
        SendMessage(panel->owner, PanelQueryChangedMessage, 0, 0);
    return 1;
}

void MoveElement(LogicPanel* panel, bool down)
{
    CQUERY* node = node_of_row(panel->currentNode);
    if (panel->mode != 0 || !node)
        return;
    const bool ctrl = ctrl_down();
    int enter = 0;
    auto* neighbour = Q(ABSTREE::StepNeighbour(node, down ? 1 : 0, ctrl ? 0 : 1, &enter));
    if (!neighbour)
        return;
    int target = neighbour->row;
    // Past a group (not into it, not its own parent): after its closing row.
    if (neighbour->firstChild && neighbour != node->parent && !(ctrl && enter))
        target = Q(ABSTREE::LastDescendant(neighbour))->row + 1;
    if (target < 0 || target >= panel->panelRowCount)
        return;
    panel->dragNode = node;
    SelectRow(panel, target, false);
    MarkDragNode(panel, true, false);
    // The node itself is dropped: its copy keeps the whole branch.
    SendMessage(panel->hwnd, DropMessage, DragKindQuery, reinterpret_cast<LPARAM>(node));
}

void InstallLogicPanelDrags()
{
    PanelDragHooks hooks;
    hooks.begin = panel_begin;
    hooks.moveElement = panel_move_element;
    hooks.mouse = panel_mouse;
    hooks.message = panel_message;
    SetPanelDragHooks(hooks);
}
