// pool.cpp: interim allocator with the pool's interface (blocks with their
// size header, straight from the system) until the recycling pool lands.
#include "core/pool.h"

#include <cstdlib>
#include <cstring>

std::uint32_t OutOfMemoryFlag = 0;

namespace {
constexpr std::size_t kHeader = 16;
}

void* AllocBlock(std::size_t size)
{
    auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!raw) {
        OutOfMemoryFlag = 1;
        return nullptr;
    }
    std::memcpy(raw, &size, sizeof size);
    return raw + kHeader;
}

void* PoolAlloc(std::size_t size) { return size ? AllocBlock(size) : nullptr; }

void PoolFree(void* block) { FreeBlock(block); }

void FreeBlock(void* block)
{
    if (block)
        std::free(static_cast<unsigned char*>(block) - kHeader);
}

std::size_t BlockSize(const void* block)
{
    std::size_t size;
    std::memcpy(&size, static_cast<const unsigned char*>(block) - kHeader, sizeof size);
    return size;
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
