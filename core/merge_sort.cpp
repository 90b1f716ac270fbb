// merge_sort.cpp: sorting long DLLIST chains without one large array: groups
// of blocks that fit 2048 bytes are sorted alone, then merged pairwise.
#include "core/dllist.h"

#include "core/pool.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kGroupBytes = 2048;

// Reads a list element by element, freeing each block as soon as it is used up.
struct ConsumingCursor {
    DLLIST* block;
    int index = 0;

    explicit ConsumingCursor(DLLIST* head) : block(head) { settle(); }
    // Skips used-up and empty blocks, freeing them (no element operations: the
    // elements have moved to the merged list).
    void settle()
    {
        while (block && index >= block->count) {
            DLLIST* next = block->next;
            DLLIST::DestroyAndFree(block);
            block = next;
            index = 0;
        }
    }
    const unsigned char* element() const { return block->Element(index); }
    void step()
    {
        ++index;
        settle();
    }
};

} // namespace

DLLIST* DLLIST::MergeSorted(DLLIST* a, DLLIST* b, ListComparator comparator)
{
    if (!a)
        return b;
    if (!b)
        return a;
    // The new list takes its element size, capacity, class and owns flag from
    // a's head, before that head is used up and freed.
    DLLIST* head = a->NewBlock();
    if (!head || !head->storage) {
        DestroyAndFree(head);
        return nullptr;
    }
    const std::size_t size = head->elementSize;
    DLLIST* tail = head;
    auto put = [&](const unsigned char* element) {
        if (tail->count >= tail->capacity) {
            DLLIST* added = tail->NewBlock();
            if (!added || !added->storage) {
                DestroyAndFree(added);
                return; // the pool has reported it; the element is lost
            }
            Relinked();
            tail->next = added;
            added->prev = tail;
            tail = added;
        }
        std::memcpy(tail->Element(tail->count++), element, size);
    };
    ConsumingCursor ca(a), cb(b);
    while (ca.block && cb.block) {
        // From a only while a's element is below b's: of equal elements b's first.
        if (comparator(ca.element(), cb.element()) < 0) {
            put(ca.element());
            ca.step();
        } else {
            put(cb.element());
            cb.step();
        }
    }
    for (; ca.block; ca.step())
        put(ca.element());
    for (; cb.block; cb.step())
        put(cb.element());
    return head;
}

DLLIST* DLLIST::MergeSortBlocks(DLLIST* head, ListComparator comparator)
{
    if (TotalCount(head) < 2)
        return head;
    const std::size_t blockBytes = static_cast<std::size_t>(head->capacity) * head->elementSize;
    const std::size_t groupBlocks = kGroupBytes / blockBytes;
    // The group heads, as many as there are groups: any list length sorts.
    std::vector<DLLIST*> groups;
    for (DLLIST* block = head; block;) {
        DLLIST* first = block;
        DLLIST* last = block;
        for (std::size_t n = 1; n < groupBlocks && last->next; ++n)
            last = last->next;
        block = last->next;
        Relinked();
        first->prev = nullptr;
        last->next = nullptr;
        if (block)
            block->prev = nullptr;
        if (groupBlocks >= 1)
            SortWith(first, comparator);
        else
            std::qsort(first->storage, static_cast<std::size_t>(first->count), first->elementSize,
                       comparator);
        groups.push_back(first);
    }
    // Merge pairwise, pass after pass; an odd last group passes on unchanged.
    while (groups.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < groups.size(); i += 2) {
            if (i + 1 < groups.size())
                groups[kept++] = MergeSorted(groups[i], groups[i + 1], comparator);
            else
                groups[kept++] = groups[i];
        }
        groups.resize(kept);
    }
    return groups.front();
}
