// word_strip_paint.cpp: the word strip of a tree drawing: its frame, the
// yellow connectors of ditto chains beside the separator, the word links of
// fragment leaves, and the words in their places.
#include "corpus/text_layout.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_resources.h"

#include <cstdio>
#include <cstring>

namespace {

// A head must have a successor, so a leaf linked to nothing further starts no connector. A null
// head field counts as heading the chain.
bool is_chain_head(const TreeNode* leaf)
{
    const LinkRecord* link = leaf->link;
    return link && link->next && (link->head == leaf || !link->head);
}

// Requires a null next where is_chain_head requires a non-null one, so no leaf passes both tests.
bool is_chain_end(const TreeNode* leaf)
{
    const LinkRecord* link = leaf->link;
    return link && link->head && link->head != leaf && !link->next;
}

// A chain node's place along the column axis: its word's, or that of the
// nearest earlier word that is shown when its own is hidden.
int column_place(const TreeNode* node)
{
    const auto* word = static_cast<const DisplayWord*>(node->word);
    while (word && word->state == WordHiddenState)
        word = word->Previous();
    // Reached with a null word, or when neither it nor an earlier one is shown; the place is then
    // 0.
    if (!word)
        return 0;
    return TreeLayoutVertical() ? word->placeX : word->placeY;
}

void draw_ditto_connector(HDC dc, const TreeDrawing* d, TreeNode* head, int index)
{
    // Each level lies 4 units further from the separator, which leaves a gap beside the 3-wide
    // pen. With the separator at 100, levels 0 and 1 lie at 106 and 110, or at 93 and 89 when
    // reversed.
    const int offset = TreeLayoutReversed() ? d->separator - 4 * index - 7 : d->separator + 4 * index + 6;
    const bool vertical = TreeLayoutVertical();
    auto at = [vertical](int along, int across) {
        return vertical ? POINT{along, across} : POINT{across, along};
    };
    int last = column_place(head);
    // Draws one tick per node from the separator out to the level; last keeps the final node's
    // place for the closing line.
    for (TreeNode* node = head; node; node = node->link ? node->link->next : nullptr) {
        last = column_place(node);
        const POINT a = at(last, d->separator), b = at(last, offset);
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
        // A node that is its own successor ends the walk, which would otherwise never leave it.
        if (node->link && node->link->next == node)
            break;
    }
    const POINT a = at(last, offset), b = at(column_place(head), offset);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

void draw_word_text(HDC dc, const TreeDrawing* d, const DisplayWord* word, bool selected)
{
    // The margin keeps words that straddle an edge: for a paint area from 100 to 300, places 81 to
    // 319 are drawn.
    if (word->placeY <= d->paintArea.top - 20 || word->placeY >= d->paintArea.bottom + 20)
        return;
    char text[512];
    if (word->text && word->text[0])
        std::snprintf(text, sizeof text, "%s%s", word->text, word->state != WordShown ? "..." : "");
    else
        std::snprintf(text, sizeof text, "%c", EmptyWordGlyph);
    COLORREF colour = RGB(0, 0, 0);
    if (selected)
        colour = TreeSelectionColour();
    else if (word->leaf && word->leaf->ignored > 0)
        colour = RGB(255, 0, 0);
    const COLORREF old = SetTextColor(dc, colour);
    DrawTreeWordText(dc, word->placeX, word->placeY, text, static_cast<int>(std::strlen(text)));
    SetTextColor(dc, old);
}

} // namespace

// Works in two passes over the word list, so that links and words are painted over the connectors.
void PaintWordStrip(TreeDrawing* d, HDC dc)
{
    const RECT& strip = d->wordStrip;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(d->eraseFlag ? LTGRAY_BRUSH : HOLLOW_BRUSH));
    TreeBevelFrame(dc, strip.left - 1, strip.top - 1, strip.right + 1, strip.bottom + 1, false, 1);
    SelectObject(dc, oldBrush);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc, static_cast<UINT>(d->stripTextAlign));
    SelectClipRgn(dc, d->stripClip);

    HPEN yellow = CreatePen(PS_SOLID, 3, RGB(255, 255, 0));
    HGDIOBJ oldPen = SelectObject(dc, yellow);
    // Counts the chains open at this word and serves as the next level: a chain opening inside
    // another gets 1, and once both have ended the next gets 0.
    int chain = 0;
    for (DisplayWord* word = d->words; word; word = word->Next()) {
        TreeNode* leaf = word->leaf;
        if (!leaf)
            continue;
        if (is_chain_head(leaf))
            draw_ditto_connector(dc, d, leaf, chain++);
        if (is_chain_end(leaf) && chain > 0)
            --chain;
    }
    // Takes the yellow pen out of the context so that it can be deleted below; oldPen still holds
    // the caller's pen.
    SelectObject(dc, GetStockObject(BLACK_PEN));

    HFONT font = CurrentDrawing.fonts[FontWord];
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    bool selected = false;
    for (DisplayWord* word = d->words; word; word = word->Next()) {
        // Set before drawing and cleared after it, so both ends of the selection are coloured,
        // even when they are the same word.
        if (word == d->selectedWordFirst)
            selected = true;
        if (d->mode && word->state != WordHiddenState && word->leaf)
            DrawNodeLinks(word->Leaf(), dc, LinkMaskWords);
        if (font && word->state != WordHiddenState)
            draw_word_text(dc, d, word, selected);
        if (word == d->selectedWordLast)
            selected = false;
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    DeleteObject(yellow);
    SelectClipRgn(dc, nullptr);
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
}
