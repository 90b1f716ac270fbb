// internal_clipboard.h: the program's own clipboard for copy and paste
// between its windows: one logical query, one fragment node and one map
// table column, shared by every window. Whenever the fragment node changes,
// its text also goes to the desktop's clipboard for other programs.
//
// What each item holds after the operations that set it:
//   SetClipboardQuery    the fragment mirrors the root node of the query's
//                        fragment (none when the query has none);
//   SetClipboardFromNodes the query is a one-node fragment leaf made from the
//                        copied node, and there is no column;
//   SetClipboardColumn   the query is a copy of the column's query.
// The query's leaves are registered with the query-result registry while the
// clipboard holds it.
//
// The fragment node is an editable node of the tree windows and the column a
// map window's column record: the shell makes, copies and frees them through
// shell/services.h.
#pragma once

#include "platform/window.h"

class CQUERY;
class TreeNode;
struct QueryRecord;

// The three items, each none while empty.
extern CQUERY* ClipboardQuery;
extern TreeNode* ClipboardFragment;
extern QueryRecord* ClipboardColumn;

// With a node: the fragment item becomes a copy of its label (fragment data,
// discontinuity and link record included) and the node's text goes to the
// desktop's clipboard (its node logic for a fragment node, else its label).
// With none: the fragment item is deleted.
void UpdateClipboardFragment(const TreeNode* node);
// Replaces the query item: with none, the query and fragment items are
// cleared (the column stays); else the query itself (copy clear: the
// clipboard takes it over) or a deep copy of it, its leaves registered, and
// the fragment item follows its fragment's root.
void SetClipboardQuery(CQUERY* query, bool copy);
// After a tree node was cut or copied: no column, the node in the fragment
// item, and a one-node fragment leaf made from it as the query (element: the
// selected formula element of the node being edited becomes its formula).
void SetClipboardFromNodes(TreeNode* node, bool element);
// After a map column was copied: the query item a copy of its query, the
// column item a copy of the record.
void SetClipboardColumn(const QueryRecord* column);
// A new deep copy of the query item for the logic panel, its leaves
// registered and labels reset, joined by "and"; it becomes the current
// element (the given one loses the mark) and the panel is told to lay
// itself out again (WM_USER+52, code 2). The caller inserts it. None, and
// nothing posted, when the clipboard holds no query.
CQUERY* PasteClipboardQuery(HWND panel, CQUERY* current);

// The releases at shut-down, in this order.
void FreeClipboardFragment();
void FreeClipboardColumn();
void FreeClipboardQuery();
