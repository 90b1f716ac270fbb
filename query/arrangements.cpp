// arrangements.cpp: enumerating the arrangements of consistent candidate
// lists into a chain of blocks, and removing the duplicates.
#include "query/arrangements.h"

#include "core/pool.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/fragment_words.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/tree_stage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

ArrangementBlock* FirstArrangementBlock = nullptr;
int ArrangementBlockCount = 0;
int ArrangementCount = 0;
int EntriesPerArrangement = 0;
int CurrentEntryNumber = 0;
bool TooManyArrangements = false;

namespace {

// The blocks of the current chain by their place, beside the links, so that
// arrangement k is found without walking the chain.
ArrangementBlock* Blocks[MostArrangementBlocks] = {};
ArrangementOwner Owner;
int NodeEntries = 0;
// Set when the current enumeration ran out of blocks.
bool Stopped = false;

int fit() { return FirstArrangementBlock ? FirstArrangementBlock->arrangementsFit : 1; }

ArrangementEntry* at(int k)
{
    const int f = fit();
    return Blocks[k / f]->entries + static_cast<std::ptrdiff_t>(k % f) * EntriesPerArrangement;
}

void copy_arrangement(ArrangementEntry* to, const ArrangementEntry* from)
{
    std::memcpy(static_cast<void*>(to), from,
                sizeof(ArrangementEntry) * static_cast<std::size_t>(EntriesPerArrangement));
}

void update_used()
{
    const int f = fit();
    for (int b = 0; b < ArrangementBlockCount; ++b) {
        int inBlock = ArrangementCount - b * f;
        inBlock = inBlock < 0 ? 0 : (inBlock > f ? f : inBlock);
        Blocks[b]->used = inBlock * EntriesPerArrangement;
    }
}

void delete_block(ArrangementBlock* block)
{
    FreeBlock(block->entries);
    delete block;
}

void free_chain()
{
    FreeArrangementBlocks(FirstArrangementBlock);
    FirstArrangementBlock = nullptr;
    ArrangementBlockCount = 0;
    for (ArrangementBlock*& block : Blocks)
        block = nullptr;
}

void stop_enumeration()
{
    TooManyArrangements = true;
    Stopped = true;
    ArrangementCount = 0;
}

// Room for one more arrangement at the end; false past the block limit.
bool grow()
{
    if (ArrangementCount < ArrangementBlockCount * fit())
        return true;
    if (ArrangementBlockCount == 0) {
        ArrangementBlock* block =
            CreateArrangementBlock(&Owner, EntriesPerArrangement, NodeEntries, nullptr, FirstBlockEntries);
        if (!block)
            return false;
        FirstArrangementBlock = block;
        Blocks[0] = block;
        ArrangementBlockCount = 1;
        return true;
    }
    if (ArrangementBlockCount >= MostArrangementBlocks) {
        stop_enumeration();
        return false;
    }
    ArrangementBlock* last = Blocks[ArrangementBlockCount - 1];
    ArrangementBlock* block = CreateArrangementBlock(&Owner, EntriesPerArrangement, NodeEntries, last,
                                                     FirstArrangementBlock->capacity);
    if (!block) {
        stop_enumeration();
        return false;
    }
    Blocks[ArrangementBlockCount++] = block;
    return true;
}

// Opens slot k (arrangements from k on move back one); false past the limit.
bool open_slot(int k)
{
    if (!grow())
        return false;
    for (int i = ArrangementCount; i > k; --i)
        copy_arrangement(at(i), at(i - 1));
    ++ArrangementCount;
    update_used();
    return true;
}

void write_entry(ArrangementEntry* entry, TreeNode* node, TreeNode* lastPart, std::uint8_t depth)
{
    entry->node = node;
    entry->lastPart = lastPart;
    entry->depth = depth;
}

bool same_entry(const ArrangementEntry& a, const ArrangementEntry& b)
{
    return a.node == b.node && a.lastPart == b.lastPart && a.depth == b.depth;
}

bool same_prefix(const ArrangementEntry* a, const ArrangementEntry* b, int n)
{
    for (int e = 0; e < n; ++e)
        if (!same_entry(a[e], b[e]))
            return false;
    return true;
}

// Tells whether arrangement k repeats, in its first n entries, one of the
// arrangements before it, as IsDuplicateArrangement does, for callers that
// ask with k never falling and never change the arrangements before the k
// they last asked about. Past a few arrangements those are found by a hash
// of their first n entries, added as k grows, instead of compared one by one.
class SettledArrangements {
public:
    void start(int n)
    {
        n_ = n;
        hashed_ = 0;
        if (slots_.empty())
            slots_.resize(64);
        if (++stamp_ == 0) { // after 2^32 starts the old stamps could read as current
            std::fill(slots_.begin(), slots_.end(), Slot{});
            stamp_ = 1;
        }
    }

