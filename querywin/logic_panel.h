// logic_panel.h: the logic panel ("CQueryV"): a logical query drawn as its
// diagram, a row per node (closing brackets of groups with rows of their
// own in the left panel), with a current row, scrolling both ways, zoomed
// fragment pictures and tips on the search option icons.
//
// A query window has two, side by side: the left one (control id 80, mode 0)
// shows the window's query in its list form and is the editor; the right
// one (id 81, mode 1) shows the evaluable copy in its tree form. The Edit
// Node dialog shows the logic of a fragment node in one (attachment kind
// 64). A panel never changes the query: it sends its owner commands
// (WM_COMMAND) and notices, and the owner edits.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"
#include "shell/window_kinds.h"

#include <cstdint>

class CQUERY;

// The panel's record, behind the movable handle in window word 0. Fields in
// their order.
struct LogicPanel {
    // ---- 1. the query and its rows ----
    HWND hwnd;
    HWND owner;          // receives the commands and notices
    CQUERY* query;       // the root shown; not owned
    CQUERY** rows;       // owned (pool): the node of each diagram row
    CQUERY* closingRows; // owned: the chain of closing-bracket rows
    CQUERY* currentNode;
    CQUERY* dragNode; // the node being moved, none when none
    std::int32_t panelRowCount;
    std::int32_t nodeCount;   // rows the query needs (nodes and their brackets)
    std::int32_t rowCapacity; // a multiple of 8, at least nodeCount
    std::int32_t firstVisibleRow;
    std::int32_t lastVisibleRow; // the first row below the client area
    std::int32_t panelRowsInView;
    std::int32_t panelCurrentRow;
    std::int32_t dragRow;

    // ---- 2. geometry ----
    std::int32_t clientHeight;
    std::int32_t clientWidth;
    std::int32_t contentWidth;
    std::int32_t hScrollMax;
    std::int32_t sizeWidth; // as WM_SIZE gave them
    std::int32_t sizeHeight;
    std::int32_t mode;           // control id & 3: 0 left, 1 right
    std::int32_t firstRowOffset; // pixels of the first visible row above the client area
    std::int32_t panelScrollX;
    std::int32_t vScrollShift; // 0: our scroll ranges are 32 bits wide
    std::int32_t vScrollMaxShifted;
    std::int32_t vScrollPosShifted;
    std::int32_t panelScrollY;
    std::int32_t vScrollMax;
    std::int32_t contentHeight; // the sum of the row heights
    POINT panStart;             // where a pan or zoom drag began (client)
    std::int32_t editable;      // 1 in the left panel
    std::int32_t hasFocus;
    std::int32_t showIcons; // the current row drawn selected
    std::int32_t spare;
    RECT band; // the rows to repaint
    std::int32_t confined;
    std::int32_t zoomLevel;    // 0 to 9
    std::uint8_t pictureStyle; // the style byte of the fragment pictures
    std::int32_t attachKind;   // 0 query window, 64 map or Edit Node dialog
    std::int32_t clientHeightCopy;

    // ---- 3. the scratch context of coloured icons ----
    HDC iconDc;
    HBITMAP iconBitmap;
    HGDIOBJ oldIconBitmap;
    RECT iconRect;

    // ---- 4. tips and drags ----
    std::int32_t hoverIcon; // the option icon under the mouse, -1 none
    UINT_PTR tipTimer;
    std::int32_t pressX; // screen point of a press on a node's icon
    std::int32_t pressY;
    UINT_PTR dragTimer;
    CQUERY* hoverNode; // the leaf whose option icon is hovered
    POINT panScroll;   // the scroll position when a pan began
    std::int32_t pressZoom;
};

// What an owner of attachment kind 64 hands over with AttachPanelMessage:
// its window and the logic to show.
struct LogicPanelOwner {
    HWND window;
    CQUERY* logic;
};

// ---- the panel's messages (besides those of shell/window_kinds.h) ----
inline constexpr UINT PanelRowNodeMessage = 336;   // wParam row: its node
inline constexpr UINT PanelSelectRowMessage = 390; // wParam row: make it current
inline constexpr UINT PanelCurrentMessage = 392;   // wParam 1: the current node; 0: the current row
inline constexpr UINT PanelIndexNodeMessage = 409; // wParam diagram index: its node
inline constexpr UINT PanelRepaintRowsMessage = WM_USER + 56; // wParam n rows up to the current one
inline constexpr UINT PanelRepaintRowMessage = WM_USER + 71;  // wParam row, or lParam its node
inline constexpr UINT PanelIconsMessage = WM_USER + 80;       // bit 0 show icons, bit 1 picture style
// NotifyOwnerMessage (WM_USER + 52) to a panel: wParam 26 forget the layout,
// 28 pictures made again, anything else: show lParam (none: the present
// query); wParam 2 repaints everything.
inline constexpr WPARAM PanelForgetLayout = 26;
inline constexpr WPARAM PanelNewPictures = 28;
inline constexpr WPARAM PanelShowAndRepaint = 2;
// PanelZoomMessage operations: 0 level 0, 1 one smaller, 2 one larger, 3 level 9.
inline constexpr int PanelZoomReset = 0;
inline constexpr int PanelZoomOut = 1;
inline constexpr int PanelZoomIn = 2;
inline constexpr int PanelZoomMost = 3;
inline constexpr int PanelZoomLevels = 10;
// Timers: the option tip (1000 ms) and the drag start (200 ms).
inline constexpr UINT_PTR PanelTipTimer = 52;
inline constexpr UINT_PTR PanelDragTimer = 55;
inline constexpr UINT PanelTipDelay = 1000;
inline constexpr UINT PanelDragDelay = 200;
// The string of option tip i is PanelTipStringFirst + i.
inline constexpr UINT PanelTipStringFirst = 50;
// Attachment kinds.
inline constexpr int PanelOfQueryWindow = 0;
inline constexpr int PanelOfOwnerObject = 64;

