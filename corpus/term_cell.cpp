// term_cell.cpp: cells and cell lists of the grammar terms.
#include "corpus/term_cell.h"

#include "core/pool.h"

// Draws cells from the pool and keeps a list's head, tail and count in step, so appending never
// walks the chain. Because operator new is noexcept, an exhausted pool yields a null cell and
// Append leaves the list unchanged.
void* TermCell::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void TermCell::operator delete(void* block) noexcept { FreeBlock(block); }

TermCell* TermCellList::Append(EL* value)
{
    auto* cell = new TermCell;
    if (!cell)
        return nullptr;
    cell->value = value;
    if (tail)
        tail->next = cell;
    else
        head = cell;
    tail = cell;
    ++count;
    return cell;
}

void TermCellList::Free()
{
    for (TermCell* cell = head; cell;) {
        TermCell* next = cell->next;
        delete cell;
        cell = next;
    }
    head = tail = nullptr;
    count = 0;
}

void PoolDelete(void* object) { FreeBlock(object); }
