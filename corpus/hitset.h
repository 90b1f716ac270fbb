// hitset.h: the hit set, an ascending chain of 64-entry chunks of positions
// with occurrence counts; its entry count and total travel beside it.
//
// Invariants: positions ascend strictly over the whole chain (compared as
// signed 32-bit values, so no position reaches 2^31); every chunk's `total` is
// the sum of its first `used` counts; a chunk has `offsets` or `keys` exactly
// when the set's first chunk has them. The empty set is no chunk at all, a
// chunk with every field zero, or a chunk of capacity 64 with `used` 0; every
// operation accepts all three. Some passes leave empty chunks inside a chain
// until the set is compacted; lookups and walks step over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/feature_set.h"
#include "corpus/sentence_position.h"

inline constexpr std::uint32_t HitSetChunkCapacity = 64;

struct HitSetIndex;

struct HitSetChunk {
    SentencePosition* positions; // ascending over the chain
    std::int32_t* offsets;       // record offset of each entry, -1 unknown, -9 edited; or none
    std::uint32_t* counts;       // occurrence count of each entry
    std::int32_t* keys;          // sort key of each entry (sort-order sets only); or none
    std::uint32_t used;          // entries held
    std::uint32_t capacity;      // slots of each array (64, or 0 in the all-zero chunk)
    std::uint32_t total;         // sum of the first `used` counts
    HitSetChunk* next;
    HitSetChunk* prev;
    FeatureSet* marks; // mark bit per entry index, made on the first mark; edits that
                       // move entries leave the bits in place (marks are read right
                       // after they are set), and only bits below `used` count
    // Kept by hitset.cpp, not part of the set:
    HitSetIndex* index;     // the lookup index of a long chain, or none (hitset.cpp)
    std::uint32_t ownRoom;  // 1: the record's own block holds its positions and counts
    std::uint32_t slabSlot; // 0: the record is a block of its own; n: it is place n - 1
                            // of a block of chunks a copy made (hitset.cpp)
};

// The bytes from one place of a block of chunks to the next: a record
// followed by room for its positions and counts. A walk along a copy may
// guess that a chunk's successor lies there, and checks the guess.
inline constexpr std::size_t HitSetPlaceBytes =
    (sizeof(HitSetChunk) + 2 * HitSetChunkCapacity * sizeof(std::uint32_t) + 15) / 16 * 16;

// A place in a set: a chunk and an entry index within it. The chunk is none
// when the place lies before the set.
struct HitCursor {
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
};

// Creation and destruction. Every chunk and array comes from the pool: a
// chunk made here is one block, its record followed by its positions and
// counts; the chunks after the first of a CopyHitSet copy lie in order in a
// few blocks of up to 32 chunks each, each block freed with its last chunk.
// Code outside hitset*.cpp links and cuts chains, and gives chunks optional
// arrays, marks or an index, only through these functions, so that a chain's
// lookup index knows when it goes stale and a block of a copy knows when its
// places no longer follow one another (PassHitSetBlock).
HitSetChunk* NewHitSet();
// A record with every field zero (the all-zero chunk) whose block has room
// for the arrays InitHitSetChunk gives it.
HitSetChunk* NewHitSetRecord();
// InitHitSetChunk, ClearHitSetChunk, CopyHitSetChunk and CopyHitSet with a
// destination take the record as raw memory: they read none of its fields
// (a record still in a chain is taken out of it first).
void InitHitSetChunk(HitSetChunk* chunk);
// InitHitSetChunk for a record NewHitSetRecord made or one all zero: the
// arrays go in the record's own block when it has room there.
void InitHitSetRecord(HitSetChunk* record);
void ClearHitSetChunk(HitSetChunk* chunk);
void InitHitSetCapacity(HitSetChunk* chunk, std::uint32_t n);
void InitConsecutiveHitSet(HitSetChunk* chunk, SentencePosition first, std::uint32_t n);
void CopyHitSetChunk(HitSetChunk* destination, const HitSetChunk* source, std::uint32_t n);
// A deep copy of the chain into `destination` (a cleared chunk, or nullptr for
// a new one); nullptr when the source is none.
HitSetChunk* CopyHitSet(HitSetChunk* destination, const HitSetChunk* source);
void DestroyHitSetChunk(HitSetChunk* chunk);
void DeleteHitSetChunk(HitSetChunk* chunk);
void DeleteHitSetTail(HitSetChunk* set);
void DeleteHitSet(HitSetChunk* set, HitSetChunk* kept = nullptr);
// Frees a chain like DeleteHitSet, but gives every block straight back to the
// system (ReleaseBlock), which needs no memory: for the paths that run when
// memory has run out. With `keepFirstRecord` the first record stays (its
// arrays go).
void ReleaseHitSet(HitSetChunk* set, bool keepFirstRecord);

// For a pass that consumes a chain from its front and jumps forward in it:
// `chunk` is the chain's first chunk and the chunks from it up to the one
// where the pass lands can all go. When `chunk` lies in a block of chunks a
// copy made and the block vouches that its places after `chunk` follow it in
// the chain (nothing since the copy changed their links or gave them an
// index, optional arrays or marks, and the block's earlier places are gone),
// the last of those places with entries whose first entry is at or below
// `position` is returned, the chunks before it (entry-less ones among them)
// freed at once; otherwise, `chunk` (nothing freed). The block's head keeps
// where its places started when the copy was made; the landing place is
// picked from that and checked on the places, so entries written, moved or
// removed in the places since then never make the answer wrong, only slower.
// `settled` tells that the next chunk with entries after the one returned was
// seen to start past the position.
HitSetChunk* PassHitSetBlock(HitSetChunk* chunk, SentencePosition position, bool& settled);
// Asks the memory for the place where a pass from `chunk` to `position`
// would likely land, guessed from the head of its block of chunks (or, past
// its end, of the block the copy laid out after it), so that a walk can have
// its next landing on the way while it works. Nothing for a chunk of no block.
void PrefetchHitSetLanding(HitSetChunk* chunk, SentencePosition position);
// The chunk `n` links after `chunk`, the first chunk of its chain, found by
// its address while `chunk` lies at the front of a block that vouches for its
// places (as for PassHitSetBlock) and the block holds it; otherwise nullptr.
HitSetChunk* HitSetPlaceAhead(HitSetChunk* chunk, std::uint32_t n);
// Code that gives a chunk optional arrays or links it itself calls this
// first, so that a block of chunks no longer vouches for its places.
void UnorderHitSetBlock(HitSetChunk* chunk);

