// logic_panel.cpp: the logic panel's record, its query and rows, and its
// window procedure with the messages of its owner.
#include "querywin/logic_panel.h"

#include "core/pool.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "query/cquery.h"
#include "query/cquery_diagram.h"
#include "query/cquery_services.h"
#include "shell/tip_popups.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstring>
#include <new>

HWND LastFocusedLogicPanel = nullptr;

namespace {

PanelQueryWindowAccess g_access;
PanelDragHooks g_drag;

// Room for at least `rows` rows, in steps of 8; false (the old array kept)
// when memory ran out.
bool reserve_rows(LogicPanel* panel, int rows)
{
    if (rows <= panel->rowCapacity && panel->rows)
        return true;
    const int capacity = std::max(8, (rows + 7) & ~7);
    auto* grown = static_cast<CQUERY**>(PoolAlloc(sizeof(CQUERY*) * static_cast<std::size_t>(capacity)));
    if (!grown)
        return false; // the pool has told the user
    std::fill(grown, grown + capacity, nullptr);
    if (panel->rows)
        PoolFree(panel->rows);
    panel->rows = grown;
    panel->rowCapacity = capacity;
    return true;
}

// The bracket row of the new chain that closes `group`, or none.
CQUERY* bracket_closing(CQUERY* chain, const CQUERY* group)
{
    for (CQUERY* b = chain; b; b = static_cast<CQUERY*>(b->firstChild))
        if (b->nextSibling == group)
            return b;
    return nullptr;
}

void tell_owner_selection(LogicPanel* panel)
{
    if (panel->owner)
        SendMessage(panel->owner, PanelSelectionMessage, static_cast<WPARAM>(panel->mode),
                    reinterpret_cast<LPARAM>(panel->currentNode));
}

// Every label and title measured again (the font or the labels changed).
void forget_measures(CQUERY* query)
{
    for (ABSTREE* n = query; n; n = ABSTREE::NextPreorder(n)) {
        auto* node = static_cast<CQUERY*>(n);
        node->labelExtent = 0;
        node->titleWidth = 0;
    }
}

// Shows a query (or the present one) anew and tells the owner.
void show_query(LogicPanel* panel, CQUERY* query)
{
    SetPanelQuery(panel, query ? query : panel->query);
    RebuildPanelRows(panel);
    tell_owner_selection(panel);
    SelectRow(panel, panel->panelCurrentRow, false);
    InvalidateRect(panel->hwnd, nullptr, TRUE);
}

LRESULT drag_message(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam)
{
    return g_drag.message ? g_drag.message(panel, message, wparam, lparam) : 0;
}

} // namespace

PanelQueryWindowAccess SetPanelQueryWindowAccess(const PanelQueryWindowAccess& access)
{
    const PanelQueryWindowAccess old = g_access;
    g_access = access;
    return old;
}

PanelDragHooks SetPanelDragHooks(const PanelDragHooks& hooks)
{
    const PanelDragHooks old = g_drag;
    g_drag = hooks;
    return old;
}

void BeginPanelDrag(LogicPanel* panel)
{
    if (g_drag.begin)
        g_drag.begin(panel);
}

void MovePanelElement(LogicPanel* panel, bool down)
{
    if (g_drag.moveElement)
        g_drag.moveElement(panel, down);
}

void PanelDragMouse(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (g_drag.mouse)
        g_drag.mouse(panel, message, wparam, lparam);
}

// ---- state ----

void ClearLogicPanel(LogicPanel* panel) { *panel = LogicPanel{}; }

