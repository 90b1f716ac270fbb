// hitset.cpp: hit-set chunks: creation, lookup, insertion and removal, cutting
// and joining chains, marks and cursors. Every array is its own pool block.
#include "corpus/hitset.h"

#include <cstring>

#include "core/pool.h"

namespace {

// A copy of a chunk's marks; none for none or when memory ran out.
FeatureSet* copy_marks(const FeatureSet* marks)
{
    if (!marks)
        return nullptr;
    auto* copy = new FeatureSet;
    if (copy && !copy->Copy(marks)) {
        FeatureSet::Delete(copy);
        return nullptr;
    }
    return copy;
}

template <typename T>
T* new_array(std::uint32_t n)
{
    return static_cast<T*>(PoolAlloc(sizeof(T) * n));
}

// A chunk record with every field zero (the all-zero chunk), or nullptr.
HitSetChunk* new_chunk_record()
{
    auto* chunk = static_cast<HitSetChunk*>(PoolAlloc(sizeof(HitSetChunk)));
    if (chunk)
        std::memset(chunk, 0, sizeof *chunk);
    return chunk;
}

// The first chunk at or after `chunk` that holds an entry.
HitSetChunk* first_filled(HitSetChunk* chunk)
{
    while (chunk && chunk->used == 0)
        chunk = chunk->next;
    return chunk;
}

// Writes the entry at `index` (already counted in `used`) together with its
// optional fields: unknown offset, zero key.
inline void fill_optional(HitSetChunk* chunk, std::uint32_t index)
{
    if (chunk->offsets)
        chunk->offsets[index] = -1;
    if (chunk->keys)
        chunk->keys[index] = 0;
}

} // namespace

void ClearHitSetChunk(HitSetChunk* chunk)
{
    chunk->positions = nullptr;
    chunk->offsets = nullptr;
    chunk->counts = nullptr;
    chunk->keys = nullptr;
    chunk->next = nullptr;
    chunk->prev = nullptr;
    chunk->marks = nullptr;
}

void InitHitSetChunk(HitSetChunk* chunk)
{
    chunk->offsets = nullptr;
    chunk->keys = nullptr;
    chunk->used = 0;
    chunk->total = 0;
    chunk->capacity = 0;
    chunk->next = nullptr;
    chunk->prev = nullptr;
    chunk->marks = nullptr;
    chunk->counts = nullptr;
    chunk->positions = new_array<SentencePosition>(HitSetChunkCapacity);
    if (!chunk->positions)
        return; // out of memory: the chunk stays an empty chunk without room
    chunk->counts = new_array<std::uint32_t>(HitSetChunkCapacity);
    if (!chunk->counts) {
        // Given back past the pool, which could need memory to keep it.
        ReleaseBlock(chunk->positions);
        chunk->positions = nullptr;
        return;
    }
    chunk->capacity = HitSetChunkCapacity;
}

HitSetChunk* NewHitSet()
{
    HitSetChunk* chunk = new_chunk_record();
    if (chunk)
        InitHitSetChunk(chunk);
    return chunk;
}

void InitHitSetCapacity(HitSetChunk* chunk, std::uint32_t n)
{
    InitHitSetChunk(chunk);
    if (n == 0)
        return;
    HitSetChunk* last = chunk;
    for (std::uint32_t i = (n - 1) / HitSetChunkCapacity; i > 0 && last; --i)
        last = AppendHitSetChunk(last);
}

void InitConsecutiveHitSet(HitSetChunk* chunk, SentencePosition first, std::uint32_t n)
{
    InitHitSetChunk(chunk);
    HitSetChunk* last = chunk;
    SentencePosition position = first;
    while (n > 0 && last && last->capacity) {
        std::uint32_t take = n < last->capacity ? n : last->capacity;
        for (std::uint32_t i = 0; i < take; ++i) {
            last->positions[i] = position++;
            last->counts[i] = 1;
        }
        last->used = take;
        last->total = take;
        n -= take;
        if (n > 0)
            last = AppendHitSetChunk(last);
    }
}

