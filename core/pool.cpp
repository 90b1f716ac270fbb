// pool.cpp: the pool allocator. Blocks are recycled by exact size through
// stacks of 32-pointer slot blocks; see pool.h for the layout.
#include "core/pool.h"

#include <cstdlib>
#include <cstring>

#include <limits>
#include <sys/mman.h>

#include "core/errors.h"
#include "core/services.h"

std::uint32_t OutOfMemoryFlag = 0;
std::uint64_t PoolFailureCount = 0;
std::int64_t PoolBlocksInUse = 0;
PoolRootRecord* PoolRoot = nullptr;

namespace {
// malloc's blocks are aligned for max_align_t; the header keeps that alignment.
static_assert(alignof(std::max_align_t) >= BlockHeaderSize, "system blocks must be 16-byte aligned");
static_assert(sizeof(std::size_t) + sizeof(void*) <= BlockHeaderSize);

constexpr unsigned kCommandBeforeExit = 516;
constexpr unsigned kCommandExit = 529;

#ifdef VORLAN_SANITIZE
bool g_pass_through = true;
#else
bool g_pass_through = false;
#endif

void* system_malloc(std::size_t bytes) { return std::malloc(bytes); }

SystemAllocator g_system_allocate = system_malloc;

unsigned char* header_of(const void* block)
{
    return const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) - BlockHeaderSize;
}

// ---- blocks carved from large chunks ----
//
// With the system's own malloc behind it, the pool carves the small blocks it
// makes from chunks of up to a megabyte: one system call per chunk instead of
// one per block, and no per-block overhead of the system's beyond the header.
// A block's header holds its size and then its chunk (none for a block of its
// own from the system). A chunk counts its blocks not yet given back, plus
// one while blocks are still carved from it, and goes back to the system when
// the count reaches 0. An allocator installed in the system's place (the
// out-of-memory tests) is asked for every block, so that it decides each one.

struct CarveChunk {
    std::size_t live;  // blocks not given back, +1 while it is the chunk carved from
    std::size_t bytes; // the chunk's size, the header included
};
static_assert(sizeof(CarveChunk) == BlockHeaderSize);

constexpr std::size_t kCarvedMost = 1024;      // larger blocks are blocks of their own
constexpr std::size_t kFirstChunk = 64 * 1024; // chunks grow from this
constexpr std::size_t kLargestChunk = 4 << 20; // to this
constexpr std::size_t kHugePage = 2 << 20;

CarveChunk* g_carve_chunk = nullptr;
unsigned char* g_carve_at = nullptr;
unsigned char* g_carve_end = nullptr;
std::size_t g_next_chunk = kFirstChunk;
std::size_t g_chunks_held = 0;
bool g_carving_refused = false; // a chunk was refused: blocks of their own until the pool is emptied

