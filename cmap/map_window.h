// map_window.h: the map window (class "MdiCMap") and its state: the outline
// of the corpus with its table of count columns in the "CMapV" pane, the
// information pane "CMapP" beside it, and the splitter between them.
//
// One window of each kind is open at most (MapWindows in the shell); the
// kind is fixed at creation. The Corpus Map groups the texts, subtexts and
// speakers of the corpus by the values of the current variable.
#pragma once

#include "cmap/map_rows.h"
#include "cmap/table_columns.h"
#include "platform/window.h"

#include <cstdint>
#include <string>
#include <vector>

class CQUERY;
class HEADFRAME;
struct ColumnSpec;
struct LexiconState;
class VAR;
class VAR_V;
struct QueryRecord;
struct QueryResult;
struct SearchCell;
struct ShellServices;
struct UndoRecord;

// The map kinds (the window answers KindQueryMessage with kind + 4).
enum MapKind : int { CorpusMapKindIndex = 0, ProjectMapKind = 1, LexiconMapKind = 2, StructaryMapKind = 3 };

// Geometry of the map panes.
inline constexpr int MapHeadingHeight = 19;
inline constexpr int MapSplitterWidth = 4;
inline constexpr int MapInitialSplitter = 239;
inline constexpr int MapInitialTableLeft = 240;
inline constexpr int MapMinSplitter = 100;
inline constexpr int MapViewId = 95; // the outline and table pane's control id
inline constexpr int MapPaneId = 94; // the information pane's
inline constexpr UINT MapDragTimer = 55;
inline constexpr UINT MapNotifyTimer = 59;
inline constexpr UINT MapNotifyDelay = 100; // ms after the last row change

struct MapWindow {
    HWND window = nullptr; // the MDI child
    VAR_V* root = nullptr; // the outline, owned
    char* rowName = nullptr;
    char* description = nullptr; // above the outline in the heading
    int kind = CorpusMapKindIndex;
    HWND view = nullptr; // CMapV
    HWND pane = nullptr; // CMapP
    bool viewFocus = false, frameHighlight = false, paneFocus = false;
    bool maximized = false, minimized = false;
    int clientHeight = 0, clientWidth = 0;
    int headingHeight = MapHeadingHeight;
    VAR_V** rows = nullptr; // the visible rows, first visible row first
    int capacity = 0;
    VAR_V* current = nullptr;
    int firstRow = 0, lastRow = 0, rowCount = 0, currentRow = 0, largestFirst = 0;
    int searchOptions = 0;
    int visibleRows = 0;
    int columnCount = 0, visibleColumns = 0;
    int offset = 0, largestOffset = 0;
    int selectedColumn = -1;
    int viewWidth = 0, viewHeight = 0;
    int splitter = MapInitialSplitter;
    HEADFRAME* columns = nullptr;
    int tableLeft = MapInitialTableLeft, tableRight = MapInitialTableLeft;
    HRGN cellClip = nullptr, outlineClip = nullptr;
    RECT rowsArea{}, heading{}, outlineArea{}, tableArea{}, selectionFrame{}, splitterRect{};
    VAR* variableRoot = nullptr; // shared
    VAR* variable = nullptr;     // the current variable (Corpus Map)
    HDC measure = nullptr;       // the row font on a display context, for labels
    UINT_PTR notifyTimer = 0;
    // The Lexicon and the Structary (map_lexicon.cpp).
    std::uint32_t labelOptions = 0; // label option mask of item texts
    std::uint32_t firstMask = 0, secondMask = 0;
    ColumnSpec* spec = nullptr;      // the item settings, owned
    LexiconState* lexicon = nullptr; // what the rows read through, owned
    // The drags: 5 grab-scrolling, 6 grab-scrolling rows, 15 the splitter
    // (on the child) or a column's width (on the pane), 16 the outline's edge.
    int dragMode = 0;
    int dragLine = 0; // x of the drag's line
    POINT press{};    // the press, in the pane
    POINT pressScreen{};
    int pressFirst = 0, pressOffset = 0;
    int dragColumn = -1, dragColumnLeft = 0, dragWidth = 0;
    QueryRecord* pairColumn = nullptr; // with Shift: the next column, which gives up what the first gains
    int pairTotal = 0;
    bool dragShift = false;
    UndoRecord* undo = nullptr; // the column undo list, newest first
    int queryCount = 0, derivedCount = 0;
    // The result records of the column queries whose searches still run.
    std::vector<QueryResult*> pendingRecords;
    CQUERY* browseQuery = nullptr;  // owned: a copy of the last query browsed from the map
    std::vector<CQUERY*> connected; // the queries that take this map's selection (not owned)
    bool autoconnect = false;
    int searchDirection = 1; // 0 backwards, 1 forwards

