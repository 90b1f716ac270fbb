// rows_input.cpp: the keys and the mouse of a query window and its rows
// view. Drags of the splitters draw an XOR line while the button is held and
// apply the new size once, when it is released.
#include "querywin/rows_input.h"

#include "corpus/grammar_terms.h"
#include "corpus/label_text.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "platform/caret.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/mdi.h"
#include "platform/menu_loop.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/win_messages.h"
#include "query/cquery.h"
#include "querywin/line_layout.h"
#include "querywin/location_caret.h"
#include "querywin/match_set.h"
#include "querywin/query_commands.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/query_window_menus.h"
#include "querywin/result_rows.h"
#include "querywin/rows_navigation.h"
#include "querywin/speech_playback.h"
#include "querywin/speech_window.h"
#include "querywin/unit_selection.h"
#include "querywin/view_commands.h"
#include "shell/button_bar.h"
#include "shell/frame_window.h"
#include "shell/internal_clipboard.h"
#include "shell/menu_operations.h"
#include "shell/tip_popups.h"
#include "shell/view_resources.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Client x ranges on the location bar. A click from 5 to 175 places the caret; the other two
// ranges are tested by window_double_click.
constexpr int kLocationFieldEnd = 175;
constexpr int kUnitTotalStart = 177;
constexpr int kUnitTotalEnd = 254;
constexpr int kMatchTotalStart = 256;
constexpr int kMatchTotalEnd = 332;
constexpr int kCaptionRowHeight = 22;
// A drag of the logic area's edge released nearer than this to the bottom of the window closes the
// area.
constexpr int kCloseLogicMargin = 10;
constexpr UINT kTipDelay = 1000;
constexpr UINT kTagTipDelay = 300;
// The display option bit that asks for tips over the tags of the rows.
constexpr int kTagTipsOption = 32;
constexpr int kLocationTipFirst = 30;
constexpr int kLocationTipEnds[] = {26, 53, 86, 176, 243, 322};

// Where the drag line was last drawn: an x for the two vertical lines, a y for the horizontal one.
// It may change only between an erasing and a drawing stroke, since erasing repeats the stroke at
// this place.
int drag_line = 0;
// The point of the previous mouse message. Both mouse handlers store it as their last step, so a
// drag scrolls by the distance moved since then.
POINT last_point{0, 0};

// Tests the high bit, which means the key is down. The state is a stored copy, which is why each
// input handler calls ReadShiftCtrlState before anything else.
bool ctrl_down() { return (CtrlKeyState & 0x8000) != 0; }
bool shift_down() { return (ShiftKeyState & 0x8000) != 0; }

// Posted and not sent, so the command runs after the current handler has returned and cannot
// change the window under it.
void post_command(QueryWindowState* state, int id, LPARAM lparam = 0)
{
    PostMessage(state->hwnd, WM_COMMAND, static_cast<WPARAM>(id), lparam);
}

// Sent along with a command so that it acts on the unit current at the key press or click, even if
// the current row moves before the message arrives.
LPARAM current_unit(const QueryWindowState* state) { return static_cast<LPARAM>(state->currentUnit); }

// ---- XOR lines ----
void xor_line(HWND window, int x0, int y0, int x1, int y1)
{
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // A white pen: XOR with it inverts what lies under the line, and a
    // second stroke puts it back.
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    const int rop = SetROP2(dc, R2_XORPEN);
    // Keeps the gaps of the dotted pen untouched instead of filling them with the background
    // colour.
    const int mode = SetBkMode(dc, TRANSPARENT);
    // If the pen could not be created, the stock white pen still inverts the line. The old pen is
    // selected back before deletion, and the stock pen is not deleted.
    HGDIOBJ old = SelectObject(dc, pen ? pen : GetStockObject(WHITE_PEN));
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    SetBkMode(dc, mode);
    SetROP2(dc, rop);
    if (pen)
        DeleteObject(pen);
    ReleaseDC(window, dc);
}

