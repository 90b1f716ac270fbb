// random.h: the program's one random generator.
//
// The classic 15-bit linear congruential generator of the original platform's
// runtime (state = state * 214013 + 2531011, result = bits 16..30), so a
// random sample drawn with a given seed is the same on every machine and
// matches samples saved by earlier versions.
#pragma once

#include <cstdint>

inline constexpr int RandomMax = 0x7FFF;

// Starts the sequence again from the seed (the runtime's srand).
void SeedRandom(std::uint32_t seed);

// The next number of the sequence, 0 to RandomMax (the runtime's rand).
int NextRandom();

// The same generator as a value, for callers that keep their own sequence.
class RandomGenerator {
public:
    explicit constexpr RandomGenerator(std::uint32_t seed = 1) : state_(seed) {}
    constexpr void seed(std::uint32_t seed) { state_ = seed; }
    constexpr int next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t state_;
};
