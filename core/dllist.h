// dllist.h: DLLIST, the program's one general list: fixed-size elements stored
// by value in blocks of a fixed capacity, the blocks chained both ways.
//
// A list is named by its first block (its head); there is no list object. The
// head's element size and capacity govern every block. The list's elements are
// the used slots (the first `count`) of the head, then of each next block; only
// the last block need be full-or-less, the others may be partly used after
// removals. Blocks never split, so an insertion moves at most one element per
// following block and appending never moves data. Out-of-range indexes are
// answered, not trapped. Every block and its storage are pool blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// Comparators receive two element addresses (or an element address and a key)
// and answer below, equal or above zero.
using ListComparator = int (*)(const void* a, const void* b);

class DLLIST {
public:
    // Storage for capacity × size zeroed bytes; count 0, owns flag 0, no
    // neighbours. Capacity 1 to 127 and a size of at least 1 byte; outside
    // those limits an error is shown and the block gets capacity 0 and no
    // storage, so that every operation refuses to store in it.
    DLLIST(std::uint32_t elementSize, int capacity);
    virtual ~DLLIST() = default;
    DLLIST(const DLLIST&) = delete;
    DLLIST& operator=(const DLLIST&) = delete;

    // Blocks live in the pool; a failed allocation gives nullptr.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The six element operations, in their slot order.
    // 0: a new empty block of the same element size and capacity, owns flag
    // copied. Frames whose later blocks need their own class override it.
    virtual DLLIST* NewBlock() const;
    // 1: releases what one element owns; the base owns nothing.
    virtual void FreeItem(void* element);
    // 2: after a block's bytes were copied, makes the copy own its own data.
    virtual void CopyItem(void* element);
    // 3: a hook that no class fills and no list operation calls.
    virtual void Spare(void* a, void* b);
    // 4: non-zero when the element matches the key; the base answers 0.
    virtual int MatchKey(const void* key, const void* element);
    // 5: the element's numeric key; the base answers 0.
    virtual float ElementValue(const void* element);

    // Construction and freeing.
    // Makes this block (a fresh head) a deep copy of the other list; further
    // blocks are made by each copied block's NewBlock.
    void CopyConstruct(const DLLIST* other);
    // Copies the other block's fields and a copy of its storage; links cleared;
    // CopyItem on each used element when the owns flag is set.
    void CopyBlockFrom(const DLLIST* other);
    // FreeItem on each used element when the owns flag is set, then the
    // storage and the block. Neighbours are not touched.
    static void DeleteBlock(DLLIST* block);
    // Storage and block without element operations.
    static void DestroyAndFree(DLLIST* block);
    static void DeleteList(DLLIST* head);
    // Grows the list to hold at least n elements (the new ones zeroed); never
    // shortens it.
    static void SetSize(DLLIST* head, int n);

    // Access.
    // The block holding list index `index`, which becomes relative to it;
    // nullptr when the index is negative or past the end.
    static DLLIST* BlockOfIndex(DLLIST* head, int& index);
    // Copies the element into the buffer; zero-fills it when out of range.
    static void CopyOutAt(DLLIST* head, void* buffer, int index);
    // 1 when the element was overwritten, 0 when out of range.
    static int SetAt(DLLIST* head, const void* value, int index);
    // Moves a (block, index) cursor n elements on; the block reached, nullptr
    // past the end.
    static DLLIST* AdvanceCursor(DLLIST*& block, int& index, int n);
    static int TotalCount(const DLLIST* head);

    // Changes.
    // The block written, nullptr when no block could be had.
    static DLLIST* Append(DLLIST* head, const void* element);
    // Inserts before index (appends when it is negative or at or past the
    // end); the block written.
    static DLLIST* InsertAt(DLLIST* head, const void* element, int index);
    // Takes out the element at index (the last when out of range) into the
    // buffer, or frees it with the head's FreeItem when there is none. 1 when
    // an element was removed.
    static int RemoveAt(DLLIST* head, int index, void* buffer);
    static void MoveAt(DLLIST* head, int target, int source);
    static void SwapAt(DLLIST* head, int i, int j);
    static int RemoveRangeInBlock(DLLIST* block, DLLIST*& head, int from, int to);
    static int RemoveRange(DLLIST* block, DLLIST*& head, int from, DLLIST* endBlock, int to);

    // Sorting and searching.
    static void SortWith(DLLIST* head, ListComparator comparator);
    // Sorts a list of any length in groups of blocks that fit a 2048-byte
    // array, then merges the groups pairwise; answers the new head.
    static DLLIST* MergeSortBlocks(DLLIST* head, ListComparator comparator);
    // Merges two sorted lists into a new one (of equal elements b's first),
    // freeing each input block as soon as it is used up.
    static DLLIST* MergeSorted(DLLIST* a, DLLIST* b, ListComparator comparator);
    // Binary search of a sorted list; the comparator gets (element, key). The
    // block and index of an equal element, else of the insertion point (which
    // may be the block's count). Logarithmic in the list's length: a long
    // chain's blocks are searched through an index of them.
    static DLLIST* SearchSorted(DLLIST* head, const void* key, ListComparator comparator, int& index);
    static DLLIST* FindPositionByValue(DLLIST* head, int& index, float value);
    // The first element that the head's MatchKey accepts for ListSearchKey.
    static DLLIST* FindByKeySlot(DLLIST* head, int& index);

    // Pointer lists (elements of pointer size; see ptrlist.h).
    // The block and index of the first element equal to the pointer, also left
    // in the list-search slots; a nullptr pointer finds nothing.
    static DLLIST* FindPointer(DLLIST* head, const void* pointer, int& index);
    // The first stored pointer p with predicate(p, key) non-zero; key and
    // predicate stay in the list-search slots and are read again before each
    // element.
    static void* FindWith(DLLIST* head, const void* key, int (*predicate)(void* pointer, const void* key));
    // The first stored pointer p with predicate(p) non-zero, calling step()
    // after each element that fails.
    static void* FindPointerStepping(DLLIST* head, int (*predicate)(void* pointer), void (*step)());

    // Code that changes a block's prev or next calls this first: sorted
    // searches keep an index of a long chain's blocks while no links change.
    static void Relinked();

    unsigned char* Element(int i) { return storage + static_cast<std::size_t>(i) * elementSize; }
    const unsigned char* Element(int i) const { return storage + static_cast<std::size_t>(i) * elementSize; }

    std::uint32_t elementSize;
    std::int8_t capacity;
    unsigned char* storage; // capacity × elementSize bytes
    std::int32_t count = 0;
    std::int32_t ownsElements = 0;
    DLLIST* prev = nullptr;
    DLLIST* next = nullptr;
};

// Counts changes of links and freed blocks in every list (DLLIST::Relinked).
extern std::uint64_t ListShapeGeneration;
inline void DLLIST::Relinked() { ++ListShapeGeneration; }

// The list-search slots, shared by every key and pointer-list search: a
// predicate must not start another search.
extern const void* ListSearchKey; // the key being looked for
extern int (*ListSearchPredicate)(void* pointer, const void* key);
extern DLLIST* ListFoundBlock; // where the last find stopped
extern int ListFoundIndex;
extern void* ListFoundElement; // the pointer it found
