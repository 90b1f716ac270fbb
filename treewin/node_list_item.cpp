// node_list_item.cpp: a node as an owner-drawn item of a list or combo box:
// its box, painted by the node preview, and its words beside it.
#include "core/scratch.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_window_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Paints one list item in two parts: a copy of the node in a fixed-width box at the left, then the
// words under the node to its right. The box is painted through the drawing held here, which has
// to be set beforehand; while it is null, nothing is drawn and DrawNodeComboItemAsNode returns
// false. The drawing is only borrowed for each item: its root and the current drawing are put back
// before the words are written.
TreeDrawing* NodePreviewDrawing = nullptr;

namespace {

constexpr int kBoxWidth = 80;

// The node's words from its leftmost leaf's to its rightmost leaf's, each 6
// pixels after the one before, as far as the item reaches.
void draw_word_list(HDC dc, EditableNode* node, int x, int baseline, int right, bool selected)
{
    const auto* first = static_cast<EditableNode*>(node->FirstLeaf())->Word();
    const auto* last = static_cast<EditableNode*>(node->LastLeaf())->Word();
    // The loop ends at the word after the last leaf's. If that leaf has no word, stop is null and
    // the list runs on to its end or the item's edge.
    const DisplayWord* stop = last ? last->Next() : nullptr;
    for (const DisplayWord* word = first; word && word != stop && x < right; word = word->Next()) {
        if (!word->text)
            continue;
        char text[512];
        // Braces show that a text with a space in it is one word, as in {in front}. Text too long
        // for the buffer is cut.
        if (std::strchr(word->text, ' '))
            std::snprintf(text, sizeof text, "{%s}", word->text);
        else
            std::snprintf(text, sizeof text, "%s", word->text);
        const int length = static_cast<int>(std::strlen(text));
        const bool ignored = word->leaf && word->leaf->ignored > 0;
        // Ignored words are red, except in a selected item, where they keep the selection's text
        // colour.
        const COLORREF old = SetTextColor(dc, ignored && !selected ? RGB(255, 0, 0) : GetTextColor(dc));
        TextOut(dc, x, baseline, text, length);
        SetTextColor(dc, old);
        SIZE size{};
        GetTextExtentPoint32(dc, text, length, &size);
        x += size.cx + 6;
    }
}

} // namespace

bool DrawNodeComboItemAsNode(const DRAWITEMSTRUCT* item)
{
    if (!item || !NodePreviewDrawing || !item->itemData)
        return false;
    DrawNodeListItem(item->hDC, reinterpret_cast<EditableNode*>(item->itemData), &item->rcItem,
                     item->itemState, nullptr);
    return true;
}

void DrawNodeListItem(HDC dc, EditableNode* node, const RECT* item, UINT state, HRGN clip)
{
    if (!NodePreviewDrawing || !node || !item)
        return;
    RECT r = *item;
    int baseline = 0;
    // In a low item the text is placed from the bottom: with top 0 and bottom 14 the box shrinks
    // to 1 to 13 and the text starts at -3.
    if (r.bottom - r.top < 16) {
        ++r.top;
        --r.bottom;
        baseline = r.bottom - 16;
    } else {
        baseline = r.top - 1;
    }
    r.left = std::max<LONG>(r.left, 2);
    RECT box{r.left, r.top, r.left + kBoxWidth, r.bottom};

    {
        // The preview drawing paints a lone copy of the node; whatever
        // drawing was current (a window being painted) is current again after.
        CurrentDrawingSaver saved;
        // The box and centre are set on a copy so that the real node keeps its place in its own
        // tree.
        EditableNode* copy = NewEditableNode();
        if (copy && CopyEditableTree(copy, node, nullptr, false)) {
            EditableNode* previousRoot = NodePreviewDrawing->root;
            NodePreviewDrawing->root = copy;
            copy->box = box;
            copy->centreX = (box.left + box.right) / 2;
            copy->centreY = (box.top + box.bottom) / 2;
            SetTreeDrawingGlobals(NodePreviewDrawing);
            MeasureNodeLabels(copy, nullptr);
            if (const auto& hooks = InstalledTreeWindowHooks(); hooks.paintPreviewNode)
                hooks.paintPreviewNode(NodePreviewDrawing, copy, dc);
            // The old root goes back before the copy is destroyed; otherwise the preview would
            // point to a deleted node.
            NodePreviewDrawing->root = previousRoot;
        }
        // Also reached when copying failed, so the new node is released either way.
        if (copy) {
            DestroyEditableTree(copy);
            DeleteEditableNode(copy);
        }
    }

    // Set only now, so within this function it limits the words and the focus frame, not the box.
    if (clip)
        SelectClipRgn(dc, clip);
    HFONT font = TakeWordTableFont(1);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const bool selected = (state & ODS_SELECTED) != 0;
    const COLORREF oldColour = SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    draw_word_list(dc, node, box.right + 3, baseline, item->right, selected);
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont)
        SelectObject(dc, oldFont);
    // The font is deselected before it is given back, and given back only if it was obtained.
    if (font)
        ReleaseWordTableFont(1);
    if (state & ODS_FOCUS)
        DrawFocusRect(dc, item);
    // The region is used up here: it is deleted after painting, so the caller must not use it
    // again.
    if (clip) {
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
}