// The line of the current drag at drag_line: over the rows (zone 12), across
// the window (13) or down the logic area (14).
void draw_drag_line(QueryWindowState* state)
{
    // Works as a toggle: the first call at a position shows the line, the second removes it. It
    // chooses window and direction by DragMode, so nothing is drawn once the drag has been ended.
    switch (DragMode) {
        case ParseUnitDrag: xor_line(state->rowsView, drag_line, 0, drag_line, state->viewHeight); break;
        case LogicHeightDrag: xor_line(state->hwnd, 0, drag_line, state->clientWidth, drag_line); break;
        case PanelSplitDrag:
            xor_line(state->hwnd, drag_line, state->logicArea.top, drag_line, state->clientHeight);
            break;
        default: break;
    }
}

void begin_line_drag(QueryWindowState* state, HWND window, int zone, int position, int cursor)
{
    // The capture comes first because draw_drag_line needs the drag zone to be set; the first
    // stroke then shows the line at its starting position.
    BeginDragCapture(window, zone, LoadCursor(AppInstance, MAKEINTRESOURCE(cursor)), nullptr);
    drag_line = position;
    draw_drag_line(state);
}

// Clears the whole drag state. Callers that still have a line on screen must erase it beforehand,
// because the erasing stroke depends on DragMode.
void end_drag()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    DragMode = 0;
    DragCursor = nullptr;
    DragCursors[0] = DragCursors[1] = nullptr;
    ReleaseCapture();
}

