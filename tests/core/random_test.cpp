/*
 * Checks that a seed fixes the whole random sequence, with known values for seed 1, through global
 * functions and generator objects alike.
 */
#include "core/random.h"

#include <gtest/gtest.h>

TEST(Random, SeedOneGivesTheOriginalPlatformSequence)
{
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41);
    EXPECT_EQ(NextRandom(), 18467);
    EXPECT_EQ(NextRandom(), 6334);
}

TEST(Random, ReseedingRepeatsTheSequenceAndValuesStayInRange)
{
    SeedRandom(12345);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        int r = NextRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RandomMax);
        first.push_back(r);
    }
    SeedRandom(12345);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(NextRandom(), first[static_cast<size_t>(i)]) << "at draw " << i;
}

TEST(Random, GeneratorValueMatchesTheGlobalSequence)
{
    // Draws alternate between the two, so sharing one state would make each skip values and break
    // the match.
    RandomGenerator gen(777);
    SeedRandom(777);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(gen.next(), NextRandom());
}