// Lookup. HitSetContains and the cursor seeks take time logarithmic in the
// set's size (binary search over the chunks of a long chain, then within a
// chunk); FindInHitSet also counts the entries before the place, a walk.
std::uint32_t FindInHitSet(HitSetChunk* set, SentencePosition position, HitSetChunk*& chunk,
                           std::uint32_t& index);
bool HitSetContains(HitSetChunk* set, SentencePosition position, HitSetChunk*& chunk, std::uint32_t& index);
// FindInHitSet's place (chunk and index) by a walk from `from`, for passes
// that move forward through a set: its time is in the chunks passed, and no
// index is made.
HitSetChunk* WalkToHit(HitSetChunk* from, SentencePosition position, std::uint32_t& index);
HitSetChunk* FindChunkOfEntry(HitSetChunk* set, std::uint32_t& n);
HitSetChunk* LocateHitByOccurrence(HitSetChunk* set, std::uint32_t& n, std::uint32_t& rest);
std::uint32_t FindHitOccurrenceIndex(HitSetChunk* set, SentencePosition position, std::uint32_t& count);
std::uint32_t CountHitSet(HitSetChunk* set, std::uint32_t& total);
std::uint32_t SumHitCounts(const HitSetChunk* chunk, std::uint32_t n);
bool HitSetsEqual(const HitSetChunk* a, const HitSetChunk* b);

// Insertion and removal. AppendToHitSet takes constant time (amortised).
int AppendToHitSet(HitSetChunk* set, SentencePosition position, std::uint32_t count);
// The same, but an equal last position gets an entry of its own (for the
// value sets of HitOrder::Repeats, which are only walked in order).
int AppendRepeatedHit(HitSetChunk* set, SentencePosition position, std::uint32_t count);
int ReserveHitSetSlot(HitSetChunk*& set, HitSetChunk*& last);
HitSetChunk* AppendHitSetChunk(HitSetChunk* chunk);
// Links `added` (a chunk of no chain: new, or one RecycleHitSetChunk gave
// back) after `chunk`, giving it the optional arrays `chunk` has; `added`, or
// nullptr for none.
HitSetChunk* AppendHitSetChunk(HitSetChunk* chunk, HitSetChunk* added);
// Makes a chunk already taken out of its chain (no chunk points at it) an
// empty chunk of full capacity again, for a pass that builds a new set while
// it consumes an old one: its marks and optional arrays go, its positions and
// counts stay in its block. True when recycled; false when its arrays were not
// in its own block, in which case it is freed.
bool RecycleHitSetChunk(HitSetChunk* chunk);
HitSetChunk* InsertHitSetEntry(HitSetChunk* chunk, std::uint32_t& index, SentencePosition position,
                               std::uint32_t count);
void RemoveHitSetEntry(HitSetChunk* chunk, HitSetChunk*& first, std::uint32_t index);
void UnlinkHitSetChunk(HitSetChunk* chunk, HitSetChunk*& first);
HitSetChunk* ToggleHitSetMembership(HitSetChunk* set, SentencePosition position, int& added);
HitSetChunk* SetHitSetMembership(HitSetChunk* set, SentencePosition position, bool member, int& changed);
void MoveHitSetEntries(HitSetChunk* destination, std::uint32_t destinationIndex, HitSetChunk* source,
                       std::uint32_t sourceIndex, std::uint32_t n);
HitSetChunk* JoinHitSetChunks(HitSetChunk* chunk, HitSetChunk* next);
HitSetChunk* SplitHitSetChunk(HitSetChunk* first, HitSetChunk*& chunk, std::uint32_t& index);

// Offsets, marks and shifting.
void AddOffsetArrays(HitSetChunk* set);
int AddOffsetArray(HitSetChunk* chunk);
void OffsetHitSet(HitSetChunk* set, std::int32_t value);
void MarkHitSetEntry(HitSetChunk* chunk, std::uint32_t index);
void ClearHitSetMarks(HitSetChunk* set);
HitSetChunk* NextMarkedHit(HitSetChunk* set, std::int32_t& cursor);
HitSetChunk* PreviousMarkedHit(HitSetChunk* set, std::int32_t& cursor);

// Cursors (a chunk and an entry index).
HitSetChunk* SeekHitCursor(HitSetChunk* set, SentencePosition position, HitCursor& cursor);
HitSetChunk* SeekHitCursorAtOrBefore(HitSetChunk* set, SentencePosition position, bool before,
                                     HitCursor& cursor);
void StepHitCursorBack(HitCursor& cursor);
// Zeroes the count under the cursor and moves it on, round to the start after
// the last entry; 1 when nothing is left to visit. The cursor carries the chunk.
int DropHitAtCursor(HitSetChunk*& first, std::uint32_t& remaining, std::uint32_t& total, HitCursor& cursor);

// Positions compare as signed 32-bit values.
inline bool HitPositionBelow(SentencePosition a, SentencePosition b)
{
    return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b);
}