bool in_rect(const RECT& r, POINT p)
{
    // Right and bottom edges are outside, as usual for a RECT, so adjoining areas do not both
    // claim a point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool on_parse_unit_edge(const QueryWindowState* state, POINT p)
{
    // The grip runs from the column's right edge to the text but is at least 4 pixels wide: with
    // the edge at 140 and the text at 141 it covers 140 to 143. A hidden column has no grip.
    const int edge = state->parseUnitX + state->parseUnitWidth;
    return state->showParseUnit && p.x >= edge && p.x < std::max(state->textX, edge + 4);
}

int location_end_piece_x(const QueryWindowState* state)
{
    // The end piece sits at the right of the window, but in a narrow window it stops where the
    // bar's own bitmap ends instead of sliding over it.
    return std::max(SharedBitmaps[CaptionBarBitmap].width,
                    state->clientWidth - SharedBitmaps[CaptionEndBitmap].width);
}

// ---- the mouse of the rows view ----
void rows_left_down(QueryWindowState* state, HWND view, POINT p, bool fromView)
{
    // A press does one of two things: on the column's edge it starts a width drag and leaves the
    // current row alone; elsewhere it selects the row and may start a scrolling drag.
    SetFocus(state->rowsView);
    HideLocationCaret();
    if (on_parse_unit_edge(state, p)) {
        BringWindowToTop(state->hwnd);
        // Pending painting is finished before the line appears. A repaint between two strokes
        // would make the second one draw a line instead of removing it.
        UpdateWindow(state->hwnd);
        begin_line_drag(state, view, ParseUnitDrag, state->parseUnitX + state->parseUnitWidth + 2, 110);
        return;
    }
    const std::int32_t before = state->currentRow;
    GoToRow(RowAtY(p.y));
    // With no scroll range in either direction there is nothing to drag, unless Ctrl is held.
    if (!ctrl_down() && state->vscrollMax == 0 && state->hscrollMax == 0)
        return;
    if (!fromView) {
        // A press passed on from another window gets its own zone, for which rows_drag_move does
        // nothing; the release still ends it.
        BeginDragCaptureZone(view, RowsDragOutside, p.x, p.y);
    } else if (p.x < state->textX) {
        // Left of the text, a drag begins only if the press moved to another row. Pressing the row
        // that is already current starts none.
        if (state->currentRow != before)
            BeginDragCaptureZone(view, RowsDragLabels, p.x, p.y);
    } else {
        BeginDragCaptureZone(view, RowsDragText, p.x, p.y);
    }
}

void rows_drag_move(QueryWindowState* state, POINT p)
{
    switch (DragMode) {
        // Over the labels only the vertical movement counts; over the text the rows follow the
        // mouse both ways.
        case RowsDragLabels: ScrollRowsBy(0, p.y - last_point.y); break;
        case RowsDragText: ScrollRowsBy(p.x - last_point.x, p.y - last_point.y); break;
        case ParseUnitDrag:
            draw_drag_line(state);
            drag_line = p.x;
            draw_drag_line(state);
            break;
        default: break;
    }
}

void rows_left_up(QueryWindowState* state, POINT p)
{
    // Scrolling drags have already taken effect while moving, so the release just ends them. The
    // range test depends on the numeric order of the drag zones.
    if (DragMode >= RowsDragText && DragMode <= RowsDragOutside) {
        end_drag();
        return;
    }
    if (DragMode != ParseUnitDrag)
        return;
    // Erase first: end_drag clears DragMode, after which the line could no longer be removed.
    draw_drag_line(state);
    end_drag();
    // The 2 undoes the offset given at the start of the drag. With the column at 40 and 100 wide
    // the line starts at 142, and a release at 142 gives 100 again. A negative width hides the
    // column.
    const int width = p.x - state->parseUnitX - 2;
    if (width < 0) {
        SetShowParseUnit(false);
        return;
    }
    // At least 100 pixels must remain to the right of the column. A wider request keeps the old
    // width, but the column is still shown.
    if (width <= state->viewWidth - state->parseUnitX - 100 && width != state->parseUnitWidth)
        state->parseUnitWidth = width;
    SetShowParseUnit(true);
}

void rows_right_down(QueryWindowState* state, POINT p)
{
    if (DragMode)
        return;
    if (GetActiveMdiChild() != state->hwnd)
        ActivateMdiChild(state->hwnd);
    SetFocus(state->rowsView);
    HideLocationCaret();
    // Taken before GoToRow, so u0 is the unit current until now and u1 the one clicked. With Shift
    // or Ctrl the selection call receives both; a plain click passes the clicked unit twice.
    const SentencePosition u0 = state->currentUnit;
    GoToRow(RowAtY(p.y));
    const SentencePosition u1 = state->currentUnit;
    // Below the last painted row there is no unit to select and no menu to show.
    if (!state->matchSet || p.y >= state->paintedBottom)
        return;
    if (p.x >= state->parseUnitX) {
        POINT screen = p;
        ClientToScreen(state->rowsView, &screen);
        ShowRowsPopupMenu(screen.x, screen.y);
        return;
    }
    // The combination is tested first, since each of the single-key tests below would also accept
    // it.
    if (ctrl_down() && shift_down())
        SelectUnitIntoSelection(u1, u0, SelectRemove);
    else if (shift_down())
        SelectUnitIntoSelection(u1, u0, SelectAdd);
    else if (ctrl_down())
        SelectUnitIntoSelection(u1, u0, SelectToggle);
    else
        SelectUnitIntoSelection(u1, u1, SelectToggle);
}

// ---- the mouse of the query window ----
void window_left_down(QueryWindowState* state, POINT p)
{
    const RECT& bar = state->locationBar;
    // A click in the field goes to the caret and returns, so it can start neither a drag nor a
    // search for a grip.
    if (p.y > bar.top + 2 && p.y < bar.bottom - 2 && p.x >= 5 && p.x <= kLocationFieldEnd &&
        state->matchSet) {
        SetFocus(state->rowsView);
        SetLocationCaret(LocationCaretFromX(p.x));
        if (state->rowsViewFocused)
            ShowCaret(state->hwnd);
        return;
    }
    if (!DragMode) {
        // Two places start a height drag: the band itself and the end piece of the location bar.
        // The panel split needs an open logic area; the reveal spot counts only while one panel is
        // showing.
        const bool onBand = in_rect(state->logicBand, p) ||
                            (p.y >= bar.top && p.y < bar.bottom && p.x >= location_end_piece_x(state));
        const bool onSplit =
            state->logicHeight &&
            (in_rect(state->splitter, p) || (!state->bothPanels && in_rect(state->revealWindowSpot, p)));
        if (onBand || onSplit) {
            BringWindowToTop(state->hwnd);
            UpdateWindow(state->hwnd);
            HideQueryWindowTips();
            if (onBand) {
                // Remembered so that the release can tell whether the height changed, and so that
                // closing the area leaves the earlier height in logicHeightSaved.
                state->logicHeightSaved = state->logicHeightWanted;
                begin_line_drag(state, state->hwnd, LogicHeightDrag, p.y, 113);
            } else {
                begin_line_drag(state, state->hwnd, PanelSplitDrag, p.x, 110);
            }
            return;
        }
    }
}

void toolbar_press(QueryWindowState* state, POINT p, bool left)
{
    if (!state->toolbar || !state->logicHeight)
        return;
    if (p.y < state->logicArea.top || p.y >= state->logicArea.top + kCaptionRowHeight)
        return;
    // The button bar turns the x into a command number; zero or less means that no button was hit.
    // The command is sent, so it has finished when this returns.
    const int command = ButtonBar::Click(state->toolbar, p.x, left);
    if (command > 0)
        SendMessage(state->hwnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void window_left_up(QueryWindowState* state)
{
    const int zone = DragMode;
    if (zone != LogicHeightDrag && zone != PanelSplitDrag)
        return;
    draw_drag_line(state);
    end_drag();
    // Taken from the line as last drawn, not from the release point. In a window 500 high, a line
    // at 398 gives position 400 and a height of 100, subject to the cap; a line at 489 gives 491,
    // past 490, and closes the area.
    const int position = drag_line + 2;
    if (zone == PanelSplitDrag) {
        SetSplitFromX(position);
        return;
    }
    if (position > state->clientHeight - kCloseLogicMargin) {
        state->logicHeightWanted = 0;
        HWND focus = GetFocus();
        // A panel about to be closed must not keep the focus, or keys would go to a window that
        // cannot be seen.
        if (focus && (focus == state->logicPanels[0] || focus == state->logicPanels[1]))
            SetFocus(state->rowsView);
    } else {
        state->logicHeightWanted = std::min(state->clientHeight - position, MaxDraggedLogicHeight);
    }
    if (state->logicHeightWanted != state->logicHeightSaved) {
        LayoutQueryWindow();
        UpdateLogicMenu(state);
        InvalidateRect(state->hwnd, nullptr, TRUE);
        // Zero is not stored, so the saved height after closing is still the one from before the
        // drag.
        if (state->logicHeightWanted)
            state->logicHeightSaved = state->logicHeightWanted;
    }
}

void window_double_click(QueryWindowState* state, POINT p)
{
    if (p.y < state->locationBar.top || p.y >= state->locationBar.bottom || p.x <= kUnitTotalStart)
        return;
    if (p.x < kUnitTotalEnd) {
        post_command(state, state->concordance == ConcordanceWrap ? 772 : 776);
    } else if (p.x >= kMatchTotalStart && p.x <= kMatchTotalEnd && state->focusGroupCount) {
        const int c = state->concordance;
        // From off or wrap the command is 774. Otherwise the remainder chooses among three: mode
        // numbers with remainder 1, 2 and 0 post 774, 775 and 773.
        post_command(state, c == ConcordanceOff || c == ConcordanceWrap ? 774 : 773 + c % 3);
    }
}

} // namespace

int DragLinePosition() { return drag_line; }

void HandleResultsViewInput(int key)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    ReadShiftCtrlState();
    const bool ctrl = ctrl_down();
    const bool shift = shift_down();
    // A position of zero or more means the caret is in the location field. It decides whether the
    // arrows, Insert and the remaining keys go to the field or to the rows.
    const bool caret = state->caretPosition >= 0;
    switch (key) {
        case VK_RETURN:
            if (!caret) {
                SetLocationCaret(0);
                // Checked again because the call before it may have left the position negative,
                // and then there is no caret to show.
                if (state->caretPosition >= 0 && state->rowsViewFocused)
                    ShowCaret(state->hwnd);
            } else {
                HideLocationCaret();
            }
            return;
        case VK_SPACE:
            if (ctrl && shift)
                post_command(state, 559, current_unit(state));
            else if (ctrl)
                post_command(state, 560, current_unit(state));
            else if (shift)
                EnsureCurrentRowVisible();
            else
                post_command(state, 561, current_unit(state));
            return;
        case VK_PRIOR:
            if (ctrl)
                SetScaleClamped(state->scale + 1);
            else if (shift)
                post_command(state, 728);
            else
                GoToRow(state->currentRow - std::max(state->rowsInView, 1));
            return;
        case VK_NEXT:
            if (ctrl)
                SetScaleClamped(state->scale - 1);
            else if (shift)
                post_command(state, 729);
            else
                GoToRow(state->currentRow + std::max(state->rowsInView, 1));
            return;
        case VK_HOME:
            if (shift)
                post_command(state, 727);
            else
                GoToRow(0);
            return;
        case VK_END:
            if (shift)
                post_command(state, 730);
            else
                GoToRow(static_cast<std::int32_t>(state->rowCount) - 1);
            return;
        case VK_UP: GoToRow(state->currentRow - 1); return;
        case VK_DOWN: GoToRow(state->currentRow + 1); return;
        case VK_LEFT:
        case VK_RIGHT:
            if (caret && !ctrl) {
                const std::int32_t step = key == VK_LEFT ? -1 : 1;
                // Held at 0, because a negative position means no caret: Left at the first place
                // stays there instead of leaving the field.
                SetLocationCaret(std::max(state->caretPosition + step, 0));
            } else {
                // The sign matches that of a mouse drag to the right, so Left passes a positive
                // distance and brings earlier text into view.
                ScrollRowsBy(key == VK_LEFT ? state->unitWidth : -state->unitWidth, 0);
            }
            return;
        case VK_INSERT:
            if (caret && !ctrl)
                LocationFieldKey(VK_INSERT);
            else
                post_command(state, 770);
            return;
        case VK_APPS: {
            POINT cursor{0, 0};
            // Cursor and window rectangle are both in screen coordinates, as the popup menu
            // expects; with the cursor elsewhere the key does nothing.
            GetCursorPos(&cursor);
            RECT rows{};
            GetWindowRect(state->rowsView, &rows);
            if (cursor.x >= rows.left && cursor.x < rows.right && cursor.y >= rows.top &&
                cursor.y < rows.bottom)
                ShowRowsPopupMenu(cursor.x, cursor.y);
            return;
        }
        default: break;
    }
    // Ctrl combinations end here whether or not they are known, so none of them reaches the
    // location field as typed text.
    if (ctrl) {
        switch (key) {
            case 'A': post_command(state, 753); return;
            case 'C': CopyQueryToClipboard(state); return;
            case 'K': post_command(state, shift ? 736 : 737); return;
            case 'V':
                if (CQUERY* held = ClipboardQuery)
                    AcceptQueryFromClipboard(state, held);
                return;
            default: return;
        }
    }
    if (caret)
        LocationFieldKey(key);
}

void HandleResultsViewMouse(HWND view, UINT message, WPARAM keys, POINT point)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    ReadShiftCtrlState();
    const bool fromView = view == state->rowsView;
    switch (message) {
        case WM_LBUTTONDOWN:
            // A button press during a drag is treated as movement and does not start a second
            // drag.
            if (DragMode)
                rows_drag_move(state, point);
            else
                rows_left_down(state, state->rowsView, point, fromView);
            break;
        case WM_MOUSEMOVE:
            if (keys & MK_LBUTTON) {
                rows_drag_move(state, point);
            } else if (fromView && (DisplayOptions & TooltipsOption)) {
                // Tags first when the tag tips are asked for, else (or when
                // no tag is under the point) the recording's state.
                if (!((DisplayOptions & kTagTipsOption) && ShowTagTip(point.x, point.y)))
                    ShowSoundTip(point.x, point.y);
            }
            break;
        case WM_LBUTTONUP: rows_left_up(state, point); break;
        case WM_LBUTTONDBLCLK: post_command(state, 561, current_unit(state)); break;
        case WM_RBUTTONDOWN: rows_right_down(state, point); break;
        case WM_RBUTTONDBLCLK:
            // This command goes to the frame, unlike the one for the left button, which goes to
            // the query window itself.
            if (point.x >= state->textX && FrameWindow)
                PostMessage(FrameWindow, WM_COMMAND, 560, current_unit(state));
            break;
        default: break;
    }
    last_point = point;
}