void CopyHitSetChunk(HitSetChunk* destination, const HitSetChunk* source, std::uint32_t n)
{
    std::uint32_t capacity = source->capacity;
    std::uint32_t take = (n == 0 || n > source->used) ? source->used : n;
    destination->capacity = capacity;
    destination->positions = nullptr;
    destination->counts = nullptr;
    destination->offsets = nullptr;
    destination->keys = nullptr;
    destination->marks = copy_marks(source->marks);
    destination->used = 0;
    destination->total = 0;
    if (capacity == 0)
        return;
    destination->positions = new_array<SentencePosition>(capacity);
    destination->counts = new_array<std::uint32_t>(capacity);
    if (source->offsets)
        destination->offsets = new_array<std::int32_t>(capacity);
    if (source->keys)
        destination->keys = new_array<std::int32_t>(capacity);
    if (!destination->positions || !destination->counts || (source->offsets && !destination->offsets) ||
        (source->keys && !destination->keys)) {
        DestroyHitSetChunk(destination);
        destination->capacity = 0;
        return;
    }
    std::memcpy(destination->positions, source->positions, take * sizeof(SentencePosition));
    std::memcpy(destination->counts, source->counts, take * sizeof(std::uint32_t));
    if (source->offsets)
        std::memcpy(destination->offsets, source->offsets, take * sizeof(std::int32_t));
    if (source->keys)
        std::memcpy(destination->keys, source->keys, take * sizeof(std::int32_t));
    destination->used = take;
    destination->total = (n == 0) ? source->total : SumHitCounts(source, take);
}

HitSetChunk* CopyHitSet(HitSetChunk* destination, const HitSetChunk* source)
{
    if (!source)
        return destination;
    if (!destination) {
        destination = new_chunk_record();
        if (!destination)
            return nullptr;
    }
    destination->next = nullptr;
    destination->prev = nullptr;
    CopyHitSetChunk(destination, source, 0);
    HitSetChunk* last = destination;
    for (const HitSetChunk* chunk = source->next; chunk; chunk = chunk->next) {
        HitSetChunk* copy = new_chunk_record();
        if (!copy)
            break;
        CopyHitSetChunk(copy, chunk, 0);
        copy->prev = last;
        last->next = copy;
        last = copy;
    }
    return destination;
}

void DestroyHitSetChunk(HitSetChunk* chunk)
{
    FreeBlock(chunk->positions);
    FreeBlock(chunk->offsets);
    FreeBlock(chunk->counts);
    FreeBlock(chunk->keys);
    FeatureSet::Delete(chunk->marks);
    chunk->positions = nullptr;
    chunk->offsets = nullptr;
    chunk->counts = nullptr;
    chunk->keys = nullptr;
    chunk->marks = nullptr;
}

void DeleteHitSetChunk(HitSetChunk* chunk)
{
    if (!chunk)
        return;
    DestroyHitSetChunk(chunk);
    FreeBlock(chunk);
}

void DeleteHitSetTail(HitSetChunk* set)
{
    if (!set)
        return;
    HitSetChunk* chunk = set->next;
    set->next = nullptr;
    while (chunk) {
        HitSetChunk* next = chunk->next;
        DeleteHitSetChunk(chunk);
        chunk = next;
    }
}

void DeleteHitSet(HitSetChunk* set, HitSetChunk* kept)
{
    if (!set || kept == set)
        return;
    if (kept) {
        if (kept->prev)
            kept->prev->next = nullptr;
        kept->prev = nullptr;
    }
    while (set) {
        HitSetChunk* next = set->next;
        DeleteHitSetChunk(set);
        set = next;
    }
}

