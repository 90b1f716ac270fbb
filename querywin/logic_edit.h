// logic_edit.h: editing a query window's logical query in its left logic
// panel: joining with and/or, negating, bracketing, removing elements or
// branches, inserting, editing a leaf in the dialog that made it, links to
// the windows leaves came from, the internal clipboard, colours, Simplify!
// and Undo.
//
// Every edit pushes logic undo records onto the window's logicUndo list and
// closes their group, so that Undo takes back exactly one user action. The
// records (ops 31 to 40) and their appliers live in core/undo_record.h.
//
// "The element" is the current element, or the group it closes when the
// current element is a closing-bracket row of the left panel.
#pragma once

#include "platform/window.h"

class CQUERY;
struct QueryResult;
struct QueryWindowState;

// Logic undo op codes.
inline constexpr int LogicUndoWholeQuery = 31;
inline constexpr int LogicUndoRemovedBranch = 32;
inline constexpr int LogicUndoReplacedLinked = 34;
inline constexpr int LogicUndoRemovedNode = 35;
inline constexpr int LogicUndoBracket = 36;
inline constexpr int LogicUndoInserted = 37;
inline constexpr int LogicUndoNegation = 39;
inline constexpr int LogicUndoConnective = 40;

// The element the edits act on (none without a current element).
CQUERY* LogicElement(QueryWindowState* state);
// In disjunctive normal form with no single-child node (a root whose only
// child is a leaf counts as simplified).
bool IsQuerySimplified(const CQUERY* query);

// ---- the edits; 1 when done, 0 when not allowed or nothing changed ----
// request: 0 and, 1 or, 2 the present connective reversed.
int SetLogicConnective(QueryWindowState* state, int request);
int NegateElement(QueryWindowState* state);
int BracketElement(QueryWindowState* state);
int RemoveElement(QueryWindowState* state);
int RemoveBranch(QueryWindowState* state);
int CopyLogicElement(QueryWindowState* state, CQUERY* node);
int CutLogicElement(QueryWindowState* state);
int PasteLogicElement(QueryWindowState* state);
int SimplifyQuery(QueryWindowState* state);
int UndoLogicEdit(QueryWindowState* state);

// ---- the undoable steps the edits and the drags are made of; 1 when the
// query's root changed ----
// Inserts the node at the current element: after the group a closing row
// closes (as the last child when that group is the root), as the first
// child of an element with children, else after the element.
int InsertElementWithUndo(QueryWindowState* state, CQUERY* node);
int RemoveBranchWithUndo(QueryWindowState* state, CQUERY* node);
int RemoveElementWithUndo(QueryWindowState* state, CQUERY* node);
// The whole query saved for undo and replaced by a relabelled copy.
void ReplaceQueryByCopy(QueryWindowState* state);
// Replaces the leaf by the new node (freed when it equals the leaf); 1 when
// replaced.
int ReplaceElement(QueryWindowState* state, CQUERY* old, CQUERY* fresh);

// ---- after an edit ----
// Leaves registered, the undo group closed, and (while the views are
// connected) a new evaluable copy that replaces the present one and
// rebuilds the rows unless it equals it (keepEvaluable: always replaced).
void RefreshAfterLogicEdit(QueryWindowState* state, bool keepEvaluable);
// Leaves registered with their searches started, then RefreshAfterLogicEdit.
void ReregisterQuery(QueryWindowState* state);
// The left panel shows the query again.
void ShowQueryInLeftPanel(QueryWindowState* state);

// ---- leaves and their source windows ----
// Runs the leaf's dialog again (or activates its source window); 1 when the
// leaf was replaced.
int EditElement(QueryWindowState* state, int reuse);
void ConnectElement(QueryWindowState* state, CQUERY* leaf, int noActivate);
void ConnectElementWindow(CQUERY* leaf, HWND owner, HWND panel, int noActivate);
HWND OpenElementSource(CQUERY* leaf);
bool ElementWindowShowsLeaf(HWND window, const CQUERY* leaf);
// A query made from what the window shows (a tree window's fragment, a map
// window's selected row), or none.
CQUERY* QueryFromWindow(HWND window);
// A source window changed: every leaf linked to it takes its new query.
void RefreshLinkedLeaves(QueryWindowState* state, HWND window, int pane);

// ---- colours ----
// slot 0 to 11, or -1 to step (previous: one down, else one up, wrapping).
void ColourElement(QueryWindowState* state, int slot, bool previous);
void OnRecordColourChanged(QueryWindowState* state, QueryResult* record);

// ---- commands ----
// 571 to 581.
void ExecuteLogicCommand(QueryWindowState* state, int id);
// The query window's logic commands and edit messages, installed into its
// QueryWindowHooks.
void InstallLogicEditHooks();

// What tree windows add (none until installed): a linked query made from the
// fragment a tree window holds, and whether its fragment equals a leaf's.
struct LogicEditTreeHooks {
    CQUERY* (*linkedQueryFromTree)(HWND treeWindow) = nullptr;
    bool (*treeShowsFragment)(HWND treeWindow, const CQUERY* leaf) = nullptr;
};
LogicEditTreeHooks& InstalledLogicEditTreeHooks();
