// map_input.cpp: the map pane's moving keys, and opening and closing the
// rows of the outline (by level for the whole outline, or one row).
#include "cmap/map_window.h"

#include "cmap/lexicon_rows.h"
#include "cmap/var_v.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "shell/draw_resources.h"
#include "shell/winmain.h"

#include <algorithm>

namespace {

// The target level of ApplyExpandLevel over a tree walk.
int expand_target = 0;
// Kept at file level, like the target, because the visitor given to ForEach takes nothing but the
// node. Both have to be set before each walk.
bool expand_changed = false;

// The level is the low three bits of nodeKind, so it lies between 0 and 7.
int row_level(const ABSTREE* node) { return static_cast<int>(static_cast<const VAR_V*>(node)->nodeKind & 7); }

// A Lexicon or Structary row whose split or lines are made when it is opened.
bool lazy_row(VAR_V* row) { return CurrentLexicon && (row->unsplit || LinesOf(CurrentLexicon, row)); }

// A row with children stays open when one child's level is at most the
// target; a row with lines opens (and reads them) from the words' level on.
int apply_expand_level(ABSTREE* node)
{
    auto* row = static_cast<VAR_V*>(node);
    const bool lazy = lazy_row(row);
    // A row with nothing below it keeps its state and does not count as a change.
    if (!row->firstChild && !lazy)
        return 0;
    bool open = false;
    if (lazy) {
        open = expand_target >= 2;
        if (open)
            ExpandLexiconRow(CurrentLexicon, row);
    } else {
        // One child within the target is enough. With children at levels 4 and 2, target 3 opens
        // the row at the second child, while target 1 closes it.
        for (ABSTREE* child = row->firstChild; child && !open; child = child->nextSibling)
            open = row_level(child) <= expand_target;
    }
    // In collapsed, 0 means open and 1 closed. The flag is raised only on a real change, which
    // lets ExpandToLevel skip the recount when nothing moved.
    const std::uint8_t state = open ? 0 : 1;
    if (row->collapsed != state) {
        row->collapsed = state;
        expand_changed = true;
    }
    return 0;
}

} // namespace

int MapWindow::ExpandToLevel(int level)
{
    if (!root)
        return 1;
    // The mask keeps the target in the same range as row_level.
    expand_target = level & 7;
    expand_changed = false;
    // The display mode is set before the walk, because the walk may already read lines. Targets
    // from 3 up use mode 3, lower ones mode 2.
    if (lexicon)
        SetLineDisplayMode(lexicon, expand_target >= 3 ? 3 : 2);
    ABSTREE::ForEach(root, apply_expand_level);
    if (expand_changed) {
        // Moves the current row up until no row above it is collapsed. If root holds a, a holds b,
        // b holds the current row and a was closed, the loop passes b and stops at a, which is
        // itself visible. The root ends it in any case.
        while (current && current->Parent()) {
            bool hidden = false;
            for (VAR_V* up = current->Parent(); up; up = up->Parent())
                hidden |= up->collapsed != 0;
            if (!hidden)
                break;
            current = current->Parent();
        }
        // Opening and closing rows shifts the numbering, so the recount comes before rowNumber is
        // read.
        RecountRows();
        GoToRow(current ? current->rowNumber : 0, current, 0);
    }
    return 1;
}

// Closing also runs a collapsing visitor over the whole subtree. Opening goes through ExpandNode
// first and then applies a target level to the subtree, using the same visitor as ExpandToLevel.
void MapWindow::ToggleNodeExpansion(VAR_V* node)
{
    if (!node)
        return;
    if (!node->collapsed) {
        // An open row with no children and nothing to read has nothing to close.
        if (!node->firstChild && !lazy_row(node))
            return;
        ABSTREE::ForEach(node, CollapseIfChildrenVisitor);
        // Set directly, so the row ends up closed whatever the visitor did with it.
        node->collapsed = 1;
    } else {
        ExpandNode(node);
        // One level below the row, but at least 2, the level from which rows with lines open. A
        // row of level 0 gives 2, one of level 3 gives 4.
        expand_target = std::max(row_level(node) + 1, 2);
        expand_changed = false;
        ABSTREE::ForEach(node, apply_expand_level);
        // The visitor closes a row whose children all lie deeper than the target: level 1 with
        // children of level 4 has target 2. The row that was asked for has to open all the same.
        node->collapsed = 0;
    }
    rowCount = -1; // counted again
    RecountRows();
    if (view)
        InvalidateRect(view, nullptr, FALSE);
}

// Draws in XOR mode, so a second call with the same x removes the line again. Calls have to come
// in pairs, with dragLine unchanged between them.
void MapWindow::DrawDragLine(int x)
{
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const int mode = SetROP2(dc, R2_XORPEN);
    HGDIOBJ old = SelectObject(dc, WhitePen3 ? WhitePen3 : GetStockObject(WHITE_PEN));
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, clientHeight);
    // The old pen goes back before the device context is released, since the shared pen must not
    // stay selected in it.
    SelectObject(dc, old);
    SetROP2(dc, mode);
    ReleaseDC(window, dc);
}

