// term_cell.h: TermCell, the cell that links grammar terms to each other (link,
// member, slot and feature lists) and holds the terms of a query's term lists.
//
// A cell's value is a term pointer or an id, so it is pointer-sized; the three
// bytes after it mean what the owning list says (see the fields).
#pragma once

#include <cstddef>
#include <cstdint>

class EL;

struct TermCell {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    union {
        EL* value;         // the term (grammar lists)
        std::uintptr_t id; // an id (lists of query terms)
    };
    std::uint8_t flag = 0;     // slot index (+128: new group); 4 negated, 2 a class in query lists
    std::uint8_t order = 0;    // low byte of the slot class's number; consistency marks in query lists
    std::uint8_t linkFlag = 0; // links: 4 marked "*", 8 marked "!" or linked to all; slots: 1 parse filter
    std::uint8_t spare = 0;
    TermCell* next = nullptr;

    TermCell() : value(nullptr) {}
};

// Link-flag values of link lists.
inline constexpr std::uint8_t LinkFlagStar = 4;
inline constexpr std::uint8_t LinkFlagAll = 8;

// A list of cells: first, last and how many.
struct TermCellList {
    TermCell* head = nullptr;
    TermCell* tail = nullptr;
    std::uint32_t count = 0;

    // Appends a new cell holding `value`, all bytes 0; nullptr when memory ran out.
    TermCell* Append(EL* value);
    // Frees every cell and empties the list.
    void Free();
};

// Returns a trivially destructible pool object (a cell, a small record) to the pool.
void PoolDelete(void* object);
