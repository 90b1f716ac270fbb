// tree_window_hooks.cpp: the tree window's hooks and their empty defaults.
#include "treewin/tree_window_hooks.h"

namespace {
TreeWindowHooks installed;
}

// The whole set is replaced, with no merging of single hooks. The old set is returned so that the
// caller can put it back.
TreeWindowHooks SetTreeWindowHooks(const TreeWindowHooks& hooks)
{
    TreeWindowHooks previous = installed;
    installed = hooks;
    return previous;
}

const TreeWindowHooks& InstalledTreeWindowHooks() { return installed; }

HWND TreeNodeCombo() { return installed.nodeCombo ? installed.nodeCombo() : nullptr; }

// Without the hook the answer is false.
bool NodeComboDrivesSelection()
{
    return installed.comboDrivingSelection && installed.comboDrivingSelection();
}