    bool repeats_earlier(int k)
    {
        const ArrangementEntry* mine = at(k);
        if (k <= kCompareDirectly) {
            for (int i = 0; i < k; ++i)
                if (same_prefix(at(i), mine, n_))
                    return true;
            return false;
        }
        while (hashed_ < k)
            add(hashed_++);
        const std::size_t mask = slots_.size() - 1;
        const std::uint32_t h = hash(mine);
        for (std::size_t s = h & mask; slots_[s].stamp == stamp_; s = (s + 1) & mask)
            if (slots_[s].hash == h && same_prefix(at(slots_[s].k), mine, n_))
                return true;
        return false;
    }

private:
    static constexpr int kCompareDirectly = 4;

    struct Slot {
        std::uint32_t stamp = 0; // a slot is taken when it carries the current stamp
        std::uint32_t hash = 0;
        int k = 0;
    };

    std::uint32_t hash(const ArrangementEntry* entries) const
    {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (int e = 0; e < n_; ++e) {
            h ^= reinterpret_cast<std::uintptr_t>(entries[e].node);
            h *= 0xff51afd7ed558ccdULL;
            h ^= reinterpret_cast<std::uintptr_t>(entries[e].lastPart) + entries[e].depth;
            h *= 0xc4ceb9fe1a85ec53ULL;
            h ^= h >> 29;
        }
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

    void add(int k)
    {
        if (2 * static_cast<std::size_t>(k + 1) > slots_.size())
            grow();
        insert(hash(at(k)), k);
    }

    void insert(std::uint32_t h, int k)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = h & mask;
        while (slots_[s].stamp == stamp_)
            s = (s + 1) & mask;
        slots_[s] = Slot{stamp_, h, k};
    }

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.stamp == stamp_)
                insert(slot.hash, slot.k);
    }

    std::vector<Slot> slots_;
    std::uint32_t stamp_ = 0;
    int hashed_ = 0; // arrangements 0 .. hashed_ - 1 are in the table
    int n_ = 0;
};

SettledArrangements Settled;

std::uint8_t next_link(const TreeNode* node)
{
    return node->spec ? node->spec->linkByte & LinkNextMask : LinkNextUnknown;
}

std::uint8_t word_link(const TreeNode* node)
{
    return node && node->spec ? node->spec->wordByte & WordNextMask : WordNextUnknown;
}

void repair_tail(MatchCandidate*& head, MatchCandidate**& tail)
{
    tail = &head;
    while (*tail)
        tail = &(*tail)->next;
}

// Tries every cell the `fits` test accepts in the entry of arrangement i:
// the first into the arrangement itself, each further one into a copy right
// after it; a write that repeats an earlier arrangement is taken back, and an
// arrangement for which nothing fits is removed. Answers the index of the
// next arrangement to examine, or -1 when the enumeration has to end.
template <typename Fits, typename Write>
int expand_one(int i, int entry, const MatchCandidate* cells, Fits fits, Write write)
{
    std::vector<ArrangementEntry> base(static_cast<std::size_t>(EntriesPerArrangement));
    copy_arrangement(base.data(), at(i));
    int pos = i;
    bool freeSlot = true; // slot pos holds the arrangement without this entry
    for (const MatchCandidate* cell = cells; cell; cell = cell->next) {
        if (!fits(base.data(), cell))
            continue;
        if (!freeSlot) {
            if (!open_slot(pos))
                return -1;
            copy_arrangement(at(pos), base.data());
        }
        write(&at(pos)[entry], cell);
        if (Settled.repeats_earlier(pos)) {
            freeSlot = true;
            continue;
        }
        const_cast<MatchCandidate*>(cell)->stored++;
        ++pos;
        freeSlot = false;
    }
    if (freeSlot && !RemoveArrangement(pos))
        return -1;
    return pos;
}

