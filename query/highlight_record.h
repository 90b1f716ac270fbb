// highlight_record.h: HighlightRecord, the chain of highlights the fragment
// matcher leaves on a tree node. The first record is the node's own highlight;
// a second one, when present, keeps what the node shows as the coordination
// above an inherited conjoin.
#pragma once

#include <cstddef>
#include <cstdint>

struct HighlightRecord {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    std::uint32_t count = 0;  // colours blended
    std::uint32_t mask = 0;   // 0 a background tint only; 1 matched; 3 inside the origin range
    std::uint32_t colour = 0; // RGB, red in the low byte
    HighlightRecord* next = nullptr;
};

// Replaces the chain after the record (which still names the chain it was
// copied from) by a deep copy of that chain.
void CopyHighlightChain(HighlightRecord* record);
// Frees the record and all records after it (nullptr does nothing).
void FreeHighlightChain(HighlightRecord* record);
// A deep copy of a whole chain: the first record copied and the rest through
// CopyHighlightChain; nullptr for nullptr or when memory ran out.
HighlightRecord* DuplicateHighlightChain(const HighlightRecord* record);