// ---- what the panel needs of pieces built elsewhere ----
// How a panel attached with kind 0 reads its query window's state (the query
// window installs it). Defaults: the owner is the panel's parent and there
// is no query.
struct PanelQueryWindowAccess {
    HWND (*window)(void* state) = nullptr;
    // The window's query (mode 0) or its evaluable copy (mode 1).
    CQUERY* (*query)(void* state, int mode) = nullptr;
};
PanelQueryWindowAccess SetPanelQueryWindowAccess(const PanelQueryWindowAccess& access);

// The query drags of the panels (moving and copying nodes between panels
// and windows). Defaults: no drag starts, no move happens, drop messages are
// refused (0).
struct PanelDragHooks {
    // The press on the current node's icon was held: begin its drag.
    void (*begin)(LogicPanel* panel) = nullptr;
    // Shift+Up (false) or Shift+Down (true): move the current element.
    void (*moveElement)(LogicPanel* panel, bool down) = nullptr;
    // A mouse message while a query drag runs (drag mode 17).
    void (*mouse)(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam) = nullptr;
    // The drop protocol and its notices (DropMessage, DragCopyStateMessage,
    // PanelEditMessage, DragRedrawMessage) and the modifier keys (WM_KEYDOWN,
    // WM_KEYUP of Shift and Ctrl).
    LRESULT (*message)(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam) = nullptr;
};
PanelDragHooks SetPanelDragHooks(const PanelDragHooks& hooks);
// The drag mode of a query drag (DragMode, shell/window_routines.h); 5 and 8
// are the panel's panning and zooming.
inline constexpr int PanelPanMode = 5;
inline constexpr int PanelZoomMode = 8;
inline constexpr int QueryDragMode = 17;

// The panel that lost the focus last (the query window gives it back).
extern HWND LastFocusedLogicPanel;

// The window procedure of "CQueryV".
LRESULT CQueryVWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Everything but creation and destruction.
LRESULT HandleLogicPanelMessage(HWND hwnd, LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam);
// The panel's record (none before creation or without one).
LogicPanel* GetLogicPanel(HWND hwnd);

// ---- state (logic_panel.cpp) ----
void ClearLogicPanel(LogicPanel* panel);
void InitLogicPanel(LogicPanel* panel, HWND hwnd);
void DeleteLogicPanel(LogicPanel* panel);
// Takes the owner and its query (AttachPanelMessage): kind & 192 the
// attachment, kind & 63 the zoom level; the object is the query window's
// state (kind 0) or a LogicPanelOwner (kind 64).
void AttachPanel(LogicPanel* panel, void* object, int kind);
// Shows another query (none: nothing): the moving node, the current node
// and the row array follow it.
void SetPanelQuery(LogicPanel* panel, CQUERY* query);
// The rows placed and laid out again, the current node found again.
void RebuildPanelRows(LogicPanel* panel);

// ---- layout and scrolling (logic_panel_layout.cpp) ----
// The pictures' scale and every row's height; the content's height and width.
void LayoutLogicPanel(LogicPanel* panel);
// The first and last visible rows from panelScrollY, and the rectangles of
// the rows in view.
void FindVisibleRows(LogicPanel* panel);
// New scroll ranges and positions (shown only while the panel has the focus).
void UpdatePanelScrollBars(LogicPanel* panel);
// Scrolls to (x, y) within the ranges.
void ScrollPanelTo(LogicPanel* panel, int x, int y);
// The row at a client y, or -1 below the last row.
int PanelRowAt(const LogicPanel* panel, int y);
// The top of a row in content pixels.
int PanelRowTop(const LogicPanel* panel, int row);
// The height of a row.
int PanelRowHeight(const LogicPanel* panel, int row);
// Makes the row current (kept within the rows); with keepGroupInView its
// whole subtree is brought into view when it fits. Tells the owner.
void SelectRow(LogicPanel* panel, int row, bool keepGroupInView);
// Zoom operation 0 to 3; relays out and tells the owner when the level changed.
void ZoomLogicPanel(LogicPanel* panel, int operation);
// Sets the zoom level (kept within 0 to 9); as ZoomLogicPanel.
void SetPanelZoomLevel(LogicPanel* panel, int level);
// Scroll-bar codes of WM_HSCROLL and WM_VSCROLL.
void HandlePanelScroll(LogicPanel* panel, bool vertical, int code, int position);
// Repaints the band of one row.
void RepaintPanelRow(LogicPanel* panel, int row);

// ---- painting (logic_panel_paint.cpp) ----
void PaintLogicPanel(LogicPanel* panel, HDC dc, const RECT& update);

// ---- keys, mouse and timers (logic_panel_input.cpp) ----
// The command of a key (with the Shift and Ctrl states), 0 for none.
int MapLogicKeyToCommand(UINT key, bool editable, bool shift, bool ctrl);
void HandleLogicPanelKey(LogicPanel* panel, UINT key);
void HandleLogicPanelMouse(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam);
void HandleLogicPanelTimer(LogicPanel* panel, UINT_PTR timer);

// The drag hooks' calls, each nothing without its hook.
void BeginPanelDrag(LogicPanel* panel);
void MovePanelElement(LogicPanel* panel, bool down);
void PanelDragMouse(LogicPanel* panel, UINT message, WPARAM wparam, LPARAM lparam);

// ---- the shell's and the windows' services to the diagram (logic_diagram_services.cpp) ----
// The display text, drawing objects, fragment pictures and map icons of the
// query engine's diagram, and the logic editor's undo of query edits.
void InstallLogicDiagramServices();
