// cquery_highlight.cpp: the arrangements of a fragment leaf's last match
// shown on its tree and sentence (the current arrangement in the leaf's
// colour, the others in its light tint), and a whole query matched and
// marked in one tree for the views.
#include "query/cquery.h"

#include "corpus/hitset.h"
#include "query/arrangements.h"
#include "query/highlight.h"
#include "query/query_registry.h"

#include <climits>

namespace {

CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

// The leaves of an and-group: the group itself when it is a leaf.
template <typename F>
void for_each_leaf(CQUERY* group, F f)
{
    if (!group->firstChild) {
        f(group);
        return;
    }
    for (ABSTREE* child = group->firstChild; child; child = child->nextSibling)
        f(Q(child));
}

// The and-groups of a query in normal form: each child of an or, or the
// whole query when it is one group (a leaf, or children joined by and).
template <typename F>
void for_each_group(CQUERY* query, F f)
{
    const ABSTREE* second = query->firstChild ? query->firstChild->nextSibling : nullptr;
    if (!query->firstChild || (second && (static_cast<const PROPOSITION*>(second)->flags & PropAnd))) {
        f(query);
        return;
    }
    for (ABSTREE* child = query->firstChild; child; child = child->nextSibling)
        f(Q(child));
}

// The colour slot of the leaf's record; -1 (no colour) without one.
int colour_slot(const QueryResult* record) { return record ? record->colourSlot : NoColourSlot; }

// The set the windows last showed for a selection list holds the unit.
bool shows_unit(QueryResult* record, std::uint32_t unit)
{
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
    return record && record->shownSet && HitSetContains(record->shownSet, unit, chunk, index);
}

int saturating_product(int a, int b)
{
    if (a > 0 && b > INT_MAX / a)
        return INT_MAX;
    return a * b;
}

} // namespace

void CQUERY::HighlightArrangementAt(int k)
{
    HighlightArrangementEntries(arrangements, k, true, colour_slot(record));
}

void CQUERY::HighlightOtherArrangements(int current, bool on, int slot)
{
    ::HighlightOtherArrangements(arrangements, matchCount, current, on, slot);
}

void CQUERY::HighlightArrangements(int& index, bool current, bool isCounting, WordRecord** firstWordOut,
                                   WordRecord** lastWordOut)
{
    if (!workingCopy || !arrangements)
        return;
    const int slot = colour_slot(record);
    if (isCounting && current) {
        if (index >= 0 && index < matchCount) {
            MixCurrentArrangementWords(originNode, topNode, arrangements, index, firstWordOut, lastWordOut,
                                       slot);
            HighlightArrangementAt(index);
        }
        if (matchCount > 1) {
            MixOtherArrangementWords(originNode, topNode, arrangements, matchCount, index, slot, false);
            HighlightOtherArrangements(index, false, slot);
        }
        index -= matchCount;
        return;
    }
    MixOtherArrangementWords(originNode, topNode, arrangements, matchCount, -1, slot, !current);
    HighlightOtherArrangements(-1, !current, slot);
}

int CQUERY::MatchAndMarkTree(CQUERY* query, TreeNode* tree, WordRecord* firstCorpusWord, std::uint32_t unit,
                             int& index, bool current, WordRecord** firstWordOut, WordRecord** lastWordOut,
                             std::uint32_t& selectionMask, bool all)
{
    selectionMask = 0;
    int total = 0;
    if (!query || !tree)
        return 0;
    for_each_group(query, [&](CQUERY* group) {
        bool matched = false;
        for_each_leaf(group, [&](CQUERY* leaf) {
            if (leaf->orderRecords) {
                leaf->MatchTree(tree, firstCorpusWord);
                matched |= leaf->matchCount > 0;
            }
        });
        int product = 1;
        for_each_leaf(group, [&](CQUERY* leaf) {
            if (leaf->matchCount == 0) {
                if (leaf->IsSelectionList() && !(leaf->flags & PropNegated) &&
                    shows_unit(leaf->record, unit)) {
                    const int slot = colour_slot(leaf->record);
                    if (slot >= 0 && slot < 32)
                        selectionMask |= 1u << slot;
                }
                return;
            }
            product = saturating_product(product, leaf->matchCount);
            if (matched || all)
                leaf->HighlightArrangements(index, current, leaf->counting != 0, firstWordOut, lastWordOut);
        });
        if (matched)
            total = total > INT_MAX - product ? INT_MAX : total + product;
    });
    return total;
}
