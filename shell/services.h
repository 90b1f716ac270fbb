// services.h: what the shell needs from the windows above it (querywin,
// treewin, cmap), in one place.
//
// The shell links without the windows; the windows' start-up installs these
// (a shell test installs its doubles). Until one is installed its default
// stands in: a window class whose procedure is missing is registered with
// the default procedure and the frame opens no window of it, a query maker
// answers "cancelled", a question about a window answers "none", and a
// release has nothing to release. Nothing here blocks or needs a window.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

#include <cstddef>

class ABSTREE;
class CQUERY;
class TreeNode;
struct DRAWITEMSTRUCT;
struct QueryRecord;

// The procedures of the windows' classes, by class name. Registration reads
// them once (RegisterWindowClasses), so they are installed before it runs.
struct WindowClassProcedures {
    WNDPROC MdiTMap = nullptr; // query window
    WNDPROC TMapV = nullptr;   // its rows view
    WNDPROC CQueryV = nullptr; // its logic panels
    WNDPROC TextV = nullptr;   // sentence text pane
    WNDPROC MdiTree = nullptr; // tree window
    WNDPROC TreeV = nullptr;   // its tree pane
    WNDPROC NodeV = nullptr;   // node preview
    WNDPROC DTBar = nullptr;   // the Edit Node dialog's bar
    WNDPROC FltLBox = nullptr; // filtered list of the Edit Node dialog
    WNDPROC MdiCMap = nullptr; // map window
    WNDPROC CMapV = nullptr;   // its outline and table pane
    WNDPROC CMapP = nullptr;   // its information pane
};

struct ShellServices {
    WindowClassProcedures procedures;

    // ---- the query makers behind the frame's Query menu ----
    // Each asks for its input and answers a new leaf, or none when the user
    // cancelled. Default: none (cancelled).
    CQUERY* (*makeCorpusTextQuery)(HWND owner, const char* initial, int modify) = nullptr;
    CQUERY* (*makeTextFragmentQuery)(HWND owner, const char* initial, int modify) = nullptr;
    CQUERY* (*makeNodalQuery)(HWND owner, int inexact, const char* initial, int modify, int ask) = nullptr;
    CQUERY* (*makeMarkupQuery)(HWND owner, const char* initial, int modify) = nullptr;
    CQUERY* (*makeRandomSampleQuery)(HWND owner, int percentage, int modify) = nullptr;
    // low and high: the numeric range, the largest float for none.
    CQUERY* (*makeVariableQuery)(HWND owner, int preferThisWindow, ABSTREE* selection, float low,
                                 float high) = nullptr;
    // Asks for a query file and opens it; the fragment leaf of a ".qtf" file
    // (for a fragment editor), none for the other kinds (opened already).
    CQUERY* (*openQueryFile)(HWND owner) = nullptr;
    // Opens a query window that takes the query; its window, none when none
    // opened. Default: the query is deleted and nothing opens.
    HWND (*openQueryWindow)(CQUERY* query, int saveFlag) = nullptr;

    // ---- what the frame asks of the windows ----
    // The query window that was active last, or none.
    HWND (*lastActiveQueryWindow)() = nullptr;
    // A copy of that window's query (the caller owns it), or none.
    CQUERY* (*copyWindowQuery)(HWND queryWindow) = nullptr;
    // The tree of the window's current row, or none.
    TreeNode* (*currentRowTree)(HWND queryWindow) = nullptr;
    // Ends the window's link with the tree window in the slot (0: the spy).
    void (*unlinkTreeWindow)(HWND queryWindow, int slot) = nullptr;
    // The window's view options become the defaults of new query windows.
    void (*adoptViewOptions)(HWND queryWindow) = nullptr;
    // A query made from the map window's selection (the caller owns it), or none.
    CQUERY* (*buildQueryFromSelection)(HWND mapWindow) = nullptr;
    // The text of the map window's current selection into the buffer; false
    // (buffer untouched) when it has none.
    bool (*selectionText)(HWND mapWindow, char* buffer, std::size_t size) = nullptr;
    // Clears the selection of the current variable, when there is one.
    void (*clearVariableSelection)() = nullptr;
    // Looks for speech CDs again (command 764).
    void (*rescanAudio)() = nullptr;

    // ---- what the bars ask of the windows ----
    // Draws an item of the toolbar's node list (its item data a tree node) as
    // the tree windows draw nodes, once the item's ground is filled and its
    // rectangle clipped; false when it cannot now (the item then shows its
    // text). Default: the item's text.
    bool (*drawNodeComboItem)(const DRAWITEMSTRUCT* item) = nullptr;
    // The help context of the next help-linked item of the expression drawn
    // last, 0 when none. Default: none.
    int (*nextHighlightedItem)() = nullptr;
    // Whether the active query window has searches running (the busy figure
    // turns in the search button only then). Default: while a search runs.
    bool (*activeWindowSearching)() = nullptr;

