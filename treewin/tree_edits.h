// tree_edits.h: changing the tree of an unlocked corpus-tree editor or a
// fragment editor: inserting and deleting nodes, moving and shifting
// branches, ditto chains, and undo. Every operation pushes the records that
// take it back (core/undo_record.h) and closes them as one group, so that one
// Undo takes back one user action; a refused operation records nothing.
//
// Op codes of the tree editor (operands; what undoing does):
//   0 removed node (children lifted)      the node takes its children back
//   1 inserted node                       removed, children lifted, deleted
//   2 node, former parent                 back under the parent by word order
//   3 first, last selected                the selection to restore
//   4/5 first, last of a shifted range    moved forward (4) or back (5)
//   6/7 node, saved label copy            the label comes back from the copy
//   8 removed leaf                        attached again
//   9 target leaf, its word               the leaf gets its word back
//  10 word taken from a target            the word goes back to its leaf
//  12 first word, saved link targets      the ditto chains come back
//  13 former root                         root again (a new parent removed)
//  14 former root (removed)               root again over its child
//  15 new child, node                     the word moves back to the node
//  16/21 fragment node, link word         the four link bytes come back
//  17 inserted word                       unlinked and deleted
//  18 word, holder of the former text     the texts swapped back
//  20 moved node, {parent, previous}      attached again after previous
//  22 root, mark bits                     the bits cleared from the tree
#pragma once

#include <cstdint>

struct TreeWindow;
class EditableNode;
struct DisplayWord;
class TreeNode;

// The undo records' actions, installed into the core's UndoHooks.
void InstallTreeUndoHooks();

// Whether the window may change its tree (a fragment editor, or a corpus tree
// whose edit lock it holds).
bool TreeUnlocked(const TreeWindow* tree);

// ---- Structure (each answers 1 when it changed the tree) ----
bool CanDeleteNodes(const TreeWindow* tree);
int DeleteNodes(TreeWindow* tree);
int InsertParent(TreeWindow* tree);
int PasteNewParent(TreeWindow* tree);
int InsertNewParent(TreeWindow* tree, EditableNode* node);
int InsertChildren(TreeWindow* tree, const EditableNode* source);
int InsertChildrenAfter(TreeWindow* tree, const EditableNode* source);
int PasteOverNodes(TreeWindow* tree, const EditableNode* source);
int CutNodes(TreeWindow* tree);
int CopyNodes(TreeWindow* tree);
EditableNode* MakeNewNode(TreeWindow* tree, const EditableNode* source);
int MoveSelectionUnderNode(TreeWindow* tree, EditableNode* target);
int AttachSelectionToNode(TreeWindow* tree, EditableNode* target, EditableNode* selectFirst);
int ShiftChild(TreeWindow* tree, bool forward);

// ---- Ditto chains (corpus trees) ----
int UnlinkDittoRange(TreeWindow* tree, EditableNode* first, EditableNode* last, int flag);
int TagAsDittoWord(TreeWindow* tree, EditableNode* first, EditableNode* last, EditableNode* chainNode);
void CommitDittoChainEdit(TreeWindow* tree, TreeNode** targets, EditableNode* chainNode, EditableNode* copy,
                          bool redraw);
void CopyLabelToDittoPartners(TreeWindow* tree, EditableNode* node, EditableNode* source, bool redraw);
// Refused (with the message) when words first .. last cannot join the chain
// of the chain node without crossing another chain.
bool CheckDittoCrossing(TreeWindow* tree, EditableNode* first, EditableNode* last, EditableNode*& chainNode);

// ---- Undo and the common ending ----
void UndoTreeEdit(TreeWindow* tree);
void EndTreeEdit(TreeWindow* tree, int keepDialog);
void SelectTreeRange(TreeWindow* tree, EditableNode* first, EditableNode* last);
void RelinkTreeWords(TreeWindow* tree);
// The number of groups in the undo list.
int CountUndoGroups(const TreeWindow* tree);

// ---- Preview Move ----
// Marks the nodes the selected branch may move under (state 1; 2 for those a
// move would leave empty), or with state 0 takes the marks away.
void MarkMovePreview(TreeWindow* tree, EditableNode* first, EditableNode* last, int state, bool immediate);
// Every mark gone; the selection painted selected.
void ClearMovePreview(TreeWindow* tree);

// ---- Fragment links and focus marks ----
std::uint32_t LinkWordOf(const TreeNode* node);
void SetLinkWord(TreeNode* node, std::uint32_t word);
void CopyFragmentLinks(TreeWindow* tree, EditableNode* source, EditableNode* destination, int parts);
void SwapFragmentLinks(TreeWindow* tree, EditableNode* a, EditableNode* b);
void SetParentLink(TreeWindow* tree, EditableNode* node, int value);
void SetParentLinkOfChildren(TreeWindow* tree, EditableNode* node);
void AdoptParentLinks(TreeWindow* tree, EditableNode* parent, EditableNode* first, EditableNode* last);
void ClearLinksForNewLastChild(TreeWindow* tree, EditableNode* oldLast, EditableNode* node);
void MarkFocusRange(TreeWindow* tree, bool record, int kind);
void PushFocusUndo(TreeWindow* tree, int kind);