bool SetResultsViewCursor()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || state->isMinimized)
        return false;
    // During a drag its cursor stays, wherever the pointer is. Otherwise false tells the caller
    // that no cursor was set here.
    if (DragMode)
        return RestoreDragCursor() != 0;
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(state->rowsView, &p);
    if (on_parse_unit_edge(state, p)) {
        SetCursor(LoadCursor(AppInstance, MAKEINTRESOURCE(110)));
        return true;
    }
    return false;
}

void HandleQueryWindowMouse(HWND window, UINT message, WPARAM keys, POINT point)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || window != state->hwnd)
        return;
    ReadShiftCtrlState();
    switch (message) {
        case WM_MOUSEMOVE:
            if (keys & MK_LBUTTON) {
                // Erase at the old place, move, draw at the new: drag_line must not change before
                // the first stroke. Drags belonging to the rows view are not handled here.
                if (DragMode == LogicHeightDrag || DragMode == PanelSplitDrag) {
                    draw_drag_line(state);
                    drag_line = DragMode == LogicHeightDrag ? point.y : point.x;
                    draw_drag_line(state);
                }
            } else if (state->toolbar && state->logicHeight && point.y >= state->logicArea.top &&
                       point.y < state->logicArea.top + kCaptionRowHeight) {
                ButtonBar::OnMouseMove(state->toolbar, point.x, point.y);
            }
            if (DisplayOptions & TooltipsOption)
                ShowQueryWindowTip(window, point.x, point.y);
            break;
        case WM_LBUTTONDOWN:
            window_left_down(state, point);
            // The toolbar gets the press only if it did not begin a drag.
            if (!DragMode)
                toolbar_press(state, point, true);
            break;
        case WM_RBUTTONDOWN: toolbar_press(state, point, false); break;
        case WM_LBUTTONUP: window_left_up(state); break;
        case WM_LBUTTONDBLCLK: window_double_click(state, point); break;
        default: break;
    }
    last_point = point;
}