std::uint32_t FindInHitSet(HitSetChunk* set, SentencePosition position, HitSetChunk*& chunk,
                           std::uint32_t& index)
{
    if (!set) {
        chunk = nullptr;
        index = 0;
        return 0;
    }
    // Skip whole chunks by their first position.
    HitSetChunk* found = nullptr;
    std::uint32_t before = 0; // entries of the chunks before `found`
    std::uint32_t sum = 0;
    for (HitSetChunk* walk = set; walk; walk = walk->next) {
        if (walk->used == 0)
            continue;
        if (HitPositionBelow(position, walk->positions[0]))
            break;
        found = walk;
        before = sum;
        if (walk->positions[0] == position) {
            chunk = walk;
            index = 0;
            return sum;
        }
        sum += walk->used;
    }
    if (!found) {
        chunk = set;
        index = 0;
        return 0;
    }
    // Entry 0 lies below the position: binary search over 1 .. used - 1.
    const SentencePosition* positions = found->positions;
    std::int32_t lo = 1;
    std::int32_t hi = static_cast<std::int32_t>(found->used) - 1;
    std::int32_t result;
    for (;;) {
        if (lo > hi) {
            result = lo;
            break;
        }
        if (lo == hi) {
            result = HitPositionBelow(positions[lo], position) ? lo + 1 : lo;
            break;
        }
        std::int32_t mid = (lo + hi) / 2;
        if (positions[mid] == position) {
            result = mid;
            break;
        }
        if (HitPositionBelow(positions[mid], position))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    chunk = found;
    index = static_cast<std::uint32_t>(result);
    return before + index;
}

bool HitSetContains(HitSetChunk* set, SentencePosition position, HitSetChunk*& chunk, std::uint32_t& index)
{
    FindInHitSet(set, position, chunk, index);
    return chunk && index < chunk->used && chunk->positions[index] == position;
}

HitSetChunk* FindChunkOfEntry(HitSetChunk* set, std::uint32_t& n)
{
    std::uint32_t rest = n;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        if (rest < chunk->used) {
            n = rest;
            return chunk;
        }
        rest -= chunk->used;
    }
    n = 0;
    return set;
}

HitSetChunk* LocateHitByOccurrence(HitSetChunk* set, std::uint32_t& n, std::uint32_t& rest)
{
    std::uint32_t left = n;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        if (left >= chunk->total) {
            left -= chunk->total;
            continue;
        }
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            if (left < chunk->counts[i]) {
                n = i;
                rest = left;
                return chunk;
            }
            left -= chunk->counts[i];
        }
        // The chunk's total overstated its counts: go on with the next chunk.
    }
    n = 0;
    rest = left;
    return set;
}

std::uint32_t FindHitOccurrenceIndex(HitSetChunk* set, SentencePosition position, std::uint32_t& count)
{
    count = 0;
    HitSetChunk* chunk;
    std::uint32_t index;
    std::uint32_t global = FindInHitSet(set, position, chunk, index);
    if (!chunk)
        return 0;
    std::uint32_t occurrences = 0;
    for (HitSetChunk* walk = set; walk != chunk; walk = walk->next)
        occurrences += walk->total;
    occurrences += SumHitCounts(chunk, index);
    if (index < chunk->used && chunk->positions[index] == position) {
        count = chunk->counts[index];
        return occurrences;
    }
    if (global == 0)
        return 0;
    return occurrences - 1;
}

std::uint32_t SumHitCounts(const HitSetChunk* chunk, std::uint32_t n)
{
    std::uint32_t sum = 0;
    if (n > chunk->used)
        n = chunk->used;
    for (std::uint32_t i = 0; i < n; ++i)
        sum += chunk->counts[i];
    return sum;
}

std::uint32_t CountHitSet(HitSetChunk* set, std::uint32_t& total)
{
    std::uint32_t entries = 0;
    total = 0;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        chunk->total = SumHitCounts(chunk, chunk->used);
        entries += chunk->used;
        total += chunk->total;
    }
    return entries;
}

bool HitSetsEqual(const HitSetChunk* a, const HitSetChunk* b)
{
    std::uint32_t ia = 0;
    std::uint32_t ib = 0;
    for (;;) {
        while (a && ia >= a->used) {
            a = a->next;
            ia = 0;
        }
        while (b && ib >= b->used) {
            b = b->next;
            ib = 0;
        }
        if (!a || !b)
            return !a && !b;
        if (a->positions[ia] != b->positions[ib] || a->counts[ia] != b->counts[ib])
            return false;
        ++ia;
        ++ib;
    }
}

int AppendToHitSet(HitSetChunk* set, SentencePosition position, std::uint32_t count)
{
    if (!set)
        return 0;
    HitSetChunk* last = set;
    while (last->next)
        last = last->next;
    if (last->used > 0 && last->positions[last->used - 1] == position) {
        last->counts[last->used - 1] += count;
        last->total += count;
        return 0;
    }
    if (ReserveHitSetSlot(set, last) < 0)
        return 0;
    std::uint32_t i = last->used++;
    last->positions[i] = position;
    last->counts[i] = count;
    fill_optional(last, i);
    last->total += count;
    return 1;
}

