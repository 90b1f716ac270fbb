// tree_window.h: the tree window ("MdiTree"), an MDI document that shows one
// tree: a corpus sentence (viewer, spy of a query window, or editor once its
// edit lock is taken) or a tree fragment being built. TreeWindow is the
// tree's drawing followed by the window's own state; the window holds it
// behind its first window word. Its panes are the tree pane ("TreeV", child
// 13) and the sentence text pane ("TextV", child 15).
//
// Kinds (the drawing's mode): 0 a corpus tree, 2 a fragment without a file,
// 3 a fragment with a file.
#pragma once

#include "corpus/sentence_position.h"
#include "platform/window.h"
#include "treewin/tree_drawing.h"

#include <cstdint>

class CQUERY;
class PTRLIST;
class TreeNode;
class EL;

inline constexpr int CorpusTreeMode = 0;
inline constexpr int NewFragmentMode = 2;
inline constexpr int FileFragmentMode = 3;

inline constexpr int TreePaneId = 13;
inline constexpr int TextPaneId = 15;

// Codes of the link protocol between tree windows and query windows.
inline constexpr WPARAM LinkMeAgain = 0;      // tree window to query window: link me again
inline constexpr WPARAM FedLeafLinked = 0;    // query window to fragment editor
inline constexpr WPARAM FedLeafGone = 2;      // query window to fragment editor
inline constexpr WPARAM FragmentLabelAsk = 4; // any window to fragment editor
inline constexpr WPARAM LinkMe = 100;         // both ways: link (me / you are linked)
inline constexpr WPARAM UnlinkMe = 102;       // both ways: unlink (me / you are unlinked)
inline constexpr WPARAM ShowThisTree = 104;   // query window to tree window: the current row's tree
inline constexpr WPARAM TextOptionsChanged = 108;

struct TreeWindow : TreeDrawing {
    CQUERY* query; // owned: the query handed over at creation (may be none)
    HWND window;
    std::int32_t inspectorListState, inspectorPage;
    std::int32_t searchOutdated;
    std::int32_t inspectorShown;
    PTRLIST* connectedLeaves;
    HWND treePane, textPane, textEditor;
    HMENU nodePopup;
    std::int16_t nodePopupState;
    std::int32_t nodePopupX, nodePopupY;
    void* formulaFrames;
    void* formulaMenuNode;
    void* formulaDragSource;
    void* formulaMenuElement;
    void* formulaDragElement;
    EL* helpTerms[3];
    char* folder;      // owned: the edit folder of the text, or the fragment file's path
    char location[32]; // the sentence's location as its query window shows it
    SentencePosition position;
    char fileName[16];
    std::int32_t locked; // a corpus tree without the edit lock
    std::int32_t paneFocused;
    std::int32_t textPaneFlags; // bit 2 overlap, bits 4-5 the extra-corpus level
    std::int32_t previewMove;
    std::int32_t speakerHighlight;
    std::int32_t textPaneMode; // 0 tree only, 1 tree and text, 2 text only
    std::int32_t maximized, minimized;
    std::int32_t problemStateAtLoad;
    // The tree pane's drag: the current point, the dragged nodes' anchors
    // (and their count) and the autoscroll timer.
    std::int32_t dragX, dragY;
    POINT* dragAnchors;
    std::int32_t dragAnchorCount;
    UINT_PTR autoscrollTimer;
    std::int32_t changed;
    std::int32_t autoconnect;
    std::int32_t zoomToFocus;
    HWND linkedQueryWindow;
    HWND relinkQueryWindow;
    std::int32_t unlinkedForEditing;
    std::int32_t logicNormalStale, logicIsNormal;
    std::int64_t fileTime;
    void* blinkNode;
    std::int32_t blinkHandle;
    UINT_PTR blinkTimer;
    void* secondMarkFirst;
    void* secondMarkLast;

    bool IsFragment() const { return mode != CorpusTreeMode; }

    void ClearPointers();
    bool Create(HWND window);
    void SetTree(bool newTree, bool zoom);
    void Destroy();
    void FreeUndoAndFonts();
    void SetFileName(const char* path, const char* name);
    void FindFocusRange();
    void FillNodeCombo(EditableNode* select);
    void EnableNodeCombo();
    void DisableNodeCombo();
    HICON Icon() const;
    // Spy side of the link with a query window.
    void LinkToQueryWindow(HWND queryWindow);
    void Unlink();
    void OnUnlinked();
    void ShowRowTree(const TreeNode* tree);
    void ShowMatch(bool zoom);
    void ToggleZoomToFocus();
};

// The active tree window (0 when none is active), the frame and the MDI
// client as the last tree window created saw them.
extern HWND ActiveTreeWindow;

LRESULT MdiTreeWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT HandleTreeWindowMessage(TreeWindow* tree, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The window's object, or none.
TreeWindow* GetTreeWindow(HWND window);

// Commands and view options.
LRESULT HandleTreeCommand(TreeWindow* tree, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The editing commands (Undo, insert, delete, cut, copy, paste, shift); false
// for other ids.
bool HandleTreeEditCommand(TreeWindow* tree, int id, LPARAM lparam);
// The mark-up commands of a corpus-tree editor (636-674); false for other ids.
bool HandleTreeMarkupCommand(TreeWindow* tree, int id);
LRESULT HandleTreeLinkMessage(TreeWindow* tree, HWND window, WPARAM code, LPARAM argument);
void SetTreeOrientation(int orientation);
void ChangeTreeOrientation(TreeWindow* tree, int orientation);
void ChangeJustification(TreeWindow* tree, int justification);
void ChangeLineStyle(TreeWindow* tree, int style);
void ChangeBoxSize(TreeWindow* tree, int size);
void SetLabelParts(TreeWindow* tree, int parts);
void SetTextPaneMode(TreeWindow* tree, int mode);
void SetAutoscale(TreeWindow* tree, bool on);
void SetPreviewMove(TreeWindow* tree, bool on);
void SetTextPaneFlags(TreeWindow* tree, int flags, bool propagate);
void ToggleSpeakerHighlight(TreeWindow* tree, bool propagate);
void ToggleWizardSelection(TreeWindow* tree);
// Writes the window's tree or fragment (the close question's Yes); false
// keeps the window open.
bool SaveTreeWindow(TreeWindow* tree);
// The panes laid out again for the window's text-pane mode.
void ArrangeTreePanes(TreeWindow* tree);
// The full relayout of WM_USER+52 (shared view settings changed).
void RelayoutTreeWindow(TreeWindow* tree);

// Menus and title.
void UpdateTreeMenus(TreeWindow* tree);
void RefreshTreeMenus(TreeWindow* tree);
void UpdateFileMenu(TreeWindow* tree);
void UpdateSystemMenu(TreeWindow* tree);
void UpdateViewCaptions(TreeWindow* tree);
void UpdateTextPaneItems(TreeWindow* tree);
void UpdateAutoscaleItem(TreeWindow* tree);
void UpdateScaleItems(TreeWindow* tree);
void UpdateLabelPartItems(TreeWindow* tree);
void UpdatePreviewItem(TreeWindow* tree);
void UpdateWizardSelectItem(TreeWindow* tree);
void EnableEditViewPopups(TreeWindow* tree);
void UpdateTreeWindowTitle(TreeWindow* tree);

// The text pane: laid out again and given the selection's words.
void RefreshTextPaneHighlight(TreeWindow* tree, bool relayout);

// Installs the tree windows' class procedures into the shell's services and
// the drawing's hooks into the tree window.
struct ShellServices;
void InstallTreeWindowServices(ShellServices& services);