HMENU UpdateBrowseMenu()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return nullptr;
    // A maximised MDI child puts its system menu into the frame's menu bar and shifts the other
    // popups, so the lookup has to know about it.
    HMENU popup = FramePopupAt(QueryViewBarPosition, BrowsePopupPosition, state->isMaximized != 0);
    if (!popup)
        return nullptr;
    HWND spy = state->linkedTreeWindows[0];
    EnableMenuItem(popup, 560, MF_BYCOMMAND | MF_ENABLED);
    // The stored handle may outlive its window, so a non-null value alone does not enable the
    // item.
    EnableMenuItem(popup, 562, MF_BYCOMMAND | (spy && IsWindow(spy) ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(popup, 567, MF_BYCOMMAND | (state->focusGroupCount ? MF_ENABLED : MF_GRAYED));
    return popup;
}

void ShowRowsPopupMenu(int screenX, int screenY)
{
    // The menu items are brought up to date before the menu opens. Its commands go to the frame
    // window, which owns the menu.
    HMENU popup = UpdateBrowseMenu();
    if (popup && FrameWindow)
        TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RIGHTALIGN, screenX, screenY, 0, FrameWindow, nullptr);
}

bool ShowQueryWindowTip(HWND window, int x, int y)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return false;
    const POINT p{x, y};
    for (int i = 0; i < state->variableComboCount && state->variableCombos; ++i) {
        HWND combo = state->variableCombos[i];
        if (!combo || !IsWindowVisible(combo))
            continue;
        RECT r{};
        GetWindowRect(combo, &r);
        // Only the corner is converted to client coordinates; width and height are the same in
        // both systems and are added back.
        POINT corner{r.left, r.top};
        ScreenToClient(state->hwnd, &corner);
        const RECT local{corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
        if (!in_rect(local, p))
            continue;
        char text[64];
        const bool choose = state->comboCounts && state->comboCounts[i] >= 2;
        std::snprintf(text, sizeof text, "%sQTF Query", choose ? "Select " : "");
        ShowPopupTip(window, false, text, &local, true, kTipDelay);
        return true;
    }
    const RECT& bar = state->locationBar;
    if (p.y < bar.top || p.y >= bar.bottom)
        return false;
    int left = 0;
    for (int i = 0; i < 6; ++i) {
        // The first field whose right end reaches x is taken. For x = 60 the ends 26 and 53 are
        // passed, 86 fits, so i is 2, string 32 is loaded and the field spans 54 to 86. Beyond 322
        // there is no tip.
        if (x <= kLocationTipEnds[i]) {
            char text[64] = {};
            LoadString(AppInstance, static_cast<UINT>(kLocationTipFirst + i), text,
                       static_cast<int>(sizeof text));
            const RECT field{left, bar.top, kLocationTipEnds[i] + 1, bar.bottom};
            ShowPopupTip(window, false, text, &field, true, kTipDelay);
            return true;
        }
        left = kLocationTipEnds[i] + 1;
    }
    return false;
}