void expand_arrangements(TreeNode* parent)
{
    TreeNode* previous = nullptr;
    for (TreeNode* child = parent->firstChild; child; previous = child, child = child->nextSibling) {
        const int entry = child->number;
        CurrentEntryNumber = entry;
        const std::uint8_t parentLink = child->spec ? child->spec->linkByte & LinkParentMask : 0;
        const std::uint8_t link = previous ? next_link(previous) : LinkNextUnknown;
        const std::uint8_t wordLink = previous ? word_link(previous) : WordNextUnknown;
        const int parentEntry = parent->number;
        const int previousEntry = previous ? previous->number : -1;
        auto fits = [&](const ArrangementEntry* entries, const MatchCandidate* cell) {
            TreeNode* l = LiftedNode(cell);
            TreeNode* p = entries[parentEntry].node;
            if (!l || !p)
                return false;
            if (parentLink == 0 ? l->parent != p : (l == p || !l->IsDescendantOf(p)))
                return false;
            if (previousEntry < 0)
                return true;
            TreeNode* x = LiftNode(entries[previousEntry].node, entries[previousEntry].depth & 127);
            if (!x)
                return false;
            if (link != LinkNextUnknown) {
                RelationCode = link;
                if (!AnyChainPairHolds(l, x, NextLinkHolds))
                    return false;
            }
            if (wordLink != WordNextUnknown) {
                WordRelationCode = wordLink;
                if (!WordOrderHolds(l, x))
                    return false;
            }
            return true;
        };
        auto write = [](ArrangementEntry* e, const MatchCandidate* cell) {
            write_entry(e, cell->node, cell->lastPart, cell->depth);
        };
        Settled.start(entry + 1);
        for (int i = 0; i < ArrangementCount;) {
            i = expand_one(i, entry, child->spec ? child->spec->candidates : nullptr, fits, write);
            if (i < 0 || ArrangementCount == 0)
                return;
        }
    }
    for (TreeNode* child = parent->firstChild; child; child = child->nextSibling) {
        if (!child->firstChild)
            continue;
        expand_arrangements(child);
        if (Stopped || ArrangementCount == 0)
            return;
    }
}

// The span a word cell gives the word of a leaf standing for t, clipped to
// t's words; false when it has none there.
bool clipped_span(const MatchCandidate* cell, TreeNode* t, WordRecord*& first, WordRecord*& last)
{
    first = cell->word;
    last = cell->lastWord ? cell->lastWord : first;
    return first && t && t->ClipWordRange(first, last);
}

// The fragment words in order with what the span tests need of each.
struct WordSlot {
    WordRecord* word;
    int leafEntry;     // the node entry of the word's leaf
    bool leafRequired; // the span must hold t's own word
    std::uint8_t link; // the previous word's next-word link (4: none)
};

// Fills the word entries from j on with the first fitting spans in
// candidate order, backtracking; false when no assignment fits.
bool assign_words(std::vector<WordSlot>& slots, std::size_t j, ArrangementEntry* entries)
{
    if (j == slots.size())
        return true;
    const WordSlot& slot = slots[j];
    const int entry = NodeEntries + static_cast<int>(j);
    TreeNode* t = slot.leafEntry >= 0 ? entries[slot.leafEntry].node : nullptr;
    for (MatchCandidate* cell = slot.word->candidates; cell; cell = cell->next) {
        WordRecord* first = nullptr;
        WordRecord* last = nullptr;
        if (!clipped_span(cell, t, first, last))
            continue;
        if (slot.leafRequired &&
            !(t->word && t->word->index >= first->index && t->word->index <= last->index))
            continue;
        if (j > 0 && slot.link < WordNextUnknown) {
            WordRecord* vf = entries[entry - 1].word;
            WordRecord* vl = entries[entry - 1].lastWord ? entries[entry - 1].lastWord : vf;
            bool fits = false;
            switch (slot.link) {
                case 3: fits = first != vf && last != vl; break;
                case 1: {
                    const WordRecord* before = PrevKeptWord(first, vl);
                    fits = before && before->index >= vl->index;
                    break;
                }
                case 0: fits = PrevKeptWord(first, vl) == vl; break;
                default: fits = PrevKeptWord(first, vl) == vl || NextKeptWord(last, vf) == vf; break;
            }
            if (!fits)
                continue;
        }
        entries[entry].word = first;
        entries[entry].lastWord = last == first ? nullptr : last;
        entries[entry].depth = WordEntryDepth;
        if (assign_words(slots, j + 1, entries)) {
            cell->stored++;
            return true;
        }
    }
    return false;
}

