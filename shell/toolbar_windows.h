// toolbar_windows.h: the frame's two bar windows. The main command bar
// ("VN3MTBar", shown while the display option asks for it) carries the
// "Main" set and the search button, and its clicks go to the frame. The
// toolbar window ("VN3TBar") below it carries the set of the active
// document, whose clicks go to that document, the program's title, and six
// controls the tree and map windows use: the node list, the variable list,
// two find fields and the two signs between them.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

struct ButtonBar;

// The toolbar window's controls, in the order of their descriptors.
enum ToolbarControlIndex {
    NodeComboControl,     // 10: the nodes of a tree window (owner-drawn, sorted)
    VariableComboControl, // 9: the variables of the Corpus Map (owner-drawn)
    FindElementControl,   // 25: "Find element"
    FindNodeControl,      // 26: "Find node"
    FindPrefixControl,    // 27: "+<"
    FindSuffixControl,    // 28: ">"
    ToolbarControlCount
};
inline constexpr int NodeComboId = 10;
inline constexpr int VariableComboId = 9;
inline constexpr int FindElementId = 25;
inline constexpr int FindNodeId = 26;
inline constexpr int FindPrefixId = 27;
inline constexpr int FindSuffixId = 28;
// What Enter in a find field sends (as the notification of WM_COMMAND).
inline constexpr WORD FindFieldEnter = 1025;
extern HWND ToolbarControls[ToolbarControlCount];

// One control of the toolbar window.
struct ToolbarControlDescriptor {
    const char* className;
    DWORD style;
    int id;
    int x, y, width, height;
    const char* text; // also its tooltip
};
extern const ToolbarControlDescriptor ToolbarDescriptors[ToolbarControlCount];

// The toolbar modes: -1 none, 1 a tree window, 4 a query window, 5 to 8 the
// map kinds (Corpus Map, Project, Lexicon, Structary).
inline constexpr int ToolbarModeNone = -1;

LRESULT VN3MTBarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT VN3TBarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The toolbar window's controls, its bar (with the title) and the small
// shared bar.
void CreateToolbarChildren(HWND window);
// Makes one control hidden, its place and width times the scale.
HWND CreateToolbarControl(const ToolbarControlDescriptor& descriptor, HWND parent, double scale);
// Shows exactly the controls of the mode, in their places.
void LayoutToolbarByMode(int mode);
// The main command bar's buttons follow the frame menu's state of their commands.
void SyncToolbarWithMenu();
// The find fields' keys: Enter tells the toolbar window, the moving keys go
// to the active document.
LRESULT ToolbarEditSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// A sunken edge around a find field that shows.
void DrawEditFieldFrame(HDC dc, HWND toolbar, HWND field);
// The tooltip text of a toolbar control (its descriptor's), or none for
// another window.
const char* ToolbarControlTipText(HWND window);

// Destroys and frees the toolbar window's bar and the small shared bar.
void DestroyToolbarButtonBars();
// The toolbar window's height: its bar's height and its bottom line.
int ToolbarWindowHeight(HWND toolbar);
// Whether the bar windows' classes have their procedures.
bool ToolbarWindowsAvailable();
