// highlight.cpp: blending match colours into the highlight chains of tree nodes.
#include "query/highlight.h"

#include "corpus/tree_node.h"
#include "corpus/word_highlights.h"
#include "corpus/word_record.h"
#include "query/arrangements.h"
#include "query/highlight_record.h"

#include <initializer_list>

// Colours tree nodes and words by the arrangements in which a query matched.
// HighlightArrangementEntries walks the entries of one arrangement and MarkMatchedNode passes each
// node to MergeNodeHighlight, which picks the records of the node's chain that
// BlendHighlightColour mixes into. A nonzero mask mixes in the slot's full colour, a zero mask its
// tint towards white. The word functions at the end turn an arrangement into one span of words and
// mix the same colours into that.
std::uint32_t QueryColours[QueryColourSlots] = {0x0000FF, 0x00A000, 0xFF0000, 0x00A0A0, 0xA000A0, 0xA0A000,
                                                0x0080FF, 0x80FF00, 0xFF0080, 0x808080, 0x004080, 0x800040};
// Lies outside the valid slots, so the first SlotTint call computes its colour.
int TintCacheSlot = -99;
std::uint32_t TintCacheColour = 0;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

HighlightRecord* ensure_first(TreeNode* node)
{
    if (!node->highlight)
        node->highlight = new HighlightRecord;
    return node->highlight;
}

// The second record, made as a copy of the first when missing.
HighlightRecord* ensure_second(HighlightRecord* record)
{
    if (!record->next) {
        // The copy keeps the colour the node had before the two records part ways.
        auto* copy = new HighlightRecord;
        if (!copy)
            return nullptr;
        copy->count = record->count;
        copy->mask = record->mask;
        copy->colour = record->colour;
        record->next = copy;
    }
    return record->next;
}

bool same_record(const HighlightRecord* a, const HighlightRecord* b)
{
    return a->count == b->count && a->mask == b->mask && a->colour == b->colour;
}

} // namespace

// Averages each of the three low bytes with weights na and nb, rounding down in the loop; the top
// byte comes out 0 there. Bytes 255 and 0 with weights 1 and 2 give 255 / 3 = 85.
std::uint32_t MixColoursRatio(std::uint32_t a, std::uint32_t b, std::uint32_t na, std::uint32_t nb)
{
    // Summed in 64 bits, as 0xFFFFFFFF + 1 would wrap to 0 in 32 and look like no weight at all.
    if (a == b || std::uint64_t{na} + nb == 0)
        return a;
    if (nb == 1 && na <= 0x7FFFFFFFu)
        return MixColoursWeighted(a, b, static_cast<int>(na));
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16}) {
        const std::uint64_t ca = (a >> shift) & 0xFF;
        const std::uint64_t cb = (b >> shift) & 0xFF;
        mixed |= static_cast<std::uint32_t>((ca * na + cb * nb) / (std::uint64_t{na} + nb)) << shift;
    }
    return mixed;
}

std::uint32_t SlotColour(int slot) { return slot >= 0 && slot < QueryColourSlots ? QueryColours[slot] : 0; }

std::uint32_t SlotTint(int slot)
{
    if (slot < 0 || slot >= QueryColourSlots)
        return 0;
    // The cache is keyed by slot alone: after a change to QueryColours the old tint is still
    // returned until another slot is asked for or TintCacheSlot is reset.
    if (slot != TintCacheSlot) {
        TintCacheSlot = slot;
        TintCacheColour = MixColoursRatio(kWhite, QueryColours[slot], 1, 1);
    }
    return TintCacheColour;
}

// Keeps a running average in which count is the weight of the colour so far: at count 2 the old
// colour weighs 2 against 1 for the new one, and count becomes 3.
void BlendHighlightColour(HighlightRecord* record, int slot, std::uint32_t mask)
{
    if (!record)
        return;
    if (mask != 0) {
        const std::uint32_t c = SlotColour(slot);
        // The first match replaces any tints instead of mixing with them, and count restarts at 1
        // so that they carry no weight later.
        if (record->mask == 0) {
            record->mask = mask;
            record->colour = c;
            record->count = 1;
        } else {
            record->colour = MixColoursRatio(record->colour, c, record->count, 1);
            record->mask |= mask;
            record->count += 1;
        }
        return;
    }
    if (record->mask != 0)
        return; // a tint never covers a match
    const std::uint32_t c = SlotTint(slot);
    record->colour = record->count != 0 ? MixColoursRatio(record->colour, c, record->count, 1) : c;
    record->count += 1;
}

// Mode 1 changes only the second record, mode 2 only the first, and mode 3 both. In mode 3 a
// missing second record is not created, since the first then stands for both.
void MergeNodeHighlight(HighlightRecord* record, int slot, std::uint32_t mask, int mode)
{
    if (!record)
        return;
    switch (mode) {
        case 1: BlendHighlightColour(ensure_second(record), slot, mask); break;
        case 2:
            // Must come before the blend; afterwards the copy would already contain the new
            // colour.
            ensure_second(record);
            BlendHighlightColour(record, slot, mask);
            break;
        case 3:
            if (record->next)
                BlendHighlightColour(record->next, slot, mask);
            BlendHighlightColour(record, slot, mask);
            break;
        default: break;
    }
}

bool HighlightChainsEqual(const HighlightRecord* a, const HighlightRecord* b)
{
    if (!a || !b)
        return a == b;
    if (!same_record(a, b))
        return false;
    if (!a->next && !b->next)
        return true;
    // A missing second record counts as equal to the first, so a chain of one equals a chain of
    // two identical records.
    return same_record(a->next ? a->next : a, b->next ? b->next : b);
}