// Chunks are mapped with their pages made present in one call, rather than
// one fault per page as the first blocks on each page are written.
CarveChunk* map_chunk(std::size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    if (bytes >= kHugePage)
        madvise(memory, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(memory, bytes, MADV_POPULATE_WRITE); // where the kernel knows it
#endif
    auto* chunk = static_cast<CarveChunk*>(memory);
    chunk->bytes = bytes;
    ++g_chunks_held;
    return chunk;
}

void give_back_chunk_share(CarveChunk* chunk)
{
    if (--chunk->live == 0) {
        --g_chunks_held;
        munmap(chunk, chunk->bytes);
    }
}

// Stops carving from the current chunk, which goes back once its blocks have.
void leave_chunk()
{
    if (g_carve_chunk)
        give_back_chunk_share(g_carve_chunk);
    g_carve_chunk = nullptr;
    g_carve_at = g_carve_end = nullptr;
}

// A block carved for `size` bytes, its header written; nullptr when this one
// is not for carving or the system refused a chunk.
void* carve(std::size_t size)
{
    if (size > kCarvedMost || g_system_allocate != system_malloc)
        return nullptr;
    const std::size_t bytes = (size + BlockHeaderSize + 15) & ~std::size_t{15};
    if (static_cast<std::size_t>(g_carve_end - g_carve_at) < bytes) {
        if (g_carving_refused)
            return nullptr;
        leave_chunk();
        CarveChunk* chunk = map_chunk(g_next_chunk);
        if (!chunk) {
            g_carving_refused = true;
            return nullptr;
        }
        chunk->live = 1;
        g_carve_chunk = chunk;
        g_carve_at = reinterpret_cast<unsigned char*>(chunk + 1);
        g_carve_end = reinterpret_cast<unsigned char*>(chunk) + g_next_chunk;
        if (g_next_chunk < kLargestChunk)
            g_next_chunk *= 2;
    }
    unsigned char* header = g_carve_at;
    g_carve_at += bytes;
    ++g_carve_chunk->live;
    std::memcpy(header, &size, sizeof size);
    std::memcpy(header + sizeof(std::size_t), &g_carve_chunk, sizeof g_carve_chunk);
    return header + BlockHeaderSize;
}

void release_to_system(void* block)
{
    unsigned char* header = header_of(block);
    CarveChunk* chunk;
    std::memcpy(&chunk, header + sizeof(std::size_t), sizeof chunk);
    if (chunk)
        give_back_chunk_share(chunk);
    else
        std::free(header);
}

bool pool_active() { return PoolRoot && !g_pass_through; }

// Entries of small sizes by size, so the common lookup is one load instead of
// a walk along a chain. It mirrors the chains of one root only and is emptied
// whenever a pool is made or emptied, or another root is asked.
constexpr std::size_t kDirectSizes = 1024;
PoolSizeEntry* g_entry_by_size[kDirectSizes];
const PoolRootRecord* g_entry_cache_root = nullptr;

void forget_entry_cache()
{
    std::memset(g_entry_by_size, 0, sizeof g_entry_by_size);
    g_entry_cache_root = nullptr;
}

// FindSizeBucket on the pool's root, its common answer taken here without a call.
inline PoolSizeEntry* pool_size_entry(std::size_t size)
{
    if (size < kDirectSizes && g_entry_cache_root == PoolRoot)
        if (PoolSizeEntry* entry = g_entry_by_size[size])
            return entry;
    return FindSizeBucket(PoolRoot, size);
}

// A slot block for an entry: the first spare, else a new one from the system.
PoolSlotBlock* take_slot_block(PoolSlotBlock** spare)
{
    PoolSlotBlock* slots = *spare;
    if (slots)
        *spare = slots->next;
    else
        slots = static_cast<PoolSlotBlock*>(g_system_allocate(sizeof(PoolSlotBlock)));
    if (slots) {
        slots->next = nullptr;
        slots->count = 0;
    }
    return slots;
}

// The freed block cannot be kept for reuse; rather than losing it, it goes back
// to the system.
void report_slot_failure(void* block)
{
    ShowError("Memory error: Failed to create heap block.");
    release_to_system(block);
}
} // namespace

void* AllocBlock(std::size_t size)
{
    void* raw = size <= std::numeric_limits<std::size_t>::max() - BlockHeaderSize
                    ? g_system_allocate(size + BlockHeaderSize)
                    : nullptr;
    if (!raw) {
        OutOfMemoryFlag = 1;
        ++PoolFailureCount;
        ShowError("Out of memory. Sorry!");
        PostFrameCommand(kCommandBeforeExit);
        PostFrameCommand(kCommandExit);
        return nullptr;
    }
    std::memset(raw, 0, BlockHeaderSize);
    std::memcpy(raw, &size, sizeof size);
    ++PoolBlocksInUse;
    return static_cast<unsigned char*>(raw) + BlockHeaderSize;
}

void ReleaseBlock(void* block)
{
    if (block) {
        --PoolBlocksInUse;
        release_to_system(block);
    }
}

std::size_t BlockSize(const void* block)
{
    std::size_t size;
    std::memcpy(&size, header_of(block), sizeof size);
    return size;
}

PoolSizeEntry* FindSizeBucket(PoolRootRecord* root, std::size_t size)
{
    const bool direct = size < kDirectSizes;
    if (direct) {
        if (root != g_entry_cache_root) {
            forget_entry_cache();
            g_entry_cache_root = root;
        } else if (PoolSizeEntry* entry = g_entry_by_size[size]) {
            return entry;
        }
    }
    PoolSizeEntry*& head = root->chains[(size >> 4) & (PoolChainCount - 1)];
    PoolSizeEntry* entry = head;
    while (entry && entry->size != size)
        entry = entry->next;
    if (!entry) {
        entry = static_cast<PoolSizeEntry*>(g_system_allocate(sizeof(PoolSizeEntry)));
        if (!entry)
            return nullptr;
        *entry = {nullptr, size, head};
        head = entry;
    }
    if (direct)
        g_entry_by_size[size] = entry;
    return entry;
}