// The bits of parts choose the pieces: 1 function, 2 category, 4 features. All three give
// "function, category (features)". The result is the first byte of the text, so it is zero exactly
// when the buffer is empty and serves callers as a truth value.
int FormatNodeTipLabel(char* buffer, std::size_t size, TreeNode* node, int parts)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = '\0';
    if (!node)
        return 0;
    std::string text;
    if (parts & 1) {
        // A node whose function comes from the top of its match group says so.
        TreeNode* top = node->FindMatchGroupTop();
        if (top && top != node) {
            if (const EL* function = top->FunctionTerm())
                text = std::string(function->identifier) + " (inherited)";
        } else if (const char* name = node->FunctionName(false)) {
            text = name;
        }
    }
    if (parts & 2)
        if (const char* name = node->CategoryName()) {
            if (!text.empty())
                text += ", ";
            text += name;
        }
    if (parts & 4) {
        char features[256] = "";
        node->LabelText(features, sizeof features, LabelShowFeatures, sizeof features - 1, AllSlots);
        // An empty pair of brackets counts as no features. Brackets are added only when the text
        // does not already open with one.
        if (features[0] && std::strcmp(features, "()") != 0) {
            if (!text.empty())
                text += ' ';
            text += features[0] == '(' ? features : std::string("(") + features + ")";
        }
    }
    std::snprintf(buffer, size, "%s", text.c_str());
    return static_cast<unsigned char>(buffer[0]);
}