void FreeMatchRecord(TreeNode* node)
{
    FreeHighlightChain(node->highlight);
    node->highlight = nullptr;
}

void FreeMatchRecords(TreeNode* tree)
{
    if (!tree)
        return;
    FreeMatchRecord(tree);
    for (TreeNode* child = tree->firstChild; child; child = child->nextSibling)
        FreeMatchRecords(child);
}

// At depth 0 the node takes the colour in its whole chain. Otherwise its first record takes it,
// together with the second record of the ancestor depth levels up: depth 2 means the grandparent.
// If the climb leaves the tree, only the node is marked.
void MarkMatchedNode(TreeNode* node, int slot, std::uint32_t mask, int depth)
{
    HighlightRecord* record = ensure_first(node);
    if (!record)
        return;
    if (depth == 0) {
        MergeNodeHighlight(record, slot, mask, 3);
        return;
    }
    MergeNodeHighlight(record, slot, mask, 2);
    TreeNode* above = node;
    for (int i = 0; above && i < depth; ++i)
        above = above->parent;
    if (!above)
        return;
    if (HighlightRecord* top = ensure_first(above))
        MergeNodeHighlight(top, slot, mask, 1);
}

void HighlightArrangementEntries(ArrangementBlock* first, int k, bool on, int slot)
{
    ArrangementEntry* entries = ArrangementAt(first, k);
    if (!entries)
        return;
    const int origin = first->originNode ? first->originNode->number : -1;
    const int top = first->topNode ? first->topNode->number : origin;
    for (int e = 0; e < first->nodeCount; ++e) {
        const ArrangementEntry& entry = entries[e];
        if (!entry.node)
            continue;
        std::uint32_t mask = 0;
        // With origin 2 and top 4, entries 2 to 4 get mask 3 and the others 1. Without an origin
        // node all get 1.
        if (on)
            mask = origin >= 0 && e >= origin && e <= top ? 3 : 1;
        const int depth = entry.depth & 127;
        TreeNode* last = entry.lastPart;
        // An entry in one piece has no linked last part and needs a single mark.
        if (!last || !last->link) {
            MarkMatchedNode(entry.node, slot, mask, depth);
            continue;
        }
        // Every part from the entry's node up to and including the last part.
        int guard = 0;
        // The guard bounds the walk should the links never arrive at the last part.
        for (TreeNode* part = entry.node; part && guard < 4096; ++guard) {
            MarkMatchedNode(part, slot, mask, depth);
            if (part == last)
                break;
            part = part->link ? part->link->next : nullptr;
        }
    }
}

void HighlightOtherArrangements(ArrangementBlock* first, int count, int current, bool on, int slot)
{
    // When on is false the current arrangement is left out; when it is true, all of them are
    // marked.
    for (int k = 0; k < count; ++k)
        if (on || k != current)
            HighlightArrangementEntries(first, k, on, slot);
}

// The result is one unbroken span, gaps included: entries over words 3 to 4 and 7 to 8 give 3 to
// 8. Start and end can be null independently, so callers check both.
WordRecord* ArrangementWordSpan(const TreeNode* origin, WordRecord** last, const ArrangementEntry* entries,
                                int topNumber, bool markCovered)
{
    WordRecord* start = nullptr;
    WordRecord* end = nullptr;
    if (last)
        *last = nullptr;
    if (!origin || !entries)
        return nullptr;
    for (int e = origin->number; e >= 0 && e <= topNumber; ++e) {
        const ArrangementEntry& entry = entries[e];
        if ((entry.depth & WordEntryDepth) || !entry.node)
            continue;
        TreeNode* lastPart = entry.lastPart ? entry.lastPart : entry.node;
        WordRecord* from = entry.node->FirstLeaf()->word;
        WordRecord* to = lastPart->LastLeaf()->word;
        // The span covers every entry: it is widened at either end as needed.
        if (from && (!start || from->index < start->index))
            start = from;
        if (to && (!end || to->index > end->index))
            end = to;
        if (markCovered)
            for (TreeNode* s = entry.node; s; s = s->nextSibling) {
                // Overwrites the tree's own numbering, so ask for markCovered only when those
                // numbers are no longer needed.
                s->number = -1;
                if (s == lastPart)
                    break;
            }
    }
    if (last)
        *last = end;
    return start;
}

void MixCurrentArrangementWords(const TreeNode* origin, const TreeNode* top, ArrangementBlock* first, int k,
                                WordRecord** firstWord, WordRecord** lastWord, int slot)
{
    WordRecord* end = nullptr;
    const ArrangementEntry* entries = ArrangementAt(first, k);
    WordRecord* start =
        ArrangementWordSpan(origin, &end, entries, top ? top->number : (origin ? origin->number : -1), false);
    // Both outputs are optional and are written even when no span was found, then possibly as
    // null.
    if (firstWord)
        *firstWord = start;
    if (lastWord)
        *lastWord = end;
    if (start && end)
        MixWordHighlight(start, end, SlotColour(slot));
}

// Uses the tint, where the current arrangement gets the full colour. A current of -1 leaves none
// out.
void MixOtherArrangementWords(const TreeNode* origin, const TreeNode* top, ArrangementBlock* first, int count,
                              int current, int slot, bool markCovered)
{
    for (int k = 0; k < count; ++k) {
        if (k == current)
            continue;
        WordRecord* end = nullptr;
        WordRecord* start =
            ArrangementWordSpan(origin, &end, ArrangementAt(first, k),
                                top ? top->number : (origin ? origin->number : -1), markCovered);
        if (start && end)
            MixWordHighlightWeighted(start, end, SlotTint(slot));
    }
}