// Gives every arrangement the spans of the fragment words, or removes it
// when none fit. Arrangements that differ only in their spans count as one
// match (the duplicates are removed by their node entries), so each
// arrangement keeps the first fitting assignment, in the order of the
// candidates: the one the duplicate removal would keep, found without
// holding every other assignment in the blocks meanwhile.
void extend_by_words(WordRecord* firstWord)
{
    CollapseWordChainCandidates(firstWord);
    std::vector<WordSlot> slots;
    for (WordRecord* w = firstWord; w; w = w->next) {
        const WordRecord* v = w->previous;
        slots.push_back({w, w->leaf ? w->leaf->number : -1,
                         w->leaf && w->leaf->spec && (w->leaf->spec->structureByte & StructLeaf),
                         v ? word_link(v->leaf) : WordNextUnknown});
    }
    CurrentEntryNumber = NodeEntries + static_cast<int>(slots.size()) - 1;
    for (int i = 0; i < ArrangementCount;) {
        if (assign_words(slots, 0, at(i))) {
            ++i;
        } else if (!RemoveArrangement(i)) {
            return;
        }
    }
}

bool same_cell(const MatchCandidate* a, const MatchCandidate* b)
{
    return a->node == b->node && a->lastPart == b->lastPart && a->depth == b->depth;
}

} // namespace

ArrangementBlock* CreateArrangementBlock(const ArrangementOwner* owner, int entries, int nodeCount,
                                         ArrangementBlock* previous, int minimum)
{
    if (entries <= 0)
        return nullptr;
    auto* block = new (std::nothrow) ArrangementBlock;
    if (!block)
        return nullptr;
    block->capacity = entries > minimum ? entries : minimum;
    block->arrangementsFit = block->capacity / entries;
    block->entriesPerArrangement = entries;
    block->nodeCount = nodeCount;
    if (owner) {
        block->leaf = owner->leaf;
        block->originNode = owner->originNode;
        block->topNode = owner->topNode;
    }
    block->entries = static_cast<ArrangementEntry*>(
        PoolAlloc(sizeof(ArrangementEntry) * static_cast<std::size_t>(block->capacity)));
    if (!block->entries) {
        delete block;
        return nullptr;
    }
    // Entries are written before they count as used (AppendArrangement clears
    // each arrangement it hands out; moves and inserts copy whole ones), and
    // nothing reads past `used`: the block is not cleared as a whole.
    if (previous) {
        previous->next = block;
        block->previous = previous;
    }
    return block;
}

void FreeArrangementBlocks(ArrangementBlock* first)
{
    while (first) {
        ArrangementBlock* next = first->next;
        delete_block(first);
        first = next;
    }
}

ArrangementEntry* ArrangementAt(ArrangementBlock* first, int k)
{
    for (ArrangementBlock* block = first; block && k >= 0; block = block->next) {
        const int here = block->entriesPerArrangement ? block->used / block->entriesPerArrangement : 0;
        if (k < here)
            return block->entries + static_cast<std::ptrdiff_t>(k) * block->entriesPerArrangement;
        k -= here;
    }
    return nullptr;
}

int AppendArrangement()
{
    if (!grow())
        return -1;
    const int k = ArrangementCount++;
    std::memset(static_cast<void*>(at(k)), 0,
                sizeof(ArrangementEntry) * static_cast<std::size_t>(EntriesPerArrangement));
    update_used();
    return k;
}

