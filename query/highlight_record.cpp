// highlight_record.cpp: copying and freeing highlight chains.
#include "query/highlight_record.h"

#include "core/pool.h"

// Keeps highlight chains in pool memory: a plain record copy still shares its tail with the source
// until CopyHighlightChain replaces it, and FreeHighlightChain releases a chain record by record.
void* HighlightRecord::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void HighlightRecord::operator delete(void* block) noexcept { FreeBlock(block); }

void CopyHighlightChain(HighlightRecord* record)
{
    if (!record)
        return;
    HighlightRecord* tail = record;
    // `from` takes the shared chain before tail->next is overwritten in the first pass, so the
    // source chain stays as it was.
    for (const HighlightRecord* from = record->next; from; from = from->next) {
        auto* copy = new HighlightRecord;
        if (!copy)
            break; // the pool has told the user; the copy ends here
        copy->count = from->count;
        copy->mask = from->mask;
        copy->colour = from->colour;
        tail->next = copy;
        tail = copy;
    }
    tail->next = nullptr;
}

void FreeHighlightChain(HighlightRecord* record)
{
    while (record) {
        // Read before the delete, because the record's memory is given back there.
        HighlightRecord* next = record->next;
        delete record;
        record = next;
    }
}

HighlightRecord* DuplicateHighlightChain(const HighlightRecord* record)
{
    if (!record)
        return nullptr;
    auto* copy = new HighlightRecord;
    if (!copy)
        return nullptr;
    *copy = *record;
    CopyHighlightChain(copy);
    return copy;
}