bool ShowTagTip(int x, int y)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || !state->slotLayout)
        return false;
    const std::int32_t row = RowAtY(y);
    if (row < 0 || static_cast<std::uint32_t>(row) >= state->rowCount)
        return false;
    // The cache is circular: the low bits of the row number give its slot, which holds this row
    // only while it is near the view.
    const int slot = row & state->slotMask;
    const std::int32_t top = RowOffset(state->topRow, row) - state->topRowOffset;
    char text[TipTextSize];
    // Over the Parse Unit column: the full label of the row's match tree.
    if (state->showParseUnit && x >= state->parseUnitX && x < state->parseUnitX + state->parseUnitWidth) {
        if (!FormatRowTreeLabel(state, slot, text, sizeof text))
            return false;
        const RECT area{state->parseUnitX, top, state->parseUnitX + state->parseUnitWidth,
                        top + state->rowHeight};
        ShowPopupTip(state->rowsView, false, text, &area, true, kTagTipDelay);
        return true;
    }
    // Over a tag of the row text, while tags are shown.
    const int syntax = state->syntaxFocus & SyntaxBits;
    // Needs some syntax part selected, a non-zero focus field and a point within the text;
    // otherwise no tags can be hit.
    if (!syntax || !((state->syntaxFocus >> FocusShift) & 15) || x < state->textX)
        return false;
    LineLayout* layout = state->slotLayout[slot];
    if (!layout)
        return false;
    int index = 0;
    RECT token{};
    LineLayout* block = nullptr;
    int originX = state->textX;
    int originY = top;
    if (state->concordance == ConcordanceWrap) {
        // A wrapped row spans several text lines, so the line under the pointer is found first.
        // The divisor is at least 1 in case the row height is not yet set.
        const int line = (y - top) / std::max(state->rowHeight, 1);
        block = FindTokenInRow(layout, &index, x - state->textX, line, state->wrapWidth, &token);
        originY = top + line * state->rowHeight;
    } else {
        const int start =
            state->scrollX +
            (RowPerMatch(state->concordance) && state->slotAnchor ? state->slotAnchor[slot] : 0);
        // Converts the window x to a layout x, and originX converts back. With text at 200, scroll
        // 10 and anchor 50, start is 60: x 230 becomes 90, and a token at 80 to 100 has its tip
        // area at 220 to 240.
        block = FindTokenAtX(layout, &index, x - state->textX + start, &token);
        originX = state->textX - start;
    }
    // The style bit must be tested before the cast below: it tells which tokens carry a tree node
    // as their item.
    if (!block || index < 0 || index >= block->count || !(block->fontStyles[index] & 0x80) ||
        !block->items[index])
        return false;
    auto* node = const_cast<TreeNode*>(static_cast<const TreeNode*>(block->items[index]));
    if (!FormatNodeTipLabel(text, sizeof text, node, syntax))
        return false;
    const RECT area{originX + token.left, originY, originX + token.right, originY + state->rowHeight};
    // The token found need not lie under the pointer, so its converted box is compared with x
    // before a tip is shown.
    if (x < area.left || x >= area.right)
        return false;
    ShowPopupTip(state->rowsView, false, text, &area, true, kTagTipDelay);
    return true;
}

