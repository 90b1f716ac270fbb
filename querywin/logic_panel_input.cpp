// logic_panel_input.cpp: the logic panel's keys (moving about the rows and
// the commands they send to the owner), the mouse (selecting, panning,
// zooming, double clicks) and its timers (the option tips and the start of
// a drag).
#include "querywin/logic_panel.h"

#include "core/abstree.h"
#include "corpus/user_options.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "shell/tip_popups.h"
#include "shell/window_routines.h"

#include <algorithm>

namespace {

// A key's horizontal step when the panel scrolls across.
constexpr int kKeyScrollStep = 4;
// The drag starts only when the mouse stayed this close to the press.
constexpr int kDragSlopSquared = 100;
// Zooming by mouse: a level per this many pixels moved left.
constexpr int kZoomPixelsPerLevel = 5;
constexpr int kTipTextSize = 64;

// The commands of the logic editor (the query window's menu ids).
constexpr int kCmdNegate = 574;
constexpr int kCmdEdit = 577;
constexpr int kCmdEditInWindow = 584;

POINT client_point(LPARAM lparam)
{
    // The words go through short because a captured mouse can lie left of or above the client
    // area: a low word of 0xFFFB must read as -5, not 65531.
    return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

void send_command(LogicPanel* panel, int command)
{
    // Command 0 is MapLogicKeyToCommand's answer for a key without a command, so such keys end
    // here silently.
    if (panel->owner && command)
        SendMessage(panel->owner, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

// The group a row stands for: a closing row stands for the group it closes.
CQUERY* element_of(CQUERY* node)
{
    // In a closing row nextSibling leads to the group it closes, not to a neighbour, so the link
    // must not be followed as a sibling before this test.
    return node && node->IsClosingBracket() ? static_cast<CQUERY*>(node->nextSibling) : node;
}

CQUERY* previous_sibling(const CQUERY* node)
{
    if (!node->parent)
        return nullptr;
    // The parent's children are walked from the first, keeping the one passed last. For a first
    // child nothing was passed and the result is null.
    ABSTREE* previous = nullptr;
    for (ABSTREE* child = node->parent->firstChild; child && child != node; child = child->nextSibling)
        previous = child;
    return static_cast<CQUERY*>(previous);
}

// Ctrl with an arrow: along the tree, the target's subtree kept in view.
void move_in_tree(LogicPanel* panel, UINT key)
{
    CQUERY* element = element_of(panel->currentNode);
    if (!element)
        return;
    const ABSTREE* target = nullptr;
    switch (key) {
        case VK_LEFT: target = element->parent; break;
        case VK_UP: target = previous_sibling(element); break;
        case VK_DOWN: target = element->nextSibling; break;
        case VK_RIGHT:
            // A closing row lies below the group's children, so Right goes from there to the last
            // child, and from the opening row to the first.
            if (panel->currentNode->IsClosingBracket()) {
                target = element->firstChild;
                while (target && target->nextSibling)
                    target = target->nextSibling;
            } else {
                target = element->firstChild;
            }
            break;
        default: break;
    }
    // At the root, at either end of the siblings or on a childless node there is no target. The
    // selection then stays, and the caller still treats the key as used up.
    if (target)
        SelectRow(panel, static_cast<const CQUERY*>(target)->row, true);
}

// The option icon under a client point of the panel, with its leaf.
int option_icon_at(const LogicPanel* panel, POINT point, CQUERY*& leaf)
{
    // The leaf is filled in for a row even when the point is on none of its icons, so callers test
    // the returned icon before they use the leaf.
    leaf = nullptr;
    const int row = PanelRowAt(panel, point.y);
    if (row < 0)
        return -1;
    leaf = panel->rows[row];
    return leaf->HitTestOptionIcon(point.x);
}

void stop_tip(LogicPanel* panel)
{
    // hoverIcon is set when the tip timer is armed, not when the tip appears. The popups are
    // therefore hidden whenever a tip is pending or up, but not on every mouse move over a place
    // without icons.
    KillTimerSafe(panel->hwnd, &panel->tipTimer);
    if (panel->hoverIcon >= 0)
        HideAllPopups();
    panel->hoverIcon = -1;
    panel->hoverNode = nullptr;
}

void end_capture_drag()
{
    // Undoes BeginDragCaptureZone for panning and zooming. DragMode must return to 0, since the
    // hover tips and the start of a node drag both ask for that value.
    if (CursorBeforeDrag)
        SetCursor(CursorBeforeDrag);
    ReleaseCapture();
    DragMode = 0;
    DragCursor = nullptr;
}

} // namespace

// Returns the owner's command for a key, or 0 when it has none. The order of the tests matters:
// Ctrl first, then the keys that work without editable, then the editing keys.
int MapLogicKeyToCommand(UINT key, bool editable, bool shift, bool ctrl)
{
    // With Ctrl down every other key ends here with 0, so Ctrl+A does not fall through to the 571
    // of a plain A.
    if (ctrl) {
        switch (key) {
            case 'C': return 621;
            case 'V': return shift ? 623 : 619;
            case 'X': return 620;
            default: return 0;
        }
    }
    // By the key's character, in either panel.
    switch (key) {
        case VK_OEM_MINUS:
        case VK_SUBTRACT:
        case VK_OEM_3: return kCmdNegate;
        case VK_OEM_PLUS: return 1064;
        default: break;
    }
    if (!editable)
        return 0;
    switch (key) {
        case VK_SPACE: return kCmdEdit;
        case VK_INSERT: return shift ? 575 : 576;
        case VK_DELETE: return shift ? 579 : 578;
        case 'A': return 571;
        case 'O': return 572;
        case 'N': return kCmdNegate;
        case 'P': return 491;
        case 'S': return 580;
        case VK_OEM_2:
        case VK_DIVIDE:
        case VK_OEM_5: return 573;
        default: return 0;
    }
}

// Tries the key in turn as an element move, a Ctrl move, a plain row move and at last a command. A
// key that moved something returns at once, so it is not also sent to the owner. Without a current
// node the moves are skipped.
void HandleLogicPanelKey(LogicPanel* panel, UINT key)
{
    if (panel->owner)
        SendMessage(panel->owner, HidePopupsMessage, 0, 0);
    // Refreshes ShiftKeyState and CtrlKeyState, so it must come before they are read. The 0x8000
    // bit says the key is down.
    ReadShiftCtrlState();
    const bool shift = (ShiftKeyState & 0x8000) != 0;
    const bool ctrl = (CtrlKeyState & 0x8000) != 0;
    if (key == VK_TAB)
        return;
    if (panel->currentNode) {
        const int row = panel->panelCurrentRow;
        const bool across = panel->hScrollMax > 0;
        // Tested ahead of the plain arrows, which would otherwise take the key and move only the
        // selection. With Ctrl held as well, the arrow goes to move_in_tree instead.
        if (shift && !ctrl && (key == VK_UP || key == VK_DOWN)) {
            MovePanelElement(panel, key == VK_DOWN);
            return;
        }
        // Keys not listed here go on: Ctrl+Home acts like Home below, and Ctrl+C reaches the
        // command mapping.
        if (ctrl) {
            switch (key) {
                case VK_PRIOR: ZoomLogicPanel(panel, PanelZoomOut); return;
                case VK_NEXT: ZoomLogicPanel(panel, PanelZoomIn); return;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: move_in_tree(panel, key); return;
                default: break;
            }
        }
        switch (key) {
            // Left first scrolls back to the left edge and only then steps a row up. From a scroll
            // of 6 the presses give 2, then 0 by ScrollPanelTo's clamp, and the next one changes
            // the row.
            case VK_LEFT:
                if (across && panel->panelScrollX > 0)
                    ScrollPanelTo(panel, panel->panelScrollX - kKeyScrollStep, panel->panelScrollY);
                else
                    SelectRow(panel, row - 1, false);
                return;
            case VK_RIGHT:
                if (across && panel->panelScrollX < panel->hScrollMax)
                    ScrollPanelTo(panel, panel->panelScrollX + kKeyScrollStep, panel->panelScrollY);
                else
                    SelectRow(panel, row + 1, false);
                return;
            case VK_UP: SelectRow(panel, row - 1, false); return;
            case VK_DOWN: SelectRow(panel, row + 1, false); return;
            // A page keeps one row in common with the last: with 10 rows in view, Page Up from row
            // 12 selects row 3. SelectRow clamps a target beyond either end.
            case VK_PRIOR: SelectRow(panel, row - panel->panelRowsInView + 1, false); return;
            case VK_NEXT: SelectRow(panel, row + panel->panelRowsInView - 1, false); return;
            case VK_HOME:
                // Scrolled to the left edge first; SelectRow may then move across again if the
                // row's box needs it.
                ScrollPanelTo(panel, 0, panel->panelScrollY);
                SelectRow(panel, 0, false);
                return;
            case VK_END:
                ScrollPanelTo(panel, 0, panel->panelScrollY);
                SelectRow(panel, panel->panelRowCount - 1, false);
                return;
            default: break;
        }
    }
    // Both panels map as the editor: the owner applies the command to its
    // current element.
    send_command(panel, MapLogicKeyToCommand(key, true, shift, ctrl));
}

void HandleLogicPanelMouse(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam)
{
    const POINT point = client_point(lparam);
    switch (message) {
        case WM_MOUSEMOVE:
            // The new position is worked out from the press, not from the last move, so clamping
            // at an edge adds up no error. Pressed at x 100 with scroll 40, a mouse at 70 gives 40
            // + 100 - 70 = 70.
            if (DragMode == PanelPanMode && GetCapture() == panel->hwnd) {
                ScrollPanelTo(panel, panel->panScroll.x + panel->panStart.x - point.x,
                              panel->panScroll.y + panel->panStart.y - point.y);
            } else if (DragMode == PanelZoomMode && GetCapture() == panel->hwnd) {
                // The division drops the remainder, so less than 5 pixels either way changes
                // nothing. From level 2, 17 pixels to the left ask for level 2 + 3 = 5, which
                // SetPanelZoomLevel clamps to its range.
                SetPanelZoomLevel(panel,
                                  panel->pressZoom + (panel->panStart.x - point.x) / kZoomPixelsPerLevel);
            } else if (DragMode == QueryDragMode) {
                PanelDragMouse(panel, message, wparam, lparam);
            } else if (DragMode == 0 && panel->mode == 1 && (DisplayOptions & 16)) {
                CQUERY* leaf = nullptr;
                const int icon = option_icon_at(panel, point, leaf);
                if (icon < 0) {
                    stop_tip(panel);
                } else if (icon != panel->hoverIcon || leaf != panel->hoverNode) {
                    // The leaf is compared as well as the icon, because the same icon number
                    // occurs on other rows. Setting the timer again under the same id restarts the
                    // delay, while a mouse resting on one icon changes nothing.
                    if (panel->hoverIcon >= 0)
                        HideAllPopups();
                    panel->hoverIcon = icon;
                    panel->hoverNode = leaf;
                    panel->tipTimer = SetTimer(panel->hwnd, PanelTipTimer, PanelTipDelay, nullptr);
                }
            }
            return;
        case WM_LBUTTONDOWN: {
            SetFocus(panel->hwnd);
            stop_tip(panel);
            ReadShiftCtrlState();
            const bool ctrl = (CtrlKeyState & 0x8000) != 0;
            const int row = PanelRowAt(panel, point.y);
            // Selected before a drag can begin, because panel_begin drags the panel's current
            // node.
            if (row >= 0)
                SelectRow(panel, row, false);
            CQUERY* node = row >= 0 ? panel->rows[row] : nullptr;
            if (node && panel->mode == 0 && !ctrl && node->HitTestNode(point.x, point.y) == 1) {
                // The press is kept in screen coordinates, since the timer compares it with
                // GetCursorPos. The drag itself waits for the timer, so a short click only
                // selects.
                POINT screen = point;
                ClientToScreen(panel->hwnd, &screen);
                panel->pressX = screen.x;
                panel->pressY = screen.y;
                panel->dragTimer = SetTimer(panel->hwnd, PanelDragTimer, PanelDragDelay, nullptr);
                return;
            }
            // Scroll, zoom and starting point are noted before the capture begins, as the mouse
            // moves reckon from them. Without Ctrl, a panel that has nothing to scroll starts no
            // drag.
            if (ctrl || panel->vScrollMax > 0 || panel->hScrollMax > 0) {
                panel->panStart = point;
                panel->panScroll = POINT{panel->panelScrollX, panel->panelScrollY};
                panel->pressZoom = panel->zoomLevel;
                BeginDragCaptureZone(panel->hwnd, ctrl ? PanelZoomMode : PanelPanMode, point.x, point.y);
            }
            return;
        }
        case WM_LBUTTONUP:
            if ((DragMode == PanelPanMode || DragMode == PanelZoomMode) && GetCapture() == panel->hwnd) {
                end_capture_drag();
                return;
            }
            KillTimerSafe(panel->hwnd, &panel->dragTimer); // a plain click
            if (DragMode == QueryDragMode)
                PanelDragMouse(panel, message, wparam, lparam);
            return;
        case WM_LBUTTONDBLCLK: {
            if (panel->mode != 0)
                return;
            const int row = PanelRowAt(panel, point.y);
            if (row < 0)
                return;
            ReadShiftCtrlState();
            const bool ctrl = (CtrlKeyState & 0x8000) != 0;
            const int hit = panel->rows[row]->HitTestNode(point.x, point.y);
            // Ctrl matters only for a hit of 2; a hit of 3 sends kCmdEditInWindow either way.
            if (hit == 2)
                send_command(panel, ctrl ? kCmdEditInWindow : kCmdEdit);
            else if (hit == 3)
                send_command(panel, kCmdEditInWindow);
            return;
        }
        case DragOverMessage: {
            // A drag passes over: its drop goes to the row under the mouse.
            const int row = PanelRowAt(panel, point.y);
            // Off the rows, the row selected last stays current, and AcceptPanelDrop takes its
            // place from the current node.
            if (row >= 0)
                SelectRow(panel, row, false);
            return;
        }
        default: return;
    }
}

void HandleLogicPanelTimer(LogicPanel* panel, UINT_PTR timer)
{
    POINT mouse{};
    GetCursorPos(&mouse);
    if (timer == PanelTipTimer) {
        // A window timer repeats until it is killed, so both timers are stopped on their first
        // tick.
        KillTimerSafe(panel->hwnd, &panel->tipTimer);
        POINT point = mouse;
        ScreenToClient(panel->hwnd, &point);
        CQUERY* leaf = nullptr;
        const int icon = option_icon_at(panel, point, leaf);
        // The mouse may have left the icon, or the rows may have scrolled under it, since the
        // timer was set. The tip shows only if the same icon of the same leaf is still there.
        if (icon < 0 || icon != panel->hoverIcon || leaf != panel->hoverNode) {
            stop_tip(panel);
            return;
        }
        char text[kTipTextSize] = {};
        if (LoadString(nullptr, PanelTipStringFirst + static_cast<UINT>(icon), text, kTipTextSize) <= 0)
            return;
        ShowTipWindow(panel->hwnd, text, leaf->IsOptionIconOn(icon), false, point.x, point.y);
        return;
    }
    if (timer == PanelDragTimer) {
        KillTimerSafe(panel->hwnd, &panel->dragTimer);
        RECT client{};
        GetClientRect(panel->hwnd, &client);
        POINT point = mouse;
        ScreenToClient(panel->hwnd, &point);
        // Squared distances avoid a root: a move of (6, 7) gives 85 and starts the drag, (6, 8)
        // gives 100 and does not. The mouse must also still be inside the client area.
        const int dx = mouse.x - panel->pressX, dy = mouse.y - panel->pressY;
        if (PtInRect(&client, point) && dx * dx + dy * dy < kDragSlopSquared)
            BeginPanelDrag(panel);
    }
}