bool InsertArrangementSlot(int k)
{
    if (k < 0 || k >= ArrangementCount || !open_slot(k + 1))
        return false;
    copy_arrangement(at(k + 1), at(k));
    return true;
}

bool RemoveArrangement(int k)
{
    if (k < 0 || k >= ArrangementCount)
        return ArrangementCount > 0;
    for (int i = k; i + 1 < ArrangementCount; ++i)
        copy_arrangement(at(i), at(i + 1));
    --ArrangementCount;
    if (ArrangementCount == 0) {
        free_chain();
        return false;
    }
    const int f = fit();
    while (ArrangementBlockCount > 1 && ArrangementCount <= (ArrangementBlockCount - 1) * f) {
        ArrangementBlock* last = Blocks[--ArrangementBlockCount];
        Blocks[ArrangementBlockCount] = nullptr;
        last->previous->next = nullptr;
        delete_block(last);
    }
    update_used();
    return true;
}

bool IsDuplicateArrangement(int n, int k)
{
    const ArrangementEntry* mine = at(k);
    for (int i = 0; i < k; ++i)
        if (same_prefix(at(i), mine, n))
            return true;
    return false;
}

void RemoveDuplicateArrangements()
{
    if (ArrangementCount < 2)
        return;
    Settled.start(NodeEntries);
    for (int k = 1; k < ArrangementCount;) {
        if (Settled.repeats_earlier(k)) {
            if (!RemoveArrangement(k))
                return;
        } else {
            ++k;
        }
    }
}

int CollapseChainCells(MatchCandidate* first)
{
    int removed = 0;
    for (MatchCandidate* kept = first; kept && kept->next;) {
        MatchCandidate* cell = kept->next;
        TreeNode* last = kept->lastPart ? kept->lastPart : kept->node;
        // Each merge continues from the last part covered, so a chain of
        // three or more parts becomes one cell.
        if (last && last->link && last->link->head && last->link->next == cell->node &&
            cell->depth == kept->depth) {
            kept->lastPart = cell->node;
            kept->next = cell->next;
            cell->next = nullptr;
            delete cell;
            ++removed;
        } else {
            kept = cell;
        }
    }
    return removed;
}

void CollapseChainCandidates(TreeNode* node)
{
    if (!node->firstChild) {
        if (node->spec && node->word && !node->word->text && CollapseChainCells(node->spec->candidates))
            repair_tail(node->spec->candidates, node->spec->candidatesTail);
        return;
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        CollapseChainCandidates(child);
}

void CollapseWordChainCandidates(WordRecord* firstWord)
{
    for (WordRecord* w = firstWord; w; w = w->next) {
        if (w->text || !w->leaf || !w->leaf->spec)
            continue;
        const MatchCandidate* nodes = w->leaf->spec->candidates;
        // CellListHasCommonAncestor by the pruning mark on the leaf's node
        // candidates: a marked ancestor-or-self of the one leaf that is an
        // ancestor-or-self of the other.
        for (const MatchCandidate* n = nodes; n; n = n->next)
            if (n->node)
                n->node->matchMask |= PruneMarkBit;
        const auto common_ancestor_marked = [](const TreeNode* a, const TreeNode* b) {
            for (const TreeNode* up = a; up; up = up->parent)
                if ((up->matchMask & PruneMarkBit) && b->IsDescendantOf(up))
                    return true;
            return false;
        };
        bool merged = false;
        for (MatchCandidate* kept = w->candidates; kept && kept->next;) {
            MatchCandidate* cell = kept->next;
            WordRecord* last = kept->lastWord ? kept->lastWord : kept->word;
            if (last && cell->word && last->next == cell->word && last->leaf && cell->word->leaf &&
                common_ancestor_marked(last->leaf, cell->word->leaf)) {
                kept->lastWord = cell->word;
                kept->next = cell->next;
                cell->next = nullptr;
                delete cell;
                merged = true;
            } else {
                kept = cell;
            }
        }
        for (const MatchCandidate* n = nodes; n; n = n->next)
            if (n->node)
                n->node->matchMask &= ~PruneMarkBit;
        if (merged)
            repair_tail(w->candidates, w->candidatesTail);
    }
}

bool IsSingleArrangement(const TreeNode* node)
{
    const MatchCandidate* cell = node->spec ? node->spec->candidates : nullptr;
    if (!cell || cell->next)
        return false;
    if (!node->firstChild && node->word) {
        const MatchCandidate* words = node->word->candidates;
        if (!words || words->next)
            return false;
    }
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        if (!IsSingleArrangement(child))
            return false;
        for (const TreeNode* other = child->nextSibling; other; other = other->nextSibling)
            if (same_cell(child->spec->candidates, other->spec->candidates))
                return false;
    }
    return true;
}