bool ShowSoundTip(int x, int y)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->showSpeaker || !Audio.cdMode || !state->slotSpeaker || !state->slotLayout)
        return false;
    if (x < state->speakerX || x >= state->speakerX + state->unitWidth)
        return false;
    const std::int32_t row = RowAtY(y);
    if (row < 0 || static_cast<std::uint32_t>(row) >= state->rowCount)
        return false;
    const int slot = row & state->slotMask;
    // The layout stands for a loaded slot; without it the speaker flags and position would not
    // belong to this row.
    if (!state->slotLayout[slot])
        return false;
    const std::uint8_t flags = state->slotSpeaker[slot];
    const char* text =
        (flags & SpeakerHasRecording)
            ? FormatAudioStatus(flags, static_cast<int>(TextOfPosition(state->slotPosition[slot])))
            : "No audio";
    const std::int32_t top = RowOffset(state->topRow, row) - state->topRowOffset;
    const RECT area{state->speakerX, top, state->speakerX + state->unitWidth, top + state->rowHeight};
    ShowPopupTip(state->rowsView, false, text, &area, true, kTipDelay);
    return true;
}

void HideQueryWindowTips() { HidePopupTip(ToolbarButtonBar, false); }

void OnQueryWindowMoved(POINT)
{
    QueryWindowState* state = CurrentQueryWindow;
    // Only an icon can be dropped on another window; moving an open query window has no effect
    // here.
    if (!state || !IsIconic(state->hwnd))
        return;
    RECT r{};
    GetWindowRect(state->hwnd, &r);
    // Looks one pixel outside the icon's corner, since a point inside would find the icon itself.
    HWND under = WindowFromPoint(POINT{r.left - 1, r.top - 1});
    if (!under || under == MdiClientWindow)
        return;
    HWND child = FindMdiChildAncestor(under);
    if (!child || child == state->hwnd)
        return;
    RECT target{};
    GetWindowRect(child, &target);
    const POINT far{r.right + 1, r.bottom + 1};
    // The opposite corner must lie in the same window too, so an icon that merely overlaps its
    // edge is not dropped. The message is posted and carries this window's handle.
    if (far.x >= target.left && far.x < target.right && far.y >= target.top && far.y < target.bottom)
        PostMessage(child, DropMessage, 9, reinterpret_cast<LPARAM>(state->hwnd));
}