// Runs the splitter drag: the press sets dragMode and captures the mouse, moves shift only the
// line, and the panes are laid out once, on release.
LRESULT MapWindow::OnFrameMouse(UINT message, WPARAM wparam, LPARAM lparam)
{
    // The casts to short keep the sign: with the mouse captured, positions left of or above the
    // window are negative.
    const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
    switch (message) {
        case WM_LBUTTONDOWN:
            BringWindowToTop(window);
            UpdateWindow(window);
            if (x >= splitterRect.left && x < splitterRect.right && y >= splitterRect.top &&
                y < splitterRect.bottom) {
                dragMode = 15;
                dragLine = x;
                SetCapture(window);
                SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                DrawDragLine(dragLine);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (dragMode == 15 && (wparam & MK_LBUTTON) && x != dragLine) {
                // The old line is removed before dragLine changes and the new one is drawn after
                // it.
                DrawDragLine(dragLine);
                dragLine = x;
                DrawDragLine(dragLine);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (dragMode != 15)
                return 0;
            DrawDragLine(dragLine);
            dragMode = 0;
            // The upper limit is never below MapMinSplitter, because std::clamp needs its low
            // bound to be no larger than its high one.
            const int largest = std::max(tableRight + GetSystemMetrics(SM_CXVSCROLL) + 1, MapMinSplitter);
            const int next = std::clamp(dragLine - 1, MapMinSplitter, largest);
            if (next != splitter) {
                splitter = next;
                // With the splitter left of the table no column can be seen, so none stays
                // selected.
                if (splitter < tableLeft)
                    selectedColumn = -1;
                LayoutPanes();
                InvalidateRect(window, nullptr, TRUE);
                UpdateMenus();
            }
            ReleaseCapture();
            return 0;
        }
        case WM_RBUTTONDOWN:
            if (MdiClientWindow)
                SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
            return 0;
        default: return 0;
    }
}

void MapWindow::OnKeyDown(int key)
{
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    // The number of the last row, or 0 when the outline is empty.
    const int rows_ = std::max(rowCount - 1, 0);
    // Keys common to both states.
    switch (key) {
        case VK_RETURN: ToggleNodeExpansion(current); return;
        case VK_PRIOR: {
            const int r = currentRow;
            // The first press goes to the top row of the view, the next one a page further up.
            // With firstRow 20 and 10 visible rows, row 25 goes to 20, and row 20 to 20 - 10 + 1 =
            // 11.
            if (r >= 1)
                SelectRow(r != firstRow ? firstRow : std::max(r - visibleRows + 1, 0), nullptr, false);
            return;
        }
        case VK_NEXT: {
            // The mirror of Page Up, aimed at the second last row of the view. With firstRow 20
            // and 10 visible rows, row 25 goes to 28, and row 28 to 37 or to the last row if that
            // comes sooner.
            const int r = currentRow, secondLast = firstRow + visibleRows - 2;
            if (r < rows_)
                SelectRow(r != secondLast ? secondLast : std::min(r - 1 + visibleRows, rows_), nullptr,
                          false);
            return;
        }
        case VK_END: GoToRow(rows_, nullptr, 2); return;
        case VK_HOME: SelectRow(0, nullptr, false); return;
        default: break;
    }
    // Keys without a case in this switch fall through to the plain keys below, so Tab works the
    // same with Ctrl held.
    if (control) {
        VAR_V* node = current;
        switch (key) {
            case VK_LEFT:
                if (node && node->Parent())
                    SelectNode(node->Parent(), true);
                return;
            case VK_UP:
                // The previous sibling is found by walking from the parent's first child to the
                // one whose Next is this row. For a first child none matches and the selection
                // stays.
                if (node && node->Parent())
                    for (VAR_V* c = node->Parent()->FirstChild(); c; c = c->Next())
                        if (c->Next() == node) {
                            SelectNode(c, true);
                            break;
                        }
                return;
            case VK_DOWN:
                if (node && node->Next())
                    SelectNode(node->Next(), true);
                return;
            case VK_RIGHT:
                if (node) {
                    // Noted before opening, because opening can create children. A row that
                    // already had some goes to its first child, and any other moves on by row
                    // number.
                    const bool hadChild = node->firstChild != nullptr;
                    if (node->collapsed)
                        ToggleNodeExpansion(node);
                    if (hadChild && node->FirstChild())
                        SelectNode(node->FirstChild(), true);
                    else
                        SelectRow(currentRow + 1, nullptr, false);
                }
                return;
            case 'H': PostMessage(window, WM_COMMAND, 785, 0); return;
            case 'C': CopySelection(); return;
            case 'V': PasteClipboard(); return;
            case 'X': CutSelection(); return;
            default: break;
        }
    }
    switch (key) {
        case VK_TAB: CycleFocus(shift); return;
        case VK_SPACE:
            if (!shift) {
                if (selectedColumn >= 0)
                    EditColumn(true);
                else
                    PostMessage(window, WM_COMMAND, 563, 0);
            } else {
                SelectRow(currentRow, current, true);
                if (selectedColumn >= 0)
                    SelectColumn(selectedColumn, true);
            }
            return;
        case VK_LEFT:
        case VK_RIGHT: {
            // Without a column the row moves; with Shift the column does.
            const bool left = key == VK_LEFT;
            if (selectedColumn < 0) {
                SelectRow(currentRow + (left ? -1 : 1), nullptr, false);
            } else if (shift) {
                ShiftSelectedColumn(left);
            } else {
                int other = selectedColumn;
                // The helpers change other only through the reference, and at either end they
                // return false, so the selected column stays.
                if (left ? PreviousVisibleColumn(columns, other) : NextVisibleColumn(columns, other))
                    SelectColumn(other, false);
            }
            return;
        }
        case VK_UP: SelectRow(currentRow - 1, nullptr, false); return;
        case VK_DOWN: SelectRow(currentRow + 1, nullptr, false); return;
        case VK_INSERT: SendMessage(window, WM_COMMAND, 784, 0); return;
        case VK_DELETE: SendMessage(window, WM_COMMAND, 787, 0); return;
        case VK_ADD:
            // Toggling would also close an open row, so plus acts only on a collapsed row and
            // minus only on an open one.
            if (current && current->collapsed)
                ToggleNodeExpansion(current);
            return;
        case VK_SUBTRACT:
            if (current && !current->collapsed)
                ToggleNodeExpansion(current);
            return;
        default: return;
    }
}