void InitLogicPanel(LogicPanel* panel, HWND hwnd)
{
    ClearLogicPanel(panel);
    panel->hwnd = hwnd;
    panel->owner = GetParent(hwnd);
    panel->showIcons = 1;
    panel->mode = GetDlgCtrlID(hwnd) & 3;
    panel->editable = panel->mode == 0 ? 1 : 0;
    panel->hoverIcon = -1;
    panel->panelCurrentRow = 0;
    const int height = CurrentDiagramResources().iconHeight;
    panel->iconRect = RECT{0, 0, DiagramIconWidth, height};
    HDC screen = GetDC(nullptr);
    panel->iconDc = CreateCompatibleDC(screen);
    panel->iconBitmap = CreateCompatibleBitmap(screen, DiagramIconWidth, height);
    ReleaseDC(nullptr, screen);
    if (panel->iconDc && panel->iconBitmap)
        panel->oldIconBitmap = SelectObject(panel->iconDc, panel->iconBitmap);
}

void DeleteLogicPanel(LogicPanel* panel)
{
    KillTimerSafe(panel->hwnd, &panel->tipTimer);
    KillTimerSafe(panel->hwnd, &panel->dragTimer);
    if (panel->hoverIcon >= 0)
        HideAllPopups();
    CQUERY::FreeBracketRows(panel->closingRows);
    if (panel->rows)
        PoolFree(panel->rows);
    panel->rows = nullptr;
    if (panel->iconDc) {
        if (panel->oldIconBitmap)
            SelectObject(panel->iconDc, panel->oldIconBitmap);
        DeleteDC(panel->iconDc);
    }
    if (panel->iconBitmap)
        DeleteObject(panel->iconBitmap);
    if (QueryIconDc == panel->iconDc)
        QueryIconDc = nullptr;
    if (LastFocusedLogicPanel == panel->hwnd)
        LastFocusedLogicPanel = nullptr;
    PoolFree(panel);
}

void AttachPanel(LogicPanel* panel, void* object, int kind)
{
    panel->attachKind = kind & 192;
    panel->zoomLevel = std::clamp(kind & 63, 0, PanelZoomLevels - 1);
    CQUERY* query = nullptr;
    if (panel->attachKind == PanelOfOwnerObject) {
        const auto* owner = static_cast<const LogicPanelOwner*>(object);
        if (owner) {
            panel->owner = owner->window;
            query = owner->logic;
        }
        panel->confined = 1;
    } else {
        HWND window = object && g_access.window ? g_access.window(object) : nullptr;
        panel->owner = window ? window : GetParent(panel->hwnd);
        query = object && g_access.query ? g_access.query(object, panel->mode) : nullptr;
        panel->confined = 0;
    }
    SetPanelQuery(panel, query);
    RebuildPanelRows(panel);
    tell_owner_selection(panel);
    InvalidateRect(panel->hwnd, nullptr, TRUE);
}

void SetPanelQuery(LogicPanel* panel, CQUERY* query)
{
    // A node of another query may be gone already: it is not looked at.
    CQUERY* previous = query == panel->query ? panel->currentNode : nullptr;
    if (query != panel->query) {
        panel->currentNode = nullptr;
        panel->dragNode = nullptr;
    }
    panel->query = query;
    if (!query) {
        panel->currentNode = nullptr;
        panel->dragNode = nullptr;
        return;
    }
    panel->dragNode = static_cast<CQUERY*>(PROPOSITION::FindMarked(query));
    panel->currentNode = CQUERY::LocateNode(query, previous, panel->closingRows);
    int height = 0;
    const int rows = CQUERY::MeasureDiagramHeight(query, height, panel->mode == 0, 1);
    reserve_rows(panel, rows);
}