    // ---- the internal clipboard's tree-node and map-column sides ----
    // A new editable node of the tree windows, cleared; none when memory ran
    // out. Default: a plain tree node.
    TreeNode* (*newEditableNode)() = nullptr;
    // Frees a node newEditableNode made, with all it owns. Default: as a
    // plain tree node.
    void (*deleteEditableNode)(TreeNode* node) = nullptr;
    // Makes a fragment node's view record again (link handles, label rows).
    // Default: nothing.
    void (*attachNodeViewRecord)(TreeNode* node) = nullptr;
    // After `node` was cut or copied in a tree window and `fragment` (the
    // clipboard's copy of it) made: a new one-node fragment leaf from them
    // (element set: the selected formula element of `node` becomes its whole
    // formula first), unregistered. Default: none.
    CQUERY* (*makeNodeClipboardQuery)(TreeNode* node, const TreeNode* fragment, int element) = nullptr;
    // A map column's own query (not a copy). Default: none.
    CQUERY* (*columnQuery)(const QueryRecord* column) = nullptr;
    // A new copy of a column record with its own copy of its query; none
    // when memory ran out. Default: none.
    QueryRecord* (*copyColumnRecord)(const QueryRecord* column) = nullptr;
    // Frees a record copyColumnRecord made, with its contents. Default: nothing.
    void (*freeColumnRecord)(QueryRecord* column) = nullptr;

    // ---- releases at shut-down, in the shell's order ----
    void (*freeStatCaptions)() = nullptr;
    void (*freeAudioTables)() = nullptr;
    // The corpus-tree editor's copied branch, when there is one.
    void (*freeCopiedBranch)() = nullptr;
};

// Installs the services (the whole set) and answers the set it replaces.
ShellServices SetShellServices(const ShellServices& services);
const ShellServices& InstalledShellServices();

// The calls, each falling back to its default.
CQUERY* MakeCorpusTextQuery(HWND owner, const char* initial, int modify);
CQUERY* MakeTextFragmentQuery(HWND owner, const char* initial, int modify);
CQUERY* MakeNodalQuery(HWND owner, int inexact, const char* initial, int modify, int ask);
CQUERY* MakeMarkupQuery(HWND owner, const char* initial, int modify);
CQUERY* MakeRandomSampleQuery(HWND owner, int percentage, int modify);
CQUERY* MakeVariableQuery(HWND owner, int preferThisWindow, ABSTREE* selection, float low, float high);
CQUERY* OpenQueryFile(HWND owner);
// Nothing for a null query.
HWND OpenQueryWindow(CQUERY* query, int saveFlag);
HWND LastActiveQueryWindow();
CQUERY* CopyWindowQuery(HWND queryWindow);
TreeNode* CurrentRowTree(HWND queryWindow);
void UnlinkTreeWindow(HWND queryWindow, int slot);
void AdoptViewOptions(HWND queryWindow);
CQUERY* BuildQueryFromSelection(HWND mapWindow);
bool SelectionText(HWND mapWindow, char* buffer, std::size_t size);
void ClearVariableSelection();
void RescanAudio();
void DrawNodeComboItem(const DRAWITEMSTRUCT* item);
int NextHighlightedItem();
bool ActiveWindowSearching();
void FreeStatCaptionsService();
void FreeAudioTables();
void FreeCopiedBranch();
TreeNode* NewClipboardNode();
void DeleteClipboardNode(TreeNode* node);
void RefreshClipboardNodeView(TreeNode* node);
CQUERY* MakeNodeClipboardQuery(TreeNode* node, const TreeNode* fragment, int element);
CQUERY* ClipboardColumnQuery(const QueryRecord* column);
QueryRecord* CopyColumnRecord(const QueryRecord* column);
void FreeColumnRecord(QueryRecord* column);

// Deletes a query tree the shell was handed and cannot give to a window.
void DeleteUnusedQuery(CQUERY* query);

// The variables the Variable dialog shows, from the corpus map: their tree,
// the selection marks of their values, numeric ranges and descriptions, and
// the painting of a value's row. Installed by the map's start-up; until then
// the dialog offers no variable.
struct VariableListServices {
    // The root of the corpus's variable tree (its children are the variables).
    ABSTREE* (*variables)() = nullptr;
    // The node holds numbers or ranges among its values.
    bool (*isNumeric)(const ABSTREE* node) = nullptr;
    bool (*isSelected)(const ABSTREE* node) = nullptr;
    // Marks or clears the node and its whole subtree; `list` (may be none) is
    // the dialog's value list whose rows repaint, rows `rowHeight` high.
    void (*setSelection)(ABSTREE* node, bool selected, HWND list, int rowHeight) = nullptr;
    // The lowest lower bound of the subtree's numbers and ranges, with the
    // highest upper bound through `high` (3.4028235e38 both when none).
    float (*numericRange)(ABSTREE* node, float& high) = nullptr;
    // Marks exactly the values within [low, high] (3.4028235e38: open).
    void (*selectInRange)(ABSTREE* variable, float low, float high) = nullptr;
    // Carries the marks of another copy of the variable onto the shown one.
    void (*copySelection)(ABSTREE* shown, const ABSTREE* source) = nullptr;
    // The selection's description appended to the buffer: with the range
    // when `withRange`, else plain.
    void (*describe)(ABSTREE* variable, char* buffer, std::size_t size, bool withRange, float low,
                     float high) = nullptr;
    // Paints a node's row of the value list in the item's rectangle.
    void (*paintListRow)(const ABSTREE* node, HDC dc, const RECT& item, bool selected) = nullptr;
};
VariableListServices SetVariableListServices(const VariableListServices& services);
const VariableListServices& VariableList();
