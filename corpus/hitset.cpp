// hitset.cpp: hit-set chunks: creation, lookup, insertion and removal, cutting
// and joining chains, marks and cursors.
//
// A chunk made here is one pool block: the record, then its positions and its
// counts (`positions` points just past the record). A record the caller made
// gets its two arrays in one block of their own. The optional offsets and keys
// are blocks of their own.
//
// A long chain gets a lookup index on its first lookup: its chunks in order,
// so that lookups and seeks binary-search the chunks' first positions instead
// of walking. Every chunk of the chain points at the index; a change of the
// chain's shape made here (a chunk linked, cut out or freed) marks it stale,
// except a chunk appended at the end, which joins it, so that appending stays
// constant in time. Positions and counts are read live, so edits of entries
// never make it wrong.
#include "corpus/hitset.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checks.h"
#include "core/pool.h"

// The sanitizer build marks a freed chunk's place in a block of chunks, so
// that a use of it is caught as a use of a freed block would be.
#if defined(__SANITIZE_ADDRESS__)
#define VORLAN_CHUNK_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLAN_CHUNK_POISONING 1
#endif
#endif
#ifdef VORLAN_CHUNK_POISONING
#include <sanitizer/asan_interface.h>
#define VORLAN_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define VORLAN_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define VORLAN_POISON(at, bytes) ((void)(at), (void)(bytes))
#define VORLAN_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

struct HitSetIndex {
    HitSetChunk** chunks;     // the chain in order, from its first chunk
    std::uint32_t count;      // chunks listed
    std::uint32_t room;       // slots of `chunks`
    std::uint32_t references; // chunks pointing here
    bool valid;               // false once the chain changed its shape
};