void RebuildPanelRows(LogicPanel* panel)
{
    // A current closing row is found again by the group it closes (compared,
    // never followed: the group may belong to a query that is gone).
    const CQUERY* closes = panel->currentNode && panel->currentNode->IsClosingBracket()
                               ? static_cast<const CQUERY*>(panel->currentNode->nextSibling)
                               : nullptr;
    CQUERY::FreeBracketRows(panel->closingRows);
    panel->panelRowCount = 0;
    panel->nodeCount = 0;
    if (panel->query) {
        int height = 0;
        const bool brackets = panel->mode == 0;
        panel->nodeCount = CQUERY::MeasureDiagramHeight(panel->query, height, brackets, 1);
        if (!reserve_rows(panel, panel->nodeCount))
            panel->nodeCount = std::min(panel->nodeCount, panel->rowCapacity);
        HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        int counter = 0;
        panel->query->PlaceDiagramRows(counter, panel->rows, panel->rowCapacity,
                                       DiagramIndent - panel->panelScrollX, !brackets, panel->closingRows,
                                       ic);
        if (ic)
            DeleteDC(ic);
        panel->panelRowCount = std::min(counter, panel->rowCapacity);
    }
    LayoutLogicPanel(panel);
    // The current node again: the new bracket row of a current closing row,
    // else the node as it is placed.
    CQUERY* current = panel->currentNode;
    if (closes) {
        current = bracket_closing(panel->closingRows, closes);
        if (current)
            current->flags |= PropCurrent;
    }
    panel->panelCurrentRow = 0;
    bool found = false;
    for (int r = 0; current && r < panel->panelRowCount; ++r)
        if (panel->rows[r] == current) {
            panel->panelCurrentRow = r;
            found = true;
            break;
        }
    if (!found && panel->panelRowCount > 0) {
        current = panel->rows[0];
        current->flags |= PropCurrent;
    }
    panel->currentNode = panel->panelRowCount > 0 ? current : nullptr;
    FindVisibleRows(panel);
    UpdatePanelScrollBars(panel);
}

LogicPanel* GetLogicPanel(HWND hwnd)
{
    HLOCAL handle = nullptr;
    void* object = GetWindowObject(hwnd, &handle);
    if (handle)
        LocalUnlock(handle);
    return static_cast<LogicPanel*>(object);
}

// ---- the window ----

LRESULT CQueryVWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: {
            void* block = PoolAlloc(sizeof(LogicPanel));
            if (!block)
                return -1;
            auto* panel = new (block) LogicPanel{};
            InitLogicPanel(panel, hwnd);
            if (!SetWindowObject(hwnd, panel)) {
                DeleteLogicPanel(panel);
                return -1;
            }
            return 0;
        }
        case WM_DESTROY:
            if (LogicPanel* panel = GetLogicPanel(hwnd))
                DeleteLogicPanel(panel);
            ReleaseWindowObject(hwnd);
            return 0;
        case WM_CLOSE:
        case WM_NCDESTROY: return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        default: break;
    }
    LogicPanel* panel = GetLogicPanel(hwnd);
    if (!panel) // without its record the panel is a plain window
        return DefWindowProc(hwnd, message, wparam, lparam);
    return HandleLogicPanelMessage(hwnd, panel, message, wparam, lparam);
}

