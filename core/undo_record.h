// undo_record.h: the undo records of the three editors (the tree editor, the
// logic editor of the query window, the column table of the map windows): one
// record format, one way of grouping the records of a user action, the
// appliers that undo the newest group and the freeing of whole lists.
//
// An undo list is named by its newest record; each record links to the next
// older one. A user action pushes one or more records and then closes the
// group: every record of the group but the oldest gets UndoMoreInGroup, the
// oldest gets UndoGroupEnd. Undoing takes records from the head while
// UndoMoreInGroup is set and stops after the first record without it.
//
// Op codes 0 to 22 belong to the tree editor, 31 to 40 to the logic editor, 45
// to 50 to the column table. What an op's undo does to editor state belongs to
// the editors; they connect it through UndoHooks.
#pragma once

#include "core/services.h"

#include <cstdint>

class ABSTREE;

inline constexpr std::uint8_t UndoOpMask = 63;       // bits 0 to 5: the op code
inline constexpr std::uint8_t UndoGroupEnd = 64;     // the oldest record of its group
inline constexpr std::uint8_t UndoMoreInGroup = 128; // older records of the group follow

struct UndoRecord {
    std::uint8_t op;        // op code and group bits
    std::intptr_t operand1; // a pointer or a number, by op code (pointer-sized)
    std::intptr_t operand2; // likewise; op 45 packs position and kind (UndoColumnOperand)
    UndoRecord* link;       // the next older record, nullptr at the end

    int code() const { return op & UndoOpMask; }
    template <class T>
    T* pointer1() const
    {
        return reinterpret_cast<T*>(operand1);
    }
    template <class T>
    T* pointer2() const
    {
        return reinterpret_cast<T*>(operand2);
    }
};

// Operand 2 of op 45: the column position in the low 16 bits, its kind in the
// high 16 bits.
constexpr std::intptr_t UndoColumnOperand(int position, int kind)
{
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(kind & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(position & 0xFFFF));
}
constexpr int UndoColumnPosition(std::intptr_t operand) { return static_cast<int>(operand & 0xFFFF); }
constexpr int UndoColumnKind(std::intptr_t operand) { return static_cast<int>((operand >> 16) & 0xFFFF); }

// Pushes a new open record (group bits clear) onto the list; the record, or
// nullptr when the pool has none (the list is then unchanged).
UndoRecord* PushUndoRecord(UndoRecord*& head, int op, std::intptr_t operand1, std::intptr_t operand2);
// A pointer operand.
template <class T>
std::intptr_t UndoOperand(T* pointer)
{
    return reinterpret_cast<std::intptr_t>(pointer);
}

// Closes the group of the open records at the head; a head that is already
// marked changes nothing.
void CloseUndoGroup(UndoRecord* head);
// Reverses the order of the first n records; the new head. Nothing for n < 2.
UndoRecord* ReverseUndoRecords(UndoRecord* head, int n);

// What the tree editor's applier hands back: the selection to restore (first
// and last node), the tree's new root (ops 13 and 14 only) and whether the
// layout must be rebuilt.
struct TreeUndoOutput {
    void* first = nullptr;
    void* last = nullptr;
    void* root = nullptr;
    int relayout = 0;
};

// Undo the newest group of the list, freeing each record after its action;
// each returns the rest of the list. A record of another editor is freed
// without action.
UndoRecord* ApplyTreeUndo(UndoRecord* head, TreeUndoOutput& out);
// root: none, or the query's new root (a saved tree when whole stays 1, the
// result of a structure edit of the same tree when it becomes 0).
UndoRecord* ApplyLogicUndo(UndoRecord* head, ABSTREE*& root, int& whole);
UndoRecord* ApplyTableUndo(UndoRecord* head, void* mapWindow, int& changed);

// Releases the hit sets held by the query results of logic records older than
// the three newest groups, so that old undo steps cost no memory.
void TrimLogicUndoCache(UndoRecord* head);
// Frees every record of the list with the payload its op owns; nullptr.
UndoRecord* FreeUndoList(UndoRecord* head);
// Frees a word record with what it owns.
void DeleteWordRecord(void* word);

// The editors' side of undo (UndoServices, UndoHooks) is declared in
// core/services.h.