    // Creation, from WM_CREATE; false when the window cannot be made.
    bool Create(HWND child);
    void Destroy();
    LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT OnViewMessage(HWND view, UINT message, WPARAM wparam, LPARAM lparam);
    void OnCommand(int id, int code, LPARAM lparam);
    void Activate(bool active);

    void BuildOutline();
    // The toolbar's variable box: every variable, the current one selected.
    void FillVariableCombo();
    void SelectVariableInCombo();
    // Select Variable (F2) of the Corpus Map: the box focused with its list
    // dropped, or, when it has the focus, the focus back to the pane.
    void ToggleVariableBox();
    void DeleteOutline();
    void MakeDescriptionText();
    void UpdateTitle();
    void SetCurrentVariable(VAR* next);
    void RestartNotifyTimer();
    // The frame's menu items of the map (only while this map is the active one).
    void UpdateMenus();
    // The map's toolbar buttons follow the same state.
    void UpdateToolbarButtons();
    // A value named by its text ("variable = value" or a path of names).
    void ShowValue(const char* text);
    void SelectNodeByPath(const char* text);
    void Refresh();

    // Layout and painting (map_pane.cpp).
    void LayoutPanes();
    void LayoutTablePane();
    void FillVisibleRows(bool keepCurrent);
    bool RecountRows();
    void UpdateVerticalScrollBar();
    void UpdateHorizontalScrollBar();
    void UpdateSelectionFrame();
    void RepaintSelectionFrame();
    // The current row's band and its frame painted again.
    void InvalidateCurrentRow();
    VAR_V* SelectRow(int n, VAR_V* node, bool force);
    void SelectNode(VAR_V* node, bool locate);
    void GoToRow(int n, VAR_V* node, int placement);
    bool ScrollTo(int x, int first);
    void PaintTable(HDC dc, const RECT& paint);
    void PaintSplitter(HDC dc);
    void PaintCells(HDC dc, VAR_V* row);
    void ToggleHeading();
    void ToggleTable();
    // The splitter dragged with the mouse on the child (map_input.cpp).
    LRESULT OnFrameMouse(UINT message, WPARAM wparam, LPARAM lparam);
    void DrawDragLine(int x);
    // The mouse in the outline and table pane (map_mouse.cpp).
    LRESULT OnTableMouse(UINT message, WPARAM wparam, LPARAM lparam);
    void DrawPaneLine(int x, bool dotted);
    void BeginColumnResize(int x, int column);
    void TrackColumnResize(int x);
    void EndColumnResize();
    void EndBoundaryDrag();
    void OnDragOver(int x);
    void CycleFocus(bool backwards);
    void AfterRowChange();
    // Keys of the pane and expansion (map_input.cpp).
    void OnKeyDown(int key);
    int ExpandToLevel(int level);
    void ToggleNodeExpansion(VAR_V* node);
    VAR_V* RowNode(int n);
    int RowHeight() const;
    // The font the rows are drawn in.
    HFONT RowFont() const;
    // The Lexicon and the Structary (map_lexicon.cpp): masks, item settings
    // and index state at creation; the outline from the item settings; the
    // options dialog and the settings it hands back; a row opened
    // (split and lines made when first opened); the masks of WM_USER + 78.
    void CreateLexicon();
    void DestroyLexicon();
    void BuildLexiconOutline();
    void MakeLexiconDescription();
    void ShowOptions();
    void ApplyColumnSpec(ColumnSpec* next);
    bool ExpandNode(VAR_V* node);
    // The selection query of a Lexicon or Structary row: a fragment leaf.
    CQUERY* BuildItemQuery(VAR_V* node);
    LRESULT SplitMasks() const;
    bool FitSplitterToTable();

