// fragment_save.h: saving a fragment editor's fragment as a .qtf file (tree
// text), safely: a temporary file beside it, flushed and renamed over it. A
// save that fails says "Not saved!" and keeps the undo list and the changed
// mark, so that nothing the user made is lost.
#pragma once

struct TreeWindow;

// 557 Save QTF (ask 0) and 565 Save QTF as (ask 1): 1 when written, 0 when
// cancelled or not written.
int SaveFragment(TreeWindow* tree, bool ask);
// Writes the fragment to the path (tree text); false when it was not written.
bool WriteFragmentFile(TreeWindow* tree, const char* path);
