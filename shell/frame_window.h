// frame_window.h: the frame, the program's one top-level window ("VORLAN31",
// "VORLAN III"). It holds the multiple-document client in which every query,
// tree and map window lives, with the main command bar and the toolbar
// window above it; it takes every menu command and key, handles those that
// open windows and run the shell's dialogs, hands every other command to the
// active document, relays the search driver's reports and the program's
// broadcasts to its documents by their kind, and opens the help.
#pragma once

#include "platform/mdi.h"
#include "platform/window.h"

class CQUERY;
class TreeNode;

// The client size from the last WM_SIZE.
extern int FrameWidth;
extern int FrameHeight;
// The main command bar ("VN3MTBar") and the toolbar window ("VN3TBar"), both
// child id 3, or none.
extern HWND MainCommandBar;
extern HWND ToolbarWindow;
inline constexpr int BarChildId = 3;
inline constexpr int MainCommandBarHeight = 61;
// The MDI client's child id and the command id of its first document.
inline constexpr int MdiClientId = 1;
inline constexpr int FirstDocumentId = 1500;
// The last application activation state (brushes made for the foreground
// use the palette only while the program is active).
extern bool ProgramActive;

// What the next tree window takes on creation: its query, its tree, its mode
// (0 viewer, 2 fragment editor for a new or duplicated fragment, 3 fragment
// editor for a query from a file or a window) and the two spy flags.
extern CQUERY* NextTreeQuery;
extern TreeNode* NextTree;
extern int NextTreeMode;
extern bool NextTreeSpy[2];
// The open map window of each map kind (the map windows keep it), and the
// kind of the next one.
extern HWND MapWindows[8];
extern int NextMapKind;
// A copy of a query that the next query window ands into its own, or none;
// the text scope the next query window takes (cleared after each new query);
// set by the query input dialogs: restrict new queries to the current selection.
extern CQUERY* ContextQuery;
extern int TextScope;
extern bool RestrictToSelection;
// The shared creation record of documents.
extern MDICREATESTRUCT MdiCreateRecord;

LRESULT VORLAN31WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Places the main command bar at the top (full width, 61 pixels), the
// toolbar window below it, and the client in the rest.
void LayoutFrameBars();
// Makes the main command bar (a visible clipping child of the frame).
void CreateQueryToolbar();
// Makes or destroys the main command bar as the flag says, lays the frame out
// again, tiles the documents and repaints.
void ToggleQueryToolbar(bool show);
// A query window for a copy of the query; 1.
int OpenQueryCopyWindow(CQUERY* query);
// The title of the last active query window, the text of an active map
// window's selection, or "<none>" (with `none` set): in the 512-byte scratch buffer.
const char* GetActiveQueryTitle(bool* none);
// A copy of the last active query window's query, or a query from the active
// map window's selection, or none.
CQUERY* CopyContextQuery();
// After a query dialog: the pending context query, a repaint, no text scope.
void RefreshAfterNewQuery();
// Record n (from 1) of "helplink.cmp" in the data folder: its 16 characters
// in the 512-byte scratch buffer, or none (no such record, no file).
const char* ReadHelpLink(int n);
// Fills the shared creation record for a document of the class.
MDICREATESTRUCT* FillMdiCreateStruct(const char* windowClass, const char* title);

// The documents of the client without an owner, collected before anything is
// sent to them.
void CollectDocuments(HWND* out, int capacity, int* count);
// Sends the message to each document whose kind passes the filter (none:
// every document).
void RelayToDocuments(UINT message, WPARAM wparam, LPARAM lparam, bool (*filter)(int kind));
// Closes every document that agrees to close; true when none is left.
bool CloseAllDocuments();
// The frame's handling of a command; false for one it leaves to the active
// document.
bool HandleFrameCommand(HWND frame, int id, LPARAM lparam);
// Opens (or focuses and, from the menu, maximises) the map window of a kind.
void OpenMapWindow(int kind, bool fromMenu);
// Opens a tree window with the next window's parameters set from these;
// nothing (the query deleted) when the tree windows are not there.
HWND OpenTreeWindow(int mode, CQUERY* query, TreeNode* tree, bool spy);
// Opens help context id (0: the default topic).
void OpenHelpContext(int id);