namespace {

// Chains of fewer chunks are walked.
constexpr std::uint32_t kIndexedChunks = 16;

constexpr std::size_t kArrayBytes = 2 * HitSetChunkCapacity * sizeof(std::uint32_t);
constexpr std::size_t kChunkBlockBytes = sizeof(HitSetChunk) + kArrayBytes;
static_assert(sizeof(HitSetChunk) % alignof(std::uint32_t) == 0);

// ---- blocks of chunks ----
//
// CopyHitSet puts the chunks after the first in blocks of up to kSlabChunks
// chunks laid out in chain order, so that a walk along the copy (the algebra
// consumes such copies) reads memory in order instead of chasing scattered
// blocks. A chunk there is a record with room for its arrays, like one of
// new_chunk_record; `slabSlot` names its place. Freeing it lowers the block's
// count of live chunks; the block goes when none is left. A recycled chunk
// stays live in its block.
//
// A block is `ordered` while its places from `front` on are chunks that
// follow one another in one chain, in place order, and hold nothing beyond
// the block (no index, optional arrays or marks, their arrays in their
// places); the places before `front` have left the chain from its front.
// A pass that consumes the chain may then find its way through those places
// by their addresses and free a run of them at once (PassHitSetBlock). Every
// change to a chunk from `front` on other than its leaving from the front (a
// link written, a chunk taken out or freed elsewhere, an index, optional
// array or mark given) ends the order for good (unorder).
//
// The block's head also keeps a hint of where each place starts: the first
// position of the place, or of the next place with entries after it (no
// position for the places after the last one with entries), written when the
// copy lays the places out. Code outside this file writes entries in place
// (the algebra's results, a walk that moves a chunk's rest to its front,
// insertions and removals), so a hint may be stale: a pass picks its landing
// place from the hints (the two cache lines of the head) instead of reading
// every place it passes, then checks it on the places themselves.

constexpr std::uint32_t kSlabChunks = 32;

struct ChunkSlab {
    std::uint32_t live;    // chunks not yet freed
    std::uint32_t places;  // chunks the block was made for
    std::uint32_t front;   // places that have left the chain from its front
    std::uint32_t ordered; // 1: the places from `front` on are as described above
    // The block the copy laid out next, or none: only ever asked for ahead
    // of a walk (PrefetchHitSetLanding), never read, since it may be gone.
    const ChunkSlab* following;
    std::uint64_t padding;            // keeps the head, and so the places, 16-byte aligned
    std::int32_t firsts[kSlabChunks]; // each place's hint (above)
};
static_assert(sizeof(ChunkSlab) % 16 == 0);

// The hint of a place with no entries at or after it.
constexpr std::int32_t kNoHint = 0x7FFFFFFF;

constexpr std::size_t kSlabStride = HitSetPlaceBytes;
static_assert(kSlabStride >= kChunkBlockBytes && kSlabStride % 16 == 0);

HitSetChunk* slab_chunk(ChunkSlab* slab, std::uint32_t place)
{
    return reinterpret_cast<HitSetChunk*>(reinterpret_cast<unsigned char*>(slab + 1) + place * kSlabStride);
}

ChunkSlab* slab_of(HitSetChunk* chunk)
{
    unsigned char* first = reinterpret_cast<unsigned char*>(chunk) - (chunk->slabSlot - 1) * kSlabStride;
    return reinterpret_cast<ChunkSlab*>(first) - 1;
}

// The block of chunks no longer vouches for its order when `chunk` is one of
// its places from `front` on (a change to a place before it changes nothing
// the order covers).
void unorder(HitSetChunk* chunk)
{
    if (!chunk || chunk->slabSlot == 0)
        return;
    ChunkSlab* slab = slab_of(chunk);
    if (chunk->slabSlot - 1 >= slab->front)
        slab->ordered = 0;
}

// A chunk of a block leaves its chain (freed or recycled): from the front of
// the ordered places, which keeps the order, or from elsewhere, which ends it.
void leave_block_order(HitSetChunk* chunk)
{
    if (chunk->slabSlot == 0)
        return;
    ChunkSlab* slab = slab_of(chunk);
    if (chunk->slabSlot - 1 == slab->front)
        ++slab->front;
    else
        unorder(chunk);
}

// Frees the record's memory: its block, or its place in a block of chunks;
// `release` gives a block back past the pool (when memory ran out).
void free_record(HitSetChunk* chunk, bool release = false)
{
    void* block = chunk;
    if (chunk->slabSlot != 0) {
        leave_block_order(chunk);
        ChunkSlab* slab = slab_of(chunk);
        VORLAN_POISON(chunk, kSlabStride);
        if (--slab->live > 0)
            return;
        VORLAN_UNPOISON(slab + 1, slab->places * kSlabStride);
        block = slab;
    }
    if (release)
        ReleaseBlock(block);
    else
        FreeBlock(block);
}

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

SentencePosition* room_of(HitSetChunk* chunk) { return reinterpret_cast<SentencePosition*>(chunk + 1); }

bool arrays_inline(HitSetChunk* chunk) { return chunk->ownRoom && chunk->positions == room_of(chunk); }

// A record with every field zero (the all-zero chunk) whose block has room
// for its two arrays, or nullptr.
HitSetChunk* new_chunk_record()
{
    auto* chunk = static_cast<HitSetChunk*>(PoolAlloc(kChunkBlockBytes));
    if (chunk) {
        std::memset(chunk, 0, sizeof *chunk);
        chunk->ownRoom = 1;
    }
    return chunk;
}

// Gives the chunk its positions and counts of `capacity` slots: in its own
// block when it has room there, else in one new block. False when memory ran out.
bool give_arrays(HitSetChunk* chunk, std::uint32_t capacity)
{
    SentencePosition* positions;
    if (chunk->ownRoom && capacity <= HitSetChunkCapacity)
        positions = room_of(chunk);
    else
        positions = new_array<SentencePosition>(2 * capacity);
    if (!positions)
        return false;
    chunk->positions = positions;
    chunk->counts = positions + capacity;
    return true;
}

// Frees the positions and counts unless they live in the record's block;
// `release` gives a block back past the pool (when memory ran out).
void free_arrays(HitSetChunk* chunk, bool release = false)
{
    if (chunk->positions && !arrays_inline(chunk)) {
        if (release)
            ReleaseBlock(chunk->positions);
        else
            FreeBlock(chunk->positions);
    }
    chunk->positions = nullptr;
    chunk->counts = nullptr;
}

// ---- the lookup index ----

// Marks the index of the chunk's chain stale (and ends its block's order).
void reshaped(HitSetChunk* chunk)
{
    unorder(chunk);
    if (chunk && chunk->index)
        chunk->index->valid = false;
}

void drop_reference(HitSetIndex* index)
{
    if (index && --index->references == 0) {
        FreeBlock(index->chunks);
        FreeBlock(index);
    }
}

// Takes the chunk out of its chain's index, which goes stale.
void detach(HitSetChunk* chunk)
{
    HitSetIndex* index = chunk->index;
    if (!index)
        return;
    chunk->index = nullptr;
    index->valid = false;
    drop_reference(index);
}

void attach(HitSetChunk* chunk, HitSetIndex* index)
{
    if (chunk->index == index)
        return;
    unorder(chunk);
    drop_reference(chunk->index);
    chunk->index = index;
    ++index->references;
}

// The index of the chain that `set` begins, when it is current.
HitSetIndex* index_from(HitSetChunk* set)
{
    HitSetIndex* index = set->index;
    return index && index->valid && index->count > 0 && index->chunks[0] == set ? index : nullptr;
}

// Lists the chain that begins at `set` (its first chunk) in a new index.
void build_index(HitSetChunk* set, std::uint32_t chunks)
{
    auto* index = static_cast<HitSetIndex*>(PoolAlloc(sizeof(HitSetIndex)));
    if (!index)
        return;
    index->chunks = static_cast<HitSetChunk**>(PoolAlloc(sizeof(HitSetChunk*) * chunks * 2));
    if (!index->chunks) {
        FreeBlock(index);
        return;
    }
    index->count = 0;
    index->room = chunks * 2;
    index->references = 0;
    index->valid = true;
    for (HitSetChunk* chunk = set; chunk && index->count < index->room; chunk = chunk->next) {
        index->chunks[index->count++] = chunk;
        attach(chunk, index);
    }
    if (index->references == 0)
        drop_reference(index); // nothing attached (cannot happen for a chain)
}

// Lists `added`, just linked after the last chunk of an indexed chain.
void extend_index(HitSetIndex* index, HitSetChunk* added)
{
    if (index->count == index->room) {
        auto* grown = static_cast<HitSetChunk**>(PoolAlloc(sizeof(HitSetChunk*) * index->room * 2));
        if (!grown) {
            index->valid = false;
            return;
        }
        std::memcpy(grown, index->chunks, sizeof(HitSetChunk*) * index->count);
        FreeBlock(index->chunks);
        index->chunks = grown;
        index->room *= 2;
    }
    index->chunks[index->count++] = added;
    attach(added, index);
}

// The index of the entry `position` has or would have in a chunk whose entry
// 0 is at or below it: binary search over 1 .. used - 1; an entry of 1 gives
// index 1, a position past the last entry gives `used`.
std::uint32_t index_in_chunk(const HitSetChunk* found, SentencePosition position)
{
    if (found->positions[0] == position)
        return 0;
    const SentencePosition* positions = found->positions;
    std::int32_t lo = 1;
    std::int32_t hi = static_cast<std::int32_t>(found->used) - 1;
    for (;;) {
        if (lo > hi)
            return static_cast<std::uint32_t>(lo);
        if (lo == hi)
            return static_cast<std::uint32_t>(HitPositionBelow(positions[lo], position) ? lo + 1 : lo);
        std::int32_t mid = (lo + hi) / 2;
        if (positions[mid] == position)
            return static_cast<std::uint32_t>(mid);
        if (HitPositionBelow(positions[mid], position))
            lo = mid + 1;
        else
            hi = mid - 1;
    }
}

// The slot of the last chunk of the index from slot `lo` on that holds an
// entry and whose first position is at or below `position`, or -1.
std::int64_t search_index(const HitSetIndex* index, std::int64_t lo, SentencePosition position)
{
    HitSetChunk* const* chunks = index->chunks;
    std::int64_t low = lo;
    std::int64_t high = static_cast<std::int64_t>(index->count) - 1;
    std::int64_t best = -1;
    while (low <= high) {
        std::int64_t mid = (low + high) / 2;
        std::int64_t m = mid; // the nearest chunk with an entry, at or before mid
        while (m >= low && chunks[m]->used == 0)
            --m;
        if (m < low) {
            low = mid + 1;
        } else if (!HitPositionBelow(position, chunks[m]->positions[0])) {
            best = m;
            low = mid + 1;
        } else {
            high = m - 1;
        }
    }
    return best;
}

// The same place by a walk along the chain.
HitSetChunk* walk_to(HitSetChunk* set, SentencePosition position, std::uint32_t& chunks)
{
    HitSetChunk* found = nullptr;
    chunks = 0;
    for (HitSetChunk* walk = set; walk; walk = walk->next) {
        ++chunks;
        if (walk->used == 0)
            continue;
        if (HitPositionBelow(position, walk->positions[0]))
            return found;
        found = walk;
        if (walk->positions[0] == position)
            return found;
    }
    return found;
}

// Where `position` is or would go in the chain from `set`: the chunk (none
// before the first entry) and the index within it. Through the chain's index
// when it is current, by a walk otherwise; a walk along a long chain from its
// first chunk leaves an index for the next lookup. The checking builds walk
// as well and stop when the two disagree (a chain relinked behind the index's
// back).
HitSetChunk* locate(HitSetChunk* set, SentencePosition position, std::uint32_t& at)
{
    at = 0;
    HitSetIndex* index = set->index && set->index->valid ? set->index : nullptr;
    std::int64_t lo = 0;
    if (index && index->chunks[0] != set) {
        // A lookup from inside the chain starts at the set's own slot, found
        // by its first position (the chunks' first positions ascend).
        lo = set->used > 0 ? search_index(index, 0, set->positions[0]) : -1;
        if (lo < 0 || index->chunks[lo] != set)
            index = nullptr;
    }
    HitSetChunk* found;
    if (index) {
        std::int64_t slot = search_index(index, lo, position);
        found = slot < 0 ? nullptr : index->chunks[slot];
        if constexpr (VorlanChecking) {
            std::uint32_t chunks;
            VORLAN_ASSERT(found == walk_to(set, position, chunks),
                          "a hit-set index missed a change of its chain");
        }
    } else {
        std::uint32_t chunks;
        found = walk_to(set, position, chunks);
        // Walked far along a chain from its first chunk: list it for the next lookup.
        if (chunks >= kIndexedChunks && !set->prev) {
            std::uint32_t n = 0;
            for (HitSetChunk* c = set; c; c = c->next)
                ++n;
            if (n >= kIndexedChunks)
                build_index(set, n);
        }
    }
    if (found)
        at = index_in_chunk(found, position);
    return found;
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
    chunk->index = nullptr;
    chunk->ownRoom = 0;
    chunk->slabSlot = 0;
}

namespace {

// InitHitSetChunk with the choice of room: `room` only for a record whose
// block has room for the arrays (new_chunk_record).
void init_chunk(HitSetChunk* chunk, bool room)
{
    if (room)
        unorder(chunk); // a record of ours keeps its place
    else
        chunk->slabSlot = 0; // raw memory
    chunk->index = nullptr;
    chunk->ownRoom = room ? 1 : 0;
    chunk->offsets = nullptr;
    chunk->keys = nullptr;
    chunk->used = 0;
    chunk->total = 0;
    chunk->capacity = 0;
    chunk->next = nullptr;
    chunk->prev = nullptr;
    chunk->marks = nullptr;
    chunk->positions = nullptr;
    chunk->counts = nullptr;
    if (give_arrays(chunk, HitSetChunkCapacity))
        chunk->capacity = HitSetChunkCapacity;
    // else out of memory: the chunk stays an empty chunk without room
}

// Gives the all-zero chunk inside a chain its arrays, keeping its links and
// the chain's index (an entry-less chunk is no part of the index's answers).
void init_in_place(HitSetChunk* chunk)
{
    HitSetChunk* next = chunk->next;
    HitSetChunk* prev = chunk->prev;
    HitSetIndex* index = chunk->index;
    init_chunk(chunk, chunk->ownRoom != 0);
    chunk->next = next;
    chunk->prev = prev;
    chunk->index = index;
}

} // namespace

void InitHitSetChunk(HitSetChunk* chunk) { init_chunk(chunk, false); }

void InitHitSetRecord(HitSetChunk* record) { init_chunk(record, record->ownRoom != 0); }

HitSetChunk* NewHitSet()
{
    HitSetChunk* chunk = new_chunk_record();
    if (chunk)
        init_chunk(chunk, true);
    return chunk;
}

HitSetChunk* NewHitSetRecord() { return new_chunk_record(); }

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

namespace {

// CopyHitSetChunk; `room` for a record new_chunk_record made.
void copy_chunk(HitSetChunk* destination, const HitSetChunk* source, bool room, std::uint32_t n = 0)
{
    std::uint32_t capacity = source->capacity;
    std::uint32_t take = (n == 0 || n > source->used) ? source->used : n;
    destination->index = nullptr;
    destination->ownRoom = room ? 1 : 0;
    if (!room)
        destination->slabSlot = 0; // raw memory; a record of ours keeps its place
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
    bool made = give_arrays(destination, capacity);
    if (made && source->offsets) {
        destination->offsets = new_array<std::int32_t>(capacity);
        made = destination->offsets != nullptr;
    }
    if (made && source->keys) {
        destination->keys = new_array<std::int32_t>(capacity);
        made = destination->keys != nullptr;
    }
    if (!made) {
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

} // namespace

void CopyHitSetChunk(HitSetChunk* destination, const HitSetChunk* source, std::uint32_t n)
{
    copy_chunk(destination, source, false, n);
}

namespace {

// Writes the hints of the places from `first` on from the places themselves.
void write_hints(ChunkSlab* slab, std::uint32_t first)
{
    std::int32_t next = kNoHint;
    for (std::uint32_t place = slab->places; place-- > first;) {
        const HitSetChunk* chunk = slab_chunk(slab, place);
        if (chunk->used)
            next = static_cast<std::int32_t>(chunk->positions[0]);
        slab->firsts[place] = next;
    }
}

// Copies `n` chunks from `source` on into places of a new block of chunks,
// linked after `last`; the last copy, or nullptr when the block could not be
// had (nothing is copied then).
HitSetChunk* copy_into_slab(HitSetChunk* last, const HitSetChunk* source, std::uint32_t n)
{
    auto* slab = static_cast<ChunkSlab*>(PoolAlloc(sizeof(ChunkSlab) + n * kSlabStride));
    if (!slab)
        return nullptr;
    slab->live = n;
    slab->places = n;
    slab->front = 0;
    slab->ordered = 0; // while the places are made
    slab->following = nullptr;
    slab->padding = 0;
    bool plain = true;
    for (std::uint32_t place = 0; place < n; ++place, source = source->next) {
        HitSetChunk* copy = slab_chunk(slab, place);
        std::memset(copy, 0, sizeof *copy);
        copy->slabSlot = place + 1;
        copy_chunk(copy, source, true);
        plain = plain && !copy->offsets && !copy->keys && !copy->marks && copy->capacity != 0 &&
                arrays_inline(copy);
        copy->next = nullptr;
        copy->prev = last;
        last->next = copy;
        last = copy;
    }
    for (std::uint32_t place = n; place < kSlabChunks; ++place)
        slab->firsts[place] = kNoHint;
    write_hints(slab, 0);
    slab->ordered = plain ? 1 : 0;
    return last;
}

} // namespace

HitSetChunk* CopyHitSet(HitSetChunk* destination, const HitSetChunk* source)
{
    if (!source)
        return destination;
    bool room = false;
    if (!destination) {
        destination = new_chunk_record();
        if (!destination)
            return nullptr;
        room = true;
    }
    destination->next = nullptr;
    destination->prev = nullptr;
    copy_chunk(destination, source, room);
    HitSetChunk* last = destination;
    const HitSetChunk* chunk = source->next;
    ChunkSlab* previous = nullptr; // the block laid out last, while the copy goes on in blocks
    while (chunk) {
        // The chunks ahead, up to a block's worth, go into one block.
        std::uint32_t ahead = 0;
        for (const HitSetChunk* c = chunk; c && ahead < kSlabChunks; c = c->next)
            ++ahead;
        if (ahead > 1) {
            if (HitSetChunk* copied = copy_into_slab(last, chunk, ahead)) {
                ChunkSlab* slab = slab_of(copied);
                if (previous)
                    previous->following = slab;
                previous = slab;
                last = copied;
                for (; ahead > 0; --ahead)
                    chunk = chunk->next;
                continue;
            }
        }
        previous = nullptr;
        HitSetChunk* copy = new_chunk_record();
        if (!copy)
            break;
        copy_chunk(copy, chunk, true);
        copy->prev = last;
        last->next = copy;
        last = copy;
        chunk = chunk->next;
    }
    return destination;
}

void UnorderHitSetBlock(HitSetChunk* chunk) { unorder(chunk); }

namespace {

// checked_landing's answer when the hints led astray.
constexpr std::uint32_t kNoLanding = ~0u;

// The number of places after `from` whose hint is at or below the position:
// the hints from the group of four that holds the place after `from` on are
// compared four at a time, with no branch on the answer.
std::uint32_t hints_at_or_below(const ChunkSlab* slab, std::uint32_t from, SentencePosition position)
{
    std::uint32_t n = 0;
    std::uint32_t place = (from + 1) & ~3u;
#if defined(__SSE2__)
    const __m128i target = _mm_set1_epi32(static_cast<int>(position));
    const __m128i after = _mm_set1_epi32(static_cast<int>(from));
    __m128i index = _mm_add_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(place)));
    __m128i counted = _mm_setzero_si128();
    for (; place < kSlabChunks; place += 4) {
        const __m128i hint = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slab->firsts + place));
        // A place counts when it lies after `from` and its hint is not above the position.
        counted = _mm_sub_epi32(
            counted, _mm_andnot_si128(_mm_cmpgt_epi32(hint, target), _mm_cmpgt_epi32(index, after)));
        index = _mm_add_epi32(index, _mm_set1_epi32(4));
    }
    counted = _mm_add_epi32(counted, _mm_shuffle_epi32(counted, 0x4e));
    counted = _mm_add_epi32(counted, _mm_shuffle_epi32(counted, 0xb1));
    n = static_cast<std::uint32_t>(_mm_cvtsi128_si32(counted));
#endif
    for (; place < kSlabChunks; ++place)
        n += place > from && !HitPositionBelow(position, static_cast<SentencePosition>(slab->firsts[place]))
                 ? 1u
                 : 0u;
    return n;
}

