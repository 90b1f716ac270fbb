// pool.h: the program's own allocator.
//
// Every object, string and buffer of the program comes from here. Each block
// carries the size that was asked for in a 16-byte header before the address
// handed out (so every block is 16-byte aligned); freed blocks wait by exact
// size and are handed out again, newest first, for the same size. No block goes
// back to the system while the pool exists.
#pragma once

#include <cstddef>
#include <cstdint>

// Set by the first failed system allocation and never cleared again (the
// program entry clears it once at start).
extern std::uint32_t OutOfMemoryFlag;

// A block of `size` bytes, or nullptr for size 0 or when memory runs out.
void* PoolAlloc(std::size_t size);
// Returns a block to the pool; only valid while the pool exists.
void PoolFree(void* block);
// The general free: into the pool when it exists, else back to the system.
// Freeing nullptr does nothing.
void FreeBlock(void* block);
// A block straight from the system, with its size header.
void* AllocBlock(std::size_t size);
// A pooled copy of a zero-terminated text with 13 spare bytes behind its
// terminator; nullptr for nullptr.
char* DupString(const char* text);
// The size that was asked for when the block was made.
std::size_t BlockSize(const void* block);
