// cquery_diagram.cpp: the geometry of a query's diagram: rows placed by
// depth with their closing-bracket rows, the row heights and fragment
// pictures, the icon of each kind of node, and the hit tests and focus
// rectangle that the logic panels and drags use.
#include "query/cquery.h"

#include "core/pool.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_record.h"
#include "query/cquery_diagram.h"
#include "query/cquery_services.h"
#include "query/query_registry.h"

#include <algorithm>

float ThumbnailScale = 1.0f;
int ThumbnailStyle = 0;
HDC QueryIconDc = nullptr;
DiagramMeasureState DiagramMeasure;

namespace {

// The search option bits in the order of their icons (bit value 4 has none).
constexpr std::uint32_t kOptionBits[DiagramOptionIcons] = {1, 2, 8, 16, 32, 64, 128};
// The case and accent icons are on when those bits are clear: they show that
// capitalisation and accents are disregarded.
constexpr std::uint32_t kOptionIconFlip = 196;

// The shared rectangle of GetFocusRect.
RECT focus_rect{};

int row_height() { return CurrentDiagramResources().iconHeight; }

// Counts the fragment's words after closing its word chain at both ends, so
// that no walk along it leaves the fragment.
int close_and_count_words(TreeNode* fragment)
{
    WordRecord* last = nullptr;
    WordRecord* first = fragment->LinkLeafWords(last);
    if (first)
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    int words = 0;
    for (WordRecord* word = first; word; word = word->next)
        ++words;
    return words;
}

// A fragment leaf's first picture: its size follows the fragment's depth
// and word count at the current scale, laid along the tree windows'
// orientation.
void make_picture(CQUERY* leaf)
{
    const int words = close_and_count_words(leaf->fragment);
    const int depth = leaf->fragment->Height();
    const float s = ThumbnailScale;
    leaf->rect.top = 1;
    if (TreeOrientation >= 2) { // top or bottom: depth runs down the picture
        leaf->height = static_cast<std::int32_t>(static_cast<float>(depth * 25) * s) + 24;
        leaf->boxWidth = static_cast<std::int32_t>(static_cast<float>(words * 70) * s);
    } else {
        leaf->height = static_cast<std::int32_t>(static_cast<float>(words * 25) * s);
        leaf->boxWidth = static_cast<std::int32_t>(static_cast<float>(depth * 70) * s) + 46;
    }
    leaf->rect.right = leaf->rect.left + leaf->boxWidth;
    leaf->rect.bottom = leaf->height - 1;
    leaf->thumbnail = MakeQueryThumbnail(&leaf->rect, leaf->fragment, ThumbnailStyle);
}

} // namespace

// ---- placement ----

int CQUERY::LayoutNodeBox(ABSTREE* node)
{
    auto* query = static_cast<CQUERY*>(node);
    query->height = row_height();
    if (query->type != QueryFragment || !TreeArgumentSlot || !query->fragment)
        return 0;
    if (!query->thumbnail) {
        make_picture(query);
        return 0;
    }
    int width = 0, height = 0, style = 0;
    QueryThumbnailSize(query->thumbnail, width, height, style);
    query->height = height + 2;
    if (style != ThumbnailStyle)
        RenderQueryThumbnail(query->thumbnail, ThumbnailStyle);
    return 0;
}

int CQUERY::FreeThumbnail(ABSTREE* node)
{
    auto* query = static_cast<CQUERY*>(node);
    if (query->thumbnail) {
        FreeQueryThumbnail(query->thumbnail);
        query->thumbnail = nullptr;
    }
    return 0;
}

void CQUERY::PlaceDiagramRows(int& counter, CQUERY** rows, int capacity, int x, bool noBrackets,
                              CQUERY*& chain, HDC dc)
{
    rect.left = x + DiagramIndent;
    int width = 0;
    if (thumbnail) {
        int height = 0, style = 0;
        QueryThumbnailSize(thumbnail, width, height, style);
        boxWidth = width;
        rect.right = rect.left + boxWidth;
    } else {
        MeasureLabelCached(dc);
    }
    row = counter;
    if (rows && counter >= 0 && counter < capacity)
        rows[counter] = this;
    ++counter;
    for (ABSTREE* child = firstChild; child; child = child->nextSibling)
        static_cast<CQUERY*>(child)->PlaceDiagramRows(counter, rows, capacity, x + DiagramIndent, noBrackets,
                                                      chain, dc);
    if (noBrackets || !firstChild)
        return;
    auto* bracket = static_cast<CQUERY*>(Create());
    if (!bracket)
        return; // the pool has told the user; the group shows without its bracket
    bracket->type = PropOperator;
    bracket->optionField = 1;
    bracket->options = CurrentLeafOptions();
    ResetLabels(bracket, false, false);
    bracket->boxWidth = boxWidth;
    bracket->height = row_height();
    bracket->rect.left = rect.left;
    bracket->rect.right = rect.right;
    // The chain runs newest first through the first-child field; the next
    // field names the node the bracket closes.
    bracket->firstChild = chain;
    if (chain)
        chain->parent = bracket;
    bracket->nextSibling = this;
    chain = bracket;
    bracket->row = counter;
    if (rows && counter >= 0 && counter < capacity)
        rows[counter] = bracket;
    ++counter;
}

