// dllist.cpp: DLLIST blocks: construction, access, insertion and removal
// across blocks, sorting in one array and the sorted searches.
#include "core/dllist.h"

#include "core/checks.h"
#include "core/errors.h"
#include "core/pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const void* ListSearchKey = nullptr;
int (*ListSearchPredicate)(void* pointer, const void* key) = nullptr;
DLLIST* ListFoundBlock = nullptr;
int ListFoundIndex = 0;
void* ListFoundElement = nullptr;
std::uint64_t ListShapeGeneration = 0;

namespace {

// Room for one element: on the stack for the usual small sizes, else a pool
// block.
class ElementBuffer {
public:
    explicit ElementBuffer(std::size_t size)
        : data_(size <= sizeof local_ ? local_ : static_cast<unsigned char*>(PoolAlloc(size)))
    {
    }
    ~ElementBuffer()
    {
        if (data_ != local_)
            FreeBlock(data_);
    }
    ElementBuffer(const ElementBuffer&) = delete;
    ElementBuffer& operator=(const ElementBuffer&) = delete;
    unsigned char* get() { return data_; }

private:
    alignas(16) unsigned char local_[64];
    unsigned char* data_;
};

// Takes a block out of its chain; the head variable follows when it was the head.
void unchain(DLLIST* block, DLLIST*& head)
{
    DLLIST::Relinked();
    if (block->prev)
        block->prev->next = block->next;
    if (block->next)
        block->next->prev = block->prev;
    if (head == block)
        head = block->next;
    block->prev = block->next = nullptr;
}

DLLIST* last_block(DLLIST* head)
{
    while (head && head->next)
        head = head->next;
    return head;
}

// ---- the block index of long lists ----
//
// A sorted search over a long list binary-searches an index of its blocks
// instead of walking them. The index of a chain is kept while no chain
// anywhere changes its links and no block is freed (ListShapeGeneration);
// the blocks' counts and elements are read live, so insertions and removals
// that keep the links never make it wrong.

constexpr std::size_t kIndexedBlocks = 8; // shorter chains are walked

struct BlockIndex {
    const DLLIST* start = nullptr;
    std::uint64_t generation = 0;
    std::vector<DLLIST*> blocks;
};

// A few indexes at once (the name index searches many buckets), by address.
BlockIndex g_block_indexes[16];

// The index of the chain from `start`, current, or none for a short chain.
const BlockIndex* block_index(DLLIST* start)
{
    BlockIndex& slot = g_block_indexes[(reinterpret_cast<std::uintptr_t>(start) >> 6) % 16];
    if (slot.start == start && slot.generation == ListShapeGeneration)
        return slot.blocks.empty() ? nullptr : &slot;
    slot.start = start;
    slot.generation = ListShapeGeneration;
    slot.blocks.clear();
    std::size_t n = 0;
    for (DLLIST* block = start; block; block = block->next)
        ++n;
    if (n < kIndexedBlocks)
        return nullptr;
    slot.blocks.reserve(n);
    for (DLLIST* block = start; block; block = block->next)
        slot.blocks.push_back(block);
    return &slot;
}

// The first block holding an element that `order` does not put below the
// key (its first element), and the last block before it holding an element;
// none for either where there is none. By the index when the chain has one,
// else by a walk that stops at the first.
template <class Order>
void first_not_below(DLLIST* head, Order order, DLLIST*& found, DLLIST*& below, int& found_order)
{
    found = nullptr;
    below = nullptr;
    found_order = 1;
    if (const BlockIndex* index = block_index(head)) {
        DLLIST* const* blocks = index->blocks.data();
        std::ptrdiff_t low = 0;
        std::ptrdiff_t high = static_cast<std::ptrdiff_t>(index->blocks.size()) - 1;
        std::ptrdiff_t last_below = -1;
        std::ptrdiff_t first_found = -1;
        while (low <= high) {
            std::ptrdiff_t middle = (low + high) / 2;
            std::ptrdiff_t m = middle; // the nearest block with elements, at or before middle
            while (m >= low && blocks[m]->count == 0)
                --m;
            if (m < low) {
                low = middle + 1;
            } else if (int c = order(blocks[m]->Element(0)); c < 0) {
                last_below = m;
                low = middle + 1;
            } else {
                first_found = m;
                found_order = c;
                high = m - 1;
            }
        }
        below = last_below >= 0 ? blocks[last_below] : nullptr;
        if (first_found >= 0) {
            found = blocks[first_found];
        } else {
            // Every block with elements lies below the key.
            found = nullptr;
        }
        if constexpr (VorlanChecking) {
            DLLIST* walk_found = nullptr;
            DLLIST* walk_below = nullptr;
            for (DLLIST* block = head; block; block = block->next) {
                if (block->count == 0)
                    continue;
                if (order(block->Element(0)) >= 0) {
                    walk_found = block;
                    break;
                }
                walk_below = block;
            }
            VORLAN_ASSERT(walk_found == found && walk_below == below,
                          "a list's block index missed a change of its links");
        }
        return;
    }
    for (DLLIST* block = head; block; block = block->next) {
        if (block->count == 0)
            continue;
        if (int c = order(block->Element(0)); c >= 0) {
            found = block;
            found_order = c;
            return;
        }
        below = block;
    }
}

// Binary search over a sorted list with `order(element)` answering below,
// equal or above zero for the element against the key.
template <class Order>
DLLIST* search_sorted_by(DLLIST* head, int& index, Order order)
{
    index = 0;
    if (!head || head->count == 0)
        return head;
    // The blocks by their first elements: the last one below the key.
    DLLIST* found;
    DLLIST* below;
    int found_order;
    first_not_below(head, order, found, below, found_order);
    if (found && found_order == 0)
        return found;
    if (!below)
        return head;
    // Slot 0 of `below` is known to be below the key.
    int low = 1, high = below->count - 1;
    while (low <= high) {
        int middle = (low + high) >> 1;
        int c = order(below->Element(middle));
        if (c == 0) {
            index = middle;
            return below;
        }
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // The insertion point; it never reads past the used slots (a full block's
    // count is its capacity, one past its storage).
    if (low < below->count && order(below->Element(low)) < 0)
        ++low;
    index = low;
    return below;
}

} // namespace

// ---- construction and freeing ----

DLLIST::DLLIST(std::uint32_t size, int cap) : elementSize(size), capacity(0), storage(nullptr)
{
    // The capacity lives in a signed byte: a larger one would wrap silently.
    // A block outside the limits keeps no storage, so nothing can be stored.
    if (cap < 1 || cap > 127 || size == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "A list cannot be made with %d elements of %u bytes to a block.",
                      cap, size);
        ShowError(text);
        return;
    }
    capacity = static_cast<std::int8_t>(cap);
    std::size_t bytes = static_cast<std::size_t>(cap) * size;
    storage = static_cast<unsigned char*>(PoolAlloc(bytes));
    if (storage)
        std::memset(storage, 0, bytes);
}

