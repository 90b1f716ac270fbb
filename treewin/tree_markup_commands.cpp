// tree_markup_commands.cpp: the mark-up commands of an unlocked corpus-tree
// editor: ignoring words, text-unit starts and joins, and the word-range
// markers of self-removal, self-correction, aliases, incomplete words and
// uncertain transcription. They change the text around the words, not the
// tree's shape, so they record no undo and set the changed mark instead.
#include "treewin/editable_node.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

namespace {

void changed(TreeWindow* tree)
{
    tree->changed = 1;
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, FALSE);
    RefreshTextPaneHighlight(tree, true);
    UpdateTreeWindowTitle(tree);
}

// Toggles the marker over the selected word range; answers whether it is set now.
bool toggle_marker(TreeWindow* tree, const char* marker)
{
    EditableNode* first = tree->selectionFirst;
    EditableNode* last = tree->selectionLast;
    const bool on = !first->WordRangeHasMarker(last, marker);
    first->SetWordRangeMarker(last, marker, on);
    return on;
}

// The ignored state is rolled up from the leaves: the whole branches change.
void set_ignored_below(TreeNode* node, bool on)
{
    node->SetIgnoredOverRange(node, on);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        set_ignored_below(child, on);
}

void set_ignored(TreeWindow* tree, bool on)
{
    for (EditableNode* n = tree->selectionFirst; n; n = n->NextSibling()) {
        set_ignored_below(n, on);
        if (n == tree->selectionLast)
            break;
    }
    tree->root->UpdateIgnoredState();
}

} // namespace

bool HandleTreeMarkupCommand(TreeWindow* tree, int id)
{
    switch (id) {
        case 636:
        case 637:
        case 638:
        case 639:
        case 643:
        case 672:
        case 673:
        case 674: break;
        default: return false;
    }
    if (tree->IsFragment() || !TreeUnlocked(tree) || !tree->selectionFirst)
        return true;
    EditableNode* first = tree->selectionFirst;
    EditableNode* last = tree->selectionLast ? tree->selectionLast : first;
    switch (id) {
        case 636: {
            bool anyShown = false;
            for (EditableNode* n = first; n; n = n->NextSibling()) {
                if (n->ignored < 1)
                    anyShown = true;
                if (n == last)
                    break;
            }
            set_ignored(tree, anyShown);
            break;
        }
        case 637: first->SetSentenceStartMark(!first->FirstLeafTextContains("<#>")); break;
        case 638: set_ignored(tree, toggle_marker(tree, "-")); break;
        case 639: toggle_marker(tree, "="); break;
        case 643: toggle_marker(tree, "@"); break;
        case 672: {
            TreeNode* leaf = tree->root->LastLeaf();
            leaf->SetSentenceEndMark(!leaf->HasSentenceEndMark());
            break;
        }
        case 673: set_ignored(tree, toggle_marker(tree, ".")); break;
        case 674: toggle_marker(tree, "?"); break;
        default: break;
    }
    changed(tree);
    return true;
}