int ReserveHitSetSlot(HitSetChunk*& set, HitSetChunk*& last)
{
    if (!set) {
        set = NewHitSet();
        last = set;
        if (!set || set->capacity == 0)
            return -1;
        return 1;
    }
    if (!last) {
        last = set;
        while (last->next)
            last = last->next;
    }
    if (last->capacity == 0 && last->used == 0 && !last->positions) {
        // The all-zero empty chunk: give it its arrays.
        HitSetChunk* next = last->next;
        HitSetChunk* prev = last->prev;
        InitHitSetChunk(last);
        last->next = next;
        last->prev = prev;
        if (last->capacity == 0)
            return -1;
    }
    if (last->used >= last->capacity) {
        HitSetChunk* added = AppendHitSetChunk(last);
        if (!added || added->capacity == 0)
            return -1;
        last = added;
    }
    return 0;
}

HitSetChunk* AppendHitSetChunk(HitSetChunk* chunk)
{
    HitSetChunk* added = NewHitSet();
    if (!added)
        return nullptr;
    if (added->capacity && chunk->offsets)
        added->offsets = new_array<std::int32_t>(added->capacity);
    if (added->capacity && chunk->keys)
        added->keys = new_array<std::int32_t>(added->capacity);
    added->next = chunk->next;
    if (added->next)
        added->next->prev = added;
    added->prev = chunk;
    chunk->next = added;
    return added;
}

HitSetChunk* InsertHitSetEntry(HitSetChunk* chunk, std::uint32_t& index, SentencePosition position,
                               std::uint32_t count)
{
    if (chunk->capacity == 0 && !chunk->positions) {
        HitSetChunk* next = chunk->next;
        HitSetChunk* prev = chunk->prev;
        InitHitSetChunk(chunk);
        chunk->next = next;
        chunk->prev = prev;
        if (chunk->capacity == 0)
            return chunk; // out of memory: nothing inserted
    }
    if (index > chunk->used)
        index = chunk->used;
    if (chunk->used >= chunk->capacity) {
        HitSetChunk* upper = AppendHitSetChunk(chunk);
        if (!upper || upper->capacity == 0)
            return chunk; // out of memory: nothing inserted
        std::uint32_t half = chunk->used / 2;
        std::uint32_t moved = chunk->used - half;
        MoveHitSetEntries(upper, 0, chunk, half, moved);
        upper->used = moved;
        chunk->used = half;
        chunk->total = SumHitCounts(chunk, half);
        upper->total = SumHitCounts(upper, moved);
        if (index >= half) {
            index -= half;
            chunk = upper;
        }
    }
    MoveHitSetEntries(chunk, index + 1, chunk, index, chunk->used - index);
    chunk->positions[index] = position;
    chunk->counts[index] = count;
    fill_optional(chunk, index);
    chunk->used++;
    chunk->total += count;
    return chunk;
}

void RemoveHitSetEntry(HitSetChunk* chunk, HitSetChunk*& first, std::uint32_t index)
{
    if (index >= chunk->used)
        return;
    chunk->total -= chunk->counts[index];
    MoveHitSetEntries(chunk, index, chunk, index + 1, chunk->used - index - 1);
    chunk->used--;
    if (chunk->used == 0)
        UnlinkHitSetChunk(chunk, first);
}

void UnlinkHitSetChunk(HitSetChunk* chunk, HitSetChunk*& first)
{
    if (chunk->prev)
        chunk->prev->next = chunk->next;
    if (chunk->next)
        chunk->next->prev = chunk->prev;
    if (first == chunk)
        first = chunk->next;
    DeleteHitSetChunk(chunk);
}

HitSetChunk* SetHitSetMembership(HitSetChunk* set, SentencePosition position, bool member, int& changed)
{
    HitSetChunk* chunk;
    std::uint32_t index;
    changed = 0;
    bool present = HitSetContains(set, position, chunk, index);
    if (present == member)
        return set;
    if (present) {
        RemoveHitSetEntry(chunk, set, index);
        changed = 1;
        return set;
    }
    if (!set) {
        set = NewHitSet();
        if (!set)
            return nullptr;
        chunk = set;
        index = 0;
    }
    std::uint32_t before = chunk->used;
    HitSetChunk* into = InsertHitSetEntry(chunk, index, position, 1);
    changed = (into != chunk || chunk->used != before) ? 1 : 0;
    return set;
}