void* DLLIST::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void DLLIST::operator delete(void* block) noexcept
{
    Relinked(); // a freed block may come back as a block of another list
    FreeBlock(block);
}

DLLIST* DLLIST::NewBlock() const
{
    auto* block = new DLLIST(elementSize, capacity);
    if (block)
        block->ownsElements = ownsElements;
    return block;
}

void DLLIST::FreeItem(void*) {}

void DLLIST::CopyItem(void*) {}

void DLLIST::Spare(void*, void*) {}

int DLLIST::MatchKey(const void*, const void*) { return 0; }

float DLLIST::ElementValue(const void*) { return 0.0f; }

void DLLIST::CopyConstruct(const DLLIST* other)
{
    CopyBlockFrom(other);
    DLLIST* tail = this;
    for (const DLLIST* source = other->next; source; source = source->next) {
        DLLIST* block = source->NewBlock();
        if (!block)
            break;
        block->CopyBlockFrom(source);
        Relinked();
        tail->next = block;
        block->prev = tail;
        tail = block;
    }
}

void DLLIST::CopyBlockFrom(const DLLIST* other)
{
    FreeBlock(storage);
    elementSize = other->elementSize;
    capacity = other->capacity;
    count = other->count;
    ownsElements = other->ownsElements;
    if (prev || next)
        Relinked();
    prev = next = nullptr;
    std::size_t bytes = static_cast<std::size_t>(capacity) * elementSize;
    storage = static_cast<unsigned char*>(PoolAlloc(bytes));
    if (!storage) {
        count = 0;
        return;
    }
    std::memcpy(storage, other->storage, bytes);
    if (ownsElements)
        for (int i = 0; i < count; ++i)
            CopyItem(Element(i));
}

void DLLIST::DeleteBlock(DLLIST* block)
{
    if (!block)
        return;
    if (block->ownsElements)
        for (int i = 0; i < block->count; ++i)
            block->FreeItem(block->Element(i));
    DestroyAndFree(block);
}

void DLLIST::DestroyAndFree(DLLIST* block)
{
    if (!block)
        return;
    FreeBlock(block->storage);
    delete block;
}

void DLLIST::DeleteList(DLLIST* head)
{
    while (head) {
        DLLIST* next = head->next;
        DeleteBlock(head);
        head = next;
    }
}

