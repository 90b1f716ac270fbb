// The hit-set verifier: each broken invariant is named, sound sets pass, and
// in the checking builds an algebra operation whose result breaks one stops
// the program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/checks.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_verify.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// Entries 10, 20, ..., held four to a chunk.
Entries tens(int n)
{
    // Each entry gets a count of 1, so n entries have a total of n. How they are split into chunks
    // is decided by the caller's MakeSet.
    Entries entries;
    for (int i = 1; i <= n; ++i)
        entries.emplace_back(10u * static_cast<std::uint32_t>(i), 1u);
    return entries;
}

} // namespace

// Every case starts from a fresh set and damages it in one way, so the message returned can be
// tied to that damage.
TEST(HitSetVerifier, NamesTheBrokenInvariant)
{
    struct Case {
        const char* name;
        std::function<void(HitSetChunk*)> damage; // applied to a set of 10..100, four to a chunk
        const char* fault;                        // nullptr: the set stays sound
    };
    // The three chunks hold 10 to 40, 50 to 80, and 90 with 100. Writing 35 over the 50 keeps the
    // second chunk ascending in itself, so only a comparison with the 40 before it finds the
    // break. Likewise 0x80000000 still exceeds 90 as an unsigned number, so the range needs its
    // own check. Raising one count from 1 to 4 makes the first chunk's sum 7 against a stored
    // total of 4.
    const Case cases[] = {
        {"sound", [](HitSetChunk*) {}, nullptr},
        {"descending inside a chunk", [](HitSetChunk* s) { s->positions[1] = 5; },
         "the positions do not ascend"},
        {"descending across chunks", [](HitSetChunk* s) { s->next->positions[0] = 35; },
         "the positions do not ascend"},
        {"equal neighbours", [](HitSetChunk* s) { s->positions[1] = 10; }, "the positions do not ascend"},
        {"position of 2^31", [](HitSetChunk* s) { s->next->next->positions[1] = 0x80000000u; },
         "a position reaches 2^31"},
        {"total not the sum", [](HitSetChunk* s) { s->next->total += 1; },
         "a chunk's total is not the sum of its counts"},
        {"count changed, total kept", [](HitSetChunk* s) { s->counts[2] = 4; },
         "a chunk's total is not the sum of its counts"},
        {"back link wrong", [](HitSetChunk* s) { s->next->next->prev = s; },
         "the links between two chunks do not match"},
        {"more entries than slots", [](HitSetChunk* s) { s->next->next->used = 65; },
         "a chunk holds more entries than it has slots"},
        {"offsets in one chunk only", [](HitSetChunk* s) { AddOffsetArray(s->next); },
         "the optional arrays are not in every chunk"},
        {"empty chunk inside the chain",
         [](HitSetChunk* s) {
             // Count and total are cleared together so that the total still equals the sum of no
             // counts; the positions then run from 40 straight to 90 and still ascend.
             s->next->used = 0;
             s->next->total = 0;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitSetChunk* set = MakeSet(tens(10), 4);
        c.damage(set);
        // No expected count or total is passed here, so the case that empties a chunk is not
        // reported for its four lost entries.
        const char* fault = HitSetFault(set);
        if (c.fault)
            EXPECT_STREQ(fault, c.fault);
        else
            EXPECT_EQ(fault, nullptr) << fault;
        // The cases write no next link themselves, so the chain can still be followed from its
        // head when it is freed.
        DeleteHitSet(set);
    }
}

TEST(HitSetVerifier, ComparesTheCallersCountAndTotal)
{
    // The counts 2, 3 and 1 add up to 6. The calls below change one argument at a time, so each
    // message belongs to one mismatch.
    HitSetChunk* set = MakeSet(Entries{{1, 2}, {4, 3}, {9, 1}});
    EXPECT_EQ(HitSetFault(set, 3, 6), nullptr);
    EXPECT_STREQ(HitSetFault(set, 2, 6), "the entry count differs from the set's");
    EXPECT_STREQ(HitSetFault(set, 3, 7), "the total differs from the set's");
    // A null pointer stands for the empty set and agrees with a count and total of zero.
    EXPECT_EQ(HitSetFault(nullptr, 0, 0), nullptr);
    DeleteHitSet(set);
}

TEST(HitSetVerifier, PairSetsHoldTwoEntriesOfOnePositionPerHit)
{
    struct Case {
        const char* name;
        Entries entries;
        const char* fault;
    };
    // Entries are read two at a time. The sound case has the pairs 1, 2 and 2, 5 at position 3, so
    // a position may recur while the second numbers grow, and the two halves of a pair may be
    // equal, as at 8.
    const Case cases[] = {
        {"sound", {{3, 1}, {3, 2}, {3, 2}, {3, 5}, {8, 1}, {8, 1}}, nullptr},
        {"odd entry", {{3, 1}, {3, 2}, {8, 1}}, "a pair is split between two chunks"},
        {"unequal positions", {{3, 1}, {4, 2}}, "the two entries of a pair differ in position"},
        {"pairs out of order", {{8, 1}, {8, 1}, {3, 1}, {3, 1}}, "the pairs do not ascend"},
        {"same pair twice", {{3, 1}, {3, 2}, {3, 1}, {3, 2}}, "the pairs do not ascend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitSetChunk* set = MakeSet(c.entries);
        // The pair shape must be named, because repeated positions would break the strict ascent
        // asked of an ordinary set.
        const char* fault = HitSetFault(set, HitSetShape::Pairs);
        if (c.fault)
            EXPECT_STREQ(fault, c.fault);
        else
            EXPECT_EQ(fault, nullptr) << fault;
        DeleteHitSet(set);
    }
}

TEST(HitSetVerifierDeathTest, AlgebraOnABrokenSetStopsTheCheckingBuild)
{
    if (!VorlanChecking)
        GTEST_SKIP() << "the verifier runs after the algebra in the Debug and sanitizer builds only";
    // In this style the child process runs the test afresh from the start instead of continuing
    // from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        Entries broken = tens(8);
        // The positions become 10, 20, 60, 40, 50, 30, 70, 80, while the count of 8 stays right.
        std::swap(broken[2], broken[5]); // positions no longer ascend
        std::uint32_t count = 8, total = 0;
        HitSetChunk* set = UnionHitSets(MakeSet(broken), count, total, MakeSet(tens(3)), 3, 3, 2);
        DeleteHitSet(set);
    };
    // The text is matched against the child's error output, so dying for another reason fails the
    // test too.
    EXPECT_DEATH(run(), "internal check failed: the positions do not ascend");
}
