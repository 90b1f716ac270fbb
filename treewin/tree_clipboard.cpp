// tree_clipboard.cpp: the tree editors' view of the shell's clipboard, and
// the one-node fragment query made from a copied node.
#include "treewin/tree_clipboard.h"

#include "corpus/label_text.h"
#include "query/cquery.h"
#include "query/node_spec.h"
#include "shell/internal_clipboard.h"
#include "shell/services.h"
#include "treewin/editable_node.h"

#include <string>

namespace {

// The clipboard query of a copied node: a fragment of one node that takes
// the clipboard copy's node specification (its own focus marks kept), or,
// for a corpus node, its label read as a fragment line.
CQUERY* make_node_clipboard_query(TreeNode*, const TreeNode* fragment, int element)
{
    // The element path (only the selected formula element) comes with the
    // fragment editor's formula editing; the whole node is taken meanwhile.
    (void)element;
    if (!fragment)
        return nullptr;
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return nullptr;
    node->InitFromString("", nullptr, NodeFromFragmentLine);
    if (fragment->spec && node->spec) {
        const std::uint8_t marks = node->spec->linkByte & (LinkSecondFocus | LinkOrigin);
        node->CopyLabel(fragment, true);
        if (node->spec)
            node->spec->linkByte =
                static_cast<std::uint8_t>((node->spec->linkByte & ~(LinkSecondFocus | LinkOrigin)) | marks);
    } else {
        // A node line of the fragment syntax: the label in brackets.
        char text[2048] = {};
        const_cast<TreeNode*>(fragment)->LabelText(text, sizeof text, CopyLabelMask, 2040, AllSlots);
        const std::string line = "(" + std::string(text) + ")";
        node->ParseFragmentLine(line.c_str(), true);
        if (node->spec)
            node->spec->linkByte = LinkReset | LinkOrigin;
    }
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryFragment, nullptr, node, FragmentOneNode);
    if (!leaf)
        TreeNode::DeleteTree(node);
    return leaf;
}

} // namespace

const EditableNode* TreeClipboardNode()
{
    // The shell makes its fragment item through our services: an editable node.
    return static_cast<const EditableNode*>(ClipboardFragment);
}

void CopyNodeToClipboard(EditableNode* node)
{
    if (node)
        SetClipboardFromNodes(node, false);
}

void InstallTreeClipboardServices(ShellServices& services)
{
    services.makeNodeClipboardQuery = make_node_clipboard_query;
}