void DLLIST::SetSize(DLLIST* head, int n)
{
    if (!head)
        return;
    int missing = n - TotalCount(head);
    // New elements go behind the last one: the last block is filled to
    // capacity, then blocks are added. Slots left over from earlier removals
    // are zeroed, like the fresh storage of new blocks.
    for (DLLIST* block = last_block(head); missing > 0;) {
        int room = block->capacity - block->count;
        int take = std::min(room, missing);
        if (take > 0) {
            std::memset(block->Element(block->count), 0, static_cast<std::size_t>(take) * block->elementSize);
            block->count += take;
            missing -= take;
        }
        if (missing > 0) {
            DLLIST* added = head->NewBlock();
            if (!added || !added->storage) {
                DestroyAndFree(added);
                return;
            }
            Relinked();
            block->next = added;
            added->prev = block;
            block = added;
        }
    }
}

// ---- access ----

int DLLIST::TotalCount(const DLLIST* head)
{
    int total = 0;
    for (; head; head = head->next)
        total += head->count;
    return total;
}

DLLIST* DLLIST::BlockOfIndex(DLLIST* head, int& index)
{
    if (index < 0)
        return nullptr;
    for (DLLIST* block = head; block; block = block->next) {
        if (index < block->count)
            return block;
        index -= block->count;
    }
    return nullptr;
}

void DLLIST::CopyOutAt(DLLIST* head, void* buffer, int index)
{
    if (!head)
        return;
    int i = index;
    if (DLLIST* block = BlockOfIndex(head, i))
        std::memcpy(buffer, block->Element(i), block->elementSize);
    else
        std::memset(buffer, 0, head->elementSize);
}

int DLLIST::SetAt(DLLIST* head, const void* value, int index)
{
    int i = index;
    DLLIST* block = BlockOfIndex(head, i);
    if (!block)
        return 0;
    std::memcpy(block->Element(i), value, block->elementSize);
    return 1;
}

DLLIST* DLLIST::AdvanceCursor(DLLIST*& block, int& index, int n)
{
    index += n;
    while (block && index >= block->count) {
        index -= block->count;
        block = block->next;
    }
    return block;
}

// ---- changes ----

DLLIST* DLLIST::Append(DLLIST* head, const void* element)
{
    DLLIST* last = last_block(head);
    if (!last || !last->storage)
        return nullptr;
    if (last->count >= last->capacity) {
        DLLIST* added = last->NewBlock();
        if (!added || !added->storage) {
            DestroyAndFree(added);
            return nullptr;
        }
        Relinked();
        last->next = added;
        added->prev = last;
        last = added;
    }
    std::memcpy(last->Element(last->count++), element, last->elementSize);
    return last;
}

DLLIST* DLLIST::InsertAt(DLLIST* head, const void* element, int index)
{
    if (!head)
        return nullptr;
    int i = index;
    DLLIST* block = BlockOfIndex(head, i);
    if (!block)
        return Append(head, element);
    const std::size_t size = block->elementSize;
    ElementBuffer carryBuffer(size), outBuffer(size);
    unsigned char* carry = carryBuffer.get();
    unsigned char* out = outBuffer.get();
    if (!carry || !out)
        return nullptr;
    std::memcpy(carry, element, size);
    DLLIST* written = block;
    // A full block passes its last element on to the next block's front.
    for (;;) {
        if (block->count < block->capacity) {
            std::memmove(block->Element(i + 1), block->Element(i), (block->count - i) * size);
            std::memcpy(block->Element(i), carry, size);
            ++block->count;
            return written;
        }
        std::memcpy(out, block->Element(block->count - 1), size);
        std::memmove(block->Element(i + 1), block->Element(i), (block->count - 1 - i) * size);
        std::memcpy(block->Element(i), carry, size);
        std::swap(carry, out);
        if (!block->next) {
            DLLIST* added = block->NewBlock();
            if (!added || !added->storage) {
                DestroyAndFree(added);
                return written; // the pool has reported it; the last element is lost
            }
            Relinked();
            block->next = added;
            added->prev = block;
        }
        block = block->next;
        i = 0;
    }
}

int DLLIST::RemoveAt(DLLIST* head, int index, void* buffer)
{
    if (!head)
        return 0;
    int total = TotalCount(head);
    if (total == 0) {
        if (buffer)
            std::memset(buffer, 0, head->elementSize);
        return 0;
    }
    int i = (index < 0 || index >= total) ? total - 1 : index;
    DLLIST* block = BlockOfIndex(head, i);
    const std::size_t size = block->elementSize;
    if (buffer)
        std::memcpy(buffer, block->Element(i), size);
    else
        head->FreeItem(block->Element(i));
    std::memmove(block->Element(i), block->Element(i + 1), (block->count - 1 - i) * size);
    // Each block's last slot takes the next block's first element.
    while (block->next && block->next->count > 0) {
        DLLIST* next = block->next;
        std::memcpy(block->Element(block->count - 1), next->Element(0), size);
        std::memmove(next->Element(0), next->Element(1), (next->count - 1) * size);
        block = next;
    }
    --block->count;
    if (block->count == 0 && block != head) {
        DLLIST* keep = head;
        unchain(block, keep);
        DestroyAndFree(block);
    }
    return 1;
}