HitSetChunk* ToggleHitSetMembership(HitSetChunk* set, SentencePosition position, int& added)
{
    HitSetChunk* chunk;
    std::uint32_t index;
    bool present = HitSetContains(set, position, chunk, index);
    int changed;
    set = SetHitSetMembership(set, position, !present, changed);
    added = present ? 0 : 1;
    return set;
}

void MoveHitSetEntries(HitSetChunk* destination, std::uint32_t destinationIndex, HitSetChunk* source,
                       std::uint32_t sourceIndex, std::uint32_t n)
{
    if (n == 0)
        return;
    std::memmove(destination->positions + destinationIndex, source->positions + sourceIndex,
                 n * sizeof(SentencePosition));
    std::memmove(destination->counts + destinationIndex, source->counts + sourceIndex,
                 n * sizeof(std::uint32_t));
    if (destination->offsets && source->offsets)
        std::memmove(destination->offsets + destinationIndex, source->offsets + sourceIndex,
                     n * sizeof(std::int32_t));
    if (destination->keys && source->keys)
        std::memmove(destination->keys + destinationIndex, source->keys + sourceIndex,
                     n * sizeof(std::int32_t));
}

HitSetChunk* JoinHitSetChunks(HitSetChunk* chunk, HitSetChunk* next)
{
    if (!next) {
        chunk->next = nullptr;
        return nullptr;
    }
    if (chunk->used + next->used < chunk->capacity) {
        std::uint32_t at = chunk->used;
        MoveHitSetEntries(chunk, at, next, 0, next->used);
        if (chunk->offsets && !next->offsets)
            for (std::uint32_t i = 0; i < next->used; ++i)
                chunk->offsets[at + i] = -1;
        if (chunk->keys && !next->keys)
            for (std::uint32_t i = 0; i < next->used; ++i)
                chunk->keys[at + i] = 0;
        chunk->used += next->used;
        chunk->total += next->total;
        HitSetChunk* after = next->next;
        DeleteHitSetChunk(next);
        chunk->next = after;
        if (after)
            after->prev = chunk;
        return after;
    }
    chunk->next = next;
    next->prev = chunk;
    return next->next;
}

HitSetChunk* SplitHitSetChunk(HitSetChunk* first, HitSetChunk*& chunk, std::uint32_t& index)
{
    if (index >= chunk->used) {
        HitSetChunk* back = chunk->next;
        chunk->next = nullptr;
        if (back)
            back->prev = nullptr;
        chunk = back;
        index = 0;
        return first;
    }
    if (index == 0) {
        HitSetChunk* before = chunk->prev;
        chunk->prev = nullptr;
        if (!before)
            return nullptr;
        before->next = nullptr;
        return first;
    }
    HitSetChunk* front = new_chunk_record();
    if (front) {
        CopyHitSetChunk(front, chunk, index);
        front->prev = chunk->prev;
        front->next = nullptr;
        if (front->prev)
            front->prev->next = front;
    } else if (chunk->prev) {
        chunk->prev->next = nullptr; // out of memory: the front loses these entries
    }
    bool wasFirst = (chunk == first);
    HitSetChunk* before = chunk->prev;
    chunk->prev = nullptr;
    if (wasFirst)
        return front;
    return before ? first : front;
}

void AddOffsetArrays(HitSetChunk* set)
{
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        AddOffsetArray(chunk);
}

int AddOffsetArray(HitSetChunk* chunk)
{
    if (chunk->offsets || chunk->capacity == 0)
        return 0;
    chunk->offsets = new_array<std::int32_t>(chunk->capacity);
    if (!chunk->offsets)
        return 0;
    for (std::uint32_t i = 0; i < chunk->capacity; ++i)
        chunk->offsets[i] = -1;
    return 1;
}

void OffsetHitSet(HitSetChunk* set, std::int32_t value)
{
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            chunk->positions[i] += static_cast<SentencePosition>(value);
}

void MarkHitSetEntry(HitSetChunk* chunk, std::uint32_t index)
{
    if (!chunk->marks)
        chunk->marks = FeatureSet::New(false, chunk->capacity);
    if (chunk->marks)
        chunk->marks->SetBit(index);
}

