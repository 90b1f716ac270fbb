// pool.h: the program's own allocator.
//
// Every object, string and buffer of the program comes from here. Each block
// carries the size that was asked for in a 16-byte header before the address
// handed out (so every block is 16-byte aligned); freed blocks wait by exact
// size and are handed out again, newest first, for the same size. No block goes
// back to the system while the pool exists. New small blocks are carved from
// chunks of up to a megabyte taken from the system (pool.cpp); a chunk goes
// back once every block carved from it has.
#pragma once

#include <cstddef>
#include <cstdint>

// Set by the first failed system allocation and never cleared again (the
// program entry clears it once at start).
extern std::uint32_t OutOfMemoryFlag;
// Counts the allocations that failed, so that an operation of many
// allocations can tell whether one of them failed under it.
extern std::uint64_t PoolFailureCount;
// Blocks handed out (PoolAlloc, AllocBlock, DupString) and not yet given
// back, so that a test can tell that an operation freed all it made.
extern std::int64_t PoolBlocksInUse;

// A block of `size` bytes, or nullptr for size 0 or when memory runs out.
void* PoolAlloc(std::size_t size);
// Returns a block to the pool; only valid while the pool exists.
void PoolFree(void* block);
// The general free: into the pool when it exists, else back to the system.
// Freeing nullptr does nothing.
void FreeBlock(void* block);
// A block straight from the system, with its size header.
void* AllocBlock(std::size_t size);
// Gives a block back to the system at once, past the pool's free lists, so
// that it needs no bookkeeping memory: for the paths that run when memory has
// run out. Freeing nullptr does nothing.
void ReleaseBlock(void* block);
// The chunks small blocks are carved from that the system has not had back.
std::size_t PoolChunksHeld();
// A pooled copy of a zero-terminated text with 13 spare bytes behind its
// terminator; nullptr for nullptr.
char* DupString(const char* text);
// The size that was asked for when the block was made.
std::size_t BlockSize(const void* block);

// ---------------------------------------------------------------------------
// The pool's bookkeeping. Freed blocks of one exact size wait in a stack of
// slot blocks under that size's entry; entries hang in 128 chains by
// (size >> 4) & 127. Emptied slot blocks wait on the spare list for reuse.

inline constexpr int PoolChainCount = 128;
inline constexpr int PoolSlotsPerBlock = 32;
// Bytes before every block's address; keeps every block 16-byte aligned.
inline constexpr std::size_t BlockHeaderSize = 16;

struct PoolSlotBlock {
    void* slots[PoolSlotsPerBlock];
    PoolSlotBlock* next; // next older slot block of the size; on the spare list, the next spare
    std::uint32_t count; // pointers held, 0 to 32
};

struct PoolSizeEntry {
    PoolSlotBlock* newest; // the only slot block that may be partly filled; none when nothing waits
    std::size_t size;      // exact block size (pointer-sized here, so any request can be pooled)
    PoolSizeEntry* next;   // next entry of the same chain
};

struct PoolRootRecord {
    PoolSizeEntry* chains[PoolChainCount];
    PoolSlotBlock* spare;
};

// The pool; none until CreatePool and again after DestroyPool. While it is none
// every allocation and free goes straight to the system.
extern PoolRootRecord* PoolRoot;

// Makes PoolRoot (all chains empty, no spares); true when the pool exists after
// the call. Blocks taken earlier are freed into the pool like any other.
bool CreatePool();
// Empties the pool at shut-down: every waiting block goes back to the system,
// then every entry and slot block. Blocks still in use are not touched.
void FreeAllPools();
// FreeAllPools, then frees PoolRoot and sets it to none, so later frees go
// straight to the system.
void DestroyPool();

// The entry of exactly `size` in its chain, made and put at the chain head when
// missing; nullptr only when the system refuses the small entry record.
PoolSizeEntry* FindSizeBucket(PoolRootRecord* root, std::size_t size);
// Stores `block` on `slots`, the entry's newest slot block, chaining in a fresh
// one (a spare, else one from the system) when that one already holds 32.
// False when a fresh slot block was needed and none could be had.
bool PushFreeSlot(PoolSlotBlock* slots, void* block, PoolSizeEntry* entry, PoolSlotBlock** spare);
// Frees a chain of slot blocks: every block they hold goes back to the system,
// then each slot block.
void FreeBlockCacheChain(PoolSlotBlock* slots);

// In the sanitizer build the pool passes every request straight to the system
// allocator, so the sanitizers see each block's life; the pool's own tests turn
// this off to exercise the real pool. Answers the previous setting.
bool SetPoolPassThrough(bool on);
bool PoolPassThrough();

// Where the pool's system memory comes from. Tests install one that fails to
// exercise the out-of-memory paths; memory is always given back with free().
// nullptr restores malloc. Answers the previous allocator.
using SystemAllocator = void* (*)(std::size_t bytes);
SystemAllocator SetSystemAllocator(SystemAllocator allocator);