void CQUERY::FreeBracketRows(CQUERY*& chain)
{
    CQUERY* bracket = chain;
    chain = nullptr;
    while (bracket) {
        auto* older = static_cast<CQUERY*>(bracket->firstChild);
        // Its links name the chain and the query: none of them is its own.
        bracket->firstChild = bracket->parent = bracket->nextSibling = nullptr;
        bracket->childCount = 0;
        ABSTREE::DeleteNode(bracket);
        bracket = older;
    }
}

CQUERY* CQUERY::FindByRowIndex(CQUERY* query, int index)
{
    for (ABSTREE* node = query; node; node = ABSTREE::NextPreorder(node))
        if (static_cast<CQUERY*>(node)->row == index)
            return static_cast<CQUERY*>(node);
    return nullptr;
}

// ---- icons ----

int CQUERY::GetIconIndex(int& iconRow, int& style) const
{
    iconRow = 1;
    style = 4;
    switch (type) {
        case PropOperator: return IconColumnOperator;
        case QueryAndLabelled: return IconColumnAnd;
        case QueryOrLabelled: return IconColumnOr;
        case QueryVariable:
            iconRow = 0;
            style = 1;
            return 19;
        case QueryMapUnit: return MapUnitIcon(this, iconRow, style);
        case QueryMarkup:
            iconRow = 0;
            style = 2;
            return 20;
        case QueryRandom: style = 8; return 21;
        case QuerySentenceSet: style = 2; return optionField == 2 ? 12 : 15;
        case QuerySelectionList:
            iconRow = 0;
            style = 2;
            return 15;
        case PropFalse: style = 6; return 20;
        case PropTrue: style = 0; return 19;
        default: break;
    }
    const bool searching = record && record->progress < 100;
    iconRow = searching ? 1 : 0;
    style = searching ? 3 : 2;
    return IconColumnFragment + optionField;
}

bool CQUERY::IsOptionIconOn(int index) const
{
    if (index < 0 || index >= DiagramOptionIcons)
        return false;
    return ((options ^ kOptionIconFlip) & kOptionBits[index]) != 0;
}

// ---- hit tests ----

int CQUERY::HitTestOptionIcon(int x) const
{
    if (!ShowInQueryEditor || type != QueryFragment)
        return -1;
    int start = rect.right + DiagramIconWidth;
    if (record && record->fileName && record->fileNameLength > 0)
        start += record->fileNameWidth + DiagramIconWidth;
    // A point left of the first icon is on none (a quotient truncated
    // toward zero would give the first icon for 15 pixels there).
    if (x < start)
        return -1;
    const int index = (x - start) / DiagramIconWidth;
    return index < DiagramOptionIcons ? index : -1;
}

int CQUERY::HitTestNode(int x, int y) const
{
    if (x >= rect.left) {
        if (x < rect.right)
            return 2;
        // The title stands after the two link icons; all of it answers.
        if (title && x - rect.right < 1 + 2 * DiagramIconWidth + titleWidth)
            return 3;
        return 0;
    }
    if (x > rect.left - DiagramIndent) {
        if (IsClosingBracket())
            return 0;
        return y <= rect.top + row_height() ? 1 : 0;
    }
    return 0;
}

const RECT& CQUERY::GetFocusRect() const
{
    focus_rect = rect;
    if (!IsClosingBracket())
        focus_rect.left -= DiagramIndent;
    if (title)
        focus_rect.right += 1 + 2 * DiagramIconWidth + titleWidth;
    focus_rect.left -= 1;
    focus_rect.top -= 1;
    focus_rect.right += 1;
    focus_rect.bottom += 1;
    return focus_rect;
}