// The landing place the hints point at, checked on the places themselves:
// it holds entries, its first at or below the position unless it is `from`,
// and the next place with entries, if the block has one, starts past the
// position. Since the places from `from` on follow one another in the chain,
// whose positions ascend, that is the right landing whatever the hints said.
// kNoLanding when the check fails; `settled` when the next place with
// entries was found in the block.
std::uint32_t checked_landing(ChunkSlab* slab, std::uint32_t from, SentencePosition position, bool& settled)
{
    settled = false;
    std::uint32_t landing = from + hints_at_or_below(slab, from, position);
    if (landing >= slab->places)
        landing = slab->places - 1;
    // A place with no entries is stepped back over.
    while (landing > from && slab_chunk(slab, landing)->used == 0)
        --landing;
    // The arrays of an ordered place lie in it, just past its record: the
    // reads of both places go out at once.
    HitSetChunk* chunk = slab_chunk(slab, landing);
    if (landing > from && HitPositionBelow(position, room_of(chunk)[0]))
        return kNoLanding;
    for (std::uint32_t place = landing + 1; place < slab->places; ++place) {
        HitSetChunk* next = slab_chunk(slab, place);
        if (next->used == 0)
            continue;
        if (!HitPositionBelow(position, room_of(next)[0]))
            return kNoLanding;
        settled = true;
        break;
    }
    return landing;
}

} // namespace