void FillSingleArrangement(const TreeNode* node, ArrangementEntry* entries)
{
    MatchCandidate* cell = node->spec->candidates;
    write_entry(&entries[node->number], cell->node, nullptr, cell->depth);
    cell->stored++;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        FillSingleArrangement(child, entries);
}

void StoreWordCandidateSpans(WordRecord* firstWord, ArrangementEntry* entries, int nodeCount)
{
    int j = 0;
    for (WordRecord* w = firstWord; w; w = w->next, ++j) {
        ArrangementEntry& e = entries[nodeCount + j];
        MatchCandidate* first = w->candidates;
        e.word = first ? first->word : nullptr;
        e.lastWord = nullptr;
        e.depth = WordEntryDepth;
        if (!first)
            continue;
        first->stored++;
        const MatchCandidate* last = first;
        while (last->next)
            last = last->next;
        if (last != first)
            e.lastWord = last->word;
    }
}

void** NodeArray(TreeNode* fragment, int total, WordRecord* firstWord, int nodeCount)
{
    if (!fragment || total <= 0)
        return nullptr;
    auto** array = static_cast<void**>(PoolAlloc(sizeof(void*) * static_cast<std::size_t>(total)));
    if (!array)
        return nullptr;
    for (int i = 0; i < total; ++i)
        array[i] = nullptr;
    std::vector<TreeNode*> stack{fragment};
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        if (node->number >= 0 && node->number < nodeCount && node->number < total)
            array[node->number] = node;
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            stack.push_back(child);
    }
    int k = nodeCount;
    for (WordRecord* w = firstWord; w && k < total; w = w->next)
        array[k++] = w;
    return array;
}

ArrangementBlock* CollectArrangements(TreeNode* fragment, WordRecord* firstWord, int& count, int entries,
                                      int nodeCount, const ArrangementOwner* owner)
{
    count = 0;
    // The chain of an earlier enumeration belongs to its caller now.
    FirstArrangementBlock = nullptr;
    for (ArrangementBlock*& block : Blocks)
        block = nullptr;
    ArrangementBlockCount = 0;
    ArrangementCount = 0;
    Stopped = false;
    Owner = owner ? *owner : ArrangementOwner{};
    EntriesPerArrangement = entries;
    NodeEntries = nodeCount;
    CurrentEntryNumber = 0;
    if (!fragment || entries <= 0)
        return nullptr;
    if (!grow())
        return nullptr;
    if (!fragment->spec || !fragment->spec->candidates)
        return FirstArrangementBlock;
    MatchCandidate* roots = fragment->spec->candidates;
    if (!roots->next && IsSingleArrangement(fragment)) {
        const int k = AppendArrangement();
        if (k < 0)
            return FirstArrangementBlock;
        FillSingleArrangement(fragment, at(k));
        StoreWordCandidateSpans(firstWord, at(k), nodeCount);
        count = 1;
        return FirstArrangementBlock;
    }
    CollapseChainCandidates(fragment);
    for (MatchCandidate* cell = fragment->spec->candidates; cell; cell = cell->next) {
        const int k = AppendArrangement();
        if (k < 0)
            return FirstArrangementBlock;
        write_entry(&at(k)[fragment->number], cell->node, cell->lastPart, cell->depth);
        cell->stored++;
    }
    if (fragment->firstChild)
        expand_arrangements(fragment);
    if (!Stopped && ArrangementCount > 0 && firstWord)
        extend_by_words(firstWord);
    if (!Stopped)
        RemoveDuplicateArrangements();
    count = Stopped ? 0 : ArrangementCount;
    return FirstArrangementBlock;
}
