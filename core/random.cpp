// random.cpp: the process-wide sequence behind SeedRandom and NextRandom.
#include "core/random.h"

namespace {
// The runtime's generator starts as if seeded with 1.
RandomGenerator g_random{1};
} // namespace

void SeedRandom(std::uint32_t seed) { g_random.seed(seed); }

int NextRandom() { return g_random.next(); }