    // Columns and their undo (map_columns.cpp). Indexes count hidden columns.
    int SelectColumn(int n, bool force);
    void DeleteColumn(int i);
    int InsertQueryColumn(int columnKind, CQUERY* query, int i, bool record);
    void InsertDerivedColumn(int columnKind, int a, int b, int decimals, int i, bool record);
    int MoveColumn(int slot, int from);
    void SwapColumns(int a, int b);
    bool CanDeleteSelectedColumn();
    int DeleteSelectedColumn();
    void InsertColumnAfterSelection(int columnKind, int a, int b, int decimals);
    void ReplaceSelectedColumn(int columnKind, int a, int b, int decimals);
    void InsertQueryColumnAfterSelection(CQUERY* query);
    void ShiftSelectedColumn(bool left);
    void EditColumn(bool edit);
    void UndoColumns();
    void RefreshColumns();
    QueryRecord* SelectedColumnRecord();
    int UpdateQueryColumns(QueryResult* result, bool pendingOnly);
    void OnSearchFinished(SearchCell* cell);
    void CollectPendingRecords();
    bool IsPendingRecord(const QueryResult* result) const;
    int OnQueryDrop(int payloadKind, void* payload);
    // The selection (map_selection.cpp).
    CQUERY* BuildQueryFromSelection();
    void SelectionQueryLabel(VAR_V* node, char* buffer, std::size_t size) const;
    void ConnectQuery(CQUERY* query);
    void DisconnectQueries();
    void BrowseCorpus();
    void OpenColumnQuery();
    void CopySelection();
    void CutSelection();
    void PasteClipboard();
    // Find Next (F3, Enter in a search field; map_find.cpp): the next row in
    // the search direction whose label matches the first search field; 0
    // when nothing was searched. The fields last searched and whether that
    // search failed (the same fields are not searched again).
    int FindNext();
    std::string findFields[2];
    bool findFailed = false;
    // Save to Disk (command 565, map_export.cpp): the dialog, then the table
    // file named by the dialog; the dialog's word, 0 when cancelled.
    int Save();
    bool WriteTable(std::uint32_t word, const char* name);
    // Operand numbers of the derived columns (and of the clipboard's column
    // when it came from this map) after a change of the list.
    void RenumberColumns(ListChange change, int p, int q = -1);
};

// The query a drop on a map carries (the caller owns it), or none. The query
// drag fills this in; until then a payload of kind 0 is a query node and one
// of kind 9 a query window, each copied (the sender keeps its own).
extern CQUERY* (*TakeDroppedQuery)(int payloadKind, void* payload);
CQUERY* CopyDroppedQuery(int payloadKind, void* payload);

// The undo of the column records (ops 45 to 50) on a map window, and the
// release of a saved derived column; put into the core's undo hooks.
void InstallMapColumnUndo();

// The row whose names follow the path ("name:name..."), searched among
// every row below `root` when `deep`; else the first row whose name began
// with the path's first name; none when neither exists.
VAR_V* FindRowByPath(VAR_V* root, const char* text, bool deep);

// The window procedures of the map's classes.
LRESULT MdiCMapWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CMapVWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CMapPWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The map window's state, or none.
MapWindow* GetMapWindow(HWND window);
// The active map window, 0 when none is active.
extern HWND ActiveMapWindow;
// Puts the map's procedures into the shell's services.
void InstallMapWindowServices(ShellServices& services);
