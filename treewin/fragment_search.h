// fragment_search.h: a fragment editor's fragment searched in query windows:
// the query made from it, the query leaves it feeds (Autoconnect), whether
// they hold an older fragment, and Start / Update Search (F4).
#pragma once

#include "platform/win_handles.h"

class CQUERY;
struct TreeWindow;

// A new fragment leaf of the fragment (the caller owns it); none without a tree.
CQUERY* MakeQueryFromQtf(TreeWindow* tree);
// The same, and the window's own query becomes a registered copy of it.
CQUERY* MakeLinkedQueryFromQtf(TreeWindow* tree);
// The leaf is fed by this editor: linked to it and kept in connectedLeaves.
void RegisterFedLeaf(TreeWindow* tree, CQUERY* leaf);
// A fed leaf went away.
void ForgetFedLeaf(TreeWindow* tree, CQUERY* leaf);
// searchOutdated := some fed leaf holds another fragment.
void UpdateSearchOutdated(TreeWindow* tree);
// F4: a new query window, or (fed leaves outdated) the fed leaves updated.
void StartFragmentSearch(TreeWindow* tree);
// 563's caption and state, 632, 633.
void UpdateSearchMenuState(TreeWindow* tree);
// Commands 557, 563, 565, 632, 633 of a fragment editor; true when handled.
bool HandleFragmentSearchCommand(TreeWindow* tree, int id);
// WM_USER+66 codes 0, 2 and 4 and WM_USER+81 of a fragment editor.
LRESULT HandleFragmentLinkMessage(TreeWindow* tree, UINT message, WPARAM code, LPARAM argument);
// Frees the fed-leaf list (the window closes).
void ReleaseFragmentSearch(TreeWindow* tree);
// The query windows' hook that asks a tree window for its linked query.
void InstallFragmentSearchHooks();