HitSetChunk* PassHitSetBlock(HitSetChunk* chunk, SentencePosition position, bool& settled)
{
    settled = false;
    if (chunk->slabSlot == 0)
        return chunk;
    ChunkSlab* slab = slab_of(chunk);
    const std::uint32_t from = chunk->slabSlot - 1;
    if (!slab->ordered || from != slab->front)
        return chunk;
    // The hints point at the landing place; when the places' entries changed
    // since they were written, the check fails, and they are written again
    // from the places (once: fresh hints over ordered places cannot fail).
    std::uint32_t landing = checked_landing(slab, from, position, settled);
    if (landing == kNoLanding) {
        write_hints(slab, from + 1);
        landing = checked_landing(slab, from, position, settled);
        if (landing == kNoLanding) {
            settled = false;
            return chunk;
        }
    }
    if (landing == from)
        return chunk;
    HitSetChunk* landed = slab_chunk(slab, landing);
    if constexpr (VorlanChecking) {
        const HitSetChunk* walk = chunk;
        for (std::uint32_t place = from; place < landing; ++place, walk = walk->next)
            VORLAN_ASSERT(walk == slab_chunk(slab, place) && !walk->index && !walk->offsets && !walk->keys &&
                              !walk->marks && arrays_inline(const_cast<HitSetChunk*>(walk)),
                          "a block of hit-set chunks lost its order unnoticed");
        VORLAN_ASSERT(walk == landed, "a block of hit-set chunks lost its order unnoticed");
    }
    // The places before the landing one leave from the front, freed at once.
    for (std::uint32_t place = from; place < landing; ++place)
        VORLAN_POISON(slab_chunk(slab, place), kSlabStride);
    slab->live -= landing - from;
    slab->front = landing;
    landed->prev = nullptr;
    return landed;
}