void ClearHitSetMarks(HitSetChunk* set)
{
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        FeatureSet::Delete(chunk->marks);
        chunk->marks = nullptr;
    }
}

HitSetChunk* NextMarkedHit(HitSetChunk* set, std::int32_t& cursor)
{
    std::uint32_t start = cursor < 0 ? 0 : static_cast<std::uint32_t>(cursor);
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next, start = 0) {
        int byte = static_cast<int>(start / 8);
        int bit = static_cast<int>(start % 8);
        // Only the bits of entries held count as marks.
        if (chunk->marks && chunk->marks->NextSetBit(byte, bit) &&
            static_cast<std::uint32_t>(byte * 8 + bit) < chunk->used) {
            cursor = byte * 8 + bit;
            return chunk;
        }
    }
    return nullptr;
}

HitSetChunk* PreviousMarkedHit(HitSetChunk* set, std::int32_t& cursor)
{
    std::int32_t start = cursor;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->prev) {
        std::int32_t last = static_cast<std::int32_t>(chunk->used) - 1;
        if (start > last)
            start = last;
        if (start >= 0) {
            int byte = start / 8;
            int bit = start % 8;
            if (chunk->marks && chunk->marks->PrevSetBit(byte, bit)) {
                cursor = byte * 8 + bit;
                return chunk;
            }
        }
        start = static_cast<std::int32_t>(HitSetChunkCapacity) - 1;
    }
    return nullptr;
}

HitSetChunk* SeekHitCursor(HitSetChunk* set, SentencePosition position, HitCursor& cursor)
{
    cursor = HitCursor{};
    if (!set)
        return nullptr;
    HitSetChunk* chunk;
    std::uint32_t index;
    if (position == 0) {
        chunk = first_filled(set);
        index = 0;
    } else {
        FindInHitSet(set, position, chunk, index);
        if (index >= chunk->used) {
            HitSetChunk* following = first_filled(chunk->next);
            if (following) {
                chunk = following;
                index = 0;
            } else if (chunk->used > 0) {
                index = chunk->used - 1; // past the set's end: rest on its last entry
            } else {
                index = 0;
            }
        }
    }
    if (!chunk) {
        chunk = set;
        index = 0;
    }
    cursor.chunk = chunk;
    cursor.index = index;
    return chunk;
}

HitSetChunk* SeekHitCursorAtOrBefore(HitSetChunk* set, SentencePosition position, bool before,
                                     HitCursor& cursor)
{
    SeekHitCursor(set, position, cursor);
    if (!before || !cursor.chunk)
        return cursor.chunk;
    HitSetChunk* chunk = cursor.chunk;
    if (cursor.index < chunk->used && !HitPositionBelow(position, chunk->positions[cursor.index]))
        return chunk;
    if (cursor.index > 0 && cursor.index <= chunk->used) {
        cursor.index--;
        return chunk;
    }
    StepHitCursorBack(cursor);
    return cursor.chunk;
}

void StepHitCursorBack(HitCursor& cursor)
{
    HitSetChunk* chunk = cursor.chunk ? cursor.chunk->prev : nullptr;
    while (chunk && chunk->used == 0)
        chunk = chunk->prev;
    cursor.chunk = chunk;
    cursor.index = chunk ? chunk->used - 1 : 0;
}

int DropHitAtCursor(HitSetChunk*& first, std::uint32_t& remaining, std::uint32_t& total, HitCursor& cursor)
{
    HitSetChunk* chunk = cursor.chunk;
    std::uint32_t index = cursor.index;
    if (!chunk)
        return 1;
    if (index < chunk->used) {
        std::uint32_t count = chunk->counts[index];
        total -= count;
        chunk->total -= count;
        chunk->counts[index] = 0;
    }
    if (remaining <= 1) {
        remaining = 0;
        return 1;
    }
    remaining--;
    ++index;
    while (index >= chunk->used) {
        HitSetChunk* next = chunk->next;
        if (chunk->total == 0 || chunk->used == 0)
            UnlinkHitSetChunk(chunk, first);
        chunk = next ? next : first; // wrap round to the start
        index = 0;
        if (!chunk) {
            cursor = HitCursor{};
            return 1;
        }
    }
    cursor.chunk = chunk;
    cursor.index = index;
    return 0;
}
