// ptrlist.h: the pointer lists (PTRLIST) and the pointer-position pair lists
// (PTRPOSLIST), plain DLLIST chains with pointer-sized elements.
//
// A pointer list is held in a variable that is none while the list is empty:
// AddToPointerList makes the list on first use and RemoveFromPointerList frees
// it when the last pointer leaves. The lists never own what they point at.
#pragma once

#include "core/dllist.h"

#include <cstdint>

// Pointers, 64 to a block.
class PTRLIST : public DLLIST {
public:
    PTRLIST() : DLLIST(sizeof(void*), 64) {}
};

// One (pointer, position) pair; pointer-sized, so 16 bytes here.
struct PtrPos {
    void* pointer;
    std::int32_t position;
};

// (pointer, position) pairs, 50 to a block.
class PTRPOSLIST : public DLLIST {
public:
    PTRPOSLIST() : DLLIST(sizeof(PtrPos), 50) {}
};

// Appends the pointer (no duplicate check), making the list when the variable
// is none.
void AddToPointerList(DLLIST*& list, void* pointer);
// Removes the first occurrence; the list is freed and the variable cleared when
// it becomes empty. 0 when the pointer is not in the list.
int RemoveFromPointerList(DLLIST*& list, void* pointer);
// The pointer stored at (block, index).
void* PointerAt(const DLLIST* block, int index);
