// ptrlist.cpp: pointer-list upkeep and the searches that leave their cursor in
// the list-search slots.
#include "core/ptrlist.h"

#include <cstring>

// Stores bare pointers as the elements of a block list and finds them again. A list comes into
// being with its first pointer and goes back to null with its last, so callers pass the list
// variable itself. The searches share one set of global slots, and each new search, including the
// one inside RemoveFromPointerList, overwrites the cursor of the one before.
void* PointerAt(const DLLIST* block, int index)
{
    void* pointer;
    std::memcpy(&pointer, block->Element(index), sizeof pointer);
    return pointer;
}

void AddToPointerList(DLLIST*& list, void* pointer)
{
    if (!list) {
        list = new PTRLIST;
        if (!list)
            return;
    }
    DLLIST::Append(list, &pointer);
}

int RemoveFromPointerList(DLLIST*& list, void* pointer)
{
    // Only the first occurrence is removed. With 4 elements in the first block, a hit at index 2
    // of the second becomes list index 6.
    int index = 0;
    DLLIST* block = DLLIST::FindPointer(list, pointer, index);
    if (!block)
        return 0;
    // FindPointer answers a block-relative index; RemoveAt takes a list index.
    for (DLLIST* b = list; b != block; b = b->next)
        index += b->count;
    DLLIST::RemoveAt(list, index, nullptr);
    if (list->count == 0 && !list->next) {
        DLLIST::DestroyAndFree(list);
        list = nullptr;
    }
    return 1;
}

DLLIST* DLLIST::FindPointer(DLLIST* head, const void* pointer, int& index)
{
    ListFoundBlock = nullptr;
    ListFoundIndex = 0;
    ListFoundElement = nullptr;
    // Null is never found, and on a miss index keeps the caller's value.
    if (!pointer)
        return nullptr;
    for (DLLIST* block = head; block; block = block->next)
        for (int i = 0; i < block->count; ++i)
            if (PointerAt(block, i) == pointer) {
                index = i;
                ListFoundBlock = block;
                ListFoundIndex = i;
                ListFoundElement = const_cast<void*>(pointer);
                return block;
            }
    return nullptr;
}

void* DLLIST::FindWith(DLLIST* head, const void* key, int (*predicate)(void* pointer, const void* key))
{
    ListSearchKey = key;
    ListSearchPredicate = predicate;
    // The slots are the loop variables themselves, so the predicate can read the current position
    // but must not start another search. On a miss the block slot ends null.
    for (ListFoundBlock = head; ListFoundBlock; ListFoundBlock = ListFoundBlock->next)
        for (ListFoundIndex = 0; ListFoundIndex < ListFoundBlock->count; ++ListFoundIndex) {
            void* pointer = PointerAt(ListFoundBlock, ListFoundIndex);
            if (ListSearchPredicate && ListSearchPredicate(pointer, ListSearchKey)) {
                ListFoundElement = pointer;
                return pointer;
            }
        }
    ListFoundIndex = 0;
    ListFoundElement = nullptr;
    return nullptr;
}

void* DLLIST::FindPointerStepping(DLLIST* head, int (*predicate)(void* pointer), void (*step)())
{
    for (ListFoundBlock = head; ListFoundBlock; ListFoundBlock = ListFoundBlock->next)
        for (ListFoundIndex = 0; ListFoundIndex < ListFoundBlock->count; ++ListFoundIndex) {
            void* pointer = PointerAt(ListFoundBlock, ListFoundIndex);
            if (predicate(pointer)) {
                ListFoundElement = pointer;
                return pointer;
            }
            // Runs after each rejected element and not after the match: a hit on the third element
            // means two steps.
            if (step)
                step();
        }
    ListFoundIndex = 0;
    ListFoundElement = nullptr;
    return nullptr;
}
