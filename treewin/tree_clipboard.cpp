// tree_clipboard.cpp: the clipboard node of the tree editors.
#include "treewin/tree_clipboard.h"

#include "core/scratch.h"
#include "corpus/label_text.h"
#include "treewin/editable_node.h"
#include "treewin/tree_pane.h"

namespace {
EditableNode* ClipboardNode = nullptr;
} // namespace

void SetClipboardFromNodes(EditableNode* node, bool elementFlag)
{
    (void)elementFlag; // the formula element path comes with the formula editor
    if (!node)
        return;
    if (!ClipboardNode) {
        ClipboardNode = NewEditableNode();
        if (!ClipboardNode)
            return;
    }
    CopyNodeLabel(ClipboardNode, node, true);
    if (ClipboardNode->IsFragment())
        AttachNodeViewRecord(ClipboardNode, nullptr);
    // Other programs get the label as text.
    node->LabelText(ScratchText, ScratchTextSize, CopyLabelMask, 2047, AllSlots);
    CopyTextToClipboard(ScratchText);
}

const EditableNode* TreeClipboardNode() { return ClipboardNode; }

void FreeTreeClipboard()
{
    DeleteEditableNode(ClipboardNode);
    ClipboardNode = nullptr;
}