HitSetChunk* HitSetPlaceAhead(HitSetChunk* chunk, std::uint32_t n)
{
    if (chunk->slabSlot == 0)
        return nullptr;
    ChunkSlab* slab = slab_of(chunk);
    const std::uint32_t from = chunk->slabSlot - 1;
    if (!slab->ordered || from != slab->front || from + n >= slab->places)
        return nullptr;
    return slab_chunk(slab, from + n);
}

namespace {

// Asks the memory for the lines from `at` to `at` + `bytes`.
inline void prefetch_lines(const char* at, std::size_t bytes)
{
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(at + offset);
}

} // namespace

void PrefetchHitSetLanding(HitSetChunk* chunk, SentencePosition position)
{
    if (chunk->slabSlot == 0)
        return;
    const ChunkSlab* slab = slab_of(chunk);
    const std::uint32_t from = chunk->slabSlot - 1;
    // Only the head is read: the hints need not be right for a guess.
    std::uint32_t place = from + hints_at_or_below(slab, from, position);
    const std::uint32_t last = slab->places - 1;
    if (place >= last && slab->following) {
        // At or past the block's last start: the pass may go on into the
        // block laid out next (if it is still there), through its head and
        // first place, to a place guessed from how far apart this block's
        // places start.
        const ChunkSlab* following = slab->following;
        prefetch_lines(reinterpret_cast<const char*>(following), sizeof(ChunkSlab));
        prefetch_lines(reinterpret_cast<const char*>(following + 1), sizeof(HitSetChunk) + 4);
        const std::int64_t first = slab->firsts[from];
        const std::int64_t end = slab->firsts[last];
        if (last > from && first < end && end != kNoHint) {
            const std::int64_t apart = (end - first) / (last - from);
            const std::int64_t guess =
                (static_cast<std::int32_t>(position) - end) / (apart > 0 ? apart : 1) - 1;
            if (guess >= 0 && guess < static_cast<std::int64_t>(kSlabChunks)) {
                slab = following;
                place = static_cast<std::uint32_t>(guess);
            }
        }
    }
    if (place >= kSlabChunks)
        return;
    // The place's record and positions, and the next place's record and
    // first position: what a pass landing there reads.
    const char* at = reinterpret_cast<const char*>(slab + 1) + place * kSlabStride;
    prefetch_lines(at, sizeof(HitSetChunk) + HitSetChunkCapacity * sizeof(SentencePosition));
    prefetch_lines(at + kSlabStride, sizeof(HitSetChunk) + 4);
}