void DLLIST::MoveAt(DLLIST* head, int target, int source)
{
    if (!head || target == source)
        return;
    void* element = PoolAlloc(head->elementSize);
    if (!element)
        return;
    if (RemoveAt(head, source, element))
        InsertAt(head, element, target > source ? target - 1 : target);
    FreeBlock(element);
}

void DLLIST::SwapAt(DLLIST* head, int i, int j)
{
    if (!head || i == j)
        return;
    int bi = i, bj = j;
    DLLIST* a = BlockOfIndex(head, bi);
    DLLIST* b = BlockOfIndex(head, bj);
    if (!a || !b)
        return;
    ElementBuffer temporary(head->elementSize);
    if (!temporary.get())
        return;
    std::memcpy(temporary.get(), a->Element(bi), head->elementSize);
    std::memcpy(a->Element(bi), b->Element(bj), head->elementSize);
    std::memcpy(b->Element(bj), temporary.get(), head->elementSize);
}

int DLLIST::RemoveRangeInBlock(DLLIST* block, DLLIST*& head, int from, int to)
{
    if (!block)
        return 0;
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(block->count));
    if (from >= to)
        return 0;
    if (block->ownsElements)
        for (int i = from; i < to; ++i)
            block->FreeItem(block->Element(i));
    std::memmove(block->Element(from), block->Element(to), (block->count - to) * block->elementSize);
    block->count -= to - from;
    if (block->count == 0) {
        unchain(block, head);
        DeleteBlock(block);
    }
    return to - from;
}

int DLLIST::RemoveRange(DLLIST* block, DLLIST*& head, int from, DLLIST* endBlock, int to)
{
    if (!block)
        return 0;
    if (endBlock == block)
        return RemoveRangeInBlock(block, head, from, to);
    if (endBlock) {
        DLLIST* b = block->next;
        while (b && b != endBlock)
            b = b->next;
        if (!b)
            return 0;
    }
    DLLIST* after = block->next;
    int removed = RemoveRangeInBlock(block, head, from, block->count);
    while (after != endBlock) {
        DLLIST* next = after->next;
        removed += after->count;
        unchain(after, head);
        DeleteBlock(after);
        after = next;
    }
    if (endBlock)
        removed += RemoveRangeInBlock(endBlock, head, 0, to);
    return removed;
}

// ---- sorting and searching ----

void DLLIST::SortWith(DLLIST* head, ListComparator comparator)
{
    int total = TotalCount(head);
    if (total < 2)
        return;
    const std::size_t size = head->elementSize;
    const std::size_t bytes = static_cast<std::size_t>(total) * size;
    // Lists that fit 2048 bytes (a whole merge-sort group) sort on the stack
    // rather than in the shared text buffer, so a caller's text there survives.
    alignas(16) unsigned char local[2048];
    unsigned char* array = bytes <= sizeof local ? local : static_cast<unsigned char*>(PoolAlloc(bytes));
    if (!array)
        return;
    unsigned char* p = array;
    for (DLLIST* block = head; block; block = block->next) {
        std::memcpy(p, block->storage, block->count * size);
        p += block->count * size;
    }
    std::qsort(array, static_cast<std::size_t>(total), size, comparator);
    p = array;
    for (DLLIST* block = head; block; block = block->next) {
        std::memcpy(block->storage, p, block->count * size);
        p += block->count * size;
    }
    if (array != local)
        FreeBlock(array);
}

DLLIST* DLLIST::SearchSorted(DLLIST* head, const void* key, ListComparator comparator, int& index)
{
    return search_sorted_by(head, index, [&](const void* element) { return comparator(element, key); });
}

DLLIST* DLLIST::FindPositionByValue(DLLIST* head, int& index, float value)
{
    // The head's class governs the list: later blocks may be plain blocks.
    return search_sorted_by(head, index, [&](const void* element) {
        float key = head->ElementValue(element);
        return (key > value) - (key < value);
    });
}

DLLIST* DLLIST::FindByKeySlot(DLLIST* head, int& index)
{
    for (DLLIST* block = head; block; block = block->next)
        for (int i = 0; i < block->count; ++i)
            if (head->MatchKey(ListSearchKey, block->Element(i))) {
                index = i;
                return block;
            }
    return nullptr;
}