void* PoolAlloc(std::size_t size)
{
    if (size == 0)
        return nullptr;
    if (!pool_active())
        return AllocBlock(size);
    PoolSizeEntry* entry = pool_size_entry(size);
    if (entry && entry->newest) {
        PoolSlotBlock* slots = entry->newest;
        void* block = slots->slots[--slots->count];
        if (slots->count == 0) {
            entry->newest = slots->next;
            slots->next = PoolRoot->spare;
            PoolRoot->spare = slots;
        }
        ++PoolBlocksInUse;
        return block;
    }
    if (void* block = carve(size)) {
        ++PoolBlocksInUse;
        return block;
    }
    return AllocBlock(size);
}

bool PushFreeSlot(PoolSlotBlock* slots, void* block, PoolSizeEntry* entry, PoolSlotBlock** spare)
{
    if (slots->count == PoolSlotsPerBlock) {
        PoolSlotBlock* fresh = take_slot_block(spare);
        if (!fresh)
            return false;
        fresh->next = slots;
        entry->newest = fresh;
        slots = fresh;
    }
    slots->slots[slots->count++] = block;
    return true;
}

void PoolFree(void* block)
{
    if (!block)
        return;
    --PoolBlocksInUse;
    if (!pool_active()) {
        release_to_system(block);
        return;
    }
    PoolSizeEntry* entry = pool_size_entry(BlockSize(block));
    if (!entry) {
        report_slot_failure(block);
        return;
    }
    if (!entry->newest) {
        entry->newest = take_slot_block(&PoolRoot->spare);
        if (!entry->newest) {
            report_slot_failure(block);
            return;
        }
    }
    PoolSlotBlock* slots = entry->newest;
    if (slots->count < PoolSlotsPerBlock)
        slots->slots[slots->count++] = block;
    else if (!PushFreeSlot(slots, block, entry, &PoolRoot->spare))
        report_slot_failure(block);
}

void FreeBlock(void* block)
{
    if (!block)
        return;
    if (pool_active()) {
        PoolFree(block);
    } else {
        --PoolBlocksInUse;
        release_to_system(block);
    }
}

char* DupString(const char* text)
{
    if (!text)
        return nullptr;
    std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(PoolAlloc(length + 14));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeBlockCacheChain(PoolSlotBlock* slots)
{
    while (slots) {
        for (std::uint32_t i = 0; i < slots->count; ++i)
            release_to_system(slots->slots[i]);
        PoolSlotBlock* older = slots->next;
        std::free(slots);
        slots = older;
    }
}

bool CreatePool()
{
    if (PoolRoot)
        return true;
    auto* root = static_cast<PoolRootRecord*>(g_system_allocate(sizeof(PoolRootRecord)));
    if (!root)
        return false;
    std::memset(root, 0, sizeof *root);
    forget_entry_cache();
    PoolRoot = root;
    return true;
}

void FreeAllPools()
{
    if (!PoolRoot)
        return;
    forget_entry_cache();
    for (PoolSizeEntry*& head : PoolRoot->chains) {
        while (head) {
            PoolSizeEntry* entry = head;
            head = entry->next;
            FreeBlockCacheChain(entry->newest);
            std::free(entry);
        }
    }
    while (PoolSlotBlock* spare = PoolRoot->spare) {
        PoolRoot->spare = spare->next;
        std::free(spare);
    }
    leave_chunk();
    g_next_chunk = kFirstChunk;
    g_carving_refused = false;
}

void DestroyPool()
{
    FreeAllPools();
    std::free(PoolRoot);
    PoolRoot = nullptr;
}

bool SetPoolPassThrough(bool on)
{
    bool old = g_pass_through;
    g_pass_through = on;
    return old;
}

bool PoolPassThrough() { return g_pass_through; }

SystemAllocator SetSystemAllocator(SystemAllocator allocator)
{
    SystemAllocator old = g_system_allocate;
    g_system_allocate = allocator ? allocator : system_malloc;
    return old;
}

std::size_t PoolChunksHeld() { return g_chunks_held; }