LRESULT HandleLogicPanelMessage(HWND hwnd, LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_SIZE:
            panel->sizeWidth = LOWORD(lparam);
            panel->sizeHeight = HIWORD(lparam);
            panel->clientWidth = panel->sizeWidth;
            panel->clientHeight = panel->clientHeightCopy = panel->sizeHeight;
            UpdatePanelScrollBars(panel);
            ScrollPanelTo(panel, panel->panelScrollX, panel->panelScrollY);
            FindVisibleRows(panel);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            panel->hasFocus = message == WM_SETFOCUS ? 1 : 0;
            if (!panel->hasFocus)
                LastFocusedLogicPanel = hwnd;
            RepaintPanelRow(panel, panel->panelCurrentRow);
            UpdatePanelScrollBars(panel);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc)
                PaintLogicPanel(panel, dc, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            if (DragMode != 0 && RestoreDragCursor())
                return 1;
            return DefWindowProc(hwnd, message, wparam, lparam);
        case WM_KEYDOWN:
            if (wparam == VK_SHIFT || wparam == VK_CONTROL)
                return drag_message(panel, message, wparam, lparam);
            // Escape stops a running search: the owner knows how.
            if (wparam == VK_ESCAPE && ProgressDialog && IsWindow(ProgressDialog)) {
                if (panel->owner)
                    SendMessage(panel->owner, message, wparam, lparam);
                return 0;
            }
            if (DragMode == QueryDragMode)
                return 0;
            HandleLogicPanelKey(panel, static_cast<UINT>(wparam));
            return 0;
        case WM_KEYUP:
            if (wparam == VK_SHIFT || wparam == VK_CONTROL)
                return drag_message(panel, message, wparam, lparam);
            return 0;
        case WM_TIMER: HandleLogicPanelTimer(panel, static_cast<UINT_PTR>(wparam)); return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            HandlePanelScroll(panel, message == WM_VSCROLL, LOWORD(wparam),
                              static_cast<short>(HIWORD(wparam)));
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: return WheelToScroll(hwnd, message, wparam);
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case DragOverMessage: HandleLogicPanelMouse(panel, message, wparam, lparam); return 0;
        case PanelRowNodeMessage:
            return wparam < static_cast<WPARAM>(panel->panelRowCount)
                       ? reinterpret_cast<LRESULT>(panel->rows[wparam])
                       : 0;
        case PanelSelectRowMessage: SelectRow(panel, static_cast<int>(wparam), false); return 0;
        case PanelCurrentMessage:
            return wparam ? reinterpret_cast<LRESULT>(panel->currentNode) : panel->panelCurrentRow;
        case PanelIndexNodeMessage: {
            if (!panel->query)
                return 0;
            const int index = static_cast<int>(wparam);
            if (index == 0)
                return reinterpret_cast<LRESULT>(panel->query);
            if (CQUERY* node = CQUERY::FindByRowIndex(panel->query, index))
                return reinterpret_cast<LRESULT>(node);
            for (CQUERY* b = panel->closingRows; b; b = static_cast<CQUERY*>(b->firstChild))
                if (b->row == index)
                    return reinterpret_cast<LRESULT>(b);
            return 0;
        }
        case KindQueryMessage: return LogicPanelKindBase + panel->mode;
        case NotifyOwnerMessage:
            if (wparam == PanelForgetLayout) {
                forget_measures(panel->query);
                RebuildPanelRows(panel);
                InvalidateRect(hwnd, nullptr, TRUE);
            } else if (wparam == PanelNewPictures) {
                if (panel->query)
                    ABSTREE::ForEach(panel->query, CQUERY::FreeThumbnail);
                RebuildPanelRows(panel);
                ScrollPanelTo(panel, panel->panelScrollX, panel->panelScrollY);
                InvalidateRect(hwnd, nullptr, TRUE);
            } else {
                show_query(panel, reinterpret_cast<CQUERY*>(lparam));
            }
            return 0;
        case PanelRepaintRowsMessage: {
            const int n = static_cast<int>(wparam);
            if (n != 0)
                LayoutLogicPanel(panel);
            for (int r = std::max(0, panel->panelCurrentRow - n); r <= panel->panelCurrentRow; ++r)
                RepaintPanelRow(panel, r);
            return 0;
        }
        case DropMessage:
        case DragCopyStateMessage:
        case PanelEditMessage:
        case DragRedrawMessage: return drag_message(panel, message, wparam, lparam);
        case AttachPanelMessage:
            AttachPanel(panel, reinterpret_cast<void*>(lparam), static_cast<int>(wparam));
            return 0;
        case PanelRepaintRowMessage: {
            const auto* node = reinterpret_cast<const CQUERY*>(lparam);
            RepaintPanelRow(panel, node ? node->row : static_cast<int>(wparam));
            return 0;
        }
        case PanelZoomMessage: ZoomLogicPanel(panel, static_cast<int>(wparam)); return 0;
        case PanelIconsMessage: {
            panel->showIcons = static_cast<std::int32_t>(wparam & 1);
            const auto style = static_cast<std::uint8_t>((wparam >> 1) & 1);
            if (style != panel->pictureStyle) {
                panel->pictureStyle = style;
                LayoutLogicPanel(panel); // pictures drawn again in the new style
                FindVisibleRows(panel);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        default: break;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}