void DestroyHitSetChunk(HitSetChunk* chunk)
{
    unorder(chunk);
    detach(chunk);
    free_arrays(chunk);
    FreeBlock(chunk->offsets);
    FreeBlock(chunk->keys);
    FeatureSet::Delete(chunk->marks);
    chunk->offsets = nullptr;
    chunk->keys = nullptr;
    chunk->marks = nullptr;
}

void DeleteHitSetChunk(HitSetChunk* chunk)
{
    if (!chunk)
        return;
    // Most chunks hold nothing beyond their own block: no index, optional
    // arrays or marks, and their arrays in the block.
    if (chunk->index || chunk->offsets || chunk->keys || chunk->marks || !arrays_inline(chunk))
        DestroyHitSetChunk(chunk);
    free_record(chunk);
}

void DeleteHitSetTail(HitSetChunk* set)
{
    if (!set)
        return;
    reshaped(set);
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
        reshaped(kept);
        unorder(kept->prev);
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

void ReleaseHitSet(HitSetChunk* set, bool keep_first_record)
{
    HitSetChunk* chunk = set;
    while (chunk) {
        HitSetChunk* next = chunk->next;
        unorder(chunk);
        detach(chunk);
        free_arrays(chunk, true);
        ReleaseBlock(chunk->offsets);
        ReleaseBlock(chunk->keys);
        chunk->offsets = nullptr;
        chunk->keys = nullptr;
        FeatureSet::Delete(chunk->marks);
        chunk->marks = nullptr;
        if (chunk != set || !keep_first_record)
            free_record(chunk, true);
        chunk = next;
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
    HitSetChunk* found = locate(set, position, index);
    if (!found) {
        chunk = set;
        index = 0;
        return 0;
    }
    chunk = found;
    // The global index counts the entries of the chunks before.
    std::uint32_t before = 0;
    for (HitSetChunk* walk = set; walk && walk != found; walk = walk->next)
        before += walk->used;
    return before + index;
}

HitSetChunk* WalkToHit(HitSetChunk* from, SentencePosition position, std::uint32_t& index)
{
    index = 0;
    if (!from)
        return nullptr;
    std::uint32_t chunks;
    HitSetChunk* found = walk_to(from, position, chunks);
    if (!found)
        return from;
    index = index_in_chunk(found, position);
    return found;
}

bool HitSetContains(HitSetChunk* set, SentencePosition position, HitSetChunk*& chunk, std::uint32_t& index)
{
    if (!set) {
        chunk = nullptr;
        index = 0;
        return false;
    }
    chunk = locate(set, position, index);
    if (!chunk) {
        chunk = set;
        index = 0;
        return false;
    }
    return index < chunk->used && chunk->positions[index] == position;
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

namespace {

// Appends an entry at the end; with `merge`, a position equal to the last
// one adds its count to that entry instead.
int append_hit(HitSetChunk* set, SentencePosition position, std::uint32_t count, bool merge)
{
    if (!set)
        return 0;
    HitSetChunk* last = set;
    if (HitSetIndex* index = index_from(set)) {
        last = index->chunks[index->count - 1];
    } else {
        std::uint32_t chunks = 1;
        for (; last->next; last = last->next)
            ++chunks;
        if (chunks >= kIndexedChunks && !set->prev)
            build_index(set, chunks);
    }
    while (last->next)
        last = last->next;
    if (merge && last->used > 0 && last->positions[last->used - 1] == position) {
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

} // namespace

int AppendToHitSet(HitSetChunk* set, SentencePosition position, std::uint32_t count)
{
    return append_hit(set, position, count, true);
}

int AppendRepeatedHit(HitSetChunk* set, SentencePosition position, std::uint32_t count)
{
    return append_hit(set, position, count, false);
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
        init_in_place(last);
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

bool RecycleHitSetChunk(HitSetChunk* chunk)
{
    detach(chunk);
    FreeBlock(chunk->offsets);
    FreeBlock(chunk->keys);
    FeatureSet::Delete(chunk->marks);
    chunk->offsets = nullptr;
    chunk->keys = nullptr;
    chunk->marks = nullptr;
    chunk->next = nullptr;
    chunk->prev = nullptr;
    if (!arrays_inline(chunk)) {
        free_arrays(chunk);
        free_record(chunk);
        return false;
    }
    leave_block_order(chunk);
    chunk->counts = chunk->positions + HitSetChunkCapacity;
    chunk->capacity = HitSetChunkCapacity;
    chunk->used = 0;
    chunk->total = 0;
    return true;
}

HitSetChunk* AppendHitSetChunk(HitSetChunk* chunk) { return AppendHitSetChunk(chunk, NewHitSet()); }

HitSetChunk* AppendHitSetChunk(HitSetChunk* chunk, HitSetChunk* added)
{
    if (!added)
        return nullptr;
    unorder(chunk);
    unorder(added);
    if (added->capacity && chunk->offsets)
        added->offsets = new_array<std::int32_t>(added->capacity);
    if (added->capacity && chunk->keys)
        added->keys = new_array<std::int32_t>(added->capacity);
    // A chunk added at the end of an indexed chain joins its index; one put
    // inside a chain changes its shape.
    HitSetIndex* index = chunk->index;
    if (index && index->valid && !chunk->next && index->chunks[index->count - 1] == chunk)
        extend_index(index, added);
    else
        reshaped(chunk);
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
        init_in_place(chunk);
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
    reshaped(chunk);
    unorder(chunk->prev);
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
    reshaped(chunk);
    reshaped(next);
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
    reshaped(chunk);
    unorder(chunk->prev);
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
    unorder(chunk);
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
    unorder(chunk);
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
        chunk = locate(set, position, index);
        if (!chunk) {
            chunk = set;
            index = 0;
        }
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
