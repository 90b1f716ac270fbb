// byte_hash.h: a fast 64-bit hash of a run of bytes, taken eight bytes at a
// step with one multiply each: the label cache's key hash and the compact tree
// files' check values (which are stored, so the function never changes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint64_t HashBytes(const void* bytes, std::size_t size, std::uint64_t seed = 0)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const auto* data = static_cast<const unsigned char*>(bytes);
    std::uint64_t hash = size * kMultiplier + seed;
    for (; size >= 8; data += 8, size -= 8) {
        std::uint64_t word;
        std::memcpy(&word, data, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t word = 0;
    std::memcpy(&word, data, size);
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 32);
}
